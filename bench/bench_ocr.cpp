// Document reading: a ten-page invoice PDF read from its text layer (as QPdfWriter writes it,
// one piece per glyph, and as an invoicing system writes it, one text object per cell),
// the same PDF read through recognition of its rendered pages, and the same work done by
// Debian's command-line tools (pdftoppm -r 180 and -r 300, then tesseract per page); a
// phone's photo of a page with all its harms together, at 12 megapixels and at 120 dpi;
// then the regrouping of up to 100,000 words.
//
// The text-layer benchmarks run first, so that their peak_MB is the process's peak before
// any recognition has run. Like the program, which reads documents with one OpenMP thread
// (kommandozeile.cpp), the benchmark starts itself again with OMP_THREAD_LIMIT=1 unless the
// limit is set; to see what Tesseract's own threads would give, set it:
//   bench_ocr                       (one thread per recognition, as the program reads)
//   OMP_THREAD_LIMIT=8 bench_ocr    (Tesseract's own threads)
// The command-line tools run in the environment the benchmark was started in, as typed in
// a shell. "CPU" is the CPU time of the whole process (all threads); the pipeline's CPU time
// and peak memory are those of its child processes, in the counters. Goals: recognition of
// the ten pages at most half the pipeline's time at 300 dpi (ocr_durch_kommandozeile of
// BM_kommandozeile_zehn_seiten/300), CPU at most 1.1 times wall time (cpu_durch_zeit), peak
// under 300 MB, a phone's photo read in at most 2 seconds a page, and the text unchanged
// (text_hash 2583192867).

#include "ocr.h"
#include "ocr_intern.h"
#include "ocr_plattform.h"
#include "testrechnungen.h"

#include <QDir>
#include <QGuiApplication>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using namespace zelvo;

