/*
 * Checks the recipe book, which works out costs and labels of dishes from ingredients, base
 * recipes and the lines that join them. Helpers build the parts, which are gathered in a
 * Rezepturen and handed to a Rezeptbuch that then answers questions. Some kitchens are small and
 * made for one rule, one is nested four deep with costs worked out by hand, some hold circles, and
 * some are drawn at random. Changed prices are tested by comparing the book's partial answer with
 * a second book built from scratch with those prices.
 */
#include "rezeptur.h"

#include <QTest>
#include <algorithm>
#include <cmath>
#include <optional>
#include <random>

using namespace zelvo;

namespace {

// Allergen and additive bits by their letter and number, as a reader checks them.
quint16 allergene(QStringView buchstaben) {
    // value() throws if the text can't be read, so a mistyped letter stops the test instead of
    // passing as an empty set.
    return lies_allergene(buchstaben).value();
}

// The defaults stand for an ingredient used whole: a yield of 100 percent leaves the price alone,
// and a piece weight of 0 means that none is known. A piece weight is in kg, whatever unit the
// ingredient is priced in.
Zutat zutat(qint64 id, const QString& name, const QString& einheit, double preis,
            double ausbeute = 100, double stueckgewicht = 0, Kennzeichen kennzeichen = {}) {
    Zutat z;
    z.id = id;
    z.name = name;
    z.einheit = einheit;
    z.preis_pro_einheit = preis;
    z.ausbeute = ausbeute;
    z.stueckgewicht = stueckgewicht;
    z.kennzeichen = kennzeichen;
    return z;
}

// Sets no batch amount or unit. The book then treats the recipe as a dish, with a cost of its own
// but none per unit.
GerichtKopf gericht(qint64 id, const QString& name, double verkaufspreis = 12.5) {
    GerichtKopf k;
    k.id = id;
    k.name = name;
    k.verkaufspreis = verkaufspreis;
    return k;
}

// menge and einheit are what one batch gives. The cost per unit is the cost of the lines divided
// by it: 8.00 for 2 l is 4.00 a litre.
GerichtKopf grundrezept(qint64 id, const QString& name, double menge, const QString& einheit) {
    GerichtKopf k;
    k.id = id;
    k.name = name;
    k.verkaufspreis = 0;
    k.ergibt_menge = menge;
    k.ergibt_einheit = einheit;
    return k;
}

// A line of an ingredient. An empty unit means that the quantity counts in the unit the ingredient
// is priced in.
Rezeptzeile zeile(qint64 id, qint64 gericht_id, qint64 zutat_id, double menge,
                  const QString& einheit = QString()) {
    Rezeptzeile z;
    z.id = id;
    z.gericht_id = gericht_id;
    z.zutat_id = zutat_id;
    z.menge = menge;
    z.einheit = einheit;
    return z;
}

// A line that uses a base recipe: it sets grundrezept_id and leaves zutat_id untouched. An empty
// unit stands for the unit of the batch.
Rezeptzeile grundzeile(qint64 id, qint64 gericht_id, qint64 grundrezept_id, double menge,
                       const QString& einheit = QString()) {
    Rezeptzeile z;
    z.id = id;
    z.gericht_id = gericht_id;
    z.grundrezept_id = grundrezept_id;
    z.menge = menge;
    z.einheit = einheit;
    return z;
}

// Cents as whole numbers: a cost "to the cent" must be exactly the double nearest to it.
bool gleich_auf_den_cent(double a, double b) {
    // The second part keeps two equal values from passing when both carry a stray fraction of a
    // cent. It needs the tolerance because even a proper amount may miss a whole number when
    // multiplied: 0.29 * 100 is 28.999999999999996.
    return a == b && std::abs(a * 100 - std::round(a * 100)) < 1e-9;
}

// Four floors of base recipes below the dish "Lasagne": Lasagne uses Ragout (by portion),
// Ragout uses Fond (by ml), Fond uses Brühe (by g), Brühe uses Selleriesud (by ml) and
// Knochen, Selleriesud uses Sellerie. Floors add ingredients with allergens of their own, so
// that the union shows each depth.
enum : qint64 { MEHL = 1, SELLERIE, KNOCHEN, WEIN, TOMATEN, KAESE, NUDELN, MILCH, BUTTER, EIER };
// Recipes start at 100, well away from the ingredients, so an id used for the wrong kind finds
// nothing instead of something plausible.
enum : qint64 { LASAGNE = 100, RAGOUT, FOND, BRUEHE, SUD, SALAT };

// Gives a fresh copy on each call, so a test can break a part of it without touching the others.
// The costs beside the lines are what the tests expect; a changed price or amount has to be
// followed up through every floor.
Rezepturen vier_tief() {
    Rezepturen d;
    // The additive set 1u << 4 on the wine is number 5. Milk is used by no line, which
    // wareneinsatz_mit_data needs for a price that affects nothing.
    d.zutaten = {
        zutat(MEHL, u"Mehl"_qs, u"kg"_qs, 0.9, 100, 0, {allergene(u"A"), 0}),
        zutat(SELLERIE, u"Sellerie"_qs, u"kg"_qs, 3.0, 75, 0.5, {allergene(u"L"), 0}),
        zutat(KNOCHEN, u"Kalbsknochen"_qs, u"kg"_qs, 2.0),
        zutat(WEIN, u"Rotwein"_qs, u"l"_qs, 6.0, 100, 0, {allergene(u"O"), 1u << 4}),
        zutat(TOMATEN, u"Tomaten"_qs, u"kg"_qs, 2.5),
        zutat(KAESE, u"Parmesan"_qs, u"kg"_qs, 24.0, 100, 0, {allergene(u"G"), 0}),
        zutat(NUDELN, u"Lasagneplatten"_qs, u"Stück"_qs, 0.15, 100, 0.025, {allergene(u"A C"), 0}),
        zutat(MILCH, u"Milch"_qs, u"l"_qs, 1.1, 100, 0, {allergene(u"G"), 0}),
    };
    d.rezepte = {
        gericht(LASAGNE, u"Lasagne"_qs),
        grundrezept(RAGOUT, u"Ragout"_qs, 10, u"Portion"_qs),
        grundrezept(FOND, u"Fond"_qs, 2, u"l"_qs),
        grundrezept(BRUEHE, u"Brühe"_qs, 4, u"kg"_qs),
        grundrezept(SUD, u"Selleriesud"_qs, 1, u"l"_qs),
        gericht(SALAT, u"Salat"_qs),
    };
    // The lines of a recipe have to stay in this order: tests take the first line of Lasagne to be
    // the one with Ragout.
    d.zeilen = {
        // Selleriesud: 1 kg Sellerie at 75 % usable, 4.00 for 1 l.
        zeile(11, SUD, SELLERIE, 1, u"kg"_qs),
        // Brühe: 1000 ml Selleriesud (4.00) + 3 kg Knochen (6.00) = 10.00 for 4 kg.
        grundzeile(1, BRUEHE, SUD, 1000, u"ml"_qs),
        zeile(2, BRUEHE, KNOCHEN, 3),
        // Fond: 2000 g Brühe (5.00) + 0.5 l Wein (3.00) = 8.00 for 2 l: 4.00 a litre.
        grundzeile(3, FOND, BRUEHE, 2000, u"g"_qs),
        zeile(4, FOND, WEIN, 0.5, u"l"_qs),
        // Ragout: 500 ml Fond (2.00) + 2 kg Tomaten (5.00) = 7.00 for 10 portions.
        grundzeile(5, RAGOUT, FOND, 500, u"ml"_qs),
        zeile(6, RAGOUT, TOMATEN, 2),
        // Lasagne: 2 portions Ragout (1.40) + 12 Platten (1.80) + 50 g Parmesan (1.20).
        grundzeile(7, LASAGNE, RAGOUT, 2, u"Portion"_qs),
        zeile(8, LASAGNE, NUDELN, 12, u"Stück"_qs),
        zeile(9, LASAGNE, KAESE, 50, u"g"_qs),
        zeile(10, SALAT, TOMATEN, 0.2),
    };
    return d;
}

// The circles of a kitchen's base recipes, by one-letter names: "AB" is a line of A using B.
Rezepturen mit_kanten(const QStringList& kanten, const QString& buchstaben = u"ABCDEFG"_qs) {
    Rezepturen d;
    // Flour and recipe A both have the id 1. That is no clash, since lines name ingredients and
    // recipes in separate fields.
    d.zutaten = {zutat(MEHL, u"Mehl"_qs, u"kg"_qs, 1.0, 100, 0, {allergene(u"A"), 0})};
    // Recipe ids follow the place of the letter, A = 1, B = 2 and so on, which is the numbering
    // id_aus() gives back.
    for (qsizetype i = 0; i < buchstaben.size(); ++i)
        d.rezepte.push_back(grundrezept(i + 1, buchstaben.mid(i, 1), 1, u"kg"_qs));
    qint64 id = 1;
    // The first letter is the recipe that holds the line and the second the one it uses. Both must
    // occur in buchstaben, as a letter that is not found would give the id 0.
    for (const QString& k : kanten)
        d.zeilen.push_back(
            grundzeile(id++, buchstaben.indexOf(k[0]) + 1, buchstaben.indexOf(k[1]) + 1, 0.5));
    // Every recipe also uses some flour, so that each has a cost where it is not on a circle.
    for (qsizetype i = 0; i < buchstaben.size(); ++i)
        d.zeilen.push_back(zeile(id++, i + 1, MEHL, 1));
    return d;
}

// A kitchen drawn at random: ingredients of every unit, some with a yield and a piece weight;
// four floors of base recipes over each other and dishes over them, their lines in any unit
// a line may have, some of which do not convert.
Rezepturen zufallskueche(std::uint32_t saat) {
    // One seed gives the same kitchen on every run of a build. The standard fixes the numbers of
    // the generator but not what the distributions make of them, so another library may draw a
    // different kitchen.
    std::mt19937 zufall(saat);
    // Both ends are included, so ganz(0, 3) == 0 holds for one draw in four.
    const auto ganz = [&](int a, int b) {
        return std::uniform_int_distribution<int>(a, b)(zufall);
    };
    const auto gleich = [&](double a, double b) {
        return std::uniform_real_distribution<double>(a, b)(zufall);
    };
    const QString einheiten[] = {u"kg"_qs, u"l"_qs, u"Stück"_qs, u"g"_qs};
    const QString ergibt[] = {u"kg"_qs, u"l"_qs, u"Portion"_qs};
    Rezepturen d;
    const int zutaten = 120;
    // On average one ingredient in four has a yield below 100, one in three a piece weight and one
    // in ten an additive. Each has exactly one allergen, drawn from the 14 bits of the list.
    // Prices are rounded to whole cents.
    for (int i = 1; i <= zutaten; ++i)
        d.zutaten.push_back(zutat(i, QStringLiteral("Zutat %1").arg(i), einheiten[ganz(0, 3)],
                                  std::round(gleich(0.2, 30) * 100) / 100,
                                  ganz(0, 3) == 0 ? ganz(50, 99) : 100,
                                  ganz(0, 2) == 0 ? gleich(0.01, 0.5) : 0,
                                  {quint16(1u << ganz(0, 13)), quint16(ganz(0, 9) == 0 ? 1 : 0)}));
    qint64 zeile_id = 1;
    // Adds one line to a recipe. The second argument is how many floors lie below it: with 2 the
    // base recipes 1000 to 1019 may be used, with 0 ingredients only. As a line never reaches its
    // own floor or a higher one, the kitchen has no circles.
    const auto linie = [&](qint64 rezept, qint64 oberste_etage) {
        // The unit is drawn without regard to what the line uses, so some lines can't be converted
        // and have no cost. That is wanted: the comparison between books has to hold for those as
        // well.
        const QString einheit = ZEILENEINHEITEN[ganz(0, int(ZEILENEINHEITEN.size()) - 1)];
        const double menge = std::round(gleich(0.01, 3) * 1000) / 1000;
        if (oberste_etage > 0 && ganz(0, 2) == 0)
            d.zeilen.push_back(grundzeile(
                zeile_id++, rezept, 1000 + ganz(0, int(oberste_etage) * 10 - 1), menge, einheit));
        else
            d.zeilen.push_back(zeile(zeile_id++, rezept, ganz(1, zutaten), menge, einheit));
    };
    for (int etage = 0; etage < 4; ++etage)
        for (int n = 0; n < 10; ++n) {
            // The id tells the floor: 1023 is number 3 on floor 2. The ranges drawn for lines
            // above and below depend on this numbering.
            const qint64 id = 1000 + etage * 10 + n;
            d.rezepte.push_back(grundrezept(id, QStringLiteral("Grundrezept %1").arg(id),
                                            ganz(1, 12), ergibt[ganz(0, 2)]));
            // This line leaves its unit empty and so counts in the unit of the batch below, which
            // means that it never fails to convert by itself.
            if (etage > 0) // one line from the floor below, so that the floors are deep
                d.zeilen.push_back(
                    grundzeile(zeile_id++, id, 1000 + (etage - 1) * 10 + ganz(0, 9), 1, QString()));
            // The number of lines is drawn once, when the loop starts, and then counted down.
            for (int k = ganz(2, 7); k > 0; --k)
                linie(id, etage);
        }
    // Dishes have ids from 2000 and no line uses them. The 4 passed below opens all forty base
    // recipes to them.
    for (int n = 0; n < 60; ++n) {
        const qint64 id = 2000 + n;
        d.rezepte.push_back(gericht(id, QStringLiteral("Gericht %1").arg(id), ganz(8, 30)));
        for (int k = ganz(3, 12); k > 0; --k)
            linie(id, 4);
    }
    return d;
}

using Preise = QHash<qint64, double>;

// Looks up the same letters as the default of mit_kanten, so both agree on ids as long as the
// kitchen's letters start with ABCD in this order. An unknown letter gives 0.
qint64 id_aus(const QString& buchstabe) {
    return QStringView(u"ABCDEFG").indexOf(buchstabe) + 1;
}

} // namespace

