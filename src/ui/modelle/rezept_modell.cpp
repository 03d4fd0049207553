#include "modelle/rezept_modell.h"

#include "calc.h"
#include "gerichte_store.h"
#include "modelle/zutaten_auswahl.h"
#include "zahlen.h"
#include "zutaten_store.h"

#include <QLocale>
#include <algorithm>

namespace zelvo {

namespace {

// As the number box that edits the cell shows its value: in the locale, no grouping.
QString zahl_im_ort(double wert, int stellen) {
    QLocale ort;
    ort.setNumberOptions(QLocale::OmitGroupSeparator);
    return ort.toString(wert, 'f', stellen);
}

const QString ENTFERNEN_HINWEIS = QStringLiteral("Zutat aus dem Gericht entfernen");

} // namespace

RezeptModell::RezeptModell(SQLite::Database& con, const ZutatenAuswahl& auswahl, QObject* parent)
    : QAbstractTableModel(parent)
    , con(con)
    , auswahl(auswahl) {
    // Renamed ingredients show under their new names.
    connect(&auswahl, &QAbstractItemModel::modelReset, this, [this] {
        if (rowCount() > 0)
            emit dataChanged(index(0, Zutat), index(rowCount() - 1, Zutat),
                             {Qt::DisplayRole, Qt::ToolTipRole});
    });
}

void RezeptModell::zeige(std::optional<qint64> gericht, Rezeptbuch neues_buch) {
    beginResetModel();
    gericht_id = gericht;
    buch = std::move(neues_buch);
    eintraege.clear();
    if (gericht) {
        const std::span<const Rezeptzeile> zeilen = buch.zeilen(*gericht);
        eintraege.assign(zeilen.begin(), zeilen.end());
    }
    endResetModel();
}

void RezeptModell::lade() {
    if (!gericht_id)
        return;
    zeige(gericht_id, Rezeptbuch(GerichteStore(con).rezepturen_fuer(*gericht_id)));
}

double RezeptModell::wareneinsatz() const {
    return buch.wareneinsatz(eintraege);
}

bool RezeptModell::entferne(int zeile) {
    if (zeile < 0 || zeile >= rowCount())
        return false;
    const qint64 zeilen_id = eintraege[static_cast<std::size_t>(zeile)].id;
    if (!schreibe([&] { GerichteStore(con).zeile_entfernen(zeilen_id); }))
        return false;
    beginRemoveRows({}, zeile, zeile);
    eintraege.erase(eintraege.begin() + zeile);
    endRemoveRows();
    emit wareneinsatz_geaendert();
    return true;
}

int RezeptModell::rowCount(const QModelIndex& eltern) const {
    return eltern.isValid() ? 0 : static_cast<int>(eintraege.size());
}

int RezeptModell::columnCount(const QModelIndex& eltern) const {
    return eltern.isValid() ? 0 : Spaltenzahl;
}

QVariant RezeptModell::data(const QModelIndex& index, int rolle) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Rezeptzeile& zeile = eintraege[static_cast<std::size_t>(index.row())];
    if (rolle == ZEILEN_ID)
        return QVariant::fromValue<qint64>(zeile.id);
    switch (index.column()) {
    case Zutat:
        if (rolle == Qt::DisplayRole || rolle == Qt::ToolTipRole) {
            const std::optional<int> z = auswahl.zeile_von(zeile.zutat_id);
            return z ? auswahl.data(auswahl.index(*z), rolle) : QVariant(QString());
        }
        if (rolle == Qt::EditRole)
            return QVariant::fromValue<qint64>(zeile.zutat_id);
        break;
    case Menge:
        if (rolle == Qt::DisplayRole)
            return zahl_im_ort(zeile.menge, 3);
        if (rolle == Qt::EditRole)
            return zeile.menge;
        break;
    case Preis:
        // The cell shows cents; the row is costed, and the editor starts, at the exact price.
        if (rolle == Qt::DisplayRole)
            return zahl_im_ort(zeile.preis_pro_einheit, 2) + QStringLiteral(" €");
        if (rolle == Qt::EditRole)
            return zeile.preis_pro_einheit;
        break;
    case Kosten: {
        const Zeilenkosten kosten = buch.kosten(zeile);
        if (rolle == Qt::DisplayRole)
            return kosten.kosten ? euro(*kosten.kosten) : QStringLiteral("–");
        if (rolle == Qt::EditRole)
            return kosten.kosten ? QVariant(*kosten.kosten) : QVariant();
        if (rolle == Qt::ToolTipRole && !kosten.kosten)
            return kosten.grund;
        break;
    }
    case Entfernen:
        if (rolle == Qt::DisplayRole)
            return QStringLiteral("✕");
        if (rolle == Qt::ToolTipRole)
            return ENTFERNEN_HINWEIS;
        if (rolle == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        break;
    default:
        break;
    }
    if (rolle == Qt::TextAlignmentRole && index.column() != Zutat)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant RezeptModell::headerData(int abschnitt, Qt::Orientation richtung, int rolle) const {
    if (richtung == Qt::Horizontal && rolle == Qt::ToolTipRole && abschnitt == Entfernen)
        return ENTFERNEN_HINWEIS;
    if (richtung != Qt::Horizontal || rolle != Qt::DisplayRole)
        return QAbstractTableModel::headerData(abschnitt, richtung, rolle);
    switch (abschnitt) {
    case Zutat:
        return QStringLiteral("Zutat");
    case Menge:
        return QStringLiteral("Menge");
    case Preis:
        return QStringLiteral("€ / Einheit");
    case Kosten:
        return QStringLiteral("Kosten");
    default:
        return QString();
    }
}

Qt::ItemFlags RezeptModell::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // A click on the remove cell takes the line out; it neither selects nor edits.
    if (index.column() == Entfernen)
        return Qt::ItemIsEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == Zutat || index.column() == Menge || index.column() == Preis)
        f |= Qt::ItemIsEditable;
    return f;
}

