#pragma once

// The window: a sidebar and a stack of three pages, each refreshed through its Seite
// interface whenever it is shown. How the libraries fit together is told in README.md.

#include <QList>
#include <QMainWindow>

class QPushButton;
class QStackedWidget;

namespace zelvo {
class Verbindung;
}

namespace zelvo {

class BelegePage;
class KalkulationPage;
class ZutatenAuswahl;

class MainWindow final : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(Verbindung& con, QWidget* parent = nullptr);

    // Shows page idx and asks it to refresh itself from the database.
    void zeige_seite(int idx);
    // The one list of ingredients that every chooser of the window offers.
    ZutatenAuswahl* zutaten_auswahl() const { return auswahl; }
    // The snapshots of the database; after a restore the page shown is read again.
    void zeige_sicherungen();
    // Asks where to save the guests' card of allergens and additives, as PDF or CSV.
    void frage_allergenkarte();
    // The card of every dish as it is stored now: CSV for a name ending in ".csv", PDF
    // otherwise. False (after a box) when it cannot be read or written.
    bool speichere_allergenkarte(const QString& pfad);

    QStackedWidget* seiten = nullptr;
    QList<QPushButton*> navigation;

protected:
    // An invoice dropped onto the window is read on the receipts page, shown for it.
    void dragEnterEvent(QDragEnterEvent* ereignis) override;
    void dropEvent(QDropEvent* ereignis) override;
    // Keeps the page and the dish shown, which the next start opens on.
    void closeEvent(QCloseEvent* ereignis) override;

private:
    // Makes page idx the one shown and its button the one pressed.
    void waehle_seite(int idx);

    ZutatenAuswahl* auswahl = nullptr;
    BelegePage* belege = nullptr;
    KalkulationPage* kalkulation = nullptr;

    Verbindung& con;
};

} // namespace zelvo
