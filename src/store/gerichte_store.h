#pragma once

#include "datensaetze.h"

#include <QString>
#include <optional>
#include <vector>

namespace SQLite {
class Database;
}

namespace zelvo {

// The dishes in `gericht` and their recipe lines in `rezeptzeile`. Holds nothing but the
// connection: every call reads or writes the file at once.
class GerichteStore final {
public:
    explicit GerichteStore(SQLite::Database& con)
        : con(con) {}

    // Every dish's head, ordered by name.
    std::vector<GerichtKopf> alle() const;
    std::optional<GerichtKopf> kopf(qint64 gericht_id) const;
    // Its recipe lines with their ingredients' prices, ordered by the ingredients' names.
    std::vector<Rezeptzeile> zeilen(qint64 gericht_id) const;
    // Every recipe line of every dish, grouped by dish, for figures across the kitchen.
    std::vector<Rezeptzeile> alle_zeilen() const;
    // The dishes with a recipe line of this ingredient, ordered by name.
    std::vector<GerichtKopf> mit_zutat(qint64 zutat_id) const;

    qint64 anlegen(const QString& name, double verkaufspreis = 0);
    // A copy named `name` with the same price, rate and recipe lines, in one transaction;
    // returns its id.
    qint64 duplizieren(qint64 gericht_id, const QString& name);
    // Its recipe lines go with it.
    void entfernen(qint64 gericht_id);
    // Writes the whole head as given. Not for an edit of one field: what the head held when
    // it was read may have been changed by another copy since.
    void speichere_kopf(const GerichtKopf& kopf);
    // Each writes its one field of the head and nothing else, so that a change another copy
    // of the program made to another field in the meantime stays.
    void setze_name(qint64 gericht_id, const QString& name);
    void setze_verkaufspreis(qint64 gericht_id, double verkaufspreis);
    void setze_mwst_satz(qint64 gericht_id, int mwst_satz);

    qint64 zeile_anlegen(qint64 gericht_id, qint64 zutat_id, double menge = 0);
    void setze_menge(qint64 zeile_id, double menge);
    void setze_zutat(qint64 zeile_id, qint64 zutat_id);
    void zeile_entfernen(qint64 zeile_id);

private:
    SQLite::Database& con;
};

} // namespace zelvo
