#pragma once

#include <QString>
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

// The costing result of one dish. Immutable: every field is set once, when it is made.
class Kalkulation final {
public:
    Kalkulation(double wareneinsatz, double netto_verkauf, double deckungsbeitrag,
                double foodcost_prozent)
        : wareneinsatz(wareneinsatz)
        , netto_verkauf(netto_verkauf)
        , deckungsbeitrag(deckungsbeitrag)
        , foodcost_prozent(foodcost_prozent) {}

    const double wareneinsatz;     // euros, net, 4 places
    const double netto_verkauf;    // euros, 4 places
    const double deckungsbeitrag;  // euros, 4 places
    const double foodcost_prozent; // percent, 1 place

    // "gruen", "gelb", "rot" or "grau", judged on the rounded fields.
    QString ampel() const;
};

double netto_aus_brutto(double brutto, int mwst_satz);

Kalkulation kalkuliere(double wareneinsatz, double verkaufspreis_brutto, int mwst_satz);

} // namespace zelvo
