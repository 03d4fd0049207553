#pragma once

#include "datensaetze.h"
#include "rezeptur.h"

#include <QString>
#include <optional>
#include <stdexcept>
#include <vector>

namespace zelvo {
class Verbindung;
}

namespace zelvo {

// A line that would make recipes use each other in a circle; the message names them.
class Kreisfehler final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The dishes and base recipes in `gericht`, their lines of ingredients in `rezeptzeile` and
// their lines of base recipes in `rezeptzeile_grundrezept`. A line's id names it among both
// kinds. Holds nothing but the connection: every call reads or writes the file at once.
class GerichteStore final {
public:
    explicit GerichteStore(Verbindung& con)
        : con(con) {}

    // Every dish's and base recipe's head, ordered by name.
    std::vector<GerichtKopf> alle() const;
    std::optional<GerichtKopf> kopf(qint64 gericht_id) const;
    // Its recipe lines, of ingredients and of base recipes, ordered by the names of what
    // they use; an ingredient's line with its price.
    std::vector<Rezeptzeile> zeilen(qint64 gericht_id) const;
    // Every recipe line of every recipe, grouped by recipe, for figures across the kitchen.
    std::vector<Rezeptzeile> alle_zeilen() const;
    // The whole kitchen, for a costing of every dish.
    Rezepturen rezepturen() const;
    // What a costing of this one recipe reads: it, every base recipe it uses at any depth,
    // their lines and the ingredients of those lines.
    Rezepturen rezepturen_fuer(qint64 gericht_id) const;
    // The dishes and base recipes that use this ingredient, directly or through base
    // recipes, ordered by name.
    std::vector<GerichtKopf> mit_zutat(qint64 zutat_id) const;
    // The dishes and base recipes with a line of this base recipe, ordered by name.
    std::vector<GerichtKopf> mit_grundrezept(qint64 grundrezept_id) const;

    qint64 anlegen(const QString& name, double verkaufspreis = 0);
    // A base recipe yielding `menge` of `einheit` a batch, with no lines yet.
    qint64 grundrezept_anlegen(const QString& name, double menge = 1,
                               const QString& einheit = QStringLiteral("kg"));
    // A copy named `name` with the same price, rate, yield and recipe lines, in one
    // transaction; returns its id.
    qint64 duplizieren(qint64 gericht_id, const QString& name);
    // Its recipe lines go with it, and so do the lines of other recipes that use it.
    void entfernen(qint64 gericht_id);
    // Writes a dish's head as given: name, selling price and VAT rate; a base recipe's batch
    // has setze_ergibt, so that a head read without one cannot turn a base recipe into a
    // dish. Not for an edit of one field: what the head held when it was read may have been
    // changed by another copy since.
    void speichere_kopf(const GerichtKopf& kopf);
    // Each writes its one field of the head and nothing else, so that a change another copy
    // of the program made to another field in the meantime stays.
    void setze_name(qint64 gericht_id, const QString& name);
    void setze_verkaufspreis(qint64 gericht_id, double verkaufspreis);
    void setze_mwst_satz(qint64 gericht_id, int mwst_satz);
    // A base recipe's batch. Throws std::invalid_argument (German) for an amount that is not
    // positive or a unit not in ERGIBT_EINHEITEN.
    void setze_ergibt(qint64 gericht_id, double menge, const QString& einheit);

    qint64 zeile_anlegen(qint64 gericht_id, qint64 zutat_id, double menge = 0,
                         const QString& einheit = QString());
    // A line of `gericht_id` using the base recipe; throws Kreisfehler where that would
    // close a circle, std::invalid_argument (German) where it is no base recipe or is gone,
    // and writes nothing then.
    qint64 grundrezept_zeile_anlegen(qint64 gericht_id, qint64 grundrezept_id, double menge = 0,
                                     const QString& einheit = QString());
    void setze_menge(qint64 zeile_id, double menge);
    // Throws std::invalid_argument (German) for a unit not in ZEILENEINHEITEN; whether it
    // converts into the unit of what the line uses is the caller's to check.
    void setze_einheit(qint64 zeile_id, const QString& einheit);
    // What the line uses, keeping its quantity and unit. Returns the line's id, which is a
    // new one where it changes between an ingredient and a base recipe. Each throws what
    // the adding of such a line throws.
    qint64 setze_zutat(qint64 zeile_id, qint64 zutat_id);
    qint64 setze_grundrezept(qint64 zeile_id, qint64 grundrezept_id);
    void zeile_entfernen(qint64 zeile_id);
    // The lines of each of `rezepte` replaced by those of `zeilen` naming it (their ids are
    // not read), in one savepoint, with one check for circles at the end: throws Kreisfehler
    // where the recipes would then use each other in a circle, std::invalid_argument for a
    // unit not in ZEILENEINHEITEN, and writes nothing then. For many recipes at once.
    void ersetze_zeilen(const std::vector<qint64>& rezepte, const std::vector<Rezeptzeile>& zeilen);

private:
    void pruefe_kreis(qint64 gericht_id, qint64 grundrezept_id) const;
    Rezepturen grundrezept_verwendungen() const;

    Verbindung& con;
};

} // namespace zelvo
