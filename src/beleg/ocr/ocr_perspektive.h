#pragma once

// A phone photo of a page taken at a slant: the page found against what lies around it and
// warped to a rectangle, before its rows are straightened. Straightening turns, it does not
// undo perspective: without this, rows on one side run higher than on the other and
// amounts join the wrong line. Only built with ZELVO_WITH_TESSERACT.

#include <QImage>
#include <QPolygonF>
#include <optional>

namespace zelvo {

// The page's corners in `grau` (top left, top right, bottom right, bottom left), where its
// edges stand out against a darker ground all round: a four-sided outline covering at least
// a quarter of the picture and not the picture itself. None for a scan, a page that fills
// the picture or runs off it, and a picture without such an outline.
std::optional<QPolygonF> seitenecken(const QImage& grau);

// The page within `ecken` warped to an upright rectangle as large as its longer edges, in
// 8-bit grey.
QImage entzerrt(const QImage& grau, const QPolygonF& ecken);

// The middle height of the glyphs on `grau`, in pixels: of the dark specks the size of a
// letter or digit once each pixel is told from its neighbourhood, which a shadow does not
// move. None where there are too few of them to tell.
std::optional<double> glyphenhoehe(const QImage& grau);

} // namespace zelvo
