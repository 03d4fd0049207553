// The kitchen's own words on a recognised invoice: a page of 40 positions put right against
// the words of 500 ingredients and 3,000 remembered position names, the most a kitchen's
// database holds in practice. It runs in the window when a reading arrives, so it should
// stay well under the tenth of a second a user notices.

#include "wortschatz.h"

#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

using namespace zelvo;

namespace {

QString zufallswort(QRandomGenerator& zufall) {
    static const QString buchstaben = QStringLiteral("abcdefghiklmnoprstuvwzäöü");
    QString wort;
    const int laenge = 4 + int(zufall.bounded(9));
    for (int i = 0; i < laenge; ++i)
        wort += buchstaben[qsizetype(zufall.bounded(int(buchstaben.size())))];
    wort[0] = wort[0].toUpper();
    return wort;
}

void BM_BelegMitWortschatz(benchmark::State& state) {
    QRandomGenerator zufall(7);
    QStringList namen;
    for (int i = 0; i < 3500; ++i)
        namen.append(zufallswort(zufall) + QLatin1Char(' ') + zufallswort(zufall));
    const Wortschatz kueche(namen);
    QStringList zeilen;
    for (int i = 0; i < 40; ++i) {
        // Every other name misread by a letter.
        QString name = namen[qsizetype(zufall.bounded(int(namen.size())))];
        if (i % 2)
            name[2] = QLatin1Char('l');
        zeilen.append(name + QStringLiteral(" 12,5 kg 37,35"));
    }
    Belegergebnis gelesen = aus_text(zeilen.join(QLatin1Char('\n')), Quelle::Texterkennung);
    for (auto _ : state)
        benchmark::DoNotOptimize(mit_wortschatz(gelesen, kueche));
    state.SetItemsProcessed(state.iterations() * gelesen.positionen.size());
}
BENCHMARK(BM_BelegMitWortschatz)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
