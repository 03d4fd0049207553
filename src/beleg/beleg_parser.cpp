#include "beleg_parser.h"

#include "beleg_parser_muster.h"
#include "calc.h"
#include "text.h"
#include "zahlen.h"

#include <QChar>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace zelvo {

namespace {

// A line holds one code point per element: UTF-32, or UTF-16 without surrogate pairs.
template <typename Z> using Ansicht = std::basic_string_view<Z>;

// The full lower-case mapping differs from the simple one only for İ (to i and a
// combining dot above) once the language-specific and final-sigma rules are left out;
// those could only choose between two sigmas, which no word of a total or unit word contains.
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

// The words of totals grouped by their first letter, so that the test reads each character once
// and compares whole words only where one can begin.
struct Summenwortindex {
    std::array<std::array<unsigned char, 4>, 128> woerter{};
    std::array<unsigned char, 128> anzahl{};
};

constexpr Summenwortindex summenwortindex() {
    Summenwortindex index;
    for (unsigned char w = 0; w < SUMMENWOERTER.size(); ++w) {
        const char32_t erster = SUMMENWOERTER[w][0];
        index.woerter[erster][index.anzahl[erster]++] = w;
    }
    return index;
}

constexpr Summenwortindex SUMMENWORTINDEX = summenwortindex();

// Whether a lower-cased text holds a word of totals. Those words are ASCII, and no half of a
// surrogate pair is, so comparing UTF-16 units finds exactly the code-point matches.
bool enthaelt_summenwort(QStringView text) {
    const std::size_t n = static_cast<std::size_t>(text.size());
    for (std::size_t p = 0; p < n; ++p) {
        const char16_t c = text[static_cast<qsizetype>(p)].unicode();
        if (c >= 0x80)
            continue;
        for (unsigned char k = 0; k < SUMMENWORTINDEX.anzahl[c]; ++k) {
            const std::u32string_view wort = SUMMENWOERTER[SUMMENWORTINDEX.woerter[c][k]];
            if (wort.size() > n - p)
                continue;
            std::size_t i = 1;
            while (i < wort.size() && text[static_cast<qsizetype>(p + i)].unicode() == wort[i])
                ++i;
            if (i == wort.size())
                return true;
        }
    }
    return false;
}

// The line lower-cased with the full mapping into `aus`, whose storage is reused from line
// to line. Only İ lower-cases to more than one character once the language-specific and
// final-sigma rules are left out.
void klein_nach(QStringView zeile, QString& aus) {
    aus.resize(0);
    const qsizetype n = zeile.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = zeile[i].unicode();
        if (u < 0x80) {
            aus.append(QChar(u >= u'A' && u <= u'Z' ? u + (u'a' - u'A') : u));
        } else if (u == 0x130) {
            aus.append(QChar(u'i'));
            aus.append(QChar(0x307));
        } else if (QChar::isHighSurrogate(u) && i + 1 < n && zeile[i + 1].isLowSurrogate()) {
            const char32_t klein =
                QChar::toLower(QChar::surrogateToUcs4(u, zeile[i + 1].unicode()));
            aus.append(QChar(QChar::highSurrogate(klein)));
            aus.append(QChar(QChar::lowSurrogate(klein)));
            ++i;
        } else {
            aus.append(QChar(QChar::toLower(u)));
        }
    }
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

template <typename Z, typename ImSatz> Ansicht<Z> getrimmt_um(Ansicht<Z> text, ImSatz im_satz) {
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
template <typename Z> bool nur_ziffern(Ansicht<Z> name) {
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

template <typename Z> const EinheitZuordnung* zuordnung(Ansicht<Z> einheitswort) {
    std::u32string klein;
    for (const char32_t c : einheitswort)
        klein_anhaengen(c, klein);
    for (const EinheitZuordnung& eintrag : EINHEIT_MAP)
        if (eintrag.wort == klein)
            return &eintrag;
    return nullptr;
}

// The label as a string that shares the constant's characters instead of copying them.
QString einheit_text(const EinheitZuordnung& eintrag) {
    return QString::fromRawData(eintrag.einheit.data(), eintrag.einheit.size());
}

template <typename Z> Ansicht<Z> teil(Ansicht<Z> text, std::size_t anfang, std::size_t ende) {
    return text.substr(anfang, ende - anfang);
}

// Where the name is put together. A UTF-16 line writes it straight into the string that
// becomes the position's name; a line of code points into a buffer reused from line to
// line, converted at the end.
template <typename Z> struct Namensbau;

template <> struct Namensbau<char16_t> {
    QString text;
    char16_t* ziel = nullptr;
    std::size_t laenge = 0;

    void beginne(std::size_t hoechstens) {
        text = QString(static_cast<qsizetype>(hoechstens), Qt::Uninitialized);
        ziel = reinterpret_cast<char16_t*>(text.data());
        laenge = 0;
    }
    void anhaengen(char16_t c) { ziel[laenge++] = c; }
    Ansicht<char16_t> ansicht() const { return {ziel, laenge}; }
    QString fertig(std::size_t anfang, std::size_t ende) {
        text.truncate(static_cast<qsizetype>(ende));
        text.remove(0, static_cast<qsizetype>(anfang));
        return std::move(text);
    }
};

template <> struct Namensbau<char32_t> {
    std::u32string text;

    void beginne(std::size_t hoechstens) {
        text.clear();
        text.reserve(hoechstens);
    }
    void anhaengen(char32_t c) { text.push_back(c); }
    Ansicht<char32_t> ansicht() const { return text; }
    QString fertig(std::size_t anfang, std::size_t ende) {
        return als_qstring(ansicht().substr(anfang, ende - anfang));
    }
};

// One line, already trimmed, as `l`; `roh` is the same line as UTF-16.
template <typename Z>
std::optional<Position> lies_zeile(Ansicht<Z> l, QStringView roh, Namensbau<Z>& name,
                                   QString& klein) {
    if (l.size() < 3)
        return std::nullopt;
    klein_nach(roh, klein);
    if (ist_summenzeile(klein))
        return std::nullopt;

    std::optional<Treffer> betrag;
    for (auto treffer = BETRAG.suche(l); treffer; treffer = BETRAG.suche(l, treffer->ende))
        betrag = treffer;
    if (!betrag)
        return std::nullopt;
    const double preis = dezimalwert(teil(l, betrag->g1_anfang, betrag->g1_ende),
                                     teil(l, betrag->g2_anfang, betrag->g2_ende), 0);
    if (!(preis > 0))
        return std::nullopt;

    const Ansicht<Z> p = l.substr(0, betrag->anfang);
    const Ansicht<Z> q = getrimmt_um(p, im_ersten_trimmsatz);
    // Removing the quantities and collapsing white-space runs in one pass: a run is held
    // back until its end, which may lie beyond a removed quantity ('Bier 0,5l Dose').
    name.beginne(q.size());
    std::size_t lauf = 0;
    Z lauf_zeichen{};
    auto behalte = [&](Ansicht<Z> stueck) {
        for (const Z c : stueck) {
            if (ist_leerraum_kurz(c)) {
                lauf_zeichen = c;
                ++lauf;
                continue;
            }
            if (lauf != 0)
                name.anhaengen(lauf >= 2 ? Z(' ') : lauf_zeichen);
            lauf = 0;
            name.anhaengen(c);
        }
    };
    std::size_t bis = 0;
    for (auto menge = MENGE.suche(q); menge; menge = MENGE.suche(q, bis)) {
        behalte(teil(q, bis, menge->anfang));
        bis = menge->ende;
    }
    behalte(q.substr(bis));
    if (lauf != 0)
        name.anhaengen(lauf >= 2 ? Z(' ') : lauf_zeichen);
    const Ansicht<Z> gebaut = name.ansicht();
    const Ansicht<Z> fertig = getrimmt_um(gebaut, im_zweiten_trimmsatz);
    if (fertig.size() < 2 || nur_ziffern(fertig))
        return std::nullopt;
    const std::size_t name_anfang = static_cast<std::size_t>(fertig.data() - gebaut.data());

    Position position;
    position.rohtext = roh.toString();
    position.name = name.fertig(name_anfang, name_anfang + fertig.size());
    position.preis = preis;
    if (const auto menge = MENGE.suche(p)) {
        const EinheitZuordnung* eintrag = zuordnung(teil(p, menge->g2_anfang, menge->g2_ende));
        // Grams and millilitres are counted in kilograms and litres, the units they map to,
        // so that the unit price is one per kilogram or litre, like the ingredient's.
        const int exponent = eintrag && eintrag->in_tausendsteln ? -3 : 0;
        const Ansicht<Z> zahl = teil(p, menge->g1_anfang, menge->g1_ende);
        const std::size_t komma = zahl.find(Z(','));
        position.menge = komma == Ansicht<Z>::npos
                             ? dezimalwert(zahl, Ansicht<Z>(), exponent)
                             : dezimalwert(zahl.substr(0, komma), zahl.substr(komma + 1), exponent);
        if (eintrag)
            position.einheit = einheit_text(*eintrag);
    } else if (const auto einheit = EINHEIT.suche(l)) {
        if (const EinheitZuordnung* eintrag =
                zuordnung(teil(l, einheit->g1_anfang, einheit->g1_ende)))
            position.einheit = einheit_text(*eintrag);
    }
    return position;
}

struct Zeilenleser {
    Namensbau<char16_t> bmp;
    Namensbau<char32_t> astral;
    std::u32string codes;
    QString klein;

    std::optional<Position> lies(QStringView zeile) {
        // Every white-space character is a single UTF-16 unit, so the line can be trimmed
        // before it is looked at as code points.
        qsizetype anfang = 0;
        qsizetype ende = zeile.size();
        while (anfang < ende && ist_leerraum_kurz(zeile[anfang].unicode()))
            ++anfang;
        while (ende > anfang && ist_leerraum_kurz(zeile[ende - 1].unicode()))
            --ende;
        const QStringView roh = zeile.sliced(anfang, ende - anfang);
        const Ansicht<char16_t> einheiten(roh.utf16(), static_cast<std::size_t>(roh.size()));
        bool surrogate = false;
        for (const char16_t u : einheiten)
            surrogate = surrogate || QChar::isSurrogate(u);
        if (!surrogate)
            return lies_zeile(einheiten, roh, bmp, klein);
        codes.clear();
        codes.reserve(static_cast<std::size_t>(roh.size()));
        codepunkte_anhaengen(roh, codes);
        return lies_zeile(Ansicht<char32_t>(codes), roh, astral, klein);
    }
};

// A price as an invoice prints it: decimal comma, two or three decimals, maybe grouped.
double preis_aus(const QString& text) {
    QString zahl = text;
    zahl.remove(QLatin1Char('.'));
    zahl.replace(QLatin1Char(','), QLatin1Char('.'));
    return zahl.toDouble();
}

// A quantity in litres at the start of a name as recognition misreads it, and the length
// of its text; none where no reading of it makes quantity × unit price the amount.
std::optional<std::pair<double, qsizetype>> liter_vorn(const QString& name, double einzelpreis,
                                                       double betrag) {
    static const QRegularExpression VORN(
        QStringLiteral(R"(^[\x{0131}|]?([\d,\x{0131}|Il ]+?)\s+(?=\w\w))"));
    const auto treffer = VORN.match(name);
    if (!treffer.hasMatch())
        return std::nullopt;
    QString zeichen = treffer.captured(1);
    zeichen.remove(QLatin1Char(' '));
    const auto wie_l = [](QChar c) {
        return c == u'1' || c == u'\u0131' || c == u'|' || c == u'I' || c == u'l';
    };
    for (qsizetype k = 1; k < zeichen.size(); ++k) {
        const QString zahl = zeichen.left(k);
        const QStringView rest = QStringView(zeichen).mid(k);
        if (!std::all_of(rest.begin(), rest.end(), wie_l))
            continue;
        bool nur_ziffern = !zahl.endsWith(QLatin1Char(','));
        for (const QChar c : zahl)
            nur_ziffern = nur_ziffern && (c.isDigit() || c == u',');
        if (!nur_ziffern)
            continue;
        const double menge = preis_aus(zahl);
        if (menge > 0 && betrag_stimmt(menge, einzelpreis, betrag))
            return std::pair{menge, treffer.capturedLength()};
    }
    return std::nullopt;
}

bool hat_ziffer_oder_preiszeichen(const QString& name) {
    for (const QChar c : name)
        if (c.isDigit() || c == u'\u00E0' || c == u'@')
            return true;
    return false;
}

} // namespace

double Position::einzelpreis() const {
    if (gedruckter_einzelpreis)
        return *gedruckter_einzelpreis;
    if (menge && *menge > 0)
        return runde(preis / *menge, 4);
    return preis;
}

bool betrag_stimmt(double menge, double einzelpreis, double betrag) {
    const double produkt = menge * einzelpreis;
    return std::abs(produkt - betrag) <= std::max(0.011, 0.005 * std::abs(betrag));
}

void kuechengerecht(Position& p) {
    if (!hat_ziffer_oder_preiszeichen(p.name))
        return;
    static const QRegularExpression NUMMER_VORN(QStringLiteral(R"(^(\d[\d./-]{3,})\s+(?=\w))"),
                                                QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression ZAEHLER_VORN(
        QStringLiteral(R"(^(\d+)\s*[x\x{00D7}]\s*(?=\w))"));
    static const QRegularExpression ZAHL_VORN(QStringLiteral(R"(^(\d+(?:,\d+)?)\s+(?=\w))"));
    static const QRegularExpression A_PREIS(
        QStringLiteral(
            R"(\s+(?:[\x{00E0}\x{00E1}\x{00E4}a&@]{1,3}|je)\s*(\d{1,3}(?:\.\d{3})*,\d{2,4})\s*(?:\x{20AC}|EUR)?$)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression PREIS_HINTEN(
        QStringLiteral(R"(\s+(\d{1,3}(?:\.\d{3})*,\d{2,4})\s*(?:\x{20AC}|EUR)?$)"));

    QString name = p.name;
    std::optional<double> gedruckt;
    bool mit_a = false;
    if (const auto a = A_PREIS.match(name); a.hasMatch()) {
        gedruckt = preis_aus(a.captured(1));
        name.truncate(a.capturedStart());
        mit_a = true;
    } else if (p.menge && *p.menge > 0) {
        // Between the quantity and the amount only the unit price stands.
        if (const auto hinten = PREIS_HINTEN.match(name); hinten.hasMatch()) {
            gedruckt = preis_aus(hinten.captured(1));
            name.truncate(hinten.capturedStart());
        }
    }

    // A count in front: "2 x Sahne 1 l" is two packs of 1 l, "6 Kabeljaufilet à 9,61" six.
    std::optional<double> zaehler;
    if (const auto z = ZAEHLER_VORN.match(name); z.hasMatch()) {
        zaehler = z.captured(1).toDouble();
        name.remove(0, z.capturedLength());
    } else if (const auto n = ZAHL_VORN.match(name);
               n.hasMatch() && mit_a && !p.menge &&
               betrag_stimmt(preis_aus(n.captured(1)), *gedruckt, p.preis)) {
        zaehler = preis_aus(n.captured(1));
        name.remove(0, n.capturedLength());
    } else if (mit_a && !p.menge) {
        // Recognition reads the "l" of "7 l" as "1", "ı" or "|" and runs it into the figure
        // ("71 Schlagsahne"): the reading whose quantity times the printed price makes the
        // amount is the quantity in litres.
        if (const auto liter = liter_vorn(name, *gedruckt, p.preis)) {
            zaehler = liter->first;
            p.einheit = QStringLiteral("l");
            name.remove(0, liter->second);
        }
    }
    if (!zaehler)
        if (const auto nummer = NUMMER_VORN.match(name); nummer.hasMatch()) {
            int ziffern = 0;
            for (const QChar c : nummer.captured(1))
                ziffern += c.isDigit() ? 1 : 0;
            if (ziffern >= 4) {
                p.artikelnummer = nummer.captured(1);
                name.remove(0, nummer.capturedLength());
            }
        }
    name = name.trimmed();
    if (name.size() < 2)
        return;
    if (zaehler && *zaehler > 0) {
        if (p.menge && *p.menge > 0) {
            // The printed price is one pack's; the unit price is per kilogram, litre or piece.
            const double pack = *p.menge;
            p.menge = runde(*zaehler * pack, 6);
            if (gedruckt)
                gedruckt = runde(*gedruckt / pack, 4);
        } else {
            p.menge = *zaehler;
            if (!p.einheit)
                p.einheit = QStringLiteral("St\u00FCck");
        }
    }
    p.name = name;
    if (gedruckt && *gedruckt > 0) {
        p.gedruckter_einzelpreis = gedruckt;
        p.unstimmig = p.menge && !betrag_stimmt(*p.menge, *gedruckt, p.preis);
    }
}

QList<Position> parse_positionen(const QString& text) {
    // Line breaks are single UTF-16 units and never halves of a surrogate pair, so lines
    // are found on the UTF-16 text; only lines with surrogates are converted to code points.
    const QStringView t(text);
    const char16_t* u = t.utf16();
    const qsizetype n = t.size();
    QList<Position> positionen;
    Zeilenleser leser;
    qsizetype i = 0;
    while (i < n) {
        qsizetype e = i;
        while (e < n && !ist_zeilenumbruch(u[e]))
            ++e;
        if (auto position = leser.lies(t.sliced(i, e - i))) {
            kuechengerecht(*position);
            positionen.append(std::move(*position));
        }
        if (e == n)
            break;
        i = e + (u[e] == u'\r' && e + 1 < n && u[e + 1] == u'\n' ? 2 : 1);
    }
    return positionen;
}

bool ist_summenzeile(QStringView klein) {
    return enthaelt_summenwort(klein);
}

} // namespace zelvo
