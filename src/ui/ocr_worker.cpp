#include "ocr_worker.h"

#include "ocr.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QThread>
#include <exception>
#include <utility>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <sys/types.h>
#endif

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
    // The libraries' warnings (Qt's image plugins, Tesseract) are for a log, not for the
    // user: they go where the window's own go.
    kind.setProcessChannelMode(QProcess::ForwardedErrorChannel);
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
    eigenes_tmp = std::make_unique<QTemporaryDir>(
        QDir(QDir::tempPath())
            .filePath(
                QStringLiteral("zelvo-lesen-%1-XXXXXX").arg(QCoreApplication::applicationPid())));
    QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
    if (eigenes_tmp->isValid())
        umgebung.insert(QStringLiteral("TMPDIR"), eigenes_tmp->path());
    // Tesseract's OpenMP threads cost twice the CPU for a few percent of time; the library
    // reads the limit only as the process starts.
    umgebung.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    umgebung.insert(QString::fromLatin1(LESEPROZESS_FENSTER),
                    QString::number(QCoreApplication::applicationPid()));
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
    if (!abbruch.isEmpty())
        return melde_fehler(abbruch);
    if (art != QProcess::NormalExit)
        return melde_fehler(
            QStringLiteral("Beim Lesen von %1 ist das Leseprogramm abgestürzt.").arg(dateiname()));
    Belegergebnis ergebnis;
    try {
        ergebnis = aus_json(ausgabe);
    } catch (const OcrFehler& e) {
        return melde_fehler(QString::fromUtf8(e.what()));
    } catch (const std::exception&) {
        return melde_fehler(
            code != 0 ? QStringLiteral("Beim Lesen von %1 ist das Leseprogramm gescheitert.")
                            .arg(dateiname())
                      : QStringLiteral("Beim Lesen von %1 hat das Leseprogramm kein Ergebnis "
                                       "geliefert.")
                            .arg(dateiname()));
    }
    if (code != 0)
        return melde_fehler(
            QStringLiteral("Beim Lesen von %1 ist das Leseprogramm gescheitert.").arg(dateiname()));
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

void raeume_lesereste_auf() {
#ifdef Q_OS_UNIX
    static const QRegularExpression muster(QStringLiteral("^zelvo-lesen-(\\d+)-\\w+$"));
    QDir tmp(QDir::tempPath());
    for (const QString& name : tmp.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QRegularExpressionMatch treffer = muster.match(name);
        if (!treffer.hasMatch())
            continue;
        const qint64 pid = treffer.captured(1).toLongLong();
        // Only a window that is gone: a running one's reader may be using it.
        if (pid == QCoreApplication::applicationPid() ||
            !(::kill(static_cast<pid_t>(pid), 0) == -1 && errno == ESRCH))
            continue;
        QDir(tmp.filePath(name)).removeRecursively();
    }
#endif
}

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
