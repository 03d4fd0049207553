/*
 * Puts a receipt under review into an editable table. The state lives in a Belegpruefung: data
 * reads its rows, and setData translates a cell's value and passes it to the matching method of
 * the review, then announces the columns that may have changed with it. Edits that alter what
 * would be taken over end in auswahl_geaendert, while a new name returns before it. Two callbacks
 * supply what the review lacks: one finds an ingredient by id, the other fetches price situations,
 * which must reach the review before it judges a newly chosen ingredient.
 */
#include "modelle/belegzeilen_modell.h"

#include "gebinde.h"
#include "theme.h"
#include "zahlen.h"

#include <QColor>
#include <utility>

namespace zelvo {

namespace {

// A price below a cent would show as nothing at two places: it shows its own digits, so
// that a misread 0,004 is told from 0.
QString preistext_der_zeile(double preis) {
    // The bound is half a cent, because 0.005 and above still rounds to a visible cent. So 0.004
    // goes on to show its own digits, while 0, a negative price and NaN fail the test and take the
    // usual two-place text.
    if (!(preis > 0 && preis < 0.005))
        return preis_text(preis);
    // Six places are the most shown below, so 0.0000004 would round to nothing there too and is
    // given as a bound instead.
    if (preis < 0.000001)
        return QStringLiteral("< 0,000001");
    return zahltext(preis, 2, 6);
}

} // namespace

BelegzeilenModell::BelegzeilenModell(Zutatensuche suche, QObject* parent)
    : QAbstractTableModel(parent)
    , suche(std::move(suche)) {}

void BelegzeilenModell::setze(Belegpruefung neu) {
    beginResetModel();
    inhalt = std::move(neu);
    endResetModel();
    // Sent after the reset has ended, so that a listener who asks pruefung() already gets the new
    // rows.
    emit auswahl_geaendert();
}

void BelegzeilenModell::hake_alle(bool an) {
    inhalt.hake_alle(an);
    // With no rows the last index would be row -1, which is no valid range to announce; the signal
    // below is still sent.
    if (!inhalt.leer())
        emit dataChanged(index(0, Uebernehmen), index(inhalt.anzahl() - 1, Uebernehmen),
                         {Qt::CheckStateRole});
    emit auswahl_geaendert();
}

// Tells the views nothing and leaves the choices in the rows alone; wechsle_lieferant is the call
// that may alter them.
void BelegzeilenModell::setze_lieferant(const QString& lieferant) {
    inhalt.setze_lieferant(lieferant);
}

// The supplier's memory goes in first, since it may bring ingredients the rows did not have
// before. Only then does ohne_preislage list those whose prices are still missing, and they are
// fetched in a single call.
void BelegzeilenModell::wechsle_lieferant(const QString& lieferant, Vorwissen vorwissen) {
    inhalt.wechsle_lieferant(lieferant, std::move(vorwissen));
    // The callback is optional, and calling an empty std::function would throw, hence the test for
    // it.
    if (const QList<qint64> fehlend = inhalt.ohne_preislage(); !fehlend.isEmpty() && lagen_suche)
        inhalt.kenne_preislagen(lagen_suche(fehlend));
    // The memory can change choices, prices, packs and notes alike, so all cells are announced
    // rather than single columns.
    if (!inhalt.leer())
        emit dataChanged(index(0, 0), index(inhalt.anzahl() - 1, SPALTEN - 1));
    emit auswahl_geaendert();
}

int BelegzeilenModell::rowCount(const QModelIndex& eltern) const {
    return eltern.isValid() ? 0 : inhalt.anzahl();
}

int BelegzeilenModell::columnCount(const QModelIndex& eltern) const {
    return eltern.isValid() ? 0 : SPALTEN;
}

// A role that a column does not answer breaks out of the switch and ends in the empty value at the
// bottom.
QVariant BelegzeilenModell::data(const QModelIndex& index, int rolle) const {
    if (!index.isValid() || index.row() >= inhalt.anzahl())
        return {};
    const Belegzeile& z = inhalt.zeile(index.row());
    const Belegposition& p = z.position;
    switch (index.column()) {
    case Uebernehmen:
        if (rolle == Qt::CheckStateRole)
            return z.angehakt ? Qt::Checked : Qt::Unchecked;
        break;
    case Position:
        if (rolle == Qt::DisplayRole || rolle == Qt::EditRole)
            return z.name;
        // The line as it was read, for checking what the name and price came from.
        if (rolle == Qt::ToolTipRole)
            return p.rohtext;
        break;
    case Preis: {
        // Two places shown; the exact price read stays underneath until one is typed. With
        // a pack factor it is the price of the ingredient's unit.
        const std::optional<double> preis = z.wirksamer_preis();
        if (rolle == Qt::DisplayRole)
            return preis ? preistext_der_zeile(*preis) : QString();
        if (rolle == Qt::EditRole)
            return preis ? QVariant(*preis) : QVariant();
        // The calculation is shown only for a price that was read and then divided: 12 per pack
        // with a factor of 6 gives 2 per unit. A typed price gets no such tooltip. The test for
        // z.zutat comes last but is needed, because its unit is read below.
        if (rolle == Qt::ToolTipRole && z.faktor && z.preis && !z.preis_getippt && z.zutat)
            return QStringLiteral("%1 je %2 ÷ %3 = %4 je %5")
                .arg(euro(*z.preis), p.einheit.value_or(QStringLiteral("Gebinde")),
                     kurztext_ohne_exponent(*z.faktor, u','), euro(*preis), z.zutat->einheit);
        if (rolle == Qt::TextAlignmentRole)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        break;
    }
    case Zutat:
        if (rolle == Qt::DisplayRole)
            return z.zutat ? z.zutat->name : QStringLiteral("+ neu anlegen");
        // The id, not the name, is the edit value, matching what setData expects back for this
        // column.
        if (rolle == Qt::EditRole)
            return z.zutat_id();
        if (rolle == Qt::ToolTipRole && z.herkunft == Wahlherkunft::Gedaechtnis)
            return QStringLiteral("Zuletzt so zugeordnet");
        break;
    case Hinweis:
        // What is worth knowing follows what looks wrong.
        if (rolle == Qt::DisplayRole || rolle == Qt::ToolTipRole)
            return (z.hinweise + z.auskuenfte).join(QStringLiteral("; "));
        if (rolle == Qt::ForegroundRole)
            return QColor(AMPEL.gelb);
        break;
    case Artikelnummer:
        if (rolle == Qt::DisplayRole)
            return p.artikelnummer;
        break;
    case Gebinde:
        // The branches below read z.zutat->einheit without a test of their own, so they rely on
        // braucht_faktor() being true only for a row that has an ingredient.
        if (!z.braucht_faktor())
            break;
        if (rolle == Qt::DisplayRole)
            return gebindetext(p.einheit.value_or(QString()), z.faktor, z.zutat->einheit);
        if (rolle == Qt::EditRole)
            return z.faktor ? QVariant(*z.faktor) : QVariant();
        // Where the factor has a known source the tooltip names it; otherwise it explains what to
        // enter.
        if (rolle == Qt::ToolTipRole)
            return z.faktor_quelle.isEmpty()
                       ? QStringLiteral("Wie viel %1 ein(e) %2 enthält; Zelvo merkt es sich für "
                                        "diesen Artikel")
                             .arg(z.zutat->einheit, p.einheit.value_or(QStringLiteral("Gebinde")))
                       : z.faktor_quelle;
        break;
    case Menge:
        // Without a quantity the unit stands alone, and without either the cell is empty.
        if (rolle == Qt::DisplayRole)
            return p.menge ? QStringLiteral("%1 %2").arg(zahltext(*p.menge, 0, 3),
                                                         p.einheit.value_or(QString()))
                           : p.einheit.value_or(QString());
        if (rolle == Qt::TextAlignmentRole)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        break;
    default:
        break;
    }
    return {};
}

bool BelegzeilenModell::setData(const QModelIndex& index, const QVariant& wert, int rolle) {
    if (!index.isValid() || index.row() >= inhalt.anzahl())
        return false;
    const int r = index.row();
    switch (index.column()) {
    case Uebernehmen: {
        if (rolle != Qt::CheckStateRole)
            return false;
        const bool an = wert.value<Qt::CheckState>() == Qt::Checked;
        // Setting the state a row already has counts as success but sends no signal, so listeners
        // do not work out the selection again for nothing.
        if (an == inhalt.zeile(r).angehakt)
            return true;
        inhalt.hake(r, an);
        emit dataChanged(index, index, {Qt::CheckStateRole});
        break;
    }
    case Position:
        if (rolle != Qt::EditRole)
            return false;
        // The name a new ingredient gets; what the take-over writes of prices stays.
        inhalt.benenne(r, wert.toString());
        emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
        // Returns instead of breaking, which skips auswahl_geaendert.
        return true;
    case Preis: {
        if (rolle != Qt::EditRole)
            return false;
        // Text is tested for first because QVariant also claims to convert a string to double:
        // "12,50" would come out as 0 there, while lies_preis reads it as a price. Anything that
        // is neither text nor number clears the price.
        const std::optional<double> preis =
            wert.typeId() == QMetaType::QString ? lies_preis(wert.toString())
            : wert.canConvert<double>()         ? std::optional<double>(wert.toDouble())
                                                : std::nullopt;
        inhalt.setze_preis(r, preis);
        // The range runs from the price to the note, so it covers the ingredient column between
        // them; it depends on the order of the enum Spalte.
        emit dataChanged(index, index.siblingAtColumn(Hinweis));
        break;
    }
    case Gebinde: {
        // A row that needs no factor refuses one even when a caller gets past flags().
        if (rolle != Qt::EditRole || !inhalt.zeile(r).braucht_faktor())
            return false;
        const std::optional<double> faktor =
            wert.typeId() == QMetaType::QString ? lies_tabellenzahl(wert.toString())
            : wert.canConvert<double>()         ? std::optional<double>(wert.toDouble())
                                                : std::nullopt;
        inhalt.setze_faktor(r, faktor);
        // The factor changes the effective price as well, so the range starts at the price column
        // and not at the pack.
        emit dataChanged(index.siblingAtColumn(Preis), index.siblingAtColumn(Gebinde));
        break;
    }
    case Zutat: {
        if (rolle != Qt::EditRole)
            return false;
        const qint64 id = wert.toLongLong();
        // The type is written zelvo::Zutat because the enumerator Zutat hides it inside this
        // class.
        std::optional<zelvo::Zutat> gewaehlt = id == NEU || !suche ? std::nullopt : suche(id);
        // NEU is the one id that may go on without an ingredient. Any other id that is not found,
        // or cannot be looked up for want of a callback, leaves the row as it was.
        if (id != NEU && !gewaehlt)
            return false;
        // Its prices known before the choice is checked: an older invoice must say so.
        if (gewaehlt && !inhalt.kennt_preislage(id) && lagen_suche)
            inhalt.kenne_preislagen(lagen_suche({id}));
        inhalt.waehle(r, std::move(gewaehlt));
        // The tick, the price through a pack and the pack's own cell follow the choice.
        emit dataChanged(index.siblingAtColumn(Uebernehmen), index.siblingAtColumn(Gebinde));
        break;
    }
    default:
        return false;
    }
    emit auswahl_geaendert();
    return true;
}

Qt::ItemFlags BelegzeilenModell::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    switch (index.column()) {
    case Uebernehmen:
        return f | Qt::ItemIsUserCheckable;
    case Position:
    case Preis:
    case Zutat:
        return f | Qt::ItemIsEditable;
    case Gebinde:
        // The pack cell opens for editing row by row, and a new choice of ingredient can switch
        // this on or off.
        return inhalt.zeile(index.row()).braucht_faktor() ? f | Qt::ItemIsEditable : f;
    default:
        return f;
    }
}

QVariant BelegzeilenModell::headerData(int abschnitt, Qt::Orientation richtung, int rolle) const {
    // The style sheet's header does not elide: with the packs and the article numbers shown,
    // at 1040 px "Erkannte Position" lost letters at both ends. The short word fits; the
    // whole one is its tooltip.
    if (richtung == Qt::Horizontal && rolle == Qt::ToolTipRole && abschnitt == Position)
        return QStringLiteral("Erkannte Position");
    if (richtung != Qt::Horizontal || rolle != Qt::DisplayRole)
        return QAbstractTableModel::headerData(abschnitt, richtung, rolle);
    switch (abschnitt) {
    case Uebernehmen:
        return QStringLiteral("Übernehmen");
    case Position:
        return QStringLiteral("Position");
    case Preis:
        return QStringLiteral("€ / Einheit");
    case Zutat:
        return QStringLiteral("→ Zutat");
    case Hinweis:
        return QStringLiteral("Hinweis");
    case Menge:
        return QStringLiteral("Menge");
    case Artikelnummer:
        return QStringLiteral("Art.-Nr.");
    case Gebinde:
        return QStringLiteral("Gebinde");
    default:
        return {};
    }
}

} // namespace zelvo
