/*
 * Runs the ingredient store, the recipe store, the price takeover, the receipt reader and the
 * recipe book against a real database, which is a file or a server. Before each test function and
 * each data row, init builds a new sample kitchen, so a test starts without the rows of the one
 * before. Tests of base recipes first call grundkueche and keep the ids it returns. Writes go
 * through the stores or, to set up a special state, through plain SQL. Results are read back
 * through the stores, the SQL helpers or a Rezeptbuch built from loaded recipes, and tests of
 * refusals compare abbild before and after.
 */
#include "beleg_lesen.h"
#include "calc.h"
#include "gerichte_store.h"
#include "test_support.h"
#include "uebernahme.h"
#include "zutaten_store.h"

#include "anweisung.h"

#include <QTest>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

using namespace zelvo;

namespace {

// Keeps the order it is given, so comparing the result with a list checks the store's sorting as
// well as its content.
QStringList namen(const std::vector<Zutat>& zutaten) {
    QStringList aus;
    for (const Zutat& z : zutaten)
        aus << z.name;
    return aus;
}

QStringList namen(const std::vector<GerichtKopf>& gerichte) {
    QStringList aus;
    for (const GerichtKopf& g : gerichte)
        aus << g.name;
    return aus;
}

// name|unit|price of every ingredient, in id order.
QStringList zutaten_zeilen(zelvo::Verbindung& con) {
    // The order by id puts newly made ingredients after those of the sample kitchen, which
    // uebernahme relies on when it looks at the end of the list. QString::number drops trailing
    // zeros, so a price of 4.0 reads as "4" and 3.8 as "3.8".
    QStringList aus;
    zelvo::Anweisung q(con, "SELECT name, einheit, preis_pro_einheit FROM zutat ORDER BY id");
    while (q.schritt())
        aus << QStringLiteral("%1|%2|%3")
                   .arg(QString::fromStdString(q.spalte(0).bytes()),
                        QString::fromStdString(q.spalte(1).bytes()),
                        QString::number(q.spalte(2).kommazahl()));
    return aus;
}

// Gives 0 when no row has the name, which callers use as "not there". A table name cannot be bound
// as a parameter, so it is joined into the SQL and has to be a literal from the test; the name
// itself is bound. With several rows of one name, the first one the database returns counts.
qint64 id_von(zelvo::Verbindung& con, const char* tabelle, const QString& name) {
    zelvo::Anweisung q(con, std::string("SELECT id FROM ") + tabelle + " WHERE name = ?");
    q.binde(1, name.toStdString());
    return q.schritt() ? q.spalte(0).ganzzahl() : 0;
}

// Every row of the recipe tables and the ingredients, for a check that nothing was written.
QStringList abbild(zelvo::Verbindung& con) {
    // Each query starts with a constant naming its table, so equal rows of two tables stay apart
    // in the list. Ingredients and recipes name their columns, so a new column there is compared
    // after it is added here; the two line tables use * and take it in by themselves. The price
    // history is not part of the picture.
    QStringList aus;
    for (const char* sql :
         {"SELECT 'zutat', id, name, einheit, preis_pro_einheit, ausbeute, stueckgewicht, "
          "allergene, zusatzstoffe FROM zutat ORDER BY id",
          "SELECT 'gericht', id, name, verkaufspreis, mwst_satz, ergibt_menge, ergibt_einheit "
          "FROM gericht ORDER BY id",
          "SELECT 'zeile', * FROM rezeptzeile ORDER BY id",
          "SELECT 'grundzeile', * FROM rezeptzeile_grundrezept ORDER BY id"}) {
        zelvo::Anweisung q(con, sql);
        while (q.schritt()) {
            QStringList zeile;
            // The column count comes from the statement because the queries differ in width, two
            // of them through *. Reading each value as bytes gives text for numbers too, so one
            // loop serves all four tables.
            for (int i = 0; i < q.spaltenzahl(); ++i)
                zeile << QString::fromStdString(q.spalte(i).bytes());
            aus << zeile.join(u'|');
        }
    }
    return aus;
}

// Base recipes over the sample kitchen: Teig (Mehl, 120 g Eier bought by the piece) yields
// 1 kg; Creme (Milch, 200 g Teig) 1,2 l; Füllung (0,5 l Creme) 4 portions; the dish Kuchen
// uses 250 ml Creme and 100 g Mehl. Brühe (Salz) and the dish Suppe (0,3 l Brühe) stand
// beside them.
struct Grundkueche {
    // Ids of the ingredients, then of the recipes, then of three single recipe lines: teig_mehl is
    // the Mehl line in Teig, creme_teig the Teig line in Creme, fuellung_creme the Creme line in
    // Füllung. Tests that change a line need its id, which the names do not give.
    qint64 mehl, eier, milch, salz;
    qint64 teig, creme, fuellung, kuchen, bruehe, suppe;
    qint64 teig_mehl, creme_teig, fuellung_creme;
};

// Builds from the bottom up, because a line needs the ids of both its recipe and what it uses:
// Teig exists before Creme, Creme before Füllung and Kuchen. Several tests count on these exact
// amounts and prices, so a change here moves their expected figures as well.
Grundkueche grundkueche(zelvo::Verbindung& con) {
    ZutatenStore zutaten(con);
    GerichteStore g(con);
    Grundkueche k{};
    k.mehl = zutaten.anlegen(QStringLiteral("Mehl"), QStringLiteral("kg"), 0.9);
    k.eier = zutaten.anlegen(QStringLiteral("Eier"), QStringLiteral("Stück"), 0.3);
    k.milch = zutaten.anlegen(QStringLiteral("Milch"), QStringLiteral("l"), 1.1);
    k.salz = zutaten.anlegen(QStringLiteral("Salz"), QStringLiteral("kg"), 0.5);
    // Eier are priced by the piece but used by weight in Teig. The piece weight bridges the two:
    // 120 g at 0.06 kg each are 2 pieces, before the yield of 88 percent is taken into account.
    zutaten.setze_stueckgewicht(k.eier, 0.06);
    zutaten.setze_ausbeute(k.eier, 88);
    // Each of the three ingredients gets a different allergen, so a recipe's marks tell which of
    // them it reaches. Milch alone also carries an additive bit, 1u << 1, which shows as the 2 in
    // "A, C, G · 2" in kreis_in_der_datei. Calling value() throws if the letter is not understood,
    // so a broken setup does not pass quietly.
    zutaten.setze_kennzeichen(k.eier, {lies_allergene(u"C").value(), 0});
    zutaten.setze_kennzeichen(k.mehl, {lies_allergene(u"A").value(), 0});
    zutaten.setze_kennzeichen(k.milch, {lies_allergene(u"G").value(), 1u << 1});
    k.teig = g.grundrezept_anlegen(QStringLiteral("Teig"), 1, QStringLiteral("kg"));
    // A line made without a unit counts in the unit the ingredient is priced in, so this is 0.8 kg
    // of Mehl, and the 1 of Milch in Creme is 1 l. The lines with a unit test the conversion
    // instead.
    k.teig_mehl = g.zeile_anlegen(k.teig, k.mehl, 0.8);
    g.zeile_anlegen(k.teig, k.eier, 120, QStringLiteral("g"));
    k.creme = g.grundrezept_anlegen(QStringLiteral("Creme"), 1.2, QStringLiteral("l"));
    g.zeile_anlegen(k.creme, k.milch, 1);
    k.creme_teig = g.grundrezept_zeile_anlegen(k.creme, k.teig, 200, QStringLiteral("g"));
    k.fuellung = g.grundrezept_anlegen(QStringLiteral("Füllung"), 4, QStringLiteral("Portion"));
    k.fuellung_creme = g.grundrezept_zeile_anlegen(k.fuellung, k.creme, 0.5, QStringLiteral("l"));
    k.kuchen = g.anlegen(QStringLiteral("Kuchen"), 4.5);
    g.grundrezept_zeile_anlegen(k.kuchen, k.creme, 250, QStringLiteral("ml"));
    g.zeile_anlegen(k.kuchen, k.mehl, 100, QStringLiteral("g"));
    k.bruehe = g.grundrezept_anlegen(QStringLiteral("Brühe"), 2, QStringLiteral("l"));
    g.zeile_anlegen(k.bruehe, k.salz, 0.02);
    k.suppe = g.anlegen(QStringLiteral("Suppe"), 6.0);
    g.grundrezept_zeile_anlegen(k.suppe, k.bruehe, 0.3, QStringLiteral("l"));
    return k;
}

// Returns a copy, so the result stays valid when the list passed in is a temporary, as in calls
// that hand over gerichte.zeilen(...) directly. An id that is not in the list gives nullopt.
std::optional<Rezeptzeile> zeile_mit_id(const std::vector<Rezeptzeile>& zeilen, qint64 id) {
    for (const Rezeptzeile& z : zeilen)
        if (z.id == id)
            return z;
    return std::nullopt;
}

// Which of the store's checks a value is handed to.
enum class Feld {
    Ausbeute,
    Stueckgewicht,
    ErgibtMenge,
    ErgibtEinheit,
    ZeilenEinheit,
    GrundzeilenEinheit,
    NeueZeilenEinheit,
    NeuesGrundrezept
};

} // namespace

