#include "pdf_textlage.h"

#include <QImage>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>

namespace zelvo {

namespace {

// Above this share of characters without Unicode the page text is taken for the glyph
// numbers of a font that has no Unicode map: those come out as control characters and
// stray symbols. A few private-use bullets of a symbol font stay far below it.
constexpr double HOECHSTENS_UNLESBAR = 0.10;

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

// Each stretch of text asked of PDFium costs it a fresh page load (a millisecond on a dense
// page). Beyond this many per page the words of a run are placed by their share of it.
constexpr int HOECHSTENS_ABSCHNITTE = 1500;
// Beyond this many fragments a page is not searched for pieces drawn out of order.
constexpr size_t HOECHSTENS_BRUCHSTUECKE = 6000;

// PDFium hands out a hyphen that ends a line as U+0002.
constexpr char16_t ZEILENENDE_STRICH = 0x0002;

bool unlesbar(QChar c) {
    if (c.unicode() == ZEILENENDE_STRICH)
        return false;
    switch (c.category()) {
    case QChar::Other_Control:
        return !c.isSpace();
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Other_Surrogate:
        return true;
    default:
        return c == QChar::ReplacementCharacter;
    }
}

bool ist_zeilenumbruch(QChar c) {
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator ||
           c == QChar::ParagraphSeparator;
}

bool zeichen_lesbar(const QString& text) {
    qsizetype zeichen = 0;
    qsizetype unlesbare = 0;
    bool inhalt = false;
    for (const QChar c : text) {
        if (c.isSpace())
            continue;
        ++zeichen;
        if (unlesbar(c))
            ++unlesbare;
        else if (c.isLetterOrNumber())
            inhalt = true;
    }
    return inhalt && double(unlesbare) <= HOECHSTENS_UNLESBAR * double(zeichen);
}

struct Bereich {
    int anfang = 0;
    int ende = 0;
};

// Maximal stretches without white space in [von, bis).
std::vector<Bereich> woerter_in(const QString& text, int von, int bis) {
    std::vector<Bereich> woerter;
    for (int i = von; i < bis;) {
        if (text[i].isSpace()) {
            ++i;
            continue;
        }
        int j = i;
        while (j < bis && !text[j].isSpace())
            ++j;
        woerter.push_back({i, j});
        i = j;
    }
    return woerter;
}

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

bool gueltig(const QRectF& r) {
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) &&
           std::isfinite(r.height()) && r.width() > 0 && r.height() > 0;
}

double ausdehnung(const QRectF& r) {
    return std::max(r.width(), r.height());
}

// The gap between two boxes along whichever axis they are further apart; 0 if they touch.
double abstand(const QRectF& a, const QRectF& b) {
    const double dx = std::max({0.0, a.left() - b.right(), b.left() - a.right()});
    const double dy = std::max({0.0, a.top() - b.bottom(), b.top() - a.bottom()});
    return std::max(dx, dy);
}

int zeichen_in(const QString& text, Bereich b) {
    int n = 0;
    for (int i = b.anfang; i < b.ende; ++i)
        n += text[i].isSpace() ? 0 : 1;
    return n;
}

// Character pairs and triples fonts join into one glyph, the common ones first.
const std::array<QStringView, 12> LIGATUREN = {u"ffi", u"ffl", u"ff", u"fi", u"fl", u"fj",
                                               u"ft",  u"st",  u"ct", u"Th", u"tt", u"ti"};

// One box per glyph: what a producer that places every glyph by itself gives. A ligature
// (ff, fi, ffl, ...) is one glyph for several characters; where there are fewer boxes than
// characters, the places a ligature can be are asked of PDFium one by one (one piece for
// two or three characters is one), until the boxes are accounted for. Characters next to
// each other in the text must then lie next to each other on the page, which a count that
// matches only by chance (a ligature here, a space drawn with a box there) fails across
// lines.
bool zeichen_zuordnen(PlattformPdf& pdf, int index, const QString& text, Bereich in,
                      const std::vector<QRectF>& boxen, std::vector<Stueck>& aus, int& abschnitte) {
    std::vector<int> stellen;
    for (int i = in.anfang; i < in.ende; ++i)
        if (!text[i].isSpace())
            stellen.push_back(i);
    const int fehlend = int(stellen.size()) - int(boxen.size());
    // More than a few ligatures means pieces of several glyphs: words or runs.
    if (boxen.empty() || fehlend < 0 || fehlend > std::max(2, int(stellen.size()) / 12))
        return false;
    for (const QRectF& b : boxen)
        if (!gueltig(b))
            return false;

    // The ligatures: where each starts, and how many characters it has. Asking stops where
    // the places to ask outnumber the ligatures missing by far: then something else is
    // short of boxes, and each line is asked for instead.
    std::vector<std::pair<int, int>> ligaturen;
    int gefunden = 0;
    int gefragt = 0;
    const int hoechstens_gefragt = 8 + 4 * fehlend;
    for (const QStringView art : LIGATUREN) {
        if (gefunden == fehlend)
            break;
        for (int i = in.anfang; i + int(art.size()) <= in.ende && gefunden < fehlend; ++i) {
            if (QStringView(text).mid(i, art.size()) != art)
                continue;
            const bool schon = std::any_of(ligaturen.begin(), ligaturen.end(), [&](auto l) {
                return i < l.first + l.second && l.first < i + int(art.size());
            });
            if (schon)
                continue;
            if (++gefragt > hoechstens_gefragt)
                return false;
            ++abschnitte;
            if (pdf.textabschnitt(index, i, int(art.size())).stuecke.size() == 1) {
                ligaturen.push_back({i, int(art.size())});
                gefunden += int(art.size()) - 1;
            }
        }
    }
    if (gefunden != fehlend)
        return false;

    std::vector<Stueck> neu;
    size_t box = 0;
    for (size_t k = 0; k < stellen.size(); ++k) {
        int laenge = 1;
        for (const auto& [anfang, l] : ligaturen)
            if (anfang == stellen[k])
                laenge = l;
        const QRectF& b = boxen[box];
        if (k > 0 && stellen[k] == stellen[k - 1] + 1 && !neu.empty() &&
            abstand(neu.back().box, b) > std::max(ausdehnung(neu.back().box), ausdehnung(b)))
            return false;
        neu.push_back(Stueck{b, {stellen[k], stellen[k] + laenge}, Art::Zeichen, laenge});
        ++box;
        k += size_t(laenge - 1);
    }
    aus.insert(aus.end(), neu.begin(), neu.end());
    return true;
}

// One box per word or per cell of words: what a producer that draws word by word, or cell
// by cell, gives. Boxes with white space between their words must lie apart, which a run
// and a split word that only make up the count together do not. With fewer boxes than
// words, each box takes the words whose characters fill its length best (a cell's box is
// as long as its characters, spaces included, in the line's type); where two ways of
// cutting fit nearly as well the line is not cut, and its words are asked for one by one.
bool laeufe_zuordnen(const QString& text, const std::vector<Bereich>& woerter,
                     const std::vector<QRectF>& boxen, std::vector<Stueck>& aus) {
    const size_t m = woerter.size();
    const size_t k = boxen.size();
    if (m == 0 || k == 0 || k > m)
        return false;
    QRectF umriss;
    for (size_t i = 0; i < k; ++i) {
        if (!gueltig(boxen[i]))
            return false;
        if (i > 0) {
            const double kurz = std::min(
                {boxen[i - 1].width(), boxen[i - 1].height(), boxen[i].width(), boxen[i].height()});
            if (abstand(boxen[i - 1], boxen[i]) < 0.15 * kurz)
                return false;
        }
        umriss |= boxen[i];
    }
    // grenzen[g]: the first word of box g; box g ends before grenzen[g + 1].
    std::vector<size_t> grenzen(k + 1, m);
    for (size_t g = 0; g < k; ++g)
        grenzen[g] = g;
    if (k < m) {
        const bool waagrecht = umriss.width() >= umriss.height();
        const auto laenge = [&](size_t g) {
            return waagrecht ? boxen[g].width() : boxen[g].height();
        };
        const auto zeichen = [&](size_t von, size_t bis) {
            return double(woerter[bis - 1].ende - woerter[von].anfang);
        };
        double alle = 0;
        for (size_t g = 0; g < k; ++g)
            alle += laenge(g);
        const double je_zeichen = alle / zeichen(0, m);
        // kosten[g][w]: the best cut of the first w words into the first g boxes, with the
        // second best beside it.
        constexpr double UNMOEGLICH = std::numeric_limits<double>::infinity();
        struct Wahl {
            double beste = UNMOEGLICH;
            double zweite = UNMOEGLICH;
            size_t von = 0;
        };
        std::vector<std::vector<Wahl>> kosten(k + 1, std::vector<Wahl>(m + 1));
        kosten[0][0].beste = 0;
        for (size_t g = 0; g < k; ++g)
            for (size_t von = g; von < m; ++von) {
                const Wahl& vorher = kosten[g][von];
                if (vorher.beste == UNMOEGLICH)
                    continue;
                for (size_t bis = von + 1; bis + (k - g - 1) <= m; ++bis) {
                    const double soll = je_zeichen * zeichen(von, bis);
                    const double abweichung = (laenge(g) - soll) / je_zeichen;
                    const double beste = vorher.beste + abweichung * abweichung;
                    const double zweite = vorher.zweite + abweichung * abweichung;
                    Wahl& ziel = kosten[g + 1][bis];
                    if (beste < ziel.beste) {
                        ziel.zweite = std::min({ziel.zweite, ziel.beste, zweite});
                        ziel.beste = beste;
                        ziel.von = von;
                    } else {
                        ziel.zweite = std::min(ziel.zweite, beste);
                    }
                }
            }
        const Wahl& ende = kosten[k][m];
        // Off by a few characters over the line is a good fit; the next best must be off
        // by clearly more.
        if (ende.beste == UNMOEGLICH || ende.zweite < 2 * ende.beste + 4)
            return false;
        grenzen[k] = m;
        for (size_t g = k, w = m; g > 0; --g) {
            grenzen[g - 1] = kosten[g][w].von;
            w = kosten[g][w].von;
        }
    }
    for (size_t g = 0; g < k; ++g) {
        const Bereich bereich{woerter[grenzen[g]].anfang, woerter[grenzen[g + 1] - 1].ende};
        aus.push_back(Stueck{boxen[g], bereich,
                             grenzen[g + 1] - grenzen[g] == 1 ? Art::Wort : Art::Lauf,
                             zeichen_in(text, bereich)});
    }
    return true;
}

// The pieces of the page with their boxes, asking PDFium as little as the producer allows:
// once for the page when every glyph is a piece of its own, else once per line, and once
// per word only for lines whose pieces cannot be told apart as glyphs, words or cells.
std::vector<Stueck> stuecke_der_seite(PlattformPdf& pdf, int index, const PdfText& seite) {
    const QString& text = seite.text;
    std::vector<Stueck> stuecke;
    int abschnitte = 0;
    if (zeichen_zuordnen(pdf, index, text, {0, int(text.size())}, seite.stuecke, stuecke,
                         abschnitte))
        return stuecke;
    for (int anfang = 0; anfang < text.size();) {
        int ende = anfang;
        while (ende < text.size() && !ist_zeilenumbruch(text[ende]))
            ++ende;
        const Bereich zeile{anfang, ende};
        anfang = ende + 1;
        const std::vector<Bereich> woerter = woerter_in(text, zeile.anfang, zeile.ende);
        if (woerter.empty())
            continue;
        const Bereich gefuellt{woerter.front().anfang, woerter.back().ende};
        const PdfText z =
            pdf.textabschnitt(index, gefuellt.anfang, gefuellt.ende - gefuellt.anfang);
        ++abschnitte;
        if (zeichen_zuordnen(pdf, index, text, gefuellt, z.stuecke, stuecke, abschnitte) ||
            laeufe_zuordnen(text, woerter, z.stuecke, stuecke))
            continue;
        if (woerter.size() == 1) {
            if (gueltig(z.umriss))
                stuecke.push_back(
                    Stueck{z.umriss, gefuellt, Art::Wort, zeichen_in(text, gefuellt)});
            continue;
        }
        if (z.stuecke.size() <= 1 || abschnitte + int(woerter.size()) > HOECHSTENS_ABSCHNITTE) {
            if (gueltig(z.umriss))
                stuecke.push_back(
                    Stueck{z.umriss, gefuellt, Art::Lauf, zeichen_in(text, gefuellt)});
            continue;
        }
        for (const Bereich& w : woerter) {
            const PdfText s = pdf.textabschnitt(index, w.anfang, w.ende - w.anfang);
            ++abschnitte;
            if (zeichen_zuordnen(pdf, index, text, w, s.stuecke, stuecke, abschnitte))
                continue;
            if (gueltig(s.umriss))
                stuecke.push_back(Stueck{s.umriss, w, Art::Wort, zeichen_in(text, w)});
        }
    }
    return stuecke;
}

// QtPdf's coordinates (the page before its /Rotate, mirrored at the turned page's height)
// to those of the page as shown, for a page turned by `vierteldrehungen` quarter turns
// clockwise; `seite` is the size as shown.
QRectF wie_gezeigt(const QRectF& r, int vierteldrehungen, QSizeF seite) {
    const double b = seite.width();
    const double h = seite.height();
    const auto punkt = [&](QPointF q) -> QPointF {
        switch (vierteldrehungen) {
        case 1:
            return {h - q.y(), q.x()};
        case 2:
            return {b - q.x(), h - q.y()};
        case 3:
            return {q.y() + b - h, h - q.x()};
        default:
            return q;
        }
    };
    return QRectF(punkt(r.topLeft()), punkt(r.bottomRight())).normalized();
}

// Directions of reading on the page as shown: index 0 is to the right, then clockwise.
enum Richtung : int { RECHTS = 0, RUNTER = 1, LINKS = 2, RAUF = 3, SCHRAEG = -1 };

Richtung richtung_von(QPointF d) {
    const double x = std::abs(d.x());
    const double y = std::abs(d.y());
    if (x < 1e-9 && y < 1e-9)
        return SCHRAEG;
    if (x >= 2 * y)
        return d.x() > 0 ? RECHTS : LINKS;
    if (y >= 2 * x)
        return d.y() > 0 ? RUNTER : RAUF;
    return SCHRAEG;
}

// The step from glyph a to glyph b: along a line where their boxes share height (share
// width, for a line running up or down) and not width, else by the larger part of the step.
// Punctuation sits low, so the centres alone would make "2," a step down and to the right.
Richtung schritt_von(const QRectF& a, const QRectF& b) {
    const QPointF d = b.center() - a.center();
    const bool nebeneinander = std::min(a.bottom(), b.bottom()) > std::max(a.top(), b.top());
    const bool untereinander = std::min(a.right(), b.right()) > std::max(a.left(), b.left());
    if (nebeneinander && !untereinander)
        return d.x() > 0 ? RECHTS : LINKS;
    if (untereinander && !nebeneinander)
        return d.y() > 0 ? RUNTER : RAUF;
    return richtung_von(d);
}

// Two glyphs drawn one after the other that lie within a glyph's size of each other.
bool nah_beieinander(const Stueck& a, const Stueck& b) {
    return a.art == Art::Zeichen && b.art == Art::Zeichen &&
           abstand(a.box, b.box) <= std::max(ausdehnung(a.box), ausdehnung(b.box));
}

// The page as shown turned so that text read in `richtung` runs to the right, with the next
// line below.
QRectF in_leserichtung(const QRectF& r, int richtung) {
    const auto punkt = [richtung](QPointF q) -> QPointF {
        switch (richtung) {
        case RUNTER:
            return {q.y(), -q.x()};
        case LINKS:
            return {-q.x(), -q.y()};
        case RAUF:
            return {-q.y(), q.x()};
        default:
            return q;
        }
    };
    return QRectF(punkt(r.topLeft()), punkt(r.bottomRight())).normalized();
}

// The page rendered small and composited onto white, with sums over it for asking how much
// of a box shows anything.
class Vorschau {
public:
    Vorschau(PlattformPdf& pdf, int index, QSizeF seite) {
        massstab = std::min(VORSCHAU_PIXEL_PRO_PUNKT, std::sqrt(VORSCHAU_HOECHSTENS_PIXEL /
                                                                (seite.width() * seite.height())));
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

    double massstab = 1;
    int breite = 0;
    int hoehe = 0;
    QImage grau;

    // The pixels a box in points covers, cut to the picture.
    QRect pixel(const QRectF& punkte) const {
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

    // Whether enough of the box (in points) shows anything.
    bool sichtbar(const QRectF& punkte) const {
        const QRect p = pixel(punkte);
        if (p.width() <= 0 || p.height() <= 0)
            return false;
        const std::int64_t flaeche = std::int64_t(p.width()) * p.height();
        const std::int32_t gesehen =
            summe[stelle(p.right() + 1, p.bottom() + 1)] - summe[stelle(p.left(), p.bottom() + 1)] -
            summe[stelle(p.right() + 1, p.top())] + summe[stelle(p.left(), p.top())];
        return gesehen >= std::max<double>(1.0, SICHTBAR_ANTEIL * double(flaeche));
    }

private:
    size_t stelle(int x, int y) const { return size_t(y) * size_t(breite + 1) + size_t(x); }

    std::vector<std::int32_t> summe;
};

// Whether the text covers what the page shows in print. Strokes longer than a few text
// heights are rules, frames, bars and filled areas, never letters, and are left out; what
// remains outside the boxes of the text is print the text layer does not have: a scanned
// page under a stamp or header set as text, an invoice pasted in as a picture.
bool deckt_das_gedruckte(const Vorschau& v, const std::vector<QRectF>& boxen, double texthoehe) {
    const int b = v.breite;
    const int h = v.hoehe;
    const auto stelle = [b](int x, int y) { return size_t(y) * size_t(b) + size_t(x); };
    std::vector<std::uint8_t> tinte(size_t(b) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const uchar* zeile = v.grau.constScanLine(y);
        for (int x = 0; x < b; ++x)
            tinte[stelle(x, y)] = zeile[x] < GRAU_TINTE ? 1 : 0;
    }
    const int lang = std::max(8, int(std::lround(4 * texthoehe * v.massstab)));
    // 1 ink, 2 ink on a long stroke; runs across rows are followed column by column in one
    // pass down the picture.
    std::vector<int> senkrecht(size_t(b), 0);
    const auto strich_oben = [&](int x, int bis) {
        if (senkrecht[size_t(x)] > lang)
            for (int i = bis - senkrecht[size_t(x)]; i < bis; ++i)
                tinte[stelle(x, i)] = 2;
        senkrecht[size_t(x)] = 0;
    };
    for (int y = 0; y < h; ++y) {
        std::uint8_t* zeile = tinte.data() + stelle(0, y);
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
        const double rand = 0.5 * std::min(box.width(), box.height()) + 1 / v.massstab;
        const QRect p = v.pixel(box.adjusted(-rand, -rand, rand, rand));
        for (int y = p.top(); y <= p.bottom(); ++y)
            for (int x = p.left(); x <= p.right(); ++x)
                bedeckt[stelle(x, y)] = 1;
    }
    double drinnen = 0;
    double draussen = 0;
    for (size_t i = 0; i < tinte.size(); ++i)
        if (tinte[i] == 1)
            (bedeckt[i] ? drinnen : draussen) += 1;
    return !(draussen > HOECHSTENS_FREIE_TINTE * drinnen &&
             draussen > FREIE_TINTE_BODEN * double(tinte.size()));
}

double median(std::vector<double> werte) {
    if (werte.empty())
        return 0;
    const auto mitte = werte.begin() + std::ptrdiff_t(werte.size() / 2);
    std::nth_element(werte.begin(), mitte, werte.end());
    return *mitte;
}

// A word as it is put together: its text and box, where in the page text it starts and
// ends, and the boxes of its glyphs (one box for a word drawn in one piece).
struct Wort {
    QString text;
    QRectF box;
    Bereich bereich;
    std::vector<QRectF> glyphen;
    bool einzeln = true; // the boxes are those of single glyphs
};

QString lesbarer_text(const QString& text, Bereich b) {
    QString aus;
    for (int i = b.anfang; i < b.ende; ++i) {
        const QChar c = text[i];
        if (c.unicode() == ZEILENENDE_STRICH)
            aus += QLatin1Char('-');
        else if (!c.isSpace() && !unlesbar(c))
            aus += c;
    }
    return aus;
}

// Whether the smaller box sits on the line of the larger one: its centre within the larger
// one's height and a fifth more, which takes in commas and full stops on the baseline and
// keeps apart lines set no closer than the text height.
bool auf_einer_zeile(const QRectF& a, const QRectF& b) {
    const QRectF& gross = a.height() >= b.height() ? a : b;
    const QRectF& klein = a.height() >= b.height() ? b : a;
    const double rand = 0.2 * gross.height();
    const double mitte = klein.center().y();
    return mitte >= gross.top() - rand && mitte <= gross.bottom() + rand;
}

// Whether the page text between two pieces is a space on one line: PDFium's word break,
// which no nearness on the page overrules.
bool leerzeichen_zwischen(const QString& text, Bereich a, Bereich b) {
    if (b.anfang < a.ende)
        std::swap(a, b);
    if (b.anfang <= a.ende)
        return false;
    for (int i = a.ende; i < b.anfang; ++i)
        if (!text[i].isSpace() || ist_zeilenumbruch(text[i]))
            return false;
    return true;
}

// Where a line of words drawn apart breaks between words. Glyph boxes are the ink, so the
// gaps inside a word are the glyphs' side bearings: in proportional type below a fifth of
// the font size, a space making them a third and more, so a quarter of the font size
// (told from the ink heights) parts words. Monospaced type gives its narrow glyphs wide
// bearings (a comma's gaps reach 0.3 em) and stands them at the pitch of all the others;
// told by that, the pitch decides alone, since a space doubles it. PDFium sometimes puts a
// space beside a comma or between glyphs set a fraction of a pixel apart from where the
// font's widths have them (hinted type, small sizes); between glyphs as close as within a
// word its space does not count.
class Wortgrenzen {
public:
    explicit Wortgrenzen(const std::vector<const Wort*>& zeile) {
        std::vector<double> groessen;
        std::vector<double> breiten;
        for (const Wort* w : zeile)
            for (const QRectF& g : w->glyphen) {
                // A glyph's ink is about two thirds of the font size high, a word's box with
                // ascenders and descenders nearly all of it.
                groessen.push_back(g.height() / (w->einzeln ? 0.68 : 0.9));
                if (w->einzeln)
                    breiten.push_back(g.width());
            }
        em = median(groessen);
        schmal = 0.4 * median(breiten);

        struct Paar {
            double mitte;
            bool mit_schmalem;
        };
        std::vector<Paar> paare;
        const QRectF* vorher = nullptr;
        for (const Wort* w : zeile)
            for (const QRectF& g : w->glyphen) {
                if (vorher && w->einzeln && g.left() - vorher->right() < 0.6 * em)
                    paare.push_back({g.center().x() - vorher->center().x(),
                                     std::min(g.width(), vorher->width()) < schmal});
                vorher = w->einzeln ? &g : nullptr;
            }
        std::vector<double> breite_paare;
        for (const Paar& p : paare)
            if (!p.mit_schmalem)
                breite_paare.push_back(p.mitte);
        const double p = median(breite_paare);
        int schmale = 0;
        int im_takt = 0;
        for (const Paar& paar : paare)
            if (paar.mit_schmalem) {
                ++schmale;
                im_takt += std::abs(paar.mitte - p) <= 0.15 * p ? 1 : 0;
            }
        if (p > 0 && schmale > 0 && double(im_takt) >= 0.8 * double(schmale))
            takt = p;
    }

    // Whether words a and b, b the next to the right, are two; `leerzeichen` tells whether
    // PDFium put a space between them.
    bool trennt(const Wort& a, const Wort& b, bool leerzeichen) const {
        const double luecke = b.box.left() - a.box.right();
        if (luecke < -0.3 * em)
            return true;
        if (a.einzeln && b.einzeln) {
            if (takt > 0)
                return b.glyphen.front().center().x() - a.glyphen.back().center().x() > 1.5 * takt;
            // A space leaves a third of the font size at least, and more beside a narrow
            // glyph, whose bearings are wide.
            const bool schmales =
                std::min(a.glyphen.back().width(), b.glyphen.front().width()) < schmal;
            if (leerzeichen && luecke <= (schmales ? 0.2 : 0.1) * em)
                return false;
        }
        return leerzeichen || luecke > 0.25 * em;
    }

private:
    double em = 0;
    double schmal = 0; // glyphs narrower than this are narrow
    double takt = 0;   // the pitch of monospaced type, else 0
};

// Words from the pieces, turned upright: pieces that follow each other in the text without
// white space and lie next to each other make one word. Then words the page drew apart in
// the text (PDFium breaks the line between glyphs drawn out of order, and between most
// glyphs of some producers) but next to each other on the page are joined, unless the gap
// between them is a space.
std::vector<Wort> woerter_zusammensetzen(const QString& text, const std::vector<Stueck>& stuecke) {
    std::vector<Wort> teile;
    const Stueck* vorher = nullptr;
    for (const Stueck& s : stuecke) {
        const QString teil = lesbarer_text(text, s.bereich);
        if (teil.isEmpty()) {
            vorher = nullptr;
            continue;
        }
        const bool dazu = vorher && vorher->bereich.ende == s.bereich.anfang &&
                          auf_einer_zeile(vorher->box, s.box) &&
                          std::abs(s.box.left() - vorher->box.right()) <=
                              0.8 * std::max(vorher->box.height(), s.box.height());
        if (dazu) {
            Wort& w = teile.back();
            w.text += teil;
            w.box |= s.box;
            w.bereich.ende = s.bereich.ende;
            w.glyphen.push_back(s.box);
            w.einzeln = w.einzeln && s.art == Art::Zeichen;
        } else {
            teile.push_back(Wort{teil, s.box, s.bereich, {s.box}, s.art == Art::Zeichen});
        }
        vorher = &s;
    }
    if (teile.size() > HOECHSTENS_BRUCHSTUECKE)
        return teile;

    // Lines, for what the type looks like on each: by the centres from the top, each word
    // joining the line whose tallest box it sits on.
    const size_t n = teile.size();
    std::vector<size_t> folge(n);
    std::iota(folge.begin(), folge.end(), size_t(0));
    std::stable_sort(folge.begin(), folge.end(), [&](size_t a, size_t b) {
        return teile[a].box.center().y() < teile[b].box.center().y();
    });
    std::vector<std::vector<const Wort*>> zeilen;
    std::vector<size_t> zeile_von(n, 0);
    const Wort* groesstes = nullptr;
    double hoechstes = 0;
    for (const size_t i : folge) {
        const Wort& w = teile[i];
        if (!groesstes || !auf_einer_zeile(groesstes->box, w.box)) {
            zeilen.emplace_back();
            groesstes = &w;
        }
        zeilen.back().push_back(&w);
        zeile_von[i] = zeilen.size() - 1;
        if (w.box.height() > groesstes->box.height())
            groesstes = &w;
        hoechstes = std::max(hoechstes, w.box.height());
    }
    std::vector<Wortgrenzen> grenzen;
    for (std::vector<const Wort*>& zeile : zeilen) {
        std::stable_sort(zeile.begin(), zeile.end(), [](const Wort* a, const Wort* b) {
            return a->box.left() < b->box.left();
        });
        grenzen.emplace_back(zeile);
    }

    // Each word's right neighbour: the nearest word beginning to its right that sits on one
    // line with it (a comma beside its digits, though cells set apart may stand a little
    // higher or lower than the rest of their line). Joined unless the type of the word's
    // line says the gap parts words.
    std::vector<int> rechts(n, -1);
    std::vector<int> links(n, -1);
    for (size_t k = 0; k < n; ++k) {
        const size_t i = folge[k];
        const Wort& a = teile[i];
        const double mitte = a.box.center().y();
        size_t von = k;
        while (von > 0 && mitte - teile[folge[von - 1]].box.center().y() <= hoechstes)
            --von;
        int bester = -1;
        for (size_t m = von; m < n && teile[folge[m]].box.center().y() - mitte <= hoechstes; ++m) {
            const size_t j = folge[m];
            const Wort& b = teile[j];
            if (j == i || b.box.left() <= a.box.left() || !auf_einer_zeile(a.box, b.box))
                continue;
            if (bester < 0 || b.box.left() < teile[size_t(bester)].box.left())
                bester = int(j);
        }
        if (bester < 0 || links[size_t(bester)] >= 0)
            continue;
        // A comma's or full stop's line may be one of its own: the type is that of the
        // taller word's line.
        const Wort& b = teile[size_t(bester)];
        const size_t zeile = zeile_von[a.box.height() >= b.box.height() ? i : size_t(bester)];
        if (!grenzen[zeile].trennt(a, b, leerzeichen_zwischen(text, a.bereich, b.bereich))) {
            rechts[i] = bester;
            links[size_t(bester)] = int(i);
        }
    }
    std::vector<Wort> woerter;
    for (size_t i = 0; i < n; ++i) {
        if (links[i] >= 0)
            continue;
        // Every link points to the right, so a chain ends.
        Wort ganz = teile[i];
        for (int j = rechts[i]; j >= 0; j = rechts[size_t(j)]) {
            const Wort& w = teile[size_t(j)];
            ganz.text += w.text;
            ganz.box |= w.box;
            ganz.glyphen.insert(ganz.glyphen.end(), w.glyphen.begin(), w.glyphen.end());
        }
        woerter.push_back(std::move(ganz));
    }
    return woerter;
}

// Finds the turn of the page (`drehung`, quarter turns clockwise) under which most
// characters of the text fall on print: QtPdf does not tell which way a page is turned,
// the ink does. Keeps in `stuecke` only the pieces on the page that show, in coordinates
// of the page as shown; false when too few show, the text then not being the print's.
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
Lesart lesart_bestimmen(PlattformPdf& pdf, int index, const std::vector<Stueck>& stuecke,
                        QSizeF seite, int drehung) {
    constexpr int KEIN_SCHRITT = -2; // no glyph drawn just before close by
    std::vector<int> schritt(stuecke.size(), KEIN_SCHRITT);
    std::array<int, 4> schritte{};
    int waagrecht = 0;
    int senkrecht = 0;
    for (size_t i = 0; i < stuecke.size(); ++i) {
        const Stueck& s = stuecke[i];
        if (i > 0 && nah_beieinander(stuecke[i - 1], s)) {
            schritt[i] = schritt_von(stuecke[i - 1].box, s.box);
            if (schritt[i] != SCHRAEG)
                ++schritte[size_t(schritt[i])];
        }
        if (s.art != Art::Zeichen && s.zeichen >= 3) {
            if (s.box.width() >= 1.5 * s.box.height())
                waagrecht += s.zeichen;
            else if (s.box.height() >= 1.5 * s.box.width())
                senkrecht += s.zeichen;
        }
    }
    const bool hochkant = schritte[RUNTER] + schritte[RAUF] + senkrecht >
                          schritte[RECHTS] + schritte[LINKS] + waagrecht;
    const Richtung vor = hochkant ? RUNTER : RECHTS;
    const Richtung zurueck = hochkant ? RAUF : LINKS;
    if (schritte[vor] == 0 && schritte[zurueck] == 0) {
        std::vector<const Stueck*> lange;
        for (const Stueck& s : stuecke)
            if (s.art != Art::Zeichen && s.zeichen >= 3 &&
                (hochkant ? s.box.height() > s.box.width() : s.box.width() > s.box.height()))
                lange.push_back(&s);
        std::sort(lange.begin(), lange.end(),
                  [](const Stueck* a, const Stueck* b) { return a->zeichen > b->zeichen; });
        lange.resize(std::min<size_t>(lange.size(), 3));
        for (const Stueck* s : lange) {
            const PdfText erstes = pdf.textabschnitt(index, s->bereich.anfang, 1);
            const PdfText letztes = pdf.textabschnitt(index, s->bereich.ende - 1, 1);
            if (!gueltig(erstes.umriss) || !gueltig(letztes.umriss))
                continue;
            const Richtung r = richtung_von(wie_gezeigt(letztes.umriss, drehung, seite).center() -
                                            wie_gezeigt(erstes.umriss, drehung, seite).center());
            if (r == vor || r == zurueck)
                ++schritte[size_t(r)];
        }
    }

    Lesart lesart;
    lesart.richtung = schritte[zurueck] > schritte[vor] ? zurueck : vor;
    std::vector<double> hoehen;
    for (const Stueck& s : stuecke)
        hoehen.push_back(hochkant ? s.box.width() : s.box.height());
    lesart.texthoehe = median(hoehen);
    lesart.quer.assign(stuecke.size(), false);
    for (size_t i = 0; i < stuecke.size(); ++i) {
        const Stueck& s = stuecke[i];
        if (s.art == Art::Zeichen) {
            const int davor = schritt[i];
            const int danach = i + 1 < stuecke.size() ? schritt[i + 1] : KEIN_SCHRITT;
            lesart.quer[i] = (davor != KEIN_SCHRITT || danach != KEIN_SCHRITT) &&
                             davor != lesart.richtung && danach != lesart.richtung;
            continue;
        }
        const double laengs = hochkant ? s.box.height() : s.box.width();
        const double dick = hochkant ? s.box.width() : s.box.height();
        lesart.quer[i] = s.zeichen >= 3 && laengs < 0.35 * s.zeichen * dick;
    }
    return lesart;
}

// The pieces turned so that the lines read left to right, each run cut into its words by
// their share of its characters.
std::vector<Stueck> aufgerichtet(const QString& text, const std::vector<Stueck>& stuecke,
                                 Richtung richtung) {
    std::vector<Stueck> aufrecht;
    for (Stueck s : stuecke) {
        s.box = in_leserichtung(s.box, richtung);
        if (s.art != Art::Lauf) {
            aufrecht.push_back(s);
            continue;
        }
        const double laenge = double(s.bereich.ende - s.bereich.anfang);
        for (const Bereich& w : woerter_in(text, s.bereich.anfang, s.bereich.ende)) {
            const double von = double(w.anfang - s.bereich.anfang) / laenge;
            const double bis = double(w.ende - s.bereich.anfang) / laenge;
            const QRectF box(s.box.left() + von * s.box.width(), s.box.top(),
                             (bis - von) * s.box.width(), s.box.height());
            aufrecht.push_back(Stueck{box, w, Art::Wort, zeichen_in(text, w)});
        }
    }
    return aufrecht;
}

bool mit_inhalt(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

// Boxes are the glyphs' ink: a run of leader dots is a dot high and sits on the baseline,
// and the regrouping would give it a row of its own. It is made as high as the words
// around it, from its baseline up.
void punktlinien_aufrichten(std::vector<Wort>& woerter) {
    std::vector<double> hoehen;
    for (const Wort& w : woerter)
        if (mit_inhalt(w.text))
            hoehen.push_back(w.box.height());
    const double hoehe = median(hoehen);
    for (Wort& w : woerter) {
        const bool auf_der_linie = std::all_of(w.text.begin(), w.text.end(), [](QChar c) {
            return c == QLatin1Char('.') || c == QLatin1Char(',') || c == QLatin1Char('_') ||
                   c == QChar(0x2026);
        });
        if (auf_der_linie && w.box.height() < 0.6 * hoehe)
            w.box.setTop(w.box.bottom() - hoehe);
    }
}

} // namespace

std::optional<Erkennungsergebnis> _woerter_aus_textlage(PlattformPdf& pdf, int index,
                                                        double pixel_pro_punkt) {
    const QSizeF seite = pdf.seitengroesse(index);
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
    for (size_t i = 0; i < gezeigt.size(); ++i)
        if (!lesart.quer[i]) {
            laengs.push_back(gezeigt[i]);
            boxen.push_back(gezeigt[i].box);
        }
    if (laengs.empty() || !deckt_das_gedruckte(vorschau, boxen, lesart.texthoehe))
        return std::nullopt;

    std::vector<Wort> woerter =
        woerter_zusammensetzen(text, aufgerichtet(text, laengs, lesart.richtung));
    punktlinien_aufrichten(woerter);
    if (std::none_of(woerter.begin(), woerter.end(),
                     [](const Wort& w) { return mit_inhalt(w.text); }))
        return std::nullopt;
    std::vector<WortBox> zeile;
    for (const Wort& w : woerter)
        zeile.push_back(WortBox{float(w.box.x() * pixel_pro_punkt),
                                float(w.box.y() * pixel_pro_punkt),
                                float(w.box.width() * pixel_pro_punkt),
                                float(w.box.height() * pixel_pro_punkt), w.text});
    Erkennungsergebnis ergebnis;
    ergebnis.Lines.push_back(std::move(zeile));
    return ergebnis;
}

} // namespace zelvo
