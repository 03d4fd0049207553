#pragma once

#include "datensaetze.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>
#include <vector>

namespace zelvo {
class Verbindung;
}

namespace zelvo {

// The text columns of an ingredient that are edited as they are typed.
enum class Zutatenfeld { Name, Einheit, Lieferant };

// How a price came about; stored in the price history.
enum class Preisquelle {
    Hand,         // typed on the ingredients or the dish costing page
    Beleg,        // taken over from a recognised invoice
    ERechnung,    // taken over from an e-invoice
    Rueckgaengig, // a take-over undone
    Beispiel,     // the sample kitchen of a first start
    Import,       // read from a spreadsheet's table of ingredients
};

// The text a source is stored and shown as.
QString quelle_text(Preisquelle quelle);

struct Preisherkunft {
    Preisquelle quelle = Preisquelle::Hand;
    QString beleg;     // the document: file name, or an e-invoice's number
    QString lieferant; // the supplier the document names
    QDate belegdatum;  // the document's date, invalid where it gives none
};

// One entry of an ingredient's price history.
struct Preiseintrag {
    qint64 id = 0;
    double preis = 0;
    QString einheit;
    QString quelle;
    QString beleg;
    QString lieferant;
    QString geaendert_am; // UTC, as SQLite's datetime('now') writes it
    QDate belegdatum;     // the document's date, invalid where it had none
};

// The last price a supplier's document gave an ingredient.
struct Lieferantenpreis {
    QString lieferant;
    double preis = 0;
    QString einheit;
    QDate datum; // the document's date, else the day it was taken over
};

// The last price each supplier's documents gave, from a price history (newest first, as
// ZutatenStore::preisverlauf gives it), the suppliers in name order. Hand prices, imports
// and undos name no purchase and count for none.
std::vector<Lieferantenpreis> letzte_je_lieferant(const std::vector<Preiseintrag>& verlauf);

// What the kitchen knows of an ingredient's prices when an invoice is reviewed: the day of
// its current price where a document gave it (the document's date, else the day it was
// taken over; invalid for a typed, imported or sample price), and the last price of each
// supplier whose documents gave it one.
struct Preislage {
    QDate stand;
    std::vector<Lieferantenpreis> lieferanten;
};

// Writes an ingredient's price and nothing else; every price change of the application
// goes through here. In the same transaction it adds an entry to the price history when
// the price changes, or when the ingredient has none yet (its first price): each write that
// changes a price is one entry, so a page writes once per edit, when the edit ends. True when
// the ingredient exists (and so took the price).
bool schreibe_preis(Verbindung& con, qint64 zutat_id, double preis,
                    const Preisherkunft& herkunft = {});

// One price of several written together.
struct Preissetzung {
    qint64 zutat_id = 0;
    double preis = 0;
};

// The same for the prices of one document, in their order: read in one statement and
// written without waiting for each answer, so that a take-over of hundreds of rows costs a
// few round trips to a server. For each, whether its ingredient existed and took it.
std::vector<bool> schreibe_preise(Verbindung& con, const std::vector<Preissetzung>& preise,
                                  const Preisherkunft& herkunft = {});

// The ingredients in the table `zutat`. Holds nothing but the connection: every call
// reads or writes the file at once.
class ZutatenStore final {
public:
    explicit ZutatenStore(Verbindung& con)
        : con(con) {}

    // Every ingredient, ordered by name.
    std::vector<Zutat> alle() const;
    std::optional<Zutat> zutat(qint64 id) const;
    // Those of `ids` that exist, by id, in one statement.
    QHash<qint64, Zutat> zutaten(const QList<qint64>& ids) const;
    // The first ingredient by name, if there is one.
    std::optional<qint64> erste_id() const;

    // A new ingredient; its price, the first of its history, goes through schreibe_preis.
    // Returns its id.
    qint64 anlegen(const QString& name, const QString& einheit, double preis = 0,
                   const QString& lieferant = QString(), const Preisherkunft& herkunft = {});
    // A new ingredient with all it says, in one statement and its first price; returns its id.
    qint64 anlegen(const Zutat& zutat, const Preisherkunft& herkunft = {});
    void aendere(qint64 id, Zutatenfeld feld, const QString& text);
    // The supplier of each ingredient given, as aendere would set it, without waiting for
    // each answer.
    void setze_lieferanten(const QList<QPair<qint64, QString>>& lieferanten);
    // Everything the ingredient says but its price, in one statement; the price has its own
    // write. Throws std::invalid_argument (German) as the single setters below do.
    void speichere_angaben(const Zutat& zutat);
    bool setze_preis(qint64 id, double preis, const Preisherkunft& herkunft = {}) {
        return schreibe_preis(con, id, preis, herkunft);
    }
    // Each throws std::invalid_argument (German) for a value out of its range: a usable
    // share of more than 0 and at most 100 percent; a weight a piece of more than 0 kg, or
    // 0 for none.
    void setze_ausbeute(qint64 id, double ausbeute);
    void setze_stueckgewicht(qint64 id, double kg);
    void setze_kennzeichen(qint64 id, const Kennzeichen& kennzeichen);
    // Its price now, nothing when it does not exist.
    std::optional<double> preis(qint64 id) const;
    // The price situation of each of these ingredients, by id, one for each asked (an empty
    // one where none is known); one read for a whole review.
    QHash<qint64, Preislage> preislagen(const QList<qint64>& ids) const;
    // Its price history, newest first.
    std::vector<Preiseintrag> preisverlauf(qint64 id) const;
    // The id of its newest history entry, 0 when it has none.
    qint64 letzter_preiseintrag(qint64 id) const;
    // The same for each of `ids` (0 for none), in one statement.
    QHash<qint64, qint64> letzte_preiseintraege(const QList<qint64>& ids) const;
    // Whether a recipe line of any dish uses it.
    bool wird_verwendet(qint64 id) const;
    // The recipe lines that use it, in every dish, go with it.
    void entfernen(qint64 id);

private:
    Verbindung& con;
};

} // namespace zelvo
