#pragma once

#include "datensaetze.h"
#include "rezeptur.h"

#include <QAbstractTableModel>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

namespace SQLite {
class Database;
}

namespace zelvo {

class ZutatenAuswahl;

// The recipe lines of one dish, each with the exact price of its ingredient as the store
// holds it. A row's cost and the dish's cost of goods come from the one costing of
// core/calc, so the rows a cook reads add up to the figure beside them to the cent.
// Every accepted edit is written to the store at once, and only once.
class RezeptModell final : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Spalte { Zutat, Menge, Preis, Kosten, Entfernen, Spaltenzahl };
    // The line's id, on every cell of its row.
    static constexpr int ZEILEN_ID = Qt::UserRole;

    // The ingredient cells show the ingredients as the shared list names them.
    RezeptModell(SQLite::Database& con, const ZutatenAuswahl& auswahl, QObject* parent = nullptr);

    // Shows the dish's lines as the costing read by the caller holds them (with what they
    // use), nothing without a dish.
    void zeige(std::optional<qint64> gericht_id, Rezeptbuch buch);
    // Reads the dish's lines again, e.g. after its ingredients changed. Throws on a
    // failing statement and then keeps what it showed.
    void lade();

    std::optional<qint64> gericht() const { return gericht_id; }
    const std::vector<Rezeptzeile>& zeilen() const { return eintraege; }
    const Rezeptbuch& rezeptbuch() const { return buch; }
    // The sum of the row costs the rows show.
    double wareneinsatz() const;
    // Takes line `zeile` out of the dish at once; false (after schreibfehler) when the
    // store refused.
    bool entferne(int zeile);

    int rowCount(const QModelIndex& eltern = {}) const override;
    int columnCount(const QModelIndex& eltern = {}) const override;
    QVariant data(const QModelIndex& index, int rolle) const override;
    QVariant headerData(int abschnitt, Qt::Orientation richtung, int rolle) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Qt::EditRole: a double for the quantity and the price, an ingredient id (qint64)
    // for the ingredient. A value equal to the stored one writes nothing.
    bool setData(const QModelIndex& index, const QVariant& wert, int rolle) override;

signals:
    // After a write that changed a row cost or the lines themselves.
    void wareneinsatz_geaendert();
    // A write the store refused; the model still shows what the store holds.
    void schreibfehler(std::exception_ptr fehler);

private:
    bool schreibe(const std::function<void()>& schreiben);
    void zeile_geaendert(int zeile, Spalte von, Spalte bis);
    void uebernimm_umsortiert(int zeile, Rezeptbuch neues_buch);

    SQLite::Database& con;
    const ZutatenAuswahl& auswahl;
    std::optional<qint64> gericht_id;
    Rezeptbuch buch;
    std::vector<Rezeptzeile> eintraege;
};

} // namespace zelvo
