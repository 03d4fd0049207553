#include "beleg_parser_muster.h"

#include <QChar>

#include <algorithm>

namespace zelvo {

void codepunkte_anhaengen(QStringView text, std::u32string& aus) {
    const qsizetype n = text.size();
    const char16_t* u = text.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        if (QChar::isHighSurrogate(u[i]) && i + 1 < n && QChar::isLowSurrogate(u[i + 1])) {
            aus.push_back(QChar::surrogateToUcs4(u[i], u[i + 1]));
            ++i;
        } else {
            aus.push_back(u[i]);
        }
    }
}

std::u32string codepunkte(QStringView text) {
    std::u32string aus;
    aus.reserve(static_cast<std::size_t>(text.size()));
    codepunkte_anhaengen(text, aus);
    return aus;
}

QString als_qstring(std::u32string_view text) {
    qsizetype laenge = 0;
    for (const char32_t c : text)
        laenge += QChar::requiresSurrogates(c) ? 2 : 1;
    QString aus(laenge, Qt::Uninitialized);
    char16_t* z = reinterpret_cast<char16_t*>(aus.data());
    for (const char32_t c : text) {
        if (QChar::requiresSurrogates(c)) {
            *z++ = QChar::highSurrogate(c);
            *z++ = QChar::lowSurrogate(c);
        } else {
            *z++ = static_cast<char16_t>(c);
        }
    }
    return aus;
}

std::string einheit_alternativen() {
    std::string text = "(";
    for (const EinheitZuordnung& eintrag : EINHEIT_MAP) {
        if (text.size() > 1)
            text += '|';
        text += als_qstring(eintrag.wort).toStdString();
    }
    return text + ")";
}

namespace detail {

bool ist_ziffer_ausser_ascii(char32_t c) {
    return QChar::category(c) == QChar::Number_DecimalDigit;
}

bool ist_wortzeichen_ausser_ascii(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return true;
    default:
        return false;
    }
}

} // namespace detail

namespace {

// Simple case folding, plus ı and İ as i. The unit words are written folded already.
char32_t gefaltet(char32_t c) {
    if (c < 0x80)
        return (c >= U'A' && c <= U'Z') ? c + (U'a' - U'A') : c;
    if (c == 0x130 || c == 0x131)
        return U'i';
    return QChar::toCaseFolded(c);
}

// Length of the unit word that matches at `w` and ends on a word boundary, else 0.
// A unit word that is a prefix of another one is followed by a letter wherever the
// longer one matches, so at most one alternative can succeed: their order changes
// nothing, and neither does the difference between leftmost-first and longest.
template <typename Z> std::size_t einheit_an(std::basic_string_view<Z> t, std::size_t w) {
    constexpr std::size_t laengstes = LAENGSTES_EINHEITSWORT;
    char32_t f[laengstes];
    const std::size_t verfuegbar = std::min(laengstes, t.size() - std::min(w, t.size()));
    if (verfuegbar == 0)
        return 0;
    f[0] = gefaltet(t[w]);
    if (!beginnt_einheitswort(f[0]))
        return 0;
    for (std::size_t k = 1; k < verfuegbar; ++k)
        f[k] = gefaltet(t[w + k]);
    for (const EinheitZuordnung& eintrag : EINHEIT_MAP) {
        const std::u32string_view wort = eintrag.wort;
        if (wort.size() > verfuegbar || std::u32string_view(f, wort.size()) != wort)
            continue;
        const std::size_t ende = w + wort.size();
        if (ende < t.size() && ist_wortzeichen(t[ende]))
            continue;
        return wort.size();
    }
    return 0;
}

template <typename Z> std::size_t lauf_ende(std::basic_string_view<Z> t, std::size_t i) {
    while (i < t.size() && ist_ziffer(t[i]))
        ++i;
    return i;
}

// ',' and two digits at `e`, and no digit after them.
template <typename Z> bool cent_an(std::basic_string_view<Z> t, std::size_t e) {
    return e + 2 < t.size() && t[e] == U',' && ist_ziffer(t[e + 1]) && ist_ziffer(t[e + 2]) &&
           (e + 3 == t.size() || !ist_ziffer(t[e + 3]));
}

} // namespace

