#pragma once

#include "datensaetze.h"
#include "rezeptur.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <exception>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace zelvo {
class Verbindung;
}

namespace zelvo {

class GerichteStore;
class Zeilenauswahl;

// The recipe lines of one dish or base recipe, each using an ingredient (with the exact
// price the store holds) or a base recipe, in the unit the line is written in. A row's cost
// and the recipe's cost of goods come from the one costing, the Rezeptbuch, so the rows a
// cook reads add up to the figure beside them to the cent; a row that cannot be costed
// shows "–" in red with its reason and counts for nothing. Every accepted edit is written
// to the store at once, and only once; an edit that cannot be costed (a unit that does not
// convert) or would make recipes use each other in a circle is refused with the reason,
// through schreibfehler, and writes nothing.
class RezeptModell final : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Spalte { Zutat, Menge, Einheit, Preis, Kosten, Entfernen, Spaltenzahl };
    // The line's id, on every cell of its row.
    static constexpr int ZEILEN_ID = Qt::UserRole;
    // On the unit cell: how the empty unit reads for this line in its chooser and tooltip,
    // "wie Zutat (kg)"; the cell itself shows the unit ("kg") in italics.
    static constexpr int LEERE_EINHEIT = Qt::UserRole + 1;
    // On the quantity cell: the unit the quantity counts in, which may be typed after it.
    static constexpr int MENGENEINHEIT = Qt::UserRole + 2;

    // The ingredient cells show the ingredients and base recipes as the chooser's list names
    // them.
    RezeptModell(Verbindung& con, const Zeilenauswahl& auswahl, QObject* parent = nullptr);

    // Shows the dish's lines as the costing read by the caller holds them (with what they
    // use), nothing without a dish.
    void zeige(std::optional<qint64> gericht_id, Rezeptbuch buch);
    // Reads the dish's lines again, e.g. after its ingredients changed. Throws on a
    // failing statement and then keeps what it showed.
    void lade();

    std::optional<qint64> gericht() const { return gericht_id; }
    const std::vector<Rezeptzeile>& zeilen() const { return eintraege; }
    // The costing of the recipe and what it uses; for a base recipe as its lines now stand.
    const Rezeptbuch& rezeptbuch() const { return buch; }
    // The sum of the row costs the rows show.
    double wareneinsatz() const;
    // Why each row without a cost has none, in row order; empty where every row is costed.
    QStringList gruende_ohne_kosten() const;
    // The allergens and additives of the lines, through base recipes at any depth.
    Kennzeichen kennzeichen() const;
    // How the row's quantity reads on a German sheet with its unit: "150,000 g", and
    // "0,180 kg" where it is written in the unit of what it uses.
    QString menge_mit_einheit(int zeile) const;
    // Takes line `zeile` out of the dish at once; false (after schreibfehler) when the
    // store refused.
    bool entferne(int zeile);

    // A line still to be given what it uses, as the last row: nothing is stored until its
    // ingredient cell gets an ingredient or a base recipe, and then it is a line like
    // every other. Its row, which it keeps while it is there.
    int neue_zeile();
    // The row of the line still to be given what it uses, if there is one.
    std::optional<int> entwurf() const;
    // Drops that line unstored, as its chooser closes without a choice.
    void verwirf_entwurf();

    int rowCount(const QModelIndex& eltern = {}) const override;
    int columnCount(const QModelIndex& eltern = {}) const override;
    QVariant data(const QModelIndex& index, int rolle) const override;
    QVariant headerData(int abschnitt, Qt::Orientation richtung, int rolle) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Qt::EditRole: a double for the quantity and the price, the chooser's key (qint64,
    // Zeilenauswahl) for what the line uses, a unit of ZEILENEINHEITEN (QString) for the
    // unit. A value equal to the stored one writes nothing.
    bool setData(const QModelIndex& index, const QVariant& wert, int rolle) override;

signals:
    // After a write that changed a row cost or the lines themselves.
    void wareneinsatz_geaendert();
    // A write the store refused; the model still shows what the store holds.
    void schreibfehler(std::exception_ptr fehler);

private:
    bool schreibe(const std::function<void()>& schreiben);
    QVariant entwurfsdaten(const QModelIndex& index, int rolle) const;
    bool lege_entwurf_an(qint64 schluessel);
    void zeile_geaendert(int zeile, Spalte von, Spalte bis);
    void uebernimm_umsortiert(int zeile, Rezeptbuch neues_buch);
    // The unit of what the key names and its piece weight, as a check of a line's unit
    // against it reads them; nothing for a key no list knows.
    std::optional<std::pair<QString, double>> ziel_von(qint64 schluessel) const;
    QString einheit_des_genutzten(const Rezeptzeile& zeile) const;
    // A base recipe's cost per unit is the costing's, of its lines as stored: after a
    // write to them it is read anew. A dish's figures are the sums of its rows, which
    // need no new read. Nothing for a dish; throws what the store throws.
    std::optional<Rezeptbuch> neu_gelesen(const GerichteStore& gerichte) const;

    Verbindung& con;
    const Zeilenauswahl& auswahl;
    std::optional<qint64> gericht_id;
    Rezeptbuch buch;
    std::vector<Rezeptzeile> eintraege;
    // Whether a line still to be given what it uses follows the stored ones.
    bool hat_entwurf = false;
};

} // namespace zelvo
