// The ingredients page on its own: reading the table, as every showing of the page does,
// and a keystroke in its search field; and the ingredient chooser of a table cell over the
// shared list. Each until the event loop has nothing left to do.
#include "db.h"
#include "delegaten.h"
#include "eingabe.h"
#include "modelle/zutaten_auswahl.h"
#include "modelle/zutaten_modell.h"
#include "pages/zutaten_page.h"
#include "theme.h"

#include "anweisung.h"
#include "transaktion.h"

#include <QApplication>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <benchmark/benchmark.h>

#include "testkueche.h"

namespace {

void fuelle(zelvo::Verbindung& con, int anzahl) {
    zelvo::Schreibtransaktion tx(con);
    zelvo::Anweisung insert(con, "INSERT INTO zutat (name, einheit, preis_pro_einheit, lieferant) "
                                 "VALUES (?, 'kg', ?, 'Großmarkt')");
    for (int i = 0; i < anzahl; ++i) {
        // Inserted out of name order, so the query really sorts.
        const int k = static_cast<int>((static_cast<long long>(i) * 7919) % anzahl);
        insert.binde(1, zelvo::bench::zutat_name(k).toStdString());
        insert.binde(2, 0.01 * k + 0.005);
        insert.ausfuehren();
        insert.zuruecksetzen();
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
    zelvo::Verbindung con;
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

// Opening the ingredient chooser of a table cell over the shared list, until its list is on
// screen: the editor made, its popup laid out, then closed again outside the figure.
void BM_zutatenwahl_geoeffnet(benchmark::State& state) {
    const int anzahl = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    zelvo::Verbindung con = zelvo::connect(dir.filePath(QStringLiteral("bench.sqlite3")));
    qApp->setStyleSheet(zelvo::STYLE());
    zelvo::ensure_schema(con);
    fuelle(con, anzahl);
    zelvo::ZutatenAuswahl auswahl(con);
    QStandardItemModel zeilen(20, 1);
    for (int r = 0; r < zeilen.rowCount(); ++r)
        zeilen.setData(zeilen.index(r, 0), QVariant::fromValue(auswahl.zutat(r * 7).id));
    QTableView tabelle;
    tabelle.setModel(&zeilen);
    tabelle.setItemDelegateForColumn(0, new zelvo::Zutatendelegat(auswahl, false, &tabelle));
    tabelle.setColumnWidth(0, 300);
    tabelle.resize(600, 500);
    tabelle.show();
    bis_ruhe();
    int n = 0;
    for (auto _ : state) {
        const QModelIndex zelle = zeilen.index(n++ % zeilen.rowCount(), 0);
        tabelle.openPersistentEditor(zelle);
        auto* wahl = qobject_cast<zelvo::Zutatenwahl*>(tabelle.indexWidget(zelle));
        if (!wahl) {
            state.SkipWithError("no chooser opened");
            break;
        }
        wahl->showPopup();
        bis_ruhe();
        state.PauseTiming();
        wahl->hidePopup();
        tabelle.closePersistentEditor(zelle);
        bis_ruhe();
        state.ResumeTiming();
    }
    state.SetComplexityN(anzahl);
}
BENCHMARK(BM_zutatenwahl_geoeffnet)
    ->Arg(500)
    ->Arg(5000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace
