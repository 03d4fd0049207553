// The ingredients page on its own: reading the table, as every showing of the page does,
// and a keystroke in its search field, each until the event loop has nothing left to do.
#include "db.h"
#include "modelle/zutaten_modell.h"
#include "pages/zutaten_page.h"
#include "theme.h"

#include <QApplication>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <benchmark/benchmark.h>

#include "testkueche.h"

namespace {

void fuelle(SQLite::Database& con, int anzahl) {
    SQLite::Transaction tx(con);
    SQLite::Statement insert(con, "INSERT INTO zutat (name, einheit, preis_pro_einheit, lieferant) "
                                  "VALUES (?, 'kg', ?, 'Großmarkt')");
    for (int i = 0; i < anzahl; ++i) {
        // Inserted out of name order, so the query really sorts.
        const int k = static_cast<int>((static_cast<long long>(i) * 7919) % anzahl);
        insert.bind(1, zelvo::bench::zutat_name(k).toStdString());
        insert.bind(2, 0.01 * k + 0.005);
        insert.exec();
        insert.reset();
    }
    tx.commit();
}

void bis_ruhe() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

struct Seite {
    explicit Seite(int anzahl)
        : con(zelvo::connect(dir.filePath(QStringLiteral("bench.sqlite3")))) {
        qApp->setStyleSheet(zelvo::STYLE());
        zelvo::ensure_schema(con);
        fuelle(con, anzahl);
        page = std::make_unique<zelvo::ZutatenPage>(con);
        page->resize(1040, 680);
        page->auffrischen();
        page->show();
        bis_ruhe();
    }

    QTemporaryDir dir;
    SQLite::Database con;
    std::unique_ptr<zelvo::ZutatenPage> page;
};

void BM_neu_laden(benchmark::State& state) {
    const int anzahl = static_cast<int>(state.range(0));
    Seite s(anzahl);
    for (auto _ : state) {
        s.page->neu_laden();
        bis_ruhe();
    }
    if (s.page->modell->rowCount() != anzahl)
        state.SkipWithError("table does not hold every ingredient");
    state.SetComplexityN(anzahl);
}
BENCHMARK(BM_neu_laden)
    ->Arg(500)
    ->Arg(5000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// One more letter typed into the search field, and taken back, in turn.
void BM_suche_tastendruck(benchmark::State& state) {
    const int anzahl = static_cast<int>(state.range(0));
    Seite s(anzahl);
    s.page->suche->setText(QStringLiteral("tom"));
    bis_ruhe();
    int n = 0;
    for (auto _ : state) {
        s.page->suche->setText(n++ % 2 == 0 ? QStringLiteral("toma") : QStringLiteral("tom"));
        bis_ruhe();
    }
    if (s.page->filter->rowCount() == 0 || s.page->filter->rowCount() == anzahl)
        state.SkipWithError("the search let everything or nothing through");
    state.SetComplexityN(anzahl);
}
BENCHMARK(BM_suche_tastendruck)
    ->Arg(500)
    ->Arg(5000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace
