#pragma once

// What one kind of database must do for the stores; private to the store library. The
// stores write their SQL once, in SQLite's words with "?" for each parameter; a motor for
// another kind turns it into its own the first time it sees it.

#include "db.h"
#include "transaktion.h"
#include "verbindung.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace SQLite {
class Database;
}

namespace zelvo {

using Parameter = std::variant<std::monostate, std::int64_t, double, std::string>;

// A prepared statement of one motor, with the row it stands on.
class Motoranweisung {
public:
    virtual ~Motoranweisung() = default;
    virtual void binde(int stelle, Parameter wert) = 0;
    // The next row of the result; false once there is none.
    virtual bool schritt() = 0;
    // Runs a statement that gives no rows; how many rows it changed.
    virtual int ausfuehren() = 0;
    // Ready to run again, with the values bound so far kept.
    virtual void zuruecksetzen() = 0;
    virtual int spaltenzahl() const = 0;
    // -1 for a name the result has no column of.
    virtual int spalte_nach_name(std::string_view name) const = 0;
    virtual bool ist_null(int spalte) const = 0;
    virtual std::int64_t ganzzahl(int spalte) const = 0;
    virtual double kommazahl(int spalte) const = 0;
    // The stored bytes, valid until the row moves.
    virtual std::string_view bytes(int spalte) const = 0;
};

class Motor {
public:
    virtual ~Motor() = default;
    virtual Datenbankart art() const = 0;
    virtual std::unique_ptr<Motoranweisung> bereite(const std::string& sql) = 0;
    // Statements without parameters, several in one text where the motor allows it.
    virtual void ausfuehren(const std::string& sql) = 0;
    virtual void beginne(Transaktionsart art) = 0;
    virtual void bestaetige() = 0;
    virtual void verwirf() = 0;
    virtual Datenstand stand() = 0;
    virtual bool schreibgeschuetzt() = 0;
    // The file behind a connection to one, else nullptr.
    virtual SQLite::Database* datei() { return nullptr; }

    // What other workstations changed: a socket that becomes readable when the server
    // has told of a change (-1 where nothing is ever told), and the names of the tables
    // changed since last asked, each once, own changes left out. Never blocks.
    virtual int meldungssocket() const { return -1; }
    virtual std::vector<std::string> neue_meldungen() { return {}; }

    // After rows were copied in with their ids given, the next id a table hands out must
    // lie above them; a file's tables see to that themselves.
    virtual void ids_nachfuehren(const std::string& tabelle) { (void)tabelle; }

    // From sammeln_beginnen to sammeln_beenden, statements that give no rows are sent on
    // without waiting for their answers (ausfuehren() then counts 0 rows); a query in
    // between, and the end, first wait for every answer outstanding and throw the first
    // failure among them. For a file, where nothing is waited for, both do nothing.
    virtual void sammeln_beginnen() {}
    virtual void sammeln_beenden() {}

    // How many times this connection has waited for the database's answer, for the
    // measurement of a take-over; 0 where each statement is a call into the same process.
    virtual std::int64_t rundreisen() const { return 0; }
};

std::unique_ptr<Motor> sqlite_motor(SQLite::Database datenbank);

// A connection to a PostgreSQL server, by a libpq connection string; throws a Serverfehler
// with the server's reason where it cannot be reached ("28P01" where it wants a password
// that was not given or was wrong).
std::unique_ptr<Motor> postgresql_motor(const std::string& verbindungstext);

// The libpq connection string for a server, its values quoted; the password only where one
// is given (else libpq looks in ~/.pgpass and PGPASSWORD).
struct Serverziel;
std::string verbindungstext(const Serverziel& ziel, const QString& passwort);

// A failure a server reported, with the SQLSTATE it gave ("40001"); "08000" and its kin
// where the server could not be reached or the connection broke.
class Serverfehler : public std::runtime_error {
public:
    Serverfehler(std::string zustand, const std::string& text)
        : std::runtime_error(text)
        , code(std::move(zustand)) {}
    const std::string& zustand() const { return code; }

private:
    std::string code;
};

// What a server's failure means for the user, by its SQLSTATE.
Datenbankfehlerart serverfehlerart(const Serverfehler& fehler);

// Creates the schema on a server's empty database, or brings one of an earlier version up
// to date, in one transaction.
void richte_server_ein(Verbindung& con);

} // namespace zelvo
