#include "ocr_worker.h"

#include "ocr.h"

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

Erkennung Erkennung::system() {
    return {ocr_available, lies_beleg, alle_erkennungen_abbrechen};
}

} // namespace zelvo
