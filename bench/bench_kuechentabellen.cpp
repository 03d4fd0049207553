// The kitchen's spreadsheet tables at a catering kitchen's size and ten times it: an import
// of ingredients and recipes into an empty file, and the table of every dish's figures.

#include "db.h"
#include "gerichte_store.h"
#include "kuechentabellen.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <benchmark/benchmark.h>
#include <random>

namespace {

// The tables a spreadsheet of `faktor` times 5,000 ingredients and 2,000 recipes (300 of them
// base recipes, nested) with about 20,000 lines would save. Two forms from two seeds: the
// second has longer recipes, fewer base recipes and other units, and nothing was tuned on it.
struct Tabellen {
    QByteArray zutaten;
    QByteArray rezepte;
};

Tabellen erzeuge(int faktor, int form) {
    std::mt19937 zufall(form == 0 ? 20261221u : 77u);
    const int zutaten = 5000 * faktor;
    const int rezepte = 2000 * faktor;
    const int grundrezepte = (form == 0 ? 300 : 120) * faktor;
    const int zeilen_je_rezept = form == 0 ? 10 : 14;
    Tabellen t;
    t.zutaten = "Name;Einheit;Preis;Ausbeute;Stückgewicht;Lieferant;Allergene;Zusatzstoffe\r\n";
    static const char* EINHEIT[] = {"kg", "l", "Stück", "kg", "Bund"};
    for (int i = 0; i < zutaten; ++i) {
        const char* einheit = EINHEIT[zufall() % 5];
        t.zutaten +=
            "Zutat " + QByteArray::number(i) + (i % 7 == 0 ? " Käse" : "") + ';' + einheit + ';' +
            QByteArray::number(0.2 + (zufall() % 4000) / 100.0, 'f', 2).replace('.', ',') + ';' +
            (i % 5 == 0 ? "85" : "") + ';' + (einheit == QByteArray("Stück") ? "0,06" : "") +
            ";Großmarkt;" + (i % 4 == 0 ? "A, G" : "") + ';' + (i % 9 == 0 ? "1, 5" : "") + "\r\n";
    }
    t.rezepte = "Rezept;Art;Ergibt;Verkaufspreis;MwSt;Zutat;Menge;Einheit\r\n";
    for (int r = 0; r < rezepte; ++r) {
        const bool grund = r < grundrezepte;
        const QByteArray name = (grund ? "Grundrezept " : "Gericht ") + QByteArray::number(r);
        for (int z = 0; z < zeilen_je_rezept; ++z) {
            QByteArray zeile = name + ';';
            if (z == 0)
                zeile += grund
                             ? QByteArray(r % 2 ? "Grundrezept;2,5 kg;;;" : "Grundrezept;1,2 l;;;")
                             : "Gericht;;" + QByteArray::number(9 + r % 20) + ",90;19;";
            else
                zeile += ";;;;";
            // A base recipe uses only base recipes made before it, so that none closes a circle.
            if (z == 1 && (!grund || r > 0) && (grund ? r % 3 == 0 : true)) {
                const int g =
                    static_cast<int>(zufall() % static_cast<unsigned>(grund ? r : grundrezepte));
                zeile +=
                    "Grundrezept " + QByteArray::number(g) + ';' +
                    (g % 2 ? (form == 0 ? "100;g" : "0,1;kg") : (form == 0 ? "80;ml" : "0,08;l"));
            } else {
                const int i = static_cast<int>(zufall() % static_cast<unsigned>(zutaten));
                zeile += "Zutat " + QByteArray::number(i) + (i % 7 == 0 ? " Käse" : "") + ";" +
                         QByteArray::number(1 + zufall() % 9) + ";";
            }
            t.rezepte += zeile + "\r\n";
        }
    }
    return t;
}

struct LeereKueche {
    QTemporaryDir dir;
    zelvo::Verbindung con;
    LeereKueche()
        : con(zelvo::connect(dir.filePath(QStringLiteral("zelvo.sqlite3")))) {
        zelvo::ensure_schema(con);
    }
};

void BM_import(benchmark::State& state) {
    const Tabellen tabellen =
        erzeuge(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        state.PauseTiming();
        auto kueche = std::make_unique<LeereKueche>();
        state.ResumeTiming();
        const zelvo::Kuechenimport import(zelvo::GerichteStore(kueche->con).rezepturen(),
                                          {{QStringLiteral("Zutaten.csv"), tabellen.zutaten},
                                           {QStringLiteral("Rezepte.csv"), tabellen.rezepte}});
        if (!import.gueltig()) {
            state.SkipWithError(import.fehlertext().toStdString().c_str());
            return;
        }
        import.ausfuehren(kueche->con);
        state.PauseTiming();
        kueche.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_import)
    ->ArgsProduct({{1, 10}, {0, 1}})
    ->ArgNames({"faktor", "form"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// The checking alone: every row read and held against an empty kitchen, nothing written.
void BM_import_pruefen(benchmark::State& state) {
    const Tabellen tabellen =
        erzeuge(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const zelvo::Rezepturen leer;
    for (auto _ : state) {
        const zelvo::Kuechenimport import(leer,
                                          {{QStringLiteral("Zutaten.csv"), tabellen.zutaten},
                                           {QStringLiteral("Rezepte.csv"), tabellen.rezepte}});
        benchmark::DoNotOptimize(import.gueltig());
    }
}
BENCHMARK(BM_import_pruefen)
    ->ArgsProduct({{1, 10}, {0, 1}})
    ->ArgNames({"faktor", "form"})
    ->Unit(benchmark::kMillisecond);

// What "zelvo --kalkulation" does once the file is open: read the kitchen, cost every dish.
void BM_kalkulationstabelle(benchmark::State& state) {
    const Tabellen tabellen =
        erzeuge(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    LeereKueche kueche;
    zelvo::Kuechenimport(zelvo::GerichteStore(kueche.con).rezepturen(),
                         {{QStringLiteral("Zutaten.csv"), tabellen.zutaten},
                          {QStringLiteral("Rezepte.csv"), tabellen.rezepte}})
        .ausfuehren(kueche.con);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            zelvo::kalkulation_csv(zelvo::GerichteStore(kueche.con).rezepturen()));
}
BENCHMARK(BM_kalkulationstabelle)
    ->ArgsProduct({{1, 10}, {0, 1}})
    ->ArgNames({"faktor", "form"})
    ->Unit(benchmark::kMillisecond);

} // namespace
