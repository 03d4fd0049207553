// Rebuilding the receipts table: 200 invoice positions against ingredient lists of
// growing length. What grows with the list is matching and reading the ingredients, so
// the 50,000-ingredient case should stay within a small factor of the 500 one. The
// page-turn figures build the real window with the style sheet.

#include "auswirkung.h"
#include "db.h"
#include "gerichte_store.h"
#include "main_window.h"
#include "pages/belege_page.h"
#include "pruefung.h"
#include "theme.h"
#include "zutaten_abgleich.h"

#include "anweisung.h"
#include "motor.h"
#include "transaktion.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QStackedWidget>
#include <QStringList>
#include <QTableView>
#include <SQLiteCpp/Database.h>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <memory>

#include "testkueche.h"

namespace {

using zelvo::bench::PRODUKTE;
using zelvo::bench::SORTEN;
using zelvo::bench::zutat_name;

// 200 invoice lines: most name a product with a kind, some a product alone, some
// nothing on the list.
QString rechnung() {
    QString text = QStringLiteral("Großmarkt Süd\nRechnung Nr. 4711\n");
    for (int i = 0; i < 200; ++i) {
        const QString p = PRODUKTE[(i * 7) % PRODUKTE.size()];
        const QString s = SORTEN[(i * 3) % SORTEN.size()];
        switch (i % 4) {
        case 0:
        case 1:
            text += QStringLiteral("%1 %2 %3 kg %4,%5\n")
                        .arg(p, s)
                        .arg(i % 9 + 1)
                        .arg(i + 3)
                        .arg(i % 100, 2, 10, QLatin1Char('0'));
            break;
        case 2:
            text += QStringLiteral("%1 %2 Stk %3,50\n").arg(p).arg(i % 12 + 1).arg(i % 40 + 1);
            break;
        default:
            text +=
                QStringLiteral("Artikel %1 Sonderposten 1 St %2,99\n").arg(1000 + i).arg(i % 30);
        }
    }
    text += QStringLiteral("Summe 1234,56\n");
    return text;
}

// `zutaten` ingredients, and dishes of 10 to 50 lines each as a kitchen of that size has
// them: 200, or 2,000 from 5,000 ingredients on.
std::unique_ptr<zelvo::Verbindung> kueche(int zutaten) {
    auto con = std::make_unique<zelvo::Verbindung>(zelvo::sqlite_motor(
        SQLite::Database(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE)));
    zelvo::ensure_schema(*con);
    zelvo::Schreibtransaktion t(*con);
    zelvo::Anweisung einfuegen(*con, "INSERT INTO zutat(name, preis_pro_einheit) VALUES (?, 1)");
    for (int i = 0; i < zutaten; ++i) {
        einfuegen.binde(1, zutat_name(i).toStdString());
        einfuegen.ausfuehren();
        einfuegen.zuruecksetzen();
    }
    zelvo::Anweisung gericht(
        *con, "INSERT INTO gericht (name, verkaufspreis) VALUES (?, 14.9) RETURNING id");
    zelvo::Anweisung zeile(
        *con, "INSERT INTO rezeptzeile (gericht_id, zutat_id, menge) VALUES (?, ?, ?)");
    const int gerichte = zutaten >= 5000 ? 2000 : 200;
    for (int g = 0; g < gerichte; ++g) {
        gericht.binde(1,
                      QStringLiteral("Gericht %1").arg(g, 5, 10, QLatin1Char('0')).toStdString());
        const std::int64_t id = gericht.neue_id();
        gericht.zuruecksetzen();
        for (int z = 0; z < 10 + g % 41; ++z) {
            zeile.binde(1, id);
            zeile.binde(2, static_cast<std::int64_t>(1 + (g * 131 + z * 97) % zutaten));
            zeile.binde(3, 0.01 * (z + 1));
            zeile.ausfuehren();
            zeile.zuruecksetzen();
        }
    }
    t.commit();
    return con;
}

void gestalte() {
    qApp->setStyleSheet(zelvo::STYLE());
    QApplication::setFont(QFont(QStringLiteral("Segoe UI"), 10));
}

void bis_ruhe() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

constexpr int KALKULATION = 0;
constexpr int BELEGE = 2;

zelvo::BelegePage& belege(zelvo::MainWindow& fenster) {
    return *qobject_cast<zelvo::BelegePage*>(fenster.seiten->widget(BELEGE));
}

// The styled window at the size of a kitchen's screen, turned to the receipts page.
void zeige_belege(zelvo::MainWindow& fenster) {
    fenster.resize(1280, 800);
    fenster.show();
    fenster.zeige_seite(BELEGE);
    bis_ruhe();
}

// Rebuilds the rows of the invoice again and again on a page of this kitchen.
void miss_zeilenaufbau(benchmark::State& state, zelvo::Verbindung& con) {
    zelvo::BelegePage page(con, {[] { return true; }, {}});
    const QString text = rechnung();
    for (auto _ : state) {
        page.text_gelesen(text);
        state.PauseTiming();
        // What the event loop does after the rebuild (layouts, deleting the replaced
        // rows) is not part of it.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["zeilen"] = page.tabelle->model()->rowCount();
}

void BM_zeilen_aus_text(benchmark::State& state) {
    const auto con = kueche(static_cast<int>(state.range(0)));
    miss_zeilenaufbau(state, *con);
}
BENCHMARK(BM_zeilen_aus_text)->Arg(500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The receipts table of 200 positions in the window, from the invoice until its rows are
// on screen.
void BM_belegtabelle_200(benchmark::State& state) {
    gestalte();
    const auto con = kueche(static_cast<int>(state.range(0)));
    zelvo::MainWindow fenster(*con);
    zeige_belege(fenster);
    zelvo::BelegePage& seite = belege(fenster);
    const QString text = rechnung();
    for (auto _ : state) {
        seite.text_gelesen(text);
        bis_ruhe();
    }
    if (seite.tabelle->model()->rowCount() != 200)
        state.SkipWithError("the invoice was not read");
    qApp->setStyleSheet(QString());
}
BENCHMARK(BM_belegtabelle_200)->Arg(500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// Ctrl+3 with 200 rows waiting on the receipts page, from the dish costing page; only the
// turn to the receipts is timed.
void BM_belege_gezeigt_mit_zeilen(benchmark::State& state) {
    gestalte();
    const auto con = kueche(static_cast<int>(state.range(0)));
    zelvo::MainWindow fenster(*con);
    zeige_belege(fenster);
    belege(fenster).text_gelesen(rechnung());
    bis_ruhe();
    for (auto _ : state) {
        state.PauseTiming();
        fenster.zeige_seite(KALKULATION);
        bis_ruhe();
        state.ResumeTiming();
        fenster.zeige_seite(BELEGE);
        bis_ruhe();
    }
    qApp->setStyleSheet(QString());
}
BENCHMARK(BM_belege_gezeigt_mit_zeilen)
    ->Arg(500)
    ->Arg(5000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond);

// The same with a long memory of assignments: 20,000 remembered names, among them every
// position of the invoice, so each row starts on its remembered ingredient.
void BM_zeilen_mit_gedaechtnis(benchmark::State& state) {
    const auto con = kueche(static_cast<int>(state.range(0)));
    {
        zelvo::Schreibtransaktion t(*con);
        zelvo::Anweisung merken(*con, "INSERT OR REPLACE INTO zuordnung (name, lieferant, "
                                      "zutat_id) VALUES (?, '', ?)");
        const QList<zelvo::Belegposition> positionen = zelvo::aus_text(rechnung()).positionen;
        for (int i = 0; i < 20000; ++i) {
            const QString name = i < positionen.size()
                                     ? zelvo::zuordnungsname(positionen[i].name)
                                     : QStringLiteral("gemerkter artikel %1").arg(i);
            merken.binde(1, name.toStdString());
            merken.binde(2, static_cast<std::int64_t>(1 + i % state.range(0)));
            merken.ausfuehren();
            merken.zuruecksetzen();
        }
        t.commit();
    }
    miss_zeilenaufbau(state, *con);
}
BENCHMARK(BM_zeilen_mit_gedaechtnis)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// A paste of 5,000 lines into the page as the user sees it: the application's style sheet
// and font, the page shown; then emptying the table again by a take-over of nothing.
QString lange_liste(int zeilen) {
    return zelvo::bench::rechnungszeilen(zeilen);
}

void BM_grosses_einfuegen(benchmark::State& state) {
    qApp->setStyleSheet(zelvo::STYLE());
    QApplication::setFont(QFont(QStringLiteral("Segoe UI"), 10));
    const auto con = kueche(5000);
    zelvo::BelegePage page(*con, {[] { return true; }, {}});
    page.resize(1040, 680);
    page.show();
    QCoreApplication::processEvents();
    const QString text = lange_liste(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        page.text_gelesen(text);
        // Until the rows are on screen.
        QCoreApplication::processEvents();
        state.PauseTiming();
        page.text_gelesen(QString());
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["zeilen"] = static_cast<double>(state.range(0));
    qApp->setStyleSheet(QString());
}
BENCHMARK(BM_grosses_einfuegen)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(2);

// The same paste in the window as the user meets it, the receipts page turned to: the
// parser, the review of every row against the ingredients and the memory, the table's
// first layout and the effect panel, until the rows are on screen. A price is written
// between two pastes, so that each one reads the dishes for the panel again, as the first
// paste after a change does. Lines, ingredients.
void BM_einfuegen_im_fenster(benchmark::State& state) {
    gestalte();
    const auto con = kueche(static_cast<int>(state.range(1)));
    zelvo::MainWindow fenster(*con);
    zeige_belege(fenster);
    zelvo::BelegePage& seite = belege(fenster);
    const QString text = lange_liste(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        seite.text_gelesen(text);
        bis_ruhe();
        state.PauseTiming();
        seite.text_gelesen(QString());
        bis_ruhe();
        zelvo::fuehre_aus(
            *con, "UPDATE zutat SET preis_pro_einheit = preis_pro_einheit + 1 WHERE id = 1");
        state.ResumeTiming();
    }
    state.counters["zeilen"] = static_cast<double>(state.range(0));
    qApp->setStyleSheet(QString());
}
BENCHMARK(BM_einfuegen_im_fenster)
    ->Args({5000, 500})
    ->Args({5000, 5000})
    ->Args({5000, 50000})
    ->Args({50000, 50000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// Emptying a table of 5,000 rows.
void BM_grosses_leeren(benchmark::State& state) {
    qApp->setStyleSheet(zelvo::STYLE());
    const auto con = kueche(5000);
    zelvo::BelegePage page(*con, {[] { return true; }, {}});
    page.resize(1040, 680);
    page.show();
    const QString text = lange_liste(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        page.text_gelesen(text);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        page.text_gelesen(QString());
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    qApp->setStyleSheet(QString());
}
BENCHMARK(BM_grosses_leeren)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(2);

// What the effect panel needs of the kitchen: the dishes and all their lines, read and
// grouped by dish; and the reading alone, for what the grouping adds.
void BM_auswirkungsrechner(benchmark::State& state) {
    const auto con = kueche(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(zelvo::Auswirkungsrechner(*con));
}
BENCHMARK(BM_auswirkungsrechner)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_gerichte_lesen(benchmark::State& state) {
    const auto con = kueche(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(zelvo::GerichteStore(*con).alle());
        benchmark::DoNotOptimize(zelvo::GerichteStore(*con).alle_zeilen());
    }
}
BENCHMARK(BM_gerichte_lesen)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_vorschlaege(benchmark::State& state) {
    QList<zelvo::ZutatZeile> zeilen;
    for (int i = 0; i < state.range(0); ++i)
        zeilen.append({i + 1, zutat_name(i)});
    QStringList namen;
    for (int i = 0; i < 200; ++i)
        namen << QStringLiteral("%1 %2").arg(PRODUKTE[(i * 7) % PRODUKTE.size()],
                                             SORTEN[(i * 3) % SORTEN.size()]);
    for (auto _ : state) {
        const zelvo::Zutatenliste liste(zeilen);
        for (const QString& n : namen)
            benchmark::DoNotOptimize(zelvo::_match_zutat(n, liste));
    }
}
BENCHMARK(BM_vorschlaege)->Arg(500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

} // namespace