class TestRezeptur : public QObject {
    Q_OBJECT

private slots:
    void rechne_um_data();
    void rechne_um();
    void ausbeute_data();
    void ausbeute();
    void ausbeute_ausserhalb_data();
    void ausbeute_ausserhalb();
    void summe_aus_gerundeten_zeilen();
    void grundrezept_nach_einheit_data();
    void grundrezept_nach_einheit();
    void vier_tief_verschachtelt();
    void zeile_ohne_kosten_in_der_tiefe_data();
    void zeile_ohne_kosten_in_der_tiefe();
    void kreis_data();
    void kreis();
    void kreis_in_den_daten_data();
    void kreis_in_den_daten();
    void kennzeichen_vereinigt_data();
    void kennzeichen_vereinigt();
    void kennzeichen_eines_kreises_data();
    void kennzeichen_eines_kreises();
    void wareneinsatz_mit_data();
    void wareneinsatz_mit();
    void wie_ein_neues_buch_data();
    void wie_ein_neues_buch();
    void verwender_des_grundrezepts();
    void ergibt_text_data();
    void ergibt_text();
};

// A row expects either an amount and an empty reason, or no amount and the reason in full. The
// texts are compared word for word, so changing a message in the code means changing it here.
void TestRezeptur::rechne_um_data() {
    QTest::addColumn<double>("menge");
    QTest::addColumn<QString>("zeileneinheit");
    QTest::addColumn<QString>("ziel");
    QTest::addColumn<double>("stueckgewicht");
    QTest::addColumn<std::optional<double>>("erwartet");
    QTest::addColumn<QString>("grund");

    const std::optional<double> keine;
    QTest::addRow("g to kg") << 150.0 << "g"
                             << "kg" << 0.0 << std::optional(0.15) << "";
    QTest::addRow("ml to l") << 250.0 << "ml"
                             << "l" << 0.0 << std::optional(0.25) << "";
    // The target need not be a base unit: 0.2 kg for an ingredient priced per g becomes 200, the
    // number its price is multiplied by.
    QTest::addRow("kg to g, ingredient priced per g") << 0.2 << "kg"
                                                      << "g" << 0.0 << std::optional(200.0) << "";
    QTest::addRow("l to ml") << 1.5 << "l"
                             << "ml" << 0.0 << std::optional(1500.0) << "";
    // 3 pieces of 0.06 kg are 0.18 kg.
    QTest::addRow("Stück to kg through the piece weight")
        << 3.0 << "Stück"
        << "kg" << 0.06 << std::optional(0.18) << "";
    QTest::addRow("Stück to g through the piece weight")
        << 3.0 << "Stück"
        << "g" << 0.06 << std::optional(180.0) << "";
    // The way back divides: 150 g are 0.15 kg, and at 0.05 kg a piece that makes 3 pieces.
    QTest::addRow("g to Stück through the piece weight")
        << 150.0 << "g"
        << "Stück" << 0.05 << std::optional(3.0) << "";
    QTest::addRow("kg to Stück through the piece weight")
        << 0.3 << "kg"
        << "Stück" << 0.06 << std::optional(5.0) << "";
    // Portions and pieces stand for each other one to one, in both directions, and need no piece
    // weight for it.
    QTest::addRow("Portion counts as Stück") << 2.0 << "Portion"
                                             << "Stück" << 0.0 << std::optional(2.0) << "";
    QTest::addRow("Stück of a batch in portions") << 12.0 << "Stück"
                                                  << "Portion" << 0.0 << std::optional(12.0) << "";
    QTest::addRow("Portion to kg through the piece weight")
        << 2.0 << "Portion"
        << "kg" << 0.25 << std::optional(0.5) << "";
    QTest::addRow("empty unit is the unit of what it uses")
        << 0.125 << ""
        << "kg" << 0.0 << std::optional(0.125) << "";
    // An empty unit takes the amount over as it is, before the table is asked, so it works for
    // target units that can't be converted.
    QTest::addRow("empty unit with a unit no table knows")
        << 2.0 << ""
        << "Bund" << 0.0 << std::optional(2.0) << "";
    QTest::addRow("same unit in another case") << 1.5 << "KG"
                                               << "kg" << 0.0 << std::optional(1.5) << "";
    QTest::addRow("same unit with white space and case")
        << 4.0 << " stück "
        << "Stück" << 0.0 << std::optional(4.0) << "";
    // Two equal spellings need no factors between them, so case and white space are all that is
    // looked at.
    QTest::addRow("same unknown unit") << 2.0 << "bund"
                                       << "Bund" << 0.0 << std::optional(2.0) << "";
    // Mass and volume never convert into each other, since that would take a density and no
    // ingredient has one.
    QTest::addRow("g of an ingredient in l is refused")
        << 100.0 << "g"
        << "l" << 0.0 << keine << "„g“ lässt sich nicht in „l“ umrechnen.";
    QTest::addRow("ml of an ingredient in kg is refused")
        << 100.0 << "ml"
        << "kg" << 0.0 << keine << "„ml“ lässt sich nicht in „kg“ umrechnen.";
    // This reason names the piece weight because entering one would solve it. Where it would not
    // help, as between g and l, the general reason is given.
    QTest::addRow("Stück without a piece weight is refused")
        << 3.0 << "Stück"
        << "kg" << 0.0 << keine << "„Stück“ lässt sich ohne Stückgewicht nicht in „kg“ umrechnen.";
    QTest::addRow("g of an ingredient in Stück without a piece weight")
        << 100.0 << "g"
        << "Stück" << 0.0 << keine
        << "„g“ lässt sich ohne Stückgewicht nicht in „Stück“ umrechnen.";
    QTest::addRow("a negative piece weight is none")
        << 3.0 << "Stück"
        << "kg" << -0.06 << keine
        << "„Stück“ lässt sich ohne Stückgewicht nicht in „kg“ umrechnen.";
    // A weight leads from pieces to mass but not on to litres, so the reason must not ask for a
    // piece weight that is already there.
    QTest::addRow("a piece weight does not make Stück a volume")
        << 3.0 << "Stück"
        << "l" << 0.06 << keine << "„Stück“ lässt sich nicht in „l“ umrechnen.";
    QTest::addRow("unknown line unit")
        << 2.0 << "Bund"
        << "kg" << 0.0 << keine << "„Bund“ lässt sich nicht in „kg“ umrechnen.";
    QTest::addRow("unit of the ingredient unknown")
        << 100.0 << "g"
        << "Bund" << 0.0 << keine << "„g“ lässt sich nicht in „Bund“ umrechnen.";
}

