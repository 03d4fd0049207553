/*
 * Checks that the number functions of zelvo read typed, XML and short texts into doubles and write
 * doubles back as German or plain text. Most slots are table-driven: a slot ending in _data fills
 * rows with input and expected result, and Qt Test then runs the slot of the same name once per
 * row. Read results pass through zahl() on both sides of a comparison, so a missing number, a
 * negative zero and a difference in the last bit each show as different text. Form stands in the
 * tables for a number format, which schrift() turns into the real description just before the
 * call.
 */
#include "zahlen.h"

#include "test_support.h"

#include <QLocale>
#include <QTest>

#include <cmath>
#include <limits>
#include <optional>

using namespace zelvo;

namespace {

// Exact, with the sign of a zero, and readable when it differs; "keine" for no number.
QString zahl(std::optional<double> x) {
    // No number gets a word of its own, so a reader that refuses a text can't be mistaken for one
    // that returns 0.
    if (!x)
        return QStringLiteral("keine");
    // -0.0 == 0 is true, so only signbit tells the two zeros apart; rows such as "-1e-400" expect
    // the negative one.
    if (*x == 0 && std::signbit(*x))
        return QStringLiteral("-0");
    // Seventeen significant digits give different doubles different texts. Comparing these texts
    // is therefore exact, while QCOMPARE on two doubles allows a small relative error.
    return QString::number(*x, 'g', 17);
}

constexpr double UNENDLICH = std::numeric_limits<double>::infinity();

// A plain tag that fits into a test table column; the rows name a format by it and schrift()
// supplies the matching Zahlenschrift.
enum class Form { Eingabe, Xml, Kurz, ZweiStellen };

Zahlenschrift schrift(Form form) {
    switch (form) {
    case Form::Eingabe:
        return EINGEGEBENE_ZAHL;
    case Form::Xml:
        return XML_DEZIMALZAHL;
    case Form::Kurz:
        return KURZTEXT;
    case Form::ZweiStellen:
        break;
    }
    // Reached for ZweiStellen, whose case only breaks, so that every path through the function
    // returns a value. The rows for it accept "1,25" and refuse "1,255", "-1" and "1e2".
    return feldeingabe(2);
}

} // namespace

// Makes the enum usable as a column type in addColumn and QFETCH. The macro specialises a template
// of Qt, so it has to stand at global scope, after the unnamed namespace is closed.
Q_DECLARE_METATYPE(Form)

enum class Text { Preis, Euro, Prozent, Menge };
Q_DECLARE_METATYPE(Text)

class TestZahlen : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls a slot of this name once, before the first test function, so the language is
    // set before any text is checked.
    void initTestCase() { test::setze_testsprache(); }
    void texte_in_jeder_sprache_data();
    void texte_in_jeder_sprache();
    void lies_feld_data();
    void lies_feld();
    void lies_preis_liest_wie_ein_feld_data();
    void lies_preis_liest_wie_ein_feld();
    void lies_zahl_data();
    void lies_zahl();
    // Has no _data partner, so it runs once and loops over its inputs itself, as does
    // kurztext_liest_sich_zurueck.
    void lies_preis_ist_die_eingabe();
    void zahlanfang_data();
    void zahlanfang();
    void dezimalwert_data();
    void dezimalwert();
    void kurztext_liest_sich_zurueck();
    void zahltext_data();
    void zahltext();
};

void TestZahlen::texte_in_jeder_sprache_data() {
    QTest::addColumn<Text>("art");
    QTest::addColumn<double>("wert");
    QTest::addColumn<QString>("text");
    QTest::addRow("price with a comma") << Text::Preis << 0.35 << "0,35";
    QTest::addRow("price grouped in thousands") << Text::Preis << 1234.5 << "1.234,50";
    QTest::addRow("price in millions") << Text::Preis << 1000000.0 << "1.000.000,00";
    // The double nearest to 2.675 lies slightly below it, at 2.67499999..., so correct rounding to
    // two places gives 2,67 and not 2,68.
    QTest::addRow("price correctly rounded") << Text::Preis << 2.675 << "2,67";
    QTest::addRow("money") << Text::Euro << 1234.56 << "1.234,56 €";
    QTest::addRow("money below a thousand") << Text::Euro << 17.4 << "17,40 €";
    QTest::addRow("negative money") << Text::Euro << -1234.5 << "-1.234,50 €";
    // The value is already in percent: 22.6 becomes "22,6 %" without being multiplied by 100. The
    // next row shows that one decimal stays even when it is zero.
    QTest::addRow("share") << Text::Prozent << 22.6 << "22,6 %";
    QTest::addRow("share of whole percent") << Text::Prozent << 200.0 << "200,0 %";
    QTest::addRow("quantity without grouping") << Text::Menge << 2500.0 << "2500";
    QTest::addRow("quantity with a comma") << Text::Menge << 2.5 << "2,5";
    QTest::addRow("quantity in grams") << Text::Menge << 0.125 << "0,125";
}

