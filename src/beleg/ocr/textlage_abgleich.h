#pragma once

#include "textlage_stuecke.h"

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <cstdint>
#include <vector>

// The text layer held against the page as it is rendered: whether the text lies where the
// page shows print, and whether it covers that print.

namespace zelvo::textlage {

// The page rendered small and composited onto white, with sums over it for asking how much
// of a box shows anything.
class Vorschau final {
public:
    // `seite` is the size of page `index` in points, as shown.
    Vorschau(PlattformPdf& pdf, int index, QSizeF seite);

    // Whether enough of the box (in points) shows anything.
    bool sichtbar(const QRectF& punkte) const;

    // Whether the text's boxes (in points) cover what the page shows in print. Strokes
    // longer than a few text heights are rules, frames, bars and filled areas, never
    // letters, and are left out; what remains outside the boxes of the text is print the
    // text layer does not have: a scanned page under a stamp or header set as text, an
    // invoice pasted in as a picture.
    bool deckt_das_gedruckte(const std::vector<QRectF>& boxen, double texthoehe) const;

private:
    // The pixels a box in points covers, cut to the picture.
    QRect pixel(const QRectF& punkte) const;
    size_t stelle(int x, int y) const { return size_t(y) * size_t(breite + 1) + size_t(x); }

    double massstab = 1;
    int breite = 0;
    int hoehe = 0;
    QImage grau;
    std::vector<std::int32_t> summe;
};

// Finds the turn of the page (`drehung`, quarter turns clockwise) under which most
// characters of the text fall on print: QtPdf does not tell which way a page is turned,
// the ink does. Keeps in `stuecke` only the pieces on the page that show, in coordinates
// of the page as shown; false when too few show, the text then not being the print's.
bool auf_das_gedruckte_legen(std::vector<Stueck>& stuecke, const Vorschau& vorschau, QSizeF seite,
                             int& drehung);

} // namespace zelvo::textlage
