#pragma once

#include "calc.h"
#include "datensaetze.h"

#include <QHash>
#include <vector>

namespace SQLite {
class Database;
}

namespace zelvo {

// One dish whose figures new prices would change.
struct Auswirkung {
    GerichtKopf gericht;
    Kalkulation vorher;
    Kalkulation nachher;
};

// The effect of prices not yet written on every dish. Reads the dishes and their recipe
// lines once; each question after that is answered from what it read, so that it can
// follow every tick and keystroke of the receipts table.
class Auswirkungsrechner final {
public:
    explicit Auswirkungsrechner(SQLite::Database& con);
    Auswirkungsrechner(std::vector<GerichtKopf> gerichte, std::vector<Rezeptzeile> zeilen);

    // The dishes whose cost of goods `neue_preise` (ingredient id -> price) would change,
    // the largest rise of the food cost first; equal rises keep the dishes' name order.
    std::vector<Auswirkung> berechne(const QHash<qint64, double>& neue_preise) const;

private:
    std::vector<GerichtKopf> gerichte;
    // The recipe lines of gerichte[i] are zeilen[anfang[i]] .. zeilen[anfang[i + 1] - 1].
    std::vector<Rezeptzeile> zeilen;
    std::vector<std::size_t> anfang;
};

} // namespace zelvo
