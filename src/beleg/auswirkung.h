#pragma once

#include "calc.h"
#include "datensaetze.h"
#include "rezeptur.h"

#include <QHash>
#include <vector>

namespace zelvo {
class Verbindung;
}

namespace zelvo {

// One dish whose figures new prices would change.
struct Auswirkung {
    GerichtKopf gericht;
    Kalkulation vorher;
    Kalkulation nachher;
};

// The effect of prices not yet written on every dish, through the base recipes it uses.
// Reads the kitchen once; each question after that is answered from what it read, so that
// it can follow every tick and keystroke of the receipts table.
class Auswirkungsrechner final {
public:
    explicit Auswirkungsrechner(Verbindung& con);
    explicit Auswirkungsrechner(Rezepturen daten);

    // The dishes whose cost of goods `neue_preise` (ingredient id -> price) would change,
    // the largest rise of the food cost first; equal rises keep the dishes' name order.
    // Base recipes are no dishes: their changes show in the dishes that use them.
    std::vector<Auswirkung> berechne(const QHash<qint64, double>& neue_preise) const;

private:
    Rezeptbuch buch;
    // The dishes in name order.
    std::vector<GerichtKopf> gerichte;
};

} // namespace zelvo
