/*
 * Stands in for text recognition where none exists: recognize_text throws for every file.
 */
#include "ocr.h"

namespace zelvo {

bool ocr_available() {
    return false;
}

QString recognize_text(const QString&) {
    throw OcrFehler(QStringLiteral("Windows-OCR nicht verfügbar."));
}

void alle_erkennungen_abbrechen() {}

} // namespace zelvo