// Qt finds the tests through the private slots: a slot ending in _data fills the table for the
// slot of the same name, which then runs once per row. A new test therefore has to be declared
// here as well as defined below.
class TestStores : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void namen_deutsch_geordnet();
    void zutat_anlegen_aendern_entfernen();
    void preis_einer_fehlenden_zutat();
    void jede_preisaenderung_ein_eintrag();
    void preis_mit_der_einheit_seiner_zeit();
    void gericht_aus_dem_speicher();
    void wareneinsatz_eines_wie_aller_data();
    void wareneinsatz_eines_wie_aller();
    void uebernahme_data();
    void uebernahme();
    void uebernahme_scheitert_ganz();
    void positionen_aus_text();
    void rezepturen_fuer_liest_den_abschluss_data();
    void rezepturen_fuer_liest_den_abschluss();
    void kreis_wird_abgelehnt_data();
    void kreis_wird_abgelehnt();
    void zeile_wechselt_die_art();
    void duplizieren_mit_ergibt_und_beiden_zeilen();
    void verwendetes_grundrezept_entfernen();
    void werte_ausserhalb_data();
    void werte_ausserhalb();
    void mit_zutat_durch_grundrezepte();
    void kreis_in_der_datei();

private:
    // Owned by the fixture and replaced in init, so stores and statements built on db->con belong
    // inside one test function and must not be kept across tests.
    std::unique_ptr<test::Testkueche> db;
};

// Skipping here skips the whole class, so a run without a test server reports a skip instead of a
// failure in each test.
void TestStores::initTestCase() {
    if (test::ohne_testserver())
        QSKIP("No test server: ZELVO_TEST_POSTGRESQL is not set.");
}

// Qt calls this before each data row too, not just once per function. The new kitchen is built
// completely before the assignment destroys the old one, so for a moment both exist.
void TestStores::init() {
    db = std::make_unique<test::Testkueche>();
}

// Names sort as a German reader expects, not by character code: by code "apfel" would come after
// "Zwiebeln" because of its small letter, and "Äpfel" after that. An umlaut counts as its base
// letter and decides only between otherwise equal names, hence "apfel" before "Äpfel".
void TestStores::namen_deutsch_geordnet() {
    ZutatenStore zutaten(db->con);
    for (const char* name : {"Äpfel", "apfel", "Ölmühle", "Zwiebeln", "Oliven"})
        zutaten.anlegen(QString::fromUtf8(name), QStringLiteral("kg"));
    const QStringList geordnet{"apfel",   "Äpfel",       "Burger-Bun", "Cheddar", "Oliven",
                               "Ölmühle", "Pommes (TK)", "Rinderhack", "Salat",   "Zwiebeln"};
    QCOMPARE(namen(zutaten.alle()), geordnet);
    // The first ingredient is the first by name. Here it is one made after those of the sample
    // kitchen, so picking the lowest id would fail.
    QCOMPARE(zutaten.erste_id(), id_von(db->con, "zutat", QStringLiteral("apfel")));
    GerichteStore gerichte(db->con);
    QCOMPARE(namen(gerichte.rezepturen().zutaten), geordnet);

    // Dishes, and the lines of a recipe by what they use.
    const qint64 zwiebelkuchen = gerichte.anlegen(QStringLiteral("Zwiebelkuchen"));
    gerichte.anlegen(QStringLiteral("Äpfelmus"));
    gerichte.anlegen(QStringLiteral("apfelstrudel"));
    QStringList koepfe;
    for (const GerichtKopf& k : gerichte.alle())
        koepfe << k.name;
    // "Äpfelmus" comes before "apfelstrudel" although "apfel" came before "Äpfel" above: the later
    // letters m and s differ, and that outweighs the umlaut.
    QCOMPARE(koepfe, (QStringList{"Äpfelmus", "apfelstrudel", "Cheeseburger", "Zwiebelkuchen"}));
    // The lines are added in an order that is not the sorted one, so the expected list can come
    // only from sorting by the name of the ingredient, not by line id.
    for (const char* name : {"Zwiebeln", "Ölmühle", "Äpfel", "Oliven"})
        gerichte.zeile_anlegen(zwiebelkuchen, id_von(db->con, "zutat", QString::fromUtf8(name)));
    QStringList zeilen;
    for (const Rezeptzeile& z : gerichte.zeilen(zwiebelkuchen))
        zeilen << ZutatenStore(db->con).zutat(z.zutat_id)->name;
    QCOMPARE(zeilen, (QStringList{"Äpfel", "Oliven", "Ölmühle", "Zwiebeln"}));
}