void TestRezeptur::rechne_um() {
    QFETCH(double, menge);
    QFETCH(QString, zeileneinheit);
    QFETCH(QString, ziel);
    QFETCH(double, stueckgewicht);
    QFETCH(std::optional<double>, erwartet);
    const Umrechnung u = zelvo::rechne_um(menge, zeileneinheit, ziel, stueckgewicht);
    // Whether there is an amount is compared first; only then can both optionals be read without
    // risk of one being empty.
    QCOMPARE(u.menge.has_value(), erwartet.has_value());
    if (erwartet)
        QCOMPARE(*u.menge, *erwartet);
    QTEST(u.grund, "grund");
}

// je_einheit is the price of a usable unit, price / (yield / 100), and kosten the line's cost
// rounded to the cent. An empty cost means that the line can't be costed.
void TestRezeptur::ausbeute_data() {
    QTest::addColumn<Zutat>("z");
    QTest::addColumn<double>("menge");
    QTest::addColumn<QString>("einheit");
    QTest::addColumn<double>("je_einheit");
    QTest::addColumn<std::optional<double>>("kosten");

    // 180 g on the plate of a fillet with five sixths usable are 216 g bought.
    QTest::addRow("fillet, 5/6 usable, 180 g")
        << zutat(1, u"Lachsfilet"_qs, u"kg"_qs, 24.0, 500.0 / 6) << 180.0 << "g" << 28.8
        << std::optional(5.18);
    QTest::addRow("fillet, 5/6 usable, priced per g")
        << zutat(1, u"Lachsfilet"_qs, u"g"_qs, 0.024, 500.0 / 6) << 0.18 << "kg" << 0.0288
        << std::optional(5.18);
    QTest::addRow("a yield of 100 percent leaves the price as it is")
        << zutat(1, u"Butter"_qs, u"kg"_qs, 7.4) << 150.0 << "g" << 7.4 << std::optional(1.11);
    // Both corrections meet here: 3 eggs of 0.06 kg are 0.18 kg, a usable kg costs 4 / 0.88 =
    // 4.545, and together that is 0.818, rounded to 0.82.
    QTest::addRow("three eggs of an ingredient bought by the kg")
        << zutat(1, u"Eier"_qs, u"kg"_qs, 4.0, 88, 0.06) << 3.0 << "Stück" << 4.0 / 0.88
        << std::optional(0.82);
    // 100 g at 0.05 kg a piece are 2 pieces, and a usable piece costs 0.3 / 0.75 = 0.40, which
    // makes 0.80.
    QTest::addRow("yield and piece weight, by the g of an ingredient in Stück")
        << zutat(1, u"Eier"_qs, u"Stück"_qs, 0.3, 75, 0.05) << 100.0 << "g" << 0.4
        << std::optional(0.8);
    // 0.25 * 0.5 is 0.125, which a double holds exactly, so the tie goes to the even 0.12.
    QTest::addRow("half a cent rounds to even")
        << zutat(1, u"Salz"_qs, u"kg"_qs, 0.5) << 0.25 << "" << 0.5 << std::optional(0.12);
    QTest::addRow("a line that does not convert costs nothing, not 0")
        << zutat(1, u"Milch"_qs, u"l"_qs, 1.1, 100) << 200.0 << "g" << 1.1
        << std::optional<double>();
}

