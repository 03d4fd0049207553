#include "pages/preis_text.h"

#include "calc.h"
#include "text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace zelvo {

QString preis_text(double preis) {
    return QString::fromStdString(dezimaltext(preis, 2));
}

namespace {

bool ist_ziffer(char c) {
    return c >= '0' && c <= '9';
}

// The grammar, checked by hand so that from_chars only ever sees what it must accept.
bool hat_zahlenform(const std::string& s) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    std::size_t ziffern = 0;
    while (i < s.size() && ist_ziffer(s[i]))
        ++i, ++ziffern;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && ist_ziffer(s[i]))
            ++i, ++ziffern;
    }
    if (ziffern == 0)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        std::size_t exponent = 0;
        while (i < s.size() && ist_ziffer(s[i]))
            ++i, ++exponent;
        if (exponent == 0)
            return false;
    }
    return i == s.size();
}

// Whether a well-formed number that does not fit a double is tiny rather than huge:
// the decimal order of magnitude of its first non-zero digit tells.
bool ist_unterlauf(const std::string& s) {
    const std::size_t e = s.find_first_of("eE");
    const std::string mantisse = s.substr(0, e);
    long long exponent = 0;
    if (e != std::string::npos) {
        std::size_t i = e + 1;
        const bool negativ = i < s.size() && s[i] == '-';
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        for (; i < s.size(); ++i)
            exponent = std::min(exponent * 10 + (s[i] - '0'), 1'000'000'000LL);
        if (negativ)
            exponent = -exponent;
    }
    const std::size_t punkt = mantisse.find('.');
    long long stellen_vor_punkt = 0; // digits in front of the point, sign excluded
    for (std::size_t i = 0; i < (punkt == std::string::npos ? mantisse.size() : punkt); ++i)
        stellen_vor_punkt += ist_ziffer(mantisse[i]) ? 1 : 0;
    long long position = 0;
    for (char c : mantisse) {
        if (!ist_ziffer(c))
            continue;
        if (c != '0')
            break;
        ++position;
    }
    return stellen_vor_punkt - position - 1 + exponent < 0;
}

} // namespace

std::optional<double> lies_preis(const QString& text) {
    QString t = getrimmt(text);
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    // Non-ASCII digits are not part of the grammar; toLatin1 turns them into '?'.
    const std::string s = t.toLatin1().toStdString();
    if (!hat_zahlenform(s))
        return std::nullopt;
    // from_chars takes no leading '+'.
    const char* anfang = s.data() + (s[0] == '+' ? 1 : 0);
    double wert = 0;
    const auto [ende, fehler] = std::from_chars(anfang, s.data() + s.size(), wert);
    if (fehler == std::errc::result_out_of_range) {
        // Underflow reads as zero, which is a fine price; overflow would be an infinite
        // price that breaks every dish's figures, so it is refused.
        if (!ist_unterlauf(s))
            return std::nullopt;
        return s[0] == '-' ? -0.0 : 0.0;
    }
    if (fehler != std::errc() || ende != s.data() + s.size() || !std::isfinite(wert))
        return std::nullopt;
    return wert;
}

} // namespace zelvo