void TestZahlen::texte_in_jeder_sprache() {
    QFETCH(Text, art);
    QFETCH(double, wert);
    QFETCH(QString, text);
    // Formats anew on each call, so the same row can be checked again after the default locale has
    // changed.
    const auto schreibe = [&] {
        switch (art) {
        case Text::Preis:
            return preis_text(wert);
        case Text::Euro:
            return euro(wert);
        case Text::Prozent:
            return prozent_text(wert);
        case Text::Menge:
            break;
        }
        // At least 0 and at most 3 decimals: 2500 stays "2500", 2.5 gives "2,5" and 0.125 keeps
        // its three places. The qualifier is needed because the class has a slot called zahltext,
        // which would be found first.
        return zelvo::zahltext(wert, 0, 3);
    };
    // The process's own locale (the test runs under several), then each as the default.
    QCOMPARE(schreibe(), text);
    // A default-constructed QLocale takes on the current default, so this has to come before the
    // loop replaces it.
    const QLocale vorher;
    // The C and US locales write a decimal point, the German one a comma; the expected text is the
    // same under each, so the output must not depend on the default.
    for (const QLocale& ort : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates),
                               QLocale(QLocale::German, QLocale::Germany)}) {
        QLocale::setDefault(ort);
        QCOMPARE(schreibe(), text);
    }
    QLocale::setDefault(vorher);
}

void TestZahlen::lies_feld_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("stellen");
    QTest::addColumn<QString>("einheit");
    QTest::addColumn<std::optional<double>>("wert");
    QTest::addColumn<bool>("unvollstaendig");
    QTest::addColumn<QString>("fehler"); // how the reason begins
    // Typed as std::optional<double> because a value streamed into a row must have exactly the
    // type of its column; a bare std::nullopt would not match.
    const std::optional<double> keine;
    // Hides the function euro() within this method; here the name means the unit sign passed as
    // einheit.
    const QString euro = QStringLiteral("€");
    const QString kg = QStringLiteral("kg");

    QTest::addRow("comma") << "12,5" << 2 << euro << std::optional(12.5) << false << "";
    QTest::addRow("point") << "12.5" << 2 << euro << std::optional(12.5) << false << "";
    QTest::addRow("German grouping")
        << "1.234,56" << 2 << euro << std::optional(1234.56) << false << "";
    QTest::addRow("grouped twice")
        << "1.234.567,8" << 2 << euro << std::optional(1234567.8) << false << "";
    QTest::addRow("euro sign after a space")
        << "4,80 €" << 2 << euro << std::optional(4.8) << false << "";
    QTest::addRow("euro sign right after")
        << "4,80€" << 2 << euro << std::optional(4.8) << false << "";
    QTest::addRow("grouped money with its sign")
        << "1.234,56 €" << 2 << euro << std::optional(1234.56) << false << "";
    QTest::addRow("the field's unit") << "0,5 kg" << 3 << kg << std::optional(0.5) << false << "";
    QTest::addRow("the field's unit in capitals")
        << "0,5 KG" << 3 << kg << std::optional(0.5) << false << "";
    QTest::addRow("a point before three digits groups where cents show")
        << "1.234" << 2 << euro << std::optional(1234.0) << false << "";
    QTest::addRow("a point before three digits is decimal where they show")
        << "1.234" << 3 << kg << std::optional(1.234) << false << "";
    // With two places "1.234" was read as 1234, but a group can't start with 0, so this point is
    // decimal. That leaves three decimals where two are allowed, hence the error.
    QTest::addRow("a leading zero never groups")
        << "0.125" << 2 << euro << keine << false << "Höchstens 2 Nachkommastellen";
    QTest::addRow("points alone grouping a whole number")
        << "1.234.567" << 2 << euro << std::optional(1234567.0) << false << "";

    // "g" is not how "kg" begins, so typing on can't mend it and the text is refused. "0,5 k"
    // further down is only incomplete, since a "g" may still follow.
    QTest::addRow("another unit") << "0,5 g" << 3 << kg << keine << false
                                  << "„g“ passt nicht: hier in kg";
    QTest::addRow("a unit where the field has none")
        << "12,5 €" << 2 << QString() << keine << false << "Nur Ziffern und ein Komma";
    QTest::addRow("a word") << "abc" << 2 << euro << keine << false << "Nur Ziffern";
    QTest::addRow("two commas") << "1,2,5" << 2 << euro << keine << false << "Nur ein Komma";
    QTest::addRow("a comma before a point")
        << "1,234.5" << 2 << euro << keine << false << "Tausenderpunkte";
    // The comma has closed the group "23" with only two digits. In "1.234.5" below, the last group
    // is still open and may grow to three, so that text counts as incomplete.
    QTest::addRow("groups not in threes")
        << "1.23,4" << 2 << euro << keine << false << "Tausenderpunkte";
    QTest::addRow("too many decimals")
        << "0,125" << 2 << euro << keine << false << "Höchstens 2 Nachkommastellen";
    // A field refuses the sign, whereas lies_preis returns -2.5 for "-2,50" and leaves the refusal
    // to its caller.
    QTest::addRow("a sign where none is taken")
        << "-2" << 2 << euro << keine << false << "Nur Ziffern";

    // As it is being typed: not yet a number, but it may become one.
    QTest::addRow("empty") << "" << 2 << euro << keine << true << "";
    QTest::addRow("a comma") << "," << 2 << euro << keine << true << "";
    QTest::addRow("a unit begun") << "0,5 k" << 3 << kg << keine << true << "";
    QTest::addRow("a group begun") << "1.234.5" << 2 << euro << keine << true << "";
}

