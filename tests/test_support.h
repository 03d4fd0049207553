#pragma once

#include "verbindung.h"
#include <QMessageBox>
#include <QString>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>
#include <functional>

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