// Changes one field at a time and checks that the rest stays: a new unit does not touch the price
// of 1.25 or the supplier.
void TestStores::zutat_anlegen_aendern_entfernen() {
    ZutatenStore zutaten(db->con);
    const qint64 id = zutaten.anlegen(QStringLiteral("Möhren"), QStringLiteral("kg"), 1.25,
                                      QStringLiteral("Hof Lenz"));
    zutaten.aendere(id, Zutatenfeld::Einheit, QStringLiteral("Bund"));
    // A NUL inside stays in a file; a server takes no text with one, and the name is kept.
    const bool auf_dem_server = db->art() == Datenbankart::Server;
    if (auf_dem_server)
        QVERIFY_THROWS_EXCEPTION(
            std::invalid_argument,
            zutaten.aendere(id, Zutatenfeld::Name, QStringLiteral("Möhren\u0000bio")));
    else
        zutaten.aendere(id, Zutatenfeld::Name, QStringLiteral("Möhren\u0000bio"));
    Zutat neu;
    for (const Zutat& z : zutaten.alle())
        if (z.id == id)
            neu = z;
    QCOMPARE(neu.name,
             auf_dem_server ? QStringLiteral("Möhren") : QStringLiteral("Möhren\u0000bio"));
    QCOMPARE(neu.einheit, QStringLiteral("Bund"));
    QCOMPARE(neu.preis_pro_einheit, 1.25);
    QCOMPARE(neu.lieferant, QStringLiteral("Hof Lenz"));

    // The sample dish uses Cheddar; removing it removes its line, not the dish.
    const qint64 cheddar = id_von(db->con, "zutat", QStringLiteral("Cheddar"));
    GerichteStore gerichte(db->con);
    QCOMPARE(namen(gerichte.mit_zutat(cheddar)), QStringList{"Cheeseburger"});
    zutaten.entfernen(cheddar);
    QCOMPARE(namen(gerichte.alle()), QStringList{"Cheeseburger"});
    // Three of the four lines of the sample dish are left, since one of them used Cheddar.
    QCOMPARE(gerichte.zeilen(gerichte.alle().front().id).size(), std::size_t(3));
    QVERIFY(gerichte.mit_zutat(cheddar).empty());
}

// Writing a price for an id without an ingredient reports false instead of throwing or making a
// row, so a caller has to look at the result. For an ingredient that exists it reports true, and
// the price can be read from the table.
void TestStores::preis_einer_fehlenden_zutat() {
    QVERIFY(!schreibe_preis(db->con, 9999, 1.0));
    QVERIFY(schreibe_preis(db->con, id_von(db->con, "zutat", QStringLiteral("Salat")), 4.0));
    QVERIFY(zutaten_zeilen(db->con).contains(QStringLiteral("Salat|kg|4")));
}

// A page writes a price once, when its edit ends; writes within a minute of each other are
// changes of their own, while writing the same price again changes nothing.
void TestStores::jede_preisaenderung_ein_eintrag() {
    ZutatenStore zutaten(db->con);
    const qint64 salat = id_von(db->con, "zutat", QStringLiteral("Salat"));
    // Remembered before the writes, since the last check wants the newest entry to have a higher
    // id than the one the sample data left.
    const qint64 vorher = zutaten.letzter_preiseintrag(salat);
    // The second 12.5 repeats the price in force, so it returns true but leaves no entry. The
    // price is compared with the current one, not with the history: the 12.0 from the receipt
    // below equals an older price and still gets its own entry, because 12.5 stood in between.
    for (const double preis : {1.0, 12.0, 12.5, 12.5})
        QVERIFY(zutaten.setze_preis(salat, preis));
    QVERIFY(zutaten.setze_preis(salat, 12.0, {Preisquelle::Beleg, QStringLiteral("re-1.pdf"), {}}));
    QStringList verlauf;
    for (const Preiseintrag& e : zutaten.preisverlauf(salat))
        verlauf << QStringLiteral("%1|%2|%3").arg(e.preis).arg(e.quelle, e.beleg);
    // Newest first. Five writes give four entries, on top of the one from the sample data.
    QCOMPARE(verlauf, (QStringList{"12|Beleg|re-1.pdf", "12.5|von Hand|", "12|von Hand|",
                                   "1|von Hand|", "3.8|Beispieldaten|"}));
    QVERIFY(zutaten.letzter_preiseintrag(salat) > vorher);
    QCOMPARE(zutaten.preis(salat), std::optional(12.0));
}

void TestStores::preis_mit_der_einheit_seiner_zeit() {
    // Made in the default unit, changed to litres before its first price, as a cook types
    // a new row: every entry names the unit its price counted in.
    ZutatenStore zutaten(db->con);
    const qint64 milch = zutaten.anlegen(QStringLiteral("Milch"), QStringLiteral("kg"));
    zutaten.aendere(milch, Zutatenfeld::Einheit, QStringLiteral("l"));
    zutaten.setze_preis(milch, 3.29);
    // The same unit again is no change.
    zutaten.aendere(milch, Zutatenfeld::Einheit, QStringLiteral("l"));
    zutaten.aendere(milch, Zutatenfeld::Name, QStringLiteral("Vollmilch"));
    QStringList verlauf;
    for (const Preiseintrag& e : zutaten.preisverlauf(milch))
        verlauf << QStringLiteral("%1 %2").arg(e.preis).arg(e.einheit);
    // Newest first, and read from the bottom: creation records 0 in kg, the change to litres
    // records the same 0 in l, the price records 3.29 in l. Setting the same unit again and
    // renaming add nothing, so a price in the history is not reread in a unit it was never meant
    // in.
    QCOMPARE(verlauf, (QStringList{"3.29 l", "0 l", "0 kg"}));
}

// Takes one dish through its whole life: head, lines, amount, ingredient, removal. A new
// Rezeptbuch is built after each write because a book works on the recipes it was given and does
// not see later changes in the database.
void TestStores::gericht_aus_dem_speicher() {
    GerichteStore gerichte(db->con);
    const qint64 id = gerichte.alle().front().id;
    const std::optional<GerichtKopf> kopf = gerichte.kopf(id);
    QVERIFY(kopf);
    QCOMPARE(kopf->name, QStringLiteral("Cheeseburger"));
    QCOMPARE(kopf->verkaufspreis, 12.5);
    QCOMPARE(kopf->mwst_satz, 19);
    // The sample kitchen holds a single dish, so the next id belongs to none and the head comes
    // back empty.
    QVERIFY(!gerichte.kopf(id + 1));

    gerichte.speichere_kopf({id, QStringLiteral("Burger"), 13.9, 7, 0, {}});
    QCOMPARE(gerichte.kopf(id)->mwst_satz, 7);
    QCOMPARE(gerichte.kopf(id)->verkaufspreis, 13.9);

    // Lines come in the order of their ingredients' names.
    QList<double> mengen;
    for (const Rezeptzeile& z : gerichte.zeilen(id))
        mengen << z.menge;
    // In name order the ingredients are Burger-Bun, Cheddar, Rinderhack and Salat, so the amounts
    // are neither ascending nor descending and a wrong order shows.
    QCOMPARE(mengen, (QList<double>{1.0, 0.03, 0.18, 0.02}));

    const qint64 neu = gerichte.anlegen(QStringLiteral("Leer"));
    // A dish without lines costs exactly 0; it is neither an error nor missing from the book.
    QCOMPARE(Rezeptbuch(gerichte.rezepturen_fuer(neu)).wareneinsatz(neu), 0.0);
    const qint64 zeile =
        gerichte.zeile_anlegen(neu, id_von(db->con, "zutat", QStringLiteral("Salat")), 0.5);
    gerichte.setze_menge(zeile, 2);
    // 2 kg of Salat at 3.8 make 7.6. This also shows that the new amount replaced the 0.5 the line
    // was made with.
    QCOMPARE(Rezeptbuch(gerichte.rezepturen_fuer(neu)).wareneinsatz(neu), 7.6);
    gerichte.setze_zutat(zeile, id_von(db->con, "zutat", QStringLiteral("Cheddar")));
    // Changing the ingredient keeps the amount of 2 and takes the new ingredient's price: 2 times
    // 11.5 for Cheddar.
    QCOMPARE(Rezeptbuch(gerichte.rezepturen_fuer(neu)).wareneinsatz(neu), 23.0);
    gerichte.zeile_entfernen(zeile);
    QVERIFY(gerichte.zeilen(neu).empty());
}

