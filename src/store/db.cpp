#include "db.h"

#include "anweisung.h"
#include "motor.h"
#include "serverziel.h"
#include "transaktion.h"
#include "zutaten_store.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStorageInfo>
#include <QSysInfo>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>
#include <stdexcept>
#include <string>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <sys/types.h>
#endif

namespace zelvo {

const QString DATENORDNER = QDir(QDir::homePath()).filePath(QStringLiteral("Documents/Zelvo"));
const QString DB_PATH = QDir(DATENORDNER).filePath(QStringLiteral("zelvo.sqlite3"));

const char* const SCHEMA = R"sql(
CREATE TABLE IF NOT EXISTS zutat (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    einheit TEXT NOT NULL DEFAULT 'kg',
    preis_pro_einheit REAL NOT NULL DEFAULT 0, -- Euro netto je Einheit
    lieferant TEXT NOT NULL DEFAULT '',
    aktualisiert_am TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE TABLE IF NOT EXISTS gericht (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    verkaufspreis REAL NOT NULL DEFAULT 0, -- Euro brutto (Menükarte)
    mwst_satz INTEGER NOT NULL DEFAULT 19, -- 7 oder 19
    aktualisiert_am TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE TABLE IF NOT EXISTS rezeptzeile (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    gericht_id INTEGER NOT NULL REFERENCES gericht(id) ON DELETE CASCADE,
    zutat_id INTEGER NOT NULL REFERENCES zutat(id) ON DELETE CASCADE,
    menge REAL NOT NULL DEFAULT 0 -- in Einheit der Zutat
);
CREATE INDEX IF NOT EXISTS idx_rezeptzeile_gericht ON rezeptzeile(gericht_id);
)sql";

Verbindung connect(const QString& datenbankpfad) {
    const QString ordner = QFileInfo(datenbankpfad).absolutePath();
    if (!QDir().mkpath(ordner))
        throw std::runtime_error("Ordner kann nicht angelegt werden: " + ordner.toStdString());
    SQLite::Database con(datenbankpfad.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE,
                         5000);
    // A per-connection setting, not stored in the file; it must precede every other statement.
    con.exec("PRAGMA foreign_keys = ON");
    // Up to 64 MB of pages kept in memory (only as many as are read), so that a kitchen of
    // tens of thousands of ingredients and lines is read and imported without the same pages
    // being read from the file again and again; SQLite's default is 2 MB.
    con.exec("PRAGMA cache_size = -65536");
    return Verbindung(sqlite_motor(std::move(con)));
}

namespace {

// Additions to the file after the first version, each brought in once, in order; the file
// counts how many it has in PRAGMA user_version. Additive only: the tables above stay as
// they are, so an older build can still open the file.
constexpr const char* ERWEITERUNGEN[] = {
    // 1: every price an ingredient has had. The prices the ingredients have now are
    // their first entries.
    R"sql(
CREATE TABLE IF NOT EXISTS preis_historie (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    zutat_id INTEGER NOT NULL REFERENCES zutat(id) ON DELETE CASCADE,
    preis REAL NOT NULL,
    einheit TEXT NOT NULL,
    quelle TEXT NOT NULL,
    beleg TEXT NOT NULL DEFAULT '',
    lieferant TEXT NOT NULL DEFAULT '',
    geaendert_am TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_preis_historie_zutat ON preis_historie(zutat_id, id);
INSERT INTO preis_historie (zutat_id, preis, einheit, quelle, lieferant, geaendert_am)
    SELECT id, preis_pro_einheit, einheit, 'Bestand', lieferant, aktualisiert_am FROM zutat;
)sql",
    // 2: how the positions of invoices were assigned to ingredients, by their normalised
    // name and the supplier the document names ('' for none); the last assignment wins.
    R"sql(
CREATE TABLE IF NOT EXISTS zuordnung (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    lieferant TEXT NOT NULL DEFAULT '',
    zutat_id INTEGER NOT NULL REFERENCES zutat(id) ON DELETE CASCADE,
    zugeordnet_am TEXT NOT NULL DEFAULT (datetime('now')),
    UNIQUE (name, lieferant)
);
CREATE INDEX IF NOT EXISTS idx_zuordnung_zutat ON zuordnung(zutat_id);
)sql",
    // 3: every list of ingredients is in name order; with the index SQLite reads them in
    // that order instead of sorting the whole table for each list.
    R"sql(
CREATE INDEX IF NOT EXISTS idx_zutat_name ON zutat(name);
)sql",
    // 4: what a kitchen needs to cost real dishes. An ingredient's usable share, its
    // weight a piece, its allergens and additives; base recipes (a dish with a batch
    // yield, 'kg', 'l' or 'Portion', and no price); a line's unit ('' for the unit of what
    // it uses); and the lines that use a base recipe, which have no ingredient and so
    // live in a table of their own.
    R"sql(
ALTER TABLE zutat ADD COLUMN ausbeute REAL NOT NULL DEFAULT 100; -- nutzbarer Anteil in Prozent
ALTER TABLE zutat ADD COLUMN stueckgewicht REAL; -- kg je Stück, NULL für keines
ALTER TABLE zutat ADD COLUMN allergene TEXT NOT NULL DEFAULT ''; -- "A, C, G"
ALTER TABLE zutat ADD COLUMN zusatzstoffe TEXT NOT NULL DEFAULT ''; -- "1, 5"
ALTER TABLE gericht ADD COLUMN ergibt_menge REAL NOT NULL DEFAULT 0;
ALTER TABLE gericht ADD COLUMN ergibt_einheit TEXT NOT NULL DEFAULT ''; -- '' für ein Gericht
ALTER TABLE rezeptzeile ADD COLUMN einheit TEXT NOT NULL DEFAULT '';
CREATE TABLE IF NOT EXISTS rezeptzeile_grundrezept (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    gericht_id INTEGER NOT NULL REFERENCES gericht(id) ON DELETE CASCADE,
    grundrezept_id INTEGER NOT NULL REFERENCES gericht(id) ON DELETE CASCADE,
    menge REAL NOT NULL DEFAULT 0,
    einheit TEXT NOT NULL DEFAULT ''
);
CREATE INDEX IF NOT EXISTS idx_rezeptzeile_grundrezept_gericht
    ON rezeptzeile_grundrezept(gericht_id);
CREATE INDEX IF NOT EXISTS idx_rezeptzeile_grundrezept_verwendet
    ON rezeptzeile_grundrezept(grundrezept_id);
CREATE INDEX IF NOT EXISTS idx_rezeptzeile_zutat ON rezeptzeile(zutat_id);
)sql",
    // 5: every document a take-over kept, once per file (by its SHA-256), with its path
    // below the folder of documents; each take-over of it, with the positions as the
    // document gave them and the prices as they were taken; a price's history entry leads
    // back to its document. The date is the document's own, else the day it was taken.
    R"sql(
CREATE TABLE IF NOT EXISTS archivbeleg (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    sha256 TEXT NOT NULL UNIQUE,
    datei TEXT NOT NULL UNIQUE, -- "JJJJ/MM/Name" unter dem Belegordner
    originalname TEXT NOT NULL DEFAULT '', -- '' für eingefügten Text
    groesse INTEGER NOT NULL,
    art TEXT NOT NULL, -- 'E-Rechnung', 'PDF', 'Bild', 'Text'
    lieferant TEXT NOT NULL DEFAULT '',
    nummer TEXT NOT NULL DEFAULT '',
    belegdatum TEXT NOT NULL, -- JJJJ-MM-TT
    abgelegt_am TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_archivbeleg_nummer ON archivbeleg(lieferant, nummer);
CREATE INDEX IF NOT EXISTS idx_archivbeleg_datum ON archivbeleg(belegdatum);
CREATE TABLE IF NOT EXISTS beleguebernahme (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    beleg_id INTEGER NOT NULL REFERENCES archivbeleg(id) ON DELETE CASCADE,
    uebernommen_am TEXT NOT NULL DEFAULT (datetime('now')),
    zurueckgenommen_am TEXT -- NULL, solange sie gilt
);
CREATE INDEX IF NOT EXISTS idx_beleguebernahme_beleg ON beleguebernahme(beleg_id);
CREATE TABLE IF NOT EXISTS belegposition (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    uebernahme_id INTEGER NOT NULL REFERENCES beleguebernahme(id) ON DELETE CASCADE,
    rohtext TEXT NOT NULL DEFAULT '',
    name TEXT NOT NULL,
    einheit TEXT, -- NULL, wo der Beleg keine nennt
    menge REAL,
    einzelpreis REAL NOT NULL,
    artikelnummer TEXT NOT NULL DEFAULT ''
);
CREATE INDEX IF NOT EXISTS idx_belegposition_uebernahme ON belegposition(uebernahme_id);
CREATE TABLE IF NOT EXISTS belegpreis (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    uebernahme_id INTEGER NOT NULL REFERENCES beleguebernahme(id) ON DELETE CASCADE,
    zutat_id INTEGER REFERENCES zutat(id) ON DELETE SET NULL,
    zutat TEXT NOT NULL, -- ihr Name bei der Übernahme
    einheit TEXT NOT NULL,
    preis REAL NOT NULL,
    preiseintrag_id INTEGER REFERENCES preis_historie(id) ON DELETE SET NULL,
    neu INTEGER NOT NULL DEFAULT 0 -- 1: die Zutat wurde dabei angelegt
);
CREATE INDEX IF NOT EXISTS idx_belegpreis_uebernahme ON belegpreis(uebernahme_id);
CREATE INDEX IF NOT EXISTS idx_belegpreis_eintrag ON belegpreis(preiseintrag_id);
)sql",
    // 6: what a pack of a supplier's article holds in the unit of its ingredient (NULL where
    // the row needed none), the date of the document a price came from ('' for none), so
    // that an older invoice is told from a newer one whenever it is read, and the VAT
    // numbers and IBANs by which a supplier is known again whatever its letterhead says.
    R"sql(
ALTER TABLE zuordnung ADD COLUMN faktor REAL; -- Einheiten der Zutat je Gebinde
ALTER TABLE preis_historie ADD COLUMN belegdatum TEXT NOT NULL DEFAULT ''; -- JJJJ-MM-TT
CREATE TABLE IF NOT EXISTS lieferant_kennung (
    kennung TEXT PRIMARY KEY, -- USt-IdNr. oder IBAN, ohne Leerzeichen
    lieferant TEXT NOT NULL
);
)sql",
};

} // namespace

