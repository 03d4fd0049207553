// The kitchen's tables from the ingredients page: imported after the user saw what would be
// taken over, refused with the reasons, and written as the import reads them back.

#include "gerichte_store.h"
#include "main_window.h"
#include "modelle/zutaten_auswahl.h"
#include "modelle/zutaten_modell.h"
#include "pages/kalkulation_page.h"
#include "pages/zutaten_page.h"
#include "test_support.h"
#include "zutaten_store.h"

#include <QFile>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace zelvo;

namespace {

// Gives the path in either case. Writing the same name again replaces the content, which matters
// as the folder is shared by all tests of the class.
QString schreibe(const QTemporaryDir& ordner, const QString& name, const QByteArray& inhalt) {
    const QString pfad = ordner.filePath(name);
    QFile datei(pfad);
    if (datei.open(QIODevice::WriteOnly))
        datei.write(inhalt);
    return pfad;
}

// The names in row order, so that two snapshots compare equal only if no ingredient came, went or
// moved.
QStringList namen(const ZutatenModell& modell) {
    QStringList alle;
    for (int r = 0; r < modell.rowCount(); ++r)
        alle << modell.zutat(r).name;
    return alle;
}

// Against the sample kitchen, Eier is new and Rinderhack is known at another price: one of each
// kind for the question's text.
const QByteArray ZUTATEN = "Name;Einheit;Preis;Allergene\nEier;Stück;0,29;C\nRinderhack;kg;9,40;\n";
// Needs Eier, which the sample kitchen lacks. It is therefore taken over together with the table
// above and refused on its own.
const QByteArray REZEPTE = "Rezept;Art;Verkaufspreis;Zutat;Menge;Einheit\n"
                           "Spiegelei;Gericht;4,50;Eier;2;Stück\n";

} // namespace

class TestTabellenImport : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestDatenbank> db;
    // Declared after the database, so it is also destroyed before it.
    std::unique_ptr<MainWindow> fenster;
    QTemporaryDir ordner;

    // Brings the page up before handing it out, because its list is read only when it is shown and
    // would be empty until then.
    ZutatenPage& seite() {
        auto* zutaten = qobject_cast<ZutatenPage*>(fenster->seiten->widget(1));
        fenster->zeige_seite(1);
        return *zutaten;
    }

private slots:
    void init() {
        db = std::make_unique<test::TestDatenbank>();
        fenster = std::make_unique<MainWindow>(db->con);
    }
    // The window goes here, before the next init() replaces the database it was built on.
    void cleanup() { fenster.reset(); }

    void nach_rueckfrage_uebernommen_data();
    void nach_rueckfrage_uebernommen();
    void abgelehnt_mit_gruenden_data();
    void abgelehnt_mit_gruenden();
    void rezepte_kommen_zurueck_wie_geschrieben();
    void alle_gerichte_als_tabelle();
};

void TestTabellenImport::nach_rueckfrage_uebernommen_data() {
    QTest::addColumn<QMessageBox::StandardButton>("antwort");
    QTest::addRow("taken over") << QMessageBox::Yes;
    QTest::addRow("declined") << QMessageBox::No;
}

void TestTabellenImport::nach_rueckfrage_uebernommen() {
    QFETCH(QMessageBox::StandardButton, antwort);
    ZutatenPage& p = seite();
    const QStringList vorher = namen(*p.modell);
    const QStringList pfade{schreibe(ordner, QStringLiteral("Zutaten.csv"), ZUTATEN),
                            schreibe(ordner, QStringLiteral("Rezepte.csv"), REZEPTE)};
    bool geschrieben = false;
    // The import waits in its question, so the helper has to answer while the call is still
    // running; `geschrieben` is set once it returns.
    const test::GesehenerDialog box =
        test::beantworte_dialog([&] { geschrieben = p.importiere(pfade); }, antwort);
    QVERIFY(box.erschienen);
    QCOMPARE(box.icon, QMessageBox::Question);
    QCOMPARE(box.text, QStringLiteral("2 Zutaten (1 neu, 1 Preise geändert), 1 Rezepte — "
                                      "übernehmen?"));
    QCOMPARE(geschrieben, antwort == QMessageBox::Yes);
    // Declined means nothing at all was written, neither ingredients nor the recipe; the one
    // sample dish is still alone.
    if (antwort != QMessageBox::Yes) {
        QCOMPARE(namen(*p.modell), vorher);
        QCOMPARE(GerichteStore(db->con).alle().size(), std::size_t(1));
        return;
    }
    // The page and every chooser of the window show the new ingredient at once.
    QVERIFY(namen(*p.modell).contains(QStringLiteral("Eier")));
    // Looks in the window's shared list and not in the page, since the choosers take their
    // ingredients from there.
    bool in_der_auswahl = false;
    for (const Zutat& z : fenster->zutaten_auswahl()->alle())
        in_der_auswahl = in_der_auswahl || z.name == u"Eier";
    QVERIFY(in_der_auswahl);
    // The sample dish and Spiegelei, whose ingredient came from the other file of the same import.
    QCOMPARE(GerichteStore(db->con).alle().size(), std::size_t(2));
}