void TestStores::wareneinsatz_eines_wie_aller_data() {
    QTest::addColumn<QString>("gericht");
    QTest::addColumn<double>("wareneinsatz");
    QTest::addRow("sample dish") << "Cheeseburger" << 2.37;
    QTest::addRow("dish without lines") << "Leer" << 0.0;
}

void TestStores::wareneinsatz_eines_wie_aller() {
    QFETCH(QString, gericht);
    QFETCH(double, wareneinsatz);
    GerichteStore gerichte(db->con);
    // Made for both rows, so the reading of the whole kitchen also holds a dish without lines
    // while the sample dish is costed.
    gerichte.anlegen(QStringLiteral("Leer"));
    const qint64 id = id_von(db->con, "gericht", gericht);

    // One dish's figure and the figures across dishes must agree.
    const double eines = Rezeptbuch(gerichte.rezepturen_fuer(id)).wareneinsatz(id);
    const double aller = Rezeptbuch(gerichte.rezepturen()).wareneinsatz(id);
    // Both figures pass through kalkuliere with the same selling price and tax rate, so a
    // difference between them can come only from how the recipes were loaded.
    QCOMPARE(kalkuliere(eines, 12.5, 19).wareneinsatz, wareneinsatz);
    QCOMPARE(kalkuliere(aller, 12.5, 19).wareneinsatz, wareneinsatz);
}

// The SQL in vorher runs between choosing the rows and taking them over, which is how an
// ingredient can vanish in the meantime. In that row Salat is skipped and counted while Cheddar is
// still updated: one missing ingredient does not stop the others.
void TestStores::uebernahme_data() {
    QTest::addColumn<QStringList>("zeilen"); // ingredient name or "+" for a new one, price
    QTest::addColumn<QString>("vorher");     // SQL after the rows were chosen
    QTest::addColumn<QList<int>>("bilanz");  // updated, created, skipped
    QTest::addColumn<QStringList>("danach"); // ingredients past the five of the sample
    QTest::addColumn<QString>("salat");      // Salat afterwards, if still there

    QTest::addRow("update and create")
        << QStringList{"Salat=4.5", "+Gurke=0.8"} << "" << QList<int>{1, 1, 0}
        << QStringList{"Gurke|Stück|0.8"} << "Salat|kg|4.5";
    QTest::addRow("nothing chosen")
        << QStringList{} << "" << QList<int>{0, 0, 0} << QStringList{} << "Salat|kg|3.8";
    QTest::addRow("ingredient deleted meanwhile")
        << QStringList{"Salat=4.5", "Cheddar=12"} << "DELETE FROM zutat WHERE name = 'Salat'"
        << QList<int>{1, 0, 1} << QStringList{} << "";
}

// Turns the short row texts into takeover lines: "Salat=4.5" is looked up by name, "+Gurke=0.8"
// gets NEU as its id and so makes a new ingredient.
void TestStores::uebernahme() {
    QFETCH(QStringList, zeilen);
    QFETCH(QString, vorher);
    QFETCH(QList<int>, bilanz);
    QFETCH(QStringList, danach);
    QFETCH(QString, salat);

    QList<Uebernahmezeile> gewaehlt;
    for (const QString& z : zeilen) {
        const QStringList teile = z.split(u'=');
        const bool neu = teile[0].startsWith(u'+');
        const QString name = neu ? teile[0].mid(1) : teile[0];
        // The id is looked up here, before vorher runs, so a deleted ingredient leaves a stale id
        // in the list. Each line carries the unit Stück, also for Salat, which is priced by the
        // kg: the expected "Salat|kg|4.5" shows that an update leaves the unit alone and that it
        // counts only for new ingredients.
        gewaehlt.append({neu ? NEU : id_von(db->con, "zutat", name), name, QStringLiteral("Stück"),
                         teile[1].toDouble()});
    }
    if (!vorher.isEmpty())
        zelvo::fuehre_aus(db->con, vorher.toStdString());

    const Uebernahmebilanz b = uebernimm_preise(db->con, gewaehlt);
    QCOMPARE((QList<int>{b.aktualisiert, b.angelegt, b.uebersprungen}), bilanz);
    const QStringList alle = zutaten_zeilen(db->con);
    // Compares as many rows from the end as are expected. With none expected, mid starts at the
    // end of the list and gives an empty one.
    QCOMPARE(alle.mid(alle.size() - danach.size()), danach);
    QString salat_jetzt;
    for (const QString& z : alle)
        if (z.startsWith(QStringLiteral("Salat|")))
            salat_jetzt = z;
    // When Salat is gone, salat_jetzt was never assigned. QString treats a null string and an
    // empty one as equal, so it matches the "" of the row.
    QCOMPARE(salat_jetzt, salat);
}

// The trigger makes the database itself fail on the name Käse, in the dialect of whichever
// database is in use, so the failure comes from inside the running takeover and not from a check
// before it.
void TestStores::uebernahme_scheitert_ganz() {
    // A statement that fails half-way through the pass leaves nothing of it behind.
    zelvo::fuehre_aus(db->con,
                      db->art() == Datenbankart::Datei
                          ? "CREATE TRIGGER kein_kaese BEFORE INSERT ON zutat WHEN NEW.name = "
                            "'Käse' BEGIN SELECT RAISE(ABORT, 'nein'); END"
                          : "CREATE FUNCTION kein_kaese() RETURNS trigger LANGUAGE plpgsql AS "
                            "$$ BEGIN RAISE EXCEPTION 'nein'; END $$; "
                            "CREATE TRIGGER kein_kaese BEFORE INSERT ON zutat FOR EACH ROW "
                            "WHEN (NEW.name = 'Käse') EXECUTE FUNCTION kein_kaese()");
    const QStringList vorher = zutaten_zeilen(db->con);
    // Käse stands last, so in list order a price update and an insert come before the failure.
    // Both have to be undone, which a transaction per line would not achieve.
    const QList<Uebernahmezeile> gewaehlt = {
        {id_von(db->con, "zutat", QStringLiteral("Salat")), QStringLiteral("Salat"),
         QStringLiteral("kg"), 9.0},
        {NEU, QStringLiteral("Gurke"), QStringLiteral("Stück"), 0.8},
        {NEU, QStringLiteral("Käse"), QStringLiteral("kg"), 10.0}};
    QVERIFY_THROWS_EXCEPTION(std::exception, uebernimm_preise(db->con, gewaehlt));
    QCOMPARE(zutaten_zeilen(db->con), vorher);
}

