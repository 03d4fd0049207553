#pragma once

#include "beleg_lesen.h"

#include <QObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

class QThread;

namespace zelvo {

// One document being read, off the GUI thread's back. Reports exactly once, in the thread
// it belongs to, and only once its work has ended: `fertig` with what was read, or
// `fehler` with the user's message (also after `abbrechen` or when it took too long).
class Lesevorgang : public QObject {
    Q_OBJECT

public:
    const QString pfad;

    virtual void starte() = 0;
    // Asks the reading to end soon; it then fails with a message saying so.
    virtual void abbrechen() = 0;
    // Whether it has begun and not yet reported.
    virtual bool laeuft() const = 0;

signals:
    void fertig(const zelvo::Belegergebnis& ergebnis);
    void fehler(const QString& meldung);

protected:
    Lesevorgang(const QString& pfad, QObject* parent);
};

// How long one document may take to be read before it is given up.
inline constexpr int LESEZEIT_MS = 120'000;

// The variable that tells a reading process the window's process id, so that it ends when
// the window does, however the window ends.
inline constexpr const char* LESEPROZESS_FENSTER = "ZELVO_FENSTER";

// Reads in a process of its own ("--lies-beleg-json"): a hang or crash in a document
// library then takes only that process, which is killed on a cancel, when it takes longer
// than the limit, or when the reading goes, and which ends by itself when the window's
// process does. Its temporary files lie in a folder of its own ("zelvo-lesen-<pid of the
// window>-…" in the temporary directory), which goes with the process however it ends: a
// process that is killed cleans up nothing. It reports the message the process gave as
// data (fehler_als_json), never what it wrote to standard error, which is passed on to the
// window's.
class Leseprozess final : public Lesevorgang {
    Q_OBJECT

public:
    Leseprozess(const QString& programm, const QString& pfad, int zeitlimit_ms = LESEZEIT_MS,
                QObject* parent = nullptr);
    ~Leseprozess() override;

    void starte() override;
    void abbrechen() override;
    bool laeuft() const override { return begonnen && !gemeldet; }

private:
    void beendet(int code, QProcess::ExitStatus art);
    void melde_fehler(const QString& meldung);
    QString dateiname() const;

    const QString programm;
    const int zeitlimit_ms;
    QProcess kind;
    QTimer frist;
    std::unique_ptr<QTemporaryDir> eigenes_tmp;
    QByteArray ausgabe;
    // Why the process was killed, for the message once it has ended.
    QString abbruch;
    bool begonnen = false;
    bool gemeldet = false;
};

// Reads in this process, on a thread of its own: where no reading program is set (tests of
// other things). Going away, it asks the reading to stop and waits for its thread.
class Lesefaden final : public Lesevorgang {
    Q_OBJECT

public:
    using Leser = std::function<Belegergebnis(const QString&)>;

    Lesefaden(const QString& pfad, Leser lies, std::function<void()> stoppe,
              QObject* parent = nullptr);
    ~Lesefaden() override;

    void starte() override;
    void abbrechen() override;
    bool laeuft() const override { return faden && !gemeldet; }

private:
    Leser lies;
    std::function<void()> stoppe;
    QThread* faden = nullptr;
    // Written by the thread, read once it has finished.
    std::optional<Belegergebnis> ergebnis;
    QString meldung;
    bool gemeldet = false;
};

// Removes the reading folders that windows killed during a reading left in the temporary
// directory: those of processes that are gone.
void raeume_lesereste_auf();

// The program that reads documents in a process of its own. Set by start-up to the running
// program; while it is empty documents are read in a Lesefaden.
void setze_leseprogramm(const QString& programm);

// Where the receipts page gets its document reading from; tests put a controllable one
// here.
struct Erkennung {
    std::function<bool()> verfuegbar;
    // A reading of `pfad` belonging to `eltern`, not yet started.
    std::function<Lesevorgang*(const QString& pfad, QObject* eltern)> lies;

    // The reading of the beleg library.
    static Erkennung system();
};

} // namespace zelvo
