#pragma once

#include "kpi_card.h"
#include "seite.h"

#include <QModelIndex>
#include <QWidget>
#include <optional>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListView;
class QSortFilterProxyModel;
class QTableView;

namespace SQLite {
class Database;
}

namespace zelvo {

class GerichteModell;
class RezeptModell;
class ZutatenAuswahl;

class KalkulationPage final : public QWidget, public Seite {
    Q_OBJECT

public:
    // Without a shared list of the ingredients the page keeps one of its own.
    explicit KalkulationPage(SQLite::Database& con, QWidget* parent = nullptr);
    KalkulationPage(SQLite::Database& con, ZutatenAuswahl* auswahl, QWidget* parent = nullptr);
    ~KalkulationPage() override;

    void auffrischen() override { lade_listen(); }
    void neu() override { lege_gericht_an(); }

    SQLite::Database& con;
    std::optional<qint64> gericht_id;
    // While the page fills its fields from the store: what they report then is not an edit.
    bool laedt = true;

    // The dishes, narrowed by the search field to the names that hold what is typed.
    GerichteModell* gerichte;
    QSortFilterProxyModel* gefiltert;
    QListView* liste;
    QLineEdit* suche = nullptr;
    QLineEdit* titel;
    QDoubleSpinBox* vk;
    QComboBox* mwst;
    RezeptModell* rezeptmodell;
    QTableView* rezept;
    KpiCard* k_wareneinsatz;
    KpiCard* k_foodcost;
    KpiCard* k_db;
    // Under the key figures: the lowest price for a food cost of at most 30 %.
    QLabel* zielpreis_zeile = nullptr;

    // The dish's costing as an A4 PDF; false (after a box) when it cannot be written.
    bool speichere_pdf(const QString& pfad);

    // Reads the head fields and the recipe lines of the dish `gericht_id` again. Throws on
    // a failing statement; the handlers that call it report the failure.
    void lade_gericht();
    void rechne_neu();

public slots:
    void lade_listen();
    void lege_gericht_an();
    // A copy "Name (Kopie)" with the dish's lines, selected.
    void dupliziere_gericht();
    // After a confirmation naming the dish; its recipe lines go with it.
    void entferne_gericht();
    void lege_zeile_an();
    void filtere();

private:
    void baue();
    void waehle(const QModelIndex& neu, const QModelIndex& zuvor);
    void speichere_name();
    void speichere_verkaufspreis();
    void lade_gerichtliste();
    void waehle_gericht(std::optional<qint64> id);
    // The list's row of the dish shown, in view of the filter, without reporting it.
    void markiere_gezeigtes();

    ZutatenAuswahl& auswahl;
    const bool eigene_auswahl;
    // The selling price as stored, so that leaving the box unchanged writes nothing.
    double vk_gespeichert = 0;
    // While the filter changes the rows, the dish shown stays whatever becomes current.
    bool filtert = false;
};

} // namespace zelvo
