/*
 * Checks the receipt parser: which lines of a text become a Position, and with which name, price,
 * quantity, unit and unit price. Most checks are table-driven: a _data slot fills a table, and the
 * slot it is named after runs once per row, feeds the text to parse_positionen and compares the
 * fields. The table BEISPIEL serves twice, line by line and joined into one text. A separate check
 * runs random texts through the matchers BETRAG, EINHEIT and MENGE and through the expressions in
 * orakel, and demands equal results.
 */
#include "beleg_muster_orakel.h"
#include "beleg_parser.h"
#include "beleg_parser_muster.h"
#include "text.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <limits>
#include <optional>

using namespace zelvo;

namespace {

// Exact, and readable when it differs.
QString zahl(double x) {
    // Seventeen significant digits tell any two different finite doubles apart. Comparing these
    // strings is therefore exact, whereas QCOMPARE on two doubles accepts a small relative
    // difference.
    return QString::number(x, 'g', 17);
}

// One input line with its expected result. Where name is nullptr the remaining fields are fillers,
// since zeile() returns before it compares them.
struct Beispielzeile {
    const char16_t* zeile;
    const char16_t* name; // nullptr: the line is skipped
    double preis;
    std::optional<double> menge;
    // nullptr means that no unit is expected. It can stand beside a missing quantity, and a unit
    // can also be expected without a quantity, as for the line with "Packung 10".
    const char16_t* einheit;
    // Price divided by quantity, rounded to four decimals: 8.99 / 0.75 = 11.98666... gives
    // 11.9867. Without a quantity it equals the price.
    double einzelpreis;
};

// A whole invoice: every line and what becomes of it.
const Beispielzeile BEISPIEL[] = {
    {u"Großmarkt", nullptr, 0, {}, nullptr, 0},
    {u"Rechnung Nr. 118", nullptr, 0, {}, nullptr, 0},
    {u"Datum: 12.03.24", nullptr, 0, {}, nullptr, 0},
    {u"Rinderhack 2,5 kg 22,25", u"Rinderhack", 22.25, 2.5, u"kg", 8.9},
    {u"Cheddar gerieben 1 kg x 11,50 €", u"Cheddar gerieben", 11.5, 1, u"kg", 11.5},
    {u"Burger-Bun 24 Stk 8,40", u"Burger-Bun", 8.4, 24, u"Stück", 0.35},
    {u"Rotwein Bordeaux 0,75 l 8,99", u"Rotwein Bordeau", 8.99, 0.75, u"l", 11.9867},
    {u"Kräutermix 3,49", u"Kräutermi", 3.49, {}, nullptr, 3.49},
    {u"Eier Packung 10 3,29", u"Eier Packung 10", 3.29, {}, u"Packung", 3.29},
    {u"Rapsöl Kanister 15,99", u"Rapsöl Kanister", 15.99, {}, nullptr, 15.99},
    {u"Schweineseite 2 kg 12,50", nullptr, 0, {}, nullptr, 0},
    {u"Mehl 1.5 kg 3,00", u"Mehl 1", 3, 5, u"kg", 0.6},
    {u"*Tomaten* 1.234,56", u"Tomaten", 1234.56, {}, nullptr, 1234.56},
    {u"Bier 0,5l Dose 0,89", u"Bier Dose", 0.89, 0.5, u"l", 1.78},
    {u"Artikel 815 12,345", nullptr, 0, {}, nullptr, 0},
    {u"12 34 5,00", nullptr, 0, {}, nullptr, 0},
    {u"Leergut -5,00", u"Leergut", 5, {}, nullptr, 5},
    {u"Ab 0,00", nullptr, 0, {}, nullptr, 0},
    {u"Zwischensumme 85,37", nullptr, 0, {}, nullptr, 0},
    {u"MwSt 7% 5,98", nullptr, 0, {}, nullptr, 0},
    {u"Gesamt 91,35", nullptr, 0, {}, nullptr, 0},
};

// Keeps nullptr apart from an empty text: the result is then a null QString, which zeile() takes
// as "no position expected".
QString text_von(const char16_t* s) {
    return s ? QString::fromUtf16(s) : QString();
}

// Tokens that reach every branch of the three patterns: digits of several kinds, the
// separators, white space, the letters of the unit words and their case variants, other
// word and non-word characters, characters outside the Basic Multilingual Plane.
const QStringList BAUSTEINE = {
    u"1"_qs,      u"0"_qs,       u"7"_qs,       u"１"_qs,    u"𝟏"_qs,      u","_qs,  u","_qs,
    u"."_qs,      u"."_qs,       u" "_qs,       u" "_qs,     u"\u00A0"_qs, u"\t"_qs, u"\u3000"_qs,
    u"k"_qs,      u"K"_qs,       u"\u212A"_qs,  u"g"_qs,     u"G"_qs,      u"l"_qs,  u"m"_qs,
    u"s"_qs,      u"S"_qs,       u"ſ"_qs,       u"t"_qs,     u"ü"_qs,      u"Ü"_qs,  u"u"_qs,
    u"e"_qs,      u"c"_qs,       u"p"_qs,       u"o"_qs,     u"r"_qs,      u"i"_qs,  u"ı"_qs,
    u"İ"_qs,      u"n"_qs,       u"d"_qs,       u"a"_qs,     u"x"_qs,      u"_"_qs,  u"é"_qs,
    u"²"_qs,      u"\u0301"_qs,  u"🍅"_qs,       u"𝐀"_qs,     u"-"_qs,      u"kg"_qs, u"stück"_qs,
    u"stueck"_qs, u"packung"_qs, u"portion"_qs, u"dose"_qs,  u"pkg"_qs,    u"ml"_qs, u"stk"_qs,
    u"123"_qs,    u".456"_qs,    u",78"_qs,     u"1.234"_qs,
};

// Few tokens, so that numbers, separators and units meet often.
const QStringList DICHT = {u"1"_qs, u"２"_qs, u","_qs,  u"."_qs, u" "_qs, u"kg"_qs,
                           u"g"_qs, u"St"_qs, u"ſt"_qs, u"x"_qs, u"0"_qs, u"\u00A0"_qs};

} // namespace

