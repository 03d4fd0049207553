#pragma once

#include "serverziel.h"

#include <QDialog>
#include <QString>
#include <exception>
#include <functional>

class QLabel;
class QListWidget;
class QMainWindow;
class QPushButton;

namespace zelvo {
class Verbindung;
}

namespace zelvo {

// The snapshots of the database, newest first, one of which can be restored into the
// running program after a question; the state before is kept as a snapshot of its own.
// Closes accepted once a snapshot has been restored, so the window can re-read its page.
class SicherungDialog final : public QDialog {
    Q_OBJECT

public:
    explicit SicherungDialog(Verbindung& con, QWidget* parent = nullptr);

    Verbindung& con;
    QListWidget* liste = nullptr;
    QPushButton* wiederherstellen_btn = nullptr;

public slots:
    // Restores the current row's snapshot once the user has said yes.
    void wiederherstellen();

private:
    QString ordner;
};

// "Sicherungen…" with the kitchen on a server: its backups are the server's own (pg_dump,
// by whoever runs the server), not the daily snapshots of a file. Where pg_dump is installed
// here, a dump of the kitchen can be written on request.
class ServersicherungDialog final : public QDialog {
    Q_OBJECT

public:
    // `passwort`: the one this run was given, empty where ~/.pgpass or PGPASSWORD gave it.
    ServersicherungDialog(Serverziel ziel, QString passwort, QWidget* parent = nullptr);

    QLabel* erklaerung = nullptr;
    // "Abzug schreiben…"; none where pg_dump is not installed.
    QPushButton* abzug_knopf = nullptr;
    // Asks where the dump goes; an empty text means nowhere.
    std::function<QString()> waehle_ziel;

public slots:
    // Asks where, writes the dump there and says how it went; true when written.
    bool schreibe_abzug();

private:
    Serverziel ziel;
    QString passwort;
};

// Says in the window's status bar, for as long as it is open, that the day's backup was not
// written and what to do about it; the failure's own text on hover.
void zeige_sicherungsfehler(QMainWindow& fenster, const std::exception& fehler);

// At a start whose database cannot be opened: says why and, for a damaged or empty file,
// offers to put one of its backups in its place (the latest chosen first). True when a
// backup was put there, so that the start can open the file again; false to end.
bool biete_wiederherstellung_an(const QString& datenbankpfad, const std::exception& fehler);

} // namespace zelvo