const int SCHEMA_VERSION = static_cast<int>(std::size(ERWEITERUNGEN));

void ensure_schema(Verbindung& con) {
    if (con.art() == Datenbankart::Server) {
        richte_server_ein(con);
        return;
    }
    Schreibtransaktion tx(con);
    fuehre_aus(con, SCHEMA);
    const auto version = static_cast<int>(erste_zahl(con, "PRAGMA user_version"));
    for (int v = version; v < SCHEMA_VERSION; ++v)
        fuehre_aus(con, ERWEITERUNGEN[v]);
    if (version < SCHEMA_VERSION)
        fuehre_aus(con, "PRAGMA user_version = " + std::to_string(SCHEMA_VERSION));
    tx.commit();
}

void seed_if_empty(Verbindung& con) {
    // Counted inside the write transaction: two copies starting together on a new file
    // would otherwise both see no ingredient and both seed.
    Schreibtransaktion tx(con);
    if (erste_zahl(con, "SELECT COUNT(*) FROM zutat") > 0)
        return;

    struct Zutat {
        const char* name;
        const char* einheit;
        double preis;
        const char* lieferant;
        const char* allergene;
    };
    static const Zutat zutaten[] = {
        {"Rinderhack", "kg", 8.9, "Metzgerei Bauer", ""},
        {"Burger-Bun", "Stück", 0.35, "Bäckerei Wolf", "A, F, N"},
        {"Cheddar", "kg", 11.5, "Großmarkt", "G"},
        {"Pommes (TK)", "kg", 2.2, "Großmarkt", ""},
        {"Salat", "kg", 3.8, "Großmarkt", ""},
    };
    struct Zeile {
        int zutat; // index into zutaten
        double menge;
    };
    static const Zeile zeilen[] = {{0, 0.18}, {1, 1.0}, {2, 0.03}, {4, 0.02}};

    std::int64_t ids[std::size(zutaten)];
    Anweisung insert_zutat(
        con, "INSERT INTO zutat(name, einheit, preis_pro_einheit, lieferant, allergene) "
             "VALUES (?,?,?,?,?) RETURNING id");
    for (std::size_t i = 0; i < std::size(zutaten); ++i) {
        insert_zutat.binde(1, zutaten[i].name);
        insert_zutat.binde(2, zutaten[i].einheit);
        insert_zutat.binde(3, zutaten[i].preis);
        insert_zutat.binde(4, zutaten[i].lieferant);
        insert_zutat.binde(5, zutaten[i].allergene);
        ids[i] = insert_zutat.neue_id();
        insert_zutat.zuruecksetzen();
        schreibe_preis(con, ids[i], zutaten[i].preis, {Preisquelle::Beispiel, {}, {}, {}});
    }

    Anweisung insert_gericht(
        con, "INSERT INTO gericht(name, verkaufspreis, mwst_satz) VALUES (?,?,?) RETURNING id");
    insert_gericht.binde(1, "Cheeseburger");
    insert_gericht.binde(2, 12.5);
    insert_gericht.binde(3, 19);
    const std::int64_t gericht_id = insert_gericht.neue_id();

    Anweisung insert_zeile(con,
                           "INSERT INTO rezeptzeile(gericht_id, zutat_id, menge) VALUES (?,?,?)");
    for (const Zeile& z : zeilen) {
        insert_zeile.binde(1, gericht_id);
        insert_zeile.binde(2, ids[z.zutat]);
        insert_zeile.binde(3, z.menge);
        insert_zeile.ausfuehren();
        insert_zeile.zuruecksetzen();
    }
    tx.commit();
}

