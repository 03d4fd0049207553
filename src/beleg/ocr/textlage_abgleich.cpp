#include "textlage_abgleich.h"

#include <algorithm>
#include <cmath>

namespace zelvo::textlage {

namespace {

// The picture the text layer is checked against: a pixel per point still shows 6-point
// print, and an A4 page costs half a million pixels. Larger pages are rendered smaller.
constexpr double VORSCHAU_PIXEL_PRO_PUNKT = 1.0;
constexpr double VORSCHAU_HOECHSTENS_PIXEL = 4e6;
// Composited grey below which a pixel shows something (light grey and yellow print still
// count), and below which it counts as ink for telling how much of the page is print.
constexpr int GRAU_SICHTBAR = 230;
constexpr int GRAU_TINTE = 160;
// A piece counts as seen when this share of its box shows something.
constexpr double SICHTBAR_ANTEIL = 0.03;
// Below this share of its characters found where the page shows ink, the text layer is
// taken to lie elsewhere than the print (a page box moved off its origin, a stray layer).
constexpr double MINDESTENS_SICHTBAR = 0.6;
// The print outside the text must stay below this many times the print inside it.
constexpr double HOECHSTENS_FREIE_TINTE = 2.0;
constexpr double FREIE_TINTE_BODEN = 0.002; // share of the picture's pixels

} // namespace

Vorschau::Vorschau(PlattformPdf& pdf, int index, QSizeF seite) {
    massstab = std::min(VORSCHAU_PIXEL_PRO_PUNKT,
                        std::sqrt(VORSCHAU_HOECHSTENS_PIXEL / (seite.width() * seite.height())));
    breite = std::max(1, int(std::ceil(seite.width() * massstab)));
    hoehe = std::max(1, int(std::ceil(seite.height() * massstab)));
    grau = QImage(breite, hoehe, QImage::Format_Grayscale8);
    {
        // The background comes transparent: composited onto white by hand, which is
        // several times faster than painting.
        QImage gerendert = pdf.seite_rendern(index, QSize(breite, hoehe));
        if (gerendert.format() != QImage::Format_ARGB32)
            gerendert.convertTo(QImage::Format_ARGB32);
        for (int y = 0; y < hoehe; ++y) {
            uchar* ziel = grau.scanLine(y);
            if (y >= gerendert.height()) {
                std::fill(ziel, ziel + breite, uchar(255));
                continue;
            }
            const auto* quelle = reinterpret_cast<const QRgb*>(gerendert.constScanLine(y));
            for (int x = 0; x < breite; ++x) {
                if (x >= gerendert.width()) {
                    ziel[x] = 255;
                    continue;
                }
                const int deckung = qAlpha(quelle[x]);
                ziel[x] = uchar((qGray(quelle[x]) * deckung + 255 * (255 - deckung)) / 255);
            }
        }
    }
    summe.assign(size_t(breite + 1) * size_t(hoehe + 1), 0);
    for (int y = 0; y < hoehe; ++y) {
        const uchar* zeile = grau.constScanLine(y);
        std::int32_t laufend = 0;
        for (int x = 0; x < breite; ++x) {
            laufend += zeile[x] < GRAU_SICHTBAR ? 1 : 0;
            summe[stelle(x + 1, y + 1)] = summe[stelle(x + 1, y)] + laufend;
        }
    }
}

QRect Vorschau::pixel(const QRectF& punkte) const {
    const auto in = [this](double punkt, int grenze, bool aufrunden) {
        const double p = punkt * massstab;
        return int(std::clamp(aufrunden ? std::ceil(p) : std::floor(p), 0.0, double(grenze)));
    };
    const int x0 = in(punkte.left(), breite, false);
    const int y0 = in(punkte.top(), hoehe, false);
    const int x1 = in(punkte.right(), breite, true);
    const int y1 = in(punkte.bottom(), hoehe, true);
    return QRect(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1));
}

bool Vorschau::sichtbar(const QRectF& punkte) const {
    const QRect p = pixel(punkte);
    if (p.width() <= 0 || p.height() <= 0)
        return false;
    const std::int64_t flaeche = std::int64_t(p.width()) * p.height();
    const std::int32_t gesehen =
        summe[stelle(p.right() + 1, p.bottom() + 1)] - summe[stelle(p.left(), p.bottom() + 1)] -
        summe[stelle(p.right() + 1, p.top())] + summe[stelle(p.left(), p.top())];
    return gesehen >= std::max<double>(1.0, SICHTBAR_ANTEIL * double(flaeche));
}

