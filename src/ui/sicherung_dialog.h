#pragma once

#include <QDialog>
#include <QString>
#include <exception>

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

// Says in the window's status bar, for as long as it is open, that the day's backup was not
// written and what to do about it; the failure's own text on hover.
void zeige_sicherungsfehler(QMainWindow& fenster, const std::exception& fehler);

// At a start whose database cannot be opened: says why and, for a damaged or empty file,
// offers to put one of its backups in its place (the latest chosen first). True when a
// backup was put there, so that the start can open the file again; false to end.
bool biete_wiederherstellung_an(const QString& datenbankpfad, const std::exception& fehler);

} // namespace zelvo
