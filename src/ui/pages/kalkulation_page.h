#pragma once

#include "kpi_card.h"
#include "seite.h"

#include <QModelIndex>
#include <QWidget>
#include <exception>
#include <optional>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListView;
class QSortFilterProxyModel;
class QTableView;

namespace zelvo {
class Verbindung;
}

namespace zelvo {

class GerichteModell;
class Gerichtefilter;
class RezeptModell;
class Zeilenauswahl;
class ZutatenAuswahl;
struct Kalkulationsblatt;

class KalkulationPage final : public QWidget, public Seite {
    Q_OBJECT

public:
    // Without a shared list of the ingredients the page keeps one of its own.
    explicit KalkulationPage(Verbindung& con, QWidget* parent = nullptr);
    KalkulationPage(Verbindung& con, ZutatenAuswahl* auswahl, QWidget* parent = nullptr);
    ~KalkulationPage() override;

    void auffrischen() override { lade_listen(); }
    // Whether a recipe line's editor is open, or a field of the head has been typed in and
    // not yet left: a read would drop what was typed.
    bool bearbeitet_gerade() const;
    // Ctrl+N makes what the list shows: a base recipe while it shows only base recipes.
    void neu() override;

    Verbindung& con;
    std::optional<qint64> gericht_id;
    // While the page fills its fields from the store: what they report then is not an edit.
    bool laedt = true;

    // The dishes and base recipes, narrowed by the search field to the names that hold
    // what is typed, and by `art` to dishes, base recipes or both.
    GerichteModell* gerichte;
    Gerichtefilter* gefiltert;
    QListView* liste;
    QLineEdit* suche = nullptr;
    QComboBox* art;
    QLineEdit* titel;
    // What a guest must be told of the recipe: its allergens' letters and additives'
    // numbers, their names in the tooltip.
    QLabel* kennzeichen_zeile;
    // A dish's head: its selling price and rate.
    QWidget* preisfelder;
    QDoubleSpinBox* vk;
    QComboBox* mwst;
    // A base recipe's head instead: what a batch yields and what a unit of it costs.
    QWidget* ergibt_felder;
    QDoubleSpinBox* ergibt_menge;
    QComboBox* ergibt_einheit;
    QLabel* je_einheit_zeile;
    // The ingredients and base recipes a line may use.
    Zeilenauswahl* zeilenauswahl;
    RezeptModell* rezeptmodell;
    QTableView* rezept;
    KpiCard* k_wareneinsatz;
    KpiCard* k_foodcost;
    KpiCard* k_db;
    // A base recipe's key figure beside its cost of goods: what a unit of its batch costs.
    KpiCard* k_je_einheit;
    // Under the key figures: the lowest price for a food cost of at most 30 %.
    QLabel* zielpreis_zeile = nullptr;
    // Lines without a cost: the cost of goods shown is then not the whole, and says why.
    QLabel* unvollstaendig_zeile;

    // Whether the recipe shown is a base recipe.
    bool zeigt_grundrezept() const;
    // The dish's costing as an A4 PDF; false (after a box) when it cannot be written.
    bool speichere_pdf(const QString& pfad);
    // Every dish's figures as Kalkulation.csv, likewise.
    bool speichere_alle_gerichte(const QString& pfad);

    // Reads the head fields and the recipe lines of the dish `gericht_id` again. Throws on
    // a failing statement; the handlers that call it report the failure.
    void lade_gericht();
    void rechne_neu();

public slots:
    void lade_listen();
    // The list and the recipe shown read again, after another workstation changed them:
    // the recipe shown stays shown, the search and the filter as they were.
    void lies_neu();
    void lege_gericht_an();
    // "Neues Grundrezept", yielding 1 kg, selected.
    void lege_grundrezept_an();
    // A copy "Name (Kopie)" with the dish's lines, selected.
    void dupliziere_gericht();
    // After a confirmation naming the dish, and for a base recipe the recipes that use it;
    // its recipe lines go with it, and so do their lines of it.
    void entferne_gericht();
    void lege_zeile_an();
    void filtere();
    // Shows the dish or base recipe; one no longer there leaves the page as it is.
    void zeige_gericht(qint64 id);

private:
    void baue();
    // The costing as the page shows it, row by row, for the PDF.
    Kalkulationsblatt blatt() const;
    void waehle(const QModelIndex& neu, const QModelIndex& zuvor);
    void speichere_name();
    void speichere_verkaufspreis();
    void speichere_ergibt();
    void lege_an(bool grundrezept);
    // A write the store or the costing refused: why, in a box.
    void melde_abgelehnt(const std::exception& fehler);
    QString ergibt_einheit_gespeichert_text() const;
    void lade_gerichtliste();
    void waehle_gericht(std::optional<qint64> id);
    // The list's row of the dish shown, in view of the filter, without reporting it.
    void markiere_gezeigtes();

    ZutatenAuswahl& auswahl;
    const bool eigene_auswahl;
    // The selling price as stored, so that leaving the box unchanged writes nothing.
    double vk_gespeichert = 0;
    // Whether the recipe shown is a base recipe, and its batch as stored, likewise.
    bool grundrezept_gezeigt = false;
    double ergibt_gespeichert = 0;
    int ergibt_einheit_gespeichert = 0;
    // While the filter changes the rows, the dish shown stays whatever becomes current.
    bool filtert = false;
};

} // namespace zelvo
