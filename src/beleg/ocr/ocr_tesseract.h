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

// Warps a photographed page to its rectangle and straightens `bild` (unless told not to),
// enlarges print too small for the engine, recognises it and reports the words in pixels of
// the bitmap so prepared. The engine's Tesseract instance is loaded with its first image and
// kept for the next ones, so an engine is for one thread at a time.
Erkennungsergebnis tesseract_erkennen(PlattformEngine& engine, const QImage& bild,
                                      const AbbruchFrage& abgebrochen,
                                      const LeseEinstellungen& einstellungen);

} // namespace zelvo
