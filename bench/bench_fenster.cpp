// What a user of a real kitchen waits for in the whole window, with the application's
// style sheet and font, the window shown: opening it, turning to a page, switching dishes,
// swapping a row's ingredient, an invoice's table and a long paste. Each step runs until
// the event loop has nothing left to do, so layout and painting are part of it.

#include "db.h"
#include "main_window.h"
#include "modelle/rezept_modell.h"
#include "pages/belege_page.h"
#include "pages/kalkulation_page.h"
#include "pages/zutaten_page.h"
#include "theme.h"

#include "anweisung.h"
#include "transaktion.h"

#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QStackedWidget>
#include <QStringList>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <SQLiteCpp/Database.h>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <memory>
#include <sys/resource.h>

#include "testkueche.h"

namespace {

constexpr int KALKULATION = 0;
constexpr int ZUTATEN = 1;
constexpr int BELEGE = 2;

using zelvo::bench::zutat_name;

QString rechnung(int zeilen) {
    return zelvo::bench::rechnungszeilen(zeilen);
}

// A kitchen in a database file: `zutaten` ingredients and `gerichte` dishes of 10 to 50
// lines, among them two of 10 and two of 50 lines whose names come first in the list.
struct Kueche {
    Kueche(int zutaten, int gerichte)
        : con(zelvo::connect(dir.filePath(QStringLiteral("zelvo.sqlite3")))) {
        zelvo::ensure_schema(con);
        zelvo::Schreibtransaktion tx(con);
        zelvo::Anweisung zutat(
            con, "INSERT INTO zutat (name, einheit, preis_pro_einheit) VALUES (?, 'kg', ?)");
        for (int i = 0; i < zutaten; ++i) {
            zutat.binde(1, zutat_name(i).toStdString());
            zutat.binde(2, 0.5 + (i % 40) * 0.25);
            zutat.ausfuehren();
            zutat.zuruecksetzen();
        }
        zelvo::Anweisung gericht(
            con, "INSERT INTO gericht (name, verkaufspreis) VALUES (?, 14.9) RETURNING id");
        zelvo::Anweisung zeile(
            con, "INSERT INTO rezeptzeile (gericht_id, zutat_id, menge) VALUES (?, ?, ?)");
        const auto lege_an = [&](const QString& name, int zeilen, int saat) {
            gericht.binde(1, name.toStdString());
            const std::int64_t id = gericht.neue_id();
            gericht.zuruecksetzen();
            for (int z = 0; z < zeilen; ++z) {
                zeile.binde(1, id);
                zeile.binde(2, static_cast<std::int64_t>(1 + (saat * 131 + z * 97) % zutaten));
                zeile.binde(3, 0.01 * (z + 1));
                zeile.ausfuehren();
                zeile.zuruecksetzen();
            }
        };
        lege_an(QStringLiteral("A 10 Zeilen eins"), 10, 1);
        lege_an(QStringLiteral("A 10 Zeilen zwei"), 10, 2);
        lege_an(QStringLiteral("A 50 Zeilen eins"), 50, 3);
        lege_an(QStringLiteral("A 50 Zeilen zwei"), 50, 4);
        for (int g = 4; g < gerichte; ++g)
            lege_an(QStringLiteral("Gericht %1").arg(g, 5, 10, QLatin1Char('0')), 10 + g % 41, g);
        tx.commit();
    }

