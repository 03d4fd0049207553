#include "sicherung.h"

#include "db.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <SQLiteCpp/Backup.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <algorithm>
#include <sqlite3.h>
#include <stdexcept>
#include <string>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace zelvo {

namespace {

std::runtime_error fehler(const QString& text) {
    return std::runtime_error(text.toStdString());
}

QString anzeige(const QString& pfad) {
    return QDir::toNativeSeparators(pfad);
}

// SQLite leaves the snapshot in the system's buffers; only what has reached the disk may
// take the name that says it is a backup.
void auf_die_platte(const QString& pfad) {
    QFile datei(pfad);
    if (!datei.open(QIODevice::ReadWrite))
        throw fehler(QStringLiteral("Die Sicherung %1 kann nicht geschrieben werden: %2")
                         .arg(anzeige(pfad), datei.errorString()));
#ifdef Q_OS_UNIX
    if (::fsync(datei.handle()) != 0)
        throw fehler(
            QStringLiteral("Die Sicherung %1 kann nicht geschrieben werden.").arg(anzeige(pfad)));
#endif
}

// A snapshot to restore must be a sound database with the tables of this program; the
// check runs before anything of the live file is touched.
void pruefe_sicherung(SQLite::Database& quelle, const QString& pfad) {
    const QString abgelehnt =
        QStringLiteral("Die Sicherung %1 ist beschädigt oder keine Datenbank von Zelvo; es "
                       "wurde nichts geändert.")
            .arg(anzeige(pfad));
    try {
        if (quelle.execAndGet("PRAGMA quick_check").getString() != "ok" ||
            !quelle.tableExists("zutat") || !quelle.tableExists("gericht") ||
            !quelle.tableExists("rezeptzeile"))
            throw fehler(abgelehnt);
    } catch (const SQLite::Exception&) {
        throw fehler(abgelehnt);
    }
}

bool neuer(const Sicherung& a, const Sicherung& b) {
    // The daily snapshot is written at the start, before any restore of its day.
    const QTime zeit_a = a.uhrzeit.value_or(QTime(0, 0));
    const QTime zeit_b = b.uhrzeit.value_or(QTime(0, 0));
    if (a.datum != b.datum)
        return a.datum > b.datum;
    if (zeit_a != zeit_b)
        return zeit_a > zeit_b;
    return a.pfad > b.pfad;
}

} // namespace

QString sicherungsordner(const QString& datenbankpfad) {
    return QFileInfo(datenbankpfad).absoluteDir().filePath(QStringLiteral("Sicherungen"));
}

QString sicherungsordner(SQLite::Database& con) {
    // SQLite's own name of the file is absolute, whatever path it was opened with.
    const char* datei = sqlite3_db_filename(con.getHandle(), "main");
    if (!datei || !*datei)
        throw fehler(QStringLiteral("Die Datenbank liegt in keiner Datei; sie hat keine "
                                    "Sicherungen."));
    return sicherungsordner(QString::fromUtf8(datei));
}

std::vector<Sicherung> sicherungen(const QString& ordner) {
    static const QRegularExpression muster(
        QStringLiteral("^zelvo-(\\d{4}-\\d{2}-\\d{2})(?:-(\\d{6}))?\\.sqlite3$"));
    std::vector<Sicherung> liste;
    const QDir dir(ordner);
    for (const QString& name : dir.entryList(QDir::Files)) {
        const QRegularExpressionMatch treffer = muster.match(name);
        if (!treffer.hasMatch())
            continue;
        Sicherung sicherung{dir.filePath(name),
                            QDate::fromString(treffer.captured(1), QStringLiteral("yyyy-MM-dd")),
                            std::nullopt};
        if (!sicherung.datum.isValid())
            continue;
        if (treffer.hasCaptured(2)) {
            const QTime zeit = QTime::fromString(treffer.captured(2), QStringLiteral("HHmmss"));
            if (!zeit.isValid())
                continue;
            sicherung.uhrzeit = zeit;
        }
        liste.push_back(std::move(sicherung));
    }
    std::sort(liste.begin(), liste.end(), neuer);
    return liste;
}

void schreibe_schnappschuss(SQLite::Database& con, const QString& ziel) {
    if (QFileInfo::exists(ziel))
        throw fehler(QStringLiteral("Die Sicherung %1 gibt es schon.").arg(anzeige(ziel)));
    const QString ordner = QFileInfo(ziel).absolutePath();
    if (!QDir().mkpath(ordner))
        throw fehler(
            QStringLiteral("Der Ordner %1 kann nicht angelegt werden.").arg(anzeige(ordner)));
    // Left behind when a snapshot broke off; VACUUM INTO writes only into a new file.
    const QString teil = ziel + QStringLiteral(".teil");
    QFile::remove(teil);
    try {
        SQLite::Statement vacuum(con, "VACUUM INTO ?");
        vacuum.bind(1, QDir::toNativeSeparators(teil).toStdString());
        vacuum.exec();
        auf_die_platte(teil);
    } catch (...) {
        QFile::remove(teil);
        throw;
    }
    if (!QFile::rename(teil, ziel)) {
        QFile::remove(teil);
        throw fehler(
            QStringLiteral("Die Sicherung %1 kann nicht geschrieben werden.").arg(anzeige(ziel)));
    }
}

std::optional<QString> sichere_taeglich(SQLite::Database& con, const QString& ordner,
                                        const QDate& heute) {
    const QString ziel = QDir(ordner).filePath(
        QStringLiteral("zelvo-%1.sqlite3").arg(heute.toString(QStringLiteral("yyyy-MM-dd"))));
    std::optional<QString> geschrieben;
    if (!QFileInfo::exists(ziel)) {
        schreibe_schnappschuss(con, ziel);
        geschrieben = ziel;
    }
    // Also on a day that had its snapshot: the states kept before restores count too.
    const std::vector<Sicherung> alle = sicherungen(ordner);
    for (std::size_t i = SICHERUNGEN_BEHALTEN; i < alle.size(); ++i)
        QFile::remove(alle[i].pfad);
    return geschrieben;
}

QString stelle_wieder_her(SQLite::Database& con, const QString& sicherung, const QString& ordner,
                          const QDateTime& jetzt) {
    std::optional<SQLite::Database> quelle;
    try {
        quelle.emplace(sicherung.toStdString(), SQLite::OPEN_READONLY);
    } catch (const SQLite::Exception&) {
        throw fehler(QStringLiteral("Die Sicherung %1 lässt sich nicht öffnen; es wurde nichts "
                                    "geändert.")
                         .arg(anzeige(sicherung)));
    }
    pruefe_sicherung(*quelle, sicherung);

    const QString vorher =
        QDir(ordner).filePath(QStringLiteral("zelvo-%1.sqlite3")
                                  .arg(jetzt.toString(QStringLiteral("yyyy-MM-dd-HHmmss"))));
    schreibe_schnappschuss(con, vorher);

    // All pages in one step, inside one write transaction on the live file: it holds
    // either the whole snapshot or what it held before.
    SQLite::Backup kopie(con, *quelle);
    const int ergebnis = kopie.executeStep(-1);
    if (ergebnis != SQLITE_DONE)
        throw SQLite::Exception(sqlite3_errstr(ergebnis), ergebnis);
    // A snapshot of an earlier version gets the tables it lacks.
    ensure_schema(con);
    return vorher;
}

} // namespace zelvo
