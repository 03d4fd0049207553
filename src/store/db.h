#pragma once

#include "verbindung.h"

#include <QString>
#include <cstdint>
#include <exception>
#include <memory>

class QLockFile;

namespace zelvo {

// Fixed when the unit loads: the literal "Documents/Zelvo" below the user's home
// (HOME), not the platform's documents location.
extern const QString DATENORDNER;
extern const QString DB_PATH;
extern const char* const SCHEMA;
// How many additions to the first schema the file has once ensure_schema has run.
extern const int SCHEMA_VERSION;

// Opens (and creates) the database file, creating its folder with any missing parent,
// with foreign keys enforced and a 5 s wait for another instance's lock. Throws on
// failure. Tests pass a path of their own.
Verbindung connect(const QString& datenbankpfad = DB_PATH);

struct Serverziel;

// Opens a connection to a kitchen's database on a server. The password, where given, is
// used for this connection only; without one the server's client looks in ~/.pgpass and
// PGPASSWORD. Throws with the server's own reason where it cannot be reached.
Verbindung verbinde_server(const Serverziel& ziel, const QString& passwort = {});

// Whether a failure to connect was the server asking for a password that was not given, or
// refusing the one that was.
bool braucht_passwort(const std::exception& fehler);

// Creates what is missing of the schema and brings a file of an earlier version up to
// SCHEMA_VERSION, in one transaction.
void ensure_schema(Verbindung& con);

// Inserts the sample kitchen when the ingredient table is empty, as one transaction.
void seed_if_empty(Verbindung& con);

// The one connection of the running application: opened, with its schema in place and
// the sample kitchen of a first start, or a failure thrown. Lets the code above the store
// hold a connection without seeing the library behind it.
class Datenbankverbindung final {
public:
    explicit Datenbankverbindung(const QString& datenbankpfad = DB_PATH);
    // A kitchen on a server: its schema put in place where the database is empty. The
    // sample kitchen is for a first start on a file only; a server's empty database stays
    // empty, so that a kitchen can be moved into it.
    Datenbankverbindung(const Serverziel& ziel, const QString& passwort);
    ~Datenbankverbindung();
    Datenbankverbindung(const Datenbankverbindung&) = delete;
    Datenbankverbindung& operator=(const Datenbankverbindung&) = delete;

    Verbindung& con() const { return *verbindung; }

private:
    std::unique_ptr<Verbindung> verbindung;
};

// The lock file beside the database ("zelvo.sqlite3.lock") that the running application
// holds, so that a second start on the same file can tell and end instead of writing over
// the first one's changes. A lock left behind by a copy that crashed (its process is gone)
// is taken over. Where no lock file can be written (a read-only folder) nothing is held and
// the start goes on: nothing can be written there anyway.
class Startsperre final {
public:
    explicit Startsperre(const QString& datenbankpfad = DB_PATH);
    ~Startsperre();
    Startsperre(const Startsperre&) = delete;
    Startsperre& operator=(const Startsperre&) = delete;

    // True when another running copy holds the lock.
    bool laeuft_bereits() const { return vergeben; }
    // Why the lock was not taken though no running copy holds it: the lock of a copy that is
    // gone cannot be replaced, most often because the disk is full. A German sentence that
    // says what to do; empty otherwise.
    QString hindernis() const { return grund; }

private:
    std::unique_ptr<QLockFile> datei;
    bool vergeben = false;
    QString grund;
};

// Whether changes to the file cannot be written: a read-only file or folder, or a
// connection that takes no writes. Tried with a write that is rolled back; a lock held by
// another program (waited for as long as any statement) does not count.
bool ist_schreibgeschuetzt(Verbindung& con);

// Where the file's contents stand, as seen from one connection: the changes other
// connections committed to the file and the rows this one changed. Two equal marks taken
// on the same connection mean nothing was written in between; reading moves neither. A
// write rolled back still moves it, which only makes a reader read again.
struct Datenstand {
    std::int64_t fremd = 0;
    std::int64_t eigen = 0;
    friend bool operator==(const Datenstand&, const Datenstand&) = default;
};
Datenstand datenstand(Verbindung& con);

// What a failure of the store was, judged by the database's own code, so that the user can
// be told what to do. KeinDatenbankfehler for failures that did not come from a database.
// Konflikt: another workstation changed the same data at the same time, and trying again
// did not get past it; NichtErreichbar: the server cannot be reached or the connection to
// it broke.
enum class Datenbankfehlerart {
    Gesperrt,
    Schreibgeschuetzt,
    Voll,
    Beschaedigt,
    NichtZuOeffnen,
    EinAusgabe,
    Konflikt,
    NichtErreichbar,
    Sonstiger,
    KeinDatenbankfehler,
};
Datenbankfehlerart fehlerart(const std::exception& fehler);

} // namespace zelvo