namespace {

// Set in the environment of the process started again, so that the command-line tools
// still run without the limit the benchmark gave itself.
constexpr const char* LIMIT_VON_BENCH = "ZELVO_BENCH_OMP_LIMIT";

// Before main, since libgomp has read its limit by then: the same program again, with
// one thread. Should starting it fail, the benchmark measures as it was started.
[[maybe_unused]] const bool ein_thread = [] {
    if (std::getenv("OMP_THREAD_LIMIT"))
        return true;
    std::ifstream befehl("/proc/self/cmdline", std::ios::binary);
    const std::string zeile{std::istreambuf_iterator<char>(befehl), {}};
    std::vector<std::string> teile;
    for (size_t anfang = 0; anfang < zeile.size();) {
        const size_t ende = std::min(zeile.find('\0', anfang), zeile.size());
        teile.push_back(zeile.substr(anfang, ende - anfang));
        anfang = ende + 1;
    }
    std::vector<char*> argumente;
    for (std::string& teil : teile)
        argumente.push_back(teil.data());
    argumente.push_back(nullptr);
    setenv("OMP_THREAD_LIMIT", "1", 1);
    setenv(LIMIT_VON_BENCH, "1", 1);
    execv("/proc/self/exe", argumente.data());
    unsetenv("OMP_THREAD_LIMIT");
    unsetenv(LIMIT_VON_BENCH);
    return false;
}();

// Wall time of the last recognition of the ten pages, per iteration, for the comparison.
double erkennung_ms = 0;

QTemporaryDir& arbeitsordner() {
    static QTemporaryDir dir;
    return dir;
}

const QString& zehn_seiten_pdf() {
    static const QString pfad = [] {
        const QString p = arbeitsordner().filePath(QStringLiteral("zehn_seiten.pdf"));
        bench::schreibe_pdf(bench::rechnung(1), p, 10);
        return p;
    }();
    return pfad;
}

const QString& zehn_seiten_laeufe_pdf() {
    static const QString pfad = [] {
        const QString p = arbeitsordner().filePath(QStringLiteral("zehn_seiten_laeufe.pdf"));
        bench::schreibe_pdf_laeufe(bench::rechnung(1), p, 10);
        return p;
    }();
    return pfad;
}

double sekunden(const timeval& t) {
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

double kinder_cpu() {
    rusage nutzung{};
    getrusage(RUSAGE_CHILDREN, &nutzung);
    return sekunden(nutzung.ru_utime) + sekunden(nutzung.ru_stime);
}

double peak_mb(int wer) {
    rusage nutzung{};
    getrusage(wer, &nutzung);
    return double(nutzung.ru_maxrss) / 1024.0;
}

double eigene_cpu() {
    rusage nutzung{};
    getrusage(RUSAGE_SELF, &nutzung);
    return sekunden(nutzung.ru_utime) + sekunden(nutzung.ru_stime);
}

// `textlage` false reads every page as a picture, as before there was a text layer reader.
void lies_zehn_seiten(benchmark::State& state, const QString& pdf, bool textlage) {
    const auto plattform = echte_plattform(LeseEinstellungen{6, true, textlage});
    const PlattformErsatz ersatz(*plattform);
    qsizetype zeichen = 0;
    int aus_textlage = 0;
    QStringList texte;
    const double cpu_vorher = eigene_cpu();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const Dokumenttext dokument = lies_dokument(pdf);
        zeichen = 0;
        aus_textlage = 0;
        texte.clear();
        for (const Seitentext& seite : dokument.seiten) {
            zeichen += seite.text.size();
            aus_textlage += seite.aus_textlage ? 1 : 0;
            texte.append(seite.text);
        }
        benchmark::DoNotOptimize(dokument);
    }
    const double wand =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["zeichen"] = double(zeichen);
    state.counters["aus_textlage"] = double(aus_textlage);
    state.counters["peak_MB"] = peak_mb(RUSAGE_SELF);
    // Exact in a double, and the same for the same text whatever the process's hash seed.
    state.counters["text_hash"] =
        double(qHash(texte.join(QStringLiteral("\n\n")), 0) & 0xffffffffu);
    state.counters["cpu_durch_zeit"] = (eigene_cpu() - cpu_vorher) / wand;
    if (!textlage)
        erkennung_ms = 1000 * wand / double(state.iterations());
}

void BM_lies_text_zehn_seiten(benchmark::State& state) {
    const QString& pdf = zehn_seiten_pdf();
    qsizetype zeichen = 0;
    for (auto _ : state) {
        const QString text = lies_text(pdf);
        zeichen = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.counters["zeichen"] = double(zeichen);
    state.counters["peak_MB"] = peak_mb(RUSAGE_SELF);
}
BENCHMARK(BM_lies_text_zehn_seiten)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

void BM_textlage_zehn_seiten(benchmark::State& state) {
    lies_zehn_seiten(state, zehn_seiten_pdf(), true);
}
BENCHMARK(BM_textlage_zehn_seiten)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

void BM_textlage_laeufe_zehn_seiten(benchmark::State& state) {
    lies_zehn_seiten(state, zehn_seiten_laeufe_pdf(), true);
}
BENCHMARK(BM_textlage_laeufe_zehn_seiten)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

void BM_erkennung_zehn_seiten(benchmark::State& state) {
    lies_zehn_seiten(state, zehn_seiten_pdf(), false);
}
BENCHMARK(BM_erkennung_zehn_seiten)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

void laufe(const QString& programm, const QStringList& argumente) {
    QProcess p;
    if (qEnvironmentVariableIsSet(LIMIT_VON_BENCH)) {
        QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
        umgebung.remove(QStringLiteral("OMP_THREAD_LIMIT"));
        umgebung.remove(QString::fromLatin1(LIMIT_VON_BENCH));
        p.setProcessEnvironment(umgebung);
    }
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(programm, argumente);
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        throw std::runtime_error(programm.toStdString() + " gescheitert");
}

// state.range(0): the resolution pdftoppm renders at.
void BM_kommandozeile_zehn_seiten(benchmark::State& state) {
    const QString& pdf = zehn_seiten_pdf();
    const QString dpi = QString::number(state.range(0));
    const double cpu_vorher = kinder_cpu();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        QTemporaryDir dir;
        laufe(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), dpi, QStringLiteral("-png"), pdf,
                                           dir.filePath(QStringLiteral("page"))});
        const QStringList seiten =
            QDir(dir.path()).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name);
        for (const QString& seite : seiten)
            laufe(QStringLiteral("tesseract"),
                  {dir.filePath(seite), QStringLiteral("stdout"), QStringLiteral("-l"),
                   QStringLiteral("deu"), QStringLiteral("--psm"), QStringLiteral("6")});
    }
    state.counters["kinder_cpu_s"] =
        benchmark::Counter(kinder_cpu() - cpu_vorher, benchmark::Counter::kAvgIterations);
    state.counters["kinder_peak_MB"] = peak_mb(RUSAGE_CHILDREN);
    const double ms =
        1000 * std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
        double(state.iterations());
    if (erkennung_ms > 0)
        state.counters["ocr_durch_kommandozeile"] = erkennung_ms / ms;
}
BENCHMARK(BM_kommandozeile_zehn_seiten)
    ->Arg(180)
    ->Arg(300)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// A phone's photo of one page with all its harms together (over a table in perspective,
