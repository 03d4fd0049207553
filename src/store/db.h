#pragma once

#include <QString>
#include <memory>

namespace SQLite {
class Database;
}

namespace zelvo {

// Fixed when the unit loads: the literal "Documents/Zelvo" below the user's home
// (HOME), not the platform's documents location.
extern const QString APP_DIR;
extern const QString DB_PATH;
extern const char* const SCHEMA;
// How many additions to the first schema the file has once ensure_schema has run.
extern const int SCHEMA_VERSION;

// Opens (and creates) the database file, creating its folder with any missing parent,
// with foreign keys enforced and a 5 s wait for another instance's lock. Throws on
// failure. Tests pass a path of their own.
SQLite::Database connect(const QString& db_path = DB_PATH);

// Creates what is missing of the schema and brings a file of an earlier version up to
// SCHEMA_VERSION, in one transaction.
void ensure_schema(SQLite::Database& con);

// Inserts the sample kitchen when the ingredient table is empty, as one transaction.
void seed_if_empty(SQLite::Database& con);

// The one connection of the running application: opened, with its schema in place and
// the sample kitchen of a first start, or a failure thrown. Lets the code above the store
// hold a connection without seeing the library behind it.
class Datenbankverbindung final {
public:
    explicit Datenbankverbindung(const QString& db_path = DB_PATH);
    ~Datenbankverbindung();
    Datenbankverbindung(const Datenbankverbindung&) = delete;
    Datenbankverbindung& operator=(const Datenbankverbindung&) = delete;

    SQLite::Database& con() const { return *verbindung; }

private:
    std::unique_ptr<SQLite::Database> verbindung;
};

} // namespace zelvo