// Qt Test calls the private slots in the order of their declaration. A slot without a _data
// partner runs once. A new check has to be declared here as a private slot, or it never runs.
class TestBelegParser : public QObject {
    Q_OBJECT

private slots:
    void zeile_data();
    void zeile();
    void beispiel_als_ein_text();
    void zeilenumbrueche_data();
    void zeilenumbrueche();
    void muster_wie_regex_engine();
    void ist_summenzeile_data();
    void ist_summenzeile();
    void wie_eine_kueche_liest_data();
    void wie_eine_kueche_liest();
};

// The columns are filled by position, so the values of each row must be streamed in exactly this
// order and with exactly these types; Qt Test aborts on a type mismatch.
void TestBelegParser::zeile_data() {
    QTest::addColumn<QString>("zeile");
    QTest::addColumn<QString>("name"); // null: no position
    QTest::addColumn<double>("preis");
    QTest::addColumn<QVariant>("menge");   // invalid: absent
    QTest::addColumn<QVariant>("einheit"); // invalid: absent
    QTest::addColumn<double>("einzelpreis");

    // The line goes in as an argument of the format, not as the format itself, because "MwSt 7%
    // 5,98" contains a percent sign that would be read as a conversion.
    for (const Beispielzeile& b : BEISPIEL)
        QTest::addRow("invoice: %s", qPrintable(text_von(b.zeile)))
            << text_von(b.zeile) << text_von(b.name) << b.preis
            << (b.menge ? QVariant(*b.menge) : QVariant())
            << (b.einheit ? QVariant(text_von(b.einheit)) : QVariant()) << b.einzelpreis;

    // A default-constructed QVariant is invalid and stands for an absent quantity or unit. The
    // null QString below it stands for a line that yields no position.
    const QVariant ohne;
    const QString keine;
    // The double parameters also convert literals such as 3 or 0; streamed directly, an int would
    // not fit a column of type double.
    auto reihe = [](const char* tag, const QString& z, const QString& name, double preis,
                    const QVariant& menge, const QVariant& einheit, double einzelpreis) {
        QTest::newRow(tag) << z << name << preis << menge << einheit << einzelpreis;
    };
    // Only the line matters here. The zeros and absent values merely fill the columns, as every
    // row needs a value for each.
    auto nichts = [&](const char* tag, const QString& z) {
        reihe(tag, z, keine, 0, ohne, ohne, 0);
    };

    // Amounts
    reihe("grouped amount", u"Zucker 1.234.567,89"_qs, u"Zucker"_qs, 1234567.89, ohne, ohne,
          1234567.89);
    // "34" has two digits and is no group of three, so 12.34,56 is not one amount. The match is
    // 34,56; the full stop left at the end of "Zucker 12." is trimmed.
    reihe("short group starts after the full stop", u"Zucker 12.34,56"_qs, u"Zucker 12"_qs, 34.56,
          ohne, ohne, 34.56);
    // 234.567,89 would be well formed, but a digit stands in front of it. An amount may not begin
    // inside a run of digits, so the match starts at 567,89.
    reihe("long integer part starts after the full stop", u"Zucker 1234.567,89"_qs,
          u"Zucker 1234"_qs, 567.89, ohne, ohne, 567.89);
    // Four digits after a full stop are no group, yet an integer part without groups may be longer
    // than three digits: 5678,90 is the amount and 1.234 stays in the name.
    reihe("groups running into a longer run", u"Zucker 1.234.5678,90"_qs, u"Zucker 1.234"_qs,
          5678.9, ohne, ohne, 5678.9);
    // 1,23 is followed by another digit and so is no amount; 234,56 is. Unlike the full stop, the
    // comma stays at the end of the name.
    reihe("comma is not trimmed", u"Zucker 1,234,56"_qs, u"Zucker 1,"_qs, 234.56, ohne, ohne,
          234.56);
    reihe("letters after the amount", u"Zucker 12,50EUR"_qs, u"Zucker"_qs, 12.5, ohne, ohne, 12.5);
    reihe("amount right after a word", u"Tomaten2,99"_qs, u"Tomaten"_qs, 2.99, ohne, ohne, 2.99);
    nichts("three decimals", u"Zucker 12,345"_qs);
    nichts("one decimal", u"Zucker 12,5"_qs);
    // An earlier amount is left in the name as plain text, because there is no quantity that could
    // make it a unit price.
    reihe("last amount wins", u"Tomaten 12,50 3,00"_qs, u"Tomaten 12,50"_qs, 3, ohne, ohne, 3);
    reihe("last amount wins after a non-amount", u"Tomaten 12,345 2,99"_qs, u"Tomaten 12,345"_qs,
          2.99, ohne, ohne, 2.99);
    reihe("full-width digits", u"Tomaten １２,５０"_qs, u"Tomaten"_qs, 12.5, ohne, ohne, 12.5);
    reihe("full-width quantity", u"Mehl ２ kg ３,００"_qs, u"Mehl"_qs, 3, 2.0, u"kg"_qs, 1.5);
    // Each of these digits takes two UTF-16 units, so the matcher and the conversion to a number
    // both have to read whole code points.
    reihe("digits outside the BMP", u"Tomaten 𝟏,𝟓𝟎"_qs, u"Tomaten"_qs, 1.5, ohne, ohne, 1.5);
    // "Leergut -5,00" alone is a position with price 5, as the invoice table shows. Here it is the
    // word in front that makes the line drop out.
    nichts("minus sign is ignored, skip word still counts", u"Gutschrift Leergut -5,00"_qs);

    // Lengths count code points
    nichts("two letters are too short", u"Öl"_qs);
    reihe("two-letter name", u"Öl 1,00"_qs, u"Öl"_qs, 1, ohne, ohne, 1);
    nichts("one-letter name", u"Ö 1,00"_qs);
    // The emoji has a QString size of 2 and would pass a minimum of two if UTF-16 units were
    // counted. As one code point it is too short, while two emoji in the next row are enough.
    nichts("one emoji is one character", u"🍅 1,00"_qs);
    reihe("two emoji are a name", u"🍅🍅 1,00"_qs, u"🍅🍅"_qs, 1, ohne, ohne, 1);
    reihe("line trimmed of every white space", u" \u3000Tomaten 2,99\u00A0\u2029"_qs, u"Tomaten"_qs,
          2.99, ohne, ohne, 2.99);

    // Trim sets, white space in the name
    nichts("small x trimmed at the start", u"xy 1,00"_qs);
    // The small x is trimmed at both ends: "xy" shrinks to "y", which is too short, and
    // "Kräutermix" in the invoice loses its last letter. The capital letter is not in the set.
    reihe("capital X stays", u"Tomaten X 1,00"_qs, u"Tomaten X"_qs, 1, ohne, ohne, 1);
    reihe("multiplication sign", u"Tomaten ×2 × 1,00"_qs, u"Tomaten ×2"_qs, 1, ohne, ohne, 1);
    // Two trims are at work. The first, on the part before the amount, removes the last bar; the
    // second, after "5 kg" is cut out, does not know the bar, so the one after "Tomaten" remains.
    // 2.99 / 5 = 0.598.
    reihe("vertical bar kept by the second trim", u"Tomaten | 5 kg | 2,99"_qs, u"Tomaten |"_qs,
          2.99, 5.0, u"kg"_qs, 0.598);
    reihe("tab kept by the second trim", u"Tomaten\t5 kg\t2,99"_qs, u"Tomaten\t"_qs, 2.99, 5.0,
          u"kg"_qs, 0.598);
    reihe("tabs in front of the amount", u"Tomaten\t\t2,99"_qs, u"Tomaten"_qs, 2.99, ohne, ohne,
          2.99);
    // The no-break space counts as white space when the whole line is trimmed, but it is not among
    // the characters trimmed from a name.
    reihe("no-break space is no trim character", u"Tomaten\u00A02,99"_qs, u"Tomaten\u00A0"_qs, 2.99,
          ohne, ohne, 2.99);
    // A unit without a quantity is reported but not cut out of the name. One white-space character
    // between words is kept as it is.
    reihe("single em space stays", u"Bier\u2003Dose 0,89"_qs, u"Bier\u2003Dose"_qs, 0.89, ohne,
          u"Dose"_qs, 0.89);
    // Cutting out "0,5l" leaves a space, an em space and a space in a row, which collapse into one
    // space. The unit comes from the quantity, l, and not from the later "Dose".
    reihe("white-space run becomes one space", u"Bier 0,5l\u2003 Dose 0,89"_qs, u"Bier Dose"_qs,
          0.89, 0.5, u"l"_qs, 1.78);
    nichts("superscript and circled digits are digits", u"² ① 1,00"_qs);
    // A name made only of digits and spaces is rejected, as in the row above. The circled ten is a
    // number but no digit, so it may form a name.
    reihe("circled ten is no digit", u"⑩⑩ 1,00"_qs, u"⑩⑩"_qs, 1, ohne, ohne, 1);

    // Skip words
    nichts("skip word upper case", u"MWST 1,00"_qs);
    nichts("skip word inside a word", u"Kundenkarte 1,00"_qs);
    // Skip words are searched in the lower-cased line, and the Kelvin sign lower-cases to a plain
    // k.
    nichts("Kelvin sign lower-cases to k", u"\u212Aundenkarte 1,00"_qs);
    // Lower-casing gives an i followed by a combining dot, so the letters "iban" no longer stand
    // side by side and the line is kept.
    reihe("dotted capital I lower-cases to i and a dot", u"İBAN DE 3,00"_qs, u"İBAN DE"_qs, 3, ohne,
          ohne, 3);

    // Units and quantities
    reihe("unit upper case", u"Gurke 2 STÜCK 1,58"_qs, u"Gurke"_qs, 1.58, 2.0, u"Stück"_qs, 0.79);
    reihe("unit mixed case", u"Gurke 2 StÜcK 1,58"_qs, u"Gurke"_qs, 1.58, 2.0, u"Stück"_qs, 0.79);
    reihe("unit spelt ue", u"Gurke 2 Stueck 1,58"_qs, u"Gurke"_qs, 1.58, 2.0, u"Stück"_qs, 0.79);
    reihe("capital L with decimal comma", u"Milch 1,5 L 1,19"_qs, u"Milch"_qs, 1.19, 1.5, u"l"_qs,
          0.7933);
    reihe("Kelvin sign matches k", u"Mehl 5 \u212Ag 3,00"_qs, u"Mehl"_qs, 3, 5.0, u"kg"_qs, 0.6);
    // The pattern ignores case in the Unicode sense, where ſ equals s, but the unit is looked up
    // in lower case, where ſ stays ſ. The quantity is still taken and cut out: 2 / 10 = 0.2,
    // without a unit.
    reihe("long s matches but maps to no unit", u"Eier 10 ſt 2,00"_qs, u"Eier"_qs, 2, 10.0, ohne,
          0.2);
    reihe("dotted capital I matches but maps to no unit", u"Reis 2 PORTİON 3,00"_qs, u"Reis"_qs, 3,
          2.0, ohne, 1.5);
    reihe("dotless i matches but maps to no unit", u"Reis 2 portıon 3,00"_qs, u"Reis"_qs, 3, 2.0,
          ohne, 1.5);
    // The unit is also searched after the amount, but a quantity is not. With nothing to divide
    // by, the unit price is the price.
    reihe("unit after the amount gives only the unit", u"Tomaten 12,99 €/kg"_qs, u"Tomaten"_qs,
          12.99, ohne, u"kg"_qs, 12.99);
    // 9 and k are both word characters, so no word begins at "kg".
    reihe("unit glued to the amount is no word", u"Tomaten 12,99kg"_qs, u"Tomaten"_qs, 12.99, ohne,
          ohne, 12.99);
    reihe("Dosen is no unit", u"Bohnen 3 Dosen 2,97"_qs, u"Bohnen 3 Dosen"_qs, 2.97, ohne, ohne,
          2.97);
    reihe("Portionen is no unit", u"Pommes 3 Portionen 7,50"_qs, u"Pommes 3 Portionen"_qs, 7.5,
          ohne, ohne, 7.5);
    reihe("a can is a pack of its own", u"Mais 3 Dose 2,97"_qs, u"Mais"_qs, 2.97, 3.0, u"Dose"_qs,
          0.99);
    reihe("a carton", u"Tomaten passiert 2 Karton 29,88"_qs, u"Tomaten passiert"_qs, 29.88, 2.0,
          u"Karton"_qs, 14.94);
    reihe("a bunch", u"Petersilie 5 Bund 4,50"_qs, u"Petersilie"_qs, 4.5, 5.0, u"Bund"_qs, 0.9);
    // The match ends before the full stop, which is then trimmed from the end of the name.
    reihe("St. is a unit", u"Salat 2 St. 0,99"_qs, u"Salat"_qs, 0.99, 2.0, u"Stück"_qs, 0.495);
    // The letter is a surrogate pair. Only when read as one code point is it a word character that
    // keeps "kg" from ending there.
    reihe("letter after the unit outside the BMP", u"Mehl 5 kg𝐀 2,00"_qs, u"Mehl 5 kg𝐀"_qs, 2, ohne,
          ohne, 2);
    reihe("quantity inside a word", u"A12kg Mehl 2,00"_qs, u"A Mehl"_qs, 2, 12.0, u"kg"_qs, 0.1667);
    // The quantity is searched in the text before the amount only. There "kg" stands at the very
    // end, so the digit 2 behind it does not count.
    reihe("end of the part before the amount ends the unit", u"Tomaten 5 kg2,99"_qs, u"Tomaten"_qs,
          2.99, 5.0, u"kg"_qs, 0.598);
    // 1,2 has no unit behind it, so the search goes on and finds 2,3 kg, reusing the 2. 3 / 2.3 =
    // 1.30434... gives 1.3043.
    reihe("decimals of one number begin the next", u"Mehl 1,2,3 kg 3,00"_qs, u"Mehl 1,"_qs, 3, 2.3,
          u"kg"_qs, 1.3043);
    reihe("no-break space between number and unit", u"Mehl 5\u00A0kg 3,00"_qs, u"Mehl"_qs, 3, 5.0,
          u"kg"_qs, 0.6);
    // A quantity of 0 is kept as a value, but nothing is divided by it: the unit price falls back
    // to the price.
    reihe("quantity 0", u"Hack 0 kg 4,00"_qs, u"Hack"_qs, 4, 0.0, u"kg"_qs, 4);
    // 8.25 / 8 = 1.03125 is exact in binary, a true tie at the fourth decimal. Rounding half to
    // even gives 1.0312, rounding half up would give 1.0313.
    reihe("half goes to even", u"Kaffee 8 kg 8,25"_qs, u"Kaffee"_qs, 8.25, 8.0, u"kg"_qs, 1.0312);
    reihe("tiny unit price is 0", u"Salz 100000 kg 0,01"_qs, u"Salz"_qs, 0.01, 100000.0, u"kg"_qs,
          0);

    // Grams and millilitres are counted in kilograms and litres
    reihe("grams", u"Butter 250 g 2,49"_qs, u"Butter"_qs, 2.49, 0.25, u"kg"_qs, 9.96);
    reihe("millilitres", u"Sahne 200 ml 0,99"_qs, u"Sahne"_qs, 0.99, 0.2, u"l"_qs, 4.95);
    reihe("capital G", u"Hefe 42 G 0,25"_qs, u"Hefe"_qs, 0.25, 0.042, u"kg"_qs, 5.9524);
    reihe("grams with decimals", u"Vanille 2,5 g 4,00"_qs, u"Vanille"_qs, 4, 0.0025, u"kg"_qs,
          1600);
    reihe("gram unit without quantity", u"Safran 3,99 €/g"_qs, u"Safran"_qs, 3.99, ohne, u"kg"_qs,
          3.99);
}