void TestZahlen::lies_feld() {
    QFETCH(QString, text);
    QFETCH(int, stellen);
    QFETCH(QString, einheit);
    QFETCH(std::optional<double>, wert);
    QFETCH(bool, unvollstaendig);
    QFETCH(QString, fehler);
    // Qualified with zelvo:: because inside this class the bare name means the test slot.
    // lies_preis needs no qualifier, as no slot has exactly that name.
    const Feldwert gelesen =
        zelvo::lies_feld(text, {.nachkommastellen = stellen, .einheit = einheit});
    QCOMPARE(zahl(gelesen.wert), zahl(wert));
    QCOMPARE(gelesen.unvollstaendig, unvollstaendig);
    // A reason must be present exactly when there is no value. This holds for incomplete input
    // too: "0,5 k" sets unvollstaendig and still carries a reason, though its row leaves the
    // wording open.
    QCOMPARE(gelesen.fehler.isEmpty(), bool(wert));
    // Compares only the beginning of the reason, and only if the row gives one; on failure the
    // full reason is printed.
    QVERIFY2(fehler.isEmpty() || gelesen.fehler.startsWith(fehler), qPrintable(gelesen.fehler));
}

void TestZahlen::lies_preis_liest_wie_ein_feld_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<double>>("wert");
    QTest::addRow("German grouping") << "1.234,56" << std::optional(1234.56);
    QTest::addRow("euro sign") << "12,5 €" << std::optional(12.5);
    QTest::addRow("negative, for the caller to refuse") << "-2,50" << std::optional(-2.5);
    QTest::addRow("exponent") << "3.25e1" << std::optional(32.5);
    QTest::addRow("another unit") << "12,5 kg" << std::optional<double>();
    // Too large for a double counts as no number here, not as infinity.
    QTest::addRow("overflow") << "1e999" << std::optional<double>();
}

void TestZahlen::lies_preis_liest_wie_ein_feld() {
    QFETCH(QString, text);
    QFETCH(std::optional<double>, wert);
    QCOMPARE(zahl(lies_preis(text)), zahl(wert));
}

