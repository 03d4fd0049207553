#pragma once

// Reading columns the same way in every store; private to the store library.

#include "datensaetze.h"
#include "kennzeichnung.h"

#include "anweisung.h"

#include <QString>
#include <cstdint>
#include <string>

namespace zelvo::spalten {

inline QString text(const Spaltenwert& spalte) {
    return spalte.text();
}

inline QString text(Anweisung& abfrage, const char* name) {
    return abfrage.spalte(name).text();
}

// The columns of `zutat` that make a Zutat, in the order zutat_aus reads them; a query
// selecting them from `zutat z` gives each ingredient as every store reads it.
inline constexpr const char* ZUTAT_SPALTEN =
    "z.id, z.name, z.einheit, z.preis_pro_einheit, z.lieferant, z.ausbeute, "
    "COALESCE(z.stueckgewicht, 0), z.allergene, z.zusatzstoffe";

// Stored allergens and additives that no longer read (written by hand into the file) count
// as none rather than failing the whole list.
inline Zutat zutat_aus(Anweisung& abfrage) {
    Zutat z;
    z.id = abfrage.spalte(0).ganzzahl();
    z.name = text(abfrage.spalte(1));
    z.einheit = text(abfrage.spalte(2));
    z.preis_pro_einheit = abfrage.spalte(3).kommazahl();
    z.lieferant = text(abfrage.spalte(4));
    z.ausbeute = abfrage.spalte(5).kommazahl();
    z.stueckgewicht = abfrage.spalte(6).kommazahl();
    z.kennzeichen.allergene = lies_allergene(text(abfrage.spalte(7))).value_or(0);
    z.kennzeichen.zusatzstoffe = lies_zusatzstoffe(text(abfrage.spalte(8))).value_or(0);
    return z;
}

// qint64 is long long, the stores' own integers are int64_t, which is long here.
inline std::int64_t id(qint64 wert) {
    return static_cast<std::int64_t>(wert);
}

// A savepoint: nested inside a caller's transaction, or a transaction of its own outside
// one. Unless released, what was written since is rolled back and the savepoint released,
// so that no transaction stays open behind a failure.
class Sicherungspunkt final {
public:
    Sicherungspunkt(Verbindung& con, const char* name)
        : con(con)
        , name(name) {
        fuehre_aus(con, "SAVEPOINT " + this->name);
    }
    ~Sicherungspunkt() {
        if (freigegeben)
            return;
        try {
            fuehre_aus(con, "ROLLBACK TO SAVEPOINT " + name);
            fuehre_aus(con, "RELEASE SAVEPOINT " + name);
        } catch (...) {
            // Nothing more can be done; the failure that led here is on its way already.
        }
    }
    Sicherungspunkt(const Sicherungspunkt&) = delete;
    Sicherungspunkt& operator=(const Sicherungspunkt&) = delete;

    void freigeben() {
        fuehre_aus(con, "RELEASE SAVEPOINT " + name);
        freigegeben = true;
    }

private:
    Verbindung& con;
    const std::string name;
    bool freigegeben = false;
};

} // namespace zelvo::spalten
