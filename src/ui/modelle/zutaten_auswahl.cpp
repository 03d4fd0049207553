#include "modelle/zutaten_auswahl.h"

#include "zutaten_store.h"

#include <exception>
#include <utility>

namespace zelvo {

ZutatenAuswahl::ZutatenAuswahl(SQLite::Database& con, QObject* parent)
    : QAbstractListModel(parent)
    , con(con) {
    try {
        uebernehme(ZutatenStore(con).alle());
    } catch (const std::exception&) {
        // A window must open on a damaged file too; the pages that read it tell.
    }
}

void ZutatenAuswahl::neu_laden() {
    // Read before the reset: a failing read leaves the list and every open chooser as they were.
    std::vector<Zutat> neue = ZutatenStore(con).alle();
    beginResetModel();
    uebernehme(std::move(neue));
    endResetModel();
}

void ZutatenAuswahl::uebernehme(std::vector<Zutat> neue) {
    zutaten = std::move(neue);
    zeilen_nach_id.clear();
    zeilen_nach_id.reserve(static_cast<qsizetype>(zutaten.size()));
    for (int r = 0; r < static_cast<int>(zutaten.size()); ++r)
        zeilen_nach_id.insert(zutaten[static_cast<std::size_t>(r)].id, r);
}

std::optional<int> ZutatenAuswahl::zeile_von(qint64 zutat_id) const {
    const auto it = zeilen_nach_id.constFind(zutat_id);
    if (it == zeilen_nach_id.cend())
        return std::nullopt;
    return *it;
}

const Zutat& ZutatenAuswahl::zutat(int zeile) const {
    return zutaten.at(static_cast<std::size_t>(zeile));
}

int ZutatenAuswahl::rowCount(const QModelIndex& eltern) const {
    return eltern.isValid() ? 0 : static_cast<int>(zutaten.size());
}

QVariant ZutatenAuswahl::data(const QModelIndex& index, int rolle) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Zutat& z = zutaten[static_cast<std::size_t>(index.row())];
    switch (rolle) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::ToolTipRole:
        return QStringLiteral("%1 (%2)").arg(z.name, z.einheit);
    case Qt::UserRole:
        return QVariant::fromValue<qint64>(z.id);
    default:
        return {};
    }
}

} // namespace zelvo
