#pragma once

#include <QString>
#include <optional>
#include <string>

namespace zelvo {

// `wert` with exactly `stellen` decimals and a decimal point, no grouping, correctly
// rounded from the exact binary value (an exact half to the even digit), whatever the
// locale. Every number text of the application that must be exact starts here.
std::string dezimaltext(double wert, int stellen);

// Rounds to `stellen` decimal places the way a correctly rounding formatter does:
// from the exact binary value, an exact half to the even digit. Scaling by a power
// of ten first would move values that lie just below a half onto it.
double runde(double wert, int stellen);

// A price as the tables show it: two decimals, a decimal point, no grouping, correctly
// rounded from the exact double ('2.675' shows as '2.67').
QString preis_text(double preis);

// Reads a price typed into a table cell: white space around it is allowed, a comma
// counts as the decimal point, then an optional sign, digits with at most one point
// and at least one digit, and an optional exponent. Anything else, and a value that
// overflows to infinity, gives nothing.
std::optional<double> lies_preis(const QString& text);

// The largest price or quantity the application takes; beyond it a number is a slip of
// typing or reading, and it would overflow every figure that uses it.
inline constexpr double HOECHSTER_WERT = 1'000'000.0;

// A price that may be stored: a number from 0 to HOECHSTER_WERT.
inline bool ist_gueltiger_preis(double preis) {
    return preis >= 0 && preis <= HOECHSTER_WERT;
}

// Money in German form whatever the locale: '1.234,50 €', correctly rounded from the
// exact double with ties to even; a negative amount that rounds to zero keeps its sign.
QString euro(double betrag);

} // namespace zelvo
