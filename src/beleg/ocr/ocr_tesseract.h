#pragma once

#include "ocr_plattform.h"

#include <QString>
#include <memory>
#include <vector>

// The engine half of the real platform layer: Tesseract 5 through its C++ API, with
// Leptonica straightening the bitmap first. Only built with ZELVO_WITH_TESSERACT.

namespace zelvo {

// Tesseract's language code for a language tag: "de" and "de-DE" give "deu", "en-US"
// gives "eng". Empty for a tag that names no language.
QString tesseract_sprache(const QString& tag);

// Where the traineddata files lie: TESSDATA_PREFIX when set, else Debian's place.
QString tessdata_verzeichnis();

// An engine for the tag when its traineddata is installed, else none. Only looks for the
// file; Tesseract itself is loaded when an image is recognised.
std::unique_ptr<PlattformEngine> tesseract_engine(const QString& tag);

// The same for the first of the user's interface languages that has one.
std::unique_ptr<PlattformEngine> tesseract_engine_fuer_profil();

// Straightens `bild` (unless told not to), recognises it and reports the words in pixels
// of the straightened bitmap. The engine's Tesseract instance is loaded with its first
// image and kept for the next ones, so an engine is for one thread at a time.
Erkennungsergebnis tesseract_erkennen(PlattformEngine& engine, const QImage& bild,
                                      const AbbruchFrage& abgebrochen,
                                      const LeseEinstellungen& einstellungen);

// A recognised word with the left and right edges of its glyphs, for telling "3 l" run
// together from "31"; none where the engine was not asked for them.
struct GelesenesWort {
    WortBox box;
    std::vector<int> zeichen_links;
    std::vector<int> zeichen_rechts;
};

// One line of the engine's words corrected where the engine is known to misread a row,
// before anything parses them: a litre's "l" read as a one, a bar or a dotless i after a
// quantity, remnants of a dotted leader between the quantity and the amount, and what is
// left of a table's cell walls.
std::vector<WortBox> zeile_berichtigt(std::vector<GelesenesWort> zeile);

} // namespace zelvo
