#pragma once

// A statement of the stores, on whichever database the connection leads to; private to the
// store library (and its tests).

#include "verbindung.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace zelvo {

class Motoranweisung;

// One column of the row a statement stands on.
class Spaltenwert final {
public:
    Spaltenwert(const Motoranweisung& anweisung, int stelle)
        : anweisung(anweisung)
        , stelle(stelle) {}

    bool ist_null() const;
    std::int64_t ganzzahl() const;
    double kommazahl() const;
    // The stored bytes as UTF-8, with their length, so that a name holding a NUL stays whole.
    QString text() const;
    std::string bytes() const;

private:
    const Motoranweisung& anweisung;
    int stelle;
};

// A statement with "?" for each parameter, numbered from 1 as they stand.
class Anweisung final {
public:
    Anweisung(Verbindung& con, const std::string& sql);
    ~Anweisung();
    Anweisung(const Anweisung&) = delete;
    Anweisung& operator=(const Anweisung&) = delete;

    void binde(int stelle, int wert);
    void binde(int stelle, long wert);
    void binde(int stelle, long long wert);
    void binde(int stelle, double wert);
    void binde(int stelle, const std::string& wert);
    void binde(int stelle, const char* wert);
    void binde(int stelle, const QString& wert);
    void binde(int stelle); // NULL

    // The next row of the result; false once there is none.
    bool schritt();
    // Runs a statement that gives no rows; how many rows it changed.
    int ausfuehren();
    // Runs an INSERT … RETURNING id; the id of the row it made.
    std::int64_t neue_id();
    // Ready to run again with other values.
    void zuruecksetzen();

    int spaltenzahl() const;
    Spaltenwert spalte(int stelle) const;
    Spaltenwert spalte(const char* name) const;

private:
    std::unique_ptr<Motoranweisung> anweisung;
};

// While it lives, the statements that give no rows are sent to a server without waiting for
// each answer, so that a take-over of many rows costs a few waits rather than one per
// statement. Their failures show at the next query or at the end; the counts of rows they
// changed read 0. Meant inside a transaction, which such a failure then rolls back.
class Sammelbetrieb final {
public:
    explicit Sammelbetrieb(Verbindung& con);
    ~Sammelbetrieb() noexcept(false);
    Sammelbetrieb(const Sammelbetrieb&) = delete;
    Sammelbetrieb& operator=(const Sammelbetrieb&) = delete;

    // Waits for every answer outstanding; throws the first failure.
    void beenden();

private:
    Verbindung& con;
    bool offen = true;
};

// Runs statements without parameters (several in one text where the database allows it).
void fuehre_aus(Verbindung& con, const std::string& sql);

// The first column of the first row of a query without parameters.
std::int64_t erste_zahl(Verbindung& con, const std::string& sql);

} // namespace zelvo
