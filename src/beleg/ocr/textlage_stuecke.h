#pragma once

#include "ocr_plattform.h"

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <vector>

// The characters of a PDF page's text layer and the pieces the producer drew them in, with
// their boxes: what the words of the page are put together from.

namespace zelvo::textlage {

// Characters [anfang, ende) of the page text.
struct Bereich {
    int anfang = 0;
    int ende = 0;
};

enum class Art {
    Zeichen, // the box of one glyph
    Wort,    // the box of one word
    Lauf,    // the box of several words drawn in one go
};

// A piece of the page text with its box: first in QtPdf's coordinates, then as the page
// is shown, then turned so that the text runs left to right.
struct Stueck {
    QRectF box;
    Bereich bereich; // in the page text, without white space at either end
    Art art = Art::Zeichen;
    int zeichen = 0; // characters other than white space
};

// Whether the page text is worth reading: some letter or digit, and few characters
// without Unicode (the glyph numbers of a font without a Unicode map).
bool zeichen_lesbar(const QString& text);

// Maximal stretches without white space in [von, bis).
std::vector<Bereich> woerter_in(const QString& text, int von, int bis);

// Characters other than white space in `b`.
int zeichen_in(const QString& text, Bereich b);

// The characters of `b` as a word shows them: without white space and characters that have
// no Unicode, a hyphen ending a line as a hyphen.
QString lesbarer_text(const QString& text, Bereich b);

// Whether the page text between two pieces is a space on one line: PDFium's word break,
// which no nearness on the page overrules.
bool leerzeichen_zwischen(const QString& text, Bereich a, Bereich b);

// A finite box with an area.
bool gueltig(const QRectF& r);

// The larger of width and height.
double ausdehnung(const QRectF& r);

// The gap between two boxes along whichever axis they are further apart; 0 if they touch.
double abstand(const QRectF& a, const QRectF& b);

// QtPdf's coordinates (the page before its /Rotate, mirrored at the turned page's height)
// to those of the page as shown, for a page turned by `vierteldrehungen` quarter turns
// clockwise; `seite` is the size as shown.
QRectF wie_gezeigt(const QRectF& r, int vierteldrehungen, QSizeF seite);

// The pieces of the page with their boxes, asking PDFium as little as the producer allows:
// once for the page when every glyph is a piece of its own, else once per line, and once
// per word only for lines whose pieces cannot be told apart as glyphs, words or cells.
std::vector<Stueck> stuecke_der_seite(PlattformPdf& pdf, int index, const PdfText& seite);

} // namespace zelvo::textlage