void TestRezeptur::ausbeute() {
    QFETCH(Zutat, z);
    QFETCH(double, menge);
    QFETCH(QString, einheit);
    QFETCH(double, je_einheit);
    QFETCH(std::optional<double>, kosten);
    QCOMPARE(kosten_je_einheit(z), je_einheit);
    // Compared with == because QCOMPARE allows doubles a small difference. A yield of 100 must
    // hand the price back bit for bit and not after a round trip through a division.
    if (z.ausbeute == 100)
        QVERIFY(kosten_je_einheit(z) == z.preis_pro_einheit);

    Rezepturen d;
    d.zutaten = {z};
    d.rezepte = {gericht(10, u"Teller"_qs)};
    d.zeilen = {zeile(1, 10, z.id, menge, einheit)};
    const Rezeptbuch buch(d);
    // Asks about a line from the caller's own data and not one fetched from the book, so kosten()
    // has to work from the fields of the line it is given.
    const Zeilenkosten k = buch.kosten(d.zeilen.front());
    QCOMPARE(k.kosten.has_value(), kosten.has_value());
    // Unit and cost per unit are filled in even where the line has no cost, so they are checked
    // before the two cases part.
    QCOMPARE(k.einheit, z.einheit);
    QCOMPARE(k.kosten_je_einheit, je_einheit);
    if (kosten) {
        QVERIFY2(gleich_auf_den_cent(*k.kosten, *kosten), qPrintable(QString::number(*k.kosten)));
        QVERIFY(k.grund.isEmpty());
        QCOMPARE(buch.zeilen_ohne_kosten(10), 0);
        QCOMPARE(buch.wareneinsatz(10), *kosten);
    } else {
        QVERIFY(!k.grund.isEmpty());
        // The sum of a dish with only this line is 0, just as if it were free. The count of lines
        // without a cost is what tells the two apart.
        QCOMPARE(buch.zeilen_ohne_kosten(10), 1);
        QCOMPARE(buch.wareneinsatz(10), 0.0);
    }
}

void TestRezeptur::ausbeute_ausserhalb_data() {
    QTest::addColumn<double>("ausbeute");
    // The store refuses these; a file written by hand or by another program may hold them.
    QTest::addRow("0 percent") << 0.0;
    QTest::addRow("negative") << -20.0;
    QTest::addRow("above 100 percent") << 120.0;
    // NaN compares false with everything, so a range check that asks for "too small or too large"
    // would let it through.
    QTest::addRow("NaN") << std::nan("");
}

void TestRezeptur::ausbeute_ausserhalb() {
    QFETCH(double, ausbeute);
    // A line of such an ingredient has no cost and says why, rather than an infinite or a
    // made-up one; so has a base recipe that uses it, and the dish's line of that.
    Rezepturen d;
    // Salmon has the bad yield and salt is sound. The dish has two lines without a cost, the
    // salmon itself and the Farce made from it, so only 0.01 kg of salt at 1.00 counts.
    d.zutaten = {zutat(1, u"Lachs"_qs, u"kg"_qs, 24.0, ausbeute),
                 zutat(2, u"Salz"_qs, u"kg"_qs, 1)};
    d.rezepte = {gericht(10, u"Teller"_qs), grundrezept(11, u"Farce"_qs, 1, u"kg"_qs)};
    d.zeilen = {zeile(1, 10, 1, 0.18), zeile(2, 10, 2, 0.01), zeile(3, 11, 1, 0.5),
                grundzeile(4, 10, 11, 100, u"g"_qs)};
    const Rezeptbuch buch(d);
    const Zeilenkosten k = buch.kosten(d.zeilen.front());
    QVERIFY(!k.kosten);
    QCOMPARE(k.grund,
             u"Die Ausbeute von „Lachs“ muss größer als 0 und höchstens 100 Prozent sein."_qs);
    QVERIFY(!buch.kosten_je_einheit(11));
    QCOMPARE(buch.zeilen_ohne_kosten(10), 2);
    QCOMPARE(buch.wareneinsatz(10), 0.01);
    // The cost of the base recipe can still be asked for, though its only line has no cost; it
    // must be a number and neither infinite nor NaN.
    QVERIFY(std::isfinite(buch.wareneinsatz(11)));
    // A new price changes nothing that has no cost.
    QCOMPARE(buch.wareneinsatz_mit({{1, 30.0}}).value(10), 0.01);
}

void TestRezeptur::summe_aus_gerundeten_zeilen() {
    // Three lines of 0.334 each cost 0.33 each: the dish costs 0.99, as its rows add up,
    // not the 1.00 of the unrounded sum.
    Rezepturen d;
    d.zutaten = {zutat(1, u"Kräuter"_qs, u"kg"_qs, 0.334), zutat(2, u"Salz"_qs, u"kg"_qs, 0.334),
                 zutat(3, u"Pfeffer"_qs, u"kg"_qs, 0.334)};
    d.rezepte = {gericht(10, u"Teller"_qs), grundrezept(11, u"Gewürz"_qs, 3, u"kg"_qs)};
    // The dish and the base recipe get the same three lines, with ids 10 apart so that no two
    // lines share one.
    for (qint64 i = 1; i <= 3; ++i) {
        d.zeilen.push_back(zeile(i, 10, i, 1));
        d.zeilen.push_back(zeile(10 + i, 11, i, 1));
    }
    const Rezeptbuch buch(d);
    QCOMPARE(buch.wareneinsatz(10), 0.99);
    // The cost can be asked by recipe id or for a list of lines, and both have to round each line
    // before adding.
    QCOMPARE(buch.wareneinsatz(buch.zeilen(10)), 0.99);
    // A base recipe's cost a unit comes from the same sum.
    QCOMPARE(buch.kosten_je_einheit(11).value(), 0.33);
}