void TestBelegParser::zeile() {
    QFETCH(QString, zeile);
    QFETCH(QString, name);
    QFETCH(QVariant, menge);
    QFETCH(QVariant, einheit);
    QFETCH(double, preis);
    QFETCH(double, einzelpreis);

    const QList<Position> positionen = parse_positionen(zeile);
    // Must be isNull() and not isEmpty(): null is the marker for a skipped line.
    if (name.isNull()) {
        QVERIFY(positionen.isEmpty());
        return;
    }
    // QCOMPARE leaves the function on failure, so front() below is never called on an empty list.
    QCOMPARE(positionen.size(), qsizetype(1));
    const Position& p = positionen.front();
    QCOMPARE(p.rohtext, getrimmt(zeile));
    QCOMPARE(p.name, name);
    QCOMPARE(zahl(p.preis), zahl(preis));
    // Presence is compared first; after that, a value in the position implies one in the row, and
    // the values can be compared.
    QCOMPARE(p.menge.has_value(), menge.isValid());
    if (p.menge)
        QCOMPARE(zahl(*p.menge), zahl(menge.toDouble()));
    QCOMPARE(p.einheit.has_value(), einheit.isValid());
    if (p.einheit)
        QCOMPARE(*p.einheit, einheit.toString());
    QCOMPARE(zahl(p.einzelpreis()), zahl(einzelpreis));
}