void TestZahlen::lies_zahl_data() {
    QTest::addColumn<Form>("form");
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<double>>("wert");
    const std::optional<double> keine;
    // Four hundred zeros go past the range of a double in both directions, which ends near 1.8e308
    // above and 5e-324 below.
    const QString viele_nullen = QString(400, u'0');

    QTest::addRow("typed comma") << Form::Eingabe << "12,5" << std::optional(12.5);
    QTest::addRow("typed point") << Form::Eingabe << "12.50" << std::optional(12.5);
    // A no-break space, a plain space and a tab around the digits are all skipped.
    QTest::addRow("typed with space around")
        << Form::Eingabe << "\u00A0 3,25\t" << std::optional(3.25);
    QTest::addRow("typed sign") << Form::Eingabe << "-2" << std::optional(-2.0);
    QTest::addRow("typed plus") << Form::Eingabe << "+2" << std::optional(2.0);
    QTest::addRow("typed exponent") << Form::Eingabe << "1,5e3" << std::optional(1500.0);
    QTest::addRow("typed point alone before digits") << Form::Eingabe << ",5" << std::optional(0.5);
    QTest::addRow("typed point after digits") << Form::Eingabe << "5." << std::optional(5.0);
    QTest::addRow("typed nearest double") << Form::Eingabe << "0,1" << std::optional(0.1);
    QTest::addRow("typed overflow is none") << Form::Eingabe << "1e400" << keine;
    QTest::addRow("typed huge exponent is none") << Form::Eingabe << "1e99999999999999" << keine;
    QTest::addRow("typed underflow is zero") << Form::Eingabe << "1e-400" << std::optional(0.0);
    QTest::addRow("typed underflow keeps its sign")
        << Form::Eingabe << "-1e-400" << std::optional(-0.0);
    QTest::addRow("typed long digits underflow")
        << Form::Eingabe << "0," + viele_nullen + "1" << std::optional(0.0);
    // The digits alone would overflow and the exponent alone would underflow, yet together they
    // make 1e400 * 1e-400 = 1. Range may only be judged on the combined value.
    QTest::addRow("typed large mantissa, small exponent")
        << Form::Eingabe << "1" + viele_nullen + "e-400" << std::optional(1.0);
    // Grouping is refused at this level; lies_feld and lies_preis are the ones that accept
    // "1.234,56".
    QTest::addRow("typed grouping is none") << Form::Eingabe << "1.234,5" << keine;
    QTest::addRow("typed two signs") << Form::Eingabe << "--1" << keine;
    QTest::addRow("typed exponent without digits") << Form::Eingabe << "1e" << keine;
    QTest::addRow("typed only a point") << Form::Eingabe << "." << keine;
    QTest::addRow("typed empty") << Form::Eingabe << "" << keine;
    // Digits of other scripts are refused here, although dezimalwert takes them.
    QTest::addRow("typed other script") << Form::Eingabe << "١٢" << keine;
    QTest::addRow("typed word") << Form::Eingabe << "inf" << keine;

    QTest::addRow("xml") << Form::Xml << " 12.50 " << std::optional(12.5);
    QTest::addRow("xml negative") << Form::Xml << "-0.5" << std::optional(-0.5);
    QTest::addRow("xml negative zero") << Form::Xml << "-0" << std::optional(-0.0);
    QTest::addRow("xml comma is none") << Form::Xml << "12,50" << keine;
    QTest::addRow("xml exponent is none") << Form::Xml << "1e3" << keine;
    QTest::addRow("xml NaN is none") << Form::Xml << "NaN" << keine;
    QTest::addRow("xml two points") << Form::Xml << "1.2.3" << keine;
    QTest::addRow("xml beyond a double is none") << Form::Xml << QString(400, u'9') << keine;
    // Stricter than typed input, where a value this small becomes 0. The next row is a true zero,
    // however many digits it has, and so remains valid.
    QTest::addRow("xml too small for a double is none")
        << Form::Xml << "0." + viele_nullen + "1" << keine;
    QTest::addRow("xml many zeros are zero")
        << Form::Xml << "0." + viele_nullen << std::optional(0.0);

    QTest::addRow("short") << Form::Kurz << "0.1" << std::optional(0.1);
    QTest::addRow("short exponent with plus")
        << Form::Kurz << "1.7976931348623157e+308" << std::optional(1.7976931348623157e+308);
    // The smallest positive double; it must not be taken for an underflow.
    QTest::addRow("short subnormal") << Form::Kurz << "5e-324" << std::optional(5e-324);
    QTest::addRow("short infinity") << Form::Kurz << "inf" << std::optional(UNENDLICH);
    QTest::addRow("short negative infinity") << Form::Kurz << "-inf" << std::optional(-UNENDLICH);
    QTest::addRow("short plus infinity is none") << Form::Kurz << "+inf" << keine;
    QTest::addRow("short comma is none") << Form::Kurz << "0,1" << keine;
    QTest::addRow("short garbage after") << Form::Kurz << "1x" << keine;

    QTest::addRow("box two decimals") << Form::ZweiStellen << "1,25" << std::optional(1.25);
    QTest::addRow("box three decimals are none") << Form::ZweiStellen << "1,255" << keine;
    QTest::addRow("box sign is none") << Form::ZweiStellen << "-1" << keine;
    QTest::addRow("box exponent is none") << Form::ZweiStellen << "1e2" << keine;
}

