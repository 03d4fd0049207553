#pragma once

#include "datensaetze.h"
#include "eingabe.h"
#include "kpi_card.h"
#include "seite.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QStandardItemModel;
class QTableWidget;

namespace SQLite {
class Database;
}

namespace zelvo {

class KalkulationPage final : public QWidget, public Seite {
    Q_OBJECT

public:
    explicit KalkulationPage(SQLite::Database& con, QWidget* parent = nullptr);
    ~KalkulationPage() override;

    void auffrischen() override { reload_lists(); }
    void neu() override { add_gericht(); }

    SQLite::Database& con;
    std::optional<qint64> gericht_id;
    bool _loading = true;

    QListWidget* liste;
    // Narrows the list to the dishes whose name holds what is typed.
    QLineEdit* suche = nullptr;
    QLineEdit* titel;
    QDoubleSpinBox* vk;
    QComboBox* mwst;
    Zeilentabelle* rezept;
    KpiCard* k_wareneinsatz;
    KpiCard* k_foodcost;
    KpiCard* k_db;
    // Under the key figures: the lowest price for a food cost of at most 30 %.
    QLabel* zielpreis_zeile = nullptr;

    // The dish's costing as an A4 PDF; false (after a box) when it cannot be written.
    bool speichere_pdf(const QString& pfad);

    // Rebuilds the head fields and the recipe table of the dish `gericht_id`. Throws on a
    // failing statement; the handlers that call it report the failure.
    void load_detail();
    void recompute();
    void _update_row_cost(int row);

public slots:
    void reload_lists();
    void add_gericht();
    // A copy "Name (Kopie)" with the dish's lines, selected.
    void dupliziere_gericht();
    // After a confirmation naming the dish; its recipe lines go with it.
    void entferne_gericht();
    void add_zeile();
    void filtere();

private:
    void _select(QListWidgetItem* current, QListWidgetItem* previous);
    void _save_kopf();
    void _change_menge(qint64 zeile_id, double value, int row);
    void _change_preis(qint64 zutat_id, double value, int row);
    void _swap_zutat(qint64 zeile_id, QComboBox* auswahl);
    void _delete_zeile(qint64 zeile_id);

    void _lade_liste();
    void waehle_gericht(qint64 id);
    void _gib_zellen_frei();

    // The ingredient of each row, for refreshing the rows that share an ingredient.
    std::vector<qint64> zeilen_zutat;
    // What each row shows until it has its widgets: its line and its chooser's entry.
    struct Rezeptstand {
        Rezeptzeile zeile;
        int wahl = 0;
        bool gebaut = false;
    };
    std::vector<Rezeptstand> rezeptstand;
    void baue_rezeptzeile(int r);
    // One item model for all choosers of a rebuild, so a rebuild copies the ingredient
    // list once instead of once per row.
    QPointer<QStandardItemModel> zutaten_modell;
};

} // namespace zelvo
