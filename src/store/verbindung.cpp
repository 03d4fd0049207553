/*
 * Puts one set of calls in front of whichever Motor a Verbindung owns, so the stores need not know
 * the kind of database. An Anweisung is prepared by that Motor, bound, then stepped or executed,
 * and reset before it is used again. A Spaltenwert only pairs a statement with a column position
 * and fetches the value when asked. Sammelbetrieb brackets a run of statements whose failures may
 * only come out when it ends.
 */
#include "verbindung.h"

#include "anweisung.h"
#include "motor.h"

#include <exception>
#include <stdexcept>

namespace zelvo {

Verbindung::Verbindung(std::unique_ptr<Motor> motor)
    : antrieb(std::move(motor)) {}
// Defaulted here and not in the header, where Motor is only declared: destroying the unique_ptr
// needs the complete type from motor.h.
Verbindung::Verbindung(Verbindung&&) noexcept = default;
Verbindung& Verbindung::operator=(Verbindung&&) noexcept = default;
Verbindung::~Verbindung() = default;

Datenbankart Verbindung::art() const {
    return antrieb->art();
}

bool Spaltenwert::ist_null() const {
    return anweisung.ist_null(stelle);
}
std::int64_t Spaltenwert::ganzzahl() const {
    return anweisung.ganzzahl(stelle);
}
double Spaltenwert::kommazahl() const {
    return anweisung.kommazahl(stelle);
}
QString Spaltenwert::text() const {
    const std::string_view b = anweisung.bytes(stelle);
    return QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size()));
}
// Copies out of the statement's view, so the result does not depend on the statement's next step.
std::string Spaltenwert::bytes() const {
    return std::string(anweisung.bytes(stelle));
}

Anweisung::Anweisung(Verbindung& con, const std::string& sql)
    : anweisung(con.motor().bereite(sql)) {}
Anweisung::~Anweisung() = default;

// int, long and long long each have an overload, because a call with a type lacking one would be
// ambiguous between the other integers and double.
void Anweisung::binde(int stelle, int wert) {
    anweisung->binde(stelle, static_cast<std::int64_t>(wert));
}
void Anweisung::binde(int stelle, long wert) {
    anweisung->binde(stelle, static_cast<std::int64_t>(wert));
}
void Anweisung::binde(int stelle, long long wert) {
    anweisung->binde(stelle, static_cast<std::int64_t>(wert));
}
void Anweisung::binde(int stelle, double wert) {
    anweisung->binde(stelle, wert);
}
void Anweisung::binde(int stelle, const std::string& wert) {
    anweisung->binde(stelle, wert);
}
void Anweisung::binde(int stelle, const char* wert) {
    anweisung->binde(stelle, std::string(wert));
}
void Anweisung::binde(int stelle, const QString& wert) {
    anweisung->binde(stelle, wert.toStdString());
}
// Without a value the parameter becomes NULL, passed on as std::monostate.
void Anweisung::binde(int stelle) {
    anweisung->binde(stelle, std::monostate{});
}

bool Anweisung::schritt() {
    return anweisung->schritt();
}
int Anweisung::ausfuehren() {
    return anweisung->ausfuehren();
}
// Needs a statement that returns the id as its first column, such as INSERT ... RETURNING id. No
// row at all counts as a failure.
std::int64_t Anweisung::neue_id() {
    if (!anweisung->schritt())
        throw std::runtime_error("Die Zeile wurde nicht angelegt.");
    const std::int64_t id = anweisung->ganzzahl(0);
    // Run to its end, so that the statement is finished before the next one.
    while (anweisung->schritt()) {
    }
    return id;
}
void Anweisung::zuruecksetzen() {
    anweisung->zuruecksetzen();
}
int Anweisung::spaltenzahl() const {
    return anweisung->spaltenzahl();
}
Spaltenwert Anweisung::spalte(int stelle) const {
    return Spaltenwert(*anweisung, stelle);
}
// Looks the name up on each call; an unknown name throws instead of reading some other column.
Spaltenwert Anweisung::spalte(const char* name) const {
    const int stelle = anweisung->spalte_nach_name(name);
    if (stelle < 0)
        throw std::out_of_range(std::string("Keine Spaltenwert ") + name);
    return Spaltenwert(*anweisung, stelle);
}

Sammelbetrieb::Sammelbetrieb(Verbindung& con)
    : con(con) {
    con.motor().sammeln_beginnen();
}

// Destructors are noexcept by default, and a failure thrown from the last line would then end the
// program; hence noexcept(false).
Sammelbetrieb::~Sammelbetrieb() noexcept(false) {
    if (!offen)
        return;
    offen = false;
    // Left by a failure on its way: the answers are collected, their own failure would
    // only hide the first one. Otherwise a failure among them must be told.
    if (std::uncaught_exceptions() > 0) {
        try {
            con.motor().sammeln_beenden();
        } catch (...) {
        }
        return;
    }
    con.motor().sammeln_beenden();
}

// The flag is cleared first: if collecting throws, the destructor must not collect a second time.
void Sammelbetrieb::beenden() {
    offen = false;
    con.motor().sammeln_beenden();
}

void fuehre_aus(Verbindung& con, const std::string& sql) {
    con.motor().ausfuehren(sql);
}

// Reads only the first column of the first row, which suits queries such as SELECT COUNT(*).
std::int64_t erste_zahl(Verbindung& con, const std::string& sql) {
    Anweisung abfrage(con, sql);
    if (!abfrage.schritt())
        throw std::runtime_error("Die Abfrage gab keine Zeile: " + sql);
    return abfrage.spalte(0).ganzzahl();
}

} // namespace zelvo
