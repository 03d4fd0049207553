/*
 * Backs an editable Qt table with a vector of ingredients, row r of the table being element r of
 * the vector, empty until neu_laden runs. An edit enters at setData, which converts the incoming
 * QVariant to the column's type and hands it to schreibe, which writes to the store first and to
 * the row second. What fails on the way is kept as text in ungespeichert, and data shows it in
 * place of the stored value. That map and the id lookup both hold row numbers, so a reload
 * replaces them together with the rows inside one model reset.
 */
#include "modelle/zutaten_modell.h"

#include "pages/datenbankfehler.h"
#include "text.h"
#include "theme.h"
#include "zahlen.h"
#include "zutaten_store.h"

#include <QColor>
#include <cmath>
#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

namespace zelvo {

namespace {

bool ist_zahlenspalte(int spalte) {
    return spalte == ZutatenModell::Preis || spalte == ZutatenModell::Ausbeute ||
           spalte == ZutatenModell::Stueckgewicht;
}

// Every column other than Name and Einheit ends up as Lieferant, so callers must have sorted out
// the number columns and Kennzeichnung first, as the switch in schreibe does.
Zutatenfeld feld_der_spalte(int spalte) {
    return spalte == ZutatenModell::Name      ? Zutatenfeld::Name
           : spalte == ZutatenModell::Einheit ? Zutatenfeld::Einheit
                                              : Zutatenfeld::Lieferant;
}

// The text field behind a text column.
template <class Z> auto& text_der_spalte(Z& z, int spalte) {
    // All three operands are lvalues of one type, so the result refers to the member itself:
    // schreibe assigns through it, while a const Zutat gives a const reference.
    return spalte == ZutatenModell::Name      ? z.name
           : spalte == ZutatenModell::Einheit ? z.einheit
                                              : z.lieferant;
}

double zahl_der_spalte(const Zutat& z, int spalte) {
    return spalte == ZutatenModell::Preis      ? z.preis_pro_einheit
           : spalte == ZutatenModell::Ausbeute ? z.ausbeute
                                               : z.stueckgewicht;
}

// A number column as its cell shows it: the price as every price table shows it, the
// share and the weight with a decimal comma and no more places than they have, no piece
// weight as an empty cell.
QString zahl_text(double wert, int spalte) {
    if (spalte == ZutatenModell::Preis)
        return preis_text(wert);
    // Only a piece weight is blank at 0; a price or share of 0 is still printed.
    if (spalte == ZutatenModell::Stueckgewicht && wert == 0)
        return {};
    return zahltext(wert, 0, spalte == ZutatenModell::Ausbeute ? 2 : 3);
}

// What a cell that could not be saved shows: the text as it came, a number as its column
// shows numbers.
QString getippt(const QVariant& wert, int spalte) {
    // A piece weight of 0 that could not be saved therefore shows as an empty cell, recognisable
    // only by its mark.
    if (wert.typeId() == QMetaType::Double && ist_zahlenspalte(spalte))
        return zahl_text(wert.toDouble(), spalte);
    // In the Kennzeichnung column this is reached only after a failed write, since setData accepts
    // every value of this type there.
    if (wert.metaType() == QMetaType::fromType<Kennzeichen>())
        return kennzeichen_text(wert.value<Kennzeichen>());
    return wert.toString();
}

// A number from an editor, or text from wherever text comes from; nothing for anything
// that is no finite number. An empty piece weight is none.
std::optional<double> lies_wert(const QVariant& wert, int spalte) {
    std::optional<double> zahl;
    // Other numeric types, such as a qint64, take the text route below.
    if (wert.typeId() == QMetaType::Double || wert.typeId() == QMetaType::Int)
        zahl = wert.toDouble();
    else if (spalte == ZutatenModell::Stueckgewicht && getrimmt(wert.toString()).isEmpty())
        zahl = 0;
    else
        zahl = lies_preis(wert.toString());
    // A double from an editor can be infinite or NaN. Dropping it here makes setData refuse it
    // like unreadable text.
    if (zahl && !std::isfinite(*zahl))
        zahl.reset();
    return zahl;
}

} // namespace

// The connection is held by reference and not owned, so it must outlive the model.
ZutatenModell::ZutatenModell(Verbindung& con, QObject* parent)
    : QAbstractTableModel(parent)
    , con(con) {}

void ZutatenModell::neu_laden() {
    // Read before the reset: a failing read leaves the rows and their marks as they were.
    std::vector<Zutat> neue = ZutatenStore(con).alle();
    // Views may not rely on old indexes until endResetModel, so rows, lookup and marks all change
    // between the two calls.
    beginResetModel();
    zutaten = std::move(neue);
    zeilen_nach_id.clear();
    zeilen_nach_id.reserve(static_cast<qsizetype>(zutaten.size()));
    for (int r = 0; r < static_cast<int>(zutaten.size()); ++r)
        zeilen_nach_id.insert(zutaten[static_cast<std::size_t>(r)].id, r);
    // Marks are keyed by row number, and after a read the same row may hold another ingredient.
    ungespeichert.clear();
    endResetModel();
}

// The row found is good only until the next neu_laden, which may order the ingredients
// differently.
std::optional<int> ZutatenModell::zeile_von(qint64 zutat_id) const {
    const auto it = zeilen_nach_id.constFind(zutat_id);
    if (it == zeilen_nach_id.cend())
        return std::nullopt;
    return *it;
}

int ZutatenModell::rowCount(const QModelIndex& eltern) const {
    // A valid parent is a cell, and cells of a table have no children.
    return eltern.isValid() ? 0 : static_cast<int>(zutaten.size());
}

int ZutatenModell::columnCount(const QModelIndex& eltern) const {
    return eltern.isValid() ? 0 : Spaltenzahl;
}

QVariant ZutatenModell::data(const QModelIndex& index, int rolle) const {
    // This also turns away an index whose row or column is out of range, which the unchecked
    // subscript below depends on.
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
        if (ist_zahlenspalte(spalte))
            return zahl_text(zahl_der_spalte(z, spalte), spalte);
        if (spalte == Kennzeichnung)
            return kennzeichen_text(z.kennzeichen);
        return text_der_spalte(z, spalte);
    // Marks are ignored here. With 2.5 stored and "abc" typed into a price, the cell displays
    // "abc", but sorting and a newly opened editor still get 2.5.
    case Qt::EditRole:
    case SortierRolle:
        if (ist_zahlenspalte(spalte))
            return zahl_der_spalte(z, spalte);
        // Sorting gets the displayed text, because a Kennzeichen inside a QVariant is a custom
        // type and no plain sort key.
        if (spalte == Kennzeichnung)
            return rolle == Qt::EditRole ? QVariant::fromValue(z.kennzeichen)
                                         : QVariant(kennzeichen_text(z.kennzeichen));
        return text_der_spalte(z, spalte);
    case IdRolle:
        return QVariant::fromValue<qint64>(z.id);
    case Qt::TextAlignmentRole:
        if (ist_zahlenspalte(spalte))
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        return {};
    case Qt::BackgroundRole:
        if (markiert) {
            QColor warnung(AMPEL[Ampel::Rot]);
            // Alpha 60 of 255 is about a quarter opaque, so the text stays readable on the tint.
            warnung.setAlpha(60);
            return warnung;
        }
        return {};
    case Qt::ToolTipRole:
        // The unsaved notice takes precedence over the names of the stored Kennzeichen, which
        // would not match the text on display.
        if (markiert)
            return QStringLiteral("Nicht gespeichert");
        // The letters and numbers are a code; the names say what they stand for.
        if (spalte == Kennzeichnung && !z.kennzeichen.leer())
            return kennzeichen_namen(z.kennzeichen);
        return {};
    default:
        return {};
    }
}

