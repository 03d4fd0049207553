#pragma once

#include "calc.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace zelvo {

// One dish's costing as it is handed over: head, lines and key figures.
struct Kalkulationsblatt {
    struct Zeile {
        QString zutat;
        QString einheit;
        double menge = 0;
        double preis_pro_einheit = 0;
        std::optional<double> kosten; // nothing where the line cannot be costed
    };
    QString gericht;
    double verkaufspreis = 0;
    int mwst_satz = 19;
    QList<Zeile> zeilen;
    double wareneinsatz = 0; // the sum of the line costs
    QDate datum;
};

// Writes the costing as an A4 PDF: name, selling price, VAT, every line with quantity,
// unit price and cost, the three key figures with the traffic light's colour, the date.
// The cost of goods is the sum of the row costs printed, as on the page.
// False when the file cannot be written.
bool schreibe_kalkulation_pdf(const QString& pfad, const Kalkulationsblatt& blatt);

} // namespace zelvo
