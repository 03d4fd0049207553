/*
 * Supplies choosers with two flat lists: the ingredients read from the store, and a combined list
 * that puts base recipes after them. Each list keeps its rows in a vector and a hash from id to
 * position, filled together, so a lookup by key needs no scan. The combined list holds no
 * ingredients of its own; it asks the first list for them and passes on its resets. A key's sign
 * range decides which of the two parts it belongs to.
 */
#include "modelle/zutaten_auswahl.h"

#include "zutaten_store.h"

#include <exception>
#include <utility>

namespace zelvo {

ZutatenAuswahl::ZutatenAuswahl(Verbindung& con, QObject* parent)
    : Auswahlliste(parent)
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
    // The swap has to lie between these two signals, because Zeilenauswahl forwards both and its
    // row count changes with this list.
    beginResetModel();
    uebernehme(std::move(neue));
    endResetModel();
}

void ZutatenAuswahl::uebernehme(std::vector<Zutat> neue) {
    zutaten = std::move(neue);
    // Ids left from the previous list would otherwise lead to wrong rows.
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
    // A row outside the list throws std::out_of_range. The reference holds only until the next
    // reload replaces the vector.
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
        // Both arguments go in at once, so a name that itself contains "%2" is shown unchanged.
        return QStringLiteral("%1 (%2)").arg(z.name, z.einheit);
    case Qt::UserRole:
        return QVariant::fromValue<qint64>(z.id);
    default:
        return {};
    }
}

QString grundrezept_text(const GerichtKopf& grundrezept) {
    return QStringLiteral("%1 (Grundrezept, %2)").arg(grundrezept.name, grundrezept.ergibt_einheit);
}

Zeilenauswahl::Zeilenauswahl(const ZutatenAuswahl& zutaten, QObject* parent)
    : Auswahlliste(parent)
    , zutatenliste(zutaten) {
    // The ingredients are its first rows: their reset is its reset.
    connect(&zutaten, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { beginResetModel(); });
    connect(&zutaten, &QAbstractItemModel::modelReset, this, [this] { endResetModel(); });
}

std::optional<qint64> Zeilenauswahl::grundrezept_des_schluessels(qint64 schluessel) {
    // Undoes schluessel_des_grundrezepts: base recipe 7 has key -8, and -1 - (-8) gives 7 again.
    // Key -1 and everything above it is no base recipe.
    if (schluessel >= -1)
        return std::nullopt;
    return -1 - schluessel;
}

qint64 Zeilenauswahl::schluessel(const Rezeptzeile& zeile) {
    return zeile.nutzt_grundrezept() ? schluessel_des_grundrezepts(zeile.grundrezept_id)
                                     : zeile.zutat_id;
}

void Zeilenauswahl::zeige_grundrezepte(const std::vector<GerichtKopf>& rezepte) {
    beginResetModel();
    grundrezepte.clear();
    grundrezept_nach_id.clear();
    for (const GerichtKopf& kopf : rezepte)
        if (kopf.ist_grundrezept()) {
            // The size before the push is the new entry's index. Skipped dishes take none: a dish,
            // then base recipes 7 and 9, give 7 -> 0 and 9 -> 1.
            grundrezept_nach_id.insert(kopf.id, static_cast<int>(grundrezepte.size()));
            grundrezepte.push_back(kopf);
        }
    endResetModel();
}

const GerichtKopf* Zeilenauswahl::grundrezept(qint64 grundrezept_id) const {
    const auto it = grundrezept_nach_id.constFind(grundrezept_id);
    return it == grundrezept_nach_id.cend() ? nullptr
                                            : &grundrezepte[static_cast<std::size_t>(*it)];
}

void Zeilenauswahl::uebernimm(const GerichtKopf& kopf) {
    const auto it = grundrezept_nach_id.constFind(kopf.id);
    // A head that is not in the list is ignored, not added.
    if (it == grundrezept_nach_id.cend())
        return;
    grundrezepte[static_cast<std::size_t>(*it)] = kopf;
    const QModelIndex stelle = index(zutatenliste.rowCount() + *it);
    // Qt::UserRole is left out because the key depends on the id alone, which stays the same.
    emit dataChanged(stelle, stelle, {Qt::DisplayRole, Qt::EditRole, Qt::ToolTipRole});
}

std::optional<int> Zeilenauswahl::zeile_von(qint64 schluessel) const {
    if (const std::optional<qint64> id = grundrezept_des_schluessels(schluessel)) {
        const auto it = grundrezept_nach_id.constFind(*id);
        if (it == grundrezept_nach_id.cend())
            return std::nullopt;
        // Base recipes start after the last ingredient: with 100 ingredients, the one at index 2
        // is in row 102.
        return zutatenliste.rowCount() + *it;
    }
    return zutatenliste.zeile_von(schluessel);
}

int Zeilenauswahl::rowCount(const QModelIndex& eltern) const {
    return eltern.isValid() ? 0 : zutatenliste.rowCount() + static_cast<int>(grundrezepte.size());
}

QVariant Zeilenauswahl::data(const QModelIndex& index, int rolle) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int zutaten = zutatenliste.rowCount();
    // The ingredient list rejects an index of another model, so the row is turned into one of its
    // own.
    if (index.row() < zutaten)
        return zutatenliste.data(zutatenliste.index(index.row()), rolle);
    const GerichtKopf& kopf = grundrezepte[static_cast<std::size_t>(index.row() - zutaten)];
    switch (rolle) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::ToolTipRole:
        return grundrezept_text(kopf);
    case Qt::UserRole:
        return QVariant::fromValue<qint64>(schluessel_des_grundrezepts(kopf.id));
    default:
        return {};
    }
}

} // namespace zelvo
