#include "ocr_worker.h"

#include "ocr.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QThread>
#include <exception>
#include <utility>

namespace zelvo {

Lesevorgang::Lesevorgang(const QString& pfad, QObject* parent)
    : QObject(parent)
    , pfad(pfad) {
    qRegisterMetaType<Belegergebnis>();
}

Leseprozess::Leseprozess(const QString& programm, const QString& pfad, int zeitlimit_ms,
                         QObject* parent)
    : Lesevorgang(pfad, parent)
    , programm(programm)
    , zeitlimit_ms(zeitlimit_ms) {
    frist.setSingleShot(true);
    connect(&frist, &QTimer::timeout, this, [this] {
        abbruch = QStringLiteral("%1 konnte nicht in %2 Sekunden gelesen werden und wurde "
                                 "aufgegeben.")
                      .arg(dateiname())
                      .arg(this->zeitlimit_ms / 1000);
        kind.kill();
    });
    // Read as it comes, so that a long result never waits on a full pipe.
    connect(&kind, &QProcess::readyReadStandardOutput, this,
            [this] { ausgabe += kind.readAllStandardOutput(); });
    connect(&kind, &QProcess::readyReadStandardError, this,
            [this] { fehlerausgabe += kind.readAllStandardError(); });
    connect(&kind, &QProcess::finished, this, &Leseprozess::beendet);
    connect(&kind, &QProcess::errorOccurred, this, [this](QProcess::ProcessError art) {
        // Any other error ends in `finished`, which tells what happened.
        if (art == QProcess::FailedToStart)
            melde_fehler(QStringLiteral("%1 kann nicht gelesen werden: %2")
                             .arg(dateiname(), kind.errorString()));
    });
}

Leseprozess::~Leseprozess() {
    // Nothing is reported from here on; a process still reading ends with its reading.
    kind.disconnect(this);
    if (kind.state() != QProcess::NotRunning) {
        kind.kill();
        kind.waitForFinished(-1);
    }
}

QString Leseprozess::dateiname() const {
    return QFileInfo(pfad).fileName();
}

void Leseprozess::starte() {
    if (begonnen)
        return;
    begonnen = true;
    eigenes_tmp = std::make_unique<QTemporaryDir>();
    QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
    if (eigenes_tmp->isValid())
        umgebung.insert(QStringLiteral("TMPDIR"), eigenes_tmp->path());
    // Tesseract's OpenMP threads cost twice the CPU for a few percent of time; the library
    // reads the limit only as the process starts.
    umgebung.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    kind.setProcessEnvironment(umgebung);
    frist.start(zeitlimit_ms);
    kind.start(programm, {QStringLiteral("--lies-beleg-json"), pfad});
}

void Leseprozess::abbrechen() {
    if (!laeuft() || kind.state() == QProcess::NotRunning)
        return;
    if (abbruch.isEmpty())
        abbruch = QStringLiteral("Lesen von %1 abgebrochen.").arg(dateiname());
    kind.kill();
}

void Leseprozess::melde_fehler(const QString& meldung) {
    if (gemeldet)
        return;
    gemeldet = true;
    frist.stop();
    eigenes_tmp.reset();
    emit fehler(meldung);
}

void Leseprozess::beendet(int code, QProcess::ExitStatus art) {
    if (gemeldet)
        return;
    ausgabe += kind.readAllStandardOutput();
    fehlerausgabe += kind.readAllStandardError();
    if (!abbruch.isEmpty())
        return melde_fehler(abbruch);
    if (art != QProcess::NormalExit)
        return melde_fehler(
            QStringLiteral("Beim Lesen von %1 ist das Leseprogramm abgestürzt.").arg(dateiname()));
    if (code != 0)
        return melde_fehler(QString::fromUtf8(fehlerausgabe).trimmed());
    Belegergebnis ergebnis;
    try {
        ergebnis = aus_json(ausgabe);
    } catch (const std::exception& e) {
        return melde_fehler(QString::fromUtf8(e.what()));
    }
    gemeldet = true;
    frist.stop();
    eigenes_tmp.reset();
    emit fertig(ergebnis);
}

Lesefaden::Lesefaden(const QString& pfad, Leser lies, std::function<void()> stoppe,
                     QObject* parent)
    : Lesevorgang(pfad, parent)
    , lies(std::move(lies))
    , stoppe(std::move(stoppe)) {}

Lesefaden::~Lesefaden() {
    if (!faden)
        return;
    faden->disconnect(this);
    // Waiting for a ten-page PDF would keep the window long after it was closed, so the
    // reading is asked to stop; asking again while waiting catches one that had not yet
    // begun to read when it was first asked.
    while (!faden->wait(QDeadlineTimer(50)))
        if (stoppe)
            stoppe();
    delete faden;
}

void Lesefaden::starte() {
    if (faden)
        return;
    faden = QThread::create([this] {
        try {
            ergebnis = lies(pfad);
        } catch (const std::exception& e) {
            meldung = QString::fromUtf8(e.what());
        } catch (...) {
            meldung = QString();
        }
    });
    connect(faden, &QThread::finished, this, [this] {
        gemeldet = true;
        if (ergebnis)
            emit fertig(*ergebnis);
        else
            emit fehler(meldung);
    });
    faden->start();
}

void Lesefaden::abbrechen() {
    if (laeuft() && stoppe)
        stoppe();
}

namespace {

QString& leseprogramm() {
    static QString programm;
    return programm;
}

} // namespace

void setze_leseprogramm(const QString& programm) {
    leseprogramm() = programm;
}

Erkennung Erkennung::system() {
    auto lies = [](const QString& pfad, QObject* eltern) -> Lesevorgang* {
        if (leseprogramm().isEmpty())
            return new Lesefaden(pfad, lies_beleg, alle_erkennungen_abbrechen, eltern);
        return new Leseprozess(leseprogramm(), pfad, LESEZEIT_MS, eltern);
    };
    return {ocr_verfuegbar, lies};
}

} // namespace zelvo
