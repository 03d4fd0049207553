/*
 * Checks the search for the ingredient that shares the most words with a receipt position.
 * jede_einzeln() works out the right answer slowly by scoring the whole list, and
 * Zutatenliste::bester_index() must return the same index for random lists. Fixed cases in a list
 * of more than 5000 entries then settle ties, partial matches and positions that match nothing.
 */
#include "zutaten_abgleich.h"

#include <QRandomGenerator>
#include <QSet>
#include <QTest>

#include <optional>

using namespace zelvo;

namespace {

// A set, so a word repeated in a name counts once. Words under three characters drop out, which is
// why " 5 kg" after a position changes no score.
QSet<QString> woerter(const QString& text) {
    QSet<QString> aus;
    for (const QString& w : text.toLower().split(u' ', Qt::SkipEmptyParts))
        if (w.size() >= 3)
            aus.insert(w);
    return aus;
}

// Counted the plain way: every ingredient's score, one after the other.
std::optional<qsizetype> jede_einzeln(const QList<QSet<QString>>& zutaten, const QString& name) {
    const QSet<QString> gesucht = woerter(name);
    std::optional<qsizetype> bester;
    qsizetype beste_punkte = 0;
    for (qsizetype i = 0; i < zutaten.size(); ++i) {
        qsizetype punkte = 0;
        for (const QString& w : gesucht)
            punkte += zutaten[i].contains(w) ? 1 : 0;
        // Strictly greater: the earlier of two equal scores stays, and a score of zero never wins,
        // so no shared word means no index.
        if (punkte > beste_punkte) {
            bester = i;
            beste_punkte = punkte;
        }
    }
    return bester;
}

// A long list, so that a position's words are shared by few of its ingredients, with the
// given names in front of filler that shares none of their words.
QList<ZutatZeile> lange_liste(const QStringList& vorne) {
    QList<ZutatZeile> zeilen;
    for (const QString& name : vorne)
        zeilen.append({zeilen.size() + 1, name});
    // Each Fuellung word is unique, while a Sorte word is shared by about 714 of the 5000 entries.
    // The filler thus offers both rare and common words.
    for (int i = 0; i < 5000; ++i)
        zeilen.append({zeilen.size() + 1, QStringLiteral("Fuellung%1 Sorte%2").arg(i).arg(i % 7)});
    return zeilen;
}

} // namespace

class TestZutatenAbgleich : public QObject {
    Q_OBJECT

private slots:
    void wie_jede_zutat_einzeln_gezaehlt_data();
    void wie_jede_zutat_einzeln_gezaehlt();
    void in_langer_liste_data();
    void in_langer_liste();
};

void TestZutatenAbgleich::wie_jede_zutat_einzeln_gezaehlt_data() {
    QTest::addColumn<int>("wortschatz");
    // Few words: each is shared by a large part of the list. Many: by a handful.
    QTest::addRow("words shared by a tenth of the list") << 10;
    QTest::addRow("words shared by a few dozen") << 60;
    QTest::addRow("words shared by one or two") << 1500;
}

void TestZutatenAbgleich::wie_jede_zutat_einzeln_gezaehlt() {
    QFETCH(int, wortschatz);
    // The fixed seed gives the same lists in every run, so a failure can be repeated.
    QRandomGenerator zufall(20261221);
    const auto wort = [&] {
        // Padding to four digits makes every word five characters long. Without it w7 would fall
        // under the three-character limit and not count.
        return QStringLiteral("w%1").arg(zufall.bounded(wortschatz), 4, 10, QLatin1Char('0'));
    };
    QList<ZutatZeile> zutaten;
    for (int i = 0; i < 1000; ++i) {
        QString name = wort();
        for (int k = zufall.bounded(4); k > 0; --k)
            name += u' ' + wort();
        zutaten.append({i + 1, name});
    }
    const Zutatenliste liste(zutaten);
    QList<QSet<QString>> zutatenwoerter;
    for (const ZutatZeile& z : zutaten)
        zutatenwoerter.append(woerter(z.name));
    for (int j = 0; j < 200; ++j) {
        QString position = wort();
        for (int k = zufall.bounded(5); k > 0; --k)
            position += u' ' + wort();
        position += QStringLiteral(" 5 kg");
        QCOMPARE(liste.bester_index(position), jede_einzeln(zutatenwoerter, position));
    }
}

void TestZutatenAbgleich::in_langer_liste_data() {
    QTest::addColumn<QStringList>("zutaten");
    QTest::addColumn<QString>("position");
    QTest::addColumn<std::optional<qsizetype>>("index");
    QTest::addRow("a tie goes to the earlier") << QStringList{"Tomaten passiert", "Tomaten gehackt"}
                                               << "Tomaten Dose" << std::optional<qsizetype>(0);
    QTest::addRow("more shared words win over the earlier")
        << QStringList{"Tomaten passiert", "Tomaten gehackt Dose"} << "Tomaten Dose 400g"
        << std::optional<qsizetype>(1);
    QTest::addRow("every word shared, later in the list")
        << QStringList{"Salz", "Pfeffer", "Pfeffer schwarz gemahlen"} << "pfeffer SCHWARZ gemahlen"
        << std::optional<qsizetype>(2);
    // The scores are 2, 3 and 2 of four words, so the middle one wins without a full match.
    QTest::addRow("none has every word: the most shared win")
        << QStringList{"Tomaten gehackt", "Tomaten passiert Dose", "Gehackt Dose"}
        << "Tomaten passiert Dose gehackt" << std::optional<qsizetype>(1);
    // Salz has index 0, so Fuellung17 has index 18. As 17 % 7 = 3, it is also a Sorte3 and scores
    // 2; the earlier Sorte3 entries score only 1.
    QTest::addRow("a filler ingredient")
        << QStringList{"Salz"} << "Sorte3 Fuellung17" << std::optional<qsizetype>(18);
    QTest::addRow("words of two letters do not count")
        << QStringList{"Öl TK"} << "Öl TK" << std::optional<qsizetype>();
    QTest::addRow("nothing shared")
        << QStringList{"Salz"} << "Zucker" << std::optional<qsizetype>();
}

void TestZutatenAbgleich::in_langer_liste() {
    QFETCH(QStringList, zutaten);
    QFETCH(QString, position);
    // QTEST compares the result with the column "index" of the current row, so that column needs
    // no QFETCH.
    QTEST(Zutatenliste(lange_liste(zutaten)).bester_index(position), "index");
}

QTEST_APPLESS_MAIN(TestZutatenAbgleich)
#include "test_zutaten_abgleich.moc"