void TestBelegParser::beispiel_als_ein_text() {
    QStringList zeilen;
    // The pointers refer to elements of the constant table BEISPIEL, which outlives this function.
    QList<const Beispielzeile*> erwartet;
    for (const Beispielzeile& b : BEISPIEL) {
        zeilen << text_von(b.zeile);
        if (b.name)
            erwartet << &b;
    }
    const QList<Position> positionen = parse_positionen(zeilen.join(u'\n'));
    // The literal guards against a table that changes unnoticed; it must be adapted when rows with
    // a name are added or removed. The next comparison makes indexing erwartet with i valid.
    QCOMPARE(positionen.size(), qsizetype(11));
    QCOMPARE(positionen.size(), erwartet.size());
    for (qsizetype i = 0; i < positionen.size(); ++i) {
        // Compared without trimming, which works because no line in BEISPIEL has white space at
        // its ends.
        QCOMPARE(positionen[i].rohtext, text_von(erwartet[i]->zeile));
        QCOMPARE(positionen[i].name, text_von(erwartet[i]->name));
        QCOMPARE(zahl(positionen[i].einzelpreis()), zahl(erwartet[i]->einzelpreis));
    }
}

void TestBelegParser::zeilenumbrueche_data() {
    QTest::addColumn<QString>("trenner");
    QTest::addColumn<QStringList>("namen");
    const QStringList zwei = {u"Mehl"_qs, u"Eier"_qs};
    QTest::addRow("line feed") << u"\n"_qs << zwei;
    QTest::addRow("carriage return and line feed") << u"\r\n"_qs << zwei;
    QTest::addRow("carriage return") << u"\r"_qs << zwei;
    QTest::addRow("line tabulation") << u"\v"_qs << zwei;
    QTest::addRow("form feed") << u"\f"_qs << zwei;
    QTest::addRow("U+001C") << u"\u001C"_qs << zwei;
    QTest::addRow("U+001D") << u"\u001D"_qs << zwei;
    QTest::addRow("U+001E") << u"\u001E"_qs << zwei;
    QTest::addRow("next line") << u"\u0085"_qs << zwei;
    QTest::addRow("line separator") << u"\u2028"_qs << zwei;
    QTest::addRow("paragraph separator") << u"\u2029"_qs << zwei;
    // The text stays one line, so the last amount, 2,00, is the price. What stands before it,
    // including 1,00 and the single separator, becomes the name.
    QTest::addRow("U+001F is white space, no break")
        << u"\u001F"_qs << QStringList{u"Mehl 1,00\u001FEier"_qs};
}