bool RezeptModell::setData(const QModelIndex& index, const QVariant& wert, int rolle) {
    if (!index.isValid() || index.row() >= rowCount() || rolle != Qt::EditRole)
        return false;
    Rezeptzeile& zeile = eintraege[static_cast<std::size_t>(index.row())];
    switch (index.column()) {
    case Menge: {
        bool ok = false;
        const double menge = wert.toDouble(&ok);
        if (!ok || !ist_gueltiger_preis(menge))
            return false;
        if (menge == zeile.menge)
            return true;
        const qint64 zeilen_id = zeile.id;
        if (!schreibe([&] { GerichteStore(con).setze_menge(zeilen_id, menge); }))
            return false;
        zeile.menge = menge;
        zeile_geaendert(index.row(), Menge, Kosten);
        emit wareneinsatz_geaendert();
        return true;
    }
    case Preis: {
        bool ok = false;
        const double preis = wert.toDouble(&ok);
        if (!ok || !ist_gueltiger_preis(preis))
            return false;
        if (preis == zeile.preis_pro_einheit)
            return true;
        const qint64 zutat_id = zeile.zutat_id;
        Rezeptbuch neu;
        if (!schreibe([&] {
                ZutatenStore(con).setze_preis(zutat_id, preis);
                neu = Rezeptbuch(GerichteStore(con).rezepturen_fuer(*gericht_id));
            }))
            return false;
        // Every row of the ingredient costs at its new price, the row edited and any other.
        buch = std::move(neu);
        for (int r = 0; r < rowCount(); ++r) {
            Rezeptzeile& andere = eintraege[static_cast<std::size_t>(r)];
            if (andere.zutat_id != zutat_id)
                continue;
            andere.preis_pro_einheit = preis;
            zeile_geaendert(r, Preis, Kosten);
        }
        emit wareneinsatz_geaendert();
        return true;
    }
    case Zutat: {
        bool ok = false;
        const qint64 zutat_id = wert.toLongLong(&ok);
        if (!ok || zutat_id <= 0)
            return false;
        if (zutat_id == zeile.zutat_id)
            return true;
        const qint64 zeilen_id = zeile.id;
        Rezeptbuch neu;
        if (!schreibe([&] {
                GerichteStore gerichte(con);
                gerichte.setze_zutat(zeilen_id, zutat_id);
                neu = Rezeptbuch(gerichte.rezepturen_fuer(*gericht_id));
            }))
            return false;
        uebernimm_umsortiert(index.row(), std::move(neu));
        emit wareneinsatz_geaendert();
        return true;
    }
    default:
        return false;
    }
}

void RezeptModell::uebernimm_umsortiert(int zeile, Rezeptbuch neues_buch) {
    const std::span<const Rezeptzeile> gelesen = neues_buch.zeilen(*gericht_id);
    std::vector<Rezeptzeile> neu(gelesen.begin(), gelesen.end());
    // The line takes the new ingredient's price and its place among the lines by name. It
    // moves rather than the whole table being reset: the edit that changed it is still
    // being committed by its editor, which a reset would take away.
    const qint64 zeilen_id = eintraege[static_cast<std::size_t>(zeile)].id;
    const auto ohne = [zeilen_id](const std::vector<Rezeptzeile>& zeilen) {
        std::vector<qint64> ids;
        for (const Rezeptzeile& z : zeilen)
            if (z.id != zeilen_id)
                ids.push_back(z.id);
        return ids;
    };
    const auto stelle = std::find_if(
        neu.begin(), neu.end(), [zeilen_id](const Rezeptzeile& z) { return z.id == zeilen_id; });
    if (stelle == neu.end() || neu.size() != eintraege.size() || ohne(neu) != ohne(eintraege)) {
        zeige(gericht_id, std::move(neues_buch));
        return;
    }
    buch = std::move(neues_buch);
    const int ziel = static_cast<int>(stelle - neu.begin());
    if (ziel != zeile) {
        beginMoveRows({}, zeile, zeile, {}, ziel > zeile ? ziel + 1 : ziel);
        eintraege = std::move(neu);
        endMoveRows();
    } else {
        eintraege = std::move(neu);
    }
    emit dataChanged(index(0, 0), index(rowCount() - 1, Spaltenzahl - 1));
}

bool RezeptModell::schreibe(const std::function<void()>& schreiben) {
    try {
        schreiben();
        return true;
    } catch (const std::exception&) {
        emit schreibfehler(std::current_exception());
        return false;
    }
}

void RezeptModell::zeile_geaendert(int zeile, Spalte von, Spalte bis) {
    emit dataChanged(index(zeile, von), index(zeile, bis), {Qt::DisplayRole, Qt::EditRole});
}

} // namespace zelvo
