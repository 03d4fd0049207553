#pragma once

#include "archiv.h"
#include "auswirkung.h"
#include "beleg_lesen.h"
#include "db.h"
#include "ocr_worker.h"
#include "seite.h"
#include "uebernahme.h"

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QMimeData;
class QProgressBar;
class QPushButton;
class QTableView;

namespace zelvo {
class Verbindung;
}

namespace zelvo {

class AuswirkungModell;
class BelegzeilenModell;
class ZutatenAuswahl;

// What the page says when the recognition engine is missing: as a hint under the buttons,
// and in the box when a picture is chosen.
QString ohne_ocr_hinweis();
QString ohne_ocr_meldung();

// The status line after a document: how many positions, and where they came from.
QString statuszeile(const Belegergebnis& ergebnis);

class BelegePage final : public QWidget, public Seite {
    Q_OBJECT

public:
    explicit BelegePage(Verbindung& con, QWidget* parent = nullptr);
    BelegePage(Verbindung& con, Erkennung erkennung, QWidget* parent = nullptr);
    // With the window's one list of ingredients, which every chooser of it shares.
    BelegePage(Verbindung& con, ZutatenAuswahl* auswahl, QWidget* parent = nullptr);
    BelegePage(Verbindung& con, Erkennung erkennung, ZutatenAuswahl* auswahl,
               QWidget* parent = nullptr);
    ~BelegePage() override;

    Verbindung& con;
    // The document being read; the newest one only, a former one is dropped.
    QPointer<Lesevorgang> lesung;
    QLabel* meldezeile = nullptr;
    // The document's supplier: read, or chosen among the known ones, or typed; what the
    // take-over writes into the history and remembers the assignments under.
    QComboBox* lieferant_feld = nullptr;
    // Which document the rows below come from; empty while there are none.
    QLabel* beleg_zeile = nullptr;
    QTableView* tabelle = nullptr;
    // The rows of the document under review, and what they would do to the dishes.
    BelegzeilenModell* zeilen = nullptr;
    AuswirkungModell* wirkung = nullptr;
    QPushButton* uebernehmen_knopf = nullptr;
    // Offered after a take-over, until the next document.
    QPushButton* rueckgaengig_knopf = nullptr;
    // Shown while a document is read.
    QProgressBar* lese_anzeige = nullptr;
    QPushButton* abbrechen_knopf = nullptr;
    QTableView* auswirkung = nullptr;
    QLabel* auswirkung_leer = nullptr;

    void auffrischen() override { neu_laden(); }

    Erkennung erkennung;
    // The one invoice file a drag carries; empty when it carries anything else.
    static QString belegdatei_aus(const QMimeData* daten);
    // Asks for the invoice file; an empty text means none was chosen.
    std::function<QString()> waehle_datei;
    // Shows the list of kept documents, the given one selected (0 for none).
    std::function<void(qint64 beleg_id)> zeige_archiv;
    // Asks whether a document taken over before is taken over again: QMessageBox::Yes to
    // go on, QMessageBox::Open to see the earlier take-over, anything else to stop.
    QMessageBox::StandardButton frage_dublette(const FruehereUebernahme& frueher);

public slots:
    void neu_laden();
    void waehle_beleg();
    // Reads the file as "Beleg wählen" would; the dialog and a dropped file end here.
    void lies_datei(const QString& pfad);
    // Ticks or unticks every row.
    void hake_alle(bool an);
    void fuege_text_ein();
    void text_gelesen(const QString& text);
    void ergebnis_gelesen(const zelvo::Belegergebnis& gelesen);
    void lesefehler(const QString& meldung);
    void preise_uebernehmen();
    void preise_zuruecknehmen();
    // Stops reading the document being read; its result is dropped.
    void lesen_abbrechen();

protected:
    void dragEnterEvent(QDragEnterEvent* ereignis) override;
    void dropEvent(QDropEvent* ereignis) override;

private:
    // Where the file dialog opens: the folder of the last invoice, else Downloads, else home.
    static QString belegordner();
    static bool ist_belegdatei(const QString& pfad);

    ZutatenAuswahl* auswahl = nullptr;
    std::optional<Auswirkungsrechner> rechner;
    // Where the file stood when `rechner` read the dishes.
    Datenstand rechner_stand;
    // Builds the calculator again when anything was written since it read; throws what the
    // store throws, the former one kept.
    void rechner_auffrischen();
    std::optional<Uebernahmebilanz> letzte_uebernahme;
    // The document as received, kept by the take-over: of the rows shown, and of the
    // reading about to fill them.
    std::optional<Belegquelle> quelle;
    std::optional<Belegquelle> naechste_quelle;
    void zeige_auswirkung();
    void zeige_lesen(bool liest);
    // The supplier typed or chosen: the rows start from its memory.
    void lieferant_gewaehlt();
    // The supplier whose memory the rows started from.
    QString gedaechtnis_von;
    // The pack column shows while a row needs a pack's content.
    void zeige_gebinde();
};

} // namespace zelvo
