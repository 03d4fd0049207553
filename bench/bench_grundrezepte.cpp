#include "auswirkung.h"
#include "gerichte_store.h"
#include "grundrezept_kueche.h"
#include "rezeptur.h"

#include <QHash>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <random>

// A price change, a dish opened and the receipts page's effect panel, in kitchens of 5,000
// ingredients, 500 base recipes in four floors and 2,000 dishes.

namespace {

using zelvo::bench::Grundrezeptkueche;
using zelvo::bench::Kuechenform;

// Each set is generated and written once per run.
Grundrezeptkueche& kueche(const Kuechenform& form) {
    static std::map<const Kuechenform*, std::unique_ptr<Grundrezeptkueche>> kuechen;
    std::unique_ptr<Grundrezeptkueche>& k = kuechen[&form];
    if (!k)
        k = std::make_unique<Grundrezeptkueche>(form);
    return *k;
}

void zaehle_kueche(benchmark::State& state, const zelvo::Rezepturen& daten) {
    state.counters["rezepte"] = static_cast<double>(daten.rezepte.size());
    state.counters["zeilen"] = static_cast<double>(daten.zeilen.size());
}

// One ingredient's new price, the cost of goods of every recipe it changes worked out again.
void preisaenderung(benchmark::State& state, const Kuechenform& form, bool tief) {
    Grundrezeptkueche& k = kueche(form);
    const zelvo::Rezepturen daten = zelvo::GerichteStore(k.con).rezepturen();
    const zelvo::Rezeptbuch buch(daten);
    const qint64 zutat = tief ? k.tief_genutzt : k.weit_genutzt;
    const QHash<qint64, double> neu{{zutat, k.preise[std::size_t(zutat - 1)] * 1.1}};
    std::size_t betroffen = 0;
    for (auto _ : state) {
        const QHash<qint64, double> einsaetze = buch.wareneinsatz_mit(neu);
        betroffen = static_cast<std::size_t>(einsaetze.size());
        benchmark::DoNotOptimize(einsaetze);
    }
    state.counters["betroffen"] = static_cast<double>(betroffen);
    zaehle_kueche(state, daten);
}
void BM_preisaenderung_weit_genutzt(benchmark::State& state, const Kuechenform* form) {
    preisaenderung(state, *form, false);
}
void BM_preisaenderung_tief_genutzt(benchmark::State& state, const Kuechenform* form) {
    preisaenderung(state, *form, true);
}
BENCHMARK_CAPTURE(BM_preisaenderung_weit_genutzt, grundform, &zelvo::bench::GRUNDFORM)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_preisaenderung_weit_genutzt, zweiter_satz, &zelvo::bench::ZWEITER_SATZ)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_preisaenderung_tief_genutzt, grundform, &zelvo::bench::GRUNDFORM)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_preisaenderung_tief_genutzt, zweiter_satz, &zelvo::bench::ZWEITER_SATZ)
    ->Unit(benchmark::kMillisecond);

// The whole kitchen read from the file, as the effect panel and the pages read it.
void BM_kueche_lesen(benchmark::State& state, const Kuechenform* form) {
    Grundrezeptkueche& k = kueche(*form);
    for (auto _ : state)
        benchmark::DoNotOptimize(zelvo::GerichteStore(k.con).rezepturen());
}
BENCHMARK_CAPTURE(BM_kueche_lesen, grundform, &zelvo::bench::GRUNDFORM)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_kueche_lesen, zweiter_satz, &zelvo::bench::ZWEITER_SATZ)
    ->Unit(benchmark::kMillisecond);

// The whole kitchen costed afresh, as a page does that reads it again.
void BM_rezeptbuch_der_kueche(benchmark::State& state, const Kuechenform* form) {
    Grundrezeptkueche& k = kueche(*form);
    const zelvo::Rezepturen daten = zelvo::GerichteStore(k.con).rezepturen();
    for (auto _ : state)
        benchmark::DoNotOptimize(zelvo::Rezeptbuch(daten));
    zaehle_kueche(state, daten);
}
BENCHMARK_CAPTURE(BM_rezeptbuch_der_kueche, grundform, &zelvo::bench::GRUNDFORM)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_rezeptbuch_der_kueche, zweiter_satz, &zelvo::bench::ZWEITER_SATZ)
    ->Unit(benchmark::kMillisecond);

