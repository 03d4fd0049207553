#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

// Supplier invoices of our own making, with their true text: a few layouts, fonts and
// sizes, rendered as PDF or as a photo-like image. Needs a QGuiApplication for the fonts.

namespace zelvo::bench {

struct Artikel {
    QString nummer; // the supplier's article number, printed by Layout::ArtikelNr
    QString name;
    QString menge;   // as printed, e.g. "2,5"
    QString einheit; // "kg", "Stk", ...
    QString einzelpreis;
    QString preis; // the line's amount
    // Where Layout::Umbruch runs the name on to a second line: the words printed there,
    // which are the end of `name`.
    QString umbruch;
};

enum class Layout {
    Spalten,      // name, quantity column, amount far right
    Einzelpreis,  // name, quantity, unit price, amount far right: two price columns
    Bon,          // narrow till receipt, monospace
    ArtikelNr,    // article number column, then as Spalten
    Punktlinie,   // name and quantity, a dotted leader, amount far right
    Kleindruck,   // as Spalten in 8-point print
    Tabelle,      // ruled table under a dark heading bar with white headings
    Kleinstdruck, // as Spalten in 6.5-point print: where reading gives up
    Grosshandel,  // a wholesaler's table under a header row: article number, name, quantity,
                  // unit in its own column, unit price, amount; the header's words vary
    MengeZuerst,  // quantity and unit first, then the name, "à" unit price, amount
    Umbruch,      // as Grosshandel, with some names running on to a second line
};

struct Rechnung {
    Layout layout = Layout::Spalten;
    QString schrift;
    double punkt = 10; // font size in points
    QString lieferant;
    QList<Artikel> artikel;
    QString summe;
    // The header row's words where the layout prints one, left to right.
    QStringList kopf;

    // The article rows as printed, left to right, one space between the cells.
    QStringList wahre_zeilen() const;
    // Everything printed, top to bottom.
    QString wahrer_text() const;
    // Page size in points.
    QSizeF seite() const;
};

// The invoice number `nr`: the same for the same number, varied in layout, font and size.
Rechnung rechnung(int nr);

// The invoice number `nr` in the given layout; font and size vary with `nr` as above.
Rechnung rechnung(Layout layout, int nr);

// Draws one page; `pixel_pro_punkt` scales points to device pixels.
void zeichne(QPainter& maler, const Rechnung& r, double pixel_pro_punkt);

// Writes the invoice as a PDF with `seiten` copies of its page, through QPdfWriter: every
// glyph placed by itself, in an embedded subset of the font.
void schreibe_pdf(const Rechnung& r, const QString& pfad, int seiten = 1);

// The same as an office suite or an invoicing system writes it: one text object per cell
// in the standard font Courier (the layout is measured in Courier whatever r.schrift says),
// rules and bars as paths.
void schreibe_pdf_laeufe(const Rechnung& r, const QString& pfad, int seiten = 1);

// As a hand-held photo at 200 dpi: tilted by `grad`, uneven light, sensor noise, a little
// blur. Save it as JPEG for the compression.
QImage foto(const Rechnung& r, double grad, unsigned saat);

// What a photo or scan may have suffered, for measuring each harm by itself.
struct Aufnahme {
    double dpi = 200;
    double grad = 0;        // tilt
    double perspektive = 0; // share of the width the top edge is narrowed by, each side
    bool schatten = false;  // a soft shadow across the lower half, as from a hand
    int unschaerfe = 1;     // radius of the box blur in pixels, 0 for none
    bool rauschen = true;   // uneven light and sensor noise
    // Held over a table as a phone is: the page smaller than the picture on a darker ground,
    // drawn in perspective by 3 to 6 % each way (the seed says which edges come out shorter)
    // and tilted by `grad`; `perspektive` is then not used.
    bool handy = false;
    // The picture's size in pixels where it is a phone's (12 MP), which sets the page's
    // resolution; 0 to take `dpi`.
    double bildpixel = 0;
};

// The invoice taken as `aufnahme` says; a grey image, to be saved as PNG or JPEG.
QImage aufnehmen(const Rechnung& r, const Aufnahme& aufnahme, unsigned saat);

} // namespace zelvo::bench
