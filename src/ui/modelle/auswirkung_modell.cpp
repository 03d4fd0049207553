/*
 * Feeds a read-only table of dishes in which a figure cell joins the old and the new value with an
 * arrow. A call to setze swaps in a complete list within a model reset, and data answers from that
 * list alone. Besides the text, data hands out the food cost lights as ints through two roles of
 * its own, and it marks the name of a dish that turns red by colour, bold type and a tooltip.
 */
#include "modelle/auswirkung_modell.h"

#include "kpi_card.h"
#include "theme.h"
#include "zahlen.h"

#include <QColor>
#include <QFont>
#include <utility>

namespace zelvo {

namespace {

QString vorher_nachher(const QString& vorher, const QString& nachher) {
    return vorher + QStringLiteral(" → ") + nachher;
}

// Only the step into red counts: a dish that was not red and becomes red gives true, one that was
// red already gives false.
bool wird_rot(const Auswirkung& a) {
    return a.nachher.ampel() == Ampel::Rot && a.vorher.ampel() != Ampel::Rot;
}

} // namespace

// The reset makes views drop their indexes and selection, so callers must not keep an index across
// this call.
void AuswirkungModell::setze(std::vector<Auswirkung> neu) {
    beginResetModel();
    gerichte = std::move(neu);
    endResetModel();
}

int AuswirkungModell::rowCount(const QModelIndex& eltern) const {
    return eltern.isValid() ? 0 : static_cast<int>(gerichte.size());
}

int AuswirkungModell::columnCount(const QModelIndex& eltern) const {
    return eltern.isValid() ? 0 : SPALTEN;
}

QVariant AuswirkungModell::data(const QModelIndex& index, int rolle) const {
    // The column is not checked here; an unknown one ends in the default branch below with an
    // empty value.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Auswirkung& a = gerichte[static_cast<std::size_t>(index.row())];
    if (index.column() == Gericht) {
        if (rolle == Qt::DisplayRole)
            return a.gericht.name;
        if (!wird_rot(a))
            return {};
        if (rolle == Qt::ForegroundRole)
            return QColor(AMPEL.rot);
        if (rolle == Qt::FontRole) {
            QFont fett;
            fett.setBold(true);
            return fett;
        }
        if (rolle == Qt::ToolTipRole)
            return QStringLiteral("Foodcost steigt in den roten Bereich");
        return {};
    }
    // The name column has returned by now, so this aligns just the columns of figures.
    if (rolle == Qt::TextAlignmentRole)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (index.column() == Foodcost) {
        if (rolle == AmpelVorherRolle)
            return static_cast<int>(a.vorher.ampel());
        if (rolle == AmpelNachherRolle)
            return static_cast<int>(a.nachher.ampel());
    }
    // Past this point only the text is wanted, so the switch need not look at the role again.
    if (rolle != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Wareneinsatz:
        return vorher_nachher(euro(a.vorher.wareneinsatz), euro(a.nachher.wareneinsatz));
    case Foodcost:
        // The light's shape beside its colour: red is told from green without seeing colours.
        return vorher_nachher(ampel_zeichen(a.vorher.ampel()) + QLatin1Char(' ') +
                                  prozent_text(a.vorher.foodcost_prozent),
                              ampel_zeichen(a.nachher.ampel()) + QLatin1Char(' ') +
                                  prozent_text(a.nachher.foodcost_prozent));
    case Deckungsbeitrag:
        return vorher_nachher(euro(a.vorher.deckungsbeitrag), euro(a.nachher.deckungsbeitrag));
    default:
        return {};
    }
}

QVariant AuswirkungModell::headerData(int abschnitt, Qt::Orientation richtung, int rolle) const {
    if (richtung != Qt::Horizontal || rolle != Qt::DisplayRole)
        return QAbstractTableModel::headerData(abschnitt, richtung, rolle);
    switch (abschnitt) {
    case Gericht:
        return QStringLiteral("Gericht");
    case Wareneinsatz:
        return QStringLiteral("Wareneinsatz");
    case Foodcost:
        return QStringLiteral("Foodcost");
    case Deckungsbeitrag:
        return QStringLiteral("Deckungsbeitrag");
    default:
        return {};
    }
}

} // namespace zelvo
