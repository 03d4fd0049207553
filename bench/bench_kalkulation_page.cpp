#include "db.h"
#include "pages/kalkulation_page.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QTableWidget>
#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdio>
#include <stdexcept>

namespace {

// A kitchen in a real database file on disk: `zutaten` ingredients and one dish whose
// `zeilen` recipe lines are spread over them.
struct Kueche {
    Kueche(int zutaten, int zeilen)
        : con(zelvo::connect(dir.filePath(QStringLiteral("zelvo.sqlite3")))) {
        zelvo::ensure_schema(con);
        SQLite::Transaction tx(con);
        SQLite::Statement zutat(
            con, "INSERT INTO zutat (name, einheit, preis_pro_einheit) VALUES (?, 'kg', ?)");
        for (int i = 0; i < zutaten; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "Zutat %05d", (i * 7919) % zutaten);
            zutat.bind(1, name);
            zutat.bind(2, 0.5 + (i % 40) * 0.25);
            zutat.exec();
            zutat.reset();
        }
        con.exec("INSERT INTO gericht (name, verkaufspreis) VALUES ('Testgericht', 14.9)");
        SQLite::Statement zeile(
            con, "INSERT INTO rezeptzeile (gericht_id, zutat_id, menge) VALUES (1, ?, ?)");
        for (int i = 0; i < zeilen; ++i) {
            zeile.bind(1, static_cast<std::int64_t>(1 + (i * 97) % zutaten));
            zeile.bind(2, 0.01 * (i + 1));
            zeile.exec();
            zeile.reset();
        }
        tx.commit();
    }

    QTemporaryDir dir;
    SQLite::Database con;
};

void zeige(QWidget& seite) {
    seite.resize(1040, 680);
    seite.show();
    QApplication::processEvents();
}

// The whole rebuild of a dish as a selection, a swap or a delete does it, with the
// release of the former cell widgets and the layout and paint of the new ones.
void BM_load_detail(benchmark::State& state) {
    Kueche kueche(static_cast<int>(state.range(0)), 50);
    zelvo::KalkulationPage seite(kueche.con);
    zeige(seite);
    for (auto _ : state) {
        seite.load_detail();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    if (seite.rezept->rowCount() != 50)
        state.SkipWithError("the dish did not load");
}
BENCHMARK(BM_load_detail)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

// One digit typed into a quantity box: write, commit, row cost, key figures, repaint.
void BM_tastendruck_menge(benchmark::State& state) {
    Kueche kueche(500, 50);
    zelvo::KalkulationPage seite(kueche.con);
    zeige(seite);
    auto* menge = qobject_cast<QDoubleSpinBox*>(seite.rezept->cellWidget(0, 1));
    int n = 0;
    for (auto _ : state) {
        menge->selectAll();
        const int ziffer = 3 + (n++ % 2); // alternates, so every key changes the value
        QKeyEvent drueck(QEvent::KeyPress, Qt::Key_0 + ziffer, Qt::NoModifier,
                         QString::number(ziffer));
        QKeyEvent los(QEvent::KeyRelease, Qt::Key_0 + ziffer, Qt::NoModifier,
                      QString::number(ziffer));
        QCoreApplication::sendEvent(menge, &drueck);
        QCoreApplication::sendEvent(menge, &los);
        QApplication::processEvents();
    }
    const double gespeichert =
        kueche.con
            .execAndGet("SELECT menge FROM rezeptzeile WHERE id = (SELECT r.id FROM "
                        "rezeptzeile r JOIN zutat z ON z.id = r.zutat_id ORDER BY z.name "
                        "LIMIT 1)")
            .getDouble();
    if (gespeichert != menge->value())
        state.SkipWithError("the keystroke was not written");
}
BENCHMARK(BM_tastendruck_menge)->Unit(benchmark::kMillisecond);

} // namespace
