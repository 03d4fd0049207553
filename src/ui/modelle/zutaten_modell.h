#pragma once

#include "datensaetze.h"
#include "kennzeichnung.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QString>
#include <optional>
#include <vector>

namespace zelvo {
class Verbindung;
}

namespace zelvo {

// The ingredients as the ingredients page lists them, in the store's order. Each accepted
// edit is written through the store at once; the row keeps its place until the next read,
// so that a renamed ingredient does not jump away under the cursor.
//
// Qt::EditRole is the text of a text column, the double of a number column (0 for an
// ingredient without a piece weight) and the Kennzeichen of the Kennzeichnung column.
class ZutatenModell final : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Spalte {
        Name,
        Einheit,
        Preis,
        Ausbeute,      // percent usable of what is bought
        Stueckgewicht, // kg a piece; empty for none
        Kennzeichnung, // allergen letters and additive numbers, "A, G · 1"
        Lieferant,
        Spaltenzahl
    };
    // The ingredient's id (qint64), in every column.
    static constexpr int IdRolle = Qt::UserRole;
    // What a column sorts by: the text, or a number column's number.
    static constexpr int SortierRolle = Qt::UserRole + 1;

    explicit ZutatenModell(Verbindung& con, QObject* parent = nullptr);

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
    // A number column's value as a number, or as text read the way a typed price is (an
    // empty piece weight is none); the Kennzeichnung column a Kennzeichen; other columns as
    // text, trimmed. A value out of its range (a usable share not above 0 or above 100 %,
    // a negative piece weight) is refused with the store's reason. A value equal to the
    // stored one writes nothing.
    bool setData(const QModelIndex& index, const QVariant& wert, int rolle = Qt::EditRole) override;

signals:
    // An edit was stored; whether it changed what the window's shared list of ingredients
    // needs: the name or unit a chooser shows, or the piece weight a line in pieces uses.
    void gespeichert(bool fuer_die_auswahl);
    // An edit was refused or could not be written: the cell shows what was typed, marked
    // as not saved, until the next read.
    void nicht_gespeichert(const QString& titel, const QString& text, bool ungueltig);

private:
    // Writes one column's value of the ingredient in row `zeile` and takes it into the row.
    void schreibe(int zeile, int spalte, const QVariant& wert);
    void markiere(const QModelIndex& index, const QString& getippt);

    Verbindung& con;
    std::vector<Zutat> zutaten;
    QHash<qint64, int> zeilen_nach_id;
    // What was typed into a cell that could not be saved, by row and column.
    QHash<QPair<int, int>, QString> ungespeichert;
};

} // namespace zelvo
