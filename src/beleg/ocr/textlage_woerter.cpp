#include "textlage_woerter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace zelvo::textlage {

namespace {

// Beyond this many fragments a page is not searched for pieces drawn out of order.
constexpr size_t HOECHSTENS_BRUCHSTUECKE = 6000;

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

double median(std::vector<double> werte) {
    if (werte.empty())
        return 0;
    const auto mitte = werte.begin() + std::ptrdiff_t(werte.size() / 2);
    std::nth_element(werte.begin(), mitte, werte.end());
    return *mitte;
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
        // Marks on the baseline (a leader's dots, commas, full stops) tell nothing of the
        // type's size or width, nor does the step between two of them, a leader being spaced
        // as its producer likes. Counted, the ten dots of a leader make a row's type smaller
        // and narrower than it is: the comma of "4,5" no longer a narrow glyph, monospaced
        // type not told, and the bearings inside its words taken for spaces.
        double hoechste = 0;
        for (const Wort* w : zeile)
            for (const QRectF& g : w->glyphen)
                hoechste = std::max(hoechste, g.height());
        const auto am_fuss = [&](const Wort* w, const QRectF& g) {
            return w->einzeln && g.height() < 0.3 * hoechste;
        };
        std::vector<double> groessen;
        std::vector<double> breiten;
        for (const Wort* w : zeile)
            for (const QRectF& g : w->glyphen) {
                if (am_fuss(w, g))
                    continue;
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
        bool vorher_am_fuss = false;
        for (const Wort* w : zeile)
            for (const QRectF& g : w->glyphen) {
                const bool unten = am_fuss(w, g);
                if (vorher && w->einzeln && g.left() - vorher->right() < 0.6 * em &&
                    !(unten && vorher_am_fuss))
                    paare.push_back({g.center().x() - vorher->center().x(),
                                     std::min(g.width(), vorher->width()) < schmal});
                vorher = w->einzeln ? &g : nullptr;
                vorher_am_fuss = unten;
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

} // namespace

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

} // namespace zelvo::textlage
