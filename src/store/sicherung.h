#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <optional>
#include <vector>

namespace SQLite {
class Database;
}

namespace zelvo {

// How many snapshots the daily backup leaves in the folder.
inline constexpr int SICHERUNGEN_BEHALTEN = 14;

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
QString sicherungsordner(SQLite::Database& con);

// The snapshots in `ordner`, newest first; files of other names are not listed.
std::vector<Sicherung> sicherungen(const QString& ordner);

// Writes a consistent snapshot of the connection's database to `ziel` (VACUUM INTO) while
// the program goes on using it. Written under a temporary name first, so that a failure
// leaves nothing under `ziel`. Throws when `ziel` exists or the snapshot cannot be written.
void schreibe_schnappschuss(SQLite::Database& con, const QString& ziel);

// The snapshot of a start: writes "zelvo-JJJJ-MM-TT.sqlite3" for `heute` unless a snapshot
// of that day is there already, then deletes all but the newest SICHERUNGEN_BEHALTEN.
// Returns the file written, none when the day had its snapshot. Throws on failure.
std::optional<QString> sichere_taeglich(SQLite::Database& con, const QString& ordner,
                                        const QDate& heute = QDate::currentDate());

// Brings the database back to `sicherung`, in place, on the live connection: the state it
// has now is kept first as "zelvo-JJJJ-MM-TT-hhmmss.sqlite3" for `jetzt`, then the snapshot
// is copied over it in one step (SQLite's backup API) and its schema brought up to date.
// A snapshot that is damaged or no database of this program is refused before anything is
// written. Returns the path of the state kept. Throws on failure; the copy itself changes
// the live file wholly or not at all.
QString stelle_wieder_her(SQLite::Database& con, const QString& sicherung, const QString& ordner,
                          const QDateTime& jetzt = QDateTime::currentDateTime());

} // namespace zelvo