bool Vorschau::deckt_das_gedruckte(const std::vector<QRectF>& boxen, double texthoehe) const {
    const int b = breite;
    const int h = hoehe;
    const auto feld = [b](int x, int y) { return size_t(y) * size_t(b) + size_t(x); };
    std::vector<std::uint8_t> tinte(size_t(b) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const uchar* zeile = grau.constScanLine(y);
        for (int x = 0; x < b; ++x)
            tinte[feld(x, y)] = zeile[x] < GRAU_TINTE ? 1 : 0;
    }
    const int lang = std::max(8, int(std::lround(4 * texthoehe * massstab)));
    // 1 ink, 2 ink on a long stroke; runs across rows are followed column by column in one
    // pass down the picture.
    std::vector<int> senkrecht(size_t(b), 0);
    const auto strich_oben = [&](int x, int bis) {
        if (senkrecht[size_t(x)] > lang)
            for (int i = bis - senkrecht[size_t(x)]; i < bis; ++i)
                tinte[feld(x, i)] = 2;
        senkrecht[size_t(x)] = 0;
    };
    for (int y = 0; y < h; ++y) {
        std::uint8_t* zeile = tinte.data() + feld(0, y);
        for (int x = 0; x < b;) {
            if (!zeile[x]) {
                strich_oben(x, y);
                ++x;
                continue;
            }
            int bis = x;
            while (bis < b && zeile[bis]) {
                ++senkrecht[size_t(bis)];
                ++bis;
            }
            if (bis - x > lang)
                std::fill(zeile + x, zeile + bis, std::uint8_t(2));
            x = bis;
        }
    }
    for (int x = 0; x < b; ++x)
        strich_oben(x, h);

    std::vector<std::uint8_t> bedeckt(tinte.size(), 0);
    for (const QRectF& box : boxen) {
        const double rand = 0.5 * std::min(box.width(), box.height()) + 1 / massstab;
        const QRect p = pixel(box.adjusted(-rand, -rand, rand, rand));
        for (int y = p.top(); y <= p.bottom(); ++y)
            for (int x = p.left(); x <= p.right(); ++x)
                bedeckt[feld(x, y)] = 1;
    }
    double drinnen = 0;
    double draussen = 0;
    for (size_t i = 0; i < tinte.size(); ++i)
        if (tinte[i] == 1)
            (bedeckt[i] ? drinnen : draussen) += 1;
    return !(draussen > HOECHSTENS_FREIE_TINTE * drinnen &&
             draussen > FREIE_TINTE_BODEN * double(tinte.size()));
}

bool auf_das_gedruckte_legen(std::vector<Stueck>& stuecke, const Vorschau& vorschau, QSizeF seite,
                             int& drehung) {
    const QRectF blatt(QPointF(0, 0), seite);
    drehung = 0;
    int gesehen = -1;
    int auf_dem_blatt = 0;
    for (int d = 0; d < 4; ++d) {
        int gesehen_d = 0;
        int blatt_d = 0;
        for (const Stueck& s : stuecke) {
            const QRectF box = wie_gezeigt(s.box, d, seite);
            if (!blatt.contains(box.center()))
                continue;
            blatt_d += s.zeichen;
            if (vorschau.sichtbar(box))
                gesehen_d += s.zeichen;
        }
        if (gesehen_d > gesehen) {
            drehung = d;
            gesehen = gesehen_d;
            auf_dem_blatt = blatt_d;
        }
    }
    if (gesehen <= 0 || double(gesehen) < MINDESTENS_SICHTBAR * double(auf_dem_blatt))
        return false;
    std::vector<Stueck> sichtbare;
    for (Stueck s : stuecke) {
        s.box = wie_gezeigt(s.box, drehung, seite);
        if (blatt.contains(s.box.center()) && vorschau.sichtbar(s.box))
            sichtbare.push_back(s);
    }
    stuecke = std::move(sichtbare);
    return !stuecke.empty();
}

} // namespace zelvo::textlage
