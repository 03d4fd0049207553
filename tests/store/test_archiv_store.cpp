/*
 * Exercises the document archive against a real database: documents are stored, take-overs of
 * their contents are recorded or undone, and the lookups must then give back the right document.
 * The test functions each build their own test kitchen and work through an ArchivStore on its
 * connection, so a data-driven test starts anew for every row. No state passes between tests; the
 * exact lists and counts expected here hold only if the archive is empty at the start. Ids
 * returned while storing are the keys for the later steps, which fixes the order: store, record,
 * then look up.
 */
#include "archiv_store.h"
#include "db.h"
#include "test_support.h"
#include "transaktion.h"
#include "zutaten_store.h"

#include <QTest>

using namespace zelvo;

namespace {

// The path is built from month and hash, so 2026-11-10 with a hash of a's gives 2026/11/aaa….pdf.
// Documents with different hashes therefore never share a path unless a test overwrites the field.
Archivbeleg beleg(const QString& hash, const QString& lieferant, const QString& nummer,
                  const QDate& datum) {
    Archivbeleg b;
    b.sha256 = hash;
    b.datei = datum.toString(QStringLiteral("yyyy/MM/")) + hash + QStringLiteral(".pdf");
    b.originalname = QStringLiteral("rechnung.pdf");
    b.groesse = 100;
    b.art = QStringLiteral("PDF");
    b.lieferant = lieferant;
    b.nummer = nummer;
    b.datum = datum;
    return b;
}

} // namespace

// Qt Test runs initTestCase before the others and feeds each slot with the rows of the slot of the
// same name ending in _data.
class TestArchivStore : public QObject {
    Q_OBJECT

private slots:
    // A skip raised here skips all the test functions, not just this one.
    void initTestCase();
    void fruehere_uebernahme_data();
    void fruehere_uebernahme();
    void liste_nach_lieferant_und_zeitraum_data();
    void liste_nach_lieferant_und_zeitraum();
    void preis_fuehrt_zu_seinem_beleg();
    void datei_nur_einmal();
};

void TestArchivStore::initTestCase() {
    if (test::ohne_testserver())
        QSKIP("No test server: ZELVO_TEST_POSTGRESQL is not set.");
}

// The stored document is always Großmarkt, RE-1; supplier and number in a row are what is searched
// for. The last two columns say whether the search by hash and the one by number must find it.
void TestArchivStore::fruehere_uebernahme_data() {
    QTest::addColumn<bool>("uebernommen");
    QTest::addColumn<bool>("zurueckgenommen");
    QTest::addColumn<QString>("lieferant");
    QTest::addColumn<QString>("nummer");
    QTest::addColumn<bool>("per_hash");
    QTest::addColumn<bool>("per_nummer");
    QTest::addRow("taken over: by hash and by number") << true << false << "Großmarkt"
                                                       << "RE-1" << true << true;
    QTest::addRow("supplier's case and spaces do not matter") << true << false << " GROßMARKT "
                                                              << "re-1 " << true << true;
    QTest::addRow("another supplier's same number") << true << false << "Metzgerei Bauer"
                                                    << "RE-1" << true << false;
    QTest::addRow("another number of the supplier") << true << false << "Großmarkt"
                                                    << "RE-2" << true << false;
    QTest::addRow("no number finds nothing by number") << true << false << "Großmarkt"
                                                       << "" << true << false;
    // An undone take-over hides the document from both searches, although its row is still stored.
    QTest::addRow("its only take-over undone") << true << true << "Großmarkt"
                                               << "RE-1" << false << false;
    // Having no take-over at all is not the same as having an undone one: this document is still
    // found.
    QTest::addRow("taken back into the list without a take-over") << false << false << "Großmarkt"
                                                                  << "RE-1" << true << true;
}

