#pragma once

#include <QCollatorSortKey>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <utility>
#include <vector>

namespace zelvo {

// Names in the order a German reads them, in every table, chooser, list and export:
// umlauts beside their vowels ("Äpfel" after "Apfel", before "Birnen"), capitals and small
// letters alike, digits by their value ("Burger 2" before "Burger 10"). This is the one
// order of names in the application; the stores hand out what they read in it.
int vergleiche_namen(const QString& a, const QString& b);

// The key that orders names as vergleiche_namen does, for sorting many at once.
QCollatorSortKey namensschluessel(const QString& name);

// Orders `werte` by the name `name_von` gives each; equal names keep their order.
template <class T, class NameVon> void ordne_nach_namen(std::vector<T>& werte, NameVon name_von) {
    std::vector<QCollatorSortKey> schluessel;
    schluessel.reserve(werte.size());
    for (const T& wert : werte)
        schluessel.push_back(namensschluessel(name_von(wert)));
    std::vector<std::size_t> ordnung(werte.size());
    std::iota(ordnung.begin(), ordnung.end(), std::size_t{0});
    std::stable_sort(ordnung.begin(), ordnung.end(), [&](std::size_t a, std::size_t b) {
        return schluessel[a].compare(schluessel[b]) < 0;
    });
    std::vector<T> geordnet;
    geordnet.reserve(werte.size());
    for (const std::size_t i : ordnung)
        geordnet.push_back(std::move(werte[i]));
    werte = std::move(geordnet);
}

} // namespace zelvo
