#include "sicherung.h"

#include "motor.h"

#include "db.h"
#include "serverziel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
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

// Snapshots copy the file; a server keeps its own backups.
SQLite::Database& datei_von(Verbindung& verbindung) {
    SQLite::Database* datei = verbindung.motor().datei();
    if (!datei)
        throw std::runtime_error("Eine Datenbank auf einem Server wird mit den Sicherungen "
                                 "des Servers gesichert, nicht von Zelvo.");
    return *datei;
}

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

// The record of the order the snapshots were written in, oldest first, one file name a
// line: the dates in the names follow the clock, which may have been set back or forward.
const QString REIHENFOLGE = QStringLiteral("reihenfolge.txt");
// Lines kept of the record; far more than there are snapshots, so that the daily snapshots
// written since a state kept before a restore can still be counted.
constexpr int REIHENFOLGE_ZEILEN = 400;

QStringList geschriebene(const QString& ordner) {
    QFile datei(QDir(ordner).filePath(REIHENFOLGE));
    if (!datei.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList namen;
    for (const QByteArray& zeile : datei.readAll().split('\n'))
        if (!zeile.trimmed().isEmpty() && !zeile.startsWith('#'))
            namen << QString::fromUtf8(zeile.trimmed());
    return namen;
}

void merke_geschrieben(const QString& ordner, const QString& name) {
    QStringList namen = geschriebene(ordner);
    namen.removeAll(name);
    namen << name;
    if (namen.size() > REIHENFOLGE_ZEILEN)
        namen = namen.mid(namen.size() - REIHENFOLGE_ZEILEN);
    // QSaveFile writes beside it and renames over the old record once on the disk: the
    // record holds the old list or the new one, never half of it.
    QSaveFile datei(QDir(ordner).filePath(REIHENFOLGE));
    const QByteArray inhalt =
        "# Zelvo: die Sicherungen in der Reihenfolge, in der sie geschrieben wurden\n" +
        namen.join(u'\n').toUtf8() + '\n';
    if (!datei.open(QIODevice::WriteOnly) || datei.write(inhalt) != inhalt.size() ||
        !datei.commit())
        throw fehler(QStringLiteral("Die Reihenfolge der Sicherungen in %1 kann nicht "
                                    "geschrieben werden.")
                         .arg(anzeige(ordner)));
}

// A daily snapshot's name, as against a state kept before a restore ("…-hhmmss.sqlite3").
bool ist_taeglich(const QString& name) {
    static const QRegularExpression muster(
        QStringLiteral("^zelvo-\\d{4}-\\d{2}-\\d{2}\\.sqlite3$"));
    return muster.match(name).hasMatch();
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

QString sicherungsordner(Verbindung& verbindung) {
    SQLite::Database& con = datei_von(verbindung);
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
    // By the order they were written in; those the record does not know (written by an
    // earlier version, or copied in) before all it knows, by their dates.
    const QStringList reihenfolge = geschriebene(ordner);
    const auto stelle = [&](const Sicherung& s) {
        return reihenfolge.lastIndexOf(QFileInfo(s.pfad).fileName());
    };
    std::sort(liste.begin(), liste.end(), [&](const Sicherung& a, const Sicherung& b) {
        const qsizetype sa = stelle(a), sb = stelle(b);
        if (sa != sb)
            return sa > sb;
        return neuer(a, b);
    });
    return liste;
}

void schreibe_schnappschuss(Verbindung& verbindung, const QString& ziel) {
    SQLite::Database& con = datei_von(verbindung);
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
    merke_geschrieben(ordner, QFileInfo(ziel).fileName());
}

namespace {

void raeume_abgebrochene_auf(const QString& ordner) {
    // What a snapshot broken off by a crash or a kill left: the file VACUUM INTO wrote into
    // and its journal. Only the running program writes snapshots, so none is being written.
    const QDir dir(ordner);
    for (const QString& name :
         dir.entryList({QStringLiteral("*.teil"), QStringLiteral("*.teil-journal"),
                        QStringLiteral("*.teil-wal"), QStringLiteral("*.teil-shm")},
                       QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(dir.filePath(name));
}

} // namespace

std::optional<QString> sichere_taeglich(Verbindung& verbindung, const QString& ordner,
                                        const QDate& heute) {
    // A server's kitchen keeps the server's backups; refused before any folder is touched.
    datei_von(verbindung);
    const QString ziel = QDir(ordner).filePath(
        QStringLiteral("zelvo-%1.sqlite3").arg(heute.toString(QStringLiteral("yyyy-MM-dd"))));
    raeume_abgebrochene_auf(ordner);
    std::optional<QString> geschrieben;
    if (!QFileInfo::exists(ziel)) {
        schreibe_schnappschuss(verbindung, ziel);
        geschrieben = ziel;
    }
    // By the order of writing, not by the dates in the names: with the clock set back, the
    // snapshot just written bears the earliest date of all. The newest one always stays.
    const std::vector<Sicherung> alle = sicherungen(ordner);
    const QStringList reihenfolge = geschriebene(ordner);
    int taegliche = 0;
    for (const Sicherung& s : alle) {
        if (!s.uhrzeit) {
            if (++taegliche > SICHERUNGEN_BEHALTEN)
                QFile::remove(s.pfad);
            continue;
        }
        // A state kept before a restore is in no daily snapshot: it stays for
        // VORHER_BEHALTEN_TAGE days, counted both by the clock and by the daily snapshots
        // written since, so that no setting of the clock can take it early.
        // One the record does not know was written before all it knows.
        const qsizetype stelle = reihenfolge.lastIndexOf(QFileInfo(s.pfad).fileName());
        qsizetype seither = 0;
        for (qsizetype i = stelle + 1; i < reihenfolge.size(); ++i)
            seither += ist_taeglich(reihenfolge[i]);
        if (seither >= VORHER_BEHALTEN_TAGE && s.datum.daysTo(heute) > VORHER_BEHALTEN_TAGE)
            QFile::remove(s.pfad);
    }
    return geschrieben;
}

QString stelle_wieder_her(Verbindung& verbindung, const QString& sicherung, const QString& ordner,
                          const QDateTime& jetzt) {
    SQLite::Database& con = datei_von(verbindung);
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
    schreibe_schnappschuss(verbindung, vorher);

    // All pages in one step, inside one write transaction on the live file: it holds
    // either the whole snapshot or what it held before.
    SQLite::Backup kopie(con, *quelle);
    const int ergebnis = kopie.executeStep(-1);
    if (ergebnis != SQLITE_DONE)
        throw SQLite::Exception(sqlite3_errstr(ergebnis), ergebnis);
    // A snapshot of an earlier version gets the tables it lacks.
    ensure_schema(verbindung);
    return vorher;
}

QString ersetze_durch_sicherung(const QString& datenbankpfad, const QString& sicherung,
                                const QString& ordner, const QDateTime& jetzt) {
    {
        std::optional<SQLite::Database> quelle;
        try {
            quelle.emplace(sicherung.toStdString(), SQLite::OPEN_READONLY);
        } catch (const SQLite::Exception&) {
            throw fehler(QStringLiteral("Die Sicherung %1 lässt sich nicht öffnen; es wurde "
                                        "nichts geändert.")
                             .arg(anzeige(sicherung)));
        }
        pruefe_sicherung(*quelle, sicherung);
    }
    if (!QDir().mkpath(ordner))
        throw fehler(
            QStringLiteral("Der Ordner %1 kann nicht angelegt werden.").arg(anzeige(ordner)));
    const QString teil = datenbankpfad + QStringLiteral(".teil");
    QFile::remove(teil);
    if (!QFile::copy(sicherung, teil)) {
        QFile::remove(teil);
        throw fehler(QStringLiteral("Die Sicherung %1 kann nicht an die Stelle der Datenbank "
                                    "kopiert werden; es wurde nichts geändert.")
                         .arg(anzeige(sicherung)));
    }
    try {
        auf_die_platte(teil);
    } catch (...) {
        QFile::remove(teil);
        throw;
    }

    QString behalten;
    const QString stamm =
        QDir(ordner).filePath(QStringLiteral("beschaedigt-%1.sqlite3")
                                  .arg(jetzt.toString(QStringLiteral("yyyy-MM-dd-HHmmss"))));
    for (const QString& endung :
         {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        if (!QFileInfo::exists(datenbankpfad + endung))
            continue;
        QFile::remove(stamm + endung);
        if (!QFile::rename(datenbankpfad + endung, stamm + endung)) {
            QFile::remove(teil);
            throw fehler(QStringLiteral("Die Datei %1 kann nicht beiseitegelegt werden; es "
                                        "wurde nichts geändert.")
                             .arg(anzeige(datenbankpfad + endung)));
        }
        if (endung.isEmpty())
            behalten = stamm;
    }
    if (!QFile::rename(teil, datenbankpfad)) {
        QFile::remove(teil);
        throw fehler(QStringLiteral("Die Sicherung %1 kann nicht an die Stelle der Datenbank "
                                    "gebracht werden; die alte Datei liegt in %2.")
                         .arg(anzeige(sicherung), anzeige(ordner)));
    }
    return behalten;
}

bool kann_serverabzug() {
    return !QStandardPaths::findExecutable(QStringLiteral("pg_dump")).isEmpty();
}

void schreibe_serverabzug(const Serverziel& ziel, const QString& passwort,
                          const QString& zieldatei) {
    const QString programm = QStandardPaths::findExecutable(QStringLiteral("pg_dump"));
    if (programm.isEmpty())
        throw fehler(QStringLiteral("pg_dump ist nicht installiert (Debian: Paket "
                                    "postgresql-client)."));
    // Written beside the target and put in its place only when whole.
    const QString teil = zieldatei + QStringLiteral(".teil");
    QProcess abzug;
    QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
    if (!passwort.isEmpty())
        umgebung.insert(QStringLiteral("PGPASSWORD"), passwort);
    // Where to connect goes through the environment: pg_dump would read a database name on
    // its command line as a whole connection string of its own, and no shell is involved.
    umgebung.insert(QStringLiteral("PGHOST"), ziel.host);
    umgebung.insert(QStringLiteral("PGPORT"), QString::number(ziel.port));
    umgebung.insert(QStringLiteral("PGUSER"), ziel.benutzer);
    umgebung.insert(QStringLiteral("PGDATABASE"), ziel.datenbank);
    umgebung.insert(QStringLiteral("PGSSLMODE"), ziel.tls);
    abzug.setProcessEnvironment(umgebung);
    abzug.start(programm, {QStringLiteral("--no-password"), QStringLiteral("--format=plain"),
                           QStringLiteral("--no-owner"), QStringLiteral("--file=") + teil});
    const bool fertig = abzug.waitForFinished(10 * 60 * 1000);
    if (!fertig || abzug.exitStatus() != QProcess::NormalExit || abzug.exitCode() != 0) {
        if (!fertig)
            abzug.kill();
        abzug.waitForFinished(5000);
        QFile::remove(teil);
        const QString grund = QString::fromUtf8(abzug.readAllStandardError()).trimmed();
        throw fehler(
            QStringLiteral("Der Abzug der Serverdatenbank ist fehlgeschlagen: %1")
                .arg(grund.isEmpty() ? QStringLiteral("pg_dump antwortet nicht.") : grund));
    }
    QFile::remove(zieldatei);
    if (!QFile::rename(teil, zieldatei)) {
        QFile::remove(teil);
        throw fehler(QStringLiteral("Der Abzug kann nicht nach %1 geschrieben werden.")
                         .arg(anzeige(zieldatei)));
    }
}

} // namespace zelvo