void TestRezeptur::grundrezept_nach_einheit_data() {
    QTest::addColumn<qint64>("grundrezept_id");
    // The amount is what the dish takes of the batch, in the unit of the next column. An empty
    // unit means the unit of the batch.
    QTest::addColumn<double>("menge");
    QTest::addColumn<QString>("einheit");
    QTest::addColumn<std::optional<double>>("kosten");
    const std::optional<double> keine;
    // Sauce: 2.40 for 1.2 l; Teig: 5.00 for 2.5 kg; Fond: 6.00 for 12 portions.
    QTest::addRow("litre batch by the litre") << qint64(20) << 0.25 << "l" << std::optional(0.5);
    QTest::addRow("litre batch by the ml") << qint64(20) << 100.0 << "ml" << std::optional(0.2);
    QTest::addRow("litre batch in its own unit") << qint64(20) << 0.6 << "" << std::optional(1.2);
    QTest::addRow("litre batch by the g is refused") << qint64(20) << 100.0 << "g" << keine;
    // A litre batch has no pieces to count, so it can't be taken by the piece, whereas a batch in
    // portions can.
    QTest::addRow("litre batch by the Stück is refused") << qint64(20) << 1.0 << "Stück" << keine;
    QTest::addRow("kg batch by the g") << qint64(21) << 300.0 << "g" << std::optional(0.6);
    QTest::addRow("kg batch by the kg") << qint64(21) << 1.25 << "kg" << std::optional(2.5);
    QTest::addRow("kg batch by the ml is refused") << qint64(21) << 100.0 << "ml" << keine;
    QTest::addRow("portion batch by the portion")
        << qint64(22) << 2.0 << "Portion" << std::optional(1.0);
    // Pieces count as portions: 3 of 12 portions for 6.00 are 3 * 0.50 = 1.50.
    QTest::addRow("portion batch by the Stück")
        << qint64(22) << 3.0 << "Stück" << std::optional(1.5);
    // A batch has no piece weight, so portions can't be turned into kg.
    QTest::addRow("portion batch by the kg is refused") << qint64(22) << 0.2 << "kg" << keine;
}

void TestRezeptur::grundrezept_nach_einheit() {
    QFETCH(qint64, grundrezept_id);
    QFETCH(double, menge);
    QFETCH(QString, einheit);
    QFETCH(std::optional<double>, kosten);
    Rezepturen d;
    d.zutaten = {zutat(1, u"Sahne"_qs, u"l"_qs, 2.0), zutat(2, u"Mehl"_qs, u"kg"_qs, 1.0),
                 zutat(3, u"Knochen"_qs, u"kg"_qs, 3.0)};
    d.rezepte = {gericht(10, u"Teller"_qs), grundrezept(20, u"Sauce"_qs, 1.2, u"l"_qs),
                 grundrezept(21, u"Teig"_qs, 2.5, u"kg"_qs),
                 grundrezept(22, u"Fond"_qs, 12, u"Portion"_qs)};
    // The last line, 1 kg of flour at 1.00, is there to show that a refused line leaves the rest
    // of the dish alone. The line under test has to come before it, as it is taken with front()
    // below.
    d.zeilen = {zeile(1, 20, 1, 1.2), zeile(2, 21, 2, 5), zeile(3, 22, 3, 2),
                grundzeile(4, 10, grundrezept_id, menge, einheit), zeile(5, 10, 2, 1)};
    const Rezeptbuch buch(d);
    const Zeilenkosten k = buch.kosten(buch.zeilen(10).front());
    QCOMPARE(k.kosten.has_value(), kosten.has_value());
    // Even a refused line says what the base recipe is measured in and what a unit of it costs;
    // only the line's own cost is missing.
    QCOMPARE(k.einheit, buch.rezept(grundrezept_id)->ergibt_einheit);
    QCOMPARE(k.kosten_je_einheit, buch.kosten_je_einheit(grundrezept_id).value());
    if (kosten) {
        QCOMPARE(*k.kosten, *kosten);
        QCOMPARE(buch.wareneinsatz(10), *kosten + 1.0);
        QCOMPARE(buch.zeilen_ohne_kosten(10), 0);
    } else {
        QVERIFY(k.grund.contains(u"umrechnen"));
        // The flour line alone: nothing of the refused line counts, not even as 0.
        QCOMPARE(buch.wareneinsatz(10), 1.0);
        QCOMPARE(buch.zeilen_ohne_kosten(10), 1);
    }
}

void TestRezeptur::vier_tief_verschachtelt() {
    const Rezeptbuch buch(vier_tief());
    // The floors are checked from the bottom up. Each figure rests on the one before, so the first
    // comparison to fail names the floor where the error starts.
    QCOMPARE(buch.kosten_je_einheit(SUD).value(), 4.0);
    QCOMPARE(buch.kosten_je_einheit(BRUEHE).value(), 2.5);
    QCOMPARE(buch.wareneinsatz(FOND), 8.0);
    QCOMPARE(buch.kosten_je_einheit(FOND).value(), 4.0);
    QCOMPARE(buch.kosten_je_einheit(RAGOUT).value(), 0.7);
    QCOMPARE(buch.wareneinsatz(LASAGNE), 4.4);
    QCOMPARE(buch.zeilen_ohne_kosten(LASAGNE), 0);
    // Costing the lines as a list has to find the same base recipes as costing by id does.
    QCOMPARE(buch.wareneinsatz(buch.zeilen(LASAGNE)), 4.4);
    QVERIFY(!buch.kosten_je_einheit(LASAGNE)); // a dish has no batch
    QCOMPARE(buch.grund_ohne_kosten(LASAGNE), u"„Lasagne“ ist kein Grundrezept."_qs);
    // The lines keep the order given.
    QCOMPARE(buch.zeilen(LASAGNE).front().id, qint64(7));
    const Zeilenkosten ragout = buch.kosten(buch.zeilen(LASAGNE).front());
    QCOMPARE(ragout.einheit, u"Portion"_qs);
    // The amount is given in the unit of the batch. Here the line is in portions already, so it
    // stays 2, and 2 * 0.70 is the 1.40 below.
    QCOMPARE(ragout.menge, 2.0);
    QCOMPARE(ragout.kosten_je_einheit, 0.7);
    QCOMPARE(ragout.kosten.value(), 1.4);
}

void TestRezeptur::zeile_ohne_kosten_in_der_tiefe_data() {
    // Counts from the dish down: 1 is Ragout, the base recipe it uses directly, and 4 is
    // Selleriesud at the bottom.
    QTest::addColumn<int>("tiefe");
    QTest::addColumn<QString>("ursache");
    QTest::addRow("a unit that does not convert, in the base recipe the dish uses")
        << 1 << "ml of cheese";
    QTest::addRow("a unit that does not convert, two deep") << 2 << "ml of cheese";
    QTest::addRow("a unit that does not convert, three deep") << 3 << "ml of cheese";
    QTest::addRow("a unit that does not convert, at the bottom, four deep") << 4 << "ml of cheese";
    QTest::addRow("an ingredient no longer there, four deep") << 4 << "gone";
    QTest::addRow("a batch without an amount, two deep") << 2 << "no batch";
    QTest::addRow("a batch without an amount, four deep") << 4 << "no batch";
}

