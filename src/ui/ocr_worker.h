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