void TestTabellenImport::abgelehnt_mit_gruenden_data() {
    QTest::addColumn<QString>("datei"); // empty: a file that is not there
    QTest::addColumn<QByteArray>("inhalt");
    QTest::addColumn<QString>("meldung");
    QTest::addRow("bad row") << "Zutaten.csv" << QByteArray("Name;Einheit;Preis\nMehl;kg;0,89\nZucker;;1\n")
                             << QStringLiteral("Nichts wurde importiert:\n\nZutaten.csv, Zeile 3, "
                                               "Einheit: Die Einheit fehlt.");
    QTest::addRow("recipe of an unknown ingredient")
        << "Rezepte.csv" << REZEPTE
        << QStringLiteral("Nichts wurde importiert:\n\nRezepte.csv, Zeile 2, Zutat: „Eier“ ist "
                          "weder eine Zutat noch ein Grundrezept.");
    // Only part of the message is compared, which leaves out the path of the temporary folder.
    QTest::addRow("no such file") << "" << QByteArray() << QStringLiteral("lässt sich nicht lesen");
}

void TestTabellenImport::abgelehnt_mit_gruenden() {
    QFETCH(QString, datei);
    QFETCH(QByteArray, inhalt);
    QFETCH(QString, meldung);
    ZutatenPage& p = seite();
    const QStringList vorher = namen(*p.modell);
    const QString pfad = datei.isEmpty() ? ordner.filePath(QStringLiteral("fehlt.csv"))
                                         : schreibe(ordner, datei, inhalt);
    // Starts as true, so that the false expected below has to come from the import itself.
    bool geschrieben = true;
    const test::GesehenerDialog box =
        test::beantworte_dialog([&] { geschrieben = p.importiere({pfad}); });
    QVERIFY(!geschrieben);
    QVERIFY(box.erschienen);
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.titel, QStringLiteral("Import"));
    QVERIFY2(box.text.contains(meldung), qPrintable(box.text));
    // A refusal leaves the page's list exactly as it was.
    QCOMPARE(namen(*p.modell), vorher);
}

void TestTabellenImport::rezepte_kommen_zurueck_wie_geschrieben() {
    // The sample kitchen written out from the page, then read into another kitchen that
    // has neither the ingredients nor the dish.
    ZutatenPage& p = seite();
    const QString zutaten = ordner.filePath(QStringLiteral("Zutaten.csv"));
    const QString rezepte = ordner.filePath(QStringLiteral("Rezepte.csv"));
    QVERIFY(p.exportiere_csv(zutaten));
    QVERIFY(p.exportiere_rezepte(rezepte));

    // The argument false gives the empty kitchen, so whatever is found in it later came through
    // the files.
    test::TestDatenbank leer(false);
    MainWindow anderes(leer.con);
    auto* andere = qobject_cast<ZutatenPage*>(anderes.seiten->widget(1));
    anderes.zeige_seite(1);
    // The recipes are named before the ingredients they need, so the import must not depend on the
    // order of its files.
    const test::GesehenerDialog box = test::beantworte_dialog(
        [&] { QVERIFY(andere->importiere({rezepte, zutaten})); }, QMessageBox::Yes);
    QCOMPARE(box.text, QStringLiteral("5 Zutaten (5 neu, 0 Preise geändert), 1 Rezepte — "
                                      "übernehmen?"));
    QCOMPARE(namen(*andere->modell), namen(*p.modell));
    const std::vector<GerichtKopf> gerichte = GerichteStore(leer.con).alle();
    QCOMPARE(gerichte.size(), std::size_t(1));
    // The same cost as in the sample kitchen, so prices, quantities and units came through the
    // files unharmed.
    QCOMPARE(Rezeptbuch(GerichteStore(leer.con).rezepturen()).wareneinsatz(gerichte[0].id), 2.37);
    // The markings are gathered from the ingredients of the dish, so they show that those columns
    // were read back too.
    QCOMPARE(kennzeichen_text(Rezeptbuch(GerichteStore(leer.con).rezepturen())
                                  .kennzeichen(gerichte[0].id)),
             QStringLiteral("A, F, G, N"));
}

void TestTabellenImport::alle_gerichte_als_tabelle() {
    auto* kalkulation = qobject_cast<KalkulationPage*>(fenster->seiten->widget(0));
    fenster->zeige_seite(0);
    const QString pfad = ordner.filePath(QStringLiteral("Kalkulation.csv"));
    QVERIFY(kalkulation->speichere_alle_gerichte(pfad));
    QFile datei(pfad);
    QVERIFY(datei.open(QIODevice::ReadOnly));
    // Starts with the UTF-8 byte order mark and ends its lines with CRLF. The figures rest on the
    // net price: 12,50 / 1,19 = 10,5042; less the cost of 2,37 that leaves 8,1342, and 2,37 /
    // 10,5042 gives 22,6 percent. The last column is empty but keeps its separator.
    QCOMPARE(datei.readAll(), QByteArray("\xEF\xBB\xBF"
                                         "Gericht;Verkaufspreis;MwSt;Wareneinsatz;Foodcost;"
                                         "Deckungsbeitrag;Allergene;Zusatzstoffe\r\n"
                                         "Cheeseburger;12,50;19;2,3700;22,6;8,1342;A, F, G, N;\r\n"));
    // A folder that is not there: said, and no file reported as written.
    const test::GesehenerDialog box = test::beantworte_dialog([&] {
        // A failed check in here leaves only the lambda; Qt Test still records the failure.
        QVERIFY(!kalkulation->speichere_alle_gerichte(QStringLiteral("/gibt/es/nicht/k.csv")));
    });
    QVERIFY(box.erschienen);
    QCOMPARE(box.titel, QStringLiteral("Export"));
}

QTEST_MAIN(TestTabellenImport)
#include "test_tabellen_import.moc"