void TestRezeptur::zeile_ohne_kosten_in_der_tiefe() {
    QFETCH(int, tiefe);
    QFETCH(QString, ursache);
    // From the dish down: Lasagne uses Ragout, Ragout Fond, Fond Brühe, Brühe Selleriesud.
    const qint64 kette[] = {RAGOUT, FOND, BRUEHE, SUD};
    // The chain is an array from 0 and the depth counts from 1.
    const qint64 rezept = kette[tiefe - 1];
    Rezepturen d = vier_tief();
    // Each cause breaks one recipe in its own way: cheese is priced by the kg and can't be taken
    // in ml, 999 is no ingredient, and a batch of 0 leaves nothing to divide the cost by.
    if (ursache == u"ml of cheese")
        d.zeilen.push_back(zeile(50, rezept, KAESE, 20, u"ml"_qs));
    else if (ursache == u"gone")
        d.zeilen.push_back(zeile(50, rezept, 999, 1));
    else
        for (GerichtKopf& k : d.rezepte)
            if (k.id == rezept)
                k.ergibt_menge = 0;
    // The book is built after the damage is done, so all its answers are about the damaged
    // kitchen.
    const Rezeptbuch buch(d);
    // Every base recipe from the fault up has no cost a unit, and the dish's line of Ragout
    // has none either: a missing part is never costed as 0. Below the fault all stays.
    for (int i = 0; i < 4; ++i) {
        // With a depth of 2, Ragout and Fond at places 0 and 1 lose their cost, while Brühe and
        // Selleriesud at 2 and 3 keep theirs, because nothing they use is broken.
        const GerichtKopf* kopf = buch.rezept(kette[i]);
        QVERIFY2(buch.kosten_je_einheit(kette[i]).has_value() == (i >= tiefe),
                 qPrintable(kopf->name));
        // A reason is there exactly when the cost is missing, so a caller can rely on one to know
        // about the other.
        QCOMPARE(buch.grund_ohne_kosten(kette[i]).isEmpty(), i >= tiefe);
    }
    const Zeilenkosten ragout = buch.kosten(buch.zeilen(LASAGNE).front());
    QVERIFY(!ragout.kosten);
    // The line repeats the reason of the base recipe it uses, so the cause can be read at the
    // dish.
    QCOMPARE(ragout.grund, buch.grund_ohne_kosten(RAGOUT));
    // However deep the fault lies, the dish counts one line without a cost, its own line of
    // Ragout.
    QCOMPARE(buch.zeilen_ohne_kosten(LASAGNE), 1);
    QCOMPARE(buch.wareneinsatz(LASAGNE), 3.0); // Platten and Parmesan only
    // Salat uses nothing from the chain and keeps its 0.2 kg of tomatoes at 2.50.
    QCOMPARE(buch.wareneinsatz(SALAT), 0.5);
}

// The question is whether a new line from rezept to grundrezept would close a circle. That line is
// not among kanten, which holds the lines already there. The expected way starts and ends with
// rezept, and an empty one means that the line may be added.
void TestRezeptur::kreis_data() {
    QTest::addColumn<QStringList>("kanten");
    QTest::addColumn<QString>("rezept");
    QTest::addColumn<QString>("grundrezept");
    QTest::addColumn<QStringList>("weg");

    // No line is needed for this circle: the new one alone closes it.
    QTest::addRow("a recipe using itself") << QStringList{} << "A"
                                           << "A" << QStringList{"A", "A"};
    // B already uses A. Letting A use B would lead from A to B and back to A.
    QTest::addRow("two-circle") << QStringList{"BA"} << "A"
                                << "B" << QStringList{"A", "B", "A"};
    QTest::addRow("three-circle") << QStringList{"BC", "CA"} << "A"
                                  << "B" << QStringList{"A", "B", "C", "A"};
    QTest::addRow("three-circle closed by its last line") << QStringList{"AB", "BC"} << "C"
                                                          << "A" << QStringList{"C", "A", "B", "C"};
    // D can be reached over B and over C, but no way leads from D back to A. A search that took a
    // recipe met twice for a circle would refuse this line.
    QTest::addRow("diamond: a second way to D is no circle")
        << QStringList{"AB", "AC", "BD", "CD"} << "A"
        << "D" << QStringList{};
    QTest::addRow("diamond: B using C is no circle") << QStringList{"AB", "AC", "BD", "CD"} << "B"
                                                     << "C" << QStringList{};
    // The ways over B and over C are equally short. The one over B is expected, whose lines come
    // first.
    QTest::addRow("diamond: D using A closes the shortest circle")
        << QStringList{"AB", "AC", "BD", "CD"} << "D"
        << "A" << QStringList{"D", "A", "B", "D"};
    QTest::addRow("a circle elsewhere in the data is not this one")
        << QStringList{"EF", "FE", "AB"} << "A"
        << "C" << QStringList{};
    // The search from B runs into the circle of E and F, which does not lead to A. It has to
    // remember where it has been, or it would go round for ever.
    QTest::addRow("using what already uses a circle") << QStringList{"EF", "FE", "BE"} << "A"
                                                      << "B" << QStringList{};
    QTest::addRow("four deep back to the top") << QStringList{"AB", "BC", "CD", "DE"} << "E"
                                               << "A" << QStringList{"E", "A", "B", "C", "D", "E"};
}

void TestRezeptur::kreis() {
    QFETCH(QStringList, kanten);
    QFETCH(QString, rezept);
    QFETCH(QString, grundrezept);
    const Rezeptbuch buch(mit_kanten(kanten));
    QTEST(buch.kreis(id_aus(rezept), id_aus(grundrezept)), "weg");
}

// Here the circles are in the data from the start, where kreis() is asked before a line is added.
// The letters are split into recipes on a circle and recipes off it, including those that merely
// use one.
void TestRezeptur::kreis_in_den_daten_data() {
    QTest::addColumn<QStringList>("kanten");
    QTest::addColumn<QString>("im_kreis");
    QTest::addColumn<QString>("ausserhalb");
    // Written by hand into the file, or by an older copy: the book must still stand.
    QTest::addRow("a recipe using itself") << QStringList{"AA", "BA"} << "A"
                                           << "BCD";
    QTest::addRow("two-circle") << QStringList{"AB", "BA", "CA"} << "AB"
                                << "CD";
    QTest::addRow("three-circle, entered at its first") << QStringList{"AB", "BC", "CA"} << "ABC"
                                                        << "D";
    QTest::addRow("three-circle, entered from outside")
        << QStringList{"DA", "AB", "BC", "CA"} << "ABC"
        << "D";
    // A and B use each other, and A also reaches B over C. All three belong together although C is
    // on only one of the two circles.
    QTest::addRow("two circles through one recipe") << QStringList{"AB", "BA", "AC", "CB"} << "ABC"
                                                    << "D";
    QTest::addRow("diamond, no circle") << QStringList{"AB", "AC", "BD", "CD"} << ""
                                        << "ABCD";
}

