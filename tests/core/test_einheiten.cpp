/*
 * Checks the table of units and the lookups over it. Words and codes are looked up by separate
 * functions, and both tests share one set of columns and one checking function, which compares the
 * entry found with the row. Two more tests walk the table itself for rules that every entry has to
 * keep, so a new entry is covered without a new row. The rest covers the smaller unit offered for
 * kg and l, and the comparison of two units as written.
 */
#include "einheiten.h"

#include <QTest>
#include <cmath>

using namespace zelvo;

// A test column is identified by its metatype, so the enum has to be known to Qt's metatype system
// to be used as one.
Q_DECLARE_METATYPE(Einheitsart)

class TestEinheiten : public QObject {
    Q_OBJECT

private slots:
    void wort_data();
    void wort();
    void code_data();
    void code();
    void jede_schreibweise_findet_sich_selbst();
    void arten_zaehlen_in_ihrer_grundeinheit();
    void tausendstel_data();
    void tausendstel();
    void gleiche_einheit_data();
    void gleiche_einheit();
};

namespace {

// Shared by wort_data and code_data. Rows are streamed by position, so a column added or moved
// here has to be followed in every row of both.
void einheit_spalten() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("bekannt");
    QTest::addColumn<QString>("grundeinheit");
    QTest::addColumn<Einheitsart>("art");
    QTest::addColumn<double>("teiler");
    QTest::addColumn<double>("vielfaches");
}

// Reads the current row itself, so it can only be called from a test whose table was set up by
// einheit_spalten().
void pruefe(const Einheit* e) {
    QFETCH(bool, bekannt);
    QCOMPARE(e != nullptr, bekannt);
    // In rows for unknown units the remaining columns are mere fillers; returning here keeps them
    // from being compared and the null pointer from being read.
    if (!e)
        return;
    QTEST(e->grundeinheit.toString(), "grundeinheit");
    QTEST(e->art, "art");
    QTEST(e->teiler, "teiler");
    QTEST(e->vielfaches, "vielfaches");
}

} // namespace

void TestEinheiten::wort_data() {
    einheit_spalten();
    const auto masse = Einheitsart::Masse;
    const auto stueck = Einheitsart::Stueck;
    QTest::addRow("kg") << "kg" << true << "kg" << masse << 1.0 << 1.0;
    // An amount is divided by teiler and multiplied by vielfaches to reach the base unit: 250 g
    // are 250 / 1000 * 1 = 0.25 kg.
    QTest::addRow("grams count in thousandths of kg")
        << "g" << true << "kg" << masse << 1000.0 << 1.0;
    QTest::addRow("millilitres in thousandths of l")
        << "ml" << true << "l" << Einheitsart::Volumen << 1000.0 << 1.0;
    QTest::addRow("case does not count") << "STÜCK" << true << "Stück" << stueck << 1.0 << 1.0;
    QTest::addRow("space around does not count")
        << "  Stk\t" << true << "Stück" << stueck << 1.0 << 1.0;
    // Spellings differ, but the base unit comes back in one form, here with the umlaut.
    QTest::addRow("spelt without umlaut") << "Stueck" << true << "Stück" << stueck << 1.0 << 1.0;
    const auto gebinde = Einheitsart::Gebinde;
    // A pack is its own base unit: how much a can holds is not known, so it is never turned into
    // kg or l.
    QTest::addRow("a can is a pack") << "Dose" << true << "Dose" << gebinde << 1.0 << 1.0;
    QTest::addRow("a carton's short form") << "Ktn" << true << "Karton" << gebinde << 1.0 << 1.0;
    QTest::addRow("a bunch") << "Bund" << true << "Bund" << gebinde << 1.0 << 1.0;
    QTest::addRow("a bottle's short form") << "FL" << true << "Flasche" << gebinde << 1.0 << 1.0;
    QTest::addRow("a portion stays a portion")
        << "portion" << true << "Portion" << Einheitsart::Sonstige << 1.0 << 1.0;
    // Words and codes are kept apart: KGM is found by einheit_aus_code only, just as kg is refused
    // there.
    QTest::addRow("a code is no word") << "KGM" << false << "" << masse << 0.0 << 0.0;
    QTest::addRow("unknown word") << "Liter" << false << "" << masse << 0.0 << 0.0;
    QTest::addRow("empty") << "" << false << "" << masse << 0.0 << 0.0;
}

void TestEinheiten::wort() {
    QFETCH(QString, text);
    pruefe(einheit_aus_wort(text));
}