// Why one candidate per start suffices. The look-behind admits only the first digit s of
// a maximal digit run s..r (exclusive end r). The integer part must be followed by ','.
// The first alternative can stop its integer part only (a) inside the run, where a digit
// follows, (b) after a group whose successor is '.' or a digit, or (c) at r when the run
// has at most 3 digits and no group follows, or after the last group of the longest chain
// of '.ddd' groups. Only (c) can be followed by ','; giving back groups or digits lands on
// '.' or a digit. The second alternative likewise can only stop at r. With runs longer
// than 3 the first alternative cannot pass r, so the only candidate is r; otherwise it is
// the end of the chain (r itself when the chain is empty), and the second alternative at
// r then fails or is the same candidate.
//
// Why the search is linear. When start s fails at chain end e, every start on the digits
// of one of the chain's groups has the same chain end (the chain continues unchanged) and
// fails too, except the last group's digits when they run on beyond three: that run is
// tried next, and every character is looked at a bounded number of times.
template <typename Z>
std::optional<Treffer> BetragMuster::suche(std::basic_string_view<Z> t, std::size_t ab) const {
    const std::size_t n = t.size();
    std::size_t i = ab;
    while (i < n) {
        if (!ist_ziffer(t[i])) {
            ++i;
            continue;
        }
        if (i > 0 && ist_ziffer(t[i - 1])) { // only when `ab` lies inside a run
            i = lauf_ende(t, i);
            continue;
        }
        const std::size_t s = i;
        const std::size_t r = lauf_ende(t, s);
        std::size_t e = r;
        std::size_t letzte_gruppe = 0; // digits of the chain's last group, 0 for none
        if (r - s <= 3) {
            while (e + 3 < n && t[e] == U'.' && ist_ziffer(t[e + 1]) && ist_ziffer(t[e + 2]) &&
                   ist_ziffer(t[e + 3])) {
                letzte_gruppe = e + 1;
                e += 4;
            }
        }
        if (cent_an(t, e))
            return Treffer{s, e + 3, s, e, e + 1, e + 3};
        i = letzte_gruppe != 0 ? letzte_gruppe : r;
    }
    return std::nullopt;
}

template <typename Z>
std::optional<Treffer> EinheitMuster::suche(std::basic_string_view<Z> t, std::size_t ab) const {
    bool davor_wort = ab > 0 && ab <= t.size() && ist_wortzeichen(t[ab - 1]);
    for (std::size_t p = ab; p < t.size(); ++p) {
        const bool wort = ist_wortzeichen(t[p]);
        // Every unit word begins with a word character, so the boundary in front of it
        // means no word character before.
        if (wort && !davor_wort) {
            if (const std::size_t laenge = einheit_an(t, p))
                return Treffer{p, p + laenge, p, p + laenge, 0, 0};
        }
        davor_wort = wort;
    }
    return std::nullopt;
}

// Why this equals the backtracking search, and why it is linear. Take a start a inside a
// maximal digit run that ends at r. Greedy \d+ takes a..r; the optional ",\d+" takes the
// comma and the whole following run, if there is one, up to e; \s* takes the whole white
// space up to w; then a unit word must match at w. Backtracking cannot help: giving back
// white space leaves a white-space character where the unit word must begin, giving back
// digits leaves a digit there, and dropping the optional group leaves the comma there,
// while every unit word begins with a letter. So a start succeeds exactly when a unit word
// matches at w. For every later start inside a..r, greedy \d+ stops at the same r and the
// rest is identical: if a fails, they all fail, and the search goes on at r, where the
// digits after the comma get their own turn, since they begin a different run whose
// optional group looks at what follows them. Each run is read at most twice (as the
// number and as the decimals of the run before), and so is each white-space run.
template <typename Z>
std::optional<Treffer> MengeMuster::suche(std::basic_string_view<Z> t, std::size_t ab) const {
    const std::size_t n = t.size();
    std::size_t i = ab;
    while (i < n) {
        if (!ist_ziffer(t[i])) {
            ++i;
            continue;
        }
        const std::size_t a = i;
        const std::size_t r = lauf_ende(t, a);
        std::size_t e = r;
        if (r + 1 < n && t[r] == U',' && ist_ziffer(t[r + 1]))
            e = lauf_ende(t, r + 1);
        std::size_t w = e;
        while (w < n && ist_leerraum_kurz(t[w]))
            ++w;
        if (const std::size_t laenge = einheit_an(t, w))
            return Treffer{a, w + laenge, a, e, w, w + laenge};
        i = r;
    }
    return std::nullopt;
}

template std::optional<Treffer> BetragMuster::suche(std::u16string_view, std::size_t) const;
template std::optional<Treffer> BetragMuster::suche(std::u32string_view, std::size_t) const;
template std::optional<Treffer> EinheitMuster::suche(std::u16string_view, std::size_t) const;
template std::optional<Treffer> EinheitMuster::suche(std::u32string_view, std::size_t) const;
template std::optional<Treffer> MengeMuster::suche(std::u16string_view, std::size_t) const;
template std::optional<Treffer> MengeMuster::suche(std::u32string_view, std::size_t) const;

} // namespace zelvo