void TestBelegParser::zeilenumbrueche() {
    QFETCH(QString, trenner);
    QFETCH(QStringList, namen);
    // A final break adds no line.
    const QString text = u"Mehl 1,00"_qs + trenner + u"Eier 2,00"_qs + trenner;
    QStringList ist;
    for (const Position& p : parse_positionen(text))
        ist << p.name;
    QCOMPARE(ist, namen);
}

// The hand-written matchers against a backtracking engine, on many short texts built
// from the characters that matter. Any difference in a match or a group is a fault.
void TestBelegParser::muster_wie_regex_engine() {
    // The fixed seed yields the same texts on every run, so a difference can be reproduced.
    // Changing the token lists or the order of the draws changes the texts.
    QRandomGenerator zufall(20241220);
    for (int runde = 0; runde < 30000; ++runde) {
        // Even rounds draw from the short list, odd ones from the long list.
        const QStringList& bausteine = runde % 2 ? BAUSTEINE : DICHT;
        QString text;
        // The upper bound is exclusive: 0 to 15 tokens are joined, so the empty text occurs too.
        const int teile = static_cast<int>(zufall.bounded(16));
        for (int i = 0; i < teile; ++i)
            text += bausteine[zufall.bounded(bausteine.size())];
        // QVERIFY reports only its expression, so this prints the text and both results first. It
        // returns a bool because a QVERIFY inside the lambda would leave only the lambda, not the
        // test.
        auto gleich = [&](const QStringList& hand, const QStringList& engine, const char* was) {
            if (hand == engine)
                return true;
            qWarning().noquote() << was << "in" << text << ":" << hand << "instead of" << engine;
            return false;
        };
        QVERIFY(
            gleich(orakel::alle(BETRAG, text, 2), orakel::alle(orakel::betrag(), text), "BETRAG"));
        QVERIFY(gleich(orakel::alle(EINHEIT, text, 1), orakel::alle(orakel::einheit(), text),
                       "EINHEIT"));
        QVERIFY(gleich(orakel::alle(MENGE, text, 2), orakel::alle(orakel::menge(), text), "MENGE"));
    }
}

