#include "calc.h"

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

double wareneinsatz(const std::vector<Rezeptzeile>& zeilen) {
    double summe = 0;
    for (const Rezeptzeile& zeile : zeilen)
        summe += zeile.menge * zeile.preis_pro_einheit;
    return summe;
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