// The price on a receipt line is for the whole line, so the price per unit is a division: 3,50 for
// 1000 pieces gives 0.0035, and 2,97 for 3 l gives 0.99. The first must not be rounded to cents,
// or it would become 0. The sum line is no position, and "Stk" is turned into the unit "Stück".
void TestStores::positionen_aus_text() {
    const Belegergebnis ergebnis =
        aus_text(QStringLiteral("Zahnstocher 1000 Stk 3,50\nSumme 3,50\nMilch 3 l 2,97"),
                 Quelle::Texterkennung);
    QCOMPARE(ergebnis.positionen.size(), 2);
    const Belegposition& zahnstocher = ergebnis.positionen[0];
    QCOMPARE(zahnstocher.name, QStringLiteral("Zahnstocher"));
    QCOMPARE(zahnstocher.einheit, std::optional(QStringLiteral("Stück")));
    QCOMPARE(zahnstocher.menge, std::optional(1000.0));
    QCOMPARE(zahnstocher.einzelpreis, 0.0035);
    QCOMPARE(zahnstocher.quelle, Quelle::Texterkennung);
    QCOMPARE(ergebnis.positionen[1].einzelpreis, 0.99);
}

// The expected recipes are the one asked for and those it uses, directly or through others, sorted
// by name. Recipes that merely use it stay out: Füllung uses Creme, yet is not loaded for Kuchen.
// Mehl is reached from Kuchen both directly and through Teig and still appears once, and Pommes
// (TK) is missing from the sample dish because no line of it uses them.
void TestStores::rezepturen_fuer_liest_den_abschluss_data() {
    QTest::addColumn<QString>("rezept");
    QTest::addColumn<QStringList>("rezepte");
    QTest::addColumn<QStringList>("zutaten");
    QTest::addRow("a dish over two floors of base recipes")
        << "Kuchen" << QStringList{"Creme", "Kuchen", "Teig"}
        << QStringList{"Eier", "Mehl", "Milch"};
    QTest::addRow("a base recipe over three floors")
        << "Füllung" << QStringList{"Creme", "Füllung", "Teig"}
        << QStringList{"Eier", "Mehl", "Milch"};
    QTest::addRow("the base recipe at the bottom")
        << "Teig" << QStringList{"Teig"} << QStringList{"Eier", "Mehl"};
    QTest::addRow("a dish beside them")
        << "Suppe" << QStringList{"Brühe", "Suppe"} << QStringList{"Salz"};
    QTest::addRow("the sample dish, of ingredients only")
        << "Cheeseburger" << QStringList{"Cheeseburger"}
        << QStringList{"Burger-Bun", "Cheddar", "Rinderhack", "Salat"};
}

// Checks the partial reading against the full one, first by its rows and then by the figures
// computed from it. A line left out would lower a cost without an error, so the names alone would
// not be enough.
void TestStores::rezepturen_fuer_liest_den_abschluss() {
    QFETCH(QString, rezept);
    QFETCH(QStringList, rezepte);
    QFETCH(QStringList, zutaten);
    grundkueche(db->con);
    GerichteStore gerichte(db->con);
    const qint64 id = id_von(db->con, "gericht", rezept);
    const Rezepturen teil = gerichte.rezepturen_fuer(id);
    const Rezepturen ganz = gerichte.rezepturen();
    QCOMPARE(namen(teil.rezepte), rezepte);
    QCOMPARE(namen(teil.zutaten), zutaten);

    // Exactly the lines of those recipes, as the whole kitchen has them.
    QSet<qint64> ids;
    for (const GerichtKopf& k : teil.rezepte)
        ids.insert(k.id);
    std::vector<qint64> erwartet, gelesen;
    for (const Rezeptzeile& z : ganz.zeilen)
        if (ids.contains(z.gericht_id))
            erwartet.push_back(z.id);
    for (const Rezeptzeile& z : teil.zeilen)
        gelesen.push_back(z.id);
    // Sorted because only the set of lines matters here, not the order in which the two readings
    // return them.
    std::sort(erwartet.begin(), erwartet.end());
    std::sort(gelesen.begin(), gelesen.end());
    QCOMPARE(gelesen, erwartet);

    // Costed from it, every recipe of it has the figures the whole kitchen gives it.
    const Rezeptbuch klein(teil);
    const Rezeptbuch gross(ganz);
    for (const qint64 r : ids) {
        QCOMPARE(klein.wareneinsatz(r), gross.wareneinsatz(r));
        // Rules out that both books agree merely because a line could not be costed in either of
        // them.
        QCOMPARE(klein.zeilen_ohne_kosten(r), 0);
        QCOMPARE(klein.kennzeichen(r), gross.kennzeichen(r));
        QCOMPARE(klein.kosten_je_einheit(r), gross.kosten_je_einheit(r));
    }
}

namespace {

// The three ways by which a recipe can come to use a base recipe. Each needs the check for
// circles, since leaving out one would open a way around it.
enum class Weg { NeueZeile, ZutatenzeileWirdGrundrezept, GrundrezeptWechselt };

} // namespace

// A circle's message starts at the recipe being changed, goes to the new base recipe and follows
// existing lines back to the start. For Teig using Füllung that is Teig, Füllung, Creme, Teig,
// because Füllung uses Creme and Creme uses Teig.
void TestStores::kreis_wird_abgelehnt_data() {
    QTest::addColumn<Weg>("weg");
    QTest::addColumn<QString>("rezept");
    QTest::addColumn<QString>("grundrezept");
    QTest::addColumn<bool>("kreis");
    QTest::addColumn<QString>("meldung");
    QTest::addRow("a base recipe using itself")
        << Weg::NeueZeile << "Teig"
        << "Teig" << true
        << "„Teig“ kann „Teig“ nicht verwenden, das ergäbe einen Kreis: „Teig“ → „Teig“.";
    QTest::addRow("two-circle by a new line")
        << Weg::NeueZeile << "Teig"
        << "Creme" << true
        << "„Teig“ kann „Creme“ nicht verwenden, das ergäbe einen Kreis: „Teig“ → „Creme“ → "
           "„Teig“.";
    QTest::addRow("three-circle by a new line")
        << Weg::NeueZeile << "Teig"
        << "Füllung" << true
        << "„Teig“ kann „Füllung“ nicht verwenden, das ergäbe einen Kreis: „Teig“ → "
           "„Füllung“ → „Creme“ → „Teig“.";
    QTest::addRow("three-circle by turning an ingredient line")
        << Weg::ZutatenzeileWirdGrundrezept << "Teig"
        << "Füllung" << true
        << "„Teig“ kann „Füllung“ nicht verwenden, das ergäbe einen Kreis: „Teig“ → "
           "„Füllung“ → „Creme“ → „Teig“.";
    QTest::addRow("two-circle by changing the base recipe of a line")
        << Weg::GrundrezeptWechselt << "Creme"
        << "Füllung" << true
        << "„Creme“ kann „Füllung“ nicht verwenden, das ergäbe einen Kreis: „Creme“ → "
           "„Füllung“ → „Creme“.";
    QTest::addRow("a line changed to use its own recipe")
        << Weg::GrundrezeptWechselt << "Creme"
        << "Creme" << true
        << "„Creme“ kann „Creme“ nicht verwenden, das ergäbe einen Kreis: „Creme“ → „Creme“.";
    // Kuchen reaches Teig through Creme, so this line would close a circle too. The expected
    // message shows that being no base recipe is reported first.
    QTest::addRow("a dish is no base recipe")
        << Weg::NeueZeile << "Teig"
        << "Kuchen" << false << "„Kuchen“ ist kein Grundrezept.";
    QTest::addRow("a base recipe removed meanwhile")
        << Weg::NeueZeile << "Teig"
        << "Gelöscht" << false << "Das Grundrezept ist nicht mehr da.";
    QTest::addRow("a line turned to a base recipe removed meanwhile")
        << Weg::ZutatenzeileWirdGrundrezept << "Teig"
        << "Gelöscht" << false << "Das Grundrezept ist nicht mehr da.";
}

