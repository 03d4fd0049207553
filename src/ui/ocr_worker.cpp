#include "ocr_worker.h"

#include "ocr.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <atomic>
#include <cstdint>
#include <exception>
#include <utility>

namespace zelvo {

OcrWorker::OcrWorker(const QString& pfad, Leser lies, QObject* parent)
    : QThread(parent)
    , pfad(pfad)
    , lies(lies ? std::move(lies) : Leser(lies_beleg)) {
    qRegisterMetaType<Belegergebnis>();
}

void OcrWorker::run() {
    Belegergebnis ergebnis;
    try {
        ergebnis = lies(pfad);
    } catch (const std::exception& e) {
        emit fehler(QString::fromUtf8(e.what()));
        return;
    } catch (...) {
        emit fehler(QString());
        return;
    }
    emit fertig(ergebnis);
}

namespace {

QString& leseprogramm() {
    static QString programm;
    return programm;
}

// Raised by every cancel; a reading started under an older value ends its process.
std::atomic<std::uint64_t> prozess_abbruch{0};

} // namespace

void setze_leseprogramm(const QString& programm) {
    leseprogramm() = programm;
}

Belegergebnis lies_in_eigenem_prozess(const QString& pfad, int zeitlimit_ms) {
    const std::uint64_t start = prozess_abbruch.load();
    const QString name = QFileInfo(pfad).fileName();
    // Whatever the reading or a library under it leaves behind lies in here and goes with
    // it, however the process ends: a process that is killed cleans up nothing itself.
    QTemporaryDir eigenes_tmp;
    QProcess kind;
    QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
    if (eigenes_tmp.isValid())
        umgebung.insert(QStringLiteral("TMPDIR"), eigenes_tmp.path());
    // Tesseract's OpenMP threads cost twice the CPU for a few percent of time; the library
    // reads the limit only as the process starts.
    umgebung.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    kind.setProcessEnvironment(umgebung);
    kind.start(leseprogramm(), {QStringLiteral("--lies-beleg-json"), pfad});
    if (!kind.waitForStarted())
        throw OcrFehler(
            QStringLiteral("%1 kann nicht gelesen werden: %2").arg(name, kind.errorString()));
    const QDeadlineTimer frist(zeitlimit_ms);
    auto beende = [&kind] {
        kind.kill();
        kind.waitForFinished(-1);
    };
    while (!kind.waitForFinished(100)) {
        if (prozess_abbruch.load() != start) {
            beende();
            throw OcrFehler(QStringLiteral("Lesen von %1 abgebrochen.").arg(name));
        }
        if (frist.hasExpired()) {
            beende();
            throw OcrFehler(
                QStringLiteral("%1 konnte nicht in %2 Sekunden gelesen werden und wurde "
                               "aufgegeben.")
                    .arg(name)
                    .arg(zeitlimit_ms / 1000));
        }
    }
    if (kind.exitStatus() != QProcess::NormalExit)
        throw OcrFehler(
            QStringLiteral("Beim Lesen von %1 ist das Leseprogramm abgestürzt.").arg(name));
    if (kind.exitCode() != 0)
        throw OcrFehler(QString::fromUtf8(kind.readAllStandardError()).trimmed());
    return aus_json(kind.readAllStandardOutput());
}

Erkennung Erkennung::system() {
    auto lies = [](const QString& pfad) {
        return leseprogramm().isEmpty() ? lies_beleg(pfad) : lies_in_eigenem_prozess(pfad);
    };
    auto abbrechen = [] {
        alle_erkennungen_abbrechen();
        prozess_abbruch.fetch_add(1);
    };
    return {ocr_available, lies, abbrechen};
}

} // namespace zelvo
