#pragma once

#include "textlage_stuecke.h"

#include <QRectF>
#include <QString>
#include <vector>

// From the pieces of a PDF page's text to its words: which way the lines read, and which
// pieces lie next to each other on a line as one word.

namespace zelvo::textlage {

// Directions of reading on the page as shown: index 0 is to the right, then clockwise.
enum Richtung : int { RECHTS = 0, RUNTER = 1, LINKS = 2, RAUF = 3, SCHRAEG = -1 };

// Which way the page's lines read, and which pieces run across them: a note up the
// margin, a watermark across the page.
struct Lesart {
    Richtung richtung = RECHTS;
    std::vector<bool> quer;
    double texthoehe = 0; // across the lines, the middle one of the pieces
};

// The way is told by the steps from glyph to glyph where the page draws them one after
// the other close by (whatever PDFium puts between them: it breaks the line between most
// glyphs of some producers), and by the shape of word and run boxes; which end of a run
// comes first, where only runs tell, by asking for the boxes of its first and last
// character. A glyph runs across when its steps to the glyphs drawn before and after it
// all go another way; a word or run when it is short along the line and thick, since
// along the line even the narrowest glyphs take more than a third of the text height.
// `stuecke` are in coordinates of the page as shown, turned by `drehung`.
Lesart lesart_bestimmen(PlattformPdf& pdf, int index, const std::vector<Stueck>& stuecke,
                        QSizeF seite, int drehung);

// The pieces turned so that the lines read left to right, each run cut into its words by
// their share of its characters.
std::vector<Stueck> aufgerichtet(const QString& text, const std::vector<Stueck>& stuecke,
                                 Richtung richtung);

// A word as it is put together: its text and box, where in the page text it starts and
// ends, and the boxes of its glyphs (one box for a word drawn in one piece).
struct Wort {
    QString text;
    QRectF box;
    Bereich bereich;
    std::vector<QRectF> glyphen;
    bool einzeln = true; // the boxes are those of single glyphs
};

// Words from the pieces, turned upright: pieces that follow each other in the text without
// white space and lie next to each other make one word. Then words the page drew apart in
// the text (PDFium breaks the line between glyphs drawn out of order, and between most
// glyphs of some producers) but next to each other on the page are joined, unless the gap
// between them is a space.
std::vector<Wort> woerter_zusammensetzen(const QString& text, const std::vector<Stueck>& stuecke);

// Boxes are the glyphs' ink: a run of leader dots is a dot high and sits on the baseline,
// and the regrouping would give it a row of its own. It is made as high as the words
// around it, from its baseline up.
void punktlinien_aufrichten(std::vector<Wort>& woerter);

// Whether the text has a letter or digit.
bool mit_inhalt(const QString& text);

} // namespace zelvo::textlage