// Tries the change, then checks the kind of error, its text, the unchanged tables and a working
// connection. A change that goes through without an exception leaves the message empty and fails,
// since each row expects one.
void TestStores::kreis_wird_abgelehnt() {
    QFETCH(Weg, weg);
    QFETCH(QString, rezept);
    QFETCH(QString, grundrezept);
    QFETCH(bool, kreis);
    const Grundkueche k = grundkueche(db->con);
    GerichteStore gerichte(db->con);
    const qint64 r = id_von(db->con, "gericht", rezept);
    // One that is gone has an id no recipe has.
    const qint64 gr = grundrezept == u"Gelöscht" ? 999 : id_von(db->con, "gericht", grundrezept);
    const QStringList vorher = abbild(db->con);
    QString meldung;
    // Tells the two refusals apart: a Kreisfehler sets it, while a plain std::invalid_argument for
    // a dish or a missing recipe leaves it false.
    bool kreisfehler = false;
    try {
        switch (weg) {
        case Weg::NeueZeile:
            gerichte.grundrezept_zeile_anlegen(r, gr, 1, QStringLiteral("kg"));
            break;
        case Weg::ZutatenzeileWirdGrundrezept:
            // The line changed below is fixed to the Mehl line of Teig, so the recipe named in the
            // row has to be Teig. A new row naming another recipe stops here instead of testing
            // the wrong line.
            QCOMPARE(r, k.teig);
            gerichte.setze_grundrezept(k.teig_mehl, gr);
            break;
        case Weg::GrundrezeptWechselt:
            // As above, but for the Teig line of Creme.
            QCOMPARE(r, k.creme);
            gerichte.setze_grundrezept(k.creme_teig, gr);
            break;
        }
    } catch (const Kreisfehler& f) {
        kreisfehler = true;
        meldung = QString::fromUtf8(f.what());
    } catch (const std::invalid_argument& f) {
        meldung = QString::fromUtf8(f.what());
    }
    QCOMPARE(kreisfehler, kreis);
    QTEST(meldung, "meldung");
    QCOMPARE(abbild(db->con), vorher);
    // Nothing is left open: the next write commits on its own, for another connection to see.
    ZutatenStore(db->con).anlegen(QStringLiteral("Probe"), QStringLiteral("kg"));
    // A connection of its own does not see what another has written but not committed. If a
    // refusal left its transaction open, Probe would be found on the first connection and be
    // missing here.
    zelvo::Verbindung andere = db->zweite_verbindung();
    QVERIFY(id_von(andere, "zutat", QStringLiteral("Probe")) != 0);
}

// Turns one line from ingredient to base recipe and back. Changing the kind gives the line a new
// id, so callers must go on with the id that is returned; staying within a kind keeps it. Amount
// and unit survive both turns.
void TestStores::zeile_wechselt_die_art() {
    const Grundkueche k = grundkueche(db->con);
    GerichteStore gerichte(db->con);
    const qint64 zeile = gerichte.zeile_anlegen(k.kuchen, k.milch, 150, QStringLiteral("ml"));

    // Kuchen already uses 250 ml of Creme, so a recipe may have two lines with the same base
    // recipe. The count of three below shows that they are not merged.
    const qint64 als_grundrezept = gerichte.setze_grundrezept(zeile, k.creme);
    QVERIFY(als_grundrezept != zeile);
    std::vector<Rezeptzeile> zeilen = gerichte.zeilen(k.kuchen);
    QVERIFY(!zeile_mit_id(zeilen, zeile));
    std::optional<Rezeptzeile> z = zeile_mit_id(zeilen, als_grundrezept);
    QVERIFY(z && z->nutzt_grundrezept());
    QCOMPARE(z->grundrezept_id, k.creme);
    QCOMPARE(z->menge, 150.0);
    QCOMPARE(z->einheit, u"ml"_qs);
    QCOMPARE(zeilen.size(), std::size_t(3));

    // Another base recipe of the same kind of line keeps its id.
    QCOMPARE(gerichte.setze_grundrezept(als_grundrezept, k.bruehe), als_grundrezept);
    QCOMPARE(zeile_mit_id(gerichte.zeilen(k.kuchen), als_grundrezept)->grundrezept_id, k.bruehe);

    const qint64 als_zutat = gerichte.setze_zutat(als_grundrezept, k.milch);
    QVERIFY(als_zutat != als_grundrezept);
    // Read again after the change, because the list from before still holds the line as it was.
    zeilen = gerichte.zeilen(k.kuchen);
    z = zeile_mit_id(zeilen, als_zutat);
    QVERIFY(z && !z->nutzt_grundrezept());
    QCOMPARE(z->zutat_id, k.milch);
    QCOMPARE(z->menge, 150.0);
    QCOMPARE(z->einheit, u"ml"_qs);
    // The price is that of Milch again; it comes from the ingredient the line points to.
    QCOMPARE(z->preis_pro_einheit, 1.1);
    QCOMPARE(zeilen.size(), std::size_t(3));
    QCOMPARE(gerichte.setze_zutat(als_zutat, k.mehl), als_zutat);
    // 150 ml of flour bought by the kg does not convert: the store keeps it, the book says so.
    const Rezeptbuch buch(gerichte.rezepturen_fuer(k.kuchen));
    QVERIFY(!buch.kosten(*zeile_mit_id(gerichte.zeilen(k.kuchen), als_zutat)).kosten);
}

