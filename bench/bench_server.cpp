// A kitchen on a PostgreSQL server on loopback beside the same kitchen in its file: an
// invoice's take-over of 200 positions and its undo, with the round trips each costs, and the
// window shown at 5,000 ingredients. The server is ZELVO_BENCH_POSTGRESQL's (the address of a
// server whose user may create databases), else one of the benchmark's own, started through
// tests/postgresql/testserver.

#include "anweisung.h"
#include "db.h"
#include "main_window.h"
#include "motor.h"
#include "serverziel.h"
#include "testserver.h"
#include "theme.h"
#include "transaktion.h"
#include "uebernahme.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <optional>
#include <random>

namespace {

enum Art { DATEI = 0, SERVER = 1 };

// The server the whole run shares, started once.
const QString& server_url() {
    static std::unique_ptr<zelvo::test::EigenerTestserver> eigener;
    static const QString url = [] {
        const QString gegeben = qEnvironmentVariable("ZELVO_BENCH_POSTGRESQL");
        if (!gegeben.isEmpty())
            return gegeben;
        eigener = std::make_unique<zelvo::test::EigenerTestserver>();
        return eigener->url();
    }();
    return url;
}

// A kitchen of `zutaten` ingredients and as many dishes as such a kitchen has (2,000 of 10
// to 50 lines from 5,000 on), in a file or in a fresh database on the server.
struct Kueche {
    QTemporaryDir dir;
    std::unique_ptr<zelvo::test::Testserverdatenbank> datenbank;
    std::optional<zelvo::Verbindung> con;

    Kueche(Art art, int zutaten) {
        if (art == DATEI) {
            con.emplace(zelvo::connect(dir.filePath(QStringLiteral("zelvo.sqlite3"))));
        } else {
            datenbank = std::make_unique<zelvo::test::Testserverdatenbank>(server_url());
            const std::optional<zelvo::Serverziel> ziel =
                zelvo::lies_serveradresse(datenbank->url() + QStringLiteral("?sslmode=disable"));
            con.emplace(zelvo::verbinde_server(*ziel));
        }
        zelvo::ensure_schema(*con);
        fuelle(zutaten);
    }

