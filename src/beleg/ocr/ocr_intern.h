#pragma once

#include "ocr_plattform.h"

#include <QString>

// The steps of document reading below the public operations, open to tests and benchmarks.

namespace zelvo {

// The engine's words regrouped into printed rows, top to bottom, each left to right.
QString gedruckte_zeilen(const Erkennungsergebnis& ergebnis);

// Whether a path names a PDF by its extension; every other path is an image.
bool ist_pdf_pfad(const QString& pfad);

} // namespace zelvo