namespace {

// SQLite takes an empty file for a new database; the application's file, once there, is
// never empty, so one that is has lost its contents (a full disk, a copy broken off) and
// must not be filled with the sample kitchen as if it were new.
const QString& nicht_leer(const QString& datenbankpfad) {
    const QFileInfo datei(datenbankpfad);
    if (datei.exists() && datei.isFile() && datei.size() == 0)
        throw SQLite::Exception("Die Datenbankdatei ist leer (0 Byte).", SQLITE_NOTADB);
    return datenbankpfad;
}

} // namespace

Datenbankverbindung::Datenbankverbindung(const QString& datenbankpfad)
    : verbindung(std::make_unique<Verbindung>(connect(nicht_leer(datenbankpfad)))) {
    ensure_schema(*verbindung);
    seed_if_empty(*verbindung);
}

Datenbankverbindung::Datenbankverbindung(const Serverziel& ziel, const QString& passwort)
    : verbindung(std::make_unique<Verbindung>(verbinde_server(ziel, passwort))) {
    ensure_schema(*verbindung);
}

Datenbankverbindung::~Datenbankverbindung() = default;

Verbindung verbinde_server(const Serverziel& ziel, const QString& passwort) {
    return Verbindung(postgresql_motor(verbindungstext(ziel, passwort)));
}

