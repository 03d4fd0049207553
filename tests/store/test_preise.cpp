/*
 * Exercises what follows from a changed ingredient price: the entry it leaves in the price
 * history, the dishes it would move, and the undo of a receipt's take-over. Before each test init
 * builds a fresh kitchen, and the tests change prices in it through a store, a page's widgets or
 * SQL. History checks compare text rows built by verlauf. Impact checks set the prediction of
 * Auswirkungsrechner beside figures worked out for the same prices. Undo checks pass the result of
 * uebernimm_preise to mache_rueckgaengig, with or without a change in between, which decides
 * between an undo and a refusal.
 */
#include "auswirkung.h"
#include "db.h"
#include "gerichte_store.h"
#include "modelle/auswirkung_modell.h"
#include "modelle/belegzeilen_modell.h"
#include "modelle/rezept_modell.h"
#include "modelle/zutaten_modell.h"
#include "pages/belege_page.h"
#include "pages/kalkulation_page.h"
#include "pages/zutaten_page.h"
#include "preisverlauf_dialog.h"
#include "rezeptur.h"
#include "test_support.h"
#include "uebernahme.h"
#include "zutaten_store.h"

#include "anweisung.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace zelvo;

namespace {

// Gives the id of the first row with that name and 0 when there is none, so the undo tests can use
// 0 as the sign that an ingredient is gone.
qint64 id_von(zelvo::Verbindung& con, const QString& name) {
    zelvo::Anweisung q(con, "SELECT id FROM zutat WHERE name = ?");
    q.binde(1, name.toStdString());
    return q.schritt() ? q.spalte(0).ganzzahl() : 0;
}

// price|unit|source|document of an ingredient's history, newest first.
QStringList verlauf(zelvo::Verbindung& con, const QString& name) {
    QStringList aus;
    // QString::number drops trailing zeros, so a price of 4.20 reads "4.2" and 12.0 reads "12" in
    // the expected rows. The single arg call with four strings fills the places in one pass, so a
    // percent sign in a document name is not taken for a place to fill.
    for (const Preiseintrag& e : ZutatenStore(con).preisverlauf(id_von(con, name)))
        aus << QStringLiteral("%1|%2|%3|%4")
                   .arg(QString::number(e.preis), e.einheit, e.quelle, e.beleg);
    return aus;
}

// The first callable answers true and the rest stays empty. The tests hand finished text or
// results straight to the page, so they need nothing that reads an image.
Erkennung ohne_erkennung() {
    return {[] { return true; }, {}};
}

// Rows "name price" as a receipts page would build them from a document of that name.
Belegergebnis beleg(const QString& text, const QString& dokument) {
    // The document name is set after the parsing because aus_text gets the text alone. It comes
    // back as the fourth field of a verlauf row once the page has taken the prices over.
    Belegergebnis ergebnis = aus_text(text, Quelle::Texterkennung);
    ergebnis.dokument = dokument;
    return ergebnis;
}

} // namespace

class TestPreise : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void verlauf_vom_zutaten_blatt();
    void verlauf_von_der_kalkulation();
    void verlauf_aus_dem_beleg();
    void alte_datei_bekommt_den_verlauf();
    void verlaufsdialog();
    void auswirkung_wie_kalkuliere();
    void auswirkung_auf_der_seite();
    void auswirkung_durch_grundrezepte_data();
    void auswirkung_durch_grundrezepte();
    void rueckgaengig_data();
    void rueckgaengig();
    void rueckgaengig_auf_der_seite();

private:
    // Replaced before each test function and each data row. Pages and stores in the tests are
    // locals built on its connection, so they are gone before the next init destroys it.
    std::unique_ptr<test::Testkueche> db;
};

void TestPreise::initTestCase() {
    // A skip in initTestCase skips the test functions of the whole class, so none of them runs
    // against a server that is not there.
    if (test::ohne_testserver())
        QSKIP("No test server: ZELVO_TEST_POSTGRESQL is not set.");
}

void TestPreise::init() {
    // The new kitchen is built before the assignment destroys the old one, so for a moment the two
    // exist side by side.
    db = std::make_unique<test::Testkueche>();
}

