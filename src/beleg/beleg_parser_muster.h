#pragma once

// The three patterns of the invoice parser, matched by hand on code points.
//
// Each matcher gives exactly the matches a backtracking, leftmost-first regular-expression
// engine gives for its pattern text, with these classes: \d is general category Nd, \s the
// 29 white-space characters of text.h, \b a change between word characters (letters,
// numbers, underscore) and anything else, the ends of the searched text counting as
// non-word. Case-insensitive means equal after simple case folding, with ı and İ also
// matching i. Hand-written because an engine retries `MENGE` at every digit of a run,
// which is quadratic; here every search is linear in the length of the text.

#include "beleg_parser.h"
#include "text.h"

#include <QString>
#include <QStringView>

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zelvo {

// Code points of a text, appended to `aus`. Lone surrogates are kept as they are, so that
// converting back with `als_qstring` gives the very same UTF-16 text.
void codepunkte_anhaengen(QStringView text, std::u32string& aus);
std::u32string codepunkte(QStringView text);
QString als_qstring(std::u32string_view text);

namespace detail {
bool ist_ziffer_ausser_ascii(char32_t c);
bool ist_wortzeichen_ausser_ascii(char32_t c);
} // namespace detail

// General category Nd.
inline bool ist_ziffer(char32_t c) {
    if (c < 0x80)
        return c >= U'0' && c <= U'9';
    return detail::ist_ziffer_ausser_ascii(c);
}

// Letters, numbers, underscore.
inline bool ist_wortzeichen(char32_t c) {
    if (c < 0x80)
        return (c >= U'0' && c <= U'9') || ((c | 0x20) >= U'a' && (c | 0x20) <= U'z') || c == U'_';
    return detail::ist_wortzeichen_ausser_ascii(c);
}

// The white space of text.h, quicker for ASCII.
inline bool ist_leerraum_kurz(char32_t c) {
    if (c < 0x80)
        return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20);
    return ist_leerraum(c);
}

// Where a text splits into lines; a carriage return before a line feed is handled apart.
inline bool ist_zeilenumbruch(char32_t c) {
    return (c >= 0x0A && c <= 0x0D) || (c >= 0x1C && c <= 0x1E) || c == 0x85 || c == 0x2028 ||
           c == 0x2029;
}

// Code-point offsets of one match: the whole match and up to two groups, [anfang, ende).
struct Treffer {
    std::size_t anfang = 0;
    std::size_t ende = 0;
    std::size_t g1_anfang = 0;
    std::size_t g1_ende = 0;
    std::size_t g2_anfang = 0;
    std::size_t g2_ende = 0;
};

// The longest unit word, and whether a character (already case-folded) can begin one.
inline constexpr std::size_t LAENGSTES_EINHEITSWORT = [] {
    std::size_t laengstes = 0;
    for (const EinheitZuordnung& e : EINHEIT_MAP)
        laengstes = std::max(laengstes, e.wort.size());
    return laengstes;
}();

constexpr bool beginnt_einheitswort(char32_t c) {
    for (const EinheitZuordnung& e : EINHEIT_MAP)
        if (e.wort[0] == c)
            return true;
    return false;
}

// The alternatives of the unit words as a pattern text: '(kg|g|...)'.
std::string einheit_alternativen();

// Every `suche` returns the first match that starts at or after `ab` in `text`; the look
// behind may see characters in front of `ab`. Collecting all matches means searching
// again from the end of the previous one. `text` holds one code point per element: UTF-32,
// or UTF-16 without surrogate pairs, which spares lines of BMP characters a conversion.

class BetragMuster final {
public:
    static constexpr std::string_view muster = R"((?<!\d)(\d{1,3}(?:\.\d{3})*|\d+),(\d{2})(?!\d))";
    template <typename Z>
    std::optional<Treffer> suche(std::basic_string_view<Z> text, std::size_t ab = 0) const;
};

// Both of the following ignore case.

class EinheitMuster final {
public:
    // The pattern text, from the unit table.
    static std::string muster() { return R"(\b)" + einheit_alternativen() + R"(\b)"; }
    template <typename Z>
    std::optional<Treffer> suche(std::basic_string_view<Z> text, std::size_t ab = 0) const;
};

class MengeMuster final {
public:
    static std::string muster() {
        return R"((\d+(?:,\d+)?)\s*)" + einheit_alternativen() + R"(\b)";
    }
    template <typename Z>
    std::optional<Treffer> suche(std::basic_string_view<Z> text, std::size_t ab = 0) const;
};

inline constexpr BetragMuster BETRAG{};
inline constexpr EinheitMuster EINHEIT{};
inline constexpr MengeMuster MENGE{};

} // namespace zelvo
