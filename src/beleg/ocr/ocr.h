#pragma once

#include "ocr_plattform.h"

#include <QString>
#include <stdexcept>
#include <string>
#include <vector>

namespace zelvo {

// A failure of reading a document; what() carries the message for the user (UTF-8).
class OcrFehler : public std::runtime_error {
public:
    explicit OcrFehler(const QString& meldung)
        : std::runtime_error(meldung.toStdString()) {}
};

// What the user is told when this build has no recognition engine: that Tesseract with its
// German data is missing, and the package that brings it.
QString ocr_nicht_verfuegbar();

// Whether recognition can work here. Never fails; cheap enough for the GUI thread.
// A PDF whose pages all carry their text is read without it (see lies_dokument).
bool ocr_verfuegbar();

// One page's text, one line per printed row.
struct Seitentext {
    QString text;
    bool aus_textlage = false; // taken from the text the PDF page carries, not recognised
    // The same rows as words with their places on the page, top to bottom, each left to
    // right: for reading a table by its columns.
    std::vector<std::vector<WortBox>> reihen;
};

struct Dokumenttext {
    // The pages read that have any text, in page order. An image is one page, always.
    std::vector<Seitentext> seiten;
    // Pages the document has; a PDF may have more than the 10 that are read.
    int seiten_gesamt = 1;
};

// Reads a photo or a PDF (first 10 pages). A PDF page that carries usable text is read
// from it, exactly and without the recognition engine; every other page, and a photo, is
// recognised, which needs the engine. Blocks; meant for a worker thread. Throws OcrFehler
// (or another std::exception), ocr_nicht_verfuegbar() when a page needs the engine
// and there is none.
Dokumenttext lies_dokument(const QString& pfad);

// lies_dokument's page texts joined, with an empty line between pages.
QString lies_text(const QString& pfad);

// Asks every recognition still running to stop soon; each then fails with OcrFehler.
// For shutting down while workers run: the application must not wait for a ten-page PDF.
void alle_erkennungen_abbrechen();

} // namespace zelvo
