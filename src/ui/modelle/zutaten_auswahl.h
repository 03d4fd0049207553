#pragma once

#include "datensaetze.h"

#include <QAbstractListModel>
#include <QHash>
#include <optional>
#include <vector>

namespace SQLite {
class Database;
}

namespace zelvo {

// One list of every ingredient, in name order, shared by every ingredient chooser of the
// window: with tens of thousands of ingredients, one model per page or per dish shown cost
// a full read each time. DisplayRole "{name} ({einheit})", Qt::UserRole the id (qint64),
// ToolTipRole the text, for names too long for their cell.
class ZutatenAuswahl final : public QAbstractListModel {
    Q_OBJECT

public:
    // Reads the ingredients at once; should that fail, the list starts empty and the next
    // neu_laden tells why.
    explicit ZutatenAuswahl(SQLite::Database& con, QObject* parent = nullptr);

    // Re-reads the ingredients (a model reset). Throws what the store throws, and then
    // keeps the list as it was.
    void neu_laden();
    std::optional<int> zeile_von(qint64 zutat_id) const;
    const Zutat& zutat(int zeile) const;
    const std::vector<Zutat>& alle() const { return zutaten; }

    int rowCount(const QModelIndex& eltern = {}) const override;
    QVariant data(const QModelIndex& index, int rolle) const override;

private:
    void uebernehme(std::vector<Zutat> neue);

    SQLite::Database& con;
    std::vector<Zutat> zutaten;
    QHash<qint64, int> zeilen_nach_id;
};

} // namespace zelvo
