#pragma once

#include "datensaetze.h"

#include <QAbstractListModel>
#include <QSortFilterProxyModel>
#include <optional>
#include <vector>

namespace zelvo {

// The dishes and base recipes of the kitchen by name, as the store orders them.
// DisplayRole gives the name; ToolTipRole the name (for a name cut short by its column),
// for a base recipe with what its batch yields; Qt::UserRole the id (qint64),
// IST_GRUNDREZEPT whether it is a base recipe. A base recipe is set in italics.
class GerichteModell final : public QAbstractListModel {
    Q_OBJECT

public:
    static constexpr int IST_GRUNDREZEPT = Qt::UserRole + 1;

    using QAbstractListModel::QAbstractListModel;

    void zeige(std::vector<GerichtKopf> gerichte);
    std::optional<int> zeile_von(qint64 gericht_id) const;
    qint64 id(int zeile) const { return eintraege.at(static_cast<std::size_t>(zeile)).id; }
    const GerichtKopf& kopf(int zeile) const {
        return eintraege.at(static_cast<std::size_t>(zeile));
    }
    // The dish's new name, as stored.
    void setze_name(int zeile, const QString& name);
    // The base recipe's new batch, as stored.
    void setze_ergibt(int zeile, double menge, const QString& einheit);

    int rowCount(const QModelIndex& eltern = {}) const override;
    QVariant data(const QModelIndex& index, int rolle) const override;

private:
    std::vector<GerichtKopf> eintraege;
};

// The list as the page shows it: dishes, base recipes or both, narrowed by the name filter
// of QSortFilterProxyModel.
class Gerichtefilter final : public QSortFilterProxyModel {
    Q_OBJECT

public:
    enum class Art { Alle, Gerichte, Grundrezepte };

    using QSortFilterProxyModel::QSortFilterProxyModel;

    Art art() const { return gezeigt; }
    void setze_art(Art art);

protected:
    bool filterAcceptsRow(int zeile, const QModelIndex& eltern) const override;

private:
    Art gezeigt = Art::Alle;
};

} // namespace zelvo
