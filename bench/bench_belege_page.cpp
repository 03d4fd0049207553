// Rebuilding the receipts table: 200 invoice positions against ingredient lists of
// growing length. What grows with the list is matching and the choosers' entries, so
// the 5000-ingredient case should stay within a small factor of the 500 one.

#include "db.h"
#include "pages/belege_page.h"
#include "pruefung.h"
#include "theme.h"
#include "zutaten_abgleich.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QStringList>
#include <QAbstractItemModel>
#include <QTableView>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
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

std::unique_ptr<SQLite::Database> kueche(int zutaten) {
    auto con = std::make_unique<SQLite::Database>(":memory:",
                                                  SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    zelvo::ensure_schema(*con);
    SQLite::Transaction t(*con);
    SQLite::Statement einfuegen(*con, "INSERT INTO zutat(name, preis_pro_einheit) VALUES (?, 1)");
    for (int i = 0; i < zutaten; ++i) {
        einfuegen.bind(1, zutat_name(i).toStdString());
        einfuegen.exec();
        einfuegen.reset();
    }
    t.commit();
    return con;
}

// Rebuilds the rows of the invoice again and again on a page of this kitchen.
void miss_zeilenaufbau(benchmark::State& state, SQLite::Database& con) {
    zelvo::BelegePage page(
        con, {[] { return true; }, {}});
    const QString text = rechnung();
    for (auto _ : state) {
        page._on_text(text);
        state.PauseTiming();
        // What the event loop does after the rebuild (layouts, deleting the replaced
        // rows) is not part of it.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["zeilen"] = page.table->model()->rowCount();
}

void BM_zeilen_aus_text(benchmark::State& state) {
    const auto con = kueche(static_cast<int>(state.range(0)));
    miss_zeilenaufbau(state, *con);
}
BENCHMARK(BM_zeilen_aus_text)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

// The same with a long memory of assignments: 20,000 remembered names, among them every
// position of the invoice, so each row starts on its remembered ingredient.
void BM_zeilen_mit_gedaechtnis(benchmark::State& state) {
    const auto con = kueche(static_cast<int>(state.range(0)));
    {
        SQLite::Transaction t(*con);
        SQLite::Statement merken(*con, "INSERT OR REPLACE INTO zuordnung (name, lieferant, "
                                       "zutat_id) VALUES (?, '', ?)");
        const QList<zelvo::Belegposition> positionen = zelvo::aus_text(rechnung()).positionen;
        for (int i = 0; i < 20000; ++i) {
            const QString name = i < positionen.size()
                                     ? zelvo::zuordnungsname(positionen[i].name)
                                     : QStringLiteral("gemerkter artikel %1").arg(i);
            merken.bind(1, name.toStdString());
            merken.bind(2, static_cast<std::int64_t>(1 + i % state.range(0)));
            merken.exec();
            merken.reset();
        }
        t.commit();
    }
    miss_zeilenaufbau(state, *con);
}
BENCHMARK(BM_zeilen_mit_gedaechtnis)->Arg(5000)->Unit(benchmark::kMillisecond);

// A paste of 5,000 lines into the page as the user sees it: the application's style sheet
// and font, the page shown; then emptying the table again by a take-over of nothing.
QString lange_liste(int zeilen) {
    return zelvo::bench::rechnungszeilen(zeilen);
}

void BM_grosses_einfuegen(benchmark::State& state) {
    qApp->setStyleSheet(zelvo::STYLE());
    QApplication::setFont(QFont(QStringLiteral("Segoe UI"), 10));
    const auto con = kueche(5000);
    zelvo::BelegePage page(
        *con, {[] { return true; }, {}});
    page.resize(1040, 680);
    page.show();
    QCoreApplication::processEvents();
    const QString text = lange_liste(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        page._on_text(text);
        // Until the rows are on screen.
        QCoreApplication::processEvents();
        state.PauseTiming();
        page._on_text(QString());
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["zeilen"] = static_cast<double>(state.range(0));
    qApp->setStyleSheet(QString());
}
BENCHMARK(BM_grosses_einfuegen)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(2);

// Emptying a table of 5,000 rows.
void BM_grosses_leeren(benchmark::State& state) {
    qApp->setStyleSheet(zelvo::STYLE());
    const auto con = kueche(5000);
    zelvo::BelegePage page(
        *con, {[] { return true; }, {}});
    page.resize(1040, 680);
    page.show();
    const QString text = lange_liste(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        page._on_text(text);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        page._on_text(QString());
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    qApp->setStyleSheet(QString());
}
BENCHMARK(BM_grosses_leeren)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(2);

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
BENCHMARK(BM_vorschlaege)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace
