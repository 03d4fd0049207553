#pragma once

// Reading columns the same way in every store; private to the store library.

#include "datensaetze.h"
#include "kennzeichnung.h"

#include <QString>
#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <cstdint>
#include <string>

namespace zelvo::spalten {

// The stored bytes as UTF-8, with their length, so that a name holding a NUL stays whole.
inline QString text(const SQLite::Column& spalte) {
    return QString::fromUtf8(static_cast<const char*>(spalte.getBlob()), spalte.getBytes());
}

inline QString text(SQLite::Statement& abfrage, const char* name) {
    return text(abfrage.getColumn(name));
}

// The columns of `zutat` that make a Zutat, in the order zutat_aus reads them; a query
// selecting them from `zutat z` gives each ingredient as every store reads it.
inline constexpr const char* ZUTAT_SPALTEN =
    "z.id, z.name, z.einheit, z.preis_pro_einheit, z.lieferant, z.ausbeute, "
    "COALESCE(z.stueckgewicht, 0), z.allergene, z.zusatzstoffe";

// Stored allergens and additives that no longer read (written by hand into the file) count
// as none rather than failing the whole list.
inline Zutat zutat_aus(SQLite::Statement& abfrage) {
    Zutat z;
    z.id = abfrage.getColumn(0).getInt64();
    z.name = text(abfrage.getColumn(1));
    z.einheit = text(abfrage.getColumn(2));
    z.preis_pro_einheit = abfrage.getColumn(3).getDouble();
    z.lieferant = text(abfrage.getColumn(4));
    z.ausbeute = abfrage.getColumn(5).getDouble();
    z.stueckgewicht = abfrage.getColumn(6).getDouble();
    z.kennzeichen.allergene = lies_allergene(text(abfrage.getColumn(7))).value_or(0);
    z.kennzeichen.zusatzstoffe = lies_zusatzstoffe(text(abfrage.getColumn(8))).value_or(0);
    return z;
}

// qint64 is long long, SQLite's binding takes int64_t, which is long here.
inline std::int64_t id(qint64 wert) {
    return static_cast<std::int64_t>(wert);
}

// A savepoint: nested inside a caller's transaction, or a transaction of its own outside
// one. Unless released, what was written since is rolled back and the savepoint released,
// so that no transaction stays open behind a failure (SQLiteCpp's own leaves it open).
class Sicherungspunkt final {
public:
    Sicherungspunkt(SQLite::Database& con, const char* name)
        : con(con)
        , name(name) {
        con.exec("SAVEPOINT " + this->name);
    }
    ~Sicherungspunkt() {
        if (freigegeben)
            return;
        try {
            con.exec("ROLLBACK TO SAVEPOINT " + name);
            con.exec("RELEASE SAVEPOINT " + name);
        } catch (...) {
            // Nothing more can be done; the failure that led here is on its way already.
        }
    }
    Sicherungspunkt(const Sicherungspunkt&) = delete;
    Sicherungspunkt& operator=(const Sicherungspunkt&) = delete;

    void freigeben() {
        con.exec("RELEASE SAVEPOINT " + name);
        freigegeben = true;
    }

private:
    SQLite::Database& con;
    const std::string name;
    bool freigegeben = false;
};

} // namespace zelvo::spalten