// A dish over four floors of base recipes opened: what it reads from the file, costed, its
// line costs and marks.
void BM_gericht_oeffnen(benchmark::State& state, const Kuechenform* form) {
    Grundrezeptkueche& k = kueche(*form);
    for (auto _ : state) {
        const zelvo::Rezeptbuch buch(zelvo::GerichteStore(k.con).rezepturen_fuer(k.tiefes_gericht));
        double summe = 0;
        for (const zelvo::Rezeptzeile& z : buch.zeilen(k.tiefes_gericht))
            summe += buch.kosten(z).kosten.value_or(0);
        benchmark::DoNotOptimize(summe);
        benchmark::DoNotOptimize(buch.wareneinsatz(k.tiefes_gericht));
        benchmark::DoNotOptimize(buch.kennzeichen(k.tiefes_gericht));
    }
    const zelvo::Rezepturen gelesen = zelvo::GerichteStore(k.con).rezepturen_fuer(k.tiefes_gericht);
    state.counters["ebenen_darunter"] = k.tiefe_des_gerichts - 1;
    state.counters["rezepte_gelesen"] = static_cast<double>(gelesen.rezepte.size());
    state.counters["zeilen_gelesen"] = static_cast<double>(gelesen.zeilen.size());
}
BENCHMARK_CAPTURE(BM_gericht_oeffnen, grundform, &zelvo::bench::GRUNDFORM)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_gericht_oeffnen, zweiter_satz, &zelvo::bench::ZWEITER_SATZ)
    ->Unit(benchmark::kMillisecond);

// 200 prices of an invoice, 7 % up each, on 200 ingredients drawn from the whole list.
QHash<qint64, double> zweihundert_preise(const Grundrezeptkueche& k) {
    std::mt19937 zufall(200);
    std::uniform_int_distribution<int> welche(1, static_cast<int>(k.preise.size()));
    QHash<qint64, double> neu;
    while (neu.size() < 200) {
        const qint64 id = welche(zufall);
        neu.insert(id, k.preise[std::size_t(id - 1)] * 1.07);
    }
    return neu;
}

// The effect panel's answer for 200 checked rows.
void BM_auswirkung_200_preise(benchmark::State& state, const Kuechenform* form) {
    Grundrezeptkueche& k = kueche(*form);
    const zelvo::Auswirkungsrechner rechner(k.con);
    const QHash<qint64, double> neu = zweihundert_preise(k);
    std::size_t gerichte = 0;
    for (auto _ : state)
        gerichte = rechner.berechne(neu).size();
    state.counters["gerichte"] = static_cast<double>(gerichte);
}
BENCHMARK_CAPTURE(BM_auswirkung_200_preise, grundform, &zelvo::bench::GRUNDFORM)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_auswirkung_200_preise, zweiter_satz, &zelvo::bench::ZWEITER_SATZ)
    ->Unit(benchmark::kMillisecond);

// Its making, when an invoice's rows are built: the kitchen read from the file and costed.
void BM_auswirkung_bauen(benchmark::State& state, const Kuechenform* form) {
    Grundrezeptkueche& k = kueche(*form);
    for (auto _ : state)
        benchmark::DoNotOptimize(zelvo::Auswirkungsrechner(k.con));
}
BENCHMARK_CAPTURE(BM_auswirkung_bauen, grundform, &zelvo::bench::GRUNDFORM)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_auswirkung_bauen, zweiter_satz, &zelvo::bench::ZWEITER_SATZ)
    ->Unit(benchmark::kMillisecond);

// Both, as the first look at an invoice's effect costs.
void BM_auswirkung_bauen_und_200_preise(benchmark::State& state, const Kuechenform* form) {
    Grundrezeptkueche& k = kueche(*form);
    const QHash<qint64, double> neu = zweihundert_preise(k);
    for (auto _ : state)
        benchmark::DoNotOptimize(zelvo::Auswirkungsrechner(k.con).berechne(neu));
}
BENCHMARK_CAPTURE(BM_auswirkung_bauen_und_200_preise, grundform, &zelvo::bench::GRUNDFORM)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_auswirkung_bauen_und_200_preise, zweiter_satz, &zelvo::bench::ZWEITER_SATZ)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
