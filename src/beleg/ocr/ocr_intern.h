#pragma once

#include "ocr_plattform.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// The steps of document reading below the public operations, open to tests and benchmarks.

namespace zelvo {

// A new engine for "de", else "de-DE", else the user's languages; throws OcrFehler
// "Keine OCR-Sprache in Windows installiert." when there is none.
std::unique_ptr<PlattformEngine> _engine();

// Reads one image file to its regrouped text, one platform step after the other.
QString _ocr_image_sync(const QString& path, const AbbruchFrage& abgebrochen = {});

// Renders the first `max_pages` pages of a PDF onto white at 180 dpi, as grey images in
// page order: what the engine is given for a page without usable text.
std::vector<QImage> _pdf_seitenbilder(const QString& pdf_path, int max_pages = 10,
                                      const AbbruchFrage& abgebrochen = {});

// The engine's words regrouped into printed rows, top to bottom, each left to right.
QString _rows_from_result(const Erkennungsergebnis& result);

// Whether a path names a PDF by its extension; every other path is an image.
bool _ist_pdf_pfad(const QString& path);

// Largest page image a PDF page may ask for, in pixels.
inline constexpr qint64 MAX_SEITENPIXEL = 25'000'000;

} // namespace zelvo
