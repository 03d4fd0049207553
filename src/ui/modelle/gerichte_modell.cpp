#include "modelle/gerichte_modell.h"

namespace zelvo {

void GerichteModell::zeige(std::vector<GerichtKopf> gerichte) {
    beginResetModel();
    eintraege = std::move(gerichte);
    endResetModel();
}

std::optional<int> GerichteModell::zeile_von(qint64 gericht_id) const {
    for (std::size_t i = 0; i < eintraege.size(); ++i)
        if (eintraege[i].id == gericht_id)
            return static_cast<int>(i);
    return std::nullopt;
}

void GerichteModell::setze_name(int zeile, const QString& name) {
    if (zeile < 0 || zeile >= rowCount())
        return;
    eintraege[static_cast<std::size_t>(zeile)].name = name;
    const QModelIndex stelle = index(zeile);
    emit dataChanged(stelle, stelle, {Qt::DisplayRole, Qt::ToolTipRole});
}

int GerichteModell::rowCount(const QModelIndex& eltern) const {
    return eltern.isValid() ? 0 : static_cast<int>(eintraege.size());
}

QVariant GerichteModell::data(const QModelIndex& index, int rolle) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const GerichtKopf& gericht = eintraege[static_cast<std::size_t>(index.row())];
    switch (rolle) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::ToolTipRole:
        return gericht.name;
    case Qt::UserRole:
        return QVariant::fromValue<qint64>(gericht.id);
    default:
        return {};
    }
}

} // namespace zelvo
