#pragma once

#include "calc.h"
#include "kennzeichnung.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace zelvo {

// One dish's or base recipe's costing as it is handed over: head, lines and key figures,
// as the page shows them.
struct Kalkulationsblatt {
    struct Zeile {
        QString zutat;                           // "Rinderhack (kg)", "Fond (Grundrezept, l)"
        QString menge;                           // with the unit it is written in: "150 g"
        std::optional<double> preis_pro_einheit; // of what it uses; nothing where unknown
        std::optional<double> kosten;            // nothing where the line cannot be costed
        QString grund;                           // why it cannot
    };
    QString gericht;
    double verkaufspreis = 0;
    int mwst_satz = 19;
    QList<Zeile> zeilen;
    double wareneinsatz = 0;    // the sum of the line costs
    int zeilen_ohne_kosten = 0; // lines the cost of goods leaves out
    Kennzeichen kennzeichen;
    // A base recipe: what a batch yields (no unit for a dish) and what a unit of it costs.
    double ergibt_menge = 0;
    QString ergibt_einheit;
    std::optional<double> kosten_je_einheit;
    QDate datum;
};

// Writes the costing as an A4 PDF: name, for a dish its selling price and VAT, for a base
// recipe its batch and cost per unit; every line with its quantity in its unit, unit price
// and cost (or why it has none); the key figures (a dish's with the traffic light's colour);
// the allergens and additives by letter and number with their names; the date.
// The cost of goods is the figure given, which the caller sums from the rows it hands over.
// False when the file cannot be written.
bool schreibe_kalkulation_pdf(const QString& pfad, const Kalkulationsblatt& blatt);

} // namespace zelvo