void TestEinheiten::code_data() {
    einheit_spalten();
    const auto masse = Einheitsart::Masse;
    const auto volumen = Einheitsart::Volumen;
    const auto stueck = Einheitsart::Stueck;
    QTest::addRow("KGM") << "KGM" << true << "kg" << masse << 1.0 << 1.0;
    QTest::addRow("lower-case code") << "grm" << true << "kg" << masse << 1000.0 << 1.0;
    QTest::addRow("milligrams") << "MGM" << true << "kg" << masse << 1000000.0 << 1.0;
    // Units above the base use vielfaches instead of teiler: 2 tonnes are 2 / 1 * 1000 = 2000 kg.
    // That way neither factor has to be a fraction.
    QTest::addRow("tonnes are a thousand kg") << "TNE" << true << "kg" << masse << 1.0 << 1000.0;
    QTest::addRow("centilitres") << "CLT" << true << "l" << volumen << 100.0 << 1.0;
    QTest::addRow("hectolitres") << "HLT" << true << "l" << volumen << 1.0 << 100.0;
    QTest::addRow("H87 is a piece") << "H87" << true << "Stück" << stueck << 1.0 << 1.0;
    QTest::addRow("C62 is a piece") << "C62" << true << "Stück" << stueck << 1.0 << 1.0;
    QTest::addRow("an e-invoice's can stays a can")
        << "XCA" << true << "Dose" << Einheitsart::Gebinde << 1.0 << 1.0;
    QTest::addRow("an e-invoice's carton")
        << "XCT" << true << "Karton" << Einheitsart::Gebinde << 1.0 << 1.0;
    QTest::addRow("hours") << "HUR" << true << "Std." << Einheitsart::Sonstige << 1.0 << 1.0;
    QTest::addRow("a word is no code") << "kg" << false << "" << masse << 0.0 << 0.0;
    QTest::addRow("unknown code") << "ZZZ" << false << "" << masse << 0.0 << 0.0;
    // Codes ignore case but not white space, unlike words, where space around the text is dropped.
    QTest::addRow("code with space around") << " KGM" << false << "" << masse << 0.0 << 0.0;
}

void TestEinheiten::code() {
    QFETCH(QString, text);
    pruefe(einheit_aus_code(text));
}

// A spelling written twice would leave its second unit unreachable.
void TestEinheiten::jede_schreibweise_findet_sich_selbst() {
    // Has to be a reference: the addresses are compared below, and a copy would never have the
    // address of the table's entry.
    for (const Einheit& e : EINHEITEN) {
        // An entry is looked up the way it is meant to be found, since the two lookups do not see
        // each other's spellings.
        const Einheit* gefunden = e.schreibart == Schreibart::Wort
                                      ? einheit_aus_wort(e.schreibweise)
                                      : einheit_aus_code(e.schreibweise);
        QVERIFY2(gefunden == &e, qPrintable(e.schreibweise.toString()));
    }
}

// Prices compare across units only when every mass counts in kg and every volume in l,
// and the factors are whole numbers, so that a conversion stays exact.
void TestEinheiten::arten_zaehlen_in_ihrer_grundeinheit() {
    for (const Einheit& e : EINHEITEN) {
        const QString name = e.schreibweise.toString();
        if (e.art == Einheitsart::Masse)
            QVERIFY2(e.grundeinheit == u"kg", qPrintable(name));
        if (e.art == Einheitsart::Volumen)
            QVERIFY2(e.grundeinheit == u"l", qPrintable(name));
        // At least 1 also rules out a division by zero. A thousandth is written as teiler 1000,
        // because 0.001 has no exact double and 1000 has.
        QVERIFY2(e.teiler >= 1 && e.teiler == std::floor(e.teiler), qPrintable(name));
        QVERIFY2(e.vielfaches >= 1 && e.vielfaches == std::floor(e.vielfaches), qPrintable(name));
        // A unit that is its own base must not change an amount, so both factors have to be 1.
        if (e.grundeinheit == e.zeichen)
            QVERIFY2(e.teiler == 1 && e.vielfaches == 1, qPrintable(name));
    }
}

// An empty string in the second column means that the unit has no smaller one to offer.
void TestEinheiten::tausendstel_data() {
    QTest::addColumn<QString>("einheit");
    QTest::addColumn<QString>("tausendstel");
    QTest::addRow("kg") << "kg"
                        << "g";
    QTest::addRow("l") << "l"
                       << "ml";
    QTest::addRow("as the cook wrote it") << " KG "
                                          << "g";
    // Only the base units kg and l have one: grams are already the thousandths of kg and get none
    // of their own.
    QTest::addRow("grams have none here") << "g"
                                          << "";
    QTest::addRow("pieces have none") << "Stück"
                                      << "";
    QTest::addRow("a code is no ingredient unit") << "KGM"
                                                  << "";
    // A Bund counts as a pack in wort_data above, and a pack has no thousandths.
    QTest::addRow("unknown") << "Bund"
                             << "";
    QTest::addRow("empty") << ""
                           << "";
}

void TestEinheiten::tausendstel() {
    QFETCH(QString, einheit);
    QTEST(tausendstel_einheit(einheit), "tausendstel");
}

void TestEinheiten::gleiche_einheit_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("gleich");
    QTest::addRow("same") << "kg"
                          << "kg" << true;
    QTest::addRow("case") << "KG"
                          << "kg" << true;
    QTest::addRow("umlaut case") << "STÜCK"
                                 << "Stück" << true;
    // The space after the l is a no-break space, which has to be trimmed like an ordinary one.
    QTest::addRow("space around") << " l\u00A0"
                                  << "l" << true;
    // The comparison goes by the spelling and not by the table: both words stand for the same base
    // unit, yet they count as different here.
    QTest::addRow("spellings of one unit stay apart") << "Stk"
                                                      << "Stück" << false;
    QTest::addRow("grams are not kg") << "g"
                                      << "kg" << false;
    QTest::addRow("unknown units as written") << "Bund"
                                              << "bund" << true;
    // A blank text is trimmed to nothing and so equals an empty one.
    QTest::addRow("empty") << ""
                           << " " << true;
}

void TestEinheiten::gleiche_einheit() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QTEST(zelvo::gleiche_einheit(a, b), "gleich");
}

QTEST_APPLESS_MAIN(TestEinheiten)
#include "test_einheiten.moc"
