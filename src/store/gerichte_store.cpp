/*
 * Runs the SQL behind GerichteStore and turns rows into heads, recipe lines and ingredients. Reads
 * go through the helpers at the top, which fetch columns by position and then sort by name again
 * in C++. Writes to an existing line pick their table by the sign of its id: above 0 is
 * `rezeptzeile`, otherwise `rezeptzeile_grundrezept` under the negated id. Work that takes several
 * statements opens a savepoint first and calls `freigeben` last, so a throw in between leaves
 * nothing written. Units are checked against a fixed list before they are stored, and new uses of
 * base recipes are checked for circles.
 */
#include "gerichte_store.h"

#include "einheiten.h"
#include "namensordnung.h"
#include "spalten.h"

#include <cmath>
#include <string>

namespace zelvo {

namespace {

// The head columns, in the order kopf_aus reads them.
constexpr const char* KOPF_SPALTEN =
    "g.id, g.name, g.verkaufspreis, g.mwst_satz, g.ergibt_menge, g.ergibt_einheit";

// Needs a statement already standing on a row, and one whose SELECT begins with KOPF_SPALTEN: the
// numbers 0 to 5 are places in that list, so a column added or moved there has to be moved here
// too.
GerichtKopf kopf_aus(Anweisung& abfrage) {
    GerichtKopf kopf;
    kopf.id = abfrage.spalte(0).ganzzahl();
    kopf.name = spalten::text(abfrage.spalte(1));
    kopf.verkaufspreis = abfrage.spalte(2).kommazahl();
    kopf.mwst_satz = static_cast<int>(abfrage.spalte(3).ganzzahl());
    kopf.ergibt_menge = abfrage.spalte(4).kommazahl();
    kopf.ergibt_einheit = spalten::text(abfrage.spalte(5));
    return kopf;
}

// In the order of their names.
std::vector<GerichtKopf> koepfe_aus(Anweisung& abfrage) {
    std::vector<GerichtKopf> koepfe;
    while (abfrage.schritt())
        koepfe.push_back(kopf_aus(abfrage));
    // The query's own ORDER BY follows the database's collation; this sort has the last word, so
    // the order callers see comes from ordne_nach_namen.
    ordne_nach_namen(koepfe, [](const GerichtKopf& k) { return k.name; });
    return koepfe;
}

// The statement must select spalten::ZUTAT_SPALTEN, as both callers do. No rows give an empty
// list.
std::vector<Zutat> zutaten_aus(Anweisung& abfrage) {
    std::vector<Zutat> zutaten;
    while (abfrage.schritt())
        zutaten.push_back(spalten::zutat_aus(abfrage));
    ordne_nach_namen(zutaten, [](const Zutat& z) { return z.name; });
    return zutaten;
}

// Both kinds of line as one list. A line of a base recipe counts its id negative, so that
// one id names one line among both tables; `sortiert` is the name of what it uses.
constexpr const char* ZEILEN_SQL =
    "SELECT r.id AS id, r.gericht_id AS gericht_id, r.zutat_id AS zutat_id, "
    "0 AS grundrezept_id, r.menge AS menge, r.einheit AS einheit, "
    "z.preis_pro_einheit AS preis, z.name AS sortiert "
    "FROM rezeptzeile r JOIN zutat z ON z.id = r.zutat_id WHERE %1 "
    "UNION ALL "
    "SELECT -v.id, v.gericht_id, 0, v.grundrezept_id, v.menge, v.einheit, 0, g.name "
    "FROM rezeptzeile_grundrezept v JOIN gericht g ON g.id = v.grundrezept_id WHERE %2 ";

// Fills the two WHERE conditions into ZEILEN_SQL, `bedingung_r` for the ingredient half and
// `bedingung_v` for the base recipe half. `ordnung` is appended after the UNION ALL and so orders
// both halves together; it can therefore name only result columns such as `sortiert` or `id`, not
// `r.` or `v.` ones.
std::string zeilen_sql(const char* bedingung_r, const char* bedingung_v, const char* ordnung) {
    // The two-argument arg() replaces %1 and %2 in a single pass, so a condition's own text is not
    // searched for place markers.
    return QString::fromLatin1(ZEILEN_SQL)
               .arg(QString::fromLatin1(bedingung_r), QString::fromLatin1(bedingung_v))
               .toStdString() +
           ordnung;
}

// Read in the order of their recipe (`gericht_id` first in every ordering the callers
// give), then of the names of what they use.
std::vector<Rezeptzeile> zeilen_aus(Anweisung& abfrage) {
    // The name a line is sorted by has no field in Rezeptzeile, so it travels beside the line
    // until the sorting is done and is then dropped.
    std::vector<std::pair<Rezeptzeile, QString>> gelesen;
    while (abfrage.schritt()) {
        // By place, in the order of ZEILEN_SQL: a lookup by name for every field of every
        // line is a good part of reading a whole kitchen.
        Rezeptzeile z;
        z.id = abfrage.spalte(0).ganzzahl();
        z.gericht_id = abfrage.spalte(1).ganzzahl();
        z.zutat_id = abfrage.spalte(2).ganzzahl();
        z.grundrezept_id = abfrage.spalte(3).ganzzahl();
        z.menge = abfrage.spalte(4).kommazahl();
        z.einheit = spalten::text(abfrage.spalte(5));
        z.preis_pro_einheit = abfrage.spalte(6).kommazahl();
        gelesen.emplace_back(std::move(z), spalten::text(abfrage.spalte(7)));
    }
    // The lesser key is sorted first. Lines (recipe 2, Salz), (recipe 1, Mehl), (recipe 2, Butter)
    // become Butter, Mehl, Salz here, and the sort by recipe below then gives 1 Mehl, 2 Butter, 2
    // Salz. Swapping the two sorts would scatter each recipe's lines.
    ordne_nach_namen(gelesen, [](const auto& z) { return z.second; });
    // Stable: each recipe's lines stay in the order of their names.
    std::stable_sort(gelesen.begin(), gelesen.end(), [](const auto& a, const auto& b) {
        return a.first.gericht_id < b.first.gericht_id;
    });
    std::vector<Rezeptzeile> zeilen;
    zeilen.reserve(gelesen.size());
    for (auto& z : gelesen)
        zeilen.push_back(std::move(z.first));
    return zeilen;
}

// The unit as the list names it, or nothing for one not on it.
std::optional<QString> aus_liste(const QStringList& liste, const QString& einheit) {
    // Returns the list's entry, not the caller's text, so what gets stored is spelled one way even
    // where gleiche_einheit accepts another spelling.
    for (const QString& e : liste)
        if (gleiche_einheit(e, einheit))
            return e;
    return std::nullopt;
}

// Owns its unit as a string, so it stays usable after the statement it was read from is gone and
// the line itself is deleted.
struct Zeilenrest {
    qint64 gericht_id = 0;
    double menge = 0;
    std::string einheit;
};

// What a line keeps when it changes between the two tables.
std::optional<Zeilenrest> lies_rest(Verbindung& con, qint64 zeile_id) {
    Anweisung abfrage(con, zeile_id > 0 ? "SELECT gericht_id, menge, einheit "
                                          "FROM rezeptzeile WHERE id = ?"
                                        : "SELECT gericht_id, menge, einheit "
                                          "FROM rezeptzeile_grundrezept WHERE id = ?");
    abfrage.binde(1, spalten::id(zeile_id > 0 ? zeile_id : -zeile_id));
    if (!abfrage.schritt())
        return std::nullopt;
    return Zeilenrest{abfrage.spalte(0).ganzzahl(), abfrage.spalte(1).kommazahl(),
                      abfrage.spalte(2).bytes()};
}

// A line that is already gone is no error: the DELETE then matches no row.
void loesche_zeile(Verbindung& con, qint64 zeile_id) {
    Anweisung loeschen(con, zeile_id > 0 ? "DELETE FROM rezeptzeile WHERE id = ?"
                                         : "DELETE FROM rezeptzeile_grundrezept WHERE id = ?");
    loeschen.binde(1, spalten::id(zeile_id > 0 ? zeile_id : -zeile_id));
    loeschen.ausfuehren();
}

} // namespace

std::vector<GerichtKopf> GerichteStore::alle() const {
    Anweisung abfrage(con,
                      std::string("SELECT ") + KOPF_SPALTEN + " FROM gericht g ORDER BY g.name");
    return koepfe_aus(abfrage);
}

// Nothing for an id without a row; pruefe_kreis relies on this to notice a base recipe that has
// been removed.
std::optional<GerichtKopf> GerichteStore::kopf(qint64 gericht_id) const {
    Anweisung abfrage(con,
                      std::string("SELECT ") + KOPF_SPALTEN + " FROM gericht g WHERE g.id = ?");
    abfrage.binde(1, spalten::id(gericht_id));
    if (!abfrage.schritt())
        return std::nullopt;
    return kopf_aus(abfrage);
}

std::vector<Rezeptzeile> GerichteStore::zeilen(qint64 gericht_id) const {
    // The numbered ?1 stands in both halves of the UNION, so the single bind below serves both.
    // Plain "?" marks would count as two parameters and leave the second one unbound.
    Anweisung abfrage(
        con, zeilen_sql("r.gericht_id = ?1", "v.gericht_id = ?1", "ORDER BY sortiert, id"));
    abfrage.binde(1, spalten::id(gericht_id));
    return zeilen_aus(abfrage);
}

std::vector<Rezeptzeile> GerichteStore::alle_zeilen() const {
    // The condition "1" is true for every row, so neither half is filtered.
    Anweisung abfrage(con, zeilen_sql("1", "1", "ORDER BY gericht_id, sortiert, id"));
    return zeilen_aus(abfrage);
}

Rezepturen GerichteStore::rezepturen() const {
    Rezepturen daten;
    Anweisung zutaten(con, std::string("SELECT ") + spalten::ZUTAT_SPALTEN +
                               " FROM zutat z ORDER BY z.name");
    daten.zutaten = zutaten_aus(zutaten);
    daten.rezepte = alle();
    daten.zeilen = alle_zeilen();
    return daten;
}

// Collects the ids downwards in `teil`. If recipe 7 uses 3 and 3 uses 5, `teil` is 7, 3, 5, and
// the three queries read the heads, lines and ingredients of just these. Each query repeats the
// WITH clause, since it lasts for one statement only, and each binds the id anew. An id with no
// row in `gericht` gives no heads.
Rezepturen GerichteStore::rezepturen_fuer(qint64 gericht_id) const {
    // The recipe and every base recipe below it; UNION stops at a circle in the data.
    static constexpr const char* TEILE =
        "WITH RECURSIVE teil(id) AS (SELECT ?1 UNION "
        "SELECT v.grundrezept_id FROM rezeptzeile_grundrezept v JOIN teil t "
        "ON v.gericht_id = t.id) ";
    Rezepturen daten;
    Anweisung koepfe(con, std::string(TEILE) + "SELECT " + KOPF_SPALTEN +
                              " FROM gericht g WHERE g.id IN (SELECT id FROM teil) "
                              "ORDER BY g.name");
    koepfe.binde(1, spalten::id(gericht_id));
    daten.rezepte = koepfe_aus(koepfe);
    // The WITH clause stands in front of the whole UNION ALL, so both halves can refer to `teil`.
    Anweisung zeilen(con, std::string(TEILE) + zeilen_sql("r.gericht_id IN (SELECT id FROM teil)",
                                                          "v.gericht_id IN (SELECT id FROM teil)",
                                                          "ORDER BY gericht_id, sortiert, id"));
    zeilen.binde(1, spalten::id(gericht_id));
    daten.zeilen = zeilen_aus(zeilen);
    // The IN test yields an ingredient once, however many of the collected recipes have a line of
    // it.
    Anweisung zutaten(con, std::string(TEILE) + "SELECT " + spalten::ZUTAT_SPALTEN +
                               " FROM zutat z WHERE z.id IN (SELECT zutat_id FROM rezeptzeile "
                               "WHERE gericht_id IN (SELECT id FROM teil)) ORDER BY z.name");
    zutaten.binde(1, spalten::id(gericht_id));
    daten.zutaten = zutaten_aus(zutaten);
    return daten;
}

// Walks upwards, the other way from rezepturen_fuer: it starts with the recipes that have a line
// of the ingredient, then adds those that use one of these as a base recipe. With flour in dough 3
// and dough 3 in pizza 7, both 3 and 7 come back. UNION drops ids already found, which also ends
// the walk if the data holds a circle.
std::vector<GerichtKopf> GerichteStore::mit_zutat(qint64 zutat_id) const {
    Anweisung abfrage(
        con, std::string("WITH RECURSIVE nutzer(id) AS ("
                         "SELECT gericht_id FROM rezeptzeile WHERE zutat_id = ? UNION "
                         "SELECT v.gericht_id FROM rezeptzeile_grundrezept v JOIN nutzer n "
                         "ON v.grundrezept_id = n.id) SELECT ") +
                 KOPF_SPALTEN +
                 " FROM gericht g WHERE g.id IN (SELECT id FROM nutzer) "
                 "ORDER BY g.name");
    abfrage.binde(1, spalten::id(zutat_id));
    return koepfe_aus(abfrage);
}

// Direct users only, without the recursion of mit_zutat: a dish that reaches the base recipe
// through another one is not listed.
std::vector<GerichtKopf> GerichteStore::mit_grundrezept(qint64 grundrezept_id) const {
    Anweisung abfrage(con, std::string("SELECT ") + KOPF_SPALTEN +
                               " FROM gericht g WHERE g.id IN (SELECT gericht_id FROM "
                               "rezeptzeile_grundrezept WHERE grundrezept_id = ?) "
                               "ORDER BY g.name");
    abfrage.binde(1, spalten::id(grundrezept_id));
    return koepfe_aus(abfrage);
}

// RETURNING makes the INSERT hand back the new id, which neue_id reads. Columns not named here
// take the defaults of the table.
qint64 GerichteStore::anlegen(const QString& name, double verkaufspreis) {
    Anweisung einfuegen(con,
                        "INSERT INTO gericht (name, verkaufspreis) VALUES (?, ?) RETURNING id");
    einfuegen.binde(1, name.toStdString());
    einfuegen.binde(2, verkaufspreis);
    return einfuegen.neue_id();
}

qint64 GerichteStore::grundrezept_anlegen(const QString& name, double menge,
                                          const QString& einheit) {
    spalten::Sicherungspunkt zusammen(con, "grundrezept_neu");
    // The 'kg' written here lasts only until setze_ergibt below puts in the checked amount and
    // unit. If that call throws, the savepoint takes the new row back as well.
    Anweisung einfuegen(con,
                        "INSERT INTO gericht (name, ergibt_einheit) VALUES (?, 'kg') RETURNING id");
    einfuegen.binde(1, name.toStdString());
    const qint64 id = einfuegen.neue_id();
    setze_ergibt(id, menge, einheit);
    zusammen.freigeben();
    return id;
}

// Needs no check for circles: the copy has a fresh id that no line uses yet, so nothing can lead
// back to it, even though it uses the same base recipes as the original.
qint64 GerichteStore::duplizieren(qint64 gericht_id, const QString& name) {
    spalten::Sicherungspunkt zusammen(con, "duplizieren");
    Anweisung kopieren(con, "INSERT INTO gericht (name, verkaufspreis, mwst_satz, "
                            "ergibt_menge, ergibt_einheit) "
                            "SELECT ?, verkaufspreis, mwst_satz, ergibt_menge, "
                            "ergibt_einheit FROM gericht WHERE id = ? RETURNING id");
    kopieren.binde(1, name.toStdString());
    kopieren.binde(2, spalten::id(gericht_id));
    const qint64 neu = kopieren.neue_id();
    // One statement for each table of lines, both with the new id first and the old one second.
    // ORDER BY id gives the copies their ids in the order of the originals, which matters where
    // lines tie on the name and the queries fall back on `id`.
    for (const char* sql :
         {"INSERT INTO rezeptzeile (gericht_id, zutat_id, menge, einheit) "
          "SELECT ?, zutat_id, menge, einheit FROM rezeptzeile WHERE gericht_id = ? ORDER BY id",
          "INSERT INTO rezeptzeile_grundrezept (gericht_id, grundrezept_id, menge, einheit) "
          "SELECT ?, grundrezept_id, menge, einheit FROM rezeptzeile_grundrezept "
          "WHERE gericht_id = ? ORDER BY id"}) {
        Anweisung zeilen(con, sql);
        zeilen.binde(1, spalten::id(neu));
        zeilen.binde(2, spalten::id(gericht_id));
        zeilen.ausfuehren();
    }
    zusammen.freigeben();
    return neu;
}

// Deletes the row in `gericht` alone; the lines that go with it are left to the database's schema,
// as no statement here touches them.
void GerichteStore::entfernen(qint64 gericht_id) {
    Anweisung loeschen(con, "DELETE FROM gericht WHERE id = ?");
    loeschen.binde(1, spalten::id(gericht_id));
    loeschen.ausfuehren();
}

// Leaves `ergibt_menge` and `ergibt_einheit` out of the UPDATE on purpose, whatever `kopf` holds
// in them. A head whose id is gone changes nothing and raises no error.
void GerichteStore::speichere_kopf(const GerichtKopf& kopf) {
    Anweisung aendern(con, "UPDATE gericht SET name = ?, verkaufspreis = ?, "
                           "mwst_satz = ?, aktualisiert_am = datetime('now') "
                           "WHERE id = ?");
    aendern.binde(1, kopf.name.toStdString());
    aendern.binde(2, kopf.verkaufspreis);
    aendern.binde(3, kopf.mwst_satz);
    aendern.binde(4, spalten::id(kopf.id));
    aendern.ausfuehren();
}

void GerichteStore::setze_name(qint64 gericht_id, const QString& name) {
    // Outside a transaction every statement commits as it completes.
    Anweisung aendern(
        con, "UPDATE gericht SET name = ?, aktualisiert_am = datetime('now') WHERE id = ?");
    aendern.binde(1, name.toStdString());
    aendern.binde(2, spalten::id(gericht_id));
    aendern.ausfuehren();
}

void GerichteStore::setze_verkaufspreis(qint64 gericht_id, double verkaufspreis) {
    Anweisung aendern(con, "UPDATE gericht SET verkaufspreis = ?, "
                           "aktualisiert_am = datetime('now') WHERE id = ?");
    aendern.binde(1, verkaufspreis);
    aendern.binde(2, spalten::id(gericht_id));
    aendern.ausfuehren();
}

void GerichteStore::setze_mwst_satz(qint64 gericht_id, int mwst_satz) {
    Anweisung aendern(
        con, "UPDATE gericht SET mwst_satz = ?, aktualisiert_am = datetime('now') WHERE id = ?");
    aendern.binde(1, mwst_satz);
    aendern.binde(2, spalten::id(gericht_id));
    aendern.ausfuehren();
}

void GerichteStore::setze_ergibt(qint64 gericht_id, double menge, const QString& einheit) {
    const std::optional<QString> gueltig = aus_liste(ERGIBT_EINHEITEN, einheit);
    if (!gueltig)
        throw std::invalid_argument("Ein Grundrezept ergibt kg, l oder Portionen.");
    // Written as !(menge > 0) because NaN fails every comparison: `menge <= 0` would let it
    // through. Infinity does pass the first test and is stopped by isfinite.
    if (!(menge > 0) || !std::isfinite(menge))
        throw std::invalid_argument("Ein Grundrezept muss eine Menge größer als 0 ergeben.");
    Anweisung aendern(con, "UPDATE gericht SET ergibt_menge = ?, ergibt_einheit = ?, "
                           "aktualisiert_am = datetime('now') WHERE id = ?");
    aendern.binde(1, menge);
    aendern.binde(2, gueltig->toStdString());
    aendern.binde(3, spalten::id(gericht_id));
    aendern.ausfuehren();
}

// Returns the row id unchanged, so positive, which marks the line as one of an ingredient. The
// quantity is stored as given; only the unit is checked.
qint64 GerichteStore::zeile_anlegen(qint64 gericht_id, qint64 zutat_id, double menge,
                                    const QString& einheit) {
    const std::optional<QString> gueltig = aus_liste(ZEILENEINHEITEN, einheit);
    if (!gueltig)
        throw std::invalid_argument("Diese Einheit kennt eine Rezeptzeile nicht.");
    Anweisung einfuegen(
        con, "INSERT INTO rezeptzeile (gericht_id, zutat_id, menge, einheit) VALUES (?, ?, ?, ?) "
             "RETURNING id");
    einfuegen.binde(1, spalten::id(gericht_id));
    einfuegen.binde(2, spalten::id(zutat_id));
    einfuegen.binde(3, menge);
    einfuegen.binde(4, gueltig->toStdString());
    return einfuegen.neue_id();
}

// Throws if a line of `gericht_id` using `grundrezept_id` may not be added, and otherwise changes
// nothing. Call it before writing that line and inside the same savepoint, as both callers do.
void GerichteStore::pruefe_kreis(qint64 gericht_id, qint64 grundrezept_id) const {
    const std::optional<GerichtKopf> verwendet = kopf(grundrezept_id);
    // Another copy may have removed it since the page listed it.
    if (!verwendet)
        throw std::invalid_argument("Das Grundrezept ist nicht mehr da.");
    if (!verwendet->ist_grundrezept())
        throw std::invalid_argument(
            QStringLiteral("„%1“ ist kein Grundrezept.").arg(verwendet->name).toStdString());
    // A circle arises when `grundrezept_id` already leads back to `gericht_id`. If 3 uses 5, then
    // a line of 5 using 3 would close 5, 3, 5. An empty list means the new line is allowed.
    const QStringList weg =
        Rezeptbuch(grundrezept_verwendungen()).kreis(gericht_id, grundrezept_id);
    if (!weg.isEmpty())
        throw Kreisfehler(kreis_text(weg).toStdString());
}

// The result has no ingredients and no ingredient lines, so it serves the circle checks but not a
// costing.
Rezepturen GerichteStore::grundrezept_verwendungen() const {
    // Only the heads and the lines of base recipes tell a circle.
    Rezepturen daten;
    daten.rezepte = alle();
    // "0" is false for every row and empties the ingredient half, while "1" keeps all lines of
    // base recipes.
    Anweisung abfrage(con, zeilen_sql("0", "1", "ORDER BY gericht_id, sortiert, id"));
    daten.zeilen = zeilen_aus(abfrage);
    return daten;
}

// Old lines go first, for all of `rezepte`, then the new ones are written. A recipe in `rezepte`
// that no entry of `zeilen` names ends up without lines; a line naming a recipe outside `rezepte`
// is added to what that recipe already has.
void GerichteStore::ersetze_zeilen(const std::vector<qint64>& rezepte,
                                   const std::vector<Rezeptzeile>& zeilen) {
    spalten::Sicherungspunkt zusammen(con, "zeilen_ersetzen");
    Anweisung weg_zutaten(con, "DELETE FROM rezeptzeile WHERE gericht_id = ?");
    Anweisung weg_grundrezepte(con, "DELETE FROM rezeptzeile_grundrezept WHERE gericht_id = ?");
    for (const qint64 id : rezepte)
        for (Anweisung* loeschen : {&weg_zutaten, &weg_grundrezepte}) {
            loeschen->binde(1, spalten::id(id));
            loeschen->ausfuehren();
            // The statement is prepared once and run for each recipe; it has to be reset before it
            // can take the next id.
            loeschen->zuruecksetzen();
        }
    Anweisung zutat(con, "INSERT INTO rezeptzeile (gericht_id, zutat_id, menge, einheit) "
                         "VALUES (?, ?, ?, ?)");
    Anweisung grundrezept(con, "INSERT INTO rezeptzeile_grundrezept "
                               "(gericht_id, grundrezept_id, menge, einheit) "
                               "VALUES (?, ?, ?, ?)");
    bool mit_grundrezept = false;
    for (const Rezeptzeile& z : zeilen) {
        // Checked line by line while writing, so a bad unit may turn up after others are stored;
        // the savepoint undoes those along with the deletions.
        const std::optional<QString> einheit = aus_liste(ZEILENEINHEITEN, z.einheit);
        if (!einheit)
            throw std::invalid_argument("Diese Einheit kennt eine Rezeptzeile nicht.");
        // The two INSERTs take their parameters in the same order and differ only in what the
        // second one refers to, so one set of binds fits both.
        Anweisung& einfuegen = z.nutzt_grundrezept() ? grundrezept : zutat;
        mit_grundrezept = mit_grundrezept || z.nutzt_grundrezept();
        einfuegen.binde(1, spalten::id(z.gericht_id));
        einfuegen.binde(2, spalten::id(z.nutzt_grundrezept() ? z.grundrezept_id : z.zutat_id));
        einfuegen.binde(3, z.menge);
        einfuegen.binde(4, einheit->toStdString());
        einfuegen.ausfuehren();
        einfuegen.zuruecksetzen();
    }
    // Reads the written lines back through the same connection, so it must come after the last
    // INSERT and before `freigeben`. Checking once at the end allows lines to arrive in any order
    // and reads the kitchen once rather than for each line. Without a new line of a base recipe it
    // can be skipped: deletions and ingredient lines cannot close a circle.
    if (mit_grundrezept)
        if (const QStringList weg = Rezeptbuch(grundrezept_verwendungen()).ein_kreis();
            !weg.isEmpty())
            throw Kreisfehler(kreis_text(weg).toStdString());
    zusammen.freigeben();
}

qint64 GerichteStore::grundrezept_zeile_anlegen(qint64 gericht_id, qint64 grundrezept_id,
                                                double menge, const QString& einheit) {
    const std::optional<QString> gueltig = aus_liste(ZEILENEINHEITEN, einheit);
    if (!gueltig)
        throw std::invalid_argument("Diese Einheit kennt eine Rezeptzeile nicht.");
    // Holds the check and the INSERT together. Savepoints nest, so this also works inside the one
    // setze_grundrezept has open.
    spalten::Sicherungspunkt zusammen(con, "grundrezept_zeile");
    pruefe_kreis(gericht_id, grundrezept_id);
    Anweisung einfuegen(con, "INSERT INTO rezeptzeile_grundrezept "
                             "(gericht_id, grundrezept_id, menge, einheit) "
                             "VALUES (?, ?, ?, ?) RETURNING id");
    einfuegen.binde(1, spalten::id(gericht_id));
    einfuegen.binde(2, spalten::id(grundrezept_id));
    einfuegen.binde(3, menge);
    einfuegen.binde(4, gueltig->toStdString());
    // Negated to match the ids ZEILEN_SQL gives out: row 12 is returned as -12, and setze_menge or
    // zeile_entfernen then find the right table by it.
    const qint64 id = -einfuegen.neue_id();
    zusammen.freigeben();
    return id;
}

// Changes the quantity alone and stores it unchecked. A line that is gone is passed over silently.
void GerichteStore::setze_menge(qint64 zeile_id, double menge) {
    Anweisung aendern(con, zeile_id > 0
                               ? "UPDATE rezeptzeile SET menge = ? WHERE id = ?"
                               : "UPDATE rezeptzeile_grundrezept SET menge = ? WHERE id = ?");
    aendern.binde(1, menge);
    aendern.binde(2, spalten::id(zeile_id > 0 ? zeile_id : -zeile_id));
    aendern.ausfuehren();
}

// The unit is checked before either UPDATE is prepared, and stored in the list's spelling.
void GerichteStore::setze_einheit(qint64 zeile_id, const QString& einheit) {
    const std::optional<QString> gueltig = aus_liste(ZEILENEINHEITEN, einheit);
    if (!gueltig)
        throw std::invalid_argument("Diese Einheit kennt eine Rezeptzeile nicht.");
    Anweisung aendern(con, zeile_id > 0 ? "UPDATE rezeptzeile SET einheit = ? WHERE id = ?"
                                        : "UPDATE rezeptzeile_grundrezept SET einheit = ? "
                                          "WHERE id = ?");
    aendern.binde(1, gueltig->toStdString());
    aendern.binde(2, spalten::id(zeile_id > 0 ? zeile_id : -zeile_id));
    aendern.ausfuehren();
}

// An ingredient's line is updated in place and keeps its id. A base recipe's line has to move to
// the other table: its rest is read, it is deleted and a new line is added, so -4 may come back as
// 31. Callers must go on with the returned id.
qint64 GerichteStore::setze_zutat(qint64 zeile_id, qint64 zutat_id) {
    if (zeile_id > 0) {
        Anweisung aendern(con, "UPDATE rezeptzeile SET zutat_id = ? WHERE id = ?");
        aendern.binde(1, spalten::id(zutat_id));
        aendern.binde(2, spalten::id(zeile_id));
        aendern.ausfuehren();
        return zeile_id;
    }
    spalten::Sicherungspunkt zusammen(con, "zeile_zur_zutat");
    const std::optional<Zeilenrest> rest = lies_rest(con, zeile_id);
    // Nothing has been written yet, so leaving without `freigeben` loses nothing. The caller gets
    // its old id back, with no sign that the line is gone.
    if (!rest)
        return zeile_id;
    loesche_zeile(con, zeile_id);
    // Checks the unit again and may throw; the deletion above is then undone and the old line
    // stays.
    const qint64 neu = zeile_anlegen(rest->gericht_id, zutat_id, rest->menge,
                                     QString::fromStdString(rest->einheit));
    zusammen.freigeben();
    return neu;
}

// The counterpart of setze_zutat: here a negative id is updated in place and a positive one moves,
// from 31 to, say, -4.
qint64 GerichteStore::setze_grundrezept(qint64 zeile_id, qint64 grundrezept_id) {
    spalten::Sicherungspunkt zusammen(con, "zeile_zum_grundrezept");
    const std::optional<Zeilenrest> rest = lies_rest(con, zeile_id);
    if (!rest)
        return zeile_id;
    qint64 neu = zeile_id;
    if (zeile_id < 0) {
        // The old line is still there during the check but cannot cause a false alarm: a circle
        // needs a way from `grundrezept_id` to `gericht_id`, and the old line only leads away from
        // `gericht_id`.
        pruefe_kreis(rest->gericht_id, grundrezept_id);
        Anweisung aendern(con,
                          "UPDATE rezeptzeile_grundrezept SET grundrezept_id = ? WHERE id = ?");
        aendern.binde(1, spalten::id(grundrezept_id));
        aendern.binde(2, spalten::id(-zeile_id));
        aendern.ausfuehren();
    } else {
        loesche_zeile(con, zeile_id);
        // Does its own check for circles, so none is needed in this branch. If it throws, the
        // outer savepoint brings the deleted ingredient line back.
        neu = grundrezept_zeile_anlegen(rest->gericht_id, grundrezept_id, rest->menge,
                                        QString::fromStdString(rest->einheit));
    }
    zusammen.freigeben();
    return neu;
}

void GerichteStore::zeile_entfernen(qint64 zeile_id) {
    loesche_zeile(con, zeile_id);
}

} // namespace zelvo