void TestStores::duplizieren_mit_ergibt_und_beiden_zeilen() {
    const Grundkueche k = grundkueche(db->con);
    GerichteStore gerichte(db->con);
    const qint64 kopie = gerichte.duplizieren(k.creme, QStringLiteral("Creme (Kopie)"));
    const GerichtKopf kopf = gerichte.kopf(kopie).value();
    QCOMPARE(kopf.ergibt_menge, 1.2);
    QCOMPARE(kopf.ergibt_einheit, u"l"_qs);
    QVERIFY(kopf.ist_grundrezept());
    // Leaves out the line's own id and its recipe's id, the two values that must differ between
    // copy and original. The base recipe's id is compared, so the copy has to use the same Teig
    // and not a duplicate of it.
    const auto ohne_ids = [](std::vector<Rezeptzeile> zeilen) {
        QStringList aus;
        for (const Rezeptzeile& z : zeilen)
            aus << QStringLiteral("%1|%2|%3|%4")
                       .arg(z.zutat_id)
                       .arg(z.grundrezept_id)
                       .arg(z.menge)
                       .arg(z.einheit);
        return aus;
    };
    QCOMPARE(ohne_ids(gerichte.zeilen(kopie)), ohne_ids(gerichte.zeilen(k.creme)));
    QCOMPARE(gerichte.zeilen(kopie).size(), std::size_t(2));
    // Takes the whole kitchen, because the recipes loaded for the copy alone would not include the
    // original it is compared with.
    const Rezeptbuch buch(gerichte.rezepturen());
    QCOMPARE(buch.kosten_je_einheit(kopie), buch.kosten_je_einheit(k.creme));
    // A dish stays a dish.
    QVERIFY(
        !gerichte.kopf(gerichte.duplizieren(k.kuchen, QStringLiteral("K2")))->ist_grundrezept());
}

// Removing a base recipe in use is allowed and takes the lines that use it along. Teig's own lines
// go too, as the count in the table shows, so none is left pointing at a recipe that is gone.
void TestStores::verwendetes_grundrezept_entfernen() {
    const Grundkueche k = grundkueche(db->con);
    GerichteStore gerichte(db->con);
    QCOMPARE(namen(gerichte.mit_grundrezept(k.teig)), QStringList{"Creme"});
    gerichte.entfernen(k.teig);
    QVERIFY(!gerichte.kopf(k.teig));
    // Its users keep their other lines; nothing refers to it any more.
    QCOMPARE(gerichte.zeilen(k.creme).size(), std::size_t(1));
    QCOMPARE(gerichte.zeilen(k.creme).front().zutat_id, k.milch);
    QVERIFY(gerichte.mit_grundrezept(k.teig).empty());
    QCOMPARE(zelvo::erste_zahl(db->con, "SELECT COUNT(*) FROM rezeptzeile WHERE gericht_id = " +
                                            std::to_string(k.teig)),
             0);
    const Rezeptbuch buch(gerichte.rezepturen_fuer(k.kuchen));
    // Kuchen uses Creme, and Creme has lost its Teig line rather than keeping one without a cost,
    // so the dish can still be costed in full.
    QCOMPARE(buch.zeilen_ohne_kosten(k.kuchen), 0);
    // Only 1 l of Milch at 1.1 is left in Creme, spread over an unchanged yield of 1.2 l, about
    // 0.92 per litre. The yield is a stored value and does not shrink with the lines.
    QCOMPARE(buch.kosten_je_einheit(k.creme).value(), 1.1 / 1.2);
    // Eier were used by Teig alone, so no recipe reaches them now.
    QCOMPARE(namen(gerichte.mit_zutat(k.eier)), QStringList{});
}

// Each refused row has one wrong value: wrong amounts come with the valid unit l, wrong units with
// a valid amount, so the message shows which check spoke. Rows for a line's unit do not use the
// number.
void TestStores::werte_ausserhalb_data() {
    QTest::addColumn<Feld>("feld");
    QTest::addColumn<double>("zahl");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("meldung"); // empty: written
    // Every ordered comparison with NaN is false, so a check written as "refuse if at most 0"
    // would let it through. Infinity is greater than 0 and has to be refused separately where
    // there is no upper limit.
    const double nan = std::nan("");
    const double unendlich = std::numeric_limits<double>::infinity();
    const QString ausbeute = u"Die Ausbeute muss größer als 0 und höchstens 100 Prozent sein."_qs;
    const QString gewicht = u"Das Stückgewicht muss größer als 0 kg sein."_qs;
    const QString menge = u"Ein Grundrezept muss eine Menge größer als 0 ergeben."_qs;
    const QString ergibt = u"Ein Grundrezept ergibt kg, l oder Portionen."_qs;
    const QString einheit = u"Diese Einheit kennt eine Rezeptzeile nicht."_qs;
    // The range for the yield excludes 0 and includes 100; very small values such as 0.1 are
    // allowed.
    QTest::addRow("yield 0") << Feld::Ausbeute << 0.0 << "" << ausbeute;
    QTest::addRow("yield negative") << Feld::Ausbeute << -5.0 << "" << ausbeute;
    QTest::addRow("yield above 100") << Feld::Ausbeute << 100.5 << "" << ausbeute;
    QTest::addRow("yield NaN") << Feld::Ausbeute << nan << "" << ausbeute;
    QTest::addRow("yield infinite") << Feld::Ausbeute << unendlich << "" << ausbeute;
    QTest::addRow("yield 100") << Feld::Ausbeute << 100.0 << ""
                               << "";
    QTest::addRow("yield a tenth") << Feld::Ausbeute << 0.1 << ""
                                   << "";
    QTest::addRow("piece weight negative") << Feld::Stueckgewicht << -0.06 << "" << gewicht;
    QTest::addRow("piece weight NaN") << Feld::Stueckgewicht << nan << "" << gewicht;
    QTest::addRow("piece weight infinite") << Feld::Stueckgewicht << unendlich << "" << gewicht;
    // 0 is the one value outside the range in the message that is accepted, because it means that
    // no piece weight is set.
    QTest::addRow("piece weight 0 clears it") << Feld::Stueckgewicht << 0.0 << ""
                                              << "";
    QTest::addRow("piece weight 55 g") << Feld::Stueckgewicht << 0.055 << ""
                                       << "";
    QTest::addRow("batch of 0") << Feld::ErgibtMenge << 0.0 << "l" << menge;
    QTest::addRow("batch negative") << Feld::ErgibtMenge << -1.0 << "l" << menge;
    QTest::addRow("batch NaN") << Feld::ErgibtMenge << nan << "l" << menge;
    QTest::addRow("batch infinite") << Feld::ErgibtMenge << unendlich << "l" << menge;
    QTest::addRow("batch in g") << Feld::ErgibtEinheit << 2.0 << "g" << ergibt;
    QTest::addRow("batch in no unit") << Feld::ErgibtEinheit << 2.0 << "" << ergibt;
    QTest::addRow("batch in Stück") << Feld::ErgibtEinheit << 2.0 << "Stück" << ergibt;
    QTest::addRow("batch in PORTION") << Feld::ErgibtEinheit << 12.0 << "PORTION"
                                      << "";
    QTest::addRow("line unit Bund") << Feld::ZeilenEinheit << 0.0 << "Bund" << einheit;
    QTest::addRow("line unit Liter") << Feld::GrundzeilenEinheit << 0.0 << "Liter" << einheit;
    QTest::addRow("new line unit dag") << Feld::NeueZeilenEinheit << 0.0 << "dag" << einheit;
    QTest::addRow("new base recipe of 0 l") << Feld::NeuesGrundrezept << 0.0 << "l" << menge;
    QTest::addRow("new base recipe in Stück") << Feld::NeuesGrundrezept << 4.0 << "Stück" << ergibt;
    QTest::addRow("line unit G") << Feld::ZeilenEinheit << 0.0 << "G"
                                 << "";
    QTest::addRow("line unit cleared") << Feld::GrundzeilenEinheit << 0.0 << ""
                                       << "";
}

