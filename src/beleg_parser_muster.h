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

#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zelvo {

// Code points of a text. Lone surrogates are kept as they are, so that converting back
// with `als_qstring` gives the very same UTF-16 text.
std::u32string codepunkte(QStringView text);
QString als_qstring(std::u32string_view text);

bool ist_ziffer(char32_t c);        // general category Nd
bool ist_wortzeichen(char32_t c);   // letters, numbers, underscore
bool ist_zeilenumbruch(char32_t c); // where a text splits into lines (CR LF handled apart)

// Code-point offsets of one match: the whole match and up to two groups, [anfang, ende).
struct Treffer {
    std::size_t anfang = 0;
    std::size_t ende = 0;
    std::size_t g1_anfang = 0;
    std::size_t g1_ende = 0;
    std::size_t g2_anfang = 0;
    std::size_t g2_ende = 0;
};

// The unit words, in the order in which the patterns try them.
inline constexpr std::array<std::u32string_view, 12> EINHEIT_WOERTER = {
    U"kg",     U"g",  U"l",       U"ml",   U"stk", U"stück",
    U"stueck", U"st", U"portion", U"dose", U"pkg", U"packung"};

// Every `suche` returns the first match that starts at or after `ab` in `text`; the look
// behind may see characters in front of `ab`. Collecting all matches means searching
// again from the end of the previous one.

class BetragMuster final {
public:
    static constexpr std::string_view muster = R"((?<!\d)(\d{1,3}(?:\.\d{3})*|\d+),(\d{2})(?!\d))";
    std::optional<Treffer> suche(std::u32string_view text, std::size_t ab = 0) const;
};

class EinheitMuster final {
public:
    static constexpr std::string_view muster =
        R"(\b(kg|g|l|ml|stk|stück|stueck|st|portion|dose|pkg|packung)\b)"; // ignoring case
    std::optional<Treffer> suche(std::u32string_view text, std::size_t ab = 0) const;
};

class MengeMuster final {
public:
    static constexpr std::string_view muster =
        R"((\d+(?:,\d+)?)\s*(kg|g|l|ml|stk|stück|stueck|st|portion|dose|pkg|packung)\b)"; // ignoring
                                                                                          // case
    std::optional<Treffer> suche(std::u32string_view text, std::size_t ab = 0) const;
};

inline constexpr BetragMuster BETRAG{};
inline constexpr EinheitMuster EINHEIT{};
inline constexpr MengeMuster MENGE{};

} // namespace zelvo
