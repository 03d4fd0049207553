#pragma once

#include <QString>
#include <optional>

namespace zelvo {

// A price as the tables show it: two decimals, a decimal point, no grouping, correctly
// rounded from the exact double ('2.675' shows as '2.67').
QString preis_text(double preis);

// Reads a price typed into a table cell: white space around it is allowed, a comma
// counts as the decimal point, then an optional sign, digits with at most one point
// and at least one digit, and an optional exponent. Anything else, and a value that
// overflows to infinity, gives nothing.
std::optional<double> lies_preis(const QString& text);

} // namespace zelvo