// Both outcomes go through the same call: a refusal must give the expected message and leave the
// tables as they were, a success must change them and read back.
void TestStores::werte_ausserhalb() {
    QFETCH(Feld, feld);
    QFETCH(double, zahl);
    QFETCH(QString, text);
    QFETCH(QString, meldung);
    const Grundkueche k = grundkueche(db->con);
    ZutatenStore zutaten(db->con);
    GerichteStore gerichte(db->con);
    // Taken after the setup, so that a difference can come only from the one call under test.
    const QStringList vorher = abbild(db->con);
    QString gemeldet;
    try {
        switch (feld) {
        case Feld::Ausbeute:
            zutaten.setze_ausbeute(k.eier, zahl);
            break;
        case Feld::Stueckgewicht:
            zutaten.setze_stueckgewicht(k.eier, zahl);
            break;
        case Feld::ErgibtMenge:
        case Feld::ErgibtEinheit:
            gerichte.setze_ergibt(k.creme, zahl, text);
            break;
        case Feld::ZeilenEinheit:
            gerichte.setze_einheit(k.teig_mehl, text);
            break;
        case Feld::GrundzeilenEinheit:
            gerichte.setze_einheit(k.creme_teig, text);
            break;
        case Feld::NeueZeilenEinheit:
            gerichte.zeile_anlegen(k.kuchen, k.milch, 1, text);
            break;
        case Feld::NeuesGrundrezept:
            gerichte.grundrezept_anlegen(QStringLiteral("Neu"), zahl, text);
            break;
        }
    } catch (const std::invalid_argument& f) {
        gemeldet = QString::fromUtf8(f.what());
    }
    QCOMPARE(gemeldet, meldung);
    if (!meldung.isEmpty()) {
        QCOMPARE(abbild(db->con), vorher);
        return;
    }
    // A value that is accepted has to differ from what grundkueche set. A row with a yield of 88,
    // for example, would be written correctly and still fail here.
    QVERIFY(abbild(db->con) != vorher);
    // What was written reads back as it was given, in the unit's own spelling.
    switch (feld) {
    case Feld::Ausbeute:
        QCOMPARE(zutaten.zutat(k.eier)->ausbeute, zahl);
        break;
    case Feld::Stueckgewicht:
        QCOMPARE(zutaten.zutat(k.eier)->stueckgewicht, zahl);
        break;
    case Feld::ErgibtMenge:
    case Feld::ErgibtEinheit:
        QCOMPARE(gerichte.kopf(k.creme)->ergibt_menge, zahl);
        // The unit is fixed because the one accepted batch row gives PORTION, which is stored as
        // Portion. The g and the empty unit further down likewise belong to the single accepted
        // row of their field, so a further accepted row needs its expectation adapted here.
        QCOMPARE(gerichte.kopf(k.creme)->ergibt_einheit, u"Portion"_qs);
        break;
    case Feld::ZeilenEinheit:
        QCOMPARE(zeile_mit_id(gerichte.zeilen(k.teig), k.teig_mehl)->einheit, u"g"_qs);
        break;
    case Feld::GrundzeilenEinheit:
        QCOMPARE(zeile_mit_id(gerichte.zeilen(k.creme), k.creme_teig)->einheit, QString());
        break;
    // All rows for these two fields are refused and have returned above, so there is nothing to
    // read back.
    case Feld::NeueZeilenEinheit:
    case Feld::NeuesGrundrezept:
        break;
    }
}

// The search goes upwards through base recipes: Eier are in Teig, Teig in Creme, Creme in Füllung
// and Kuchen, so all four count as using them. Milch enters at Creme, which is why Teig is missing
// from its list.
void TestStores::mit_zutat_durch_grundrezepte() {
    const Grundkueche k = grundkueche(db->con);
    GerichteStore gerichte(db->con);
    QCOMPARE(namen(gerichte.mit_zutat(k.eier)),
             (QStringList{"Creme", "Füllung", "Kuchen", "Teig"}));
    QCOMPARE(namen(gerichte.mit_zutat(k.milch)), (QStringList{"Creme", "Füllung", "Kuchen"}));
    QCOMPARE(namen(gerichte.mit_zutat(k.salz)), (QStringList{"Brühe", "Suppe"}));
    // Only the direct users of a base recipe.
    QCOMPARE(namen(gerichte.mit_grundrezept(k.teig)), QStringList{"Creme"});
    QCOMPARE(namen(gerichte.mit_grundrezept(k.creme)), (QStringList{"Füllung", "Kuchen"}));
    // As the book finds them.
    const Rezeptbuch buch(gerichte.rezepturen());
    // Compared as a set of ids, since the book is asked only which recipes are reached, not in
    // what order.
    QCOMPARE(buch.verwender({k.eier}), (QSet<qint64>{k.teig, k.creme, k.fuellung, k.kuchen}));
}

void TestStores::kreis_in_der_datei() {
    // A circle the store would refuse, written into the file by hand: what reads through
    // base recipes still ends, and the book leaves the circle without a cost.
    const Grundkueche k = grundkueche(db->con);
    GerichteStore gerichte(db->con);
    zelvo::Anweisung schreiben(db->con, "INSERT INTO rezeptzeile_grundrezept "
                                        "(gericht_id, grundrezept_id, menge) VALUES (?, ?, 1)");
    // qint64 and std::int64_t can be different types of the same width, depending on the platform;
    // the cast picks the integer type that is bound.
    schreiben.binde(1, static_cast<std::int64_t>(k.teig));
    schreiben.binde(2, static_cast<std::int64_t>(k.fuellung));
    schreiben.ausfuehren();
    const Rezepturen teil = gerichte.rezepturen_fuer(k.kuchen);
    // Füllung now belongs to Kuchen's recipes, unlike in the reading without the ring, and each
    // recipe appears once although the ring leads back to it.
    QCOMPARE(namen(teil.rezepte), (QStringList{"Creme", "Füllung", "Kuchen", "Teig"}));
    QCOMPARE(namen(gerichte.mit_zutat(k.eier)),
             (QStringList{"Creme", "Füllung", "Kuchen", "Teig"}));
    const Rezeptbuch buch(teil);
    for (const qint64 r : {k.teig, k.creme, k.fuellung})
        QVERIFY(!buch.kosten_je_einheit(r));
    // Only the Creme line has no cost; the 100 g of Mehl beside it are costed as usual. The dish
    // reports the gap instead of failing.
    QCOMPARE(buch.zeilen_ohne_kosten(k.kuchen), 1);
    // Marks are still gathered through the ring: A from Mehl, C from Eier, G and the 2 from Milch.
    // Missing costs must not make allergens disappear.
    QCOMPARE(kennzeichen_text(buch.kennzeichen(k.kuchen)), u"A, C, G · 2"_qs);
    // A further line on the circle is refused as any other.
    QVERIFY_THROWS_EXCEPTION(Kreisfehler, gerichte.grundrezept_zeile_anlegen(k.creme, k.fuellung));
}

// Starts without a display, as no widget is needed. The include after it brings in the meta-object
// code for TestStores, which Q_OBJECT requires because the class is defined in a source file and
// not in a header.
QTEST_GUILESS_MAIN(TestStores)
#include "test_stores.moc"