void TestArchivStore::fruehere_uebernahme() {
    QFETCH(bool, uebernommen);
    QFETCH(bool, zurueckgenommen);
    QFETCH(QString, lieferant);
    QFETCH(QString, nummer);
    test::Testkueche db;
    ArchivStore archiv(db.con);
    Archivbeleg b = beleg(QString(64, u'a'), QStringLiteral("Großmarkt"), QStringLiteral("RE-1"),
                          QDate(2026, 11, 10));
    // A fixed filing time, so that the hit's time can be compared exactly below.
    b.abgelegt_am = QStringLiteral("2026-11-12 09:00:00");
    const qint64 id = archiv.lege_an(b);
    if (uebernommen) {
        // The take-over has its own id, and undoing needs that one, not the document's.
        const qint64 u = archiv.vermerke_uebernahme(id, {}, {});
        if (zurueckgenommen)
            archiv.vermerke_ruecknahme(u);
    }
    const std::optional<Archivtreffer> per_hash = archiv.frueher_mit_hash(b.sha256);
    QTEST(per_hash.has_value(), "per_hash");
    const std::optional<Archivtreffer> per_nummer = archiv.frueher_mit_nummer(lieferant, nummer);
    QTEST(per_nummer.has_value(), "per_nummer");
    for (const std::optional<Archivtreffer>& t : {per_hash, per_nummer})
        if (t)
            QCOMPARE(t->beleg_id, id);
    // With no take-over to date the hit, its time is the filing time.
    if (per_hash && !uebernommen)
        QCOMPARE(per_hash->am, b.abgelegt_am);
    QVERIFY(!archiv.frueher_mit_hash(QString(64, u'b')));
}

// A null supplier or an invalid date leaves that side of the filter open.
void TestArchivStore::liste_nach_lieferant_und_zeitraum_data() {
    QTest::addColumn<QString>("lieferant");
    QTest::addColumn<QDate>("von");
    QTest::addColumn<QDate>("bis");
    QTest::addColumn<QStringList>("nummern");
    QTest::addRow("all, newest first")
        << QString() << QDate() << QDate() << QStringList{"B-7", "RE-2", "RE-1"};
    QTest::addRow("one supplier") << "Großmarkt" << QDate() << QDate()
                                  << QStringList{"RE-2", "RE-1"};
    // RE-1 lies on the first day and RE-2 on the last, so an exclusive bound at either end would
    // lose one; B-7 follows a day later and must stay out.
    QTest::addRow("a period, both days counted")
        << QString() << QDate(2026, 11, 1) << QDate(2026, 11, 30) << QStringList{"RE-2", "RE-1"};
    QTest::addRow("from a day on")
        << QString() << QDate(2026, 11, 2) << QDate() << QStringList{"B-7", "RE-2"};
    // The supplier's only document is dated 1 December, so it passes one condition but not the
    // other, and the list is empty.
    QTest::addRow("supplier and period")
        << "Bäckerei Wolf" << QDate(2026, 11, 1) << QDate(2026, 11, 30) << QStringList{};
}

void TestArchivStore::liste_nach_lieferant_und_zeitraum() {
    QFETCH(QString, lieferant);
    QFETCH(QDate, von);
    QFETCH(QDate, bis);
    test::Testkueche db;
    ArchivStore archiv(db.con);
    const qint64 re1 = archiv.lege_an(beleg(QString(64, u'1'), QStringLiteral("Großmarkt"),
                                            QStringLiteral("RE-1"), QDate(2026, 11, 1)));
    archiv.lege_an(beleg(QString(64, u'2'), QStringLiteral("Großmarkt"), QStringLiteral("RE-2"),
                         QDate(2026, 11, 30)));
    archiv.lege_an(beleg(QString(64, u'3'), QStringLiteral("Bäckerei Wolf"), QStringLiteral("B-7"),
                         QDate(2026, 12, 1)));
    // Cheddar (3) and Salat (5) of the sample kitchen; the second take-over read one row.
    archiv.vermerke_uebernahme(
        re1,
        {{QString(), QStringLiteral("Cheddar"), QStringLiteral("kg"), 2.0, 11.0, QString()},
         {QString(), QStringLiteral("Salat"), std::nullopt, std::nullopt, 3.5, QString()}},
        {{3, QStringLiteral("Cheddar"), QStringLiteral("kg"), 11.0, 0},
         {5, QStringLiteral("Salat"), QStringLiteral("kg"), 3.5, 0}});

    const std::vector<Archiveintrag> liste = archiv.liste({lieferant, von, bis});
    QStringList nummern;
    for (const Archiveintrag& e : liste)
        nummern << e.beleg.nummer;
    QTEST(nummern, "nummern");
    // Only RE-1 has a take-over. Rows whose filter drops it check nothing in this loop.
    for (const Archiveintrag& e : liste) {
        if (e.beleg.id != re1)
            continue;
        QCOMPARE(e.positionen, 2);
        // Salad has no quantity and counts with its price once: 2 × 11.0 + 3.5 = 25.5.
        QCOMPARE(e.summe, 2 * 11.0 + 3.5);
        QCOMPARE(e.zutaten, (QStringList{QStringLiteral("Cheddar"), QStringLiteral("Salat")}));
        QVERIFY(!e.uebernommen_am.isEmpty());
    }
    // Großmarkt has two documents but is named once, and the row's filter plays no part.
    QCOMPARE(archiv.lieferanten(),
             (QStringList{QStringLiteral("Bäckerei Wolf"), QStringLiteral("Großmarkt")}));
}

