/*
 * Works out which dishes new ingredient prices would make dearer or cheaper, and by how much.
 * Construction splits the data into a dish list and a recipe book; each query then costs the
 * dishes twice from that book, without touching the database, and sorts the differences.
 */
#include "auswirkung.h"

#include "gerichte_store.h"

#include <algorithm>
#include <optional>

namespace zelvo {

Auswirkungsrechner::Auswirkungsrechner(Verbindung& con)
    : Auswirkungsrechner(GerichteStore(con).rezepturen()) {}

Auswirkungsrechner::Auswirkungsrechner(Rezepturen daten) {
    // The dishes are copied out first, because the move below empties `daten`.
    for (const GerichtKopf& kopf : daten.rezepte)
        if (!kopf.ist_grundrezept())
            gerichte.push_back(kopf);
    // In the store's name order already.
    buch = Rezeptbuch(std::move(daten));
}

std::vector<Auswirkung>
Auswirkungsrechner::berechne(const QHash<qint64, double>& neue_preise) const {
    struct Treffer {
        std::size_t gericht;
        double alt;
        double neu;
        double anstieg;
    };
    std::vector<Treffer> treffer;
    if (neue_preise.isEmpty())
        return {};
    const QHash<qint64, double> neu_einsaetze = buch.wareneinsatz_mit(neue_preise);
    for (std::size_t i = 0; i < gerichte.size(); ++i) {
        const GerichtKopf& g = gerichte[i];
        const auto neu = neu_einsaetze.constFind(g.id);
        if (neu == neu_einsaetze.constEnd())
            continue;
        const double alt = buch.wareneinsatz(g.id);
        // Compared exactly, without tolerance: even a tiny difference lists the dish, while a
        // price re-entered unchanged adds none.
        if (alt == *neu)
            continue;
        // A difference in percentage points, not a ratio: from 30 % to 33 % gives 3, and a fall is
        // negative and sorts last.
        const double anstieg = kalkuliere(*neu, g.verkaufspreis, g.mwst_satz).foodcost_prozent -
                               kalkuliere(alt, g.verkaufspreis, g.mwst_satz).foodcost_prozent;
        treffer.push_back({i, alt, *neu, anstieg});
    }
    // Must stay stable, since only the order of `gerichte` ranks equal rises.
    std::stable_sort(treffer.begin(), treffer.end(),
                     [](const Treffer& a, const Treffer& b) { return a.anstieg > b.anstieg; });
    std::vector<Auswirkung> auswirkungen;
    auswirkungen.reserve(treffer.size());
    for (const Treffer& t : treffer) {
        const GerichtKopf& g = gerichte[t.gericht];
        auswirkungen.push_back({g, kalkuliere(t.alt, g.verkaufspreis, g.mwst_satz),
                                kalkuliere(t.neu, g.verkaufspreis, g.mwst_satz)});
    }
    return auswirkungen;
}

} // namespace zelvo
