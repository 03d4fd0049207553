// Reloading the ingredients table, as every showing of the page does.
#include "db.h"
#include "pages/zutaten_page.h"

#include <QApplication>
#include <QTableWidget>
#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <benchmark/benchmark.h>
#include <string>

namespace {

void fuelle(SQLite::Database& con, int anzahl) {
    SQLite::Transaction tx(con);
    SQLite::Statement insert(con, "INSERT INTO zutat (name, einheit, preis_pro_einheit, lieferant) "
                                  "VALUES (?, 'kg', ?, 'Großmarkt')");
    for (int i = 0; i < anzahl; ++i) {
        // Inserted out of name order, so the query really sorts.
        const int k = static_cast<int>((static_cast<long long>(i) * 7919) % anzahl);
        insert.bind(1, "Zutat " + std::to_string(100000 + k));
        insert.bind(2, 0.01 * k + 0.005);
        insert.exec();
        insert.reset();
    }
    tx.commit();
}

void BM_reload(benchmark::State& state) {
    const int anzahl = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    SQLite::Database con = zelvo::connect(dir.filePath(QStringLiteral("bench.sqlite3")));
    zelvo::ensure_schema(con);
    fuelle(con, anzahl);

    // Shown, as it is when the main window reloads it.
    zelvo::ZutatenPage page(con);
    page.resize(1040, 680);
    page.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        page.reload();
        state.PauseTiming();
        QCoreApplication::processEvents(); // paint and deferred work, outside the figure
        state.ResumeTiming();
    }
    if (page.table->rowCount() != anzahl)
        state.SkipWithError("table does not hold every ingredient");
    state.SetComplexityN(anzahl);
}

BENCHMARK(BM_reload)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

} // namespace
