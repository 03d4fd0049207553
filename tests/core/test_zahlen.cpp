#include "zahlen.h"

#include <QTest>

#include <cmath>
#include <limits>
#include <optional>

using namespace zelvo;

namespace {

// Exact, with the sign of a zero, and readable when it differs; "keine" for no number.
QString zahl(std::optional<double> x) {
    if (!x)
        return QStringLiteral("keine");
    if (*x == 0 && std::signbit(*x))
        return QStringLiteral("-0");
    return QString::number(*x, 'g', 17);
}

constexpr double UNENDLICH = std::numeric_limits<double>::infinity();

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
    return feldeingabe(2);
}

} // namespace

Q_DECLARE_METATYPE(Form)

class TestZahlen : public QObject {
    Q_OBJECT

private slots:
    void lies_zahl_data();
    void lies_zahl();
    void lies_preis_ist_die_eingabe();
    void zahlanfang_data();
    void zahlanfang();
    void dezimalwert_data();
    void dezimalwert();
    void kurztext_liest_sich_zurueck();
    void zahltext_data();
    void zahltext();
};

void TestZahlen::lies_zahl_data() {
    QTest::addColumn<Form>("form");
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<double>>("wert");
    const std::optional<double> keine;
    const QString viele_nullen = QString(400, u'0');

    QTest::addRow("typed comma") << Form::Eingabe << "12,5" << std::optional(12.5);
    QTest::addRow("typed point") << Form::Eingabe << "12.50" << std::optional(12.5);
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
    QTest::addRow("typed large mantissa, small exponent")
        << Form::Eingabe << "1" + viele_nullen + "e-400" << std::optional(1.0);
    QTest::addRow("typed grouping is none") << Form::Eingabe << "1.234,5" << keine;
    QTest::addRow("typed two signs") << Form::Eingabe << "--1" << keine;
    QTest::addRow("typed exponent without digits") << Form::Eingabe << "1e" << keine;
    QTest::addRow("typed only a point") << Form::Eingabe << "." << keine;
    QTest::addRow("typed empty") << Form::Eingabe << "" << keine;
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
    QTest::addRow("xml too small for a double is none")
        << Form::Xml << "0." + viele_nullen + "1" << keine;
    QTest::addRow("xml many zeros are zero")
        << Form::Xml << "0." + viele_nullen << std::optional(0.0);

    QTest::addRow("short") << Form::Kurz << "0.1" << std::optional(0.1);
    QTest::addRow("short exponent with plus")
        << Form::Kurz << "1.7976931348623157e+308" << std::optional(1.7976931348623157e+308);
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
    for (const char* text : {"12,5", " -0 ", "1e-400", "1e400", "abc", ".", "3.25e1"})
        QCOMPARE(zahl(lies_preis(QString::fromUtf8(text))),
                 zahl(zelvo::lies_zahl(QString::fromUtf8(text), EINGEGEBENE_ZAHL)));
    QVERIFY(std::isnan(zelvo::lies_zahl(u"nan", KURZTEXT).value_or(0)));
}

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
    QTEST(ist_zahlanfang(text, schrift(form)), "anfang");
}

void TestZahlen::dezimalwert_data() {
    QTest::addColumn<QString>("ganz");
    QTest::addColumn<QString>("bruch");
    QTest::addColumn<int>("exponent");
    QTest::addColumn<double>("wert");
    QTest::addRow("grouped") << u"1.234"_qs << u"56"_qs << 0 << 1234.56;
    QTest::addRow("twice grouped") << u"1.234.567"_qs << u"89"_qs << 0 << 1234567.89;
    QTest::addRow("zero") << u"0"_qs << u"00"_qs << 0 << 0.0;
    QTest::addRow("full-width and Arabic-Indic digits") << u"１٢"_qs << u"５0"_qs << 0 << 12.5;
    QTest::addRow("beyond any double") << QString(400, u'9') << u"00"_qs << 0 << UNENDLICH;
    QTest::addRow("grams in kilograms") << u"250"_qs << QString() << -3 << 0.25;
    QTest::addRow("millilitres with decimals") << u"0"_qs << u"5"_qs << -3 << 0.0005;
    QTest::addRow("long digits, correctly rounded")
        << u"1234567890123456789"_qs << QString() << -3 << 1234567890123456.789;
    QTest::addRow("too small for a double") << u"0"_qs << QString(400, u'0') + u'1' << 0 << 0.0;
}

void TestZahlen::dezimalwert() {
    QFETCH(QString, ganz);
    QFETCH(QString, bruch);
    QFETCH(int, exponent);
    QFETCH(double, wert);
    const std::u16string_view g(QStringView(ganz).utf16(), std::size_t(ganz.size()));
    const std::u16string_view b(QStringView(bruch).utf16(), std::size_t(bruch.size()));
    QCOMPARE(zahl(zelvo::dezimalwert(g, b, exponent)), zahl(wert));
    // The same digits as code points give the same value.
    const QList<uint> g_codes = ganz.toUcs4();
    const QList<uint> b_codes = bruch.toUcs4();
    const std::u32string g32(g_codes.begin(), g_codes.end());
    const std::u32string b32(b_codes.begin(), b_codes.end());
    QCOMPARE(zahl(zelvo::dezimalwert(g32, b32, exponent)), zahl(wert));
}

void TestZahlen::kurztext_liest_sich_zurueck() {
    for (const double wert : {0.1, 1.0 / 3, 2.675, 1000.0, 1e-320, 1.7976931348623157e308, -0.0,
                              -12.5, 1e22, UNENDLICH, -UNENDLICH}) {
        const QString text = kurztext(wert);
        QCOMPARE(zahl(zelvo::lies_zahl(text, KURZTEXT)), zahl(wert));
    }
    QCOMPARE(kurztext(2.5), u"2.5"_qs);
    QCOMPARE(kurztext(1000), u"1000"_qs);
}

void TestZahlen::zahltext_data() {
    QTest::addColumn<double>("wert");
    QTest::addColumn<int>("mindestens");
    QTest::addColumn<QString>("text");
    QTest::addRow("whole number without decimals") << 1000.0 << 0 << "1000";
    QTest::addRow("trailing zeros dropped") << 0.5 << 0 << "0,5";
    QTest::addRow("at least two") << 2.5 << 2 << "2,50";
    QTest::addRow("up to six") << 1.0 / 3 << 2 << "0,333333";
    QTest::addRow("correctly rounded from the exact double") << 2.0000005 << 0 << "2,000001";
    QTest::addRow("negative") << -1.25 << 0 << "-1,25";
    QTest::addRow("negative zero shows as zero") << -0.0 << 2 << "0,00";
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
    QTEST(zelvo::zahltext(wert, mindestens, 6), "text");
}

QTEST_APPLESS_MAIN(TestZahlen)
#include "test_zahlen.moc"
