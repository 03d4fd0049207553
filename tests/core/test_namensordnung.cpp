/*
 * Checks the order in which names are listed, first pair by pair through vergleiche_namen and then
 * for a whole list through ordne_nach_namen. The pairs hold the cases where comparing character
 * codes would go wrong, such as umlauts, mixed case and numbers inside a name. The list adds what
 * pairs can't show: what becomes of names that compare as equal.
 */
#include "namensordnung.h"

#include <QTest>

using namespace zelvo;

// The one order of names: German, whatever the system's locale.
class TestNamensordnung : public QObject {
    Q_OBJECT

private slots:
    void vor_oder_nach_data();
    void vor_oder_nach();
    void ordnen_ist_stabil();
};

void TestNamensordnung::vor_oder_nach_data() {
    QTest::addColumn<QString>("vorn");
    QTest::addColumn<QString>("hinten");
    // By character code Ä comes after Z, so a plain comparison would put Äpfel last.
    QTest::addRow("umlaut beside its vowel, not after z") << "Äpfel"
                                                          << "Zwiebeln";
    QTest::addRow("umlaut after the plain vowel") << "Apfel"
                                                  << "Äpfel";
    QTest::addRow("umlaut before the next letter") << "Äpfel"
                                                   << "Birnen";
    QTest::addRow("capital O umlaut") << "Oliven"
                                      << "Ölmühle";
    QTest::addRow("small letters among capitals") << "apfel"
                                                  << "Birne";
    QTest::addRow("capital after small, by letters") << "birne"
                                                     << "Zitrone";
    QTest::addRow("sharp s as ss") << "Strasse"
                                   << "Strauch";
    // Character by character the 1 of 10 would come before the 2; the digits are read as one
    // number instead.
    QTest::addRow("numbers by value") << "Burger 2"
                                      << "Burger 10";
    QTest::addRow("shorter first") << "Sahne"
                                   << "Sahnemeerrettich";
}

void TestNamensordnung::vor_oder_nach() {
    QFETCH(QString, vorn);
    QFETCH(QString, hinten);
    // Both directions are asked, as a comparison that always says "before" would pass the first
    // alone and still break a sort.
    QVERIFY(vergleiche_namen(vorn, hinten) < 0);
    QVERIFY(vergleiche_namen(hinten, vorn) > 0);
}

void TestNamensordnung::ordnen_ist_stabil() {
    // The number is the place a name had before sorting, which tells apart names the order holds
    // equal.
    std::vector<std::pair<QString, int>> namen{{"Zwiebeln", 0}, {"apfel", 1}, {"Ölmühle", 2},
                                               {"Apfel", 3},    {"Äpfel", 4}, {"Oliven", 5}};
    // The function passed in picks the name out of an element, so the list can hold more than
    // names.
    ordne_nach_namen(namen, [](const auto& n) { return n.first; });
    QStringList reihe;
    for (const auto& [name, nummer] : namen)
        reihe << QStringLiteral("%1 %2").arg(name).arg(nummer);
    // "apfel" and "Apfel" are one name to the order: they keep the order they came in.
    QCOMPARE(reihe,
             (QStringList{"apfel 1", "Apfel 3", "Äpfel 4", "Oliven 5", "Ölmühle 2", "Zwiebeln 0"}));
}

QTEST_APPLESS_MAIN(TestNamensordnung)
#include "test_namensordnung.moc"
