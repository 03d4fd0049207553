#pragma once

#include "seite.h"

#include <QWidget>
#include <functional>
#include <optional>

class QLineEdit;
class QTableWidget;

namespace SQLite {
class Database;
}

namespace zelvo {

// The ingredients and their purchase prices, edited in place; every accepted edit,
// addition and removal is committed at once.
class ZutatenPage final : public QWidget, public Seite {
    Q_OBJECT

public:
    explicit ZutatenPage(SQLite::Database& con, QWidget* parent = nullptr);

    SQLite::Database& con;
    QTableWidget* table = nullptr;
    // Narrows the table to the ingredients whose name holds what is typed.
    QLineEdit* suche = nullptr;

    void auffrischen() override { reload(); }
    void neu() override { add_zutat(); }
    // Set while reload fills the table, whose every placement reports a cell change;
    // without it a reload would write every cell back.
    bool _loading = true;

public slots:
    void reload();
    void add_zutat();
    void remove_zutat();
    // The price history of the current row's ingredient.
    void zeige_preisverlauf();
    void filtere();
    // The table as a CSV file a German spreadsheet opens directly; false (after a box)
    // when it cannot be written.
    bool exportiere_csv(const QString& pfad);
    void _on_edit(int row, int column);

private:
    std::optional<qint64> aktuelle_zutat() const;
    // Makes the row of this ingredient the current one; none when it is not there.
    void waehle_zutat(qint64 id);

    // Shows a box and re-reads the table once the cell change that caused it has been
    // delivered completely.
    void _melde_nach_aenderung(std::function<void()> melden);
};

} // namespace zelvo
