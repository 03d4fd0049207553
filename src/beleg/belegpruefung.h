#pragma once

#include "beleg_lesen.h"
#include "datensaetze.h"
#include "uebernahme.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace SQLite {
class Database;
}

namespace zelvo {

// Where a row's ingredient came from.
enum class Wahlherkunft {
    Gedaechtnis, // what the row's name went to last time
    Vorschlag,   // the ingredient sharing the most words with the name
    Keine,       // neither found one: a new ingredient
    Hand,        // chosen by the user
};

// One position of a document as the user reviews it before its price is taken over.
struct Belegzeile {
    Belegposition position; // as read
    // The name the row shows: the read one unless the user corrected it.
    QString name;
    bool angehakt = true;
    // The chosen ingredient as it was when chosen; nothing for a new one.
    std::optional<Zutat> zutat;
    Wahlherkunft herkunft = Wahlherkunft::Keine;
    // The unit price the row would apply: the exact one read, or the one typed, which is
    // nothing when it reads as no number.
    std::optional<double> preis;
    bool preis_getippt = false;
    // What looks wrong about the row, see pruefe_position; "Preis unlesbar" for a price
    // that is none.
    QStringList hinweise;

    qint64 zutat_id() const { return zutat ? zutat->id : NEU; }
};

// The review of one document: its rows, each with its tick, ingredient and price, and the
// rules that decide how a row starts and what a take-over takes from it.
class Belegpruefung final {
public:
    Belegpruefung() = default;
    // `zutaten` are the kitchen's ingredients in name order; `gemerkt` the remembered
    // assignments, name as zuordnungsname keys it -> ingredient id.
    Belegpruefung(const Belegergebnis& ergebnis, const std::vector<Zutat>& zutaten,
                  const QHash<QString, qint64>& gemerkt);

    // Reads the ingredients and the supplier's memory (then the memory without a supplier)
    // from the store; recognised names a letter or two from the kitchen's words are read
    // as those first. Throws what the store throws.
    static Belegpruefung lade(SQLite::Database& con, const Belegergebnis& gelesen);

    const std::vector<Belegzeile>& zeilen() const { return reihe; }
    int anzahl() const { return static_cast<int>(reihe.size()); }
    bool leer() const { return reihe.empty(); }
    const Belegzeile& zeile(int r) const { return reihe.at(static_cast<std::size_t>(r)); }
    // What the document was read as, with its rows as read.
    const Belegergebnis& ergebnis() const { return gelesen; }
    // The suppliers the kitchen knows, for choosing the document's; filled by lade.
    const QStringList& bekannte_lieferanten() const { return lieferanten; }
    Preisherkunft herkunft() const;

    void hake(int r, bool an);
    void hake_alle(bool an);
    // Nothing for a new ingredient.
    void waehle(int r, std::optional<Zutat> zutat);
    // A typed price; nothing for a text that reads as no number.
    void setze_preis(int r, std::optional<double> preis);
    void benenne(int r, const QString& name);
    // The supplier the document is taken over for, its memory and its price history, as
    // the user sets it; empty for none.
    void setze_lieferant(const QString& lieferant);

    // The checked rows for uebernimm_preise, each with the key its assignment is remembered
    // under. A row whose price is none, negative or beyond the highest is left out and
    // counted in `ungueltig`.
    QList<Uebernahmezeile> uebernahme(int* ungueltig = nullptr) const;
    // The prices the take-over would give existing ingredients (ingredient id -> price),
    // the later of two rows for one ingredient winning, as it does in the take-over.
    QHash<qint64, double> neue_preise() const;

private:
    void pruefe(Belegzeile& zeile) const;
    // Rows that name the same ingredient get a note; the take-over applies the last.
    void doppelte_markieren();

    Belegergebnis gelesen;
    std::vector<Belegzeile> reihe;
    QStringList lieferanten;
};

} // namespace zelvo
