/*
 * Checks how allergens and additives travel between text and 16-bit sets. The expected sets are
 * built by small helpers from letters and numbers, so a row reads like the text it is about.
 * Reading gives an empty optional for text it refuses and a set of 0 for text that names nothing,
 * and the rows keep these two apart. Writing is checked for each list alone, for both together and
 * with names, and the last test sends sets through writing and reading again.
 */
#include "kennzeichnung.h"

#include <QTest>
#include <iterator>
#include <optional>

using namespace zelvo;

namespace {

// The bit of a letter or number as the lists hold them, counted here from the lists.
quint16 bit_des_buchstabens(char16_t buchstabe) {
    // The place in the list is the bit: A comes first and gives 1, C is third and gives 4, G is
    // seventh and gives 64.
    for (std::size_t i = 0; i < std::size(ALLERGENE); ++i)
        if (ALLERGENE[i].buchstabe == buchstabe)
            return static_cast<quint16>(1u << i);
    // A letter that is not in the list adds no bit, so a mistyped letter in an expected set simply
    // goes missing from it.
    return 0;
}

// Joins the bits with or, so order and repetition do not matter: A, C and G give 1 + 4 + 64 = 69
// in any order.
quint16 bits(std::initializer_list<char16_t> buchstaben) {
    quint16 b = 0;
    for (const char16_t c : buchstaben)
        b |= bit_des_buchstabens(c);
    return b;
}

// Additive numbers start at 1 and bits at 0, hence the shift by n - 1: 1 and 12 give 1 + 2048 =
// 2049. A 0 in the list would be a shift by -1, which is undefined.
quint16 nummern(std::initializer_list<int> liste) {
    quint16 b = 0;
    for (const int n : liste)
        b |= static_cast<quint16>(1u << (n - 1));
    return b;
}

} // namespace

class TestKennzeichnung : public QObject {
    Q_OBJECT

private slots:
    void listen_der_lebensmittelkennzeichnung();
    void lies_allergene_data();
    void lies_allergene();
    void lies_zusatzstoffe_data();
    void lies_zusatzstoffe();
    void texte_data();
    void texte();
    void jede_menge_liest_sich_zurueck();
};

// Pins the order of both lists, since the place of an entry decides its bit: an entry put in the
// middle would change what the sets after it mean.
void TestKennzeichnung::listen_der_lebensmittelkennzeichnung() {
    // The letters German menus use (no I, J, K, Q), and twelve numbered additives; a set of
    // either fits its 16 bits.
    QString buchstaben;
    for (const Allergen& a : ALLERGENE)
        buchstaben += QChar(a.buchstabe);
    QCOMPARE(buchstaben, u"ABCDEFGHLMNOPR"_qs);
    QCOMPARE(ALLERGENE[6].name, u"Milch/Laktose");
    QCOMPARE(ALLERGENE[11].name, u"Schwefeldioxid/Sulfite");
    // Each number has to be its index plus 1, which nummern() relies on when it shifts without
    // looking at the list.
    for (std::size_t i = 0; i < std::size(ZUSATZSTOFFE); ++i)
        QCOMPARE(ZUSATZSTOFFE[i].nummer, int(i + 1));
    QCOMPARE(std::size(ZUSATZSTOFFE), std::size_t(12));
    QCOMPARE(ZUSATZSTOFFE[4].name, u"geschwefelt");
    QCOMPARE(ZUSATZSTOFFE[9].name, u"enthält eine Phenylalaninquelle");
}

void TestKennzeichnung::lies_allergene_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<quint16>>("erwartet");
    // Stands for refused text. It differs from a set of 0, which is a valid answer meaning that
    // there is nothing to declare.
    const std::optional<quint16> nichts;
    QTest::addRow("commas and spaces, lower case")
        << "a,c g" << std::optional(bits({'A', 'C', 'G'}));
    QTest::addRow("as the file stores them") << "A, C, G" << std::optional(bits({'A', 'C', 'G'}));
    QTest::addRow("any order, twice is once") << "R  A r" << std::optional(bits({'A', 'R'}));
    QTest::addRow("the last letter") << "R" << std::optional(bits({'R'}));
    QTest::addRow("tabs and a trailing comma") << "\tL,\tM," << std::optional(bits({'L', 'M'}));
    QTest::addRow("empty is none") << "" << std::optional(quint16(0));
    // Separators with nothing between them are skipped, so a text of only commas and blanks names
    // nothing and is not an error.
    QTest::addRow("blanks are none") << " , " << std::optional(quint16(0));
    QTest::addRow("a letter not in the list") << "Z" << nichts;
    // One bad letter refuses the whole text: the A before it is not returned, so no half-read set
    // can pass for a full one.
    QTest::addRow("a letter skipped by the list") << "A, I" << nichts;
    QTest::addRow("a letter with a number") << "A1" << nichts;
    QTest::addRow("two letters run together") << "AC" << nichts;
    QTest::addRow("a separator it does not know") << "A;C" << nichts;
    QTest::addRow("a number") << "1" << nichts;
}