void TestZahlen::lies_zahl() {
    QFETCH(Form, form);
    QFETCH(QString, text);
    QFETCH(std::optional<double>, wert);
    QCOMPARE(zahl(zelvo::lies_zahl(text, schrift(form))), zahl(wert));
}

void TestZahlen::lies_preis_ist_die_eingabe() {
    // Where it has neither grouping nor a unit, a price reads as any typed number.
    for (const char* text : {"12,5", " -0 ", "1e-400", "1e400", "abc", ".", "3.25e1"})
        QCOMPARE(zahl(lies_preis(QString::fromUtf8(text))),
                 zahl(zelvo::lies_zahl(QString::fromUtf8(text), EINGEGEBENE_ZAHL)));
    // value_or(0) turns a missing number into 0, so the check passes only if "nan" was really read
    // as NaN. The XML form refuses "NaN".
    QVERIFY(std::isnan(zelvo::lies_zahl(u"nan", KURZTEXT).value_or(0)));
}

// A beginning is text that is no number yet but can become one by typing on. So "-" depends on
// whether the format allows a sign, and "1" is false because it is a number already.
void TestZahlen::zahlanfang_data() {
    QTest::addColumn<Form>("form");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("anfang");
    QTest::addRow("empty") << Form::ZweiStellen << "" << true;
    QTest::addRow("white space") << Form::ZweiStellen << "  " << true;
    QTest::addRow("comma") << Form::ZweiStellen << "," << true;
    QTest::addRow("point") << Form::ZweiStellen << "." << true;
    QTest::addRow("sign where none is allowed") << Form::ZweiStellen << "-" << false;
    QTest::addRow("sign where one is allowed") << Form::Eingabe << "-" << true;
    QTest::addRow("sign and comma") << Form::Eingabe << "-," << true;
    QTest::addRow("comma where only a point is allowed") << Form::Xml << "," << false;
    QTest::addRow("a letter") << Form::ZweiStellen << "a" << false;
    QTest::addRow("a number is no beginning") << Form::ZweiStellen << "1" << false;
}

void TestZahlen::zahlanfang() {
    QFETCH(Form, form);
    QFETCH(QString, text);
    // QTEST compares with the column "anfang" of the current row, which is why that column isn't
    // fetched above.
    QTEST(ist_zahlanfang(text, schrift(form)), "anfang");
}

// The value is the digits of ganz, a decimal point, the digits of bruch, times ten to the
// exponent: "250", nothing and -3 give 0.25. Grouping points in ganz are skipped.
void TestZahlen::dezimalwert_data() {
    QTest::addColumn<QString>("ganz");
    QTest::addColumn<QString>("bruch");
    QTest::addColumn<int>("exponent");
    QTest::addColumn<double>("wert");
    QTest::addRow("grouped") << u"1.234"_qs << u"56"_qs << 0 << 1234.56;
    QTest::addRow("twice grouped") << u"1.234.567"_qs << u"89"_qs << 0 << 1234567.89;
    QTest::addRow("zero") << u"0"_qs << u"00"_qs << 0 << 0.0;
    QTest::addRow("full-width and Arabic-Indic digits") << u"１٢"_qs << u"５0"_qs << 0 << 12.5;
    // Overflow gives infinity here, while lies_zahl reports no number for typed or XML text of
    // that size.
    QTest::addRow("beyond any double") << QString(400, u'9') << u"00"_qs << 0 << UNENDLICH;
    QTest::addRow("grams in kilograms") << u"250"_qs << QString() << -3 << 0.25;
    QTest::addRow("millilitres with decimals") << u"0"_qs << u"5"_qs << -3 << 0.0005;
    // Nineteen digits are more than a double holds. Rounding them first and dividing by 1000
    // afterwards would round twice and could miss the nearest double.
    QTest::addRow("long digits, correctly rounded")
        << u"1234567890123456789"_qs << QString() << -3 << 1234567890123456.789;
    QTest::addRow("too small for a double") << u"0"_qs << QString(400, u'0') + u'1' << 0 << 0.0;
}

