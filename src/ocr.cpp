#include "ocr.h"

namespace zelvo {

bool ocr_available() { return false; }

QString recognize_text(const QString&) {
    throw OcrFehler(QStringLiteral("Windows-OCR nicht verfügbar."));
}

} // namespace zelvo
