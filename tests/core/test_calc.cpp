/*
 * Drives the costing functions through tables of worked numbers. A slot ending in _data fills a
 * table, and the slot of the same name without the suffix runs once for every row, fetching the
 * inputs and comparing the results with the remaining columns. Pricing, rounding and target price
 * are tested as free functions, and the target price is fed back into kalkuliere to show that it
 * is the lowest that fits. The last test costs the same lines twice, row by row and through a
 * Rezeptbuch, so that both ways of adding up must agree.
 */
#include "calc.h"
#include "rezeptur.h"

#include <QTest>

using namespace zelvo;

class TestCalc : public QObject {
    Q_OBJECT

private slots:
    // Qt pairs the slots by name alone: renaming a slot without its _data partner leaves the test
    // with no rows to fetch.
    void kalkuliere_data();
    void kalkuliere();
    void runde_data();
    void runde();
    void zielpreis_data();
    void zielpreis();
    void wareneinsatz_data();
    void wareneinsatz();
};

void TestCalc::kalkuliere_data() {
    QTest::addColumn<double>("wareneinsatz_in");
    QTest::addColumn<double>("brutto");
    QTest::addColumn<int>("mwst");
    QTest::addColumn<double>("wareneinsatz");
    QTest::addColumn<double>("netto");
    QTest::addColumn<double>("deckungsbeitrag");
    QTest::addColumn<double>("foodcost");
    QTest::addColumn<Ampel>("ampel");

    // 12.50 gross at 19 percent is 12.5 / 1.19 = 10.5042 net. Less 2.373 for the goods that leaves
    // 8.1312, and 2.373 / 10.5042 is 22.6 percent.
    QTest::addRow("sample dish at 19 percent")
        << 2.373 << 12.5 << 19 << 2.373 << 10.5042 << 8.1312 << 22.6 << Ampel::Gruen;
    QTest::addRow("sample dish at 7 percent")
        << 2.373 << 12.5 << 7 << 2.373 << 11.6822 << 9.3092 << 20.3 << Ampel::Gruen;
    QTest::addRow("exactly 30 is green")
        << 3.0 << 11.9 << 19 << 3.0 << 10.0 << 7.0 << 30.0 << Ampel::Gruen;
    QTest::addRow("exactly 35 is yellow")
        << 3.5 << 11.9 << 19 << 3.5 << 10.0 << 6.5 << 35.0 << Ampel::Gelb;
    QTest::addRow("35.1 is red") << 3.51 << 11.9 << 19 << 3.51 << 10.0 << 6.49 << 35.1 << Ampel::Rot;
    // The colour goes by the rounded percentage: 3.004 of 10.00 is 30.04 percent, which becomes
    // 30.0 and so is still green.
    QTest::addRow("30.04 rounds to green")
        << 3.004 << 11.9 << 19 << 3.004 << 10.0 << 6.996 << 30.0 << Ampel::Gruen;
    QTest::addRow("35.05 just below half stays yellow")
        << 3.505 << 11.9 << 19 << 3.505 << 10.0 << 6.495 << 35.0 << Ampel::Gelb;
    // 22.25 has an exact double, so this is a true tie, and the even digit wins: 22.2 and not
    // 22.3.
    QTest::addRow("22.25 exact half to even")
        << 2.225 << 11.9 << 19 << 2.225 << 10.0 << 7.775 << 22.2 << Ampel::Gruen;
    // 10.7 / 1.07 comes out a hair below 10 in doubles; rounding the net price has to bring it
    // back to 10.0.
    QTest::addRow("net 9.999999999999998 at 7 percent")
        << 3.0 << 10.7 << 7 << 3.0 << 10.0 << 7.0 << 30.0 << Ampel::Gruen;
    // Without a net price there is nothing to divide by: the percentage is given as 0 and the
    // colour is grey, not the green that 0 percent would otherwise earn.
    QTest::addRow("no selling price is grey")
        << 3.0 << 0.0 << 19 << 3.0 << 0.0 << -3.0 << 0.0 << Ampel::Grau;
    QTest::addRow("no cost is green") << 0.0 << 11.9 << 19 << 0.0 << 10.0 << 10.0 << 0.0 << Ampel::Gruen;
    QTest::addRow("nothing at all is grey")
        << 0.0 << 0.0 << 19 << 0.0 << 0.0 << 0.0 << 0.0 << Ampel::Grau;
    QTest::addRow("loss is red") << 2.0 << 1.0 << 19 << 2.0 << 0.8403 << -1.1597 << 238.0 << Ampel::Rot;
    QTest::addRow("negative cost is green")
        << -1.0 << 11.9 << 19 << -1.0 << 10.0 << 11.0 << -10.0 << Ampel::Gruen;
    QTest::addRow("rate 0 keeps the gross price")
        << 2.0 << 10.0 << 0 << 2.0 << 10.0 << 8.0 << 20.0 << Ampel::Gruen;
    // The percentage comes from the unrounded amounts, 0.00004 / (0.00005 / 1.19) = 95.2, while
    // the colour looks at the net price after rounding, which is 0 here, and so is grey instead of
    // red.
    QTest::addRow("tiny net price rounds to grey")
        << 0.00004 << 0.00005 << 19 << 0.0 << 0.0 << 0.0 << 95.2 << Ampel::Grau;
}

