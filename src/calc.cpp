#include "calc.h"

#include <charconv>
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

QString Kalkulation::ampel() const {
    if (netto_verkauf <= 0)
        return QStringLiteral("grau");
    if (foodcost_prozent <= 30)
        return QStringLiteral("gruen");
    if (foodcost_prozent <= 35)
        return QStringLiteral("gelb");
    return QStringLiteral("rot");
}

} // namespace zelvo