    void fuelle(int zutaten) {
        zelvo::Schreibtransaktion tx(*con);
        {
            zelvo::Anweisung zutat(*con, "INSERT INTO zutat (name, einheit, preis_pro_einheit, "
                                         "lieferant) VALUES (?, 'kg', ?, 'Großmarkt')");
            zelvo::Sammelbetrieb zusammen(*con);
            for (int i = 0; i < zutaten; ++i) {
                zutat.binde(1, "Zutat " + std::to_string(i));
                zutat.binde(2, 0.5 + (i % 40) * 0.25);
                zutat.ausfuehren();
                zutat.zuruecksetzen();
            }
            zusammen.beenden();
        }
        const int gerichte = zutaten >= 5000 ? 2000 : 200;
        zelvo::Anweisung gericht(
            *con, "INSERT INTO gericht (name, verkaufspreis) VALUES (?, ?) RETURNING id");
        std::vector<std::int64_t> ids;
        for (int g = 0; g < gerichte; ++g) {
            gericht.binde(1, "Gericht " + std::to_string(g));
            gericht.binde(2, 9.9 + g % 20);
            ids.push_back(gericht.neue_id());
            gericht.zuruecksetzen();
        }
        zelvo::Anweisung zeile(
            *con, "INSERT INTO rezeptzeile (gericht_id, zutat_id, menge) VALUES (?, ?, 0.1)");
        zelvo::Sammelbetrieb zusammen(*con);
        for (int g = 0; g < gerichte; ++g)
            for (int z = 0; z < 10 + g % 41; ++z) {
                zeile.binde(1, ids[static_cast<std::size_t>(g)]);
                zeile.binde(2, static_cast<std::int64_t>(1 + (g * 31 + z * 97) % zutaten));
                zeile.ausfuehren();
                zeile.zuruecksetzen();
            }
        zusammen.beenden();
        tx.commit();
    }
};

const char* name_der(Art art) {
    return art == DATEI ? "Datei" : "Server";
}

// An invoice of 200 positions for 200 different ingredients of 5,000, each with its
// remembered name; every pass gives other prices, so that each writes all 200.
QList<zelvo::Uebernahmezeile> rechnung(int durchgang) {
    QList<zelvo::Uebernahmezeile> zeilen;
    for (int i = 0; i < 200; ++i) {
        zelvo::Uebernahmezeile z;
        z.zutat_id = 1 + (i * 23) % 5000;
        z.preis = 1.0 + i * 0.01 + durchgang * 0.001;
        z.erkannt = QStringLiteral("Artikel %1").arg(i);
        zeilen << z;
    }
    return zeilen;
}

const zelvo::Preisherkunft& herkunft() {
    static const zelvo::Preisherkunft beleg{zelvo::Preisquelle::Beleg, QStringLiteral("r.pdf"),
                                            QStringLiteral("Großmarkt"), QDate(2026, 12, 21)};
    return beleg;
}

void BM_uebernahme_200(benchmark::State& state) {
    const auto art = static_cast<Art>(state.range(0));
    state.SetLabel(name_der(art));
    Kueche kueche(art, 5000);
    zelvo::Verbindung& con = *kueche.con;
    int durchgang = 0;
    std::int64_t rundreisen = 0;
    for (auto _ : state) {
        const std::int64_t vorher = con.motor().rundreisen();
        const zelvo::Uebernahmebilanz bilanz =
            zelvo::uebernimm_preise(con, rechnung(++durchgang), herkunft());
        rundreisen = con.motor().rundreisen() - vorher;
        benchmark::DoNotOptimize(bilanz.aktualisiert);
    }
    state.counters["rundreisen"] = static_cast<double>(rundreisen);
}
BENCHMARK(BM_uebernahme_200)->Arg(DATEI)->Arg(SERVER)->Unit(benchmark::kMillisecond);

// The take-over and its undo, as the receipts page's undo runs it.
void BM_rueckgaengig_200(benchmark::State& state) {
    const auto art = static_cast<Art>(state.range(0));
    state.SetLabel(name_der(art));
    Kueche kueche(art, 5000);
    zelvo::Verbindung& con = *kueche.con;
    int durchgang = 0;
    std::int64_t rundreisen = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const zelvo::Uebernahmebilanz bilanz =
            zelvo::uebernimm_preise(con, rechnung(++durchgang), herkunft());
        state.ResumeTiming();
        const std::int64_t vorher = con.motor().rundreisen();
        benchmark::DoNotOptimize(zelvo::mache_rueckgaengig(con, bilanz).zurueckgesetzt);
        rundreisen = con.motor().rundreisen() - vorher;
    }
    state.counters["rundreisen"] = static_cast<double>(rundreisen);
}
BENCHMARK(BM_rueckgaengig_200)->Arg(DATEI)->Arg(SERVER)->Unit(benchmark::kMillisecond);

void bis_ruhe() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

// From the window's making to its first paint, at 5,000 ingredients and 2,000 dishes.
void BM_fenster_5000(benchmark::State& state) {
    const auto art = static_cast<Art>(state.range(0));
    state.SetLabel(name_der(art));
    qApp->setStyleSheet(zelvo::STYLE());
    Kueche kueche(art, 5000);
    std::int64_t rundreisen = 0;
    for (auto _ : state) {
        const std::int64_t vorher = kueche.con->motor().rundreisen();
        auto fenster = std::make_unique<zelvo::MainWindow>(*kueche.con);
        fenster->resize(1280, 800);
        fenster->show();
        bis_ruhe();
        rundreisen = kueche.con->motor().rundreisen() - vorher;
        state.PauseTiming();
        fenster.reset();
        bis_ruhe();
        state.ResumeTiming();
    }
    state.counters["rundreisen"] = static_cast<double>(rundreisen);
}
BENCHMARK(BM_fenster_5000)->Arg(DATEI)->Arg(SERVER)->Unit(benchmark::kMillisecond);

} // namespace