void TestPreise::verlauf_vom_zutaten_blatt() {
    // The sample kitchen's prices are the first entries.
    QCOMPARE(verlauf(db->con, QStringLiteral("Salat")), QStringList{"3.8|kg|Beispieldaten|"});
    ZutatenPage page(db->con);
    page.neu_laden();
    int row = 0;
    // Searches by name so that the test does not depend on the order of the rows. The loop has no
    // bound of its own and relies on the sample kitchen holding this ingredient.
    while (page.modell->zutat(row).name != QStringLiteral("Salat"))
        ++row;
    const QModelIndex preis = page.modell->index(row, 2);
    // The decimal comma and the point of the next line both read as 4.2. The first write adds an
    // entry, the second finds the price unchanged and adds none, which leaves two rows in the
    // history.
    page.modell->setData(preis, QStringLiteral("4,20"));
    page.modell->setData(preis, QStringLiteral("4.2")); // the same price again
    QCOMPARE(verlauf(db->con, QStringLiteral("Salat")),
             (QStringList{"4.2|kg|von Hand|", "3.8|kg|Beispieldaten|"}));

    // A new ingredient's first price is its first entry, even at 0.
    QTest::mouseClick(page.findChild<QPushButton*>(), Qt::LeftButton);
    QCOMPARE(verlauf(db->con, QStringLiteral("Neue Zutat")), QStringList{"0|kg|von Hand|"});
}

void TestPreise::verlauf_von_der_kalkulation() {
    KalkulationPage page(db->con);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // The match is limited to one hit, so the size check below tells found from not found. It does
    // not show that the name is the only one of its kind.
    const QModelIndexList cheddar =
        page.rezeptmodell->match(page.rezeptmodell->index(0, RezeptModell::Zutat), Qt::DisplayRole,
                                 QStringLiteral("Cheddar"), 1, Qt::MatchStartsWith);
    QCOMPARE(cheddar.size(), 1);
    const QModelIndex preis = cheddar.front().siblingAtColumn(RezeptModell::Preis);
    // Opens the cell's editor as a cook would. indexWidget then hands out that editor, which
    // exists only while the cell is being edited.
    page.rezept->edit(preis);
    auto* feld = qobject_cast<QDoubleSpinBox*>(page.rezept->indexWidget(preis));
    QVERIFY(feld);
    // Without the selection the typed digits would be added to the 11.5 already in the field.
    // Return then commits the editor, and it is this commit that writes the price and its history
    // entry.
    feld->selectAll();
    QTest::keyClicks(feld, QStringLiteral("12"));
    QTest::keyClick(feld, Qt::Key_Return);
    QCOMPARE(verlauf(db->con, QStringLiteral("Cheddar")),
             (QStringList{"12|kg|von Hand|", "11.5|kg|Beispieldaten|"}));
}

void TestPreise::verlauf_aus_dem_beleg() {
    BelegePage page(db->con, ohne_erkennung());
    // Prices are stored per unit, not per line: 9.00 for 2 kg becomes 4.5 per kg, and 1.50 for 3
    // pieces becomes 0.5. The receipt's "Stk" ends up as the unit "Stück".
    page.ergebnis_gelesen(beleg(QStringLiteral("Salat 2 kg 9,00\nGurken 3 Stk 1,50"),
                                QStringLiteral("metro-0312.pdf")));
    // A new ingredient is taken over only when ticked.
    page.zeilen->setData(page.zeilen->index(1, BelegzeilenModell::Uebernehmen), Qt::Checked,
                         Qt::CheckStateRole);
    page.uebernehmen_knopf->click();
    QCOMPARE(verlauf(db->con, QStringLiteral("Salat")),
             (QStringList{"4.5|kg|Beleg|metro-0312.pdf", "3.8|kg|Beispieldaten|"}));
    QCOMPARE(verlauf(db->con, QStringLiteral("Gurken")),
             QStringList{"0.5|Stück|Beleg|metro-0312.pdf"});
}

