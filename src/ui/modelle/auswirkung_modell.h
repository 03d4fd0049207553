#pragma once

#include "auswirkung.h"

#include <QAbstractTableModel>
#include <vector>

namespace zelvo {

// The dishes the checked rows of a receipt would change, each as before → after.
class AuswirkungModell final : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Spalte { Gericht, Wareneinsatz, Foodcost, Deckungsbeitrag, SPALTEN };
    // The food cost's traffic lights before and after (Ampel as int), for drawing them in
    // their colours beside the figures.
    enum Rolle { AmpelVorherRolle = Qt::UserRole + 1, AmpelNachherRolle };

    using QAbstractTableModel::QAbstractTableModel;

    void setze(std::vector<Auswirkung> neu);
    const std::vector<Auswirkung>& betroffen() const { return gerichte; }

    int rowCount(const QModelIndex& eltern = {}) const override;
    int columnCount(const QModelIndex& eltern = {}) const override;
    QVariant data(const QModelIndex& index, int rolle = Qt::DisplayRole) const override;
    QVariant headerData(int abschnitt, Qt::Orientation richtung,
                        int rolle = Qt::DisplayRole) const override;

private:
    std::vector<Auswirkung> gerichte;
};

} // namespace zelvo