QVariant ZutatenModell::headerData(int abschnitt, Qt::Orientation richtung, int rolle) const {
    // Row headers and the remaining roles keep Qt's defaults, such as the running row number.
    if (richtung != Qt::Horizontal || (rolle != Qt::DisplayRole && rolle != Qt::ToolTipRole))
        return QAbstractTableModel::headerData(abschnitt, richtung, rolle);
    if (rolle == Qt::ToolTipRole) {
        switch (abschnitt) {
        case Ausbeute:
            return QStringLiteral("Der verwendbare Anteil des Eingekauften in Prozent, etwa "
                                  "nach dem Putzen; er verteuert jede verwendete Menge");
        case Stueckgewicht:
            return QStringLiteral("Was ein Stück wiegt, für Rezeptzeilen in Stück; leer, wo "
                                  "keins bekannt ist (0 eingeben leert es)");
        case Kennzeichnung:
            return QStringLiteral("Allergene (Buchstaben) und Zusatzstoffe (Zahlen); "
                                  "Doppelklick zum Ändern");
        default:
            return {};
        }
    }
    // In two lines where a head is wider than its figures: seven columns share the width
    // of the window beside the sidebar.
    switch (abschnitt) {
    case Name:
        return QStringLiteral("Zutat");
    case Einheit:
        return QStringLiteral("Einheit");
    case Preis:
        return QStringLiteral("Preis / Einheit\n(netto)");
    case Ausbeute:
        return QStringLiteral("Ausbeute\n(%)");
    case Stueckgewicht:
        return QStringLiteral("Stückgewicht\n(kg)");
    case Kennzeichnung:
        return QStringLiteral("Allergene ·\nZusatzstoffe");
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

// The text goes in before the signal, because views read the cell again when it arrives. A second
// failure in the same cell replaces the first text. Edit and sort values are unaffected, so those
// roles are not announced.
void ZutatenModell::markiere(const QModelIndex& index, const QString& getippt) {
    ungespeichert.insert({index.row(), index.column()}, getippt);
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::BackgroundRole, Qt::ToolTipRole});
}

