#pragma once

// The window: a sidebar and a stack of three pages, each refreshed through its Seite
// interface whenever it is shown. How the libraries fit together is told in README.md.

#include "datenbank_dialog.h"

#include <QList>
#include <QMainWindow>
#include <QSet>
#include <QString>
#include <optional>

class QPushButton;
class QStackedWidget;
class QTimer;

namespace zelvo {
class Verbindung;
}

namespace zelvo {

class Aenderungswaechter;
class BelegePage;
class KalkulationPage;
class ZutatenAuswahl;
class ZutatenPage;

class MainWindow final : public QMainWindow {
    Q_OBJECT

public:
    // `server`: the server the connection goes to, for its dump; none for the local file.
    explicit MainWindow(Verbindung& con, std::optional<Serverzugang> server = std::nullopt,
                        QWidget* parent = nullptr);
    ~MainWindow() override;

    // Shows page idx and asks it to refresh itself from the database.
    void zeige_seite(int idx);
    // The one list of ingredients that every chooser of the window offers.
    ZutatenAuswahl* zutaten_auswahl() const { return auswahl; }
    // The snapshots of the database; after a restore the page shown is read again. On a
    // server: that its own backups apply, and a dump on request.
    void zeige_sicherungen();
    // "Datenbank…": the local file or a server, for the next start.
    void zeige_datenbankwahl();
    // Asks where to save the guests' card of allergens and additives, as PDF or CSV.
    void frage_allergenkarte();
    // The card of every dish as it is stored now: CSV for a name ending in ".csv", PDF
    // otherwise. False (after a box) when it cannot be read or written.
    bool speichere_allergenkarte(const QString& pfad);

    QStackedWidget* seiten = nullptr;
    QList<QPushButton*> navigation;

signals:
    // The user saved another database and wants to start again now.
    void neustart_verlangt();

public slots:
    // What another workstation changed (the tables, as the watch tells them): the page
    // shown and the choosers read again what they show of it, at once or, while an edit is
    // open (an editor in a table, a field being typed in, a dialog), once it has closed.
    void fremde_aenderungen(const QStringList& tabellen);

protected:
    // An invoice dropped onto the window is read on the receipts page, shown for it.
    void dragEnterEvent(QDragEnterEvent* ereignis) override;
    void dropEvent(QDropEvent* ereignis) override;
    // Keeps the page and the dish shown, which the next start opens on.
    void closeEvent(QCloseEvent* ereignis) override;

private:
    // Makes page idx the one shown and its button the one pressed.
    void waehle_seite(int idx);

    // Whether anything of the window is being edited, which a read would overwrite.
    bool wird_bearbeitet() const;
    // The changes told and not yet read, once nothing is being edited.
    void lies_fremde_aenderungen();

    ZutatenAuswahl* auswahl = nullptr;
    BelegePage* belege = nullptr;
    KalkulationPage* kalkulation = nullptr;
    ZutatenPage* zutaten = nullptr;

    Verbindung& con;
    std::optional<Serverzugang> server;
    Aenderungswaechter* waechter = nullptr;
    QSet<QString> offene_aenderungen;
    // Tries again while an edit holds the changes back.
    QTimer* nachlesen = nullptr;
};

} // namespace zelvo
