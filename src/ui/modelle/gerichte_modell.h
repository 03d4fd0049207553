#pragma once

#include "datensaetze.h"

#include <QAbstractListModel>
#include <optional>
#include <vector>

namespace zelvo {

// The dishes of the kitchen by name, as the store orders them. DisplayRole and
// ToolTipRole give the name (the tooltip for a name cut short by its column),
// Qt::UserRole the id (qint64).
class GerichteModell final : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    void zeige(std::vector<GerichtKopf> gerichte);
    std::optional<int> zeile_von(qint64 gericht_id) const;
    qint64 id(int zeile) const { return eintraege.at(static_cast<std::size_t>(zeile)).id; }
    // The dish's new name, as stored.
    void setze_name(int zeile, const QString& name);

    int rowCount(const QModelIndex& eltern = {}) const override;
    QVariant data(const QModelIndex& index, int rolle) const override;

private:
    std::vector<GerichtKopf> eintraege;
};

} // namespace zelvo
