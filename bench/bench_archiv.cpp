/*
 * Measures what an archive of kept documents costs at program start, when its list is read and
 * during a take-over of prices. A fixture builds a throwaway folder and database in step with each
 * other, one file per recorded document. It is set up before the timed loop, so filling it is not
 * counted. The first two benchmarks read an archive of the given size, while the last starts with
 * none and adds to it.
 */
#include "archiv.h"
#include "archiv_store.h"
#include "db.h"
#include "transaktion.h"
#include "uebernahme.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <benchmark/benchmark.h>

namespace {

// Eight years of a kitchen's invoices: `anzahl` kept documents of 40 KB, spread over the
// months, each recorded with a take-over of 20 positions and 10 prices.
struct Belegarchiv {
    // Declared first because `ordner` and `con` are initialised from it. Destruction runs the
    // other way, so the connection goes before the directory is deleted.
    QTemporaryDir dir;
    QString ordner = dir.filePath(QStringLiteral("Belege"));
    zelvo::Verbindung con;

    explicit Belegarchiv(int anzahl)
        : con(zelvo::connect(dir.filePath(QStringLiteral("zelvo.sqlite3")))) {
        zelvo::ensure_schema(con);
        zelvo::seed_if_empty(con);
        // One transaction spans all documents, and nothing is kept without the commit at the end.
        // With `anzahl` 0 the loop is skipped and no folder is made here.
        zelvo::Schreibtransaktion tx(con);
        zelvo::ArchivStore archiv(con);
        std::vector<zelvo::Archivposition> positionen(
            20, {QString(), QStringLiteral("Ware"), QStringLiteral("kg"), 2.0, 4.5, QString()});
        std::vector<zelvo::Archivpreis> preise(
            10, {3, QStringLiteral("Cheddar"), QStringLiteral("kg"), 11.5, 0, false});
        for (int i = 0; i < anzahl; ++i) {
            QByteArray inhalt(40 * 1024, 'x');
            // The number makes each content, and so its hash, different: document 12 starts with
            // "12x" and has 40,962 bytes.
            inhalt.prepend(QByteArray::number(i));
            // Dates run from 2019-01-01 to 2026-12-09, then start over: document 2900 has the date
            // of document 0.
            zelvo::Belegangaben angaben{QStringLiteral("Großmarkt"), QString::number(i),
                                        QDate(2019, 1, 1).addDays(i % 2900), QStringLiteral("PDF")};
            const QString sha256 = zelvo::sha256_von(inhalt);
            zelvo::Archivbeleg b;
            b.sha256 = sha256;
            b.datei = zelvo::archivname(angaben, sha256, QStringLiteral("pdf"));
            b.groesse = inhalt.size();
            b.art = angaben.art;
            b.lieferant = angaben.lieferant;
            b.nummer = angaben.nummer;
            b.datum = angaben.datum;
            const QString pfad = QDir(ordner).filePath(b.datei);
            // Opening a file for writing does not create missing directories, so its parent must
            // exist first.
            QDir().mkpath(QFileInfo(pfad).absolutePath());
            QFile f(pfad);
            f.open(QIODevice::WriteOnly);
            f.write(inhalt);
            archiv.vermerke_uebernahme(archiv.lege_an(b), positionen, preise);
        }
        tx.commit();
    }
};

// What every start does with the folder: every file looked at, none of them read.
void BM_archivabgleich_beim_start(benchmark::State& state) {
    Belegarchiv archiv(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const zelvo::Archivabgleich abgleich = zelvo::gleiche_archiv_ab(archiv.con, archiv.ordner);
        benchmark::DoNotOptimize(abgleich.fehlend.size());
    }
}
BENCHMARK(BM_archivabgleich_beim_start)->Arg(2000)->Arg(16000)->Unit(benchmark::kMillisecond);

// The list of the archive dialog, everything and one year.
void BM_archivliste(benchmark::State& state) {
    Belegarchiv archiv(static_cast<int>(state.range(0)));
    const zelvo::ArchivStore store(archiv.con);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.liste().size());
    // Timed by hand, once, after the loop. Of 2,000 documents 174 are dated in 2024, of 16,000 it
    // is 1,830.
    state.counters["ein_jahr_ms"] = [&] {
        const auto anfang = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(store.liste({{}, QDate(2024, 1, 1), QDate(2024, 12, 31)}).size());
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - anfang)
            .count();
    }();
}
BENCHMARK(BM_archivliste)->Arg(2000)->Arg(16000)->Unit(benchmark::kMillisecond);

// One take-over of 20 rows with a 2 MB photo kept (copied, hashed, synced twice) and
// without, on the same kitchen: what keeping the document costs.
void BM_uebernahme(benchmark::State& state) {
    Belegarchiv archiv(0);
    const bool mit_ablage = state.range(0) != 0;
    QList<zelvo::Uebernahmezeile> zeilen;
    // The first field cycles through 1 to 5, so each value comes up four times: 1 with 1.0, 6.0,
    // 11.0 and 16.0.
    for (int i = 0; i < 20; ++i)
        zeilen << zelvo::Uebernahmezeile{1 + i % 5, {}, {}, 1.0 + i, {}};
    zelvo::Belegergebnis gelesen;
    int n = 0;
    for (auto _ : state) {
        // The photo is built inside the timed loop with and without keeping, so it cancels out
        // when the two are compared.
        QByteArray foto(2 * 1024 * 1024, 'y');
        // The running number gives every round new bytes, so no photo repeats an earlier one.
        foto.prepend(QByteArray::number(++n));
        zelvo::Belegablage ablage({foto, QStringLiteral("foto.jpg"), QStringLiteral("jpg")},
                                  gelesen, QStringLiteral("Großmarkt"), archiv.ordner);
        benchmark::DoNotOptimize(zelvo::uebernimm_preise(archiv.con, zeilen,
                                                         {zelvo::Preisquelle::Beleg, {}, {}},
                                                         mit_ablage ? &ablage : nullptr));
    }
}
BENCHMARK(BM_uebernahme)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