void TestZahlen::dezimalwert() {
    QFETCH(QString, ganz);
    QFETCH(QString, bruch);
    QFETCH(int, exponent);
    QFETCH(double, wert);
    // QStringView::utf16() yields char16_t, as the view needs, where QString::utf16() yields
    // ushort. Both views only borrow the characters, so ganz and bruch must outlive them.
    const std::u16string_view g(QStringView(ganz).utf16(), std::size_t(ganz.size()));
    const std::u16string_view b(QStringView(bruch).utf16(), std::size_t(bruch.size()));
    QCOMPARE(zahl(zelvo::dezimalwert(g, b, exponent)), zahl(wert));
    // The same digits as code points give the same value.
    const QList<uint> g_codes = ganz.toUcs4();
    // Kept in a named variable, so that begin() and end() below belong to the same list.
    const QList<uint> b_codes = bruch.toUcs4();
    const std::u32string g32(g_codes.begin(), g_codes.end());
    const std::u32string b32(b_codes.begin(), b_codes.end());
    QCOMPARE(zahl(zelvo::dezimalwert(g32, b32, exponent)), zahl(wert));
}

void TestZahlen::kurztext_liest_sich_zurueck() {
    for (const double wert : {0.1, 1.0 / 3, 2.675, 1000.0, 1e-320, 1.7976931348623157e308, -0.0,
                              -12.5, 1e22, UNENDLICH, -UNENDLICH}) {
        // Writing and reading back must return the identical double, also for a subnormal
        // (1e-320), the largest finite value, negative zero and both infinities.
        const QString text = kurztext(wert);
        QCOMPARE(zahl(zelvo::lies_zahl(text, KURZTEXT)), zahl(wert));
    }
    QCOMPARE(kurztext(2.5), u"2.5"_qs);
    QCOMPARE(kurztext(1000), u"1000"_qs);
    QCOMPARE(kurztext(1e-7), u"1e-07"_qs);
    // Without an exponent, for a spreadsheet: the same digits, however long.
    QCOMPARE(kurztext_ohne_exponent(0.0035, u','), u"0,0035"_qs);
    QCOMPARE(kurztext_ohne_exponent(8.9, u','), u"8,9"_qs);
    // kurztext writes this value as 1e-07; here the exponent is spelled out as zeros, and 1e20
    // likewise becomes a 1 with twenty zeros.
    QCOMPARE(kurztext_ohne_exponent(1e-7, u','), u"0,0000001"_qs);
    QCOMPARE(kurztext_ohne_exponent(1e20, u','), u"100000000000000000000"_qs);
}

void TestZahlen::zahltext_data() {
    QTest::addColumn<double>("wert");
    QTest::addColumn<int>("mindestens");
    QTest::addColumn<QString>("text");
    QTest::addRow("whole number without decimals") << 1000.0 << 0 << "1000";
    QTest::addRow("trailing zeros dropped") << 0.5 << 0 << "0,5";
    QTest::addRow("at least two") << 2.5 << 2 << "2,50";
    QTest::addRow("up to six") << 1.0 / 3 << 2 << "0,333333";
    // The stored double lies slightly above 2.0000005, so this is no tie and rounds up at the
    // sixth place. The last row, 1/128, is stored exactly and is a real tie.
    QTest::addRow("correctly rounded from the exact double") << 2.0000005 << 0 << "2,000001";
    QTest::addRow("negative") << -1.25 << 0 << "-1,25";
    QTest::addRow("negative zero shows as zero") << -0.0 << 2 << "0,00";
    // Only a true negative zero loses its sign. This value is below zero and merely rounds to 0 at
    // six places, so the minus stays.
    QTest::addRow("tiny negative keeps its sign") << -1e-9 << 0 << "-0";
    QTest::addRow("no grouping") << 1234567.5 << 2 << "1234567,50";
    QTest::addRow("infinity") << UNENDLICH << 2 << "inf";
    // 1/128: an exact half in the seventh place, which goes to the even digit as in every
    // number text of the application.
    QTest::addRow("exact half to even") << 0.0078125 << 0 << "0,007812";
}

void TestZahlen::zahltext() {
    QFETCH(double, wert);
    QFETCH(int, mindestens);
    // The upper limit is fixed at six decimals for every row; only the minimum varies, so 2.5 with
    // at least 2 gives "2,50".
    QTEST(zelvo::zahltext(wert, mindestens, 6), "text");
}

// Runs the slots without creating an application object. The moc output is included after it
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_APPLESS_MAIN(TestZahlen)
#include "test_zahlen.moc"
