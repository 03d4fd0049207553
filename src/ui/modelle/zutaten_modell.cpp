#include "modelle/zutaten_modell.h"

#include "pages/datenbankfehler.h"
#include "text.h"
#include "theme.h"
#include "zahlen.h"
#include "zutaten_store.h"

#include <QColor>
#include <cmath>
#include <exception>
#include <utility>

namespace zelvo {

namespace {

Zutatenfeld feld_der_spalte(int spalte) {
    return spalte == ZutatenModell::Name      ? Zutatenfeld::Name
           : spalte == ZutatenModell::Einheit ? Zutatenfeld::Einheit
                                              : Zutatenfeld::Lieferant;
}

// The text field behind a column other than the price's.
template <class Z> auto& text_der_spalte(Z& z, int spalte) {
    return spalte == ZutatenModell::Name      ? z.name
           : spalte == ZutatenModell::Einheit ? z.einheit
                                              : z.lieferant;
}

// What a cell that could not be saved shows: the text as it came, a number as prices show.
QString getippt(const QVariant& wert) {
    return wert.typeId() == QMetaType::Double ? preis_text(wert.toDouble()) : wert.toString();
}

} // namespace

ZutatenModell::ZutatenModell(SQLite::Database& con, QObject* parent)
    : QAbstractTableModel(parent)
    , con(con) {}

void ZutatenModell::neu_laden() {
    // Read before the reset: a failing read leaves the rows and their marks as they were.
    std::vector<Zutat> neue = ZutatenStore(con).alle();
    beginResetModel();
    zutaten = std::move(neue);
    zeilen_nach_id.clear();
    zeilen_nach_id.reserve(static_cast<qsizetype>(zutaten.size()));
    for (int r = 0; r < static_cast<int>(zutaten.size()); ++r)
        zeilen_nach_id.insert(zutaten[static_cast<std::size_t>(r)].id, r);
    ungespeichert.clear();
    endResetModel();
}

std::optional<int> ZutatenModell::zeile_von(qint64 zutat_id) const {
    const auto it = zeilen_nach_id.constFind(zutat_id);
    if (it == zeilen_nach_id.cend())
        return std::nullopt;
    return *it;
}

int ZutatenModell::rowCount(const QModelIndex& eltern) const {
    return eltern.isValid() ? 0 : static_cast<int>(zutaten.size());
}

int ZutatenModell::columnCount(const QModelIndex& eltern) const {
    return eltern.isValid() ? 0 : Spaltenzahl;
}

QVariant ZutatenModell::data(const QModelIndex& index, int rolle) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Zutat& z = zutaten[static_cast<std::size_t>(index.row())];
    const int spalte = index.column();
    const auto nicht_gespeichert = ungespeichert.constFind({index.row(), spalte});
    const bool markiert = nicht_gespeichert != ungespeichert.cend();
    switch (rolle) {
    case Qt::DisplayRole:
        if (markiert)
            return *nicht_gespeichert;
        return spalte == Preis ? preis_text(z.preis_pro_einheit) : text_der_spalte(z, spalte);
    case Qt::EditRole:
        return spalte == Preis ? QVariant(z.preis_pro_einheit)
                               : QVariant(text_der_spalte(z, spalte));
    case SortierRolle:
        return spalte == Preis ? QVariant(z.preis_pro_einheit)
                               : QVariant(text_der_spalte(z, spalte));
    case IdRolle:
        return QVariant::fromValue<qint64>(z.id);
    case Qt::TextAlignmentRole:
        if (spalte == Preis)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        return {};
    case Qt::BackgroundRole:
        if (markiert) {
            QColor warnung(AMPEL[Ampel::Rot]);
            warnung.setAlpha(60);
            return warnung;
        }
        return {};
    case Qt::ToolTipRole:
        if (markiert)
            return QStringLiteral("Nicht gespeichert");
        return {};
    default:
        return {};
    }
}

QVariant ZutatenModell::headerData(int abschnitt, Qt::Orientation richtung, int rolle) const {
    if (richtung != Qt::Horizontal || rolle != Qt::DisplayRole)
        return QAbstractTableModel::headerData(abschnitt, richtung, rolle);
    switch (abschnitt) {
    case Name:
        return QStringLiteral("Zutat");
    case Einheit:
        return QStringLiteral("Einheit");
    case Preis:
        return QStringLiteral("Preis / Einheit (netto)");
    case Lieferant:
        return QStringLiteral("Lieferant");
    default:
        return {};
    }
}

Qt::ItemFlags ZutatenModell::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

void ZutatenModell::markiere(const QModelIndex& index, const QString& getippt) {
    ungespeichert.insert({index.row(), index.column()}, getippt);
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::BackgroundRole, Qt::ToolTipRole});
}

bool ZutatenModell::setData(const QModelIndex& index, const QVariant& wert, int rolle) {
    if (rolle != Qt::EditRole ||
        !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    Zutat& z = zutaten[static_cast<std::size_t>(index.row())];
    const int spalte = index.column();

    std::optional<double> preis;
    QString text;
    if (spalte == Preis) {
        // A number from an editor, or text from wherever text comes from.
        if (wert.typeId() == QMetaType::Double || wert.typeId() == QMetaType::Int)
            preis = wert.toDouble();
        else
            preis = lies_preis(wert.toString());
        // A negative or enormous price would break every dish that uses it.
        if (preis && (!std::isfinite(*preis) || !ist_gueltiger_preis(*preis)))
            preis.reset();
        if (!preis) {
            markiere(index, getippt(wert));
            emit nicht_gespeichert(QStringLiteral("Ungültig"),
                                   QStringLiteral("Bitte eine Zahl eingeben."), true);
            return false;
        }
        if (*preis == z.preis_pro_einheit && !ungespeichert.contains({index.row(), spalte}))
            return true;
    } else {
        text = getrimmt(wert.toString());
        if (text == text_der_spalte(z, spalte) && !ungespeichert.contains({index.row(), spalte}))
            return true;
    }

    try {
        ZutatenStore zutaten_store(con);
        if (preis)
            zutaten_store.setze_preis(z.id, *preis);
        else
            zutaten_store.aendere(z.id, feld_der_spalte(spalte), text);
    } catch (const std::exception& fehler) {
        markiere(index, getippt(wert));
        emit nicht_gespeichert(QStringLiteral("Datenbankfehler"), datenbankfehler_text(fehler),
                               false);
        return false;
    }
    if (preis)
        z.preis_pro_einheit = *preis;
    else
        text_der_spalte(z, spalte) = text;
    ungespeichert.remove({index.row(), spalte});
    emit dataChanged(index, index);
    emit gespeichert(spalte == Name || spalte == Einheit);
    return true;
}

} // namespace zelvo
