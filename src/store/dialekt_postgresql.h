#pragma once

// Where PostgreSQL's words differ from SQLite's, in which the stores write their SQL; private
// to the store library (and its tests).

#include <string>
#include <string_view>

namespace zelvo::dialekt {

// A store's statement in PostgreSQL's words, and how many parameters it takes.
struct Uebersetzung {
    std::string sql;
    int parameterzahl = 0;
};

// Turns a statement written for SQLite into PostgreSQL's: "?" and "?N" become "$N" (a bare
// "?" taking the number after the highest so far, as SQLite counts), datetime('now') the same
// text in UTC, json_each(?) of a list of ids its rows as `value` bigint, and a bare number
// as a condition ("WHERE 1") a boolean. Quoted text and names stay as they are.
Uebersetzung uebersetze(std::string_view sqlite);

// What a statement does to a savepoint: SQLite's "SAVEPOINT x" opens a transaction of its
// own outside one and its "RELEASE x" commits it, where PostgreSQL refuses both outside a
// transaction; the motor does the same with BEGIN and COMMIT.
struct Sicherungspunktbefehl {
    enum Art { Keiner, Setzen, Freigeben, Zuruecksetzen } art = Keiner;
    std::string name;
};
Sicherungspunktbefehl lies_sicherungspunkt(std::string_view sql);

// The moment of a statement as SQLite's datetime('now') writes it: "2026-12-21 21:13:09", UTC.
extern const char* const JETZT;

// The whole schema of a kitchen on a server, as a file has it at SERVERSCHEMA_VERSION: the
// same tables, columns, defaults, keys and indexes in PostgreSQL's types, text compared by
// its bytes as SQLite does, and each table telling the channel "zelvo" when it changed.
inline constexpr int SERVERSCHEMA_VERSION = 6;
std::string serverschema();

// A server's schema of `version - 1` brought to `version` (for the file's additions past
// SERVERSCHEMA_VERSION); nullptr for one not known.
const char* servererweiterung(int version);

// The tables of a kitchen, and those among them whose rows have an id the server hands out.
inline constexpr const char* TABELLEN[] = {
    "zutat",       "gericht",         "rezeptzeile",   "preis_historie",
    "zuordnung",   "rezeptzeile_grundrezept",          "archivbeleg",
    "beleguebernahme", "belegposition", "belegpreis",  "lieferant_kennung"};
bool hat_ids(std::string_view tabelle);

// The channel the tables tell their changes on.
inline constexpr const char* KANAL = "zelvo";

} // namespace zelvo::dialekt
