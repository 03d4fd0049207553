// The kitchen's own words putting right what text recognition misread in a position's name,
// and what they leave alone.

#include "wortschatz.h"

#include <QTest>

using namespace zelvo;

// The table-driven test corrects single lines of text; the other corrects a whole result and
// checks that the values derived from the text follow.
class TestWortschatz : public QObject {
    Q_OBJECT

private slots:
    void berichtigt_data();
    void berichtigt();
    void nur_erkannte_positionen();
};

void TestWortschatz::berichtigt_data() {
    QTest::addColumn<QStringList>("namen");
    QTest::addColumn<QString>("gelesen");
    QTest::addColumn<QString>("erwartet");

    // Shared by most cases below. schlagsahne stands in lower case because one of them checks that
    // the capital of the reading survives.
    const QStringList kueche = {"Kartoffeln festkochend", "Parmesan am Stück", "Zwiebeln rot",
                                "Mehl Type 550",          "Lachsfilet",        "schlagsahne 30%"};
    QTest::addRow("a letter misread") << kueche << "Kartoffein festkochend 17 kg 16,15"
                                      << "Kartoffeln festkochend 17 kg 16,15";
    QTest::addRow("an umlaut lost") << kueche << "Parmesan am Stuck 3kg 59,70"
                                    << "Parmesan am Stück 3kg 59,70";
    QTest::addRow("a letter too many in a long word") << kueche << "Lachstfilet 19kg 473,10"
                                                      << "Lachsfilet 19kg 473,10";
    // Two of ten letters are replaced, f by t and l by i, and the word is still recognised.
    QTest::addRow("two letters read otherwise in a long word")
        << kueche << "Kartoftein festkochend 17 kg 16,15"
        << "Kartoffeln festkochend 17 kg 16,15";
    QTest::addRow("a word the memory keeps in lower case")
        << kueche << "Schlegsahne 30% 15,5 l 61,69"
        << "Schlagsahne 30% 15,5 l 61,69";
    QTest::addRow("the first letter's case as read") << kueche << "zwiebein rot 14 kg 19,46"
                                                     << "zwiebeln rot 14 kg 19,46";
    QTest::addRow("capitals stay capitals") << kueche << "KARTOFFEIN 17 KG 16,15"
                                            << "KARTOFFELN 17 KG 16,15";
    // Mangold is two letters longer than Mango. In Kartoftein two differing letters are put right,
    // but there the length is the same; here a correction would swap one vegetable for a fruit.
    QTest::addRow("two letters fewer in a long word are another word")
        << QStringList{"Mango"} << "Mangold 2 kg 7,80"
        << "Mangold 2 kg 7,80";
    // Lauch becomes Lachs by dropping the u and adding an s, too much of a change in five letters.
    QTest::addRow("two letters in a short word are another word")
        << QStringList{"Lauch"} << "Lachs 2 kg 49,80"
        << "Lachs 2 kg 49,80";
    // Meht is one letter from Mehl and one from Mett. With nothing to prefer either, the reading
    // stays.
    QTest::addRow("two words equally near") << QStringList{"Mehl", "Mett"} << "Meht 5 kg 4,45"
                                            << "Meht 5 kg 4,45";
    // Tomate is one letter short of the known Tomaten, but it is known itself, so it is not a
    // misreading.
    QTest::addRow("a word the kitchen knows stays")
        << QStringList{"Tomate", "Tomaten rispe"} << "Tomate 3 kg 7,47"
        << "Tomate 3 kg 7,47";
    QTest::addRow("short words are left") << QStringList{"Stk"} << "Eier 25 Sık 7,25"
                                          << "Eier 25 Sık 7,25";
    // 558 is one digit from the known 550. Digits are never matched by likeness, since another
    // number is another article.
    QTest::addRow("figures and article numbers are left")
        << kueche << "40211 Mehl Type 558 11kg 9,79"
        << "40211 Mehl Type 558 11kg 9,79";
    QTest::addRow("a word run together with a figure is left")
        << QStringList{"Kilogramm"} << "Rind 2Kilogrumm 30,00"
        << "Rind 2Kilogrumm 30,00";
    // The memory of assignments keeps its names case-folded.
    QTest::addRow("words known only as the memory keeps them")
        << QStringList{"gastro großhandel süd"} << "Gastro Großhandel Süd"
        << "Gastro Großhandel Süd";
    // An empty vocabulary is valid and hands the line back unchanged.
    QTest::addRow("no words known") << QStringList{} << "Kartoffein 17 kg 16,15"
                                    << "Kartoffein 17 kg 16,15";
}

void TestWortschatz::berichtigt() {
    QFETCH(QStringList, namen);
    QFETCH(QString, gelesen);
    QFETCH(QString, erwartet);
    QCOMPARE(mit_wortschatz(gelesen, Wortschatz(namen)), erwartet);
}

void TestWortschatz::nur_erkannte_positionen() {
    Belegergebnis gelesen = aus_text(QStringLiteral("Zwiebein rot 14 kg 19,46\n"
                                                    "Eier 10 Stuck 2,90\n"
                                                    "Kartoffein 17 kg 16,15"),
                                     Quelle::Texterkennung);
    // The third line has a misreading that the vocabulary could correct. Changing its source is
    // all that keeps it from being touched.
    gelesen.positionen[2].quelle = Quelle::Textlage;
    gelesen.dokument = QStringLiteral("lieferung.jpg");
    const Wortschatz kueche({"Zwiebeln rot", "Kartoffeln", "Parmesan am Stück"});
    const Belegergebnis berichtigt = mit_wortschatz(gelesen, kueche);
    QCOMPARE(berichtigt.dokument, gelesen.dokument);
    QCOMPARE(berichtigt.positionen.size(), 3);
    const Belegposition& zwiebeln = berichtigt.positionen[0];
    QCOMPARE(zwiebeln.name, QStringLiteral("Zwiebeln rot"));
    // The raw text is corrected along with the name, so the two do not drift apart.
    QCOMPARE(zwiebeln.rohtext, QStringLiteral("Zwiebeln rot 14 kg 19,46"));
    QCOMPARE(zwiebeln.menge, std::optional<double>(14));
    QCOMPARE(zwiebeln.einheit, std::optional<QString>(QStringLiteral("kg")));
    // The line prints no unit price: 19,46 / 14 = 1.39. Quantity and amount must therefore have
    // come through the correction intact.
    QCOMPARE(zwiebeln.einzelpreis, 1.39);
    QCOMPARE(zwiebeln.quelle, Quelle::Texterkennung);
    // A unit word put right is parsed as one.
    QCOMPARE(berichtigt.positionen[1].name, QStringLiteral("Eier"));
    // Stück is known to this vocabulary only from the name Parmesan am Stück, so words of a goods
    // name also put right a unit.
    QCOMPARE(berichtigt.positionen[1].einheit, std::optional<QString>(QStringLiteral("Stück")));
    // 2,90 / 10 = 0.29: once the unit is understood, the 10 counts as the quantity.
    QCOMPARE(berichtigt.positionen[1].einzelpreis, 0.29);
    // A PDF's own text was not misread.
    QCOMPARE(berichtigt.positionen[2].name, QStringLiteral("Kartoffein"));
}

QTEST_GUILESS_MAIN(TestWortschatz)
#include "test_wortschatz.moc"
