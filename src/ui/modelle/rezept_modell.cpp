/*
 * Shows the recipe lines of one dish as an editable table and writes each edit to the database at
 * once. Two states sit side by side: eintraege, the rows in the order shown, and buch, the recipes
 * those rows are costed with, and an edit has to keep them in step. For a stored line, setData and
 * entferne write through schreibe first and change members and tell the views afterwards, so a
 * failed write leaves the table as it was. A line still without an ingredient exists as the flag
 * hat_entwurf alone and appears as one extra row at the end.
 */
#include "modelle/rezept_modell.h"

#include "calc.h"
#include "gerichte_store.h"
#include "modelle/zutaten_auswahl.h"
#include "theme.h"
#include "zahlen.h"
#include "zutaten_store.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <stdexcept>

#include <algorithm>

namespace zelvo {

namespace {

const QString ENTFERNEN_HINWEIS = QStringLiteral("Zutat aus dem Gericht entfernen");

// Why a unit cannot be saved for what the line uses, or nothing where it converts.
std::optional<QString> grund_gegen_einheit(const QString& einheit, const QString& ziel,
                                           double stueckgewicht) {
    // The amount 1 is just a probe: what counts is whether a conversion exists, not its result.
    const Umrechnung u = rechne_um(1, einheit, ziel, stueckgewicht);
    if (u.menge)
        return std::nullopt;
    return u.grund;
}

} // namespace

// Both con and auswahl are kept as references and must outlive the model.
RezeptModell::RezeptModell(Verbindung& con, const Zeilenauswahl& auswahl, QObject* parent)
    : QAbstractTableModel(parent)
    , con(con)
    , auswahl(auswahl) {
    // Renamed ingredients show under their new names.
    connect(&auswahl, &QAbstractItemModel::modelReset, this, [this] {
        // An empty table has no last row to name in the range, so it announces nothing.
        if (rowCount() > 0)
            emit dataChanged(index(0, Zutat), index(rowCount() - 1, Einheit),
                             {Qt::DisplayRole, Qt::ToolTipRole});
    });
}

// Makes the given dish the one shown, or empties the table for nullopt. An open draft is dropped
// without a question. The book is moved in before the rows are copied out of it, so both come from
// the same reading.
void RezeptModell::zeige(std::optional<qint64> gericht, Rezeptbuch neues_buch) {
    beginResetModel();
    gericht_id = gericht;
    buch = std::move(neues_buch);
    eintraege.clear();
    hat_entwurf = false;
    if (gericht) {
        const std::span<const Rezeptzeile> zeilen = buch.zeilen(*gericht);
        // The rows are a copy: edits change them in place, and the costing methods hand them to
        // buch.
        eintraege.assign(zeilen.begin(), zeilen.end());
    }
    endResetModel();
}

// The book is read before zeige starts its reset, so a read that throws leaves the model
// unchanged. Unlike a failed edit, it is not turned into schreibfehler but reaches the caller.
void RezeptModell::lade() {
    if (!gericht_id)
        return;
    zeige(gericht_id, Rezeptbuch(GerichteStore(con).rezepturen_fuer(*gericht_id)));
}

// Costs the rows as they stand here; a draft is not among them and adds nothing.
double RezeptModell::wareneinsatz() const {
    return buch.wareneinsatz(eintraege);
}

// Gives one reason for each row without a cost, in row order, so the same reason can occur more
// than once.
QStringList RezeptModell::gruende_ohne_kosten() const {
    QStringList gruende;
    for (const Rezeptzeile& z : eintraege) {
        const Zeilenkosten k = buch.kosten(z);
        if (!k.kosten)
            gruende << k.grund;
    }
    return gruende;
}

Kennzeichen RezeptModell::kennzeichen() const {
    return buch.kennzeichen(eintraege);
}

// The unit of the ingredient, or of the base recipe's batch, that a line uses. The book is asked
// first and the chooser's list second; if neither knows it, the result is an empty string.
QString RezeptModell::einheit_des_genutzten(const Rezeptzeile& zeile) const {
    if (zeile.nutzt_grundrezept()) {
        if (const GerichtKopf* kopf = buch.rezept(zeile.grundrezept_id))
            return kopf->ergibt_einheit;
        const GerichtKopf* kopf = auswahl.grundrezept(zeile.grundrezept_id);
        return kopf ? kopf->ergibt_einheit : QString();
    }
    if (const zelvo::Zutat* zutat = buch.zutat(zeile.zutat_id))
        return zutat->einheit;
    const std::optional<int> z = auswahl.zutaten().zeile_von(zeile.zutat_id);
    return z ? auswahl.zutaten().zutat(*z).einheit : QString();
}

QString RezeptModell::menge_mit_einheit(int zeile) const {
    const Rezeptzeile& z = eintraege.at(static_cast<std::size_t>(zeile));
    const QString einheit = z.einheit.isEmpty() ? einheit_des_genutzten(z) : z.einheit;
    return (zahltext(z.menge, 3, 3) + QLatin1Char(' ') + einheit).trimmed();
}

// Tells what a line's unit has to convert into, as the unit and the weight of a piece. The key
// stands for an ingredient or a base recipe, and the latter gets a piece weight of 0. With nullopt
// the callers skip their own check of the unit and leave the decision to the store.
std::optional<std::pair<QString, double>> RezeptModell::ziel_von(qint64 schluessel) const {
    if (const std::optional<qint64> g = Zeilenauswahl::grundrezept_des_schluessels(schluessel)) {
        // What the costing read with the recipe first: the chooser's list may be older.
        const GerichtKopf* kopf = buch.rezept(*g);
        if (!kopf)
            kopf = auswahl.grundrezept(*g);
        if (!kopf)
            return std::nullopt;
        return std::pair{kopf->ergibt_einheit, 0.0};
    }
    if (const zelvo::Zutat* zutat = buch.zutat(schluessel))
        return std::pair{zutat->einheit, zutat->stueckgewicht};
    const ZutatenAuswahl& zutaten = auswahl.zutaten();
    if (const std::optional<int> z = zutaten.zeile_von(schluessel)) {
        const zelvo::Zutat& zutat = zutaten.zutat(*z);
        return std::pair{zutat.einheit, zutat.stueckgewicht};
    }
    return std::nullopt;
}

// Rereads the recipes only when the dish shown is itself a base recipe, whose own lines in the
// book have then changed. For a plain dish the changed row in eintraege is enough, since costs are
// worked out from those rows, and the caller keeps its book. It is called within schreibe, so a
// failing read is reported like a failing write.
std::optional<Rezeptbuch> RezeptModell::neu_gelesen(const GerichteStore& gerichte) const {
    const GerichtKopf* kopf = gericht_id ? buch.rezept(*gericht_id) : nullptr;
    if (!kopf || !kopf->ist_grundrezept())
        return std::nullopt;
    return Rezeptbuch(gerichte.rezepturen_fuer(*gericht_id));
}

int RezeptModell::neue_zeile() {
    // There is one draft at most; asking again returns the row of the open one.
    if (const std::optional<int> offen = entwurf())
        return *offen;
    const int zeile = static_cast<int>(eintraege.size());
    beginInsertRows({}, zeile, zeile);
    // The flag alone makes the row, because rowCount adds one for it, so it must change between
    // the begin and end calls.
    hat_entwurf = true;
    endInsertRows();
    return zeile;
}

// The draft sits just behind the stored lines: with three of them it is row 3 and rowCount is 4.
// Code that indexes eintraege must rule this row out first.
std::optional<int> RezeptModell::entwurf() const {
    return hat_entwurf ? std::optional<int>(static_cast<int>(eintraege.size())) : std::nullopt;
}

void RezeptModell::verwirf_entwurf() {
    const std::optional<int> zeile = entwurf();
    if (!zeile)
        return;
    beginRemoveRows({}, *zeile, *zeile);
    hat_entwurf = false;
    endRemoveRows();
}

QVariant RezeptModell::entwurfsdaten(const QModelIndex& index, int rolle) const {
    // The id 0 marks a row that is not stored yet.
    if (rolle == ZEILEN_ID)
        return QVariant::fromValue<qint64>(0);
    switch (index.column()) {
    case Zutat:
        if (rolle == Qt::DisplayRole)
            return QStringLiteral("Zutat wählen…");
        // A key of 0 means nothing chosen; lege_entwurf_an refuses it, so an editor closed without
        // a choice stores no line.
        if (rolle == Qt::EditRole)
            return QVariant::fromValue<qint64>(0);
        if (rolle == Qt::ForegroundRole)
            return QBrush(QColor(AMPEL[Ampel::Rot]));
        if (rolle == Qt::ToolTipRole)
            return QStringLiteral("Noch nicht gespeichert: erst mit einer gewählten Zutat "
                                  "oder einem Grundrezept");
        break;
    case Entfernen:
        if (rolle == Qt::DisplayRole)
            return QStringLiteral("✕");
        if (rolle == Qt::ToolTipRole)
            return ENTFERNEN_HINWEIS;
        break;
    default:
        break;
    }
    return {};
}

// Turns the draft into a stored line once it has an ingredient or a base recipe. If the write
// fails, the draft stays open for another choice.
bool RezeptModell::lege_entwurf_an(qint64 schluessel) {
    const std::optional<qint64> grundrezept =
        Zeilenauswahl::grundrezept_des_schluessels(schluessel);
    // A key that does not decode to a base recipe must be a positive ingredient id; 0 and other
    // negative keys are refused.
    if (!gericht_id || (!grundrezept && schluessel <= 0))
        return false;
    qint64 neue_id = 0;
    Rezeptbuch neu;
    if (!schreibe([&] {
            GerichteStore gerichte(con);
            neue_id = grundrezept ? gerichte.grundrezept_zeile_anlegen(*gericht_id, *grundrezept)
                                  : gerichte.zeile_anlegen(*gericht_id, schluessel);
            // The recipes are read back because the new row needs its price and other fields as
            // stored, not just its id.
            neu = Rezeptbuch(gerichte.rezepturen_fuer(*gericht_id));
        }))
        return false;
    const std::span<const Rezeptzeile> gelesen = neu.zeilen(*gericht_id);
    const auto stelle = std::find_if(gelesen.begin(), gelesen.end(),
                                     [neue_id](const Rezeptzeile& z) { return z.id == neue_id; });
    // If the new line is not among those read, the table is rebuilt from what was read, which also
    // removes the draft.
    if (stelle == gelesen.end()) {
        zeige(gericht_id, std::move(neu));
        emit wareneinsatz_geaendert();
        return true;
    }
    // The row stays where the cook made it, at the end, until the lines are read again.
    buch = std::move(neu);
    eintraege.push_back(*stelle);
    // The number of rows stays the same: three lines and a draft make 4 rows, and so do four lines
    // without one. That is why dataChanged is enough here and no insertion is announced.
    hat_entwurf = false;
    const int zeile = static_cast<int>(eintraege.size()) - 1;
    emit dataChanged(index(zeile, 0), index(zeile, Spaltenzahl - 1));
    emit wareneinsatz_geaendert();
    return true;
}

bool RezeptModell::entferne(int zeile) {
    // A draft was never stored, so it goes without a write and without wareneinsatz_geaendert.
    // While none is open, entwurf() is empty and equals no row.
    if (entwurf() == zeile) {
        verwirf_entwurf();
        return true;
    }
    if (zeile < 0 || zeile >= static_cast<int>(eintraege.size()))
        return false;
    const qint64 zeilen_id = eintraege[static_cast<std::size_t>(zeile)].id;
    std::optional<Rezeptbuch> neu;
    if (!schreibe([&] {
            GerichteStore gerichte(con);
            gerichte.zeile_entfernen(zeilen_id);
            neu = neu_gelesen(gerichte);
        }))
        return false;
    if (neu)
        buch = std::move(*neu);
    // The row leaves the table only after the database has let it go; a failed write has returned
    // above with the row still in place.
    beginRemoveRows({}, zeile, zeile);
    eintraege.erase(eintraege.begin() + zeile);
    endRemoveRows();
    emit wareneinsatz_geaendert();
    return true;
}

int RezeptModell::rowCount(const QModelIndex& eltern) const {
    return eltern.isValid() ? 0 : static_cast<int>(eintraege.size()) + (hat_entwurf ? 1 : 0);
}

int RezeptModell::columnCount(const QModelIndex& eltern) const {
    return eltern.isValid() ? 0 : Spaltenzahl;
}

QVariant RezeptModell::data(const QModelIndex& index, int rolle) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    // This has to come before eintraege is indexed, since the draft's row lies one past its end.
    if (entwurf() == index.row())
        return entwurfsdaten(index, rolle);
    const Rezeptzeile& zeile = eintraege[static_cast<std::size_t>(index.row())];
    if (rolle == ZEILEN_ID)
        return QVariant::fromValue<qint64>(zeile.id);
    switch (index.column()) {
    case Zutat:
        if (rolle == Qt::DisplayRole || rolle == Qt::ToolTipRole) {
            if (zeile.nutzt_grundrezept()) {
                // For the name the chooser comes before the book, the reverse of the order used
                // for units. It is the chooser's reset that makes the names repaint, so its list
                // has to be the one shown then.
                const GerichtKopf* kopf = auswahl.grundrezept(zeile.grundrezept_id);
                if (!kopf)
                    kopf = buch.rezept(zeile.grundrezept_id);
                return kopf ? grundrezept_text(*kopf) : QString();
            }
            const ZutatenAuswahl& zutaten = auswahl.zutaten();
            const std::optional<int> z = zutaten.zeile_von(zeile.zutat_id);
            // The chooser's own text and tooltip for the ingredient are passed on, so both places
            // read alike; an ingredient it does not list shows as empty.
            return z ? zutaten.data(zutaten.index(*z), rolle) : QVariant(QString());
        }
        // The edit value is the combined key, which setData compares with the new choice to tell
        // whether anything changed.
        if (rolle == Qt::EditRole)
            return QVariant::fromValue<qint64>(Zeilenauswahl::schluessel(zeile));
        break;
    case Menge:
        if (rolle == Qt::DisplayRole)
            return zahltext(zeile.menge, 3, 3);
        if (rolle == Qt::EditRole)
            return zeile.menge;
        if (rolle == MENGENEINHEIT)
            return zeile.einheit.isEmpty() ? einheit_des_genutzten(zeile) : zeile.einheit;
        // A line of nothing costs nothing and is easily a slip: marked until a quantity is
        // typed.
        if (zeile.menge == 0) {
            if (rolle == Qt::ForegroundRole)
                return QBrush(QColor(AMPEL[Ampel::Rot]));
            if (rolle == Qt::BackgroundRole) {
                QColor warnung(AMPEL[Ampel::Rot]);
                warnung.setAlpha(40);
                return warnung;
            }
            if (rolle == Qt::ToolTipRole)
                return QStringLiteral("Menge 0: die Zeile zählt nichts");
        }
        break;
    case Einheit:
        // The empty unit reads as the unit of what the line uses, set apart in italics as
        // one that follows it.
        if (rolle == Qt::DisplayRole)
            return zeile.einheit.isEmpty() ? einheit_des_genutzten(zeile) : zeile.einheit;
        // Asks this method again under LEERE_EINHEIT, so a line in its ingredient's unit explains
        // itself as "wie Zutat (kg)".
        if (rolle == Qt::ToolTipRole)
            return zeile.einheit.isEmpty() ? data(index, LEERE_EINHEIT) : zeile.einheit;
        if (rolle == Qt::FontRole && zeile.einheit.isEmpty()) {
            QFont schrift;
            schrift.setItalic(true);
            return schrift;
        }
        if (rolle == Qt::EditRole)
            return zeile.einheit;
        if (rolle == LEERE_EINHEIT)
            return QStringLiteral("wie %1 (%2)")
                .arg(zeile.nutzt_grundrezept() ? QStringLiteral("Grundrezept")
                                               : QStringLiteral("Zutat"),
                     einheit_des_genutzten(zeile));
        if (rolle == Qt::TextAlignmentRole)
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        break;
    case Preis:
        // The cell shows cents; the row is costed, and the editor starts, at the exact price.
        // A base recipe's is what one unit of its batch costs, which its own lines set.
        if (zeile.nutzt_grundrezept()) {
            // This is empty when the base recipe cannot be costed. The cell then shows a dash, and
            // its tooltip gives the reason instead of the unit.
            const std::optional<double> je = buch.kosten_je_einheit(zeile.grundrezept_id);
            if (rolle == Qt::DisplayRole)
                return je ? euro(*je) : QStringLiteral("–");
            if (rolle == Qt::EditRole)
                return je ? QVariant(*je) : QVariant();
            if (rolle == Qt::ToolTipRole)
                return je ? QStringLiteral("Kosten je %1 des Grundrezepts")
                                .arg(einheit_des_genutzten(zeile))
                          : buch.grund_ohne_kosten(zeile.grundrezept_id);
            break;
        }
        if (rolle == Qt::DisplayRole)
            return euro(zeile.preis_pro_einheit);
        if (rolle == Qt::EditRole)
            return zeile.preis_pro_einheit;
        // The cell is the purchase price per unit of the ingredient, whatever unit the line
        // is written in; with a yield below 100 % the unit used costs more.
        if (rolle == Qt::ToolTipRole) {
            const zelvo::Zutat* zutat = buch.zutat(zeile.zutat_id);
            if (!zutat)
                break;
            QString text = QStringLiteral("Einkaufspreis je %1 (netto)").arg(zutat->einheit);
            // A yield of 100 % adds nothing to the first sentence, and ausbeute_gueltig keeps a
            // value that is no proper yield out of the calculation below.
            if (zutat->ausbeute < 100 && ausbeute_gueltig(zutat->ausbeute))
                text +=
                    QStringLiteral("; bei %1 % Ausbeute kostet %2 verwendet %3")
                        .arg(zahltext(zutat->ausbeute, 0, 2), QStringLiteral("1 ") + zutat->einheit,
                             euro(kosten_je_einheit(*zutat)));
            return text;
        }
        break;
    case Kosten: {
        const Zeilenkosten kosten = buch.kosten(zeile);
        if (rolle == Qt::DisplayRole)
            return kosten.kosten ? euro(*kosten.kosten) : QStringLiteral("–");
        // An invalid value, rather than 0, stands for an unknown cost, so that a reader can tell
        // it from a line that costs nothing.
        if (rolle == Qt::EditRole)
            return kosten.kosten ? QVariant(*kosten.kosten) : QVariant();
        if (rolle == Qt::ToolTipRole && !kosten.kosten)
            return kosten.grund;
        // Never a silent nothing: a row without a cost is marked in the traffic light's red.
        if (rolle == Qt::ForegroundRole && !kosten.kosten)
            return QBrush(QColor(AMPEL[Ampel::Rot]));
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
    // Reached by the columns that broke out of the switch above. The ingredient and the unit are
    // text and stay on the left; the remove cell has already returned its own alignment.
    if (rolle == Qt::TextAlignmentRole && index.column() != Zutat && index.column() != Einheit)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant RezeptModell::headerData(int abschnitt, Qt::Orientation richtung, int rolle) const {
    // The remove column has no title, so its tooltip is the one thing that explains it in the
    // header.
    if (richtung == Qt::Horizontal && rolle == Qt::ToolTipRole && abschnitt == Entfernen)
        return ENTFERNEN_HINWEIS;
    if (richtung != Qt::Horizontal || rolle != Qt::DisplayRole)
        return QAbstractTableModel::headerData(abschnitt, richtung, rolle);
    switch (abschnitt) {
    case Zutat:
        return QStringLiteral("Zutat");
    case Menge:
        return QStringLiteral("Menge");
    case Einheit:
        return QStringLiteral("Einheit");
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
    // A line still to be given what it uses has nothing else to edit.
    if (entwurf() == index.row())
        return index.column() == Zutat ? f | Qt::ItemIsEditable : f;
    if (index.column() == Zutat || index.column() == Menge || index.column() == Einheit)
        f |= Qt::ItemIsEditable;
    // A base recipe's cost per unit follows from its own lines, not from an edit here.
    if (index.column() == Preis && index.row() < rowCount() &&
        !eintraege[static_cast<std::size_t>(index.row())].nutzt_grundrezept())
        f |= Qt::ItemIsEditable;
    return f;
}

// True means that the value now holds, also when it did already and nothing was written. False
// means that the value was refused or the write failed; only a failure inside schreibe also sends
// schreibfehler.
bool RezeptModell::setData(const QModelIndex& index, const QVariant& wert, int rolle) {
    if (!index.isValid() || index.row() >= rowCount() || rolle != Qt::EditRole)
        return false;
    if (entwurf() == index.row()) {
        bool ok = false;
        const qint64 schluessel = wert.toLongLong(&ok);
        // A draft accepts nothing but its ingredient or base recipe; the other columns need a
        // stored line.
        return index.column() == Zutat && ok && lege_entwurf_an(schluessel);
    }
    // This reference is good only while eintraege keeps its storage, so the row must not be used
    // through it once the list has been replaced.
    Rezeptzeile& zeile = eintraege[static_cast<std::size_t>(index.row())];
    switch (index.column()) {
    case Menge: {
        bool ok = false;
        const double menge = wert.toDouble(&ok);
        // A quantity goes through the same check as a price.
        if (!ok || !ist_gueltiger_preis(menge))
            return false;
        // An editor that closes without a change ends here and causes no write. The editor starts
        // from the exact stored number, so comparing for equality works.
        if (menge == zeile.menge)
            return true;
        const qint64 zeilen_id = zeile.id;
        std::optional<Rezeptbuch> neu;
        if (!schreibe([&] {
                GerichteStore gerichte(con);
                gerichte.setze_menge(zeilen_id, menge);
                neu = neu_gelesen(gerichte);
            }))
            return false;
        if (neu)
            buch = std::move(*neu);
        zeile.menge = menge;
        zeile_geaendert(index.row(), Menge, Kosten);
        emit wareneinsatz_geaendert();
        return true;
    }
    case Einheit: {
        // Only a real string is taken, because toString() would also turn an invalid value into a
        // string.
        if (wert.typeId() != QMetaType::QString)
            return false;
        const QString einheit = wert.toString();
        // Units outside the fixed list are refused silently; one from the list that does not
        // convert gets a reason through schreibfehler.
        if (!ZEILENEINHEITEN.contains(einheit))
            return false;
        if (einheit == zeile.einheit)
            return true;
        const qint64 zeilen_id = zeile.id;
        const std::optional<std::pair<QString, double>> ziel =
            ziel_von(Zeilenauswahl::schluessel(zeile));
        std::optional<Rezeptbuch> neu;
        if (!schreibe([&] {
                if (ziel)
                    if (const std::optional<QString> grund =
                            grund_gegen_einheit(einheit, ziel->first, ziel->second))
                        throw std::invalid_argument(grund->toStdString());
                GerichteStore gerichte(con);
                gerichte.setze_einheit(zeilen_id, einheit);
                neu = neu_gelesen(gerichte);
            }))
            return false;
        if (neu)
            buch = std::move(*neu);
        zeile.einheit = einheit;
        zeile_geaendert(index.row(), Menge, Kosten);
        emit wareneinsatz_geaendert();
        return true;
    }
    case Preis: {
        // flags() already keeps this cell closed; the test also stops a caller that sets the value
        // directly.
        if (zeile.nutzt_grundrezept())
            return false;
        bool ok = false;
        const double preis = wert.toDouble(&ok);
        if (!ok || !ist_gueltiger_preis(preis))
            return false;
        if (preis == zeile.preis_pro_einheit)
            return true;
        const qint64 zutat_id = zeile.zutat_id;
        Rezeptbuch neu;
        if (!schreibe([&] {
                // The price belongs to the ingredient and not to the line, so the edit goes to the
                // ingredient store and reaches beyond this row.
                ZutatenStore(con).setze_preis(zutat_id, preis);
                // Read again for plain dishes too, unlike after a new quantity, because a base
                // recipe used here may contain the ingredient and cost something else now.
                neu = Rezeptbuch(GerichteStore(con).rezepturen_fuer(*gericht_id));
            }))
            return false;
        // Every row of the ingredient costs at its new price, the row edited and any other.
        buch = std::move(neu);
        for (int r = 0; r < rowCount(); ++r) {
            Rezeptzeile& andere = eintraege[static_cast<std::size_t>(r)];
            // A base recipe's row costs anew too: the ingredient may be among its lines.
            if (andere.nutzt_grundrezept()) {
                zeile_geaendert(r, Preis, Kosten);
                continue;
            }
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
        const qint64 schluessel = wert.toLongLong(&ok);
        const std::optional<qint64> grundrezept =
            Zeilenauswahl::grundrezept_des_schluessels(schluessel);
        if (!ok || (!grundrezept && schluessel <= 0))
            return false;
        // Choosing what the line already uses writes nothing and keeps the row in place.
        if (schluessel == Zeilenauswahl::schluessel(zeile))
            return true;
        const qint64 zeilen_id = zeile.id;
        const QString einheit = zeile.einheit;
        // Looked up by the new key, so the check below measures the line's unit against what it is
        // about to use.
        const std::optional<std::pair<QString, double>> ziel = ziel_von(schluessel);
        qint64 neue_id = zeilen_id;
        Rezeptbuch neu;
        if (!schreibe([&] {
                // The unit the line is written in must still convert into what it uses now.
                if (ziel && !einheit.isEmpty())
                    if (const std::optional<QString> grund =
                            grund_gegen_einheit(einheit, ziel->first, ziel->second))
                        throw std::invalid_argument(grund->toStdString());
                GerichteStore gerichte(con);
                neue_id = grundrezept ? gerichte.setze_grundrezept(zeilen_id, *grundrezept)
                                      : gerichte.setze_zutat(zeilen_id, schluessel);
                neu = Rezeptbuch(gerichte.rezepturen_fuer(*gericht_id));
            }))
            return false;
        // A line that changes between an ingredient and a base recipe has a new id.
        zeile.id = neue_id;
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
    // Copied out, because the span points into neues_buch, which is moved away below.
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
    // One moved row cannot describe a missing line, a different number of lines or other lines
    // that changed places. The table is then rebuilt after all, which also drops an open draft.
    if (stelle == neu.end() || neu.size() != eintraege.size() || ohne(neu) != ohne(eintraege)) {
        zeige(gericht_id, std::move(neues_buch));
        return;
    }
    buch = std::move(neues_buch);
    const int ziel = static_cast<int>(stelle - neu.begin());
    if (ziel != zeile) {
        // Qt counts the destination as the row to insert before, in the order prior to the move.
        // Going from row 1 to row 2 therefore passes 3, while going from row 2 to row 0 passes 0.
        // A move onto its own place is not allowed, hence the test above.
        beginMoveRows({}, zeile, zeile, {}, ziel > zeile ? ziel + 1 : ziel);
        eintraege = std::move(neu);
        endMoveRows();
    } else {
        // The line keeps its place, but its contents are new, so the list is still replaced.
        eintraege = std::move(neu);
    }
    // The new reading may carry other values for any row, so all cells are announced, not just the
    // moved line.
    emit dataChanged(index(0, 0), index(rowCount() - 1, Spaltenzahl - 1));
}

// Runs a write and turns an exception into schreibfehler and false. Callers put the store calls,
// the reading back and their own refusals inside it and touch members only after true. A callback
// must therefore fill local variables and not the model.
bool RezeptModell::schreibe(const std::function<void()>& schreiben) {
    try {
        schreiben();
        return true;
    } catch (const std::exception&) {
        // current_exception() holds the exception only inside this handler; passing it on whole
        // lets the receiver rethrow it and tell the kinds apart.
        emit schreibfehler(std::current_exception());
        return false;
    }
}

void RezeptModell::zeile_geaendert(int zeile, Spalte von, Spalte bis) {
    emit dataChanged(index(zeile, von), index(zeile, bis), {Qt::DisplayRole, Qt::EditRole});
}

} // namespace zelvo