void TestPreise::alte_datei_bekommt_den_verlauf() {
    if (db->art() == Datenbankart::Server)
        QSKIP("A file of the first version; a server starts at the whole schema.");
    // A file as the first version left it: the three tables, no history, version 0.
    const QTemporaryDir ordner;
    const QString pfad = ordner.filePath(QStringLiteral("alt.sqlite3"));
    {
        // The inner block closes this connection before the file is opened again, so ensure_schema
        // meets the file as a later program start would.
        zelvo::Verbindung alt = zelvo::connect(pfad);
        zelvo::fuehre_aus(alt, SCHEMA);
        zelvo::fuehre_aus(alt,
                          "INSERT INTO zutat (name, einheit, preis_pro_einheit, aktualisiert_am) "
                          "VALUES ('Mehl', 'kg', 0.9, '2024-05-01 08:00:00')");
        QCOMPARE(zelvo::erste_zahl(alt, "PRAGMA user_version"), 0);
    }
    zelvo::Verbindung con = zelvo::connect(pfad);
    ensure_schema(con);
    QCOMPARE(zelvo::erste_zahl(con, "PRAGMA user_version"), SCHEMA_VERSION);
    const std::vector<Preiseintrag> eintraege =
        ZutatenStore(con).preisverlauf(id_von(con, QStringLiteral("Mehl")));
    QCOMPARE(eintraege.size(), std::size_t(1));
    QCOMPARE(eintraege[0].quelle, QStringLiteral("Bestand"));
    // The entry made for a price that was already there bears the time the ingredient was last
    // updated, not the time the schema was raised.
    QCOMPARE(eintraege[0].geaendert_am, QStringLiteral("2024-05-01 08:00:00"));
    // A second start adds nothing.
    ensure_schema(con);
    QCOMPARE(ZutatenStore(con).preisverlauf(id_von(con, QStringLiteral("Mehl"))).size(),
             std::size_t(1));
    // Removing the ingredient removes its history.
    ZutatenStore(con).entfernen(id_von(con, QStringLiteral("Mehl")));
    // Counts the whole table, which is enough here because the file holds a single ingredient.
    QCOMPARE(zelvo::erste_zahl(con, "SELECT COUNT(*) FROM preis_historie"), 0);
}

