#pragma once

#include "verbindung.h"
#include <QByteArray>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>
#include <functional>
#include <memory>

namespace zelvo::test {

// A fresh database file of its own, with the schema and, unless asked otherwise, the
// sample data of a first start.
class TestDatenbank {
public:
    explicit TestDatenbank(bool mit_beispiel = true);

    QString pfad() const { return dir.filePath(QStringLiteral("zelvo.sqlite3")); }

    QTemporaryDir dir;
    Verbindung con;
};

class Testserverdatenbank;

// Which database the store tests run on: the test server's where ZELVO_TEST_MOTOR is
// "server" (CTest's second run of each, "<test>_server"), the file otherwise.
Datenbankart testmotor();

// Whether the run is for the server but none was given (ZELVO_TEST_POSTGRESQL unset), so that
// its tests skip; a server given but not there throws, and the tests fail.
bool ohne_testserver();

// A fresh kitchen of a test's own on the database the run is for: a file, as TestDatenbank,
// or a database of its own on the test server; with the schema and, unless asked otherwise,
// the sample data of a first start.
class Testkueche final {
public:
    explicit Testkueche(bool mit_beispiel = true, Datenbankart art = testmotor());
    ~Testkueche();
    Testkueche(const Testkueche&) = delete;
    Testkueche& operator=(const Testkueche&) = delete;

    Datenbankart art() const { return con.art(); }
    // Another connection to the same database, as a second workstation or copy opens it.
    Verbindung zweite_verbindung() const;

private:
    std::unique_ptr<TestDatenbank> datei;
    std::unique_ptr<Testserverdatenbank> server;
    std::unique_ptr<Verbindung> auf_dem_server;

public:
    Verbindung& con;
};

// What a run of the built program gave: its exit status (-1 where it did not end by itself
// within two minutes) and what it wrote.
struct Programmlauf {
    int status = -1;
    QByteArray ausgabe;
    QByteArray fehler;
};

// Runs the built program `programm` with a HOME of its own and no display.
Programmlauf laufe_programm(const QString& programm, const QString& home,
                            const QStringList& argumente);

// A connection to a database on a server by its address, with the schema in place and, if
// asked, the sample kitchen.
Verbindung serververbindung(const QString& url, bool mit_schema = true, bool mit_beispiel = false);

// The file behind a connection to one, for tests that look at it (or write to it) past the
// stores.
SQLite::Database& datei(Verbindung& con);

// A connection of its own to a database file, opened as SQLite is asked to (read-only, say),
// without the settings and schema of the application's.
Verbindung datei_oeffnen(const std::string& pfad, int art, int wartezeit_ms = 0);

// What the box that opened showed.
struct GesehenerDialog {
    bool erschienen = false;
    QString titel;
    QString text; // with the text behind its "Details" below, where it has any
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Runs `ausloeser`, which is expected to open a modal dialog, answers the first modal
// widget that appears with `antwort` (message boxes) or by rejecting it, and tells what
// it showed. Never leaves a dialog waiting.
GesehenerDialog beantworte_dialog(const std::function<void()>& ausloeser,
                                  QMessageBox::StandardButton antwort = QMessageBox::Ok);

// Sets the default locale to the one the test's environment names (LC_ALL, else LANG), as
// the tests that run under several locales are started; the system's otherwise.
void setze_testsprache();

} // namespace zelvo::test