void TestKennzeichnung::lies_allergene() {
    QFETCH(QString, text);
    QTEST(zelvo::lies_allergene(text), "erwartet");
}

void TestKennzeichnung::lies_zusatzstoffe_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<quint16>>("erwartet");
    const std::optional<quint16> nichts;
    QTest::addRow("comma and space") << "1, 12" << std::optional(nummern({1, 12}));
    QTest::addRow("spaces, any order") << "5 2  9" << std::optional(nummern({2, 5, 9}));
    QTest::addRow("every one") << "1,2,3,4,5,6,7,8,9,10,11,12"
                               << std::optional(nummern({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    QTest::addRow("empty is none") << "" << std::optional(quint16(0));
    // The list ends at 12, so 13 is refused although a 16-bit set would have room for it.
    QTest::addRow("13 is no additive") << "13" << nichts;
    QTest::addRow("0 is no additive") << "0" << nichts;
    // Only plain digits count: a sign is refused even where the number behind it is in the list.
    QTest::addRow("a signed number") << "+1" << nichts;
    QTest::addRow("a negative number") << "-1" << nichts;
    QTest::addRow("a decimal") << "1.5" << nichts;
    QTest::addRow("a letter") << "1, A" << nichts;
    QTest::addRow("a letter with a number") << "A1" << nichts;
}

void TestKennzeichnung::lies_zusatzstoffe() {
    QFETCH(QString, text);
    QTEST(zelvo::lies_zusatzstoffe(text), "erwartet");
}

void TestKennzeichnung::texte_data() {
    QTest::addColumn<Kennzeichen>("k");
    QTest::addColumn<QString>("allergene");
    QTest::addColumn<QString>("zusatzstoffe");
    QTest::addColumn<QString>("beide");
    QTest::addColumn<QString>("namen");
    // Four empty texts: with nothing to declare there is no separator left over either.
    QTest::addRow("none") << Kennzeichen{} << ""
                          << ""
                          << ""
                          << "";
    QTest::addRow("allergens only, in the list's order")
        << Kennzeichen{bits({'G', 'A', 'C'}), 0} << "A, C, G"
        << ""
        << "A, C, G"
        << "A Gluten\nC Eier\nG Milch/Laktose";
    QTest::addRow("additives only") << Kennzeichen{0, nummern({5, 1})} << ""
                                    << "1, 5"
                                    << "1, 5"
                                    << "1 mit Farbstoff\n5 geschwefelt";
    // The numbers go in as 12, 10 and come out as 10, 12, because a set has no order of its own
    // and is written in the order of its list.
    QTest::addRow("both, as a menu prints them")
        << Kennzeichen{bits({'C', 'R'}), nummern({12, 10})} << "C, R"
        << "10, 12"
        << "C, R · 10, 12"
        << "C Eier\nR Weichtiere\n10 enthält eine Phenylalaninquelle\n12 chininhaltig";
}

void TestKennzeichnung::texte() {
    QFETCH(Kennzeichen, k);
    QTEST(allergene_text(k.allergene), "allergene");
    QTEST(zusatzstoffe_text(k.zusatzstoffe), "zusatzstoffe");
    QTEST(kennzeichen_text(k), "beide");
    QTEST(kennzeichen_namen(k), "namen");
}

void TestKennzeichnung::jede_menge_liest_sich_zurueck() {
    // What the file stores is what it reads back, for every letter and number alone and for
    // all of them.
    for (std::size_t i = 0; i <= std::size(ALLERGENE); ++i) {
        // Every step but the last takes a single bit. The last, with i equal to the size, takes
        // all bits below it: 14 letters give 16384 - 1 = 16383.
        const quint16 menge = i < std::size(ALLERGENE) ? quint16(1u << i) : quint16((1u << i) - 1);
        QCOMPARE(zelvo::lies_allergene(allergene_text(menge)), std::optional(menge));
    }
    for (std::size_t i = 0; i <= std::size(ZUSATZSTOFFE); ++i) {
        // The same for the additives, where the full set is 4096 - 1 = 4095.
        const quint16 menge =
            i < std::size(ZUSATZSTOFFE) ? quint16(1u << i) : quint16((1u << i) - 1);
        QCOMPARE(zelvo::lies_zusatzstoffe(zusatzstoffe_text(menge)), std::optional(menge));
    }
}

QTEST_GUILESS_MAIN(TestKennzeichnung)
#include "test_kennzeichnung.moc"
