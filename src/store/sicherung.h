#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <optional>
#include <vector>

namespace zelvo {
class Verbindung;
}

namespace zelvo {

// How many daily snapshots the backup leaves in the folder.
inline constexpr int SICHERUNGEN_BEHALTEN = 14;
// How long a state kept before a restore stays besides them: as many days by the clock,
// and as many daily snapshots written after it.
inline constexpr int VORHER_BEHALTEN_TAGE = 30;

// One snapshot in the backup folder, known by its file name: "zelvo-JJJJ-MM-TT.sqlite3"
// for the daily one, "zelvo-JJJJ-MM-TT-hhmmss.sqlite3" for the state kept before a restore.
struct Sicherung {
    QString pfad;
    QDate datum;
    // Only for the state kept before a restore.
    std::optional<QTime> uhrzeit;
};

// The folder "Sicherungen" beside the database file: ~/Documents/Zelvo/Sicherungen for
// ~/Documents/Zelvo/zelvo.sqlite3.
QString sicherungsordner(const QString& datenbankpfad);
// The same for the file the connection has open; throws for a database in memory.
QString sicherungsordner(Verbindung& con);

// The snapshots in `ordner`, the last written first (by the folder's record of the order
// of writing, whatever dates the names bear; those it does not know after them, newest
// date first); files of other names are not listed.
std::vector<Sicherung> sicherungen(const QString& ordner);

// Writes a consistent snapshot of the connection's database to `ziel` (VACUUM INTO) while
// the program goes on using it. Written under a temporary name first, so that a failure
// leaves nothing under `ziel`, and noted in the folder's record of the order of writing.
// Throws when `ziel` exists or the snapshot cannot be written.
void schreibe_schnappschuss(Verbindung& con, const QString& ziel);

// The snapshot of a start: removes what snapshots broken off left ("*.teil",
// "*.teil-journal"), writes "zelvo-JJJJ-MM-TT.sqlite3" for `heute` unless a snapshot of that
// day is there already, then deletes all but the SICHERUNGEN_BEHALTEN daily snapshots
// written last, and the states kept before restores that are past VORHER_BEHALTEN_TAGE.
// Returns the file written, none when the day had its snapshot. Throws on failure.
std::optional<QString> sichere_taeglich(Verbindung& con, const QString& ordner,
                                        const QDate& heute = QDate::currentDate());

// Brings the database back to `sicherung`, in place, on the live connection: the state it
// has now is kept first as "zelvo-JJJJ-MM-TT-hhmmss.sqlite3" for `jetzt`, then the snapshot
// is copied over it in one step (SQLite's backup API) and its schema brought up to date.
// A snapshot that is damaged or no database of this program is refused before anything is
// written. Returns the path of the state kept. Throws on failure; the copy itself changes
// the live file wholly or not at all.
QString stelle_wieder_her(Verbindung& con, const QString& sicherung, const QString& ordner,
                          const QDateTime& jetzt = QDateTime::currentDateTime());

// Puts `sicherung` in the place of a database file that cannot be opened, without a
// connection to it: the snapshot is checked (as for stelle_wieder_her), the file as it was
// is kept in `ordner` as "beschaedigt-JJJJ-MM-TT-hhmmss.sqlite3" (with its journal, which
// must not be played into the snapshot), and the snapshot's copy takes the file's name in
// one rename. Returns the path of the file kept, empty when there was none. Throws on
// failure, with the file where it was.
QString ersetze_durch_sicherung(const QString& datenbankpfad, const QString& sicherung,
                                const QString& ordner,
                                const QDateTime& jetzt = QDateTime::currentDateTime());

struct Serverziel;

// Whether pg_dump, the server's own dump program, is installed here.
bool kann_serverabzug();

// Writes a dump of a server's kitchen into `zieldatei` with pg_dump (a plain SQL script that
// psql reads back into an empty database). The password, where given, is handed to pg_dump
// through its environment, never on its command line. Throws with pg_dump's own message.
void schreibe_serverabzug(const Serverziel& ziel, const QString& passwort,
                          const QString& zieldatei);

} // namespace zelvo
