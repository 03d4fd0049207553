// The dish costing page in the whole window, with the application's style sheet and font:
// switching dishes, turning to the page with Ctrl+1 and a quantity typed into a row, at
// the sizes of a small, a large and an outsized kitchen. Each step runs until the event
// loop has nothing left to do, so layout and painting are part of it.

#include "db.h"
#include "main_window.h"
#include "modelle/rezept_modell.h"
#include "pages/kalkulation_page.h"
#include "theme.h"

#include "anweisung.h"
#include "transaktion.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QFont>
#include <QListView>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <SQLiteCpp/Database.h>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <memory>

#include "testkueche.h"

namespace {

// A kitchen in a database file: `zutaten` ingredients named as a real kitchen's and 200
// dishes of 10 to 50 lines, the first two by name of 50 lines each.
struct Kueche {
    explicit Kueche(int zutaten)
        : con(zelvo::connect(dir.filePath(QStringLiteral("zelvo.sqlite3")))) {
        zelvo::ensure_schema(con);
        zelvo::Schreibtransaktion tx(con);
        zelvo::Anweisung zutat(
            con, "INSERT INTO zutat (name, einheit, preis_pro_einheit) VALUES (?, 'kg', ?)");
        for (int i = 0; i < zutaten; ++i) {
            zutat.binde(1, zelvo::bench::zutat_name(i).toStdString());
            zutat.binde(2, 0.5 + (i % 40) * 0.25 + (i % 7) * 0.00123);
            zutat.ausfuehren();
            zutat.zuruecksetzen();
        }
        zelvo::Anweisung gericht(
            con, "INSERT INTO gericht (name, verkaufspreis) VALUES (?, 14.9) RETURNING id");
        zelvo::Anweisung zeile(
            con, "INSERT INTO rezeptzeile (gericht_id, zutat_id, menge) VALUES (?, ?, ?)");
        for (int g = 0; g < 200; ++g) {
            gericht.binde(
                1, QStringLiteral("Gericht %1").arg(g, 3, 10, QLatin1Char('0')).toStdString());
            const std::int64_t id = gericht.neue_id();
            gericht.zuruecksetzen();
            const int zeilen = g < 2 ? 50 : 10 + g % 41;
            for (int z = 0; z < zeilen; ++z) {
                zeile.binde(1, id);
                zeile.binde(2, static_cast<std::int64_t>(1 + (g * 131 + z * 97) % zutaten));
                zeile.binde(3, 0.01 * (z + 1));
                zeile.ausfuehren();
                zeile.zuruecksetzen();
            }
        }
        tx.commit();
    }

    QTemporaryDir dir;
    zelvo::Verbindung con;
};

void bis_ruhe() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

std::unique_ptr<zelvo::MainWindow> zeige_fenster(zelvo::Verbindung& con) {
    qApp->setStyleSheet(zelvo::STYLE());
    QApplication::setFont(QFont(QStringLiteral("Segoe UI"), 10));
    auto fenster = std::make_unique<zelvo::MainWindow>(con);
    fenster->resize(1280, 800);
    fenster->show();
    // Ctrl+1 reaches the window's shortcuts only while it is the active window.
    fenster->activateWindow();
    QTest::qWaitForWindowActive(fenster.get());
    bis_ruhe();
    return fenster;
}

zelvo::KalkulationPage& kalkulation(zelvo::MainWindow& fenster) {
    return *qobject_cast<zelvo::KalkulationPage*>(fenster.seiten->widget(0));
}

// Clicking from one dish of 50 lines to the other, on the list as a cook does.
void BM_gerichtswechsel(benchmark::State& state) {
    Kueche kueche(static_cast<int>(state.range(0)));
    const auto fenster = zeige_fenster(kueche.con);
    zelvo::KalkulationPage& seite = kalkulation(*fenster);
    int n = 0;
    for (auto _ : state) {
        const QModelIndex ziel = seite.liste->model()->index(n++ % 2 == 0 ? 1 : 0, 0);
        QTest::mouseClick(seite.liste->viewport(), Qt::LeftButton, {},
                          seite.liste->visualRect(ziel).center());
        bis_ruhe();
    }
    if (seite.rezeptmodell->rowCount() != 50 || n < 1)
        state.SkipWithError("the dish did not load");
}
BENCHMARK(BM_gerichtswechsel)->Arg(500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// Ctrl+1 from the ingredients page: the dish list and the first dish read anew.
void BM_strg_1(benchmark::State& state) {
    Kueche kueche(static_cast<int>(state.range(0)));
    const auto fenster = zeige_fenster(kueche.con);
    for (auto _ : state) {
        state.PauseTiming();
        fenster->zeige_seite(1);
        bis_ruhe();
        state.ResumeTiming();
        QTest::keyClick(fenster.get(), Qt::Key_1, Qt::ControlModifier);
        bis_ruhe();
    }
    if (fenster->seiten->currentIndex() != 0)
        state.SkipWithError("Ctrl+1 did not turn to the dishes");
}
BENCHMARK(BM_strg_1)->Arg(500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// A quantity typed into the first row and committed with Return: one write, the row cost,
// the key figures, the repaint.
void BM_menge_getippt(benchmark::State& state) {
    Kueche kueche(static_cast<int>(state.range(0)));
    const auto fenster = zeige_fenster(kueche.con);
    zelvo::KalkulationPage& seite = kalkulation(*fenster);
    const QModelIndex zelle = seite.rezeptmodell->index(0, zelvo::RezeptModell::Menge);
    int n = 0;
    for (auto _ : state) {
        QTest::mouseClick(seite.rezept->viewport(), Qt::LeftButton, {},
                          seite.rezept->visualRect(zelle).center());
        auto* feld = qobject_cast<QAbstractSpinBox*>(seite.rezept->indexWidget(zelle));
        if (!feld) {
            state.SkipWithError("no editor in the quantity cell");
            break;
        }
        feld->selectAll();
        QTest::keyClicks(feld, QString::number(3 + n++ % 2));
        QTest::keyClick(feld, Qt::Key_Return);
        bis_ruhe();
    }
    if (seite.rezeptmodell->index(0, zelvo::RezeptModell::Menge).data(Qt::EditRole).toDouble() !=
        double(3 + (n - 1) % 2))
        state.SkipWithError("the quantity was not written");
}
BENCHMARK(BM_menge_getippt)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace
