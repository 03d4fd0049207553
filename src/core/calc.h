#pragma once

#include "datensaetze.h"
#include "zahlen.h"

#include <QString>
#include <optional>
#include <vector>

namespace zelvo {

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

// The lowest gross selling price, to the cent, at which a dish of this cost of goods
// reaches a food cost of at most `foodcost_ziel` percent at its VAT rate, as kalkuliere
// judges it; nothing when there is no cost to judge.
std::optional<double> zielpreis(double wareneinsatz, int mwst_satz, double foodcost_ziel = 30);

// The cost of goods of these lines: the sum of quantity times price, in their order.
double wareneinsatz(const std::vector<Rezeptzeile>& zeilen);

} // namespace zelvo
