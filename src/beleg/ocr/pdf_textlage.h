#pragma once

#include "ocr_plattform.h"

#include <optional>

// Reading a page of a born-digital PDF from the text it carries instead of from its picture:
// exact where recognition guesses, and without the engine.

namespace zelvo {

// The words on page `index` of `pdf` as its text layer gives them, put together from the
// pieces the producer drew (glyphs, words or runs) by their places on the page. Boxes are
// in pixels of the page rendered at `pixel_pro_punkt`, turned so that the text runs left to
// right, ready for gedruckte_zeilen. Words nobody sees are left out: off the page, where
// the page shows nothing (white text, invisible text over blank paper; invisible text over
// a scan is the scan's), or running across the page's lines (a note up the margin).
//
// None when the page has no text worth reading, so that it goes to recognition instead:
// no letter or digit at all, mostly characters PDFium has no Unicode for (a font without a
// Unicode map gives glyph numbers), text that does not lie where the page shows ink, or
// text that covers only a small part of what the page shows (a scan with a stamp or a
// header set as text). To tell, the page is rendered small once. Throws what the platform
// throws.
std::optional<Erkennungsergebnis> woerter_aus_textlage(PlattformPdf& pdf, int index,
                                                       double pixel_pro_punkt);

} // namespace zelvo
