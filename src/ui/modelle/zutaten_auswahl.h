#pragma once

#include "datensaetze.h"

#include <QAbstractListModel>
#include <QHash>
#include <optional>
#include <vector>

namespace zelvo {
class Verbindung;
}

namespace zelvo {

// A list a chooser offers: Qt::UserRole the key of an entry (qint64), DisplayRole and
// ToolTipRole its text; zeile_von finds an entry by its key.
class Auswahlliste : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    virtual std::optional<int> zeile_von(qint64 schluessel) const = 0;
};

// One list of every ingredient, in name order, shared by every ingredient chooser of the
// window: with tens of thousands of ingredients, one model per page or per dish shown cost
// a full read each time. DisplayRole "{name} ({einheit})", Qt::UserRole the id (qint64),
// ToolTipRole the text, for names too long for their cell.
class ZutatenAuswahl final : public Auswahlliste {
    Q_OBJECT

public:
    // Reads the ingredients at once; should that fail, the list starts empty and the next
    // neu_laden tells why.
    explicit ZutatenAuswahl(Verbindung& con, QObject* parent = nullptr);

    // Re-reads the ingredients (a model reset). Throws what the store throws, and then
    // keeps the list as it was.
    void neu_laden();
    std::optional<int> zeile_von(qint64 zutat_id) const override;
    const Zutat& zutat(int zeile) const;
    const std::vector<Zutat>& alle() const { return zutaten; }

    int rowCount(const QModelIndex& eltern = {}) const override;
    QVariant data(const QModelIndex& index, int rolle) const override;

private:
    void uebernehme(std::vector<Zutat> neue);

    Verbindung& con;
    std::vector<Zutat> zutaten;
    QHash<qint64, int> zeilen_nach_id;
};

// "Sauce Hollandaise (Grundrezept, l)": a base recipe as a recipe line and its chooser
// name it, told apart from an ingredient of the same name.
QString grundrezept_text(const GerichtKopf& grundrezept);

// What a recipe line may use: the shared ingredients, then the kitchen's base recipes by
// name. An ingredient's key is its id; a base recipe's is schluessel_des_grundrezepts(id),
// below every id and below NEU, so that no key names two things.
class Zeilenauswahl final : public Auswahlliste {
    Q_OBJECT

public:
    Zeilenauswahl(const ZutatenAuswahl& zutaten, QObject* parent = nullptr);

    static qint64 schluessel_des_grundrezepts(qint64 grundrezept_id) { return -1 - grundrezept_id; }
    // The base recipe a key names; nothing for an ingredient's key.
    static std::optional<qint64> grundrezept_des_schluessels(qint64 schluessel);
    static qint64 schluessel(const Rezeptzeile& zeile);

    // The base recipes offered (the heads of dishes among them are left out), a reset.
    void zeige_grundrezepte(const std::vector<GerichtKopf>& rezepte);
    const ZutatenAuswahl& zutaten() const { return zutatenliste; }
    const GerichtKopf* grundrezept(qint64 grundrezept_id) const;
    // A base recipe's head as it now stands (renamed, another batch), in its place.
    void uebernimm(const GerichtKopf& kopf);

    std::optional<int> zeile_von(qint64 schluessel) const override;
    int rowCount(const QModelIndex& eltern = {}) const override;
    QVariant data(const QModelIndex& index, int rolle) const override;

private:
    const ZutatenAuswahl& zutatenliste;
    std::vector<GerichtKopf> grundrezepte;
    QHash<qint64, int> grundrezept_nach_id; // id -> index in grundrezepte
};

} // namespace zelvo
