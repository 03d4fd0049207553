#pragma once

#include "beleg_lesen.h"
#include "datensaetze.h"
#include "uebernahme.h"
#include "zuordnung_store.h"
#include "zutaten_abgleich.h"
#include "zutaten_store.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace zelvo {
class Verbindung;
}

namespace zelvo {

// Where a row's ingredient came from.
enum class Wahlherkunft {
    Gedaechtnis, // what the row's name went to last time
    Vorschlag,   // the ingredient sharing the most words with the name
    Keine,       // neither found one: a new ingredient
    Hand,        // chosen by the user
};

// Where a row's pack content came from.
enum class Faktorherkunft {
    Keine,       // none needed, or none known yet
    Einheit,     // the unit table: a price per g is a thousandth of one per kg
    Name,        // read from the article's name ("10 × 1 kg"), to be confirmed
    Gedaechtnis, // said for this article of this supplier before
    Hand,        // typed by the user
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
    // How many of the ingredient's unit one of the document's unit is ("1 Dose = 2,5 kg"):
    // the price read is divided by it. A typed price is the ingredient's already.
    std::optional<double> faktor;
    Faktorherkunft faktor_herkunft = Faktorherkunft::Keine;
    // Where a remembered factor was said, for its tooltip.
    QString faktor_quelle;
    // What looks wrong about the row, see pruefe_position; "Preis unlesbar" for a price
    // that is none. A row with a note starts unchecked.
    QStringList hinweise;
    // What is worth knowing but no fault: another supplier's lower last price.
    QStringList auskuenfte;

    qint64 zutat_id() const { return zutat ? zutat->id : NEU; }
    // The price the take-over would write: a typed one as it is, a read one through the
    // pack factor; nothing for none.
    std::optional<double> wirksamer_preis() const;
    // Whether the row's unit is not its ingredient's, so that its price needs a factor.
    bool braucht_faktor() const;
};

// What the kitchen knew when a document is reviewed: the assignments remembered (name as
// zuordnungsschluessel keys it -> ingredient id), the pack contents remembered with them,
// and each ingredient's price situation.
struct Vorwissen {
    Vorwissen() = default;
    // Only remembered assignments, as a kitchen without prices or packs knows them.
    Vorwissen(QHash<QString, qint64> gemerkt)
        : gemerkt(std::move(gemerkt)) {}

    QHash<QString, qint64> gemerkt;
    QHash<QString, Gemerkterfaktor> faktoren;
    QHash<qint64, Preislage> preislagen;
};

// The review of one document: its rows, each with its tick, ingredient and price, and the
// rules that decide how a row starts and what a take-over takes from it.
class Belegpruefung final {
public:
    Belegpruefung() = default;
    // `zutaten` are the kitchen's ingredients in name order.
    Belegpruefung(const Belegergebnis& ergebnis, std::vector<Zutat> zutaten, Vorwissen vorwissen);

    // Reads the ingredients and the supplier's memory (then the memory without a supplier)
    // from the store; recognised names a letter or two from the kitchen's words are read
    // as those first. Throws what the store throws.
    static Belegpruefung lade(Verbindung& con, const Belegergebnis& gelesen);
    // What the store knows for a document of that supplier: its own memory first, then
    // what was assigned without a supplier. Throws what the store throws.
    static Vorwissen lade_vorwissen(Verbindung& con, const QString& lieferant);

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
    // The ingredients the rows name whose price situation is not known yet.
    QList<qint64> ohne_preislage() const;
    bool kennt_preislage(qint64 zutat_id) const { return wissen.preislagen.contains(zutat_id); }
    // Their price situation, as the store gives it: every row is checked again, and one
    // that now has a reason not to be taken over is unticked unless the user chose for it.
    void kenne_preislagen(const QHash<qint64, Preislage>& lagen);
    // The same, with that supplier's memory: every row the user has not chosen for by
    // hand starts again from what is remembered for it.
    void wechsle_lieferant(const QString& lieferant, Vorwissen vorwissen);
    // A pack factor typed for a row; nothing clears it.
    void setze_faktor(int r, std::optional<double> faktor);

    // The checked rows for uebernimm_preise, each with the key its assignment is remembered
    // under. A row whose price is none, negative or beyond the highest is left out and
    // counted in `ungueltig`.
    QList<Uebernahmezeile> uebernahme(int* ungueltig = nullptr) const;
    // The prices the take-over would give existing ingredients (ingredient id -> price),
    // the later of two rows for one ingredient winning, as it does in the take-over.
    QHash<qint64, double> neue_preise() const;

private:
    // The ingredient and the pack factor a row starts with, from what is known.
    void beginne(Belegzeile& zeile) const;
    // The factor the unit table or the article's name gives a row, none where it needs none.
    static void faktor_ohne_gedaechtnis(Belegzeile& zeile);
    void pruefe(Belegzeile& zeile) const;
    // Every row checked again, and the ticks set as a row starts.
    void alle_pruefen();
    // Rows that name the same ingredient get a note; the take-over applies the last.
    void doppelte_markieren();

    Belegergebnis gelesen;
    std::vector<Belegzeile> reihe;
    QStringList lieferanten;
    std::vector<Zutat> zutaten;
    QHash<qint64, std::size_t> platz_von;
    std::shared_ptr<const Zutatenliste> liste;
    Vorwissen wissen;
};

} // namespace zelvo
