#pragma once

#include <QString>
#include <stdexcept>
#include <string>

namespace zelvo {

// A failure of reading a document; what() carries the message for the user (UTF-8).
class OcrFehler : public std::runtime_error {
public:
    explicit OcrFehler(const QString& meldung)
        : std::runtime_error(meldung.toStdString()) {}
};

// Whether recognition can work here. Never fails; cheap enough for the GUI thread.
bool ocr_available();

// Reads a photo or a PDF (first 10 pages) to text, one line per printed row. Blocks;
// meant for a worker thread. Throws OcrFehler (or another std::exception).
QString recognize_text(const QString& path);

// Asks every recognition still running to stop soon; each then fails with OcrFehler.
// For shutting down while workers run: the application must not wait for a ten-page PDF.
void alle_erkennungen_abbrechen();

} // namespace zelvo