// The history entry a take-over wrote leads to its document, also after the ingredient was
// renamed; an entry of a price typed by hand leads nowhere.
void TestArchivStore::preis_fuehrt_zu_seinem_beleg() {
    test::Testkueche db;
    ArchivStore archiv(db.con);
    ZutatenStore zutaten(db.con);
    const qint64 id = archiv.lege_an(beleg(QString(64, u'c'), QStringLiteral("Großmarkt"),
                                           QStringLiteral("RE-9"), QDate(2026, 11, 12)));
    QVERIFY(zutaten.setze_preis(3, 12.0, {Preisquelle::Beleg, u"RE-9"_qs, u"Großmarkt"_qs}));
    // Must be read before the next price is set, because afterwards the latest entry is another
    // one.
    const qint64 eintrag = zutaten.letzter_preiseintrag(3);
    // The last value of the price row ties this take-over to the history entry; the lookup by
    // entry depends on it.
    archiv.vermerke_uebernahme(
        id, {}, {{3, QStringLiteral("Cheddar"), QStringLiteral("kg"), 12.0, eintrag}});
    // Adds a newer entry without a source, which the check for a missing document uses.
    QVERIFY(zutaten.setze_preis(3, 12.5));
    zutaten.aendere(3, Zutatenfeld::Name, QStringLiteral("Cheddar, gereift"));

    const std::optional<Archivbeleg> gefunden = archiv.zum_preiseintrag(eintrag);
    QVERIFY(gefunden);
    QCOMPARE(gefunden->id, id);
    QVERIFY(!archiv.zum_preiseintrag(zutaten.letzter_preiseintrag(3)));
    // While the ingredient exists, the list shows its present name rather than the one recorded at
    // the take-over.
    QCOMPARE(archiv.liste().front().zutaten, QStringList{u"Cheddar, gereift"_qs});

    // A removed ingredient takes its history with it; the document keeps what it took over.
    zutaten.entfernen(3);
    QVERIFY(!archiv.zum_preiseintrag(eintrag));
    // With the ingredient gone, the recorded name returns, not the later "Cheddar, gereift".
    QCOMPARE(archiv.liste().front().zutaten, QStringList{u"Cheddar"_qs});
}

// Hash and path must each be unique on their own, so each attempt repeats one and changes the
// other.
void TestArchivStore::datei_nur_einmal() {
    test::Testkueche db;
    ArchivStore archiv(db.con);
    const Archivbeleg b =
        beleg(QString(64, u'd'), QStringLiteral("Großmarkt"), QString(), QDate(2026, 11, 12));
    archiv.lege_an(b);
    Archivbeleg gleicher_inhalt = b;
    gleicher_inhalt.datei = QStringLiteral("2026/11/anders.pdf");
    // Refused by the database itself, on a file as on a server.
    const auto abgelehnt = [&](const Archivbeleg& noch_einer) {
        try {
            archiv.lege_an(noch_einer);
        } catch (const std::exception& f) {
            // Only an error from the database counts as a refusal; any other exception gives false
            // and fails the test.
            return fehlerart(f) != Datenbankfehlerart::KeinDatenbankfehler;
        }
        return false;
    };
    QVERIFY(abgelehnt(gleicher_inhalt));
    Archivbeleg gleiche_datei = b;
    gleiche_datei.sha256 = QString(64, u'e');
    QVERIFY(abgelehnt(gleiche_datei));
    // Neither refused attempt left a row behind, and the first document still has its own hash.
    QCOMPARE(archiv.dateien(), QStringList{b.datei});
    QCOMPARE(archiv.mit_datei(b.datei)->sha256, b.sha256);
}

// Supplies a main without a GUI, so no display is needed.
QTEST_GUILESS_MAIN(TestArchivStore)
#include "test_archiv_store.moc"
