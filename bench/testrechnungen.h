#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

// Supplier invoices of our own making, with their true text: a few layouts, fonts and
// sizes, rendered as PDF or as a photo-like image. Needs a QGuiApplication for the fonts.

namespace zelvo::bench {

struct Artikel {
    QString name;
    QString menge;   // as printed, e.g. "2,5"
    QString einheit; // "kg", "Stk", ...
    QString einzelpreis;
    QString preis; // the line's amount
};

enum class Layout {
    Spalten,     // name, quantity column, amount far right
    Einzelpreis, // name, quantity, unit price, amount far right
    Bon,         // narrow till receipt, monospace
};

struct Rechnung {
    Layout layout = Layout::Spalten;
    QString schrift;
    double punkt = 10; // font size in points
    QString lieferant;
    QList<Artikel> artikel;
    QString summe;

    // The article rows as printed, left to right, one space between the cells.
    QStringList wahre_zeilen() const;
    // Everything printed, top to bottom.
    QString wahrer_text() const;
    // Page size in points.
    QSizeF seite() const;
};

// The invoice number `nr`: the same for the same number, varied in layout, font and size.
Rechnung rechnung(int nr);

// Draws one page; `pixel_pro_punkt` scales points to device pixels.
void zeichne(QPainter& maler, const Rechnung& r, double pixel_pro_punkt);

// Writes the invoice as a PDF with `seiten` copies of its page.
void schreibe_pdf(const Rechnung& r, const QString& pfad, int seiten = 1);

// As a hand-held photo at 200 dpi: tilted by `grad`, uneven light, sensor noise, a little
// blur. Save it as JPEG for the compression.
QImage foto(const Rechnung& r, double grad, unsigned saat);

} // namespace zelvo::bench