void TestBelegParser::ist_summenzeile_data() {
    QTest::addColumn<QString>("low");
    QTest::addColumn<bool>("summe");
    QTest::addRow("inside a word") << u"mindesthaltbarkeitsdatum 1,00"_qs << true;
    QTest::addRow("last word at the end") << u"ust-id: endbetrag"_qs << true;
    QTest::addRow("broken up") << u"zwi schen"_qs << false;
    QTest::addRow("only lower case counts") << u"SUMME"_qs << false;
    QTest::addRow("empty") << QString() << false;
}

void TestBelegParser::ist_summenzeile() {
    QFETCH(QString, low);
    // The qualification is needed: inside this class the plain name finds the test slot of the
    // same name, which hides the parser's function.
    QTEST(zelvo::ist_summenzeile(low), "summe");
}

// These rows cover layouts with an article number, a printed unit price or the quantity in front.
// The last column says whether quantity times printed unit price misses the amount.
void TestBelegParser::wie_eine_kueche_liest_data() {
    QTest::addColumn<QString>("zeile");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("artikelnummer");
    QTest::addColumn<QVariant>("menge");   // invalid: absent
    QTest::addColumn<QVariant>("einheit"); // invalid: absent
    QTest::addColumn<double>("einzelpreis");
    QTest::addColumn<bool>("unstimmig");
    const QVariant ohne;

    // Article numbers
    QTest::newRow("article number, two price columns")
        << u"600499  Brötchen  16 Stk  0,38  6,08"_qs << u"Brötchen"_qs << u"600499"_qs
        << QVariant(16.0) << QVariant(u"Stück"_qs) << 0.38 << false;
    QTest::newRow("article number with a dash")
        << u"4213-67 Rapsöl 10 l 2,25 22,50"_qs << u"Rapsöl"_qs << u"4213-67"_qs << QVariant(10.0)
        << QVariant(u"l"_qs) << 2.25 << false;
    // "815" is too short for an article number and stays in the name. With one amount only, the
    // unit price is computed: 22.50 / 10 = 2.25.
    QTest::newRow("three digits are no article number")
        << u"815 Rapsöl 10 l 22,50"_qs << u"815 Rapsöl"_qs << QString() << QVariant(10.0)
        << QVariant(u"l"_qs) << 2.25 << false;
    QTest::newRow("article number, one price column")
        << u"40137 Rinderhack 2,5 kg 22,25"_qs << u"Rinderhack"_qs << u"40137"_qs << QVariant(2.5)
        << QVariant(u"kg"_qs) << 8.9 << false;

    // The printed unit price
    QTest::newRow("two price columns without article number")
        << u"Lachsfilet 3,5 kg 24,90 87,15"_qs << u"Lachsfilet"_qs << QString() << QVariant(3.5)
        << QVariant(u"kg"_qs) << 24.9 << false;
    // 3.5 * 24.90 = 87.15, not 80.00. The printed unit price is kept instead of 80 / 3.5, and the
    // position is marked as inconsistent.
    QTest::newRow("printed unit price wins where the product misses")
        << u"Lachsfilet 3,5 kg 24,90 80,00"_qs << u"Lachsfilet"_qs << QString() << QVariant(3.5)
        << QVariant(u"kg"_qs) << 24.9 << true;
    // 8 * 1.0312 = 8.2496, which rounds to 8.25. The comparison has to be made in whole cents, or
    // this row would be marked.
    QTest::newRow("product rounded to the cent agrees")
        << u"Kaffee 8 kg 1,0312 8,25"_qs << u"Kaffee"_qs << QString() << QVariant(8.0)
        << QVariant(u"kg"_qs) << 1.0312 << false;
    QTest::newRow("without a quantity a second amount stays in the name")
        << u"Tomaten 12,50 3,00"_qs << u"Tomaten 12,50"_qs << QString() << ohne << ohne << 3.0
        << false;

    // Quantity first
    QTest::newRow("quantity and unit first, à price")
        << u"6 Stk Kabeljaufilet à 9,61 57,66"_qs << u"Kabeljaufilet"_qs << QString()
        << QVariant(6.0) << QVariant(u"Stück"_qs) << 9.61 << false;
    QTest::newRow("decimal quantity first")
        << u"2,5 kg Rinderhack à 8,90 22,25"_qs << u"Rinderhack"_qs << QString() << QVariant(2.5)
        << QVariant(u"kg"_qs) << 8.9 << false;
    // Count and pack size are multiplied: 2 packs of 1 l make 2 l.
    QTest::newRow("count times a pack, à per pack")
        << u"2 x Sahne 1 l à 1,79 3,58"_qs << u"Sahne"_qs << QString() << QVariant(2.0)
        << QVariant(u"l"_qs) << 1.79 << false;
    // 6 packs of 250 g make 1.5 kg. The printed 2.49 is per pack, so the unit price is derived
    // from the amount: 14.94 / 1.5 = 9.96 per kilogram.
    QTest::newRow("count times a pack of grams")
        << u"6 x Butter 250 g à 2,49 14,94"_qs << u"Butter"_qs << QString() << QVariant(1.5)
        << QVariant(u"kg"_qs) << 9.96 << false;
    QTest::newRow("count with a multiplication sign, no pack")
        << u"3× Zitronen à 0,29 0,87"_qs << u"Zitronen"_qs << QString() << QVariant(3.0)
        << QVariant(u"Stück"_qs) << 0.29 << false;
    // 12 * 0.33 = 3.96 confirms that the bare number is a count, and pieces are assumed as the
    // unit.
    QTest::newRow("bare count first where the product agrees")
        << u"12 Limetten à 0,33 3,96"_qs << u"Limetten"_qs << QString() << QVariant(12.0)
        << QVariant(u"Stück"_qs) << 0.33 << false;
    // 4711 * 0.33 is far from 3.96, so the number cannot be the count. The printed unit price is
    // still used, without a quantity.
    QTest::newRow("number first that is no count is the article number")
        << u"4711 Limetten à 0,33 3,96"_qs << u"Limetten"_qs << u"4711"_qs << ohne << ohne << 0.33
        << false;
    // 71 * 3.98 = 282.58 misses the amount, while 7 * 3.98 = 27.86 meets it. Only this product
    // justifies reading the final 1 as the litre sign.
    QTest::newRow("litre sign read as a one and run into the quantity")
        << u"71 Schlagsahne 30% à 3,98 27,86"_qs << u"Schlagsahne 30%"_qs << QString()
        << QVariant(7.0) << QVariant(u"l"_qs) << 3.98 << false;
    QTest::newRow("litre sign read as a dotless i")
        << u"8 ıl Olivenöl extra à 8,45 67,60"_qs << u"Olivenöl extra"_qs << QString()
        << QVariant(8.0) << QVariant(u"l"_qs) << 8.45 << false;
    QTest::newRow("quantity 1 with a litre sign misread on both sides")
        << u"ı1ı Vollmilch 3,5% à 1,15 1,15"_qs << u"Vollmilch 3,5%"_qs << QString()
        << QVariant(1.0) << QVariant(u"l"_qs) << 1.15 << false;
    // 11 * 0.33 = 3.63 already fits, so the number as printed takes precedence over reading it as
    // 1 l.
    QTest::newRow("a figure that makes the amount as it stands is no misreading")
        << u"11 Limetten à 0,33 3,63"_qs << u"Limetten"_qs << QString() << QVariant(11.0)
        << QVariant(u"Stück"_qs) << 0.33 << false;
    QTest::newRow("à with a euro sign")
        << u"4 Stk Eisbergsalat à 0,89 € 3,56"_qs << u"Eisbergsalat"_qs << QString()
        << QVariant(4.0) << QVariant(u"Stück"_qs) << 0.89 << false;
}

