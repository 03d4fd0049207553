#pragma once

#include "ocr_plattform.h"

#include <QString>
#include <vector>

// The steps of document reading below the public operations, open to tests and benchmarks.

namespace zelvo {

// The engine's words regrouped into printed rows, top to bottom, each left to right.
std::vector<std::vector<WortBox>> gedruckte_reihen(const Erkennungsergebnis& ergebnis);
// Those rows as text, one line a row, its words a space apart.
QString gedruckte_zeilen(const Erkennungsergebnis& ergebnis);
QString als_zeilen(const std::vector<std::vector<WortBox>>& reihen);

// Whether a path names a PDF by its extension; every other path is an image.
bool ist_pdf_pfad(const QString& pfad);

} // namespace zelvo