    QTemporaryDir dir;
    zelvo::Verbindung con;
};

int gerichte_fuer(int zutaten) {
    return zutaten >= 5000 ? 2000 : 200;
}

void gestalte() {
    qApp->setStyleSheet(zelvo::STYLE());
    QApplication::setFont(QFont(QStringLiteral("Segoe UI"), 10));
}

// The process's peak resident memory so far, in MB. Each benchmark builds its own kitchen,
// so run one size alone (--benchmark_filter=.../50000) to read that size's peak.
void melde_speicher(benchmark::State& state) {
    rusage nutzung{};
    getrusage(RUSAGE_SELF, &nutzung);
    state.counters["peak_MB"] = double(nutzung.ru_maxrss) / 1024.0;
}

void bis_ruhe() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

std::unique_ptr<zelvo::MainWindow> zeige_fenster(zelvo::Verbindung& con) {
    auto fenster = std::make_unique<zelvo::MainWindow>(con);
    fenster->resize(1280, 800);
    fenster->show();
    bis_ruhe();
    return fenster;
}

zelvo::KalkulationPage& kalkulation(zelvo::MainWindow& fenster) {
    return *qobject_cast<zelvo::KalkulationPage*>(fenster.seiten->widget(KALKULATION));
}

zelvo::BelegePage& belege(zelvo::MainWindow& fenster) {
    return *qobject_cast<zelvo::BelegePage*>(fenster.seiten->widget(BELEGE));
}

QModelIndex zeile_des_gerichts(zelvo::KalkulationPage& seite, const QString& name) {
    const QModelIndexList treffer = seite.liste->model()->match(
        seite.liste->model()->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly);
    return treffer.isEmpty() ? QModelIndex() : treffer.front();
}

void BM_fenster_gezeigt(benchmark::State& state) {
    gestalte();
    const int zutaten = static_cast<int>(state.range(0));
    Kueche kueche(zutaten, gerichte_fuer(zutaten));
    for (auto _ : state) {
        auto fenster = zeige_fenster(kueche.con);
        state.PauseTiming();
        fenster.reset();
        bis_ruhe();
        state.ResumeTiming();
    }
    melde_speicher(state);
}
BENCHMARK(BM_fenster_gezeigt)->Arg(500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// Turning from page `von` to page `nach`; only the second turn is timed.
void seite_gezeigt(benchmark::State& state, int von, int nach) {
    gestalte();
    const int zutaten = static_cast<int>(state.range(0));
    Kueche kueche(zutaten, gerichte_fuer(zutaten));
    const auto fenster = zeige_fenster(kueche.con);
    for (auto _ : state) {
        state.PauseTiming();
        fenster->zeige_seite(von);
        bis_ruhe();
        state.ResumeTiming();
        fenster->zeige_seite(nach);
        bis_ruhe();
    }
    melde_speicher(state);
}

// Turning from the ingredients to the dishes, which reads the list and the first dish.
void BM_gerichtseite_gezeigt(benchmark::State& state) {
    seite_gezeigt(state, ZUTATEN, KALKULATION);
}
BENCHMARK(BM_gerichtseite_gezeigt)->Arg(500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// Clicking from one dish to another of the same number of lines.
void BM_gerichtswechsel(benchmark::State& state) {
    gestalte();
    const int zutaten = static_cast<int>(state.range(0));
    const int zeilen = static_cast<int>(state.range(1));
    Kueche kueche(zutaten, gerichte_fuer(zutaten));
    const auto fenster = zeige_fenster(kueche.con);
    zelvo::KalkulationPage& seite = kalkulation(*fenster);
    const QModelIndex eins =
        zeile_des_gerichts(seite, QStringLiteral("A %1 Zeilen eins").arg(zeilen));
    const QModelIndex zwei =
        zeile_des_gerichts(seite, QStringLiteral("A %1 Zeilen zwei").arg(zeilen));
    int n = 0;
    for (auto _ : state) {
        seite.liste->setCurrentIndex(n++ % 2 == 0 ? zwei : eins);
        bis_ruhe();
    }
    if (seite.rezeptmodell->rowCount() != zeilen)
        state.SkipWithError("the dish did not load");
    melde_speicher(state);
}
BENCHMARK(BM_gerichtswechsel)
    ->Args({500, 10})
    ->Args({500, 50})
    ->Args({5000, 10})
    ->Args({5000, 50})
    ->Args({50000, 10})
    ->Args({50000, 50})
    ->Unit(benchmark::kMillisecond);

// Runs `schritt` on the chooser of the first row of a dish of 50 lines, once per iteration.
template <class Schritt> void mit_erster_wahl(benchmark::State& state, Schritt&& schritt) {
    gestalte();
    const int zutaten = static_cast<int>(state.range(0));
    Kueche kueche(zutaten, gerichte_fuer(zutaten));
    const auto fenster = zeige_fenster(kueche.con);
    zelvo::KalkulationPage& seite = kalkulation(*fenster);
    seite.liste->setCurrentIndex(zeile_des_gerichts(seite, QStringLiteral("A 50 Zeilen eins")));
    bis_ruhe();
    for (auto _ : state) {
        // Opened anew: a swap ends the edit.
        const QModelIndex zelle = seite.rezeptmodell->index(0, zelvo::RezeptModell::Zutat);
        seite.rezept->edit(zelle);
        auto* wahl = qobject_cast<QComboBox*>(seite.rezept->indexWidget(zelle));
        if (!wahl) {
            state.SkipWithError("no chooser in the first row");
            break;
        }
        schritt(*wahl);
    }
    melde_speicher(state);
}

// Choosing another ingredient in the first row of a dish of 50 lines.
void BM_zutat_tauschen(benchmark::State& state) {
    int n = 0;
    mit_erster_wahl(state, [&](QComboBox& wahl) {
        const int neu = (n++ * 37 + 1) % wahl.count();
        wahl.setCurrentIndex(neu);
        // As a choice in the list reports itself, which is what commits it.
        emit wahl.activated(neu);
        bis_ruhe();
    });
}
BENCHMARK(BM_zutat_tauschen)->Arg(500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// Opening the ingredient chooser of a recipe row, until its list is on screen.
void BM_auswahl_geoeffnet(benchmark::State& state) {
    mit_erster_wahl(state, [&](QComboBox& wahl) {
        wahl.showPopup();
        bis_ruhe();
        state.PauseTiming();
        wahl.hidePopup();
        bis_ruhe();
        state.ResumeTiming();
    });
}
BENCHMARK(BM_auswahl_geoeffnet)->Arg(500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// Turning from the dishes to the ingredients, which reads the whole list.
void BM_zutatenseite_gezeigt(benchmark::State& state) {
    seite_gezeigt(state, KALKULATION, ZUTATEN);
}
BENCHMARK(BM_zutatenseite_gezeigt)->Arg(500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// Ctrl+2 pressed on the dish costing page, until the ingredients are on screen: the
// shortcut as the keyboard gives it, the page read and laid out.
void BM_zutatenseite_strg_2(benchmark::State& state) {
    gestalte();
    const int zutaten = static_cast<int>(state.range(0));
    Kueche kueche(zutaten, gerichte_fuer(zutaten));
    const auto fenster = zeige_fenster(kueche.con);
    // A shortcut reaches the active window only; without a window manager none is active.
    fenster->activateWindow();
    if (!QTest::qWaitForWindowActive(fenster.get()))
        state.SkipWithError("the window did not become active");
    for (auto _ : state) {
        state.PauseTiming();
        fenster->zeige_seite(KALKULATION);
        bis_ruhe();
        state.ResumeTiming();
        QTest::keyClick(fenster.get(), Qt::Key_2, Qt::ControlModifier);
        bis_ruhe();
    }
    if (fenster->seiten->currentIndex() != ZUTATEN)
        state.SkipWithError("Ctrl+2 did not turn to the ingredients");
    melde_speicher(state);
}
BENCHMARK(BM_zutatenseite_strg_2)->Arg(500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// A letter typed into the ingredients page's search field, and taken back, in turn, as
// keys: the table narrowed and painted again.
void BM_zutaten_suche_taste(benchmark::State& state) {
    gestalte();
    const int zutaten = static_cast<int>(state.range(0));
    Kueche kueche(zutaten, gerichte_fuer(zutaten));
    const auto fenster = zeige_fenster(kueche.con);
    fenster->zeige_seite(ZUTATEN);
    bis_ruhe();
    auto* seite = qobject_cast<zelvo::ZutatenPage*>(fenster->seiten->widget(ZUTATEN));
    seite->suche->setFocus();
    QTest::keyClicks(seite->suche, QStringLiteral("tom"));
    bis_ruhe();
    int n = 0;
    for (auto _ : state) {
        if (n++ % 2 == 0)
            QTest::keyClick(seite->suche, Qt::Key_A);
        else
            QTest::keyClick(seite->suche, Qt::Key_Backspace);
        bis_ruhe();
    }
    if (!seite->suche->text().startsWith(QStringLiteral("tom")))
        state.SkipWithError("the keys did not reach the search field");
    melde_speicher(state);
}
BENCHMARK(BM_zutaten_suche_taste)->Arg(500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// An invoice of 200 positions read into the receipts table, until the rows are on screen.
void BM_belegtabelle_200(benchmark::State& state) {
    gestalte();
    const int zutaten = static_cast<int>(state.range(0));
    Kueche kueche(zutaten, gerichte_fuer(zutaten));
    const auto fenster = zeige_fenster(kueche.con);
    fenster->zeige_seite(BELEGE);
    bis_ruhe();
    zelvo::BelegePage& seite = belege(*fenster);
    const QString text = rechnung(200);
    for (auto _ : state) {
        seite.text_gelesen(text);
        bis_ruhe();
    }
    if (seite.tabelle->model()->rowCount() != 200)
        state.SkipWithError("the invoice was not read");
    melde_speicher(state);
}
BENCHMARK(BM_belegtabelle_200)->Arg(500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// A paste of 5,000 lines, until the rows are on screen; emptying the table is not part.
void BM_einfuegen_5000(benchmark::State& state) {
    gestalte();
    const int zutaten = static_cast<int>(state.range(0));
    Kueche kueche(zutaten, gerichte_fuer(zutaten));
    const auto fenster = zeige_fenster(kueche.con);
    fenster->zeige_seite(BELEGE);
    bis_ruhe();
    zelvo::BelegePage& seite = belege(*fenster);
    const QString text = rechnung(5000);
    for (auto _ : state) {
        seite.text_gelesen(text);
        bis_ruhe();
        state.PauseTiming();
        if (seite.tabelle->model()->rowCount() != 5000)
            state.SkipWithError("the paste was not read");
        seite.text_gelesen(QString());
        bis_ruhe();
        state.ResumeTiming();
    }
    melde_speicher(state);
}
BENCHMARK(BM_einfuegen_5000)
    ->Arg(500)
    ->Arg(5000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
