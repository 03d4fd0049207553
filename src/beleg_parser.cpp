#include "beleg_parser.h"

#include "beleg_parser_muster.h"
#include "calc.h"
#include "text.h"

#include <QChar>

#include <charconv>
#include <limits>
#include <string>
#include <system_error>

namespace zelvo {

namespace {

using Ansicht = std::u32string_view;

// The full lower-case mapping differs from the simple one only for İ (to i and a
// combining dot above) once the language-specific and final-sigma rules are left out;
// those could only choose between two sigmas, which no skip word or unit word contains.
void klein_anhaengen(char32_t c, std::u32string& aus) {
    if (c < 0x80) {
        aus.push_back((c >= U'A' && c <= U'Z') ? c + (U'a' - U'A') : c);
    } else if (c == 0x130) {
        aus.push_back(U'i');
        aus.push_back(0x307);
    } else {
        aus.push_back(QChar::toLower(c));
    }
}

// Skip words grouped by their first letter, so that the test reads each character once
// and compares whole words only where one can begin.
struct SkipIndex {
    std::array<std::array<unsigned char, 4>, 128> woerter{};
    std::array<unsigned char, 128> anzahl{};
};

constexpr SkipIndex skip_index() {
    SkipIndex index;
    for (unsigned char w = 0; w < SKIP_WORDS.size(); ++w) {
        const char32_t erster = SKIP_WORDS[w][0];
        index.woerter[erster][index.anzahl[erster]++] = w;
    }
    return index;
}

constexpr SkipIndex SKIP_INDEX = skip_index();

bool ist_summenzeile(Ansicht low) {
    for (std::size_t p = 0; p < low.size(); ++p) {
        const char32_t c = low[p];
        if (c >= 0x80)
            continue;
        for (unsigned char k = 0; k < SKIP_INDEX.anzahl[c]; ++k) {
            const Ansicht wort = SKIP_WORDS[SKIP_INDEX.woerter[c][k]];
            if (low.substr(p, wort.size()) == wort)
                return true;
        }
    }
    return false;
}

// The nearest double to the decimal number made of the digits of `ganz` (anything else
// in it, such as the full stops of a grouped amount, is left out), a decimal point, the
// digits of `bruch` and the power of ten `exponent`. Digits of any script count by their
// decimal value. Beyond the range of a double the value is infinite or 0, as the nearest
// double is.
double dezimalzahl(Ansicht ganz, Ansicht bruch, int exponent) {
    std::string text;
    text.reserve(ganz.size() + bruch.size() + 8);
    bool nicht_null = false;
    for (const char32_t c : ganz) {
        if (!ist_ziffer(c))
            continue;
        const char ziffer = static_cast<char>('0' + QChar::digitValue(c));
        nicht_null = nicht_null || ziffer != '0';
        if (ziffer != '0' || !text.empty())
            text.push_back(ziffer);
    }
    if (text.empty())
        text.push_back('0');
    if (!bruch.empty()) {
        text.push_back('.');
        for (const char32_t c : bruch)
            if (ist_ziffer(c))
                text.push_back(static_cast<char>('0' + QChar::digitValue(c)));
    }
    if (exponent != 0) {
        text.push_back('e');
        text += std::to_string(exponent);
    }
    double wert = 0;
    const auto [ende, fehler] = std::from_chars(text.data(), text.data() + text.size(), wert);
    (void)ende;
    if (fehler == std::errc::result_out_of_range)
        return nicht_null ? std::numeric_limits<double>::infinity() : 0.0;
    return wert;
}

bool im_ersten_trimmsatz(char32_t c) {
    switch (c) {
    case U' ':
    case U'.':
    case U':':
    case U'-':
    case U'\t':
    case U'|':
    case U'x':
    case U'\u00D7':
    case U'*':
        return true;
    default:
        return false;
    }
}

// The first set without tab and vertical bar: a name may end in either.
bool im_zweiten_trimmsatz(char32_t c) {
    return c != U'\t' && c != U'|' && im_ersten_trimmsatz(c);
}

template <typename ImSatz> Ansicht getrimmt_um(Ansicht text, ImSatz im_satz) {
    std::size_t anfang = 0;
    std::size_t ende = text.size();
    while (anfang < ende && im_satz(text[anfang]))
        ++anfang;
    while (ende > anfang && im_satz(text[ende - 1]))
        --ende;
    return text.substr(anfang, ende - anfang);
}

// Numeric type Decimal or Digit, which is exactly where Qt knows a digit value: besides
// the Nd digits the superscripts, circled and parenthesised digits 0 to 9 and the like,
// but not ⑩ or ½ (numeric type Numeric).
bool nur_ziffern(Ansicht name) {
    bool eine = false;
    for (const char32_t c : name) {
        if (c == U' ')
            continue;
        if (c < 0x80 ? (c < U'0' || c > U'9') : QChar::digitValue(c) == -1)
            return false;
        eine = true;
    }
    return eine;
}

const EinheitZuordnung* zuordnung(Ansicht einheitswort) {
    std::u32string klein;
    for (const char32_t c : einheitswort)
        klein_anhaengen(c, klein);
    for (const EinheitZuordnung& eintrag : EINHEIT_MAP)
        if (eintrag.wort == klein)
            return &eintrag;
    return nullptr;
}

// Buffers reused from line to line within one call.
struct Puffer {
    std::u32string klein;
    std::u32string ohne_mengen;
    std::u32string name;
};

std::optional<Position> lies_zeile(Ansicht zeile, Puffer& puffer) {
    std::size_t anfang = 0;
    std::size_t ende = zeile.size();
    while (anfang < ende && ist_leerraum(zeile[anfang]))
        ++anfang;
    while (ende > anfang && ist_leerraum(zeile[ende - 1]))
        --ende;
    const Ansicht l = zeile.substr(anfang, ende - anfang);
    if (l.size() < 3)
        return std::nullopt;

    puffer.klein.clear();
    for (const char32_t c : l)
        klein_anhaengen(c, puffer.klein);
    if (ist_summenzeile(puffer.klein))
        return std::nullopt;

    std::optional<Treffer> betrag;
    for (std::size_t ab = 0; auto treffer = BETRAG.suche(l, ab); ab = treffer->ende)
        betrag = treffer;
    if (!betrag)
        return std::nullopt;
    const double preis =
        dezimalzahl(l.substr(betrag->g1_anfang, betrag->g1_ende - betrag->g1_anfang),
                    l.substr(betrag->g2_anfang, betrag->g2_ende - betrag->g2_anfang), 0);
    if (!(preis > 0))
        return std::nullopt;

    const Ansicht p = l.substr(0, betrag->anfang);
    const Ansicht q = getrimmt_um(p, im_ersten_trimmsatz);
    std::u32string& ohne = puffer.ohne_mengen;
    ohne.clear();
    std::size_t bis = 0;
    for (auto menge = MENGE.suche(q); menge; menge = MENGE.suche(q, bis)) {
        ohne.append(q.substr(bis, menge->anfang - bis));
        bis = menge->ende;
    }
    ohne.append(q.substr(bis));
    std::u32string& name = puffer.name;
    name.clear();
    for (std::size_t i = 0; i < ohne.size();) {
        std::size_t j = i;
        while (j < ohne.size() && ist_leerraum(ohne[j]))
            ++j;
        if (j - i >= 2) {
            name.push_back(U' ');
            i = j;
        } else {
            name.push_back(ohne[i]);
            ++i;
        }
    }
    const Ansicht fertig = getrimmt_um(name, im_zweiten_trimmsatz);
    if (fertig.size() < 2 || nur_ziffern(fertig))
        return std::nullopt;

    Position position;
    position.rohtext = als_qstring(l);
    position.name = als_qstring(fertig);
    position.preis = preis;
    if (const auto menge = MENGE.suche(p)) {
        const Ansicht wort = p.substr(menge->g2_anfang, menge->g2_ende - menge->g2_anfang);
        const EinheitZuordnung* eintrag = zuordnung(wort);
        // Grams and millilitres are counted in kilograms and litres, the units they map to,
        // so that the unit price is one per kilogram or litre, like the ingredient's.
        const bool tausendstel = eintrag && (eintrag->wort == U"g" || eintrag->wort == U"ml");
        const Ansicht zahl = p.substr(menge->g1_anfang, menge->g1_ende - menge->g1_anfang);
        const std::size_t komma = zahl.find(U',');
        position.menge =
            komma == Ansicht::npos
                ? dezimalzahl(zahl, {}, tausendstel ? -3 : 0)
                : dezimalzahl(zahl.substr(0, komma), zahl.substr(komma + 1), tausendstel ? -3 : 0);
        if (eintrag)
            position.einheit = eintrag->einheit.toString();
    } else if (const auto einheit = EINHEIT.suche(l)) {
        if (const EinheitZuordnung* eintrag =
                zuordnung(l.substr(einheit->g1_anfang, einheit->g1_ende - einheit->g1_anfang)))
            position.einheit = eintrag->einheit.toString();
    }
    return position;
}

} // namespace

double Position::einzelpreis() const {
    if (menge && *menge > 0)
        return runde(preis / *menge, 4);
    return preis;
}

QList<Position> parse_positionen(const QString& text) {
    const std::u32string codes = codepunkte(text);
    const Ansicht t(codes);
    QList<Position> positionen;
    Puffer puffer;
    std::size_t i = 0;
    while (i < t.size()) {
        std::size_t e = i;
        while (e < t.size() && !ist_zeilenumbruch(t[e]))
            ++e;
        if (auto position = lies_zeile(t.substr(i, e - i), puffer))
            positionen.append(std::move(*position));
        if (e == t.size())
            break;
        i = e + (t[e] == U'\r' && e + 1 < t.size() && t[e + 1] == U'\n' ? 2 : 1);
    }
    return positionen;
}

bool _ist_summenzeile(QStringView low) {
    return ist_summenzeile(codepunkte(low));
}

double _to_float(QStringView ganz, QStringView cent) {
    return dezimalzahl(codepunkte(ganz), codepunkte(cent), 0);
}

} // namespace zelvo
