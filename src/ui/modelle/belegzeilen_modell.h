#pragma once

#include "belegpruefung.h"

#include <QAbstractTableModel>
#include <functional>
#include <optional>

namespace zelvo {

// The rows of the receipt under review, as the receipts table shows and edits them. The
// review itself decides; the model only shows it and hands edits on.
class BelegzeilenModell final : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Spalte {
        Uebernehmen,
        Position,
        Preis,
        Zutat,
        Hinweis,
        Menge,
        Gebinde,
        Artikelnummer,
        SPALTEN
    };

    // The ingredient of an id as it is now; nothing for NEU or one that has gone.
    using Zutatensuche = std::function<std::optional<zelvo::Zutat>(qint64 id)>;

    // The price situations of ingredients, as the store gives them (see
    // ZutatenStore::preislagen); empty where they cannot be read.
    using Preislagensuche = std::function<QHash<qint64, Preislage>(const QList<qint64>& ids)>;

    explicit BelegzeilenModell(Zutatensuche suche, QObject* parent = nullptr);
    // Asked for the ingredients a choice or a supplier brings that the rows did not start on.
    void setze_preislagensuche(Preislagensuche neu) { lagen_suche = std::move(neu); }

    void setze(Belegpruefung neu);
    const Belegpruefung& pruefung() const { return inhalt; }
    void hake_alle(bool an);
    // The document's supplier as the user sets it, for the take-over.
    void setze_lieferant(const QString& lieferant);
    // The same, with that supplier's memory, which the rows not chosen by hand start from.
    void wechsle_lieferant(const QString& lieferant, Vorwissen vorwissen);

    int rowCount(const QModelIndex& eltern = {}) const override;
    int columnCount(const QModelIndex& eltern = {}) const override;
    QVariant data(const QModelIndex& index, int rolle = Qt::DisplayRole) const override;
    // Uebernehmen: Qt::CheckStateRole. Position: the name as text. Preis: Qt::EditRole the
    // unit price as a double (a text is read as a price; one that is none leaves the row
    // without a price). Zutat: Qt::EditRole the ingredient id, NEU for a new one. Gebinde:
    // Qt::EditRole how many of the ingredient's unit one of the row's is, as a double or a
    // text; one that is no number above 0 clears it.
    bool setData(const QModelIndex& index, const QVariant& wert, int rolle = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int abschnitt, Qt::Orientation richtung,
                        int rolle = Qt::DisplayRole) const override;

signals:
    // A tick, a price or a choice changed what the take-over would write.
    void auswahl_geaendert();

private:
    Belegpruefung inhalt;
    Zutatensuche suche;
    Preislagensuche lagen_suche;
};

} // namespace zelvo