bool braucht_passwort(const std::exception& fehler) {
    const auto* server = dynamic_cast<const Serverfehler*>(&fehler);
    return server && (server->zustand() == "28P01" || server->zustand() == "28000");
}

namespace {

bool laeuft_noch(qint64 pid) {
#ifdef Q_OS_UNIX
    return !(::kill(static_cast<pid_t>(pid), 0) == -1 && errno == ESRCH);
#else
    Q_UNUSED(pid);
    return true;
#endif
}

// Whether a byte more can be written in `ordner`: tried, since only the disk knows.
bool speicher_voll(const QString& ordner) {
    QFile probe(QDir(ordner).filePath(QStringLiteral(".zelvo-platzprobe")));
    if (!probe.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QStorageInfo(ordner).bytesAvailable() <= 0;
    const bool geschrieben = probe.write("x", 1) == 1 && probe.flush();
    probe.close();
    probe.remove();
    return !geschrieben && QStorageInfo(ordner).bytesAvailable() <= 0;
}

} // namespace

Startsperre::Startsperre(const QString& datenbankpfad) {
    // The folder may not be there yet on a first start; connect() would make it anyway.
    QDir().mkpath(QFileInfo(datenbankpfad).absolutePath());
    auto sperre = std::make_unique<QLockFile>(datenbankpfad + QStringLiteral(".lock"));
    // Only a lock whose process is gone counts as stale: by its default, a lock older than
    // 30 s would be taken from a copy that has simply been running that long.
    sperre->setStaleLockTime(0);
    if (sperre->tryLock(0)) {
        datei = std::move(sperre);
        return;
    }
    vergeben = sperre->error() == QLockFile::LockFailedError;
    // Taking over the lock of a copy that is gone writes new files beside it; on a full
    // disk that fails, and the lock then looks held by a copy that does not run.
    qint64 pid = 0;
    QString rechner;
    QString programm;
    if (!vergeben || !sperre->getLockInfo(&pid, &rechner, &programm) ||
        rechner != QSysInfo::machineHostName() || pid <= 0 || laeuft_noch(pid))
        return;
    vergeben = false;
    const QString pfad = QDir::toNativeSeparators(datenbankpfad + QStringLiteral(".lock"));
    if (speicher_voll(QFileInfo(datenbankpfad).absolutePath()))
        grund = QStringLiteral("Der Speicherplatz ist voll: Zelvo kann die Sperrdatei %1 eines "
                               "beendeten Zelvo nicht ersetzen und startet nicht. Bitte Platz auf "
                               "dem Datenträger freigeben und Zelvo dann neu starten.")
                    .arg(pfad);
    else
        grund = QStringLiteral("Zelvo kann die Sperrdatei %1 eines beendeten Zelvo nicht "
                               "ersetzen und startet nicht. Bitte prüfen, ob ihr Ordner "
                               "beschreibbar ist, und Zelvo dann neu starten.")
                    .arg(pfad);
}

Startsperre::~Startsperre() = default;

Datenstand datenstand(Verbindung& con) {
    return con.motor().stand();
}

bool ist_schreibgeschuetzt(Verbindung& con) {
    return con.motor().schreibgeschuetzt();
}

Datenbankfehlerart fehlerart(const std::exception& fehler) {
    if (const auto* server = dynamic_cast<const Serverfehler*>(&fehler))
        return serverfehlerart(*server);
    const auto* sqlite = dynamic_cast<const SQLite::Exception*>(&fehler);
    if (!sqlite)
        return Datenbankfehlerart::KeinDatenbankfehler;
    // The primary code: an extended one (SQLITE_READONLY_DIRECTORY) carries it in its low byte.
    switch (sqlite->getErrorCode() & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Datenbankfehlerart::Gesperrt;
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return Datenbankfehlerart::Schreibgeschuetzt;
    case SQLITE_FULL:
        return Datenbankfehlerart::Voll;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return Datenbankfehlerart::Beschaedigt;
    case SQLITE_CANTOPEN:
        return Datenbankfehlerart::NichtZuOeffnen;
    case SQLITE_IOERR:
        return Datenbankfehlerart::EinAusgabe;
    default:
        return Datenbankfehlerart::Sonstiger;
    }
}

} // namespace zelvo