// tilted, under a hand's shadow, soft, JPEG 60), as the measurement of reading quality
// takes it; state.range(0) is 12 for 12 megapixels, else the page's resolution in dpi.
const QString& handyfoto(int64_t art) {
    static std::map<int64_t, QString> pfade;
    QString& pfad = pfade[art];
    if (pfad.isEmpty()) {
        bench::Aufnahme aufnahme;
        aufnahme.grad = 1.5;
        aufnahme.schatten = true;
        aufnahme.handy = true;
        aufnahme.unschaerfe = art == 12 ? 3 : 1;
        aufnahme.dpi = art == 12 ? 200 : double(art);
        aufnahme.bildpixel = art == 12 ? 12e6 : 0;
        pfad = arbeitsordner().filePath(QStringLiteral("handy_%1.jpg").arg(art));
        bench::aufnehmen(bench::rechnung(bench::Layout::Grosshandel, 1), aufnahme, 5)
            .save(pfad, "JPEG", 60);
    }
    return pfad;
}

void BM_handyfoto_seite(benchmark::State& state) {
    const QString& pfad = handyfoto(state.range(0));
    const auto plattform = echte_plattform();
    const PlattformErsatz ersatz(*plattform);
    qsizetype zeichen = 0;
    const double cpu_vorher = eigene_cpu();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const Dokumenttext dokument = lies_dokument(pfad);
        zeichen = dokument.seiten.empty() ? 0 : dokument.seiten.front().text.size();
        benchmark::DoNotOptimize(dokument);
    }
    const double wand =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["zeichen"] = double(zeichen);
    state.counters["peak_MB"] = peak_mb(RUSAGE_SELF);
    state.counters["cpu_durch_zeit"] = (eigene_cpu() - cpu_vorher) / wand;
}
BENCHMARK(BM_handyfoto_seite)
    ->Arg(12)
    ->Arg(120)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// A page's worth of rows repeated down a tall image, each row split by the engine into a
// left and a right line, with the jitter of real word boxes; the engine's order shuffled.
Erkennungsergebnis woerter(int anzahl) {
    QRandomGenerator zufall(3);
    Erkennungsergebnis ergebnis;
    int n = 0;
    for (int zeile = 0; n < anzahl; ++zeile) {
        std::vector<WortBox> links;
        std::vector<WortBox> rechts;
        for (int w = 0; w < 8 && n < anzahl; ++w, ++n) {
            const float y = float(zeile * 30) + float(zufall.bounded(4.0));
            WortBox box{float(40 + w * 90), y, 80, 18 + float(zufall.bounded(4.0)),
                        QStringLiteral("Wort%1").arg(n)};
            (w < 6 ? links : rechts).push_back(box);
        }
        ergebnis.zeilen.push_back(std::move(links));
        ergebnis.zeilen.push_back(std::move(rechts));
    }
    std::shuffle(ergebnis.zeilen.begin(), ergebnis.zeilen.end(), zufall);
    return ergebnis;
}

void BM_gedruckte_zeilen(benchmark::State& state) {
    const Erkennungsergebnis ergebnis = woerter(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(gedruckte_zeilen(ergebnis));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_gedruckte_zeilen)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

} // namespace
