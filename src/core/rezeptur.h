#pragma once

#include "datensaetze.h"
#include "kennzeichnung.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>
#include <span>
#include <vector>

// How recipes cost: the unit a line is written in, the share of an ingredient that is
// usable, base recipes inside recipes to any depth, and the allergens all of them carry.

namespace zelvo {

// The units a recipe line may be written in; the empty one is the unit of what it uses.
inline const QStringList ZEILENEINHEITEN = {QString(),          QStringLiteral("g"),
                                            QStringLiteral("kg"), QStringLiteral("ml"),
                                            QStringLiteral("l"),  QStringLiteral("Stück"),
                                            QStringLiteral("Portion")};
// The units a base recipe's batch may be counted in.
inline const QStringList ERGIBT_EINHEITEN = {QStringLiteral("kg"), QStringLiteral("l"),
                                             QStringLiteral("Portion")};

// "1,2 l", "12 Portionen": a base recipe's batch as its header and lists show it.
QString ergibt_text(double menge, const QString& einheit);

// A quantity in the unit of what its line uses, or why it has none.
struct Umrechnung {
    std::optional<double> menge;
    QString grund; // German, for the line to show; empty where it converts
};

// `menge` of `zeileneinheit` in `ziel` (the unit of the ingredient or of a base recipe's
// batch). The empty unit and the same unit take the quantity as it is; g and kg, ml and l
// convert among themselves; a piece (Stück, and Portion, which is one) converts to and from
// a mass through `stueckgewicht` (kg a piece; 0 where there is none). Nothing else converts.
Umrechnung rechne_um(double menge, QStringView zeileneinheit, QStringView ziel,
                     double stueckgewicht = 0);

// The message that refuses a circle of recipes, from the names Rezeptbuch::kreis gives.
QString kreis_text(const QStringList& weg);

// Whether a usable share is one: above 0 and at most 100 percent.
bool ausbeute_gueltig(double ausbeute);
// What one unit of the ingredient as used costs: its price over its usable share.
double kosten_je_einheit(const Zutat& zutat);

// Everything a costing reads: ingredients, dishes and base recipes, and their lines.
struct Rezepturen {
    std::vector<Zutat> zutaten;
    std::vector<GerichtKopf> rezepte;
    std::vector<Rezeptzeile> zeilen;
};

// One line's cost, as its row shows it.
struct Zeilenkosten {
    std::optional<double> kosten;   // euros to the cent; nothing where it cannot be costed
    double menge = 0;               // in `einheit`
    QString einheit;                // the unit of what it uses
    double kosten_je_einheit = 0;   // of what it uses, per `einheit`
    QString grund;                  // why there is no cost
};

// The costing of a kitchen's recipes: every dish's and base recipe's cost of goods and
// allergens, worked out once when it is made and answered from then on. Lines naming
// ingredients or recipes that are not among the data cannot be costed and say so, as can
// none of an ingredient whose usable share is out of its range; recipes
// that use each other in a circle (which the store refuses to write) cannot be costed either.
class Rezeptbuch final {
public:
    Rezeptbuch() = default;
    explicit Rezeptbuch(Rezepturen daten);

    const Zutat* zutat(qint64 zutat_id) const;
    const GerichtKopf* rezept(qint64 rezept_id) const;
    // The recipe's lines in the order they were given.
    std::span<const Rezeptzeile> zeilen(qint64 rezept_id) const;

    // What this line costs, with its quantity as it stands, from the stored costs of what it
    // uses: quantity in the unit of what it uses times that unit's cost, to the cent.
    Zeilenkosten kosten(const Rezeptzeile& zeile) const;
    // The sum of the line costs of these lines that have one.
    double wareneinsatz(std::span<const Rezeptzeile> zeilen) const;
    // The recipe's cost of goods: the sum of its line costs that have one.
    double wareneinsatz(qint64 rezept_id) const;
    // How many of its lines have no cost: a figure beside them is then not the whole.
    int zeilen_ohne_kosten(qint64 rezept_id) const;
    // A base recipe's cost per unit of its batch: its cost of goods over its yield; nothing
    // where a line has no cost or the batch has no positive amount.
    std::optional<double> kosten_je_einheit(qint64 grundrezept_id) const;
    // Why a base recipe has no cost per unit; empty where it has one.
    QString grund_ohne_kosten(qint64 grundrezept_id) const;

    // The union over its lines, through base recipes at any depth.
    Kennzeichen kennzeichen(qint64 rezept_id) const;
    Kennzeichen kennzeichen(std::span<const Rezeptzeile> zeilen) const;

    // Every recipe that uses one of these ingredients, directly or through base recipes.
    QSet<qint64> verwender(const QSet<qint64>& zutat_ids) const;
    // Every recipe that uses this base recipe, directly or through others.
    QSet<qint64> verwender_des_grundrezepts(qint64 grundrezept_id) const;
    // The cost of goods of every recipe these prices (ingredient id -> net price per unit)
    // would change, worked out for those recipes only.
    QHash<qint64, double> wareneinsatz_mit(const QHash<qint64, double>& neue_preise) const;

    // Where a line of `rezept_id` using `grundrezept_id` would close a circle: the names
    // from `rezept_id` through the base recipes that lead back to it, the first name again at
    // the end. Empty where it would not.
    QStringList kreis(qint64 rezept_id, qint64 grundrezept_id) const;
    // One circle among the recipes, as kreis gives it; empty where there is none.
    QStringList ein_kreis() const;

private:
    struct Eintrag {
        GerichtKopf kopf;
        std::size_t anfang = 0; // its lines: zeilen_[anfang, ende)
        std::size_t ende = 0;
        double wareneinsatz = 0;
        int ohne_kosten = 0;
        Kennzeichen kennzeichen;
        bool im_kreis = false;
    };
    void rechne_alle();
    void rechne_teil(std::span<const std::size_t> teil);
    Zeilenkosten kosten_mit(const Rezeptzeile& zeile, const QHash<qint64, double>* neue_preise,
                            const QHash<qint64, double>* neue_einsaetze) const;
    QSet<qint64> verwender_von(std::vector<std::size_t> start) const;

    std::vector<Zutat> zutaten_;
    std::vector<Eintrag> rezepte_;
    std::vector<Rezeptzeile> zeilen_;
    QHash<qint64, std::size_t> zutat_index;
    QHash<qint64, std::size_t> rezept_index;
    // Who uses what: for each ingredient and each recipe, the recipes with a line of it.
    QHash<qint64, std::vector<std::size_t>> nutzer_der_zutat;
    std::vector<std::vector<std::size_t>> nutzer_des_rezepts;
};

} // namespace zelvo