// False does not mean that nothing happened: a refused or failed value has still marked the cell
// and emitted nicht_gespeichert. True also covers an unchanged value, for which no signal is sent.
bool ZutatenModell::setData(const QModelIndex& index, const QVariant& wert, int rolle) {
    if (rolle != Qt::EditRole ||
        !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    const Zutat& z = zutaten[static_cast<std::size_t>(index.row())];
    const int spalte = index.column();
    // Retyping the stored value must clear a mark. With 2.5 stored and "abc" marked, entering 2.5
    // equals the stored price but skips the early return, is written again and loses its mark.
    const bool war_markiert = ungespeichert.contains({index.row(), spalte});

    // What the column takes, read from what came; nothing where it is none of that.
    QVariant neu;
    if (ist_zahlenspalte(spalte)) {
        std::optional<double> zahl = lies_wert(wert, spalte);
        // A negative or enormous price would break every dish that uses it.
        if (spalte == Preis && zahl && !ist_gueltiger_preis(*zahl))
            zahl.reset();
        if (zahl) {
            if (*zahl == zahl_der_spalte(z, spalte) && !war_markiert)
                return true;
            neu = *zahl;
        }
    } else if (spalte == Kennzeichnung) {
        // Text is not parsed in this column; anything but a Kennzeichen leaves neu invalid and is
        // refused below.
        if (wert.metaType() == QMetaType::fromType<zelvo::Kennzeichen>()) {
            if (wert.value<zelvo::Kennzeichen>() == z.kennzeichen && !war_markiert)
                return true;
            neu = wert;
        }
    } else {
        // Even an empty text makes a valid QVariant, so it is not refused here but passed on to
        // the store.
        const QString text = getrimmt(wert.toString());
        if (text == text_der_spalte(z, spalte) && !war_markiert)
            return true;
        neu = text;
    }
    if (!neu.isValid()) {
        markiere(index, getippt(wert, spalte));
        emit nicht_gespeichert(
            QStringLiteral("Ungültig"),
            spalte == Kennzeichnung
                ? QStringLiteral("Bitte die Allergene und Zusatzstoffe im Auswahlfenster wählen.")
                : QStringLiteral("Bitte eine Zahl eingeben."),
            true);
        return false;
    }

    // The order of the handlers matters: std::invalid_argument derives from std::exception and
    // would otherwise be reported as a database error. The last signal argument tells the two
    // apart, true for a bad value and false for a failed write.
    try {
        schreibe(index.row(), spalte, neu);
    } catch (const std::invalid_argument& ausserhalb) {
        // The store knows each value's range, and says it in the user's words.
        markiere(index, getippt(wert, spalte));
        emit nicht_gespeichert(QStringLiteral("Ungültig"), QString::fromUtf8(ausserhalb.what()),
                               true);
        return false;
    } catch (const std::exception& fehler) {
        markiere(index, getippt(wert, spalte));
        emit nicht_gespeichert(QStringLiteral("Datenbankfehler"), datenbankfehler_text(fehler),
                               false);
        return false;
    }
    // The mark goes before dataChanged, or views would read the old typed text again. Without a
    // role list the signal covers all roles, as the stored value itself has changed.
    ungespeichert.remove({index.row(), spalte});
    emit dataChanged(index, index);
    emit gespeichert(spalte == Name || spalte == Einheit || spalte == Stueckgewicht);
    return true;
}

// Expects a valid row and a value already converted by setData. Each case calls the store before
// touching the row, so when the store throws, the row keeps its old value and the exception
// travels on to setData.
void ZutatenModell::schreibe(int zeile, int spalte, const QVariant& wert) {
    Zutat& z = zutaten[static_cast<std::size_t>(zeile)];
    ZutatenStore store(con);
    switch (spalte) {
    case Preis:
        store.setze_preis(z.id, wert.toDouble());
        z.preis_pro_einheit = wert.toDouble();
        break;
    case Ausbeute:
        store.setze_ausbeute(z.id, wert.toDouble());
        z.ausbeute = wert.toDouble();
        break;
    case Stueckgewicht:
        store.setze_stueckgewicht(z.id, wert.toDouble());
        z.stueckgewicht = wert.toDouble();
        break;
    case Kennzeichnung:
        store.setze_kennzeichen(z.id, wert.value<zelvo::Kennzeichen>());
        z.kennzeichen = wert.value<zelvo::Kennzeichen>();
        break;
    // Name, Einheit and Lieferant arrive here, the three columns that feld_der_spalte and
    // text_der_spalte tell apart. A new text column has to be added to both, or it would overwrite
    // the supplier.
    default:
        store.aendere(z.id, feld_der_spalte(spalte), wert.toString());
        text_der_spalte(z, spalte) = wert.toString();
        break;
    }
}

} // namespace zelvo