void TestRezeptur::kreis_in_den_daten() {
    QFETCH(QStringList, kanten);
    QFETCH(QString, im_kreis);
    QFETCH(QString, ausserhalb);
    // Only four recipes are made, so the counts of 4 below mean every recipe of the kitchen.
    const Rezepturen daten = mit_kanten(kanten, u"ABCD"_qs);
    const Rezeptbuch buch(daten);
    for (const QChar c : im_kreis) {
        const qint64 id = id_aus(c);
        QVERIFY2(!buch.kosten_je_einheit(id), qPrintable(QString(c)));
        // The reason has to say that the recipe contains itself, which the word "selbst" stands
        // for.
        QVERIFY2(buch.grund_ohne_kosten(id).contains(u"selbst"),
                 qPrintable(QString(c) + u": "_qs + buch.grund_ohne_kosten(id)));
        // Without a cost the recipe still has its labels: the flour in it must show up.
        QVERIFY(buch.kennzeichen(id).allergene & allergene(u"A"));
    }
    for (const QChar c : ausserhalb) {
        const qint64 id = id_aus(c);
        // Looks only one line deep. That is enough here, as every row has its outside recipes use
        // a circle directly or not at all.
        const bool nutzt_kreis = std::any_of(kanten.begin(), kanten.end(), [&](const QString& k) {
            return k[0] == c && im_kreis.contains(k[1]);
        });
        QCOMPARE(buch.kosten_je_einheit(id).has_value(), !nutzt_kreis);
        // A recipe that merely uses a circle has no cost either, but its reason must not claim
        // that it contains itself.
        QVERIFY(!buch.grund_ohne_kosten(id).contains(u"selbst"));
    }
    // Asking for new prices and users walks the circle once and ends.
    const QHash<qint64, double> neu = buch.wareneinsatz_mit({{MEHL, 2.0}});
    // Every recipe holds flour, so all four are listed under the new price, those without a cost
    // per unit included.
    QCOMPARE(qsizetype(neu.size()), qsizetype(4));
    QCOMPARE(buch.verwender({MEHL}).size(), 4);
    // On a circle a recipe is one of its own users, because the way up from it leads back to it.
    for (const QChar c : im_kreis)
        QVERIFY(buch.verwender_des_grundrezepts(id_aus(c)).contains(id_aus(c)));
}

void TestRezeptur::kennzeichen_vereinigt_data() {
    QTest::addColumn<qint64>("rezept");
    QTest::addColumn<QString>("allergene");
    QTest::addColumn<QString>("zusatzstoffe");
    QTest::addRow("the base recipe at the bottom") << qint64(SUD) << "L"
                                                   << "";
    // Brühe adds bones, which carry no label, so the set stays as it came from below.
    QTest::addRow("one floor up") << qint64(BRUEHE) << "L"
                                  << "";
    // The wine brings O and additive 5, and from here both are handed on upwards.
    QTest::addRow("two floors up") << qint64(FOND) << "L, O"
                                   << "5";
    QTest::addRow("three floors up") << qint64(RAGOUT) << "L, O"
                                     << "5";
    // L and O come from below through Ragout, A and C from the pasta and G from the cheese.
    QTest::addRow("a dish over four floors, with its own lines")
        << qint64(LASAGNE) << "A, C, G, L, O"
        << "5";
    QTest::addRow("a dish of plain ingredients") << qint64(SALAT) << ""
                                                 << "";
}

void TestRezeptur::kennzeichen_vereinigt() {
    QFETCH(qint64, rezept);
    const Rezeptbuch buch(vier_tief());
    const Kennzeichen k = buch.kennzeichen(rezept);
    QTEST(allergene_text(k.allergene), "allergene");
    QTEST(zusatzstoffe_text(k.zusatzstoffe), "zusatzstoffe");
    // Lines as the page holds them give the same as the recipe's.
    QCOMPARE(buch.kennzeichen(buch.zeilen(rezept)), k);
}

void TestRezeptur::kennzeichen_eines_kreises_data() {
    // The first line also decides where the dish stands among the recipes: a row starting with D
    // lists the dish first.
    QTest::addColumn<QStringList>("kanten");
    QTest::addRow("three-circle, the dish listed first") << QStringList{"DC", "AB", "BC", "CA"};
    QTest::addRow("three-circle, the dish listed last") << QStringList{"AB", "BC", "CA", "DC"};
    QTest::addRow("two circles through one recipe") << QStringList{"AB", "BA", "AC", "CB", "DB"};
}

void TestRezeptur::kennzeichen_eines_kreises() {
    // Recipes on a circle in the data have no cost, but a guest must still be told of
    // everything in them: each carries what all of the circle carries, and so does a dish
    // using any of them, whichever recipe the book happens to look at first.
    QFETCH(QStringList, kanten);
    Rezepturen d;
    d.zutaten = {zutat(MEHL, u"Mehl"_qs, u"kg"_qs, 1, 100, 0, {allergene(u"A"), 0}),
                 zutat(EIER, u"Eier"_qs, u"kg"_qs, 1, 100, 0, {allergene(u"C"), 0}),
                 zutat(MILCH, u"Milch"_qs, u"l"_qs, 1, 100, 0, {allergene(u"G"), 1u << 8})};
    // The order matters because labels are collected recipe by recipe. If the dish comes first,
    // the circle is entered through C, otherwise through A, and the result has to be the same.
    const bool dish_first = kanten.front().startsWith(u'D');
    if (dish_first)
        d.rezepte.push_back(gericht(id_aus(u"D"_qs), u"D"_qs));
    for (const QString& n : {u"A"_qs, u"B"_qs, u"C"_qs})
        d.rezepte.push_back(grundrezept(id_aus(n), n, 1, u"kg"_qs));
    if (!dish_first)
        d.rezepte.push_back(gericht(id_aus(u"D"_qs), u"D"_qs));
    qint64 id = 1;
    for (const QString& k : kanten)
        d.zeilen.push_back(grundzeile(id++, id_aus(k.left(1)), id_aus(k.mid(1, 1)), 1));
    // Each recipe on the circle gets one ingredient with a label no other has. Only a walk round
    // the whole circle can bring together A, C, G and the 9, which is the bit 1u << 8 on the milk.
    d.zeilen.push_back(zeile(id++, id_aus(u"A"_qs), MEHL, 1));
    d.zeilen.push_back(zeile(id++, id_aus(u"B"_qs), EIER, 1));
    d.zeilen.push_back(zeile(id++, id_aus(u"C"_qs), MILCH, 1));
    const Rezeptbuch buch(d);
    for (const QString& n : {u"A"_qs, u"B"_qs, u"C"_qs, u"D"_qs})
        QVERIFY2(kennzeichen_text(buch.kennzeichen(id_aus(n))) == u"A, C, G · 9"_qs,
                 qPrintable(n + u": "_qs + kennzeichen_text(buch.kennzeichen(id_aus(n)))));
}

void TestRezeptur::wareneinsatz_mit_data() {
    QTest::addColumn<Preise>("preise");
    // The names must be listed in the order of a plain QStringList sort, as the answer is sorted
    // that way before it is compared.
    QTest::addColumn<QStringList>("betroffen");
    QTest::addRow("an ingredient used only four deep")
        << Preise{{SELLERIE, 4.5}}
        << QStringList{"Brühe", "Fond", "Lasagne", "Ragout", "Selleriesud"};
    QTest::addRow("an ingredient used directly and in a base recipe")
        << Preise{{TOMATEN, 3.1}} << QStringList{"Lasagne", "Ragout", "Salat"};
    QTest::addRow("an ingredient of the dish alone")
        << Preise{{KAESE, 30.0}} << QStringList{"Lasagne"};
    QTest::addRow("two prices at once")
        << Preise{{WEIN, 9.0}, {TOMATEN, 1.9}} << QStringList{"Fond", "Lasagne", "Ragout", "Salat"};
    // A price equal to the old one is not a change, so no recipe is listed, although several use
    // the ingredient.
    QTest::addRow("the price it has already changes nothing")
        << Preise{{SELLERIE, 3.0}} << QStringList{};
    QTest::addRow("an ingredient no recipe uses") << Preise{{MILCH, 2.0}} << QStringList{};
    QTest::addRow("an ingredient not in the kitchen") << Preise{{999, 2.0}} << QStringList{};
}

