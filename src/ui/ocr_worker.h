#pragma once

#include "beleg_lesen.h"

#include <QString>
#include <QThread>
#include <functional>

namespace zelvo {

// Reads one invoice file on a thread of its own and hands back exactly one result.
class OcrWorker final : public QThread {
    Q_OBJECT

public:
    using Leser = std::function<Belegergebnis(const QString&)>;

    explicit OcrWorker(const QString& pfad, Leser lies = {}, QObject* parent = nullptr);

    const QString pfad;

signals:
    void fertig(const zelvo::Belegergebnis& ergebnis);
    void fehler(const QString& meldung);

protected:
    void run() override;

private:
    Leser lies;
};

// The program that reads documents in a process of its own ("--lies-beleg-json"): a hang
// or crash in a document library then takes only that process, which is killed on a cancel
// or when it takes too long. Set by start-up to the running program; while it is empty
// (in tests of other things) documents are read in the worker's own thread.
void setze_leseprogramm(const QString& programm);

// How long one document may take to be read before it is given up.
inline constexpr int LESEZEIT_MS = 120'000;

// Reads a document through the reading program; throws OcrFehler with the user's message
// when it fails, is cancelled, or takes longer than `zeitlimit_ms`. The program's
// temporary files go with a folder of their own, also when it is killed.
Belegergebnis lies_in_eigenem_prozess(const QString& pfad, int zeitlimit_ms = LESEZEIT_MS);

// Where the receipts page gets its document reading from; tests put a controllable one
// here.
struct Erkennung {
    std::function<bool()> verfuegbar;
    OcrWorker::Leser lies;
    // Asks every running recognition to end soon; used when the page goes away.
    std::function<void()> abbrechen;

    // The reading of the beleg library.
    static Erkennung system();
};

} // namespace zelvo
