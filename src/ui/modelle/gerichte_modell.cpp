/*
 * Holds a list of dishes and base recipes in memory and offers it to views by role, with a proxy
 * that narrows it. A call to zeige replaces the list in a reset, while setze_name and setze_ergibt
 * patch one entry and announce just the roles concerned. The proxy learns what kind a row is
 * through the role IST_GRUNDREZEPT and then applies the ordinary name filter.
 */
#include "modelle/gerichte_modell.h"

#include "rezeptur.h"

#include <QFont>

namespace zelvo {

void GerichteModell::zeige(std::vector<GerichtKopf> gerichte) {
    beginResetModel();
    eintraege = std::move(gerichte);
    endResetModel();
}

// The row counts in this model; a view behind the filter has to map it first. An id not in the
// list gives nullopt.
std::optional<int> GerichteModell::zeile_von(qint64 gericht_id) const {
    for (std::size_t i = 0; i < eintraege.size(); ++i)
        if (eintraege[i].id == gericht_id)
            return static_cast<int>(i);
    return std::nullopt;
}

// The entry keeps its place even if the new name would sort elsewhere; the order changes with the
// next zeige.
void GerichteModell::setze_name(int zeile, const QString& name) {
    if (zeile < 0 || zeile >= rowCount())
        return;
    eintraege[static_cast<std::size_t>(zeile)].name = name;
    const QModelIndex stelle = index(zeile);
    emit dataChanged(stelle, stelle, {Qt::DisplayRole, Qt::ToolTipRole});
}

void GerichteModell::setze_ergibt(int zeile, double menge, const QString& einheit) {
    if (zeile < 0 || zeile >= rowCount())
        return;
    GerichtKopf& kopf = eintraege[static_cast<std::size_t>(zeile)];
    kopf.ergibt_menge = menge;
    kopf.ergibt_einheit = einheit;
    const QModelIndex stelle = index(zeile);
    // The batch appears nowhere but in the tooltip, so only that role is announced.
    emit dataChanged(stelle, stelle, {Qt::ToolTipRole});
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
        return gericht.name;
    case Qt::ToolTipRole:
        if (gericht.ist_grundrezept())
            return QStringLiteral("%1 (Grundrezept, ergibt %2)")
                .arg(gericht.name, ergibt_text(gericht.ergibt_menge, gericht.ergibt_einheit));
        return gericht.name;
    case Qt::FontRole:
        if (gericht.ist_grundrezept()) {
            QFont schrift;
            schrift.setItalic(true);
            return schrift;
        }
        return {};
    case Qt::UserRole:
        return QVariant::fromValue<qint64>(gericht.id);
    case IST_GRUNDREZEPT:
        return gericht.ist_grundrezept();
    default:
        return {};
    }
}

void Gerichtefilter::setze_art(Art art) {
    // Choosing the kind already shown spares the filter a run over all rows.
    if (art == gezeigt)
        return;
    gezeigt = art;
    invalidateFilter();
}

bool Gerichtefilter::filterAcceptsRow(int zeile, const QModelIndex& eltern) const {
    if (gezeigt != Art::Alle) {
        const bool grundrezept =
            sourceModel()->index(zeile, 0, eltern).data(GerichteModell::IST_GRUNDREZEPT).toBool();
        // For Art::Gerichte a base recipe compares true with false and is dropped; for
        // Art::Grundrezepte a plain dish compares false with true and is dropped. A row that
        // passes must still match the name filter.
        if (grundrezept != (gezeigt == Art::Grundrezepte))
            return false;
    }
    return QSortFilterProxyModel::filterAcceptsRow(zeile, eltern);
}

} // namespace zelvo
