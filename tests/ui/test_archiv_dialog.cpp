/*
 * Follows a receipt after its prices were taken over: the question when the same invoice comes
 * again, the filtered list of kept documents, opening and exporting the originals, and the way
 * from a price in the history back to its document. The database is new for each test, but the
 * kept files lie in a folder on disk that the tests share, so it is emptied before each one. Most
 * tests put receipts into the archive directly and then drive a dialog on it; only the test of the
 * repeated invoice goes through the receipts page.
 */
#include "archiv.h"
#include "archiv_dialog.h"
#include "archiv_store.h"
#include "modelle/belegzeilen_modell.h"
#include "pages/belege_page.h"
#include "preisverlauf_dialog.h"
#include "test_support.h"
#include "uebernahme.h"
#include "zutaten_store.h"

#include "anweisung.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace zelvo;

namespace {

// The id of the Cheddar in the sample kitchen. Prices are written and checked under it directly,
// so a new order of the sample data would break these tests.
constexpr qint64 CHEDDAR = 3;

// Carries what recognising a repeat needs, a supplier and an invoice number, and a single
// position, so one price shows which take-over counts.
const QString RECHNUNG = QStringLiteral("Großmarkt Hamburg GmbH\n"
                                        "Rechnungs-Nr.: RE-4711\n"
                                        "Cheddar 1 kg 12,00\n");

// Counts files in subfolders too, but not the folders themselves. A folder that does not exist
// gives 0, which is the state after init().
int dateien_im_archiv() {
    int n = 0;
    QDirIterator it(belegordner(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    return n;
}

qint64 anzahl(zelvo::Verbindung& con, const char* sql) {
    return zelvo::erste_zahl(con, sql);
}

// A take-over of a kept document as the receipts page does it, without the page.
void uebernimm(zelvo::Verbindung& con, const Belegquelle& quelle, const QString& lieferant,
               const QDate& datum, double preis) {
    Belegergebnis gelesen;
    Belegposition p;
    p.name = QStringLiteral("Cheddar");
    p.einheit = QStringLiteral("kg");
    p.menge = 1;
    p.einzelpreis = preis;
    gelesen.positionen << p;
    // The invoice number is made from the price, so 11.0 gives RE-11 and 13.0 gives RE-13. Calls
    // with different prices are therefore different invoices.
    gelesen.e_rechnung =
        ERechnungskopf{QStringLiteral("RE-") + QString::number(preis), datum, false};
    // The reading has to be complete before this line, because the filing object is built from it.
    // Passing its address to uebernimm_preise() makes the document be kept together with the
    // prices.
    Belegablage ablage(quelle, gelesen, lieferant);
    uebernimm_preise(con, {{CHEDDAR, {}, {}, preis, {}}}, {Preisquelle::ERechnung, {}, lieferant},
                     &ablage);
}

// The file name is the same for each document; callers pass different content to get separate
// documents.
Belegquelle xml(const QByteArray& inhalt) {
    return {inhalt, QStringLiteral("rechnung.xml"), QStringLiteral("xml")};
}

// Reads through the view's own model, so the values come in the order the user sees.
QStringList spalte(const QTableView* tabelle, int c) {
    QStringList werte;
    for (int r = 0; r < tabelle->model()->rowCount(); ++r)
        werte << tabelle->model()->index(r, c).data().toString();
    return werte;
}

} // namespace

class TestArchivDialog : public QObject {
    Q_OBJECT

private slots:
    void init();
    void zweite_uebernahme_fragt_data();
    void zweite_uebernahme_fragt();
    void liste_filtert_data();
    void liste_filtert();
    void original_und_export();
    void preis_oeffnet_seinen_beleg();
};

// Qt Test runs this before each test function and each row of data. Files left from an earlier row
// would spoil the counts of kept files.
void TestArchivDialog::init() {
    QDir(belegordner()).removeRecursively();
}

void TestArchivDialog::zweite_uebernahme_fragt_data() {
    QTest::addColumn<QString>("zweiter_text");
    QTest::addColumn<bool>("rueckgaengig");
    QTest::addColumn<QMessageBox::StandardButton>("antwort");
    QTest::addColumn<bool>("gefragt");
    QTest::addColumn<qint64>("uebernahmen");
    QTest::addColumn<int>("dateien");
    QTest::addColumn<bool>("archiv_gezeigt");
    // A second space changes the text but not what is read from it. The document is therefore kept
    // as a second file, while supplier and invoice number still match and raise the question.
    const QString abschrift = QString(RECHNUNG).replace(u"1 kg"_qs, u"1  kg"_qs);
    QTest::addRow("same text, stopped")
        << RECHNUNG << false << QMessageBox::Cancel << true << qint64(1) << 1 << false;
    QTest::addRow("same text, gone on: kept once")
        << RECHNUNG << false << QMessageBox::Yes << true << qint64(2) << 1 << false;
    QTest::addRow("same text, earlier take-over opened")
        << RECHNUNG << false << QMessageBox::Open << true << qint64(1) << 1 << true;
    QTest::addRow("same supplier and number, gone on")
        << abschrift << false << QMessageBox::Yes << true << qint64(2) << 2 << false;
    // After an undo the same invoice may be taken over again without being asked. The expected
    // count is still 2, because the undone take-over stays in the table, and the identical text is
    // kept as one file.
    QTest::addRow("earlier take-over undone: no question")
        << RECHNUNG << true << QMessageBox::Cancel << false << qint64(2) << 1 << false;
}

void TestArchivDialog::zweite_uebernahme_fragt() {
    QFETCH(QString, zweiter_text);
    QFETCH(bool, rueckgaengig);
    QFETCH(QMessageBox::StandardButton, antwort);
    test::TestDatenbank db;
    BelegePage page(db.con);
    QList<qint64> gezeigt;
    // Replaces the step to the archive and only notes the id asked for, so the answer "Open" can
    // be checked without another window.
    page.zeige_archiv = [&](qint64 id) { gezeigt << id; };

    page.text_gelesen(RECHNUNG);
    QCOMPARE(page.zeilen->rowCount(), 1);
    page.lieferant_feld->setCurrentText(QStringLiteral("Großmarkt"));
    page.uebernehmen_knopf->click();
    QCOMPARE(ZutatenStore(db.con).preis(CHEDDAR), 12.0);
    QCOMPARE(dateien_im_archiv(), 1);
    // Read while only the first take-over exists, so it is the one that the question must offer to
    // open.
    const qint64 beleg_id = ArchivStore(db.con).liste().front().beleg.id;
    if (rueckgaengig)
        page.rueckgaengig_knopf->click();

    page.text_gelesen(zweiter_text);
    page.lieferant_feld->setCurrentText(QStringLiteral("Großmarkt"));
    // A price other than the first invoice's 12,00 shows afterwards whether the second take-over
    // went through.
    page.zeilen->setData(page.zeilen->index(0, BelegzeilenModell::Preis), 12.5, Qt::EditRole);
    const test::GesehenerDialog box =
        test::beantworte_dialog([&] { page.uebernehmen_knopf->click(); }, antwort);
    // QTEST compares with the column of that name in the current row of data, so each row states
    // its own expectation.
    QTEST(box.erschienen, "gefragt");
    if (box.erschienen)
        QCOMPARE(box.text, QStringLiteral("Diese Rechnung wurde am %1 schon übernommen.")
                               .arg(QDate::currentDate().toString(u"dd.MM.yyyy"_qs)));
    QTEST(anzahl(db.con, "SELECT COUNT(*) FROM beleguebernahme"), "uebernahmen");
    QTEST(dateien_im_archiv(), "dateien");
    // The second take-over goes through when nothing was asked or the answer was Yes; Cancel and
    // Open both stop it. The price is then 12.5, and otherwise the 12.0 of the first take-over.
    const bool weiter = !box.erschienen || antwort == QMessageBox::Yes;
    QCOMPARE(ZutatenStore(db.con).preis(CHEDDAR), weiter ? 12.5 : (rueckgaengig ? 11.5 : 12.0));
    QTEST(!gezeigt.isEmpty(), "archiv_gezeigt");
    if (!gezeigt.isEmpty())
        QCOMPARE(gezeigt, QList<qint64>{beleg_id});
    // Stopped, the rows stay for another try.
    QCOMPARE(page.uebernehmen_knopf->isEnabled(), !weiter);
}

void TestArchivDialog::liste_filtert_data() {
    QTest::addColumn<QString>("lieferant");
    QTest::addColumn<bool>("zeitraum");
    QTest::addColumn<QDate>("von");
    QTest::addColumn<QDate>("bis");
    QTest::addColumn<QStringList>("daten");
    QTest::addRow("everything, newest first")
        << QString() << false << QDate() << QDate()
        << QStringList{"03.12.2026", "20.11.2026", "31.10.2026"};
    QTest::addRow("one supplier") << "Großmarkt" << false << QDate() << QDate()
                                  << QStringList{"03.12.2026", "31.10.2026"};
    // The other two receipts, of 31.10. and 03.12., lie just outside the month on either side.
    QTest::addRow("November") << QString() << true << QDate(2026, 11, 1) << QDate(2026, 11, 30)
                              << QStringList{"20.11.2026"};
    // No receipt meets both conditions. This row covers the empty list, where the export is
    // disabled and the note takes the table's place.
    QTest::addRow("one supplier in November")
        << "Großmarkt" << true << QDate(2026, 11, 1) << QDate(2026, 11, 30) << QStringList{};
}

void TestArchivDialog::liste_filtert() {
    QFETCH(QString, lieferant);
    QFETCH(bool, zeitraum);
    QFETCH(QDate, von);
    QFETCH(QDate, bis);
    test::TestDatenbank db;
    uebernimm(db.con, xml("<a/>"), u"Großmarkt"_qs, QDate(2026, 10, 31), 11.0);
    uebernimm(db.con, xml("<b/>"), u"Käserei Alpenblick"_qs, QDate(2026, 11, 20), 12.0);
    uebernimm(db.con, xml("<c/>"), u"Großmarkt"_qs, QDate(2026, 12, 3), 13.0);
    ArchivDialog dialog(db.con);
    QCOMPARE(dialog.lieferant_wahl->count(), 3); // every supplier and "Alle Lieferanten"
    if (!lieferant.isEmpty())
        dialog.lieferant_wahl->setCurrentText(lieferant);
    if (zeitraum) {
        // The dates are set before the box is ticked, so ticking it has to apply the range already
        // entered.
        dialog.von->setDate(von);
        dialog.bis->setDate(bis);
        dialog.zeitraum->setChecked(true);
    }
    QTEST(spalte(dialog.tabelle, ArchivModell::Datum), "daten");
    QCOMPARE(dialog.export_knopf->isEnabled(), dialog.modell->rowCount() > 0);
    // The dialog is never shown, so isVisible() would be false for its children in either case.
    // isVisibleTo() answers whether the note would show along with the dialog.
    QCOMPARE(dialog.leer->isVisibleTo(&dialog), dialog.modell->rowCount() == 0);
    if (dialog.modell->rowCount() > 0 && !zeitraum && lieferant.isEmpty()) {
        // The newest: one position of 13,00 €, Cheddar's price, an e-invoice.
        const QAbstractItemModel& m = *dialog.tabelle->model();
        QCOMPARE(m.index(0, ArchivModell::Lieferant).data().toString(), u"Großmarkt"_qs);
        QCOMPARE(m.index(0, ArchivModell::Nummer).data().toString(), u"RE-13"_qs);
        QCOMPARE(m.index(0, ArchivModell::Positionen).data().toInt(), 1);
        QCOMPARE(m.index(0, ArchivModell::Summe).data().toString(), u"13,00 €"_qs);
        QCOMPARE(m.index(0, ArchivModell::Zutaten).data().toString(), u"Cheddar"_qs);
        QCOMPARE(m.index(0, ArchivModell::Art).data().toString(), u"E-Rechnung"_qs);
    }
}

void TestArchivDialog::original_und_export() {
    test::TestDatenbank db;
    uebernimm(db.con, xml("<a/>"), u"Großmarkt"_qs, QDate(2026, 10, 31), 11.0);
    uebernimm(db.con, xml("<b/>"), u"Käserei Alpenblick"_qs, QDate(2026, 11, 20), 12.0);
    // The list starts with the newest receipt, the Käserei's, so this is the document in row 0,
    // which the dialog selects below. The stored name is relative to the folder of receipts.
    const QString kaeserei =
        QDir(belegordner()).filePath(ArchivStore(db.con).liste().front().beleg.datei);

    ArchivDialog dialog(db.con);
    QList<QUrl> geoeffnet;
    // Stands in for the desktop: no program is started, the address is kept for comparison, and
    // true reports success.
    dialog.oeffne_url = [&](const QUrl& url) {
        geoeffnet << url;
        return true;
    };
    dialog.tabelle->selectRow(0);
    dialog.oeffnen_knopf->click();
    QCOMPARE(geoeffnet, QList<QUrl>{QUrl::fromLocalFile(kaeserei)});
    // A double click opens the same; a file gone from the folder is said so.
    QFile::remove(kaeserei);
    // The list has to be loaded again to notice that the file is gone.
    dialog.neu_laden();
    QCOMPARE(dialog.tabelle->model()->index(0, ArchivModell::Art).data().toString(),
             u"E-Rechnung · Datei fehlt"_qs);
    const test::GesehenerDialog fehlt =
        test::beantworte_dialog([&] { dialog.oeffnen_knopf->click(); });
    QVERIFY(fehlt.text.contains(u"fehlt im Belegordner"_qs));
    // Still the one call from before: a missing file is reported and not handed to the desktop.
    QCOMPARE(geoeffnet.size(), 1);

    // The export asks where, suggests the documents folder, and says what it wrote.
    QString vorgeschlagen;
    const QString ziel = QDir::temp().filePath(QStringLiteral("Steuerberater"));
    // Returns a name without an ending; the check for ".zip" below shows that the export adds it.
    dialog.waehle_exportziel = [&](const QString& vorschlag) {
        vorgeschlagen = vorschlag;
        return ziel;
    };
    const test::GesehenerDialog bericht =
        test::beantworte_dialog([&] { dialog.export_knopf->click(); });
    QCOMPARE(QFileInfo(vorgeschlagen).fileName(), u"Belege.zip"_qs);
    QVERIFY(QFileInfo::exists(ziel + QStringLiteral(".zip")));
    // A warning and not plain information, because only one of the two documents could be
    // exported. The text gives the number written and names the missing file.
    QCOMPARE(bericht.icon, QMessageBox::Warning);
    QVERIFY2(bericht.text.startsWith(QStringLiteral("1 Beleg(e) nach ")), qPrintable(bericht.text));
    QVERIFY(bericht.text.contains(QFileInfo(kaeserei).fileName()));

    // Nowhere chosen: nothing written, nothing said.
    QFile::remove(ziel + QStringLiteral(".zip"));
    // An empty name is how the chooser reports a cancelled dialog.
    dialog.waehle_exportziel = [](const QString&) { return QString(); };
    dialog.export_knopf->click();
    QVERIFY(!QFileInfo::exists(ziel + QStringLiteral(".zip")));
}

// From the price history a price opens the document it came from; a price typed by hand
// has none.
void TestArchivDialog::preis_oeffnet_seinen_beleg() {
    test::TestDatenbank db;
    uebernimm(db.con, xml("<a/>"), u"Großmarkt"_qs, QDate(2026, 10, 31), 11.0);
    ZutatenStore zutaten(db.con);
    // Set after the invoice, so the history lists it first: row 0 is the 11.2 typed by hand, row 1
    // the invoice's 11.0 and row 2 the price from the sample kitchen.
    zutaten.setze_preis(CHEDDAR, 11.2);
    const QString datei =
        QDir(belegordner()).filePath(ArchivStore(db.con).liste().front().beleg.datei);

    PreisverlaufDialog dialog(db.con, QStringLiteral("Cheddar"), zutaten.preisverlauf(CHEDDAR));
    QList<QUrl> geoeffnet;
    dialog.oeffne_url = [&](const QUrl& url) {
        geoeffnet << url;
        return true;
    };
    const QAbstractItemModel& verlauf = *dialog.tabelle->model();
    QCOMPARE(verlauf.rowCount(), 3); // by hand, the e-invoice, the sample kitchen
    QCOMPARE(verlauf.index(1, 3).data().toString(), u"E-Rechnung"_qs);
    QCOMPARE(verlauf.index(1, 4).data().toString(), QFileInfo(datei).fileName());
    QVERIFY(verlauf.index(1, 4).data(Qt::ToolTipRole).toString().contains(u"Doppelklick"_qs));
    QVERIFY(!verlauf.index(0, 4).data(Qt::ToolTipRole).isValid());

    dialog.tabelle->setCurrentIndex(verlauf.index(0, 0));
    QVERIFY(!dialog.beleg_knopf->isEnabled());
    // Called directly, since a click on the disabled button would never arrive. The method itself
    // has to do nothing for a price without a document.
    dialog.oeffne_beleg();
    QVERIFY(geoeffnet.isEmpty());
    dialog.tabelle->setCurrentIndex(verlauf.index(1, 0));
    QVERIFY(dialog.beleg_knopf->isEnabled());
    dialog.beleg_knopf->click();
    QCOMPARE(geoeffnet, QList<QUrl>{QUrl::fromLocalFile(datei)});
}

QTEST_MAIN(TestArchivDialog)
#include "test_archiv_dialog.moc"