void TestCalc::kalkuliere() {
    QFETCH(double, wareneinsatz_in);
    QFETCH(double, brutto);
    QFETCH(int, mwst);
    // The namespace has to be spelt out: inside the slot the bare name would find the slot itself.
    // The same holds for the other calls written with zelvo:: below.
    const Kalkulation k = zelvo::kalkuliere(wareneinsatz_in, brutto, mwst);
    // Exact comparison on purpose: the fields must be the doubles nearest to the decimals.
    QTEST(k.wareneinsatz, "wareneinsatz");
    QTEST(k.netto_verkauf, "netto");
    QTEST(k.deckungsbeitrag, "deckungsbeitrag");
    QTEST(k.foodcost_prozent, "foodcost");
    QTEST(k.ampel(), "ampel");
}

void TestCalc::runde_data() {
    QTest::addColumn<double>("wert");
    QTest::addColumn<int>("stellen");
    QTest::addColumn<double>("erwartet");
    QTest::addRow("exact half goes to even") << 0.125 << 2 << 0.12;
    QTest::addRow("2.675 lies below half, scaling would round up") << 2.675 << 2 << 2.67;
    QTest::addRow("negative") << -8.13125 << 4 << -8.1312;
    QTest::addRow("large") << 1234567.891 << 2 << 1234567.89;
}

void TestCalc::runde() {
    QFETCH(double, wert);
    QFETCH(int, stellen);
    QTEST(zelvo::runde(wert, stellen), "erwartet");
}

void TestCalc::zielpreis_data() {
    QTest::addColumn<double>("wareneinsatz");
    QTest::addColumn<int>("mwst");
    QTest::addColumn<double>("preis"); // -1: none
    // 9.40 gross is 7.8992 net, and 2.373 of that is 30.04 percent, rounded to 30.0. At 9.39 it is
    // 30.07 percent, rounded to 30.1, so 9.40 is the lowest price that fits.
    QTest::addRow("sample dish at 19 percent") << 2.373 << 19 << 9.40;
    QTest::addRow("sample dish at 7 percent") << 2.373 << 7 << 8.45;
    QTest::addRow("a cent below the exact bound rounds to 30.0") << 3.0 << 19 << 11.89;
    QTest::addRow("no cost of goods") << 0.0 << 19 << -1.0;
}

