#pragma once

#include <QString>
#include <QtGlobal>

// The records of the recipe store as plain values: what the stores read and the pages
// show, without a connection or a widget attached.

namespace zelvo {

// The unit a new ingredient gets when nothing names one.
inline const QString STANDARDEINHEIT = QStringLiteral("kg");
// The name a dish keeps when its name is cleared.
inline const QString OHNE_NAMEN = QStringLiteral("Ohne Namen");

struct Zutat {
    qint64 id = 0;
    QString name;
    QString einheit;
    double preis_pro_einheit = 0; // euros, net, per unit
    QString lieferant;
};

struct GerichtKopf {
    qint64 id = 0;
    QString name;
    double verkaufspreis = 0; // euros, gross, as on the menu
    int mwst_satz = 19;       // 19 or 7
};

// One line of a dish's recipe with the current price of its ingredient, which is what
// its cost needs.
struct Rezeptzeile {
    qint64 id = 0;
    qint64 gericht_id = 0;
    qint64 zutat_id = 0;
    double menge = 0; // in the ingredient's unit
    double preis_pro_einheit = 0;
};

} // namespace zelvo