void TestBelegParser::wie_eine_kueche_liest() {
    QFETCH(QString, zeile);
    QFETCH(QString, name);
    QFETCH(QString, artikelnummer);
    QFETCH(QVariant, menge);
    QFETCH(QVariant, einheit);
    QFETCH(double, einzelpreis);
    QFETCH(bool, unstimmig);

    const QList<Position> positionen = parse_positionen(zeile);
    QCOMPARE(positionen.size(), qsizetype(1));
    const Position& p = positionen.front();
    QCOMPARE(p.name, name);
    // QString treats null and empty as equal here, so a row with QString() accepts either form of
    // "no article number".
    QCOMPARE(p.artikelnummer, artikelnummer);
    QCOMPARE(p.menge.has_value(), menge.isValid());
    if (p.menge)
        QCOMPARE(zahl(*p.menge), zahl(menge.toDouble()));
    QCOMPARE(p.einheit.has_value(), einheit.isValid());
    if (p.einheit)
        QCOMPARE(*p.einheit, einheit.toString());
    QCOMPARE(zahl(p.einzelpreis()), zahl(einzelpreis));
    QCOMPARE(p.unstimmig, unstimmig);
}

// Runs the slots with a QCoreApplication, so no display is needed. The moc output included after
// it is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestBelegParser)
#include "test_beleg_parser.moc"
