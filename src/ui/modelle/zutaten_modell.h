#pragma once

#include "datensaetze.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QString>
#include <optional>
#include <vector>

namespace SQLite {
class Database;
}

namespace zelvo {

// The ingredients as the ingredients page lists them, in the store's order. Each accepted
// edit is written through the store at once; the row keeps its place until the next read,
// so that a renamed ingredient does not jump away under the cursor.
class ZutatenModell final : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Spalte { Name, Einheit, Preis, Lieferant, Spaltenzahl };
    // The ingredient's id (qint64), in every column.
    static constexpr int IdRolle = Qt::UserRole;
    // What a column sorts by: the text, or the price as a number.
    static constexpr int SortierRolle = Qt::UserRole + 1;

    explicit ZutatenModell(SQLite::Database& con, QObject* parent = nullptr);

    // Re-reads every ingredient (a model reset), clearing the marks of unsaved cells.
    // Throws what the store throws, and then keeps the rows as they were.
    void neu_laden();
    const Zutat& zutat(int zeile) const { return zutaten.at(static_cast<std::size_t>(zeile)); }
    std::optional<int> zeile_von(qint64 zutat_id) const;

    int rowCount(const QModelIndex& eltern = {}) const override;
    int columnCount(const QModelIndex& eltern = {}) const override;
    QVariant data(const QModelIndex& index, int rolle) const override;
    QVariant headerData(int abschnitt, Qt::Orientation richtung, int rolle) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The price as a number, or as text read the way a typed price is; other columns as
    // text, trimmed. A value equal to the stored one writes nothing.
    bool setData(const QModelIndex& index, const QVariant& wert, int rolle = Qt::EditRole) override;

signals:
    // An edit was stored; whether it changed what a chooser shows (name or unit).
    void gespeichert(bool name_oder_einheit);
    // An edit was refused or could not be written: the cell shows what was typed, marked
    // as not saved, until the next read.
    void nicht_gespeichert(const QString& titel, const QString& text, bool ungueltig);

private:
    void markiere(const QModelIndex& index, const QString& getippt);

    SQLite::Database& con;
    std::vector<Zutat> zutaten;
    QHash<qint64, int> zeilen_nach_id;
    // What was typed into a cell that could not be saved, by row and column.
    QHash<QPair<int, int>, QString> ungespeichert;
};

} // namespace zelvo
