/*
 * Works out what recipe lines and whole recipes cost, and which allergens and additives they
 * carry, through base recipes nested to any depth. The constructor of Rezeptbuch indexes the data,
 * groups the lines by recipe, notes who uses what and then has rechne_alle fill in the figures,
 * base recipes before their users. Most queries just read those figures. The cost of a line comes
 * from kosten_mit alone, which serves the first calculation, lines passed in by a caller and trial
 * prices, and which leans on rechne_um for units. Circles in the data are marked, not followed
 * without end.
 */
#include "rezeptur.h"

#include "calc.h"
#include "einheiten.h"
#include "text.h"
#include "zahlen.h"

#include <cmath>
#include <algorithm>
#include <deque>

namespace zelvo {

namespace {

// What a unit counts as for a recipe line, and how many of its base unit one of it is, as
// a whole-number fraction so that g to kg divides by exactly 1000.
struct Mass {
    Einheitsart art = Einheitsart::Sonstige;
    double zaehler = 1;
    double nenner = 1;
};

// Nothing for a word that is no known unit, and for units whose size is not fixed; rechne_um then
// reports that it cannot convert.
std::optional<Mass> mass_von(QStringView einheit) {
    const Einheit* e = einheit_aus_wort(einheit);
    if (!e)
        return std::nullopt;
    // A portion is counted as one piece.
    if (e->grundeinheit == u"Portion")
        return Mass{Einheitsart::Stueck, 1, 1};
    // What a pack holds is the supplier's article's, not the unit's.
    if (e->art == Einheitsart::Sonstige || e->art == Einheitsart::Gebinde)
        return std::nullopt;
    return Mass{e->art, e->vielfaches, e->teiler};
}

QString in_zeichen(QStringView text) {
    return QStringLiteral("„") + text.toString() + QStringLiteral("“");
}

QString nicht_umrechenbar(QStringView von, QStringView nach) {
    return QStringLiteral("%1 lässt sich nicht in %2 umrechnen.")
        .arg(in_zeichen(getrimmt_ansicht(von)), in_zeichen(getrimmt_ansicht(nach)));
}

QString ohne_stueckgewicht(QStringView von, QStringView nach) {
    return QStringLiteral("%1 lässt sich ohne Stückgewicht nicht in %2 umrechnen.")
        .arg(in_zeichen(getrimmt_ansicht(von)), in_zeichen(getrimmt_ansicht(nach)));
}

} // namespace

// Only portions get a plural, and for every amount but exactly 1: "1 Portion", "4 Portionen".
// Other units stay as given.
QString ergibt_text(double menge, const QString& einheit) {
    QString wort = einheit;
    if (gleiche_einheit(einheit, u"Portion") && menge != 1)
        wort = QStringLiteral("Portionen");
    return kurztext_ohne_exponent(menge, u',') + QLatin1Char(' ') + wort;
}

// Gives either an amount or the reason there is none. Pieces and masses convert into each other
// only through stueckgewicht, the kilograms one piece weighs.
Umrechnung rechne_um(double menge, QStringView zeileneinheit, QStringView ziel,
                     double stueckgewicht) {
    // A line without a unit already counts in the target unit. Equal units must pass before
    // mass_von is asked, since it knows no size for packs, yet a pack converts to a pack.
    if (getrimmt_ansicht(zeileneinheit).isEmpty() || gleiche_einheit(zeileneinheit, ziel))
        return {menge, {}};
    const std::optional<Mass> von = mass_von(zeileneinheit);
    const std::optional<Mass> nach = mass_von(ziel);
    if (!von || !nach)
        return {std::nullopt, nicht_umrechenbar(zeileneinheit, ziel)};
    // With g as 1/1000 of a kg, 250 g to kg is 250 * (1 * 1) / (1000 * 1) = 0.25.
    if (von->art == nach->art)
        return {menge * (von->zaehler * nach->nenner) / (von->nenner * nach->zaehler), {}};
    const bool stueck_in_masse = von->art == Einheitsart::Stueck && nach->art == Einheitsart::Masse;
    const bool masse_in_stueck = von->art == Einheitsart::Masse && nach->art == Einheitsart::Stueck;
    if (!stueck_in_masse && !masse_in_stueck)
        return {std::nullopt, nicht_umrechenbar(zeileneinheit, ziel)};
    // Written as a negation so that NaN is refused along with zero and negative weights.
    if (!(stueckgewicht > 0) || !std::isfinite(stueckgewicht))
        return {std::nullopt, ohne_stueckgewicht(zeileneinheit, ziel)};
    if (stueck_in_masse) // pieces -> kg -> the target mass
        return {menge * stueckgewicht * nach->nenner / nach->zaehler, {}};
    // Mass to kg, then to pieces: 500 g at 0.25 kg a piece is 500 / 1000 / 0.25 = 2.
    return {menge * von->zaehler / von->nenner / stueckgewicht, {}};
}

// Expects a path as kreis returns it: the recipe, the base recipe it wants to use, and on until
// the recipe comes round again.
QString kreis_text(const QStringList& weg) {
    QStringList namen;
    for (const QString& name : weg)
        namen << in_zeichen(name);
    return QStringLiteral("%1 kann %2 nicht verwenden, das ergäbe einen Kreis: %3.")
        .arg(in_zeichen(weg.value(0)), in_zeichen(weg.value(1)), namen.join(QStringLiteral(" → ")));
}

// NaN fails the first comparison and so is not valid either.
bool ausbeute_gueltig(double ausbeute) {
    return ausbeute > 0 && ausbeute <= 100;
}

// The price of one usable unit: 8.00 at a yield of 80 percent costs 8 / 0.8 = 10.00. The yield
// must have passed ausbeute_gueltig, or this may divide by zero.
double kosten_je_einheit(const Zutat& zutat) {
    return zutat.preis_pro_einheit / (zutat.ausbeute / 100.0);
}

// The order of the steps matters: the indexes come first, then the grouped lines, then the lists
// of users, and rechne_alle last because it reads all of them.
Rezeptbuch::Rezeptbuch(Rezepturen daten)
    : zutaten_(std::move(daten.zutaten)) {
    for (std::size_t i = 0; i < zutaten_.size(); ++i)
        zutat_index.insert(zutaten_[i].id, i);
    rezepte_.reserve(daten.rezepte.size());
    for (GerichtKopf& kopf : daten.rezepte) {
        rezept_index.insert(kopf.id, rezepte_.size());
        Eintrag e;
        e.kopf = std::move(kopf);
        rezepte_.push_back(std::move(e));
    }
    // The lines grouped by their recipe, each group in the order given.
    std::vector<std::size_t> anzahl(rezepte_.size() + 1, 0);
    for (const Rezeptzeile& z : daten.zeilen)
        if (const auto it = rezept_index.constFind(z.gericht_id); it != rezept_index.constEnd())
            ++anzahl[*it + 1];
    // Running sums turn the counts into starting places. Recipes with 2, 0 and 3 lines start at 0,
    // 2 and 2, and the last sum, 5, is the size of zeilen_. Lines of an unknown recipe were not
    // counted and are dropped.
    for (std::size_t i = 0; i < rezepte_.size(); ++i) {
        anzahl[i + 1] += anzahl[i];
        rezepte_[i].anfang = rezepte_[i].ende = anzahl[i];
    }
    zeilen_.resize(anzahl.back());
    // ende serves as the writing position of its group and stands one past the last line when the
    // loop is done.
    for (Rezeptzeile& z : daten.zeilen)
        if (const auto it = rezept_index.constFind(z.gericht_id); it != rezept_index.constEnd())
            zeilen_[rezepte_[*it].ende++] = std::move(z);

    // Users are kept as positions in rezepte_, one entry for each line, so a recipe can appear
    // repeatedly under the same ingredient or base recipe.
    nutzer_des_rezepts.resize(rezepte_.size());
    for (std::size_t i = 0; i < rezepte_.size(); ++i)
        for (std::size_t k = rezepte_[i].anfang; k < rezepte_[i].ende; ++k) {
            const Rezeptzeile& z = zeilen_[k];
            if (z.nutzt_grundrezept()) {
                if (const auto it = rezept_index.constFind(z.grundrezept_id);
                    it != rezept_index.constEnd())
                    nutzer_des_rezepts[*it].push_back(i);
            } else {
                nutzer_der_zutat[z.zutat_id].push_back(i);
            }
        }

    rechne_alle();
}

void Rezeptbuch::rechne_alle() {
    // The recipes are taken in parts in which each recipe leads to each other through the
    // base recipes they use (Tarjan's walk, kept on a list of its own so that a long chain in
    // the data cannot exhaust the stack). A part comes out after every part it uses, so that
    // each is worked out from finished figures. A part of more than one recipe, or of one
    // that uses itself, is a circle in the data: all of it stays without a cost, and each of
    // it carries the marks of all of it.
    const std::size_t n = rezepte_.size();
    // The lists of users turned round: nutzt[i] holds the positions of the base recipes that
    // recipe i uses. Uses of recipes not in the book do not appear.
    std::vector<std::vector<std::size_t>> nutzt(n);
    for (std::size_t j = 0; j < n; ++j)
        for (const std::size_t i : nutzer_des_rezepts[j])
            nutzt[i].push_back(j);
    constexpr std::size_t KEINER = static_cast<std::size_t>(-1);
    std::vector<std::size_t> nummer(n, KEINER);
    // The lowest number known to be reachable from a recipe among those still on stapel. A recipe
    // where it equals its own number is the first entered of its part.
    std::vector<std::size_t> tiefste(n, 0);
    std::vector<bool> auf_stapel(n, false);
    std::vector<std::size_t> stapel;
    std::vector<std::pair<std::size_t, std::size_t>> weg; // recipe, its next use to follow
    std::size_t gezaehlt = 0;
    const auto betrete = [&](std::size_t v) {
        nummer[v] = tiefste[v] = gezaehlt++;
        stapel.push_back(v);
        auf_stapel[v] = true;
        weg.emplace_back(v, 0);
    };
    // If A uses B, B uses C and C uses B, a walk from A numbers them 0, 1, 2. C finds B still on
    // the stack and takes 1 as its lowest; B keeps 1, its own number, so B and C come out as one
    // part, and A follows alone.
    for (std::size_t s = 0; s < n; ++s) {
        if (nummer[s] != KEINER)
            continue;
        betrete(s);
        while (!weg.empty()) {
            // Copied, not referenced: betrete appends to weg and may move its elements.
            const std::size_t v = weg.back().first;
            // The position is advanced before going down, so the walk resumes at the next use when
            // it returns to v.
            if (const std::size_t k = weg.back().second++; k < nutzt[v].size()) {
                const std::size_t w = nutzt[v][k];
                // A part of one recipe does not show by its size that the recipe uses itself, so
                // that is marked here, before rechne_teil runs.
                if (w == v)
                    rezepte_[v].im_kreis = true;
                if (nummer[w] == KEINER)
                    betrete(w);
                else if (auf_stapel[w])
                    tiefste[v] = std::min(tiefste[v], nummer[w]);
                continue;
            }
            weg.pop_back();
            // What a finished recipe could reach, its user can reach too.
            if (!weg.empty())
                tiefste[weg.back().first] = std::min(tiefste[weg.back().first], tiefste[v]);
            if (tiefste[v] != nummer[v])
                continue;
            // v and what lies above it on the stack are one part.
            const auto anfang = std::find(stapel.rbegin(), stapel.rend(), v).base() - 1;
            const std::span<const std::size_t> teil(
                &*anfang, static_cast<std::size_t>(stapel.end() - anfang));
            rechne_teil(teil);
            for (const std::size_t i : teil)
                auf_stapel[i] = false;
            // Only now, because teil looks into stapel and would be left dangling by an earlier
            // erase.
            stapel.erase(anfang, stapel.end());
        }
    }
}

// Needs the figures of all base recipes outside the part to be finished. The first pass must end
// before the second begins: kosten_mit reads im_kreis of the recipes used, and the marks are
// complete only after every line of the part was seen.
void Rezeptbuch::rechne_teil(std::span<const std::size_t> teil) {
    Kennzeichen alle;
    for (const std::size_t i : teil) {
        Eintrag& e = rezepte_[i];
        if (teil.size() > 1)
            e.im_kreis = true;
        for (std::size_t k = e.anfang; k < e.ende; ++k) {
            const Rezeptzeile& z = zeilen_[k];
            if (z.nutzt_grundrezept()) {
                // Of a finished part, or of this one, whose marks are being gathered.
                if (const auto it = rezept_index.constFind(z.grundrezept_id);
                    it != rezept_index.constEnd())
                    alle |= rezepte_[*it].kennzeichen;
            } else if (const Zutat* zutat = this->zutat(z.zutat_id)) {
                alle |= zutat->kennzeichen;
            }
        }
    }
    for (const std::size_t i : teil) {
        Eintrag& e = rezepte_[i];
        // Each recipe of a circle contains all the others, so they share one set of marks.
        e.kennzeichen = alle;
        double summe = 0;
        int ohne = 0;
        for (std::size_t k = e.anfang; k < e.ende; ++k) {
            const Zeilenkosten kosten = kosten_mit(zeilen_[k], nullptr, nullptr);
            if (kosten.kosten)
                summe += *kosten.kosten;
            else
                ++ohne;
        }
        // The sum covers just the lines that have a cost, so it is a full figure only where
        // ohne_kosten is 0.
        e.wareneinsatz = runde(summe, 2);
        e.ohne_kosten = ohne;
    }
}

// Points into the book's own list, so the pointer must not outlive the book; null for an unknown
// id.
const Zutat* Rezeptbuch::zutat(qint64 zutat_id) const {
    const auto it = zutat_index.constFind(zutat_id);
    return it == zutat_index.constEnd() ? nullptr : &zutaten_[*it];
}

const GerichtKopf* Rezeptbuch::rezept(qint64 rezept_id) const {
    const auto it = rezept_index.constFind(rezept_id);
    return it == rezept_index.constEnd() ? nullptr : &rezepte_[*it].kopf;
}

// A view into zeilen_, in the order the lines were given. It is empty both for an unknown recipe
// and for one without lines.
std::span<const Rezeptzeile> Rezeptbuch::zeilen(qint64 rezept_id) const {
    const auto it = rezept_index.constFind(rezept_id);
    if (it == rezept_index.constEnd())
        return {};
    const Eintrag& e = rezepte_[*it];
    return std::span<const Rezeptzeile>(zeilen_.data() + e.anfang, e.ende - e.anfang);
}

// Both branches find a cost per unit and an amount in that unit, and the end multiplies them out.
// Where no cost comes out, grund says why. The two tables replace stored prices and stored recipe
// costs; null, or an id missing from them, means the stored figure.
Zeilenkosten Rezeptbuch::kosten_mit(const Rezeptzeile& zeile,
                                    const QHash<qint64, double>* neue_preise,
                                    const QHash<qint64, double>* neue_einsaetze) const {
    Zeilenkosten ergebnis;
    double je_einheit = 0;
    Umrechnung umgerechnet;
    if (zeile.nutzt_grundrezept()) {
        const auto it = rezept_index.constFind(zeile.grundrezept_id);
        if (it == rezept_index.constEnd()) {
            ergebnis.grund = QStringLiteral("Das Grundrezept ist nicht mehr da.");
            return ergebnis;
        }
        const Eintrag& e = rezepte_[*it];
        ergebnis.einheit = e.kopf.ergibt_einheit;
        // A base recipe with a line lacking its cost would pass on too low a figure, so it gives
        // none. The same four conditions stand in grund_ohne_kosten; one added here alone would
        // leave the line without cost and without reason.
        if (e.im_kreis || e.ohne_kosten > 0 || !(e.kopf.ergibt_menge > 0) ||
            !e.kopf.ist_grundrezept()) {
            ergebnis.grund = grund_ohne_kosten(e.kopf.id);
            return ergebnis;
        }
        double einsatz = e.wareneinsatz;
        if (neue_einsaetze)
            einsatz = neue_einsaetze->value(e.kopf.id, einsatz);
        // A sauce costing 12.50 that yields 5 l costs 2.50 per l.
        je_einheit = einsatz / e.kopf.ergibt_menge;
        umgerechnet = rechne_um(zeile.menge, zeile.einheit, e.kopf.ergibt_einheit);
    } else {
        const Zutat* zutat = this->zutat(zeile.zutat_id);
        if (!zutat) {
            ergebnis.grund = QStringLiteral("Die Zutat ist nicht mehr da.");
            return ergebnis;
        }
        ergebnis.einheit = zutat->einheit;
        if (!ausbeute_gueltig(zutat->ausbeute)) {
            ergebnis.grund =
                QStringLiteral("Die Ausbeute von %1 muss größer als 0 und höchstens 100 Prozent "
                               "sein.")
                    .arg(in_zeichen(zutat->name));
            return ergebnis;
        }
        // A copy, so that a trial price never reaches the stored ingredient.
        Zutat bepreist = *zutat;
        if (neue_preise)
            bepreist.preis_pro_einheit = neue_preise->value(zutat->id, zutat->preis_pro_einheit);
        je_einheit = zelvo::kosten_je_einheit(bepreist);
        umgerechnet =
            rechne_um(zeile.menge, zeile.einheit, zutat->einheit, zutat->stueckgewicht);
    }
    // Set before the conversion is checked, so the cost per unit is known even when the amount
    // cannot be converted.
    ergebnis.kosten_je_einheit = je_einheit;
    if (!umgerechnet.menge) {
        ergebnis.grund = umgerechnet.grund;
        return ergebnis;
    }
    ergebnis.menge = *umgerechnet.menge;
    ergebnis.kosten = zeilenkosten(ergebnis.menge, je_einheit);
    return ergebnis;
}

// The line need not belong to the book; its ingredient or base recipe is looked up by id.
Zeilenkosten Rezeptbuch::kosten(const Rezeptzeile& zeile) const {
    return kosten_mit(zeile, nullptr, nullptr);
}

// Lines without a cost are passed over in silence; a caller who must know of them has to ask
// kosten for each.
double Rezeptbuch::wareneinsatz(std::span<const Rezeptzeile> zeilen) const {
    double summe = 0;
    for (const Rezeptzeile& z : zeilen)
        if (const std::optional<double> k = kosten(z).kosten)
            summe += *k;
    // Sums of whole cents drift by a few ulps; the figure is a whole number of cents.
    return runde(summe, 2);
}

// 0 also stands for an unknown recipe.
double Rezeptbuch::wareneinsatz(qint64 rezept_id) const {
    const auto it = rezept_index.constFind(rezept_id);
    return it == rezept_index.constEnd() ? 0 : rezepte_[*it].wareneinsatz;
}

int Rezeptbuch::zeilen_ohne_kosten(qint64 rezept_id) const {
    const auto it = rezept_index.constFind(rezept_id);
    return it == rezept_index.constEnd() ? 0 : rezepte_[*it].ohne_kosten;
}

std::optional<double> Rezeptbuch::kosten_je_einheit(qint64 grundrezept_id) const {
    const auto it = rezept_index.constFind(grundrezept_id);
    if (it == rezept_index.constEnd())
        return std::nullopt;
    const Eintrag& e = rezepte_[*it];
    if (e.im_kreis || e.ohne_kosten > 0 || !(e.kopf.ergibt_menge > 0))
        return std::nullopt;
    return e.wareneinsatz / e.kopf.ergibt_menge;
}

QString Rezeptbuch::grund_ohne_kosten(qint64 grundrezept_id) const {
    const auto it = rezept_index.constFind(grundrezept_id);
    if (it == rezept_index.constEnd())
        return QStringLiteral("Das Grundrezept ist nicht mehr da.");
    const Eintrag& e = rezepte_[*it];
    const QString name = in_zeichen(e.kopf.name);
    if (!e.kopf.ist_grundrezept())
        return QStringLiteral("%1 ist kein Grundrezept.").arg(name);
    // Told before the lines without cost, because a recipe on a circle has at least one such line
    // and the circle is the cause.
    if (e.im_kreis)
        return QStringLiteral("%1 verwendet sich über andere Grundrezepte selbst.").arg(name);
    if (e.ohne_kosten > 0)
        return QStringLiteral("%1 hat Zeilen ohne Kosten.").arg(name);
    if (!(e.kopf.ergibt_menge > 0))
        return QStringLiteral("%1 ergibt keine Menge.").arg(name);
    return QString();
}

Kennzeichen Rezeptbuch::kennzeichen(qint64 rezept_id) const {
    const auto it = rezept_index.constFind(rezept_id);
    return it == rezept_index.constEnd() ? Kennzeichen{} : rezepte_[*it].kennzeichen;
}

// One level is enough: the stored marks of a base recipe already include those of everything it
// uses.
Kennzeichen Rezeptbuch::kennzeichen(std::span<const Rezeptzeile> zeilen) const {
    Kennzeichen alle;
    for (const Rezeptzeile& z : zeilen) {
        if (z.nutzt_grundrezept())
            alle |= kennzeichen(z.grundrezept_id);
        else if (const Zutat* zutat = this->zutat(z.zutat_id))
            alle |= zutat->kennzeichen;
    }
    return alle;
}

// Follows the users upwards from the given positions, which are part of the result themselves.
// Recipes are marked as seen when they are put on the list, so circles end and repeated starting
// entries do no harm.
QSet<qint64> Rezeptbuch::verwender_von(std::vector<std::size_t> offen) const {
    std::vector<bool> gesehen(rezepte_.size(), false);
    for (const std::size_t i : offen)
        gesehen[i] = true;
    QSet<qint64> alle;
    while (!offen.empty()) {
        const std::size_t i = offen.back();
        offen.pop_back();
        alle.insert(rezepte_[i].kopf.id);
        for (const std::size_t nutzer : nutzer_des_rezepts[i])
            if (!gesehen[nutzer]) {
                gesehen[nutzer] = true;
                offen.push_back(nutzer);
            }
    }
    return alle;
}

QSet<qint64> Rezeptbuch::verwender(const QSet<qint64>& zutat_ids) const {
    std::vector<std::size_t> start;
    for (const qint64 id : zutat_ids)
        if (const auto it = nutzer_der_zutat.constFind(id); it != nutzer_der_zutat.constEnd())
            start.insert(start.end(), it->begin(), it->end());
    // A recipe may use several of the ingredients, or one of them on several lines; it needs to
    // start the walk once.
    std::sort(start.begin(), start.end());
    start.erase(std::unique(start.begin(), start.end()), start.end());
    return verwender_von(std::move(start));
}

// Direct and indirect users. If the base recipe lies on a circle, it is among them itself.
QSet<qint64> Rezeptbuch::verwender_des_grundrezepts(qint64 grundrezept_id) const {
    const auto it = rezept_index.constFind(grundrezept_id);
    if (it == rezept_index.constEnd())
        return {};
    QSet<qint64> alle = verwender_von(nutzer_des_rezepts[*it]);
    return alle;
}

// Tries out prices without changing the book. The result holds just the recipes that a changed
// price reaches; for others the stored cost still applies.
QHash<qint64, double> Rezeptbuch::wareneinsatz_mit(const QHash<qint64, double>& neue_preise) const {
    QSet<qint64> geaendert;
    // Unknown ingredients and prices equal to the stored one reach nothing and are left out.
    for (auto it = neue_preise.constBegin(); it != neue_preise.constEnd(); ++it)
        if (const Zutat* z = zutat(it.key()); z && z->preis_pro_einheit != it.value())
            geaendert.insert(it.key());
    const QSet<qint64> betroffen = verwender(geaendert);
    QHash<qint64, double> neu;
    neu.reserve(betroffen.size());
    // Each affected recipe after the affected base recipes it uses; a recipe on a circle
    // has no cost and keeps none.
    QSet<qint64> in_arbeit;
    // A lambda cannot name itself, so it is handed to itself as selbst.
    const auto rechne_neu = [&](auto&& selbst, std::size_t i) -> void {
        const Eintrag& e = rezepte_[i];
        if (neu.contains(e.kopf.id) || in_arbeit.contains(e.kopf.id))
            return;
        // Entered before going down, so that a circle comes back to a recipe already in work and
        // stops.
        in_arbeit.insert(e.kopf.id);
        // The used base recipes must be in neu first, since kosten_mit would otherwise quietly
        // take their old cost. With a sauce and a dish using it both affected, the sauce is done
        // first even if the set yields the dish first.
        for (std::size_t k = e.anfang; k < e.ende; ++k)
            if (const Rezeptzeile& z = zeilen_[k];
                z.nutzt_grundrezept() && betroffen.contains(z.grundrezept_id))
                selbst(selbst, rezept_index.value(z.grundrezept_id));
        double summe = 0;
        for (std::size_t k = e.anfang; k < e.ende; ++k)
            if (const std::optional<double> kosten =
                    kosten_mit(zeilen_[k], &neue_preise, &neu).kosten)
                summe += *kosten;
        neu.insert(e.kopf.id, runde(summe, 2));
    };
    for (const qint64 id : betroffen)
        rechne_neu(rechne_neu, rezept_index.value(id));
    return neu;
}

// Tells whether rezept_id using grundrezept_id closes a circle, and returns the names along it, or
// an empty list if it does not. Searching breadth first finds a shortest way.
QStringList Rezeptbuch::kreis(qint64 rezept_id, qint64 grundrezept_id) const {
    const auto name = [this](qint64 id) {
        const GerichtKopf* kopf = rezept(id);
        return kopf ? kopf->name : QString();
    };
    if (rezept_id == grundrezept_id)
        return {name(rezept_id), name(rezept_id)};
    // A way from the base recipe, through what it uses, back to the recipe.
    QHash<qint64, qint64> vorgaenger;
    // The 0 marks the start of the way and ends the walk back, so no recipe may have 0 as its id.
    vorgaenger.insert(grundrezept_id, 0);
    std::deque<qint64> offen{grundrezept_id};
    while (!offen.empty()) {
        const qint64 id = offen.front();
        offen.pop_front();
        for (const Rezeptzeile& z : zeilen(id)) {
            // vorgaenger is also the record of what was visited; without this test another circle
            // in the data would keep the search running.
            if (!z.nutzt_grundrezept() || vorgaenger.contains(z.grundrezept_id))
                continue;
            vorgaenger.insert(z.grundrezept_id, id);
            if (z.grundrezept_id == rezept_id) {
                QStringList weg;
                // If 1 is to use 2, 2 uses 3 and 3 uses 1, the way back runs 1, 3, 2. Prepending
                // makes that 2, 3, 1, and the recipe put in front gives 1, 2, 3, 1.
                for (qint64 schritt = rezept_id; schritt != 0; schritt = vorgaenger.value(schritt))
                    weg.prepend(name(schritt));
                weg.prepend(name(rezept_id));
                return weg;
            }
            offen.push_back(z.grundrezept_id);
        }
    }
    return {};
}

QStringList Rezeptbuch::ein_kreis() const {
    // The books marks the recipes on a circle as it costs them; any line of one of them to
    // another on it closes one.
    for (const Eintrag& e : rezepte_) {
        if (!e.im_kreis)
            continue;
        for (std::size_t k = e.anfang; k < e.ende; ++k)
            if (zeilen_[k].nutzt_grundrezept())
                if (QStringList weg = kreis(e.kopf.id, zeilen_[k].grundrezept_id); !weg.isEmpty())
                    return weg;
    }
    return {};
}

} // namespace zelvo