void TestCalc::zielpreis() {
    QFETCH(double, wareneinsatz);
    QFETCH(int, mwst);
    QFETCH(double, preis);
    const std::optional<double> ziel = zelvo::zielpreis(wareneinsatz, mwst);
    if (preis < 0) {
        // No target price is an empty optional, so the row ends here, before the value is
        // dereferenced below.
        QVERIFY(!ziel);
        return;
    }
    QVERIFY(ziel);
    QCOMPARE(*ziel, preis);
    // The lowest such price: one cent less is above 30 percent.
    QVERIFY(zelvo::kalkuliere(wareneinsatz, *ziel, mwst).foodcost_prozent <= 30.0);
    QVERIFY(zelvo::kalkuliere(wareneinsatz, *ziel - 0.01, mwst).foodcost_prozent > 30.0);
}

void TestCalc::wareneinsatz_data() {
    QTest::addColumn<std::vector<Rezeptzeile>>("zeilen");
    QTest::addColumn<std::vector<double>>("zeilenkosten");
    QTest::addColumn<double>("summe");
    // Sets only quantity and price; the ids that tie a line to its dish and ingredient are given
    // in wareneinsatz().
    auto zeile = [](double menge, double preis) {
        Rezeptzeile z;
        z.menge = menge;
        z.preis_pro_einheit = preis;
        return z;
    };
    // 0.345 lies just below the half, 0.076 rounds up: the rows show 2,37 together.
    QTest::addRow("sample dish")
        << std::vector{zeile(0.18, 8.9), zeile(1, 0.35), zeile(0.03, 11.5), zeile(0.02, 3.8)}
        << std::vector{1.60, 0.35, 0.34, 0.08} << 2.37;
    // A price kept to more places than a cell shows is costed exactly, not as shown.
    QTest::addRow("price with five places") << std::vector{zeile(20, 1.23456)}
                                            << std::vector{24.69} << 24.69;
    // Three rows a third of a cent below a half each: as shown they are 0,00 each, and so
    // is the dish, where a sum of the unrounded costs would show 0,01.
    QTest::addRow("rows below a half add up as shown")
        << std::vector{zeile(1, 0.004), zeile(1, 0.004), zeile(1, 0.004)}
        << std::vector{0.0, 0.0, 0.0} << 0.0;
    // Ten times 0.1 added up as plain doubles gives 0.9999999999999999, where the dish should cost
    // 1.0.
    QTest::addRow("many cents drift no ulp")
        << std::vector<Rezeptzeile>(10, zeile(1, 0.1)) << std::vector<double>(10, 0.1) << 1.0;
    QTest::addRow("no lines") << std::vector<Rezeptzeile>{} << std::vector<double>{} << 0.0;
}

void TestCalc::wareneinsatz() {
    QFETCH(std::vector<Rezeptzeile>, zeilen);
    QFETCH(std::vector<double>, zeilenkosten);
    for (std::size_t i = 0; i < zeilen.size(); ++i)
        QCOMPARE(zelvo::zeilenkosten(zeilen[i].menge, zeilen[i].preis_pro_einheit), zeilenkosten[i]);
    // The recipe book adds up the same row costs: one ingredient a line, at the line's price.
    Rezepturen daten;
    GerichtKopf gericht;
    gericht.id = 1;
    daten.rezepte.push_back(gericht);
    for (std::size_t i = 0; i < zeilen.size(); ++i) {
        const qint64 id = static_cast<qint64>(i) + 1;
        Zutat zutat;
        zutat.id = id;
        // The lines name no unit of their own, so their quantities count in this one and nothing
        // is converted.
        zutat.einheit = QStringLiteral("kg");
        zutat.preis_pro_einheit = zeilen[i].preis_pro_einheit;
        daten.zutaten.push_back(zutat);
        // The ids must be in the line before it is copied into the book's data, or the book could
        // not tell which dish and ingredient it belongs to.
        zeilen[i].id = id;
        zeilen[i].gericht_id = 1;
        zeilen[i].zutat_id = id;
        daten.zeilen.push_back(zeilen[i]);
    }
    const Rezeptbuch buch(std::move(daten));
    QTEST(buch.wareneinsatz(1), "summe");
}

QTEST_APPLESS_MAIN(TestCalc)
#include "test_calc.moc"
