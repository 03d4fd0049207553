#include "zahlen.h"

#include "text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <system_error>

namespace zelvo {

std::string dezimaltext(double wert, int stellen) {
    // std::to_chars with a precision converts the exact binary value and breaks ties to
    // even; unlike printf and Qt it ignores the C locale, which Qt sets from the
    // environment.
    char puffer[400]; // the largest finite double in fixed notation fits
    const auto [ende, fehler] =
        std::to_chars(puffer, puffer + sizeof puffer, wert, std::chars_format::fixed, stellen);
    if (fehler != std::errc())
        return {};
    return std::string(puffer, ende);
}

double runde(double wert, int stellen) {
    // Reading the correctly rounded text back gives the double nearest to that decimal.
    const std::string text = dezimaltext(wert, stellen);
    double gerundet = wert; // infinities and NaN round to themselves
    std::from_chars(text.data(), text.data() + text.size(), gerundet);
    return gerundet;
}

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

QString euro(double betrag) {
    const std::string text = dezimaltext(betrag, 2);
    const std::string_view ziffern(text);
    const std::size_t punkt = ziffern.find('.');
    if (punkt == std::string_view::npos) // infinity or NaN: nothing to group
        return QString::fromStdString(text) + QStringLiteral(" €");

    const bool negativ = !ziffern.empty() && ziffern.front() == '-';
    const std::string_view ganz = ziffern.substr(negativ ? 1 : 0, punkt - (negativ ? 1 : 0));
    std::string aus;
    aus.reserve(text.size() + text.size() / 3 + 8);
    if (negativ)
        aus += '-';
    for (std::size_t i = 0; i < ganz.size(); ++i) {
        if (i > 0 && (ganz.size() - i) % 3 == 0)
            aus += '.';
        aus += ganz[i];
    }
    aus += ',';
    aus += ziffern.substr(punkt + 1);
    return QString::fromStdString(aus) + QStringLiteral(" €");
}

} // namespace zelvo
