#include "auswirkung.h"
#include "db.h"
#include "zutaten_abgleich.h"
#include "zutaten_store.h"

#include "anweisung.h"
#include "transaktion.h"

#include <QHash>
#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <benchmark/benchmark.h>
#include <cstdint>

namespace {

// A catering kitchen on disk: 5,000 ingredients, 2,000 dishes of 10 to 50 lines, and one
// ingredient with a long price history.
struct Grosskueche {
    QTemporaryDir dir;
    zelvo::Verbindung con;

    explicit Grosskueche(int verlauf)
        : con(zelvo::connect(dir.filePath(QStringLiteral("zelvo.sqlite3")))) {
        zelvo::ensure_schema(con);
        zelvo::Schreibtransaktion tx(con);
        zelvo::Anweisung zutat(con, "INSERT INTO zutat (name, preis_pro_einheit) VALUES (?, ?)");
        for (int i = 0; i < 5000; ++i) {
            zutat.binde(1, "Zutat " + std::to_string(i));
            zutat.binde(2, 0.5 + (i % 40) * 0.25);
            zutat.ausfuehren();
            zutat.zuruecksetzen();
        }
        zelvo::Anweisung gericht(
            con, "INSERT INTO gericht (name, verkaufspreis) VALUES (?, ?) RETURNING id");
        zelvo::Anweisung zeile(
            con, "INSERT INTO rezeptzeile (gericht_id, zutat_id, menge) VALUES (?, ?, 0.1)");
        for (int g = 0; g < 2000; ++g) {
            gericht.binde(1, "Gericht " + std::to_string(g));
            gericht.binde(2, 9.9 + g % 20);
            const std::int64_t id = gericht.neue_id();
            gericht.zuruecksetzen();
            for (int z = 0; z < 10 + g % 41; ++z) {
                zeile.binde(1, id);
                zeile.binde(2, static_cast<std::int64_t>(1 + (g * 31 + z * 97) % 5000));
                zeile.ausfuehren();
                zeile.zuruecksetzen();
            }
        }
        for (int i = 0; i < verlauf; ++i)
            zelvo::schreibe_preis(con, 1, 1.0 + i * 0.01);
        tx.commit();
    }
};

// One update of the panel: 200 checked rows' prices weighed against every dish.
void BM_auswirkung_2000_gerichte(benchmark::State& state) {
    Grosskueche kueche(0);
    const zelvo::Auswirkungsrechner rechner(kueche.con);
    QHash<qint64, double> neue_preise;
    for (int i = 1; i <= 200; ++i)
        neue_preise.insert(i * 23, 3.0);
    std::size_t betroffen = 0;
    for (auto _ : state)
        betroffen = rechner.berechne(neue_preise).size();
    state.counters["gerichte"] = static_cast<double>(betroffen);
}
BENCHMARK(BM_auswirkung_2000_gerichte)->Unit(benchmark::kMillisecond);

// Reading the figures once, when an invoice's rows are built.
void BM_auswirkung_lesen(benchmark::State& state) {
    Grosskueche kueche(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(zelvo::Auswirkungsrechner(kueche.con));
}
BENCHMARK(BM_auswirkung_lesen)->Unit(benchmark::kMillisecond);

void BM_preisverlauf_10000(benchmark::State& state) {
    Grosskueche kueche(10000);
    for (auto _ : state)
        benchmark::DoNotOptimize(zelvo::ZutatenStore(kueche.con).preisverlauf(1));
}
BENCHMARK(BM_preisverlauf_10000)->Unit(benchmark::kMillisecond);

// Suggesting an ingredient for each of an invoice's 200 positions, against a list of
// state.range(0) ingredients. An ingredient's name has two words of a vocabulary and one of
// its own; a position has three words of the vocabulary, so that no ingredient has them all
// and every one that shares a word is weighed. With a vocabulary of 50 words (state.range(1))
// each word is shared by a twenty-fifth of the list, as "Bio" or "TK" are; with one of a
// tenth of the list's length each is shared by some twenty ingredients, as "Tomaten" is.
void BM_abgleich_200_positionen(benchmark::State& state) {
    const int zutaten = static_cast<int>(state.range(0));
    const int wortschatz = static_cast<int>(state.range(1));
    const auto wort = [&](int i) { return QStringLiteral("wort%1").arg(i % wortschatz); };
    QList<zelvo::ZutatZeile> zeilen;
    for (int i = 0; i < zutaten; ++i)
        zeilen.append(
            {i + 1, wort(i) + u' ' + wort(i / wortschatz + 7) + QStringLiteral(" sorte%1").arg(i)});
    const zelvo::Zutatenliste liste(zeilen);
    QStringList positionen;
    for (int j = 0; j < 200; ++j)
        positionen << wort(j * 37) + u' ' + wort(j * 7 + 3) + u' ' + wort(j * 13 + 5) +
                          QStringLiteral(" 5 kg");
    int gefunden = 0;
    for (auto _ : state) {
        gefunden = 0;
        for (const QString& position : positionen)
            gefunden += liste.bester_index(position).has_value() ? 1 : 0;
        benchmark::DoNotOptimize(gefunden);
    }
    state.counters["gefunden"] = gefunden;
}
BENCHMARK(BM_abgleich_200_positionen)
    ->ArgNames({"zutaten", "wortschatz"})
    ->Args({500, 50})
    ->Args({5000, 50})
    ->Args({50000, 50})
    ->Args({5000, 500})
    ->Args({50000, 5000})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
