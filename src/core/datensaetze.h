#pragma once

#include "kennzeichnung.h"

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
    double ausbeute = 100;     // the usable share of what is bought, percent, 0 < a <= 100
    double stueckgewicht = 0;  // kg a piece, 0 where none is known
    Kennzeichen kennzeichen;   // its allergens and additives
};

struct GerichtKopf {
    qint64 id = 0;
    QString name;
    double verkaufspreis = 0; // euros, gross, as on the menu
    int mwst_satz = 19;       // 19 or 7
    // A base recipe (made in a batch, used by other recipes, never sold as it is) says
    // what one batch yields instead of a price: "ergibt 1,2 l". A dish has no unit here.
    double ergibt_menge = 0;
    QString ergibt_einheit;   // "kg", "l" or "Portion"; empty for a dish

    bool ist_grundrezept() const { return !ergibt_einheit.isEmpty(); }
};

// One line of a dish's or a base recipe's recipe: an ingredient or a base recipe, with the
// current price of its ingredient.
struct Rezeptzeile {
    qint64 id = 0;
    qint64 gericht_id = 0; // the dish or base recipe it belongs to
    qint64 zutat_id = 0;   // the ingredient it uses; 0 where it uses a base recipe
    double menge = 0;      // in `einheit`
    double preis_pro_einheit = 0; // its ingredient's, net; 0 for a base recipe
    QString einheit;       // empty: the unit of what it uses
    qint64 grundrezept_id = 0; // the base recipe it uses; 0 where it uses an ingredient

    bool nutzt_grundrezept() const { return grundrezept_id != 0; }
};

} // namespace zelvo
