/*
 * Tests the application's style sheet purely as text, so no application object is started. One
 * test cuts the sheet into rules and pins their number and relative order; the other is
 * data-driven and looks for complete rules with their final colours in place. Both call STYLE()
 * directly and share no state, so they can run in any order.
 */
#include "theme.h"

#include <QRegularExpression>
#include <QTest>

using namespace zelvo;

class TestTheme : public QObject {
    Q_OBJECT

private slots:
    void regeln_in_ihrer_reihenfolge();
    void farben_kommen_aus_der_palette_data();
    void farben_kommen_aus_der_palette();
};

void TestTheme::regeln_in_ihrer_reihenfolge() {
    QStringList selektoren;
    // Group 1 is the selector, group 2 the body. Neither may contain a brace, so a match cannot
    // run across two rules: "a { b }" yields "a" once trimmed.
    const QRegularExpression regel(QStringLiteral("([^{}]+)\\{([^{}]*)\\}"));
    for (const auto& m : regel.globalMatch(STYLE()))
        selektoren << m.captured(1).trimmed();
    // Adding or removing a rule in the sheet means changing this number too.
    QCOMPARE(selektoren.size(), 45);
    QCOMPARE(selektoren.first(), QStringLiteral("*"));
    // Rules whose relative order decides the look.
    QVERIFY(selektoren.indexOf("QPushButton#nav:hover") <
            selektoren.indexOf("QPushButton#nav:checked"));
    QVERIFY(selektoren.indexOf("#h1edit") <
            selektoren.indexOf("QLineEdit, QDoubleSpinBox, QComboBox, QPlainTextEdit"));
    // indexOf compares whole entries, so "QPushButton" finds the plain rule and not
    // "QPushButton#primary".
    QVERIFY(selektoren.indexOf("QPushButton") < selektoren.indexOf("QPushButton#primary"));
    QVERIFY(selektoren.indexOf("QPushButton#primary") <
            selektoren.indexOf("QPushButton#primary:disabled"));
    QVERIFY(selektoren.indexOf("QLineEdit, QDoubleSpinBox, QComboBox, QPlainTextEdit") <
            selektoren.indexOf("QLineEdit:focus, QDoubleSpinBox:focus, QComboBox:focus"));
    // The step buttons' own rules come after the box's, whose padding they sit in.
    QVERIFY(selektoren.indexOf("QLineEdit, QDoubleSpinBox, QComboBox, QPlainTextEdit") <
            selektoren.indexOf("QDoubleSpinBox::up-button, QDoubleSpinBox::down-button"));
    QCOMPARE(selektoren.last(), QStringLiteral("#kpiValue"));
    QVERIFY(!STYLE().contains(QStringLiteral("{TEXT}")));
    // Left without a closing brace, so a leftover placeholder with any ending after AMPEL is
    // caught.
    QVERIFY(!STYLE().contains(QStringLiteral("{AMPEL")));
}

void TestTheme::farben_kommen_aus_der_palette_data() {
    QTest::addColumn<QString>("regel");
    QTest::addRow("text colour") << QStringLiteral(
        "* { font-family: 'Segoe UI', system-ui; color: #1C1C1A; font-size: 14px; }");
    QTest::addRow("sidebar") << QStringLiteral(".QWidget#sidebar { background: #1F211E; }");
    QTest::addRow("checked navigation") << QStringLiteral(
        "QPushButton#nav:checked { background: #2F6B4F; color: #FFFFFF; font-weight: 600; }");
    QTest::addRow("row delete in red")
        << QStringLiteral("QPushButton#rowdel { background: transparent; border: none; color: "
                          "#B4432E; font-size: 15px; font-weight: 700; }");
    QTest::addRow("list column") << QStringLiteral(
        "#listcol { background: #F2F1EC; border-right: 1px solid #E6E5E0; }");
}

void TestTheme::farben_kommen_aus_der_palette() {
    QFETCH(QString, regel);
    // A literal search: spacing and property order must match the sheet exactly. On failure the
    // whole sheet is printed.
    QVERIFY2(STYLE().contains(regel), qPrintable(STYLE()));
}

QTEST_APPLESS_MAIN(TestTheme)
#include "test_theme.moc"
