#include "textlage_stuecke.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace zelvo::textlage {

namespace {

// Above this share of characters without Unicode the page text is taken for the glyph
// numbers of a font that has no Unicode map: those come out as control characters and
// stray symbols. A few private-use bullets of a symbol font stay far below it.
constexpr double HOECHSTENS_UNLESBAR = 0.10;

// Each stretch of text asked of PDFium costs it a fresh page load (a millisecond on a dense
// page). Beyond this many per page the words of a run are placed by their share of it.
constexpr int HOECHSTENS_ABSCHNITTE = 1500;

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

} // namespace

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

bool gueltig(const QRectF& r) {
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) &&
           std::isfinite(r.height()) && r.width() > 0 && r.height() > 0;
}

double ausdehnung(const QRectF& r) {
    return std::max(r.width(), r.height());
}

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

} // namespace zelvo::textlage
