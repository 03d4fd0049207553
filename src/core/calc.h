#pragma once

#include "datensaetze.h"
#include "zahlen.h"

#include <QString>
#include <optional>
#include <vector>

namespace zelvo {

// A dish's food cost as a traffic light; grey where there is no positive net selling
// price to judge against.
enum class Ampel { Gruen, Gelb, Rot, Grau };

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

    // Judged on the rounded fields; each boundary belongs to the better colour.
    Ampel ampel() const;
};

// The two VAT rates a dish may have, in the order a chooser offers them.
inline constexpr int MWST_SAETZE[] = {19, 7};
// The chooser entry of a stored rate: any rate other than 19 counts as 7.
inline int mwst_wahl(int mwst_satz) { return mwst_satz == MWST_SAETZE[0] ? 0 : 1; }
inline int mwst_satz_der_wahl(int wahl) { return MWST_SAETZE[wahl == 0 ? 0 : 1]; }

double netto_aus_brutto(double brutto, int mwst_satz);

Kalkulation kalkuliere(double wareneinsatz, double verkaufspreis_brutto, int mwst_satz);

// The lowest gross selling price, to the cent, at which a dish of this cost of goods
// reaches a food cost of at most `foodcost_ziel` percent at its VAT rate, as kalkuliere
// judges it; nothing when there is no cost to judge.
std::optional<double> zielpreis(double wareneinsatz, int mwst_satz, double foodcost_ziel = 30);

// What one recipe line costs as its row shows it: quantity times the exact price per unit,
// to the cent. A dish's cost of goods is the sum of these (the recipe book adds them up),
// so the rows a cook sees always add up to the figure beside them.
double zeilenkosten(double menge, double preis_pro_einheit);

} // namespace zelvo
