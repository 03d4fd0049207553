#include "auswirkung.h"

#include "gerichte_store.h"

#include <algorithm>
#include <numeric>
#include <optional>

namespace zelvo {

Auswirkungsrechner::Auswirkungsrechner(SQLite::Database& con)
    : Auswirkungsrechner(GerichteStore(con).alle(), GerichteStore(con).alle_zeilen()) {}

Auswirkungsrechner::Auswirkungsrechner(std::vector<GerichtKopf> gerichte_,
                                       std::vector<Rezeptzeile> alle_zeilen)
    : gerichte(std::move(gerichte_)) {
    QHash<qint64, std::size_t> index_von;
    for (std::size_t i = 0; i < gerichte.size(); ++i)
        index_von.insert(gerichte[i].id, i);
    // Lines sorted by their dish's place, keeping their order within it.
    std::vector<std::size_t> platz(alle_zeilen.size());
    for (std::size_t k = 0; k < alle_zeilen.size(); ++k)
        platz[k] = index_von.value(alle_zeilen[k].gericht_id, gerichte.size());
    std::vector<std::size_t> folge(alle_zeilen.size());
    std::iota(folge.begin(), folge.end(), 0);
    std::stable_sort(folge.begin(), folge.end(),
                     [&](std::size_t a, std::size_t b) { return platz[a] < platz[b]; });
    anfang.assign(gerichte.size() + 1, 0);
    zeilen.reserve(alle_zeilen.size());
    for (const std::size_t k : folge) {
        if (platz[k] >= gerichte.size())
            continue;
        zeilen.push_back(alle_zeilen[k]);
        ++anfang[platz[k] + 1];
    }
    std::partial_sum(anfang.begin(), anfang.end(), anfang.begin());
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
    std::vector<Rezeptzeile> neu_bepreist;
    for (std::size_t i = 0; i < gerichte.size(); ++i) {
        const auto von = zeilen.begin() + static_cast<std::ptrdiff_t>(anfang[i]);
        const auto bis = zeilen.begin() + static_cast<std::ptrdiff_t>(anfang[i + 1]);
        bool betroffen = false;
        neu_bepreist.assign(von, bis);
        for (Rezeptzeile& zeile : neu_bepreist) {
            const auto preis = neue_preise.constFind(zeile.zutat_id);
            if (preis != neue_preise.constEnd() && *preis != zeile.preis_pro_einheit) {
                zeile.preis_pro_einheit = *preis;
                betroffen = true;
            }
        }
        if (!betroffen)
            continue;
        const double alt = wareneinsatz(std::vector<Rezeptzeile>(von, bis));
        const double neu = wareneinsatz(neu_bepreist);
        if (alt == neu)
            continue;
        const GerichtKopf& g = gerichte[i];
        const double anstieg = kalkuliere(neu, g.verkaufspreis, g.mwst_satz).foodcost_prozent -
                               kalkuliere(alt, g.verkaufspreis, g.mwst_satz).foodcost_prozent;
        treffer.push_back({i, alt, neu, anstieg});
    }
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
