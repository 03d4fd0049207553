#pragma once

#include "auswirkung.h"
#include "beleg_lesen.h"
#include "eingabe.h"
#include "ocr_worker.h"
#include "seite.h"
#include "uebernahme.h"
#include "zutaten_abgleich.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QTableWidget>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QMimeData;
class QProgressBar;
class QPushButton;
class QStandardItemModel;

namespace SQLite {
class Database;
}

namespace zelvo {

// What the page says when the recognition engine is missing: as a hint under the buttons,
// and in the box when a picture is chosen.
QString ohne_ocr_hinweis();
QString ohne_ocr_meldung();

// The status line after a document: how many positions, and where they came from.
QString statuszeile(const Belegergebnis& ergebnis);

class BelegePage final : public QWidget, public Seite {
    Q_OBJECT

public:
    explicit BelegePage(SQLite::Database& con, QWidget* parent = nullptr);
    BelegePage(SQLite::Database& con, Erkennung erkennung, QWidget* parent = nullptr);
    ~BelegePage() override;

    SQLite::Database& con;
    // The document being read; the newest one only, a former one is dropped.
    QPointer<Lesevorgang> lesung;
    QLabel* status = nullptr;
    Zeilentabelle* table = nullptr;
    QPushButton* apply_btn = nullptr;
    // Offered after a take-over, until the next document.
    QPushButton* rueckgaengig_btn = nullptr;
    // Shown while a document is read.
    QProgressBar* lese_anzeige = nullptr;
    QPushButton* abbrechen_btn = nullptr;
    // What the checked rows would do to the dishes.
    Zeilentabelle* auswirkung = nullptr;
    QLabel* auswirkung_leer = nullptr;

    void auffrischen() override { reload(); }

    // The checked rows as the user leaves them: the chosen ingredient, the name the row
    // shows and the recognised unit for a new one, and the exact unit price unless the user
    // typed another. Rows whose price is no valid price are left out and counted in
    // `ungueltig`.
    QList<Uebernahmezeile> gewaehlte_zeilen(int* ungueltig = nullptr) const;

    // What row `zeile` of the table was read as; nothing for a row that is not there.
    const Belegposition* position_der_zeile(int zeile) const;

    Erkennung erkennung;
    // The one invoice file a drag carries; empty when it carries anything else.
    static QString belegdatei_aus(const QMimeData* daten);
    // Asks for the invoice file; an empty text means none was chosen.
    std::function<QString()> waehle_datei;

public slots:
    void reload();
    void choose_file();
    // Reads the file as "Beleg wählen" would; the dialog and a dropped file end here.
    void lies_datei(const QString& pfad);
    // Ticks or unticks every row.
    void hake_alle(bool an);
    void paste_text();
    void _on_text(const QString& text);
    void _on_result(const zelvo::Belegergebnis& gelesen);
    void _on_error(const QString& meldung);
    void apply_prices();
    void undo_prices();
    // Stops reading the document being read; its result is dropped.
    void lesen_abbrechen();

protected:
    void dragEnterEvent(QDragEnterEvent* ereignis) override;
    void dropEvent(QDropEvent* ereignis) override;

private:
    // Where the file dialog opens: the folder of the last invoice, else Downloads, else home.
    static QString belegordner();
    static bool ist_belegdatei(const QString& pfad);

    // The rows of the table as data, in table order: what was read, and the price text
    // its cell was given, so that an untouched cell applies the exact price.
    // Until the row has its widgets, its check and its choice live here.
    struct Zeile {
        Belegposition position;
        QString preis_gezeigt;
        bool angehakt = true;
        int wahl = 0;
        bool erinnert = false;
        bool gebaut = false;
    };
    std::vector<Zeile> zeilen;
    QString dokument;
    QString lieferant;
    Preisquelle herkunft = Preisquelle::Beleg;
    // The ingredients as the rows were built, for checking a row against its choice.
    QHash<qint64, Zutat> zutat_von;

    // The unit price row `r` would apply, nothing when its cell reads as no number.
    std::optional<double> preis_der_zeile(int r) const;
    bool ist_angehakt(int r) const;
    // The ingredient id row `r` is assigned to (NEU for a new one).
    qint64 zutat_der_zeile(int r) const;
    void baue_zeile(int r);
    // Builds the widgets of the rows of `tabelle` in view and a few beyond.
    void baue_sichtbare_zeilen(Zeilentabelle* tabelle, int zeilen);
    // The dishes the effect panel shows, and whether each row has its widgets.
    std::vector<Auswirkung> betroffen;
    std::vector<bool> betroffen_gebaut;
    void baue_auswirkungszeile(int r);
    // Writes the row's notes into its "Hinweis" cell; true when there is one.
    bool pruefe_zeile(int r);

    std::optional<Auswirkungsrechner> rechner;
    std::optional<Uebernahmebilanz> letzte_uebernahme;
    void zeige_auswirkung();
    void zeige_lesen(bool liest);
    // Set while the rows are built.
    bool baut = false;

    // Shared by every chooser of the current rows, so that building them copies no
    // ingredient list.
    QStandardItemModel* zutaten_modell = nullptr;
};

} // namespace zelvo