void TestRezeptur::wareneinsatz_mit() {
    // The alias is needed here: the comma in QHash<qint64, double> would be taken by the macro as
    // the start of another argument.
    QFETCH(Preise, preise);
    QFETCH(QStringList, betroffen);
    const Rezepturen daten = vier_tief();
    const Rezeptbuch buch(daten);
    // The answer holds only the recipes affected, each with its whole new cost and not the
    // difference. The book keeps its old prices, which the comparisons below depend on.
    const QHash<qint64, double> neu = buch.wareneinsatz_mit(preise);

    QStringList namen;
    for (auto it = neu.constBegin(); it != neu.constEnd(); ++it)
        namen << buch.rezept(it.key())->name;
    namen.sort();
    QCOMPARE(namen, betroffen);

    // A book made afresh with the new prices has the same figures, to the cent.
    Rezepturen geaendert = daten;
    // Ingredients without a new price keep their old one through the default of value().
    for (Zutat& z : geaendert.zutaten)
        z.preis_pro_einheit = preise.value(z.id, z.preis_pro_einheit);
    const Rezeptbuch frisch(geaendert);
    for (auto it = neu.constBegin(); it != neu.constEnd(); ++it)
        QCOMPARE(it.value(), frisch.wareneinsatz(it.key()));
    // Counterpart to the loop above: a recipe left out of the answer must cost the same in both
    // books, or the answer has missed it.
    for (const GerichtKopf& k : daten.rezepte)
        if (!neu.contains(k.id))
            QCOMPARE(frisch.wareneinsatz(k.id), buch.wareneinsatz(k.id));

    // verwender() is given ids without prices and can't tell that a price stayed the same, so such
    // ids are left out here. Ids the kitchen does not have stay in and must add no recipe.
    QSet<qint64> geaenderte;
    for (auto it = preise.constBegin(); it != preise.constEnd(); ++it)
        if (!buch.zutat(it.key()) || buch.zutat(it.key())->preis_pro_einheit != it.value())
            geaenderte.insert(it.key());
    QCOMPARE(buch.verwender(geaenderte), QSet<qint64>(neu.keyBegin(), neu.keyEnd()));
}

// Few prices leave most of a kitchen to the old figures, many touch nearly all of it. Both columns
// are plain numbers, so a failing row can be drawn again as it was.
void TestRezeptur::wie_ein_neues_buch_data() {
    QTest::addColumn<std::uint32_t>("saat");
    QTest::addColumn<int>("preise");
    QTest::addRow("one price, kitchen 1") << 1u << 1;
    QTest::addRow("five prices, kitchen 2") << 2u << 5;
    QTest::addRow("twenty prices, kitchen 3") << 3u << 20;
    QTest::addRow("sixty prices, kitchen 4") << 4u << 60;
}

void TestRezeptur::wie_ein_neues_buch() {
    // New prices worked out for the affected recipes only give every recipe the figure a
    // book made afresh with those prices gives it; the recipes worked out are exactly those
    // that use a changed ingredient at any depth.
    QFETCH(std::uint32_t, saat);
    QFETCH(int, preise);
    const Rezepturen daten = zufallskueche(saat);
    const Rezeptbuch buch(daten);
    // A seed of its own, so that the choice of ingredients does not repeat the draws that made the
    // kitchen.
    std::mt19937 zufall(saat + 100);
    Preise neu;
    // An id drawn twice replaces its entry and adds none, so the loop goes on until there are
    // enough different ones. The count must not exceed the 120 ingredients, or it would never end.
    while (neu.size() < preise) {
        const qint64 id = std::uniform_int_distribution<int>(1, 120)(zufall);
        // The new price is always above the old one: 0.20 becomes 0.27 + 0.01 = 0.28. A price left
        // equal would be missing from the answer but not from verwender(), and the sets below
        // would differ.
        neu.insert(id, std::round(buch.zutat(id)->preis_pro_einheit * 1.37 * 100) / 100 + 0.01);
    }
    Rezepturen geaendert = daten;
    for (Zutat& z : geaendert.zutaten)
        z.preis_pro_einheit = neu.value(z.id, z.preis_pro_einheit);
    const Rezeptbuch frisch(geaendert);

    const Preise einsaetze = buch.wareneinsatz_mit(neu);
    QCOMPARE(QSet<qint64>(einsaetze.keyBegin(), einsaetze.keyEnd()),
             buch.verwender(QSet<qint64>(neu.keyBegin(), neu.keyEnd())));
    int bewegt = 0;
    for (const GerichtKopf& k : daten.rezepte) {
        const double erwartet = frisch.wareneinsatz(k.id);
        // Recipes outside the answer fall back to their old cost, so this one line checks both the
        // new figures and that nothing was left out.
        QCOMPARE(einsaetze.value(k.id, buch.wareneinsatz(k.id)), erwartet);
        // Whether a line can be costed depends on units, yield and batch and not on the price, so
        // the count must not move.
        QCOMPARE(frisch.zeilen_ohne_kosten(k.id), buch.zeilen_ohne_kosten(k.id));
        // The comparison counts as 1 or 0, so this adds up the recipes whose cost has changed.
        bewegt += erwartet != buch.wareneinsatz(k.id);
    }
    // Without this the test would also pass on a kitchen where the new prices reach no recipe.
    QVERIFY(bewegt > 0);
}

void TestRezeptur::verwender_des_grundrezepts() {
    const Rezeptbuch buch(vier_tief());
    // Users are found at any depth, up to the dish. The recipe asked about is not among them as
    // long as it is on no circle.
    QCOMPARE(buch.verwender_des_grundrezepts(SUD), (QSet<qint64>{BRUEHE, FOND, RAGOUT, LASAGNE}));
    QCOMPARE(buch.verwender_des_grundrezepts(BRUEHE), (QSet<qint64>{FOND, RAGOUT, LASAGNE}));
    QCOMPARE(buch.verwender_des_grundrezepts(RAGOUT), QSet<qint64>{LASAGNE});
    QCOMPARE(buch.verwender_des_grundrezepts(LASAGNE), QSet<qint64>{});
    // An id that no recipe has is answered with an empty set, like a recipe nobody uses.
    QCOMPARE(buch.verwender_des_grundrezepts(999), QSet<qint64>{});
}

void TestRezeptur::ergibt_text_data() {
    QTest::addColumn<double>("menge");
    QTest::addColumn<QString>("einheit");
    QTest::addColumn<QString>("text");
    QTest::addRow("litres with a decimal comma") << 1.2 << "l"
                                                 << "1,2 l";
    QTest::addRow("kilograms") << 2.5 << "kg"
                               << "2,5 kg";
    // Only the word for portions has a plural: 12 gives "Portionen", 1 stays "Portion", while l
    // and kg are the same for any amount.
    QTest::addRow("portions in the plural") << 12.0 << "Portion"
                                            << "12 Portionen";
    QTest::addRow("one portion") << 1.0 << "Portion"
                                 << "1 Portion";
}

void TestRezeptur::ergibt_text() {
    QFETCH(double, menge);
    QFETCH(QString, einheit);
    QTEST(zelvo::ergibt_text(menge, einheit), "text");
}

// Runs the tests with a QCoreApplication but without a window system, so no display is needed.
QTEST_GUILESS_MAIN(TestRezeptur)
#include "test_rezeptur.moc"
