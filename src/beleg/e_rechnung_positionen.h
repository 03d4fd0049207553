#pragma once

// What every syntax's line items become: a position with its unit price, or a note saying
// why the line was skipped.

#include "e_rechnung.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace zelvo::erechnung {

// A line item as the XML gives it, before anything is checked or converted.
struct Rohzeile {
    std::optional<QString> name;
    std::optional<QString> artikelnummer; // the seller's identifier of the item
    std::optional<QString> menge;
    QString mengen_code;
    std::optional<QString> preis;
    QString waehrung; // of the price, where it names one
    std::optional<QString> basis;
    QString basis_code;
};

// Document type codes of credit notes (UNTDID 1001) that the invoice formats allow.
bool ist_gutschrift_code(QStringView code);

// Turns line items into positions, or into a note when one cannot give a unit price that
// can be trusted: a wrong price written to an ingredient costs more than a missing one.
class Positionen final {
public:
    explicit Positionen(ERechnung& r)
        : rechnung(r) {}

    void aufnehmen(const Rohzeile& z);

private:
    ERechnung& rechnung;
    int nummer = 0;
};

} // namespace zelvo::erechnung