void TestPreise::verlaufsdialog() {
    ZutatenStore zutaten(db->con);
    const qint64 salat = id_von(db->con, QStringLiteral("Salat"));
    zutaten.setze_preis(salat, 4.0);
    zutaten.setze_preis(salat, 4.4, {Preisquelle::Beleg, QStringLiteral("re-17.png"), {}});
    // The dialog gets the history as it stands now. The prices set further down need a second
    // dialog to be seen.
    PreisverlaufDialog dialog(QStringLiteral("Salat"), zutaten.preisverlauf(salat));
    // One supplier-less invoice, no supplier's line.
    QVERIFY(!dialog.je_lieferant);
    // Rows run from the newest to the oldest: 4.40, 4.00 and the sample's 3.80. Hence row 0 is the
    // receipt's price and row 2 the first one.
    const QAbstractItemModel& verlauf = *dialog.tabelle->model();
    QCOMPARE(verlauf.rowCount(), 3);
    QCOMPARE(verlauf.index(0, 1).data().toString(), QStringLiteral("4,40 €"));
    QCOMPARE(verlauf.index(0, 3).data().toString(), QStringLiteral("Beleg"));
    QCOMPARE(verlauf.index(0, 4).data().toString(), QStringLiteral("re-17.png"));
    QCOMPARE(verlauf.index(2, 1).data().toString(), QStringLiteral("3,80 €"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());

    // Bought from two suppliers: the last of each, by name, whatever came between.
    zutaten.setze_preis(salat, 4.1,
                        {Preisquelle::ERechnung, QStringLiteral("R-1"), QStringLiteral("Metro"),
                         QDate(2026, 12, 1)});
    zutaten.setze_preis(salat, 3.9,
                        {Preisquelle::Beleg, QStringLiteral("a.pdf"),
                         QStringLiteral("Frischdienst"), QDate(2026, 12, 5)});
    zutaten.setze_preis(
        salat, 3.95,
        {Preisquelle::Beleg, QStringLiteral("b.pdf"), QStringLiteral("Metro"), QDate(2026, 12, 8)});
    // A price set by hand is no purchase. Although it is the newest entry with that supplier's
    // name, the line expected below still shows the 3.90 of the receipt before it.
    zutaten.setze_preis(salat, 4.2, {Preisquelle::Hand, {}, QStringLiteral("Frischdienst"), {}});
    PreisverlaufDialog zwei(QStringLiteral("Salat"), zutaten.preisverlauf(salat));
    QVERIFY(zwei.je_lieferant);
    QCOMPARE(zwei.je_lieferant->text(),
             QStringLiteral("Frischdienst: zuletzt 3,90 €/kg (05.12.2026)\n"
                            "Metro: zuletzt 3,95 €/kg (08.12.2026)"));
}

void TestPreise::auswirkung_wie_kalkuliere() {
    // The sample burger (19 %, 12.50 €) and a dish of 2 kg Cheddar at 30.00 €.
    GerichteStore gerichte(db->con);
    const qint64 cheddar = id_von(db->con, QStringLiteral("Cheddar"));
    // The dish takes 0.7 kg of the cheese, so its cost goes from 8.05 € to 11.20 €, while the
    // burger's rises by 0.14 €. That gap fixes the order of the two results.
    const qint64 kaese = gerichte.anlegen(QStringLiteral("Käseplatte"), 30.0);
    gerichte.zeile_anlegen(kaese, cheddar, 0.7);

    const Auswirkungsrechner rechner(db->con);
    QVERIFY(rechner.berechne({}).empty());
    // An empty set of prices and a price equal to the stored one both give an empty result, so a
    // caller need not filter out unchanged prices first.
    QVERIFY(rechner.berechne({{cheddar, 11.5}}).empty()); // the price it has
    const std::vector<Auswirkung> a = rechner.berechne({{cheddar, 16.0}});
    QCOMPARE(a.size(), std::size_t(2));
    // The largest rise first: the cheese platter turns red.
    QCOMPARE(a[0].gericht.name, QStringLiteral("Käseplatte"));
    const Kalkulation vorher = kalkuliere(0.7 * 11.5, 30.0, 19);
    const Kalkulation nachher = kalkuliere(0.7 * 16.0, 30.0, 19);
    QCOMPARE(a[0].vorher.foodcost_prozent, vorher.foodcost_prozent);
    QCOMPARE(a[0].nachher.foodcost_prozent, nachher.foodcost_prozent);
    QCOMPARE(a[0].vorher.ampel(), Ampel::Gelb);
    QCOMPARE(a[0].nachher.ampel(), Ampel::Rot);
    QCOMPARE(a[1].gericht.name, QStringLiteral("Cheeseburger"));
    // The row costs are rounded before they are added up: 2.37 less 0.34 plus 0.48 gives the 2.51
    // expected after the change.
    QCOMPARE(a[1].vorher.wareneinsatz, 2.37);
    // 0.03 kg Cheddar at 16.00 € is a row of 0,48 € instead of 0,34 €.
    QCOMPARE(a[1].nachher.wareneinsatz, 2.51);
    QCOMPARE(a[1].nachher.deckungsbeitrag, kalkuliere(2.51, 12.5, 19).deckungsbeitrag);
}

void TestPreise::auswirkung_auf_der_seite() {
    BelegePage page(db->con, ohne_erkennung());
    // The second line of the text matches no ingredient of a dish, so the preview has a single
    // row. Nothing is taken over in this test; the figures come from the rows as they stand on the
    // page.
    page.text_gelesen(QStringLiteral("Cheddar 1 kg 16,00\nTeelichter 3,00"));
    const auto wareneinsatz = [&] {
        return page.wirkung->index(0, AuswirkungModell::Wareneinsatz).data().toString();
    };
    QCOMPARE(page.wirkung->rowCount(), 1);
    QCOMPARE(page.wirkung->index(0, AuswirkungModell::Gericht).data().toString(),
             QStringLiteral("Cheeseburger"));
    QCOMPARE(wareneinsatz(), QStringLiteral("2,37 € → 2,51 €"));
    // The page is never shown, so isVisible would be false for each of its widgets. isHidden tells
    // whether the widget itself was hidden, which is what changes here.
    QVERIFY(!page.auswirkung->isHidden());

    // Unticking the row, or typing the price it has, leaves no dish affected.
    const QModelIndex haken = page.zeilen->index(0, BelegzeilenModell::Uebernehmen);
    const QModelIndex preis = page.zeilen->index(0, BelegzeilenModell::Preis);
    page.zeilen->setData(haken, Qt::Unchecked, Qt::CheckStateRole);
    QCOMPARE(page.wirkung->rowCount(), 0);
    QVERIFY(!page.auswirkung_leer->isHidden());
    page.zeilen->setData(haken, Qt::Checked, Qt::CheckStateRole);
    page.zeilen->setData(preis, 11.5);
    QCOMPARE(page.wirkung->rowCount(), 0);
    page.zeilen->setData(preis, 20.0);
    // 0.03 kg at 20.00 € is 0.60 €, so 2.37 less 0.34 plus 0.60 gives 2.63. The old price in front
    // stays, as the preview writes nothing.
    QCOMPARE(wareneinsatz(), QStringLiteral("2,37 € → 2,63 €"));
    // Another ingredient chosen for the row.
    page.zeilen->setData(page.zeilen->index(0, BelegzeilenModell::Zutat),
                         id_von(db->con, QStringLiteral("Pommes (TK)")));
    // The sample burger holds no chips, so with the row pointing at them no dish is left to show.
    QCOMPARE(page.wirkung->rowCount(), 0);
}

// The expected names are in alphabetical order, because the test sorts what it found before it
// compares. The salad plate is missing from the cream row although its dressing contains cream:
// without a cost before and after, its figure does not move.
void TestPreise::auswirkung_durch_grundrezepte_data() {
    QTest::addColumn<QString>("zutat");
    QTest::addColumn<double>("preis");
    QTest::addColumn<QStringList>("gerichte"); // by name
    QTest::addRow("cream at the bottom of two floors")
        << "Sahne" << 3.0 << QStringList{"Cheeseburger", "Nachos", "Sahnesuppe"};
    QTest::addRow("Cheddar in the dish and two floors below")
        << "Cheddar" << 16.0 << QStringList{"Cheeseburger", "Nachos", "Sahnesuppe"};
    QTest::addRow("salad in a base recipe without a cost and in dishes")
        << "Salat" << 5.0 << QStringList{"Cheeseburger", "Salatteller"};
    QTest::addRow("chips in one dish") << "Pommes (TK)" << 2.6 << QStringList{"Nachos"};
}

void TestPreise::auswirkung_durch_grundrezepte() {
    // Over the sample burger: cream (80 % usable) in a cheese sauce (2 l), the sauce in a dip
    // (10 portions) the burger takes one of, in Nachos by the litre and in a cream soup by the
    // ml beside cream of its own. A salad dressing whose cream line does not convert has no
    // cost, so neither has the salad plate's line of it, before or after.
    QFETCH(QString, zutat);
    QFETCH(double, preis);
    QFETCH(QStringList, gerichte);
    ZutatenStore zutaten(db->con);
    GerichteStore g(db->con);
    // Followed through the recipes, a burger carries 0.025 l of this cream: one of ten portions of
    // dip, which holds 0.5 l of a 2 l sauce made with 1 l of cream. The soup gets 0.3 l directly
    // and 0.05 l through 100 ml of the sauce.
    const qint64 sahne = zutaten.anlegen(QStringLiteral("Sahne"), QStringLiteral("l"), 2.0);
    zutaten.setze_ausbeute(sahne, 80);
    const qint64 cheddar = id_von(db->con, QStringLiteral("Cheddar"));
    const qint64 salat = id_von(db->con, QStringLiteral("Salat"));
    const qint64 pommes = id_von(db->con, QStringLiteral("Pommes (TK)"));
    const qint64 sauce = g.grundrezept_anlegen(QStringLiteral("Käsesauce"), 2, QStringLiteral("l"));
    g.zeile_anlegen(sauce, sahne, 1);
    g.zeile_anlegen(sauce, cheddar, 200, QStringLiteral("g"));
    const qint64 dip = g.grundrezept_anlegen(QStringLiteral("Dip"), 10, QStringLiteral("Portion"));
    g.grundrezept_zeile_anlegen(dip, sauce, 0.5, QStringLiteral("l"));
    g.zeile_anlegen(dip, salat, 0.1);
    // Id 1 is the sample burger, which so gets the Cheddar twice, by its own line and through the
    // sauce in the dip.
    g.grundrezept_zeile_anlegen(1, dip, 1, QStringLiteral("Portion"));
    const qint64 nachos = g.anlegen(QStringLiteral("Nachos"), 9.5);
    g.grundrezept_zeile_anlegen(nachos, sauce, 0.25, QStringLiteral("l"));
    g.zeile_anlegen(nachos, pommes, 150, QStringLiteral("g"));
    const qint64 suppe = g.anlegen(QStringLiteral("Sahnesuppe"), 7.0);
    g.zeile_anlegen(suppe, sahne, 0.3);
    g.grundrezept_zeile_anlegen(suppe, sauce, 100, QStringLiteral("ml"));
    const qint64 dressing =
        g.grundrezept_anlegen(QStringLiteral("Dressing"), 1, QStringLiteral("l"));
    // Cream is priced by the litre, and grams do not convert to litres. This one line leaves the
    // whole dressing without a cost, which the last check of the test confirms.
    g.zeile_anlegen(dressing, sahne, 100, QStringLiteral("g"));
    g.zeile_anlegen(dressing, salat, 0.5);
    const qint64 teller = g.anlegen(QStringLiteral("Salatteller"), 8.0);
    g.grundrezept_zeile_anlegen(teller, dressing, 0.5, QStringLiteral("l"));
    g.zeile_anlegen(teller, salat, 0.2);

    const qint64 id = id_von(db->con, zutat);
    // The order matters: the old figures are read and the prediction is made while the old price
    // is stored, then the price is written and the new figures are read. With the price written
    // first, the calculator would find no change and return nothing.
    const Rezeptbuch vorher(g.rezepturen());
    const std::vector<Auswirkung> a = Auswirkungsrechner(db->con).berechne({{id, preis}});
    QVERIFY(zutaten.setze_preis(id, preis));
    const Rezeptbuch nachher(g.rezepturen());

    QStringList namen;
    for (const Auswirkung& w : a) {
        namen << w.gericht.name;
        // As the dish's figures are before and after the price is written.
        QCOMPARE(w.vorher.wareneinsatz, vorher.wareneinsatz(w.gericht.id));
        QCOMPARE(w.nachher.wareneinsatz, nachher.wareneinsatz(w.gericht.id));
        QCOMPARE(w.nachher.foodcost_prozent,
                 kalkuliere(nachher.wareneinsatz(w.gericht.id), w.gericht.verkaufspreis,
                            w.gericht.mwst_satz)
                     .foodcost_prozent);
        QVERIFY(!w.gericht.ist_grundrezept());
    }
    // Starts at 1 to compare neighbours, so an empty or single result passes. Equal rises are
    // allowed in either order.
    for (std::size_t i = 1; i < a.size(); ++i)
        QVERIFY(a[i - 1].nachher.foodcost_prozent - a[i - 1].vorher.foodcost_prozent >=
                a[i].nachher.foodcost_prozent - a[i].vorher.foodcost_prozent);
    // The results come sorted by their rise, so the names are sorted here to compare them with the
    // alphabetical list of the data row.
    namen.sort();
    QCOMPARE(namen, gerichte);
    // No dish left out whose figure the price moved.
    for (const GerichtKopf& k : g.alle())
        if (!k.ist_grundrezept() && !gerichte.contains(k.name))
            QCOMPARE(nachher.wareneinsatz(k.id), vorher.wareneinsatz(k.id));
    QVERIFY(!nachher.kosten_je_einheit(dressing));
}

void TestPreise::rueckgaengig_data() {
    QTest::addColumn<QString>("danach"); // SQL between take-over and undo
    QTest::addColumn<bool>("moeglich");
    QTest::addRow("nothing changed since") << "" << true;
    // The word "salat" is no SQL but a marker. The test answers it with a price written through
    // the store, so that the change passes through the code that keeps the history.
    QTest::addRow("price changed since") << "salat" << false;
    QTest::addRow("new ingredient used meanwhile")
        << "INSERT INTO rezeptzeile (gericht_id, zutat_id, menge) "
           "SELECT 1, id, 1 FROM zutat WHERE name = 'Gurken'"
        << true;
}

void TestPreise::rueckgaengig() {
    QFETCH(QString, danach);
    QFETCH(bool, moeglich);
    const qint64 salat = id_von(db->con, QStringLiteral("Salat"));
    // One pass holds two rows for the same ingredient, 4.0 and then 4.5. The undo has to go back
    // to 3.8, the price before the pass, and not to the 4.0 in between.
    const Uebernahmebilanz bilanz =
        uebernimm_preise(db->con, {{salat, {}, {}, 4.0},
                                   {salat, {}, {}, 4.5},
                                   {NEU, QStringLiteral("Gurken"), QStringLiteral("Stück"), 0.5}});
    if (danach == QLatin1String("salat"))
        ZutatenStore(db->con).setze_preis(salat, 5.0);
    else if (!danach.isEmpty())
        zelvo::fuehre_aus(db->con, danach.toStdString());

    // A refusal is complete: the later price stays, and so does the ingredient the pass created,
    // although that one could have been removed.
    if (!moeglich) {
        QVERIFY_THROWS_EXCEPTION(NichtRueckgaengig, mache_rueckgaengig(db->con, bilanz));
        QCOMPARE(*ZutatenStore(db->con).preis(salat), 5.0);
        QVERIFY(id_von(db->con, QStringLiteral("Gurken")) != 0);
        return;
    }
    const Rueckgaengigbilanz r = mache_rueckgaengig(db->con, bilanz);
    // Counts ingredients, not rows: the two rows of the pass for one ingredient make one price put
    // back.
    QCOMPARE(r.zurueckgesetzt, 1);
    // Back to the price before the first row of the pass.
    QCOMPARE(*ZutatenStore(db->con).preis(salat), 3.8);
    // The undo adds an entry of its own to the history.
    QCOMPARE(verlauf(db->con, QStringLiteral("Salat")).first(),
             QStringLiteral("3.8|kg|rückgängig|"));
    // The row with the changed price has returned above, so a text left here means the new
    // ingredient stands in a recipe. It is then kept and counted as such, and the undo of the
    // price still goes ahead.
    const bool benutzt = !danach.isEmpty();
    QCOMPARE(r.behalten, benutzt ? 1 : 0);
    QCOMPARE(r.entfernt, benutzt ? 0 : 1);
    QCOMPARE(id_von(db->con, QStringLiteral("Gurken")) != 0, benutzt);
}

void TestPreise::rueckgaengig_auf_der_seite() {
    BelegePage page(db->con, ohne_erkennung());
    // The page itself is not shown, hence isHidden. The button appears with a take-over and goes
    // again once it has been undone.
    QVERIFY(page.rueckgaengig_knopf->isHidden());
    page.text_gelesen(QStringLiteral("Salat 1 kg 5,00"));
    page.uebernehmen_knopf->click();
    QVERIFY(!page.rueckgaengig_knopf->isHidden());
    QCOMPARE(*ZutatenStore(db->con).preis(id_von(db->con, QStringLiteral("Salat"))), 5.0);
    page.rueckgaengig_knopf->click();
    QCOMPARE(*ZutatenStore(db->con).preis(id_von(db->con, QStringLiteral("Salat"))), 3.8);
    QCOMPARE(page.meldezeile->text(), QStringLiteral("Übernahme rückgängig gemacht: 1 Preis(e) "
                                                     "zurückgesetzt, 0 Zutat(en) entfernt."));
    QVERIFY(page.rueckgaengig_knopf->isHidden());

    // Refused when the price moved on; the status says why.
    page.text_gelesen(QStringLiteral("Salat 1 kg 4,50"));
    page.uebernehmen_knopf->click();
    // A store of its own writes past the page, which learns of the new price only when the undo is
    // tried.
    ZutatenStore(db->con).setze_preis(id_von(db->con, QStringLiteral("Salat")), 7.0);
    page.rueckgaengig_knopf->click();
    QVERIFY(page.meldezeile->text().startsWith(QStringLiteral("Rückgängig nicht möglich")));
    QCOMPARE(*ZutatenStore(db->con).preis(id_von(db->con, QStringLiteral("Salat"))), 7.0);
}

// Creates the QApplication the pages need and runs the slots. The moc file is included because the
// class with Q_OBJECT is declared in a .cpp file.
QTEST_MAIN(TestPreise)
#include "test_preise.moc"
