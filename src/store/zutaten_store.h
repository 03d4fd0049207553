#pragma once

#include "datensaetze.h"

#include <QString>
#include <optional>
#include <vector>

namespace SQLite {
class Database;
}

namespace zelvo {

// The text columns of an ingredient that are edited as they are typed.
enum class Zutatenfeld { Name, Einheit, Lieferant };

// Writes an ingredient's price and nothing else; every price change of the application
// goes through here, so that whatever must accompany a price change has one place.
// True when the ingredient exists (and so took the price).
bool schreibe_preis(SQLite::Database& con, qint64 zutat_id, double preis);

// The ingredients in the table `zutat`. Holds nothing but the connection: every call
// reads or writes the file at once.
class ZutatenStore final {
public:
    explicit ZutatenStore(SQLite::Database& con)
        : con(con) {}

    // Every ingredient, ordered by name.
    std::vector<Zutat> alle() const;
    // The first ingredient by name, if there is one.
    std::optional<qint64> erste_id() const;

    // A new ingredient; its price goes through schreibe_preis. Returns its id.
    qint64 anlegen(const QString& name, const QString& einheit, double preis = 0,
                   const QString& lieferant = QString());
    void aendere(qint64 id, Zutatenfeld feld, const QString& text);
    bool setze_preis(qint64 id, double preis) { return schreibe_preis(con, id, preis); }
    // The recipe lines that use it, in every dish, go with it.
    void entfernen(qint64 id);

private:
    SQLite::Database& con;
};

} // namespace zelvo
