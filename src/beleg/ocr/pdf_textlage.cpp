/*
 * Turns the text a PDF page carries into word boxes in pixels, running the cheap checks on page
 * size and characters before the page is rendered small for comparison. The pieces hold index
 * ranges into the page text, so that text must stay unchanged until the words are put together.
 */
#include "pdf_textlage.h"

#include "textlage_abgleich.h"
#include "textlage_stuecke.h"
#include "textlage_woerter.h"

#include <algorithm>
#include <cmath>

namespace zelvo {

std::optional<Erkennungsergebnis> woerter_aus_textlage(PlattformPdf& pdf, int index,
                                                       double pixel_pro_punkt) {
    using namespace textlage;
    const QSizeF seite = pdf.seitengroesse(index);
    // Negated so that a NaN size fails as well; the preview divides by width times height, which
    // must not be zero.
    if (!(seite.width() >= 1 && seite.height() >= 1) || !std::isfinite(seite.width()) ||
        !std::isfinite(seite.height()))
        return std::nullopt;
    const PdfText seitentext = pdf.seitentext(index);
    const QString& text = seitentext.text;
    if (!zeichen_lesbar(text))
        return std::nullopt;
    std::vector<Stueck> stuecke = stuecke_der_seite(pdf, index, seitentext);
    if (stuecke.empty())
        return std::nullopt;

    const Vorschau vorschau(pdf, index, seite);
    std::vector<Stueck> gezeigt = stuecke;
    int drehung = 0;
    if (!auf_das_gedruckte_legen(gezeigt, vorschau, seite, drehung))
        return std::nullopt;
    const Lesart lesart = lesart_bestimmen(pdf, index, gezeigt, seite, drehung);
    std::vector<Stueck> laengs;
    std::vector<QRectF> boxen;
    // The flags go by position in gezeigt, which may by now hold fewer pieces than stuecke. A
    // flagged piece also covers no print in the check below.
    for (size_t i = 0; i < gezeigt.size(); ++i)
        if (!lesart.quer[i]) {
            laengs.push_back(gezeigt[i]);
            boxen.push_back(gezeigt[i].box);
        }
    if (laengs.empty() || !vorschau.deckt_das_gedruckte(boxen, lesart.texthoehe))
        return std::nullopt;

    std::vector<Wort> woerter =
        woerter_zusammensetzen(text, aufgerichtet(text, laengs, lesart.richtung));
    punktlinien_aufrichten(woerter);
    if (std::none_of(woerter.begin(), woerter.end(),
                     [](const Wort& w) { return mit_inhalt(w.text); }))
        return std::nullopt;
    std::vector<WortBox> zeile;
    // At 2 pixels per point, a box 30 points wide at x 50 becomes 60 wide at x 100.
    for (const Wort& w : woerter)
        zeile.push_back(WortBox{float(w.box.x() * pixel_pro_punkt),
                                float(w.box.y() * pixel_pro_punkt),
                                float(w.box.width() * pixel_pro_punkt),
                                float(w.box.height() * pixel_pro_punkt), w.text});
    Erkennungsergebnis ergebnis;
    ergebnis.zeilen.push_back(std::move(zeile));
    return ergebnis;
}

} // namespace zelvo
