/*
 * Tests how the documents behind price take-overs are kept: copied into a folder, recorded in the
 * database, recognised when they come again, exported as a ZIP and reconciled after a crash or a
 * restore. Most tests send a document through uebernimm() into a database of their own and then
 * compare two sides that have to agree, the files listed by im_ordner() and the rows of
 * archivbeleg and its neighbours. The folder outlives a single test, so init() empties it first.
 * The crash tests leave folder and database out of step on purpose and let gleiche_archiv_ab()
 * bring them together.
 */
#include "archiv.h"
#include "archiv_store.h"
#include "db.h"
#include "sicherung.h"
#include "tabellen_lesen.h"
#include "test_support.h"
#include "transaktion.h"
#include "uebernahme.h"
#include "zutaten_store.h"

#include "anweisung.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTest>
#include <algorithm>
#include <archive.h>
#include <archive_entry.h>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace zelvo;

// Registers the type with Qt's metatype system, through which QTest hands the quelle column from
// the data functions to the tests.
Q_DECLARE_METATYPE(zelvo::Belegquelle)

namespace {

// Cheddar and Rinderhack of the sample kitchen.
constexpr qint64 RINDERHACK = 1;
// Its price in an untouched test database is 11.5; tests compare with that to show that a
// take-over left no trace.
constexpr qint64 CHEDDAR = 3;

// Many expected values hang on this text: its head gives the number RE-2026-114 and the date 12
// November 2026, and the date puts its copy into the folder 2026/11.
const QString EINGEFUEGT = QStringLiteral("Großmarkt Hamburg GmbH\n"
                                          "Rechnungs-Nr.: RE-2026-114\n"
                                          "Rechnungsdatum: 12.11.2026\n"
                                          "Cheddar 2 kg 11,90 23,80\n");

// Stands in for a reader with a result of one position. e_rechnung stays unset, so a pasted text
// has to yield number and date from its own words, and a file is dated the day it is taken over.
Belegergebnis gelesen_mit(const QString& name, const QString& einheit, double menge, double preis) {
    Belegergebnis gelesen;
    Belegposition p;
    p.rohtext = name + QStringLiteral(" … ");
    p.name = name;
    p.einheit = einheit;
    p.menge = menge;
    p.einzelpreis = preis;
    gelesen.positionen << p;
    return gelesen;
}

// A reading with a structured head: number and date come from it and not from the file's bytes.
// The number is also put into dokument, which uebernimm() passes on as part of the price's source.
Belegergebnis e_rechnung(const QString& nummer, const QDate& datum) {
    Belegergebnis gelesen = gelesen_mit(QStringLiteral("Cheddar, gereift"), "kg", 5, 11.7);
    gelesen.e_rechnung = ERechnungskopf{nummer, datum, false};
    gelesen.dokument = nummer;
    return gelesen;
}

// Only the ending is lowered: IMG_2041.JPG keeps its original name but gets the ending jpg, which
// the name of the kept copy then uses.
Belegquelle datei(const QByteArray& inhalt, const QString& name) {
    return {inhalt, name, QFileInfo(name).suffix().toLower()};
}

// Runs a whole take-over and leaves it to uebernimm_preise() when the document is filed and
// recorded. Only the address of ablage is passed, so it has to live until that call is over. The
// returned balance is what mache_rueckgaengig() needs to undo it.
Uebernahmebilanz uebernimm(zelvo::Verbindung& con, const Belegquelle& quelle,
                           const Belegergebnis& gelesen, const QString& lieferant,
                           const QList<Uebernahmezeile>& zeilen) {
    Belegablage ablage(quelle, gelesen, lieferant);
    return uebernimm_preise(con, zeilen, {Preisquelle::Beleg, gelesen.dokument, lieferant},
                            &ablage);
}

// Every file below the folder of documents, hidden ones too, by its path there.
QStringList im_ordner() {
    QStringList dateien;
    const QDir wurzel(belegordner());
    // Pending notes lie in .offen and half-written copies begin with a dot. Without QDir::Hidden
    // such leftovers would go unseen and the checks for an empty folder would prove less.
    QDirIterator it(belegordner(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        dateien << wurzel.relativeFilePath(it.next());
    // The iterator promises no order; sorting lets the tests compare whole lists.
    dateien.sort();
    return dateien;
}

// A missing or unreadable file gives the same empty array as an empty one, so a comparison says
// something only when the expected contents are not empty.
QByteArray inhalt_von(const QString& pfad) {
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

qint64 anzahl(zelvo::Verbindung& con, const char* sql) {
    return zelvo::erste_zahl(con, sql);
}

// No record may name a file that is not there.
bool jeder_eintrag_hat_seine_datei(zelvo::Verbindung& con) {
    // Looks in one direction only: a file without a record passes, as the user's own files do, and
    // so does an empty table.
    for (const QString& d : ArchivStore(con).dateien())
        if (!QFileInfo::exists(QDir(belegordner()).filePath(d)))
            return false;
    return true;
}

// A ZIP archive read back with the library that wrote it: each entry's name and contents.
QMap<QString, QByteArray> lies_zip(const QString& pfad) {
    // A map sorts its keys by name, so the order of the entries in the archive is lost, and two
    // entries of one name would become one. A file that cannot be opened gives an empty map.
    QMap<QString, QByteArray> eintraege;
    struct archive* zip = archive_read_new();
    archive_read_support_format_zip(zip);
    if (archive_read_open_filename(zip, QFile::encodeName(pfad).constData(), 10240) != ARCHIVE_OK) {
        archive_read_free(zip);
        return eintraege;
    }
    struct archive_entry* eintrag = nullptr;
    // Any status but ARCHIVE_OK ends the loop, the regular end as well as an error, so a damaged
    // archive shows up as missing entries.
    while (archive_read_next_header(zip, &eintrag) == ARCHIVE_OK) {
        QByteArray daten;
        char puffer[4096];
        la_ssize_t n = 0;
        // Zero is the end of the entry and a negative number an error; both stop the reading. An
        // entry of 10000 bytes comes in pieces of 4096, 4096 and 1808.
        while ((n = archive_read_data(zip, puffer, sizeof puffer)) > 0)
            daten.append(puffer, static_cast<qsizetype>(n));
        // The name belongs to the entry, which the next header overwrites, so it is copied into a
        // QString here. Supplier names bring umlauts and ß into it, hence the UTF-8 accessor.
        eintraege.insert(QString::fromUtf8(archive_entry_pathname_utf8(eintrag)), daten);
    }
    archive_read_free(zip);
    return eintraege;
}

} // namespace

// QTest runs each slot that has a _data twin once for each row added there. It finds the twin by
// name, so the two have to be renamed together.
class TestArchiv : public QObject {
    Q_OBJECT

private slots:
    void init();
    void kopf_eines_eingefuegten_textes_data();
    void kopf_eines_eingefuegten_textes();
    void uebernahme_legt_einmal_ab_data();
    void uebernahme_legt_einmal_ab();
    void ohne_uebernahme_bleibt_nichts_data();
    void ohne_uebernahme_bleibt_nichts();
    void start_nach_absturz_data();
    void start_nach_absturz();
    void dublette_data();
    void dublette();
    void zip_fuer_den_steuerberater();
    void wiederherstellung_behaelt_belege();
    void getoetet_zwischen_kopie_und_commit();
};

void TestArchiv::init() {
    // QTest calls init() before each data row too, not only before each function. This removes the
    // folder itself with its hidden .offen, so a take-over also has to be able to create the
    // folder anew. It lies below the home directory of the process.
    QDir(belegordner()).removeRecursively();
}

void TestArchiv::kopf_eines_eingefuegten_textes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("nummer");
    QTest::addColumn<QDate>("datum");
    // Expected wherever the text gives no usable date.
    const QDate heute = QDate::currentDate();
    QTest::addRow("number and date in lines of their own")
        << EINGEFUEGT << "RE-2026-114" << QDate(2026, 11, 12);
    // The number has to end before "vom", and the year 26 has to be read as 2026.
    QTest::addRow("number and date in one line, year of two digits")
        << "Bäckerei Wolf\nRechnung Nr. 4711 vom 03.11.26\nBrötchen 40 Stk 0,35 14,00"
        << "4711" << QDate(2026, 11, 3);
    // The search may not stop at "bitte" after the first keyword; it has to go on to the next
    // line, where the slash is part of the number.
    QTest::addRow("a word where the number would be")
        << "Rechnungsnummer bitte bei Zahlung angeben\nRg.-Nr.: 2026/0815"
        << "2026/0815" << heute;
    // 31 February has to be refused, not carried over into March, so today is expected. The comma
    // ends the number.
    QTest::addRow("a day that does not exist") << "Beleg-Nr. 12/26, Datum 31.02.2026"
                                               << "12/26" << heute;
    // Amounts such as 11,90 may be taken neither for a number nor for a date.
    QTest::addRow("no head at all") << "Cheddar 2 kg 11,90 23,80"
                                    << "" << heute;
}

void TestArchiv::kopf_eines_eingefuegten_textes() {
    QFETCH(QString, text);
    // The reading passed in is empty, so number and date can only come from the text. The blanks
    // around the supplier have to be trimmed.
    const Belegangaben angaben = belegangaben(text_als_quelle(text), {}, u" Großmarkt "_qs);
    QTEST(angaben.nummer, "nummer");
    QTEST(angaben.datum, "datum");
    QCOMPARE(angaben.lieferant, u"Großmarkt"_qs);
    QCOMPARE(angaben.art, u"Text"_qs);
    // A file's bytes are not searched: its number comes from an e-invoice's head only.
    const Belegangaben datei_angaben =
        belegangaben(datei(text.toUtf8(), QStringLiteral("scan.png")), {}, u"Großmarkt"_qs);
    QCOMPARE(datei_angaben.nummer, QString());
    // The bytes are still plain text, so "Bild" can only follow from the name or its ending.
    QCOMPARE(datei_angaben.art, u"Bild"_qs);
}

void TestArchiv::uebernahme_legt_einmal_ab_data() {
    QTest::addColumn<Belegquelle>("quelle");
    QTest::addColumn<Belegergebnis>("gelesen");
    QTest::addColumn<QString>("lieferant");
    QTest::addColumn<QDate>("datum");
    // The %1 in this column is filled in by the test with the first 16 digits of the document's
    // SHA-256.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("art");
    QTest::addColumn<QString>("nummer");
    const QDate heute = QDate::currentDate();
    QTest::addRow("pasted text, number and date from its head")
        << text_als_quelle(EINGEFUEGT) << gelesen_mit(QStringLiteral("Cheddar"), "kg", 2, 11.9)
        << "Großmarkt" << QDate(2026, 11, 12) << "2026/11/2026-11-12_Großmarkt_%1.txt"
        << "Text"
        << "RE-2026-114";
    // The array is built with its length, 4 bytes and 16 characters, 20 in all. In the file name
    // blanks turn into hyphens, the & disappears and the ö stays.
    QTest::addRow("photo, dated the day it is taken over")
        << datei(QByteArray("\xff\xd8\xff\xe0 JFIF Rinderhack", 20), QStringLiteral("IMG_2041.JPG"))
        << gelesen_mit(QStringLiteral("Rinderhack"), "kg", 5, 9.2) << "Metzgerei Bauer & Söhne"
        << heute << heute.toString("yyyy/MM/yyyy-MM-dd") + "_Metzgerei-Bauer-Söhne_%1.jpg"
        << "Bild"
        << "";
    // "ohne-Lieferant" belongs to the file name only; the record is expected to keep the supplier
    // empty.
    QTest::addRow("e-invoice without a supplier")
        << datei("<Invoice>RE-77</Invoice>", QStringLiteral("RE-77.xml"))
        << e_rechnung(QStringLiteral("RE-77"), QDate(2026, 10, 31)) << "" << QDate(2026, 10, 31)
        << "2026/10/2026-10-31_ohne-Lieferant_%1.xml"
        << "E-Rechnung"
        << "RE-77";
    // The brackets are dropped from the file name, while the record has to hold "[Seller name]" as
    // it was given.
    QTest::addRow("supplier in brackets")
        << datei("<Invoice>RE-78</Invoice>", QStringLiteral("RE-78.XML"))
        << e_rechnung(QStringLiteral("RE-78"), QDate(2026, 10, 31)) << "[Seller name]"
        << QDate(2026, 10, 31) << "2026/10/2026-10-31_Seller-name_%1.xml"
        << "E-Rechnung"
        << "RE-78";
}

void TestArchiv::uebernahme_legt_einmal_ab() {
    QFETCH(Belegquelle, quelle);
    QFETCH(Belegergebnis, gelesen);
    QFETCH(QString, lieferant);
    QFETCH(QString, name);
    test::TestDatenbank db;
    QCOMPARE(belegordner(), QDir::home().filePath(QStringLiteral("Documents/Zelvo/Belege")));
    const QString sha256 = sha256_von(quelle.inhalt);
    // The name carries only the start of the hash; the record has the whole of it, by which
    // mit_hash() finds the document below.
    const QString erwartet = name.arg(sha256.left(16));
    // Only the photo's reading is called Rinderhack. The other names, "Cheddar, gereift" among
    // them, are booked on Cheddar.
    const qint64 zutat = gelesen.positionen[0].name == u"Rinderhack" ? RINDERHACK : CHEDDAR;
    const double preis = gelesen.positionen[0].einzelpreis;

    const Uebernahmebilanz bilanz =
        uebernimm(db.con, quelle, gelesen, lieferant, {{zutat, {}, {}, preis, {}}});
    QVERIFY(bilanz.archivuebernahme > 0);
    QCOMPARE(im_ordner(), QStringList{erwartet});
    const QString pfad = QDir(belegordner()).filePath(erwartet);
    QCOMPARE(inhalt_von(pfad), quelle.inhalt);
    // The kept copy has to be read-only: masked with the three write bits, its permissions must
    // come out empty. The read bits are not looked at.
    QCOMPARE(QFileInfo(pfad).permissions() &
                 (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther),
             QFile::Permissions());

    ArchivStore archiv(db.con);
    const std::optional<Archivbeleg> b = archiv.mit_hash(sha256);
    QVERIFY(b);
    QCOMPARE(b->datei, erwartet);
    QCOMPARE(b->originalname, quelle.originalname);
    QCOMPARE(b->groesse, qint64(quelle.inhalt.size()));
    QCOMPARE(b->lieferant, lieferant);
    QTEST(b->art, "art");
    QTEST(b->nummer, "nummer");
    QTEST(b->datum, "datum");
    // The price's history entry leads to the document; the positions as read are kept.
    ZutatenStore zutaten(db.con);
    QCOMPARE(archiv.zum_preiseintrag(zutaten.letzter_preiseintrag(zutat))->id, b->id);
    QCOMPARE(anzahl(db.con, "SELECT COUNT(*) FROM belegposition"), 1);
    zelvo::Anweisung position(db.con,
                              "SELECT name, einheit, menge, einzelpreis FROM belegposition");
    // Columns count from 0 in the order of the SELECT, so 2 is menge and 3 is einzelpreis; einheit
    // in column 1 is not compared.
    QVERIFY(position.schritt());
    QCOMPARE(QString::fromStdString(position.spalte(0).bytes()), gelesen.positionen[0].name);
    QCOMPARE(position.spalte(2).kommazahl(), *gelesen.positionen[0].menge);
    QCOMPARE(position.spalte(3).kommazahl(), preis);
    QCOMPARE(anzahl(db.con, "SELECT COUNT(*) FROM belegpreis"), 1);

    // Taken over once more (the user went on past the question): the file is not copied
    // again, the document not recorded twice; the second take-over is its own.
    uebernimm(db.con, quelle, gelesen, lieferant, {{zutat, {}, {}, preis + 1, {}}});
    QCOMPARE(im_ordner(), QStringList{erwartet});
    QCOMPARE(anzahl(db.con, "SELECT COUNT(*) FROM archivbeleg"), 1);
    QCOMPARE(anzahl(db.con, "SELECT COUNT(*) FROM beleguebernahme"), 2);
    // The ingredient's latest history entry is asked for anew and still has to lead to the one
    // record.
    QCOMPARE(archiv.zum_preiseintrag(zutaten.letzter_preiseintrag(zutat))->id, b->id);

    // A kept file that went missing is written again by the next take-over of its document.
    QFile::remove(pfad);
    // The read-only copy could be deleted because POSIX asks for write permission on the folder,
    // not on the file.
    uebernimm(db.con, quelle, gelesen, lieferant, {{zutat, {}, {}, preis, {}}});
    QCOMPARE(im_ordner(), QStringList{erwartet});
    QCOMPARE(inhalt_von(pfad), quelle.inhalt);
}

void TestArchiv::ohne_uebernahme_bleibt_nichts_data() {
    QTest::addColumn<bool>("mit_zeile");
    QTest::addColumn<bool>("schlaegt_fehl");
    // The document is handed over but no price goes with it, so it may be neither copied nor
    // recorded, and nothing is thrown.
    QTest::addRow("no row taken over") << false << false;
    // The insert into belegpreis comes after the copy, so here the copy already exists and has to
    // be taken away again.
    QTest::addRow("a statement fails after the file was written") << true << true;
}

void TestArchiv::ohne_uebernahme_bleibt_nichts() {
    QFETCH(bool, mit_zeile);
    QFETCH(bool, schlaegt_fehl);
    test::TestDatenbank db;
    // A temporary trigger belongs to this connection and ends with it. RAISE(ABORT) undoes just
    // the failing statement, so the earlier ones of the take-over are gone only if its transaction
    // is rolled back.
    if (schlaegt_fehl)
        zelvo::fuehre_aus(db.con, "CREATE TEMP TRIGGER verweigern BEFORE INSERT ON belegpreis "
                                  "BEGIN SELECT RAISE(ABORT, 'verweigert'); END");
    QList<Uebernahmezeile> zeilen;
    if (mit_zeile)
        zeilen << Uebernahmezeile{CHEDDAR, {}, {}, 12.0, {}};
    const auto uebernehmen = [&] {
        uebernimm(db.con, text_als_quelle(EINGEFUEGT),
                  gelesen_mit(QStringLiteral("Cheddar"), "kg", 2, 12.0), u"Großmarkt"_qs, zeilen);
    };
    if (schlaegt_fehl)
        QVERIFY_THROWS_EXCEPTION(std::exception, uebernehmen());
    else
        uebernehmen();
    // im_ordner() lists hidden files too, so this also proves that no pending note was left in
    // .offen.
    QCOMPARE(im_ordner(), QStringList());
    QCOMPARE(anzahl(db.con, "SELECT COUNT(*) FROM archivbeleg"), 0);
    // The second row offers 12.0, which would show here had the price been kept without its
    // document.
    QCOMPARE(ZutatenStore(db.con).preis(CHEDDAR), 11.5);
}

namespace {

// What a take-over had done to the folder and the database when the program ended.
enum class Zustand {
    DateiOhneCommit,     // file written, the transaction never committed
    CommitOhneAbschluss, // committed, the pending note not yet removed
    Wiederhergestellt,   // committed, the record then lost to a restore
    HalbeKopie,          // the copy cut off while being written
    FremdeDatei,         // a file of the user's own in the folder
    UmbenannteKopie,     // a kept file copied under another Zelvo-like name
};

} // namespace

void TestArchiv::start_nach_absturz_data() {
    QTest::addColumn<Zustand>("zustand");
    // The two counts are what the first gleiche_archiv_ab() reports; the two flags after them
    // describe the file and its record once it has run.
    QTest::addColumn<int>("entfernt");
    QTest::addColumn<int>("aufgenommen");
    QTest::addColumn<bool>("datei_bleibt");
    QTest::addColumn<bool>("eingetragen");
    QTest::addRow("killed between copy and commit: removed")
        << Zustand::DateiOhneCommit << 1 << 0 << false << false;
    // The leftover note has to go as well, but clearing it does not count as a removal.
    QTest::addRow("killed after the commit: kept as recorded")
        << Zustand::CommitOhneAbschluss << 0 << 0 << true << true;
    // Without a pending note an unrecorded file is no leftover of a broken take-over, so it is
    // taken in and not deleted.
    QTest::addRow("record lost to a restore: taken back into the list")
        << Zustand::Wiederhergestellt << 0 << 1 << true << true;
    QTest::addRow("half-written copy: removed") << Zustand::HalbeKopie << 1 << 0 << false << false;
    QTest::addRow("the user's own file: left alone")
        << Zustand::FremdeDatei << 0 << 0 << true << false;
    // The name has the right form, but its hash digits do not fit the contents, so the file may be
    // neither recorded nor removed.
    QTest::addRow("name and contents disagree: left alone")
        << Zustand::UmbenannteKopie << 0 << 0 << true << false;
}

void TestArchiv::start_nach_absturz() {
    QFETCH(Zustand, zustand);
    test::TestDatenbank db;
    const QString ordner = belegordner();
    const Belegquelle quelle = text_als_quelle(EINGEFUEGT);
    const Belegangaben angaben = belegangaben(quelle, {}, QStringLiteral("Großmarkt Hamburg"));
    const QString sha256 = sha256_von(quelle.inhalt);
    // Starts as the name a take-over would give. The last three states replace it by the file they
    // write, so that the checks below look at the right one. From here on it hides the helper
    // function datei().
    QString datei = archivname(angaben, sha256, quelle.endung);
    // Writes past lege_datei_ab(), so neither a note nor a record comes with the file. The QVERIFY
    // inside returns from the lambda only: a failed open marks the test as failed, but the test
    // runs on.
    const auto schreibe = [&](const QString& name, const QByteArray& inhalt) {
        QDir().mkpath(QFileInfo(QDir(ordner).filePath(name)).absolutePath());
        QFile f(QDir(ordner).filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(inhalt);
    };
    // Records the document and its take-over in one transaction, as a real take-over does, but
    // leaves out schliesse_ab(), so the pending note stays.
    const auto eintragen = [&](const Ablage& ablage) {
        Schreibtransaktion tx(db.con);
        ArchivStore archiv(db.con);
        Archivbeleg b;
        b.sha256 = ablage.sha256;
        b.datei = ablage.datei;
        b.groesse = quelle.inhalt.size();
        b.art = angaben.art;
        b.lieferant = angaben.lieferant;
        b.nummer = angaben.nummer;
        b.datum = angaben.datum;
        archiv.vermerke_uebernahme(archiv.lege_an(b), {}, {});
        tx.commit();
    };
    switch (zustand) {
    case Zustand::DateiOhneCommit:
        // The returned Ablage is dropped: with no record and no schliesse_ab(), the file and its
        // pending note are what the next start finds.
        lege_datei_ab(ordner, quelle, datei);
        break;
    case Zustand::CommitOhneAbschluss:
        eintragen(lege_datei_ab(ordner, quelle, datei));
        break;
    case Zustand::Wiederhergestellt:
        // Closes the filing without ever recording it. That leaves a finished copy, no note and no
        // record, just as a restore to an older database would.
        schliesse_ab(ordner, lege_datei_ab(ordner, quelle, datei));
        break;
    case Zustand::HalbeKopie:
        // Gives a name such as .2026-11-12_Großmarkt-Hamburg_….txt.teil; the dot in front and the
        // ending .teil mark a copy that was not finished.
        datei = QStringLiteral("2026/11/.") + QFileInfo(datei).fileName() + QStringLiteral(".teil");
        schreibe(datei, quelle.inhalt.left(10));
        break;
    case Zustand::FremdeDatei:
        datei = QStringLiteral("2026/11/Notizen zum Lieferanten.txt");
        schreibe(datei, "Freitags liefert der Großmarkt erst ab 10 Uhr.");
        break;
    case Zustand::UmbenannteKopie:
        // Date, supplier and 16 hash digits are in place, but the digits are made up and not those
        // of the contents.
        datei = QStringLiteral("2026/11/2026-11-12_Großmarkt_0123456789abcdef.txt");
        schreibe(datei, quelle.inhalt);
        break;
    }
    // Holds before the reconciliation in every state, so a record without its file afterwards
    // would be the reconciliation's doing.
    QVERIFY(jeder_eintrag_hat_seine_datei(db.con));

    const Archivabgleich abgleich = gleiche_archiv_ab(db.con);
    QTEST(abgleich.entfernt, "entfernt");
    QTEST(abgleich.aufgenommen, "aufgenommen");
    QTEST(QFileInfo::exists(QDir(ordner).filePath(datei)), "datei_bleibt");
    QTEST(ArchivStore(db.con).mit_datei(datei).has_value(), "eingetragen");
    // The states lack a record or have one file too many, but in none of them has a recorded file
    // disappeared.
    QVERIFY(abgleich.fehlend.isEmpty());
    QVERIFY(jeder_eintrag_hat_seine_datei(db.con));
    // Nothing pending is left, and a second start finds nothing to do.
    QVERIFY(!QFileInfo::exists(QDir(ordner).filePath(QStringLiteral(".offen"))));
    const Archivabgleich noch_einmal = gleiche_archiv_ab(db.con);
    QCOMPARE(noch_einmal.entfernt + noch_einmal.aufgenommen, 0);

    if (zustand == Zustand::Wiederhergestellt) {
        // Taken back with what its name tells, and counted as taken over before.
        const std::optional<Archivbeleg> b = ArchivStore(db.con).mit_datei(datei);
        QCOMPARE(b->sha256, sha256);
        QCOMPARE(b->datum, QDate(2026, 11, 12));
        // The file name has a hyphen here, Großmarkt-Hamburg; the record has to get the blank
        // back.
        QCOMPARE(b->lieferant, u"Großmarkt Hamburg"_qs);
        QCOMPARE(b->art, u"Text"_qs);
        // The number is not part of the file name, so it has to be read again from the kept text.
        QCOMPARE(b->nummer, u"RE-2026-114"_qs);
        QVERIFY(fruehere_uebernahme(db.con, quelle, angaben));
    }
}

void TestArchiv::dublette_data() {
    QTest::addColumn<Belegquelle>("quelle");
    QTest::addColumn<QString>("lieferant");
    QTest::addColumn<bool>("rueckgaengig");
    QTest::addColumn<bool>("gefunden");
    QTest::addColumn<bool>("gleiche_datei");
    // One more blank changes the bytes and so the hash, but neither number nor date: the same
    // invoice in another copy.
    const QString anders = QString(EINGEFUEGT).replace(u"Cheddar 2 kg"_qs, u"Cheddar  2 kg"_qs);
    QTest::addRow("the same file, whatever supplier is chosen")
        << text_als_quelle(EINGEFUEGT) << "Metzgerei Bauer" << false << true << true;
    // The supplier is written in lower case here, so the comparison with "Großmarkt" has to ignore
    // case.
    QTest::addRow("another copy of the invoice: supplier and number")
        << text_als_quelle(anders) << "großmarkt" << false << true << false;
    // A number identifies an invoice only together with its supplier; two suppliers may use the
    // same one.
    QTest::addRow("the same number from another supplier")
        << text_als_quelle(anders) << "Metzgerei Bauer" << false << false << false;
    QTest::addRow("a new invoice")
        << text_als_quelle(QStringLiteral("Rechnungs-Nr.: RE-2026-115\nSalat 1 kg 3,90"))
        << "Großmarkt" << false << false << false;
    // Even the very same bytes do not count once their take-over has been undone.
    QTest::addRow("the earlier take-over undone")
        << text_als_quelle(EINGEFUEGT) << "Großmarkt" << true << false << false;
}

void TestArchiv::dublette() {
    QFETCH(Belegquelle, quelle);
    QFETCH(QString, lieferant);
    QFETCH(bool, rueckgaengig);
    test::TestDatenbank db;
    const Uebernahmebilanz erste = uebernimm(db.con, text_als_quelle(EINGEFUEGT),
                                             gelesen_mit(QStringLiteral("Cheddar"), "kg", 2, 11.9),
                                             u"Großmarkt"_qs, {{CHEDDAR, {}, {}, 11.9, {}}});
    // Puts a fixed day in place of the current time, so that the question below can be compared
    // word for word.
    zelvo::fuehre_aus(db.con, "UPDATE beleguebernahme SET uebernommen_am = '2026-11-12 10:00:00'");
    if (rueckgaengig)
        mache_rueckgaengig(db.con, erste);

    // The second document is only asked about and never taken over, so the folder holds a single
    // file in each row.
    const std::optional<FruehereUebernahme> frueher =
        fruehere_uebernahme(db.con, quelle, belegangaben(quelle, {}, lieferant));
    QTEST(frueher.has_value(), "gefunden");
    if (frueher) {
        QTEST(frueher->gleiche_datei, "gleiche_datei");
        QCOMPARE(frueher->beleg_id, ArchivStore(db.con).liste().front().beleg.id);
        QCOMPARE(dublettenfrage(*frueher),
                 u"Diese Rechnung wurde am 12.11.2026 schon übernommen."_qs);
    }
    // Undone or not, the document stays kept.
    QCOMPARE(im_ordner().size(), 1);
    // The record outlives the undoing; only this mark tells the two cases apart.
    QCOMPARE(ArchivStore(db.con).liste().front().zurueckgenommen, rueckgaengig);
}

void TestArchiv::zip_fuer_den_steuerberater() {
    test::TestDatenbank db;
    // Dated in October, this one has to stay out of the November export and turns up again in the
    // export by supplier.
    const Belegquelle oktober = datei("<Invoice>RE-77</Invoice>", QStringLiteral("RE-77.xml"));
    const Belegquelle november = text_als_quelle(EINGEFUEGT);
    const Belegquelle metzger =
        datei(QByteArray("%PDF-1.4 Rinderhack;5 kg"), QStringLiteral("Rechnung 0815.pdf"));
    uebernimm(db.con, oktober, e_rechnung(QStringLiteral("RE-77"), QDate(2026, 10, 31)),
              u"Großmarkt"_qs, {{CHEDDAR, {}, {}, 11.7, {}}});
    uebernimm(db.con, november, gelesen_mit(QStringLiteral("Cheddar"), "kg", 2, 11.9),
              u"Großmarkt"_qs, {{CHEDDAR, {}, {}, 11.9, {}}});
    // The semicolon in the supplier's name is there for the index: it has to come back from the
    // CSV as part of one field.
    uebernimm(db.con, metzger, gelesen_mit(QStringLiteral("Rinderhack"), "kg", 5, 9.2),
              u"Metzgerei Bauer; Filiale Süd"_qs, {{RINDERHACK, {}, {}, 9.2, {}}});
    // Nothing in the PDF's reading gives a date, so it was filed under today's; the record alone
    // is moved into November. The file keeps its path, which is why that path is looked up below
    // and not built with archivname().
    zelvo::fuehre_aus(db.con, "UPDATE archivbeleg SET belegdatum = '2026-11-20' WHERE art = 'PDF'");
    const QString datei_von_november =
        archivname(belegangaben(november, {}, u"Großmarkt"_qs), sha256_von(november.inhalt), "txt");
    const QString datei_des_metzgers =
        ArchivStore(db.con).mit_hash(sha256_von(metzger.inhalt))->datei;

    // November: two documents, oldest first, each under its path and in the index.
    const QString ziel = QDir::temp().filePath(QStringLiteral("Belege November.zip"));
    // The selection is supplier, first day and last day. An empty supplier or a date left out sets
    // no limit, as this call and the one by supplier show.
    const Belegexport geschrieben =
        exportiere_belege(db.con, {QString(), QDate(2026, 11, 1), QDate(2026, 11, 30)}, ziel);
    QCOMPARE(geschrieben.belege, 2);
    QVERIFY(geschrieben.fehlend.isEmpty());
    const QMap<QString, QByteArray> zip = lies_zip(ziel);
    // This order is the map's, by name. That the documents come by date is checked with the rows
    // of the index below.
    QCOMPARE(zip.keys(), (QStringList{datei_von_november, datei_des_metzgers,
                                      QStringLiteral("Belegverzeichnis.csv")}));
    QCOMPARE(zip.value(datei_von_november), november.inhalt);
    QCOMPARE(zip.value(datei_des_metzgers), metzger.inhalt);
    QString fehler;
    const std::optional<Tabelle> gelesen =
        lies_csv(zip.value(QStringLiteral("Belegverzeichnis.csv")), fehler);
    QVERIFY2(gelesen, qPrintable(fehler));
    const Tabelle& verzeichnis = *gelesen;
    QCOMPARE(verzeichnis.spalten,
             (QStringList{"Datum", "Lieferant", "Nummer", "Datei", "SHA-256"}));
    // The heading is kept in spalten, so two documents make exactly two rows.
    QCOMPARE(verzeichnis.zeilen.size(), 2);
    QCOMPARE(verzeichnis.zeilen[0].felder,
             (QStringList{"12.11.2026", "Großmarkt", "RE-2026-114", datei_von_november,
                          sha256_von(november.inhalt)}));
    // Dated by the changed record, while the path still shows the day of filing. The PDF has no
    // number, so its field is empty.
    QCOMPARE(verzeichnis.zeilen[1].felder,
             (QStringList{"20.11.2026", "Metzgerei Bauer; Filiale Süd", "", datei_des_metzgers,
                          sha256_von(metzger.inhalt)}));

    // One supplier, with a kept file gone missing: left out and named.
    QFile::remove(QDir(belegordner()).filePath(datei_von_november));
    const Belegexport grossmarkt = exportiere_belege(db.con, {u"Großmarkt"_qs, {}, {}}, ziel);
    // The supplier has two documents; with the November file gone, the October invoice is left.
    QCOMPARE(grossmarkt.belege, 1);
    QCOMPARE(grossmarkt.fehlend, QStringList{datei_von_november});
    // One document and the index. The target is the same as before, so this also shows that the
    // new export replaces the old one and is not added to it.
    QCOMPARE(lies_zip(ziel).size(), 2);

    // A target that cannot be written throws and leaves the earlier export as it was.
    const QByteArray vorher = inhalt_von(ziel);
    QVERIFY_THROWS_EXCEPTION(
        std::runtime_error,
        exportiere_belege(db.con, {}, QDir::temp().filePath(QStringLiteral("fehlt/x.zip"))));
    QCOMPARE(inhalt_von(ziel), vorher);
}

// A restore brings back an earlier database; the documents taken over since stay in the
// folder and come back into the list at the next start.
void TestArchiv::wiederherstellung_behaelt_belege() {
    test::TestDatenbank db;
    const QString sicherungen = QDir::temp().filePath(QStringLiteral("Sicherungen"));
    QVERIFY(QDir().mkpath(sicherungen));
    const QString vorher = QDir(sicherungen).filePath(QStringLiteral("zelvo-2026-11-11.sqlite3"));
    // Taken before the take-over, so the snapshot knows neither the document nor the price of
    // 11.9.
    schreibe_schnappschuss(db.con, vorher);
    const Belegquelle quelle = text_als_quelle(EINGEFUEGT);
    uebernimm(db.con, quelle, gelesen_mit(QStringLiteral("Cheddar"), "kg", 2, 11.9),
              u"Großmarkt"_qs, {{CHEDDAR, {}, {}, 11.9, {}}});
    const QStringList abgelegt = im_ordner();
    QCOMPARE(abgelegt.size(), 1);

    // The earlier state is brought into the open connection: the next lines go on with db.con and
    // have to see it.
    stelle_wieder_her(db.con, vorher, sicherungen);
    QCOMPARE(ZutatenStore(db.con).preis(CHEDDAR), 11.5);
    QCOMPARE(anzahl(db.con, "SELECT COUNT(*) FROM archivbeleg"), 0);
    // The file is now without its record, the same state as Wiederhergestellt in
    // start_nach_absturz().
    QCOMPARE(im_ordner(), abgelegt);

    const Archivabgleich abgleich = gleiche_archiv_ab(db.con);
    QCOMPARE(abgleich.aufgenommen, 1);
    QCOMPARE(abgleich.entfernt, 0);
    QCOMPARE(im_ordner(), abgelegt);
    QCOMPARE(ArchivStore(db.con).liste().size(), std::size_t(1));
    QVERIFY(fruehere_uebernahme(db.con, quelle, belegangaben(quelle, {}, u"Großmarkt"_qs)));

    // The daily snapshots prune their own folder, never the documents.
    for (int tag = 0; tag < SICHERUNGEN_BEHALTEN + 3; ++tag)
        sichere_taeglich(db.con, sicherungen, QDate(2026, 12, 1).addDays(tag));
    // With the snapshot of 11 November, four daily ones more than SICHERUNGEN_BEHALTEN were
    // written, so pruning had work to do. The name is qualified because the local sicherungen, the
    // folder, hides the function.
    const std::vector<Sicherung> geblieben = zelvo::sicherungen(sicherungen);
    // The daily ones pruned to their number; the state before the restore is kept apart.
    QCOMPARE(std::count_if(geblieben.begin(), geblieben.end(),
                           [](const Sicherung& s) { return !s.uhrzeit; }),
             SICHERUNGEN_BEHALTEN);
    QCOMPARE(im_ordner(), abgelegt);
}

// The program killed for real between the copy and the commit: no destructor runs, the
// transaction holding the record never commits. The next start leaves no record without
// its file and the stray file gone.
void TestArchiv::getoetet_zwischen_kopie_und_commit() {
    test::TestDatenbank db;
    const Belegquelle quelle = text_als_quelle(EINGEFUEGT);
    const Belegergebnis gelesen = gelesen_mit(QStringLiteral("Cheddar"), "kg", 2, 11.9);
    // SQLite does not allow an open connection to be carried over a fork, so the child must not
    // touch db.con and opens the file anew. Nor may it return into QTest, or the remaining tests
    // would run in two processes.
    const pid_t kind = ::fork();
    QVERIFY(kind >= 0);
    if (kind == 0) {
        // The take-over's steps in uebernimm_preise's order, on a connection of its own.
        zelvo::Verbindung con = zelvo::connect(db.pfad());
        Belegablage ablage(quelle, gelesen, QStringLiteral("Großmarkt"));
        // The note and the copy are on disk before the transaction begins. This order lets the
        // next start recognise the copy as unfinished business.
        ablage.lege_ab(con);
        Schreibtransaktion transaktion(con);
        ZutatenStore(con).setze_preis(CHEDDAR, 11.9);
        Uebernahmebilanz bilanz;
        // Filled in by hand because uebernimm_preise() is not called here: ingredient, old price,
        // new price and the history entry just written, to which vermerke() ties the document.
        bilanz.geaendert.push_back(
            {CHEDDAR, 11.5, 11.9, ZutatenStore(con).letzter_preiseintrag(CHEDDAR)});
        // Puts the record into the transaction still open, so the kill that follows hits the last
        // moment before a commit.
        ablage.vermerke(con, bilanz);
        ::raise(SIGKILL);
    }
    int status = 0;
    // Once the child is reaped its locks on the database are gone, and the parent reads what it
    // really left behind.
    QCOMPARE(::waitpid(kind, &status, 0), kind);
    // Any other end would mean that the child had failed before it reached the kill, and the
    // checks below would test something else.
    QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    const QString datei = archivname(belegangaben(quelle, gelesen, u"Großmarkt"_qs),
                                     sha256_von(quelle.inhalt), quelle.endung);
    // The note bears the whole hash as its name. It comes first in the sorted list because the dot
    // sorts before the digit 2.
    QCOMPARE(im_ordner(),
             (QStringList{QStringLiteral(".offen/") + sha256_von(quelle.inhalt), datei}));
    QCOMPARE(anzahl(db.con, "SELECT COUNT(*) FROM archivbeleg"), 0);
    // The child had set 11.9, but only inside its lost transaction.
    QCOMPARE(ZutatenStore(db.con).preis(CHEDDAR), 11.5);

    const Archivabgleich abgleich = gleiche_archiv_ab(db.con);
    QCOMPARE(abgleich.entfernt, 1);
    QCOMPARE(abgleich.aufgenommen, 0);
    // The note is gone together with the copy, as hidden files would be listed too.
    QCOMPARE(im_ordner(), QStringList());
    QVERIFY(jeder_eintrag_hat_seine_datei(db.con));

    // Taken over again, the document is kept as if the first try had never been.
    uebernimm(db.con, quelle, gelesen, u"Großmarkt"_qs, {{CHEDDAR, {}, {}, 11.9, {}}});
    QCOMPARE(im_ordner(), QStringList{datei});
    QVERIFY(jeder_eintrag_hat_seine_datei(db.con));
}

// Provides a main() without a GUI application, so no display is needed. The class with Q_OBJECT
// stands in this source file, so its moc output has to be included below it.
QTEST_GUILESS_MAIN(TestArchiv)
#include "test_archiv.moc"
