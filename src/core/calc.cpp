/*
 * Works out a dish's net price, margin and food cost, and searches backwards for the gross price
 * that meets a food cost target. kalkuliere computes on unrounded values and rounds only its
 * results. ampel and zielpreis both judge that rounded percentage, so the two agree on where a
 * boundary lies.
 */
#include "calc.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zelvo {

double netto_aus_brutto(double brutto, int mwst_satz) {
    return brutto / (1.0 + static_cast<double>(mwst_satz) / 100.0);
}

Kalkulation kalkuliere(double wareneinsatz, double verkaufspreis_brutto, int mwst_satz) {
    const double netto = netto_aus_brutto(verkaufspreis_brutto, mwst_satz);
    const double deckungsbeitrag = netto - wareneinsatz;
    const double foodcost = netto > 0 ? (wareneinsatz / netto) * 100.0 : 0.0;
    return Kalkulation(runde(wareneinsatz, 4), runde(netto, 4), runde(deckungsbeitrag, 4),
                       runde(foodcost, 1));
}

std::optional<double> zielpreis(double wareneinsatz, int mwst_satz, double foodcost_ziel) {
    // Written as negated comparisons so that NaN is turned away too.
    if (!(wareneinsatz > 0) || !(foodcost_ziel > 0) || !std::isfinite(wareneinsatz))
        return std::nullopt;
    // Near the exact bound, then cent by cent to where kalkuliere's rounded figure says
    // it is reached: a cent below may round to the target already.
    const double genau = wareneinsatz * 100.0 / foodcost_ziel * (1.0 + mwst_satz / 100.0);
    auto erreicht = [&](std::int64_t cent) {
        return kalkuliere(wareneinsatz, static_cast<double>(cent) / 100.0, mwst_satz)
                   .foodcost_prozent <= foodcost_ziel;
    };
    // Never below 1 cent: at 0 kalkuliere reports 0 percent, which would count as reached.
    std::int64_t cent = std::max<std::int64_t>(1, static_cast<std::int64_t>(genau * 100.0) - 3);
    while (erreicht(cent) && cent > 1)
        --cent;
    // Climbs to the lowest cent that passes: cost 3.00 at 19 and 30 percent gives 11.89, not
    // 11.90, as 30.03 rounds to 30.0.
    while (!erreicht(cent))
        ++cent;
    return static_cast<double>(cent) / 100.0;
}

double zeilenkosten(double menge, double preis_pro_einheit) {
    return runde(menge * preis_pro_einheit, 2);
}

Ampel Kalkulation::ampel() const {
    // Comes first because a net price of 0 carries 0 percent food cost, which would read as green.
    if (netto_verkauf <= 0)
        return Ampel::Grau;
    if (foodcost_prozent <= 30)
        return Ampel::Gruen;
    if (foodcost_prozent <= 35)
        return Ampel::Gelb;
    return Ampel::Rot;
}

} // namespace zelvo
