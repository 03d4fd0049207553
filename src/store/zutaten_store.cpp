/*
 * Reads and writes ingredients together with the history of their prices. A price set through
 * schreibe_preise reaches `zutat` and `preis_historie` under one savepoint, and both forms of
 * anlegen insert the ingredient first and then hand its price to that same path. On the reading
 * side histories come newest first, an order that letzte_je_lieferant and preislagen rely on.
 * Lists of ids travel as one JSON array in a single parameter, and ingredients are read through
 * the column list shared in spalten.h.
 */
#include "zutaten_store.h"

#include "namensordnung.h"
#include "rezeptur.h"
#include "spalten.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace zelvo {

// These texts are stored in `preis_historie.quelle` and compared again in letzte_je_lieferant and
// preislagen. Changing the wording for Beleg or ERechnung would leave rows already stored
// unrecognised there.
QString quelle_text(Preisquelle quelle) {
    switch (quelle) {
    case Preisquelle::Hand:
        return QStringLiteral("von Hand");
    case Preisquelle::Beleg:
        return QStringLiteral("Beleg");
    case Preisquelle::ERechnung:
        return QStringLiteral("E-Rechnung");
    case Preisquelle::Rueckgaengig:
        return QStringLiteral("rückgängig");
    case Preisquelle::Beispiel:
        return QStringLiteral("Beispieldaten");
    case Preisquelle::Import:
        return QStringLiteral("Import");
    }
    // Reached only by a value that none of the cases names.
    return QString();
}

namespace {

// A list of ids as one parameter: the JSON array the stores' "json_each(?)" reads.
std::string id_liste(const QList<qint64>& ids) {
    // The ids 3 and 7 give "[3,7]"; an empty list gives "[]", which matches no row.
    std::string liste = "[";
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (i > 0)
            liste += ',';
        liste += std::to_string(ids[i]);
    }
    return liste + ']';
}

} // namespace

// False when no ingredient has this id.
bool schreibe_preis(Verbindung& con, qint64 zutat_id, double preis, const Preisherkunft& herkunft) {
    return schreibe_preise(con, {{zutat_id, preis}}, herkunft).front();
}

// The result runs parallel to `preise`: true where the ingredient exists, even if its price stayed
// the same, false where the id is unknown. All previous prices are read in one query before the
// first write, and the loop then keeps them up to date itself.
std::vector<bool> schreibe_preise(Verbindung& con, const std::vector<Preissetzung>& preise,
                                  const Preisherkunft& herkunft) {
    std::vector<bool> geschrieben(preise.size(), false);
    if (preise.empty())
        return geschrieben;
    // A savepoint nests inside a caller's transaction and stands alone outside one: the
    // prices and their history entries are written together or not at all.
    spalten::Sicherungspunkt zusammen(con, "preis");
    // What a new price is compared with: the price in force and whether the history has any entry
    // yet.
    struct Bisher {
        double preis = 0;
        bool hat_verlauf = false;
    };
    QHash<qint64, Bisher> bisher;
    {
        // An id may appear twice here, since IN still yields each ingredient once.
        QList<qint64> ids;
        for (const Preissetzung& p : preise)
            ids << p.zutat_id;
        Anweisung lesen(con,
                        "SELECT z.id, z.preis_pro_einheit, "
                        "EXISTS (SELECT 1 FROM preis_historie h WHERE h.zutat_id = z.id) AS hat "
                        "FROM zutat z WHERE z.id IN (SELECT value FROM json_each(?))");
        lesen.binde(1, id_liste(ids));
        while (lesen.schritt())
            bisher.insert(lesen.spalte(0).ganzzahl(),
                          {lesen.spalte(1).kommazahl(), lesen.spalte("hat").ganzzahl() != 0});
    }
    Anweisung aendern(con, "UPDATE zutat SET preis_pro_einheit = ?, "
                           "aktualisiert_am = datetime('now') WHERE id = ?");
    // Takes price and unit from the ingredient's own row, so it has to run after `aendern` has
    // written the new price there.
    Anweisung eintragen(
        con, "INSERT INTO preis_historie (zutat_id, preis, einheit, quelle, beleg, lieferant, "
             "belegdatum) SELECT id, preis_pro_einheit, einheit, ?, ?, ?, ? FROM zutat "
             "WHERE id = ?");
    const std::string quelle = quelle_text(herkunft.quelle).toStdString();
    const std::string beleg = herkunft.beleg.toStdString();
    const std::string lieferant = herkunft.lieferant.toStdString();
    // An invalid date is stored as empty text, which preisverlauf turns back into an invalid
    // QDate.
    const std::string belegdatum = herkunft.belegdatum.isValid()
                                       ? herkunft.belegdatum.toString(Qt::ISODate).toStdString()
                                       : std::string();
    // Declared after the savepoint and both statements, so that on a failure it is destroyed
    // first: the batch ends, then the savepoint rolls back.
    Sammelbetrieb ohne_warten(con);
    for (std::size_t i = 0; i < preise.size(); ++i) {
        const Preissetzung& p = preise[i];
        const auto stand = bisher.find(p.zutat_id);
        // An id without an ingredient is passed over and its flag stays false; the other prices
        // are still written.
        if (stand == bisher.end())
            continue;
        // An entry is due when the price differs or the history is still empty. With 4 in force,
        // setting 5 twice in one call updates the row twice but adds one entry. Setting 4 again
        // adds none, though aktualisiert_am is still renewed.
        const bool aenderung = stand->preis != p.preis || !stand->hat_verlauf;
        aendern.binde(1, p.preis);
        aendern.binde(2, spalten::id(p.zutat_id));
        aendern.ausfuehren();
        aendern.zuruecksetzen();
        if (aenderung) {
            eintragen.binde(1, quelle);
            eintragen.binde(2, beleg);
            eintragen.binde(3, lieferant);
            eintragen.binde(4, belegdatum);
            eintragen.binde(5, spalten::id(p.zutat_id));
            eintragen.ausfuehren();
            eintragen.zuruecksetzen();
        }
        // The same ingredient again further down compares with the price just written.
        *stand = {p.preis, true};
        geschrieben[i] = true;
    }
    // Must come before the release: a failure collected here can still roll back to the savepoint.
    ohne_warten.beenden();
    zusammen.freigeben();
    return geschrieben;
}

// Newest first by id, that is by the order of writing and not by the document's date;
// letzte_je_lieferant expects this order.
std::vector<Preiseintrag> ZutatenStore::preisverlauf(qint64 id) const {
    std::vector<Preiseintrag> eintraege;
    Anweisung abfrage(con, "SELECT id, preis, einheit, quelle, beleg, lieferant, "
                           "geaendert_am, belegdatum FROM preis_historie "
                           "WHERE zutat_id = ? ORDER BY id DESC");
    abfrage.binde(1, spalten::id(id));
    while (abfrage.schritt())
        eintraege.push_back({abfrage.spalte("id").ganzzahl(), abfrage.spalte("preis").kommazahl(),
                             spalten::text(abfrage, "einheit"), spalten::text(abfrage, "quelle"),
                             spalten::text(abfrage, "beleg"), spalten::text(abfrage, "lieferant"),
                             spalten::text(abfrage, "geaendert_am"),
                             QDate::fromString(spalten::text(abfrage, "belegdatum"), Qt::ISODate)});
    return eintraege;
}

namespace {

// The day a history entry stands for: its document's, else the day it was written.
QDate tag_des_eintrags(const Preiseintrag& e) {
    // The first ten characters of the stored time are its YYYY-MM-DD part.
    return e.belegdatum.isValid() ? e.belegdatum
                                  : QDate::fromString(e.geaendert_am.left(10), Qt::ISODate);
}

} // namespace

// Expects the history newest first, so the first entry met for a supplier is the latest. Entries 9
// (A), 7 (B) and 4 (A) give the prices of 9 and 7.
std::vector<Lieferantenpreis> letzte_je_lieferant(const std::vector<Preiseintrag>& verlauf) {
    const QString beleg = quelle_text(Preisquelle::Beleg);
    const QString e_rechnung = quelle_text(Preisquelle::ERechnung);
    std::vector<Lieferantenpreis> letzte;
    for (const Preiseintrag& e : verlauf) {
        // Only prices from a document say what a supplier charged; typed, imported, sample and
        // undone prices are passed over, as are entries naming no supplier.
        if (e.lieferant.isEmpty() || (e.quelle != beleg && e.quelle != e_rechnung))
            continue;
        if (std::any_of(letzte.begin(), letzte.end(),
                        [&](const Lieferantenpreis& l) { return l.lieferant == e.lieferant; }))
            continue;
        letzte.push_back({e.lieferant, e.preis, e.einheit, tag_des_eintrags(e)});
    }
    // Until here the list is in order of recency; sorting by name makes its order independent of
    // which supplier delivered last.
    std::sort(letzte.begin(), letzte.end(),
              [](const Lieferantenpreis& a, const Lieferantenpreis& b) {
                  return a.lieferant < b.lieferant;
              });
    return letzte;
}

// Gives the same per ingredient as preisverlauf followed by letzte_je_lieferant, with one query
// for all ids.
QHash<qint64, Preislage> ZutatenStore::preislagen(const QList<qint64>& ids) const {
    QHash<qint64, Preislage> lagen;
    if (ids.isEmpty())
        return lagen;
    // The ids as one JSON array: one statement, one parameter, however many rows; the
    // histories newest first, read as a single one is.
    Anweisung abfrage(con, "SELECT zutat_id, id, preis, einheit, quelle, beleg, lieferant, "
                           "geaendert_am, belegdatum FROM preis_historie "
                           "WHERE zutat_id IN (SELECT value FROM json_each(?)) "
                           "ORDER BY zutat_id, id DESC");
    abfrage.binde(1, id_liste(ids));
    // The query sorts by id descending within each ingredient, so appending keeps every history
    // newest first.
    QHash<qint64, std::vector<Preiseintrag>> verlaeufe;
    while (abfrage.schritt())
        verlaeufe[abfrage.spalte("zutat_id").ganzzahl()].push_back(
            {abfrage.spalte("id").ganzzahl(), abfrage.spalte("preis").kommazahl(),
             spalten::text(abfrage, "einheit"), spalten::text(abfrage, "quelle"),
             spalten::text(abfrage, "beleg"), spalten::text(abfrage, "lieferant"),
             spalten::text(abfrage, "geaendert_am"),
             QDate::fromString(spalten::text(abfrage, "belegdatum"), Qt::ISODate)});
    const QString beleg = quelle_text(Preisquelle::Beleg);
    const QString e_rechnung = quelle_text(Preisquelle::ERechnung);
    for (const qint64 id : ids) {
        // The entry is created before the history is looked at, so each requested id is in the
        // result, with default values if it has no history.
        Preislage& lage = lagen[id];
        const std::vector<Preiseintrag>& verlauf = verlaeufe[id];
        if (verlauf.empty())
            continue;
        // Only a current price that a document gave has a date to compare documents with:
        // the sample kitchen's or a typed price is written on the day, not bought on it.
        const Preiseintrag& jetzt = verlauf.front();
        // If the newest entry was typed by hand and an older one came from a document, `stand`
        // keeps its default while the document's price still appears among the suppliers.
        if (jetzt.quelle == beleg || jetzt.quelle == e_rechnung)
            lage.stand = tag_des_eintrags(jetzt);
        lage.lieferanten = letzte_je_lieferant(verlauf);
    }
    return lagen;
}

// Nothing when the ingredient does not exist, which a caller can tell from a price of 0.
std::optional<double> ZutatenStore::preis(qint64 id) const {
    Anweisung abfrage(con, "SELECT preis_pro_einheit FROM zutat WHERE id = ?");
    abfrage.binde(1, spalten::id(id));
    if (!abfrage.schritt())
        return std::nullopt;
    return abfrage.spalte(0).kommazahl();
}

QHash<qint64, qint64> ZutatenStore::letzte_preiseintraege(const QList<qint64>& ids) const {
    QHash<qint64, qint64> letzte;
    // Every requested id starts at 0, and the query overwrites those with a history. So 0 means no
    // entry, as in letzter_preiseintrag.
    for (const qint64 id : ids)
        letzte.insert(id, 0);
    Anweisung abfrage(con, "SELECT zutat_id, MAX(id) FROM preis_historie "
                           "WHERE zutat_id IN (SELECT value FROM json_each(?)) GROUP BY zutat_id");
    abfrage.binde(1, id_liste(ids));
    while (abfrage.schritt())
        letzte.insert(abfrage.spalte(0).ganzzahl(), abfrage.spalte(1).ganzzahl());
    return letzte;
}

qint64 ZutatenStore::letzter_preiseintrag(qint64 id) const {
    Anweisung abfrage(con, "SELECT COALESCE(MAX(id), 0) FROM preis_historie "
                           "WHERE zutat_id = ?");
    abfrage.binde(1, spalten::id(id));
    // An aggregate without GROUP BY yields one row even for an empty history, so the step needs no
    // check; COALESCE turns its NULL into 0.
    abfrage.schritt();
    return abfrage.spalte(0).ganzzahl();
}

// Looks at recipe lines only; a price history or a remembered assignment does not count as use.
bool ZutatenStore::wird_verwendet(qint64 id) const {
    Anweisung abfrage(con, "SELECT EXISTS (SELECT 1 FROM rezeptzeile WHERE zutat_id = ?)");
    abfrage.binde(1, spalten::id(id));
    abfrage.schritt();
    return abfrage.spalte(0).ganzzahl() != 0;
}

std::vector<Zutat> ZutatenStore::alle() const {
    std::vector<Zutat> zutaten;
    Anweisung abfrage(con, std::string("SELECT ") + spalten::ZUTAT_SPALTEN +
                               " FROM zutat z ORDER BY z.name");
    while (abfrage.schritt())
        zutaten.push_back(spalten::zutat_aus(abfrage));
    // This ordering has the last word over the query's ORDER BY, and erste_id depends on it.
    ordne_nach_namen(zutaten, [](const Zutat& z) { return z.name; });
    return zutaten;
}

std::optional<Zutat> ZutatenStore::zutat(qint64 id) const {
    // zutat_aus reads by position, so the query must take ZUTAT_SPALTEN unchanged and call the
    // table `z`.
    Anweisung abfrage(con, std::string("SELECT ") + spalten::ZUTAT_SPALTEN +
                               " FROM zutat z WHERE z.id = ?");
    abfrage.binde(1, spalten::id(id));
    if (!abfrage.schritt())
        return std::nullopt;
    return spalten::zutat_aus(abfrage);
}

// Ids without an ingredient are missing from the result instead of being filled with defaults.
QHash<qint64, Zutat> ZutatenStore::zutaten(const QList<qint64>& ids) const {
    QHash<qint64, Zutat> gefunden;
    Anweisung abfrage(con, std::string("SELECT ") + spalten::ZUTAT_SPALTEN +
                               " FROM zutat z WHERE z.id IN (SELECT value FROM json_each(?))");
    abfrage.binde(1, id_liste(ids));
    while (abfrage.schritt()) {
        Zutat z = spalten::zutat_aus(abfrage);
        gefunden.insert(z.id, std::move(z));
    }
    return gefunden;
}

// The range is checked before anything is written. An unknown id changes no row and is not
// reported.
void ZutatenStore::setze_ausbeute(qint64 id, double ausbeute) {
    if (!ausbeute_gueltig(ausbeute))
        throw std::invalid_argument(
            "Die Ausbeute muss größer als 0 und höchstens 100 Prozent sein.");
    Anweisung aendern(
        con, "UPDATE zutat SET ausbeute = ?, aktualisiert_am = datetime('now') WHERE id = ?");
    aendern.binde(1, ausbeute);
    aendern.binde(2, spalten::id(id));
    aendern.ausfuehren();
}

void ZutatenStore::setze_stueckgewicht(qint64 id, double kg) {
    // Written as a negation so that NaN, for which every comparison is false, is refused too;
    // infinity needs the second test.
    if (!(kg >= 0) || !std::isfinite(kg))
        throw std::invalid_argument("Das Stückgewicht muss größer als 0 kg sein.");
    Anweisung aendern(con, "UPDATE zutat SET stueckgewicht = ?, "
                           "aktualisiert_am = datetime('now') WHERE id = ?");
    // A weight of 0 means none and is stored as NULL; ZUTAT_SPALTEN turns it back into 0 when
    // reading.
    if (kg > 0)
        aendern.binde(1, kg);
    else
        aendern.binde(1); // none
    aendern.binde(2, spalten::id(id));
    aendern.ausfuehren();
}

// Replaces both sets completely. They are stored as text that zutat_aus parses again.
void ZutatenStore::setze_kennzeichen(qint64 id, const Kennzeichen& kennzeichen) {
    Anweisung aendern(con, "UPDATE zutat SET allergene = ?, zusatzstoffe = ?, "
                           "aktualisiert_am = datetime('now') WHERE id = ?");
    aendern.binde(1, allergene_text(kennzeichen.allergene).toStdString());
    aendern.binde(2, zusatzstoffe_text(kennzeichen.zusatzstoffe).toStdString());
    aendern.binde(3, spalten::id(id));
    aendern.ausfuehren();
}

// Loads the whole list because its final order is made in alle, not by the database.
std::optional<qint64> ZutatenStore::erste_id() const {
    // First as the choosers list them.
    const std::vector<Zutat> zutaten = alle();
    if (zutaten.empty())
        return std::nullopt;
    return zutaten.front().id;
}

// The INSERT leaves the price out and schreibe_preis supplies it. A new ingredient has no history,
// so its first entry is written whatever the price is. The savepoint there nests in this one, so a
// failure while writing the price takes the new row back as well.
qint64 ZutatenStore::anlegen(const QString& name, const QString& einheit, double preis,
                             const QString& lieferant, const Preisherkunft& herkunft) {
    spalten::Sicherungspunkt zusammen(con, "zutat_neu");
    Anweisung einfuegen(
        con, "INSERT INTO zutat (name, einheit, lieferant) VALUES (?, ?, ?) RETURNING id");
    einfuegen.binde(1, name.toStdString());
    einfuegen.binde(2, einheit.toStdString());
    einfuegen.binde(3, lieferant.toStdString());
    const qint64 id = einfuegen.neue_id();
    schreibe_preis(con, id, preis, herkunft);
    zusammen.freigeben();
    return id;
}

namespace {

// Shared by anlegen and speichere_angaben. A yield of 0.5 or 100 passes, while 0, 100.1 and NaN
// are refused; the negated comparisons are what catches NaN.
void pruefe_angaben(const Zutat& zutat) {
    if (!(zutat.ausbeute > 0 && zutat.ausbeute <= 100))
        throw std::invalid_argument(
            "Die Ausbeute muss größer als 0 und höchstens 100 Prozent sein.");
    if (!(zutat.stueckgewicht >= 0) || !std::isfinite(zutat.stueckgewicht))
        throw std::invalid_argument("Das Stückgewicht muss größer als 0 kg sein.");
}

// Fills parameters 1 to 7, so both statements using it must name their columns in this order; the
// UPDATE adds the id as the eighth.
void binde_angaben(Anweisung& anweisung, const Zutat& zutat) {
    anweisung.binde(1, zutat.name.toStdString());
    anweisung.binde(2, zutat.einheit.toStdString());
    anweisung.binde(3, zutat.lieferant.toStdString());
    anweisung.binde(4, zutat.ausbeute);
    if (zutat.stueckgewicht > 0)
        anweisung.binde(5, zutat.stueckgewicht);
    else
        anweisung.binde(5);
    anweisung.binde(6, allergene_text(zutat.kennzeichen.allergene).toStdString());
    anweisung.binde(7, zusatzstoffe_text(zutat.kennzeichen.zusatzstoffe).toStdString());
}

} // namespace

qint64 ZutatenStore::anlegen(const Zutat& zutat, const Preisherkunft& herkunft) {
    // Checked before the savepoint is opened, so bad values never reach the database.
    pruefe_angaben(zutat);
    spalten::Sicherungspunkt zusammen(con, "zutat_neu");
    Anweisung einfuegen(con, "INSERT INTO zutat (name, einheit, lieferant, ausbeute, "
                             "stueckgewicht, allergene, zusatzstoffe) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?) RETURNING id");
    binde_angaben(einfuegen, zutat);
    const qint64 id = einfuegen.neue_id();
    schreibe_preis(con, id, zutat.preis_pro_einheit, herkunft);
    zusammen.freigeben();
    return id;
}

// Does not write the price: whatever `preis_pro_einheit` holds in the argument is ignored here.
void ZutatenStore::speichere_angaben(const Zutat& zutat) {
    pruefe_angaben(zutat);
    Anweisung aendern(con, "UPDATE zutat SET name = ?, einheit = ?, lieferant = ?, "
                           "ausbeute = ?, stueckgewicht = ?, allergene = ?, "
                           "zusatzstoffe = ?, aktualisiert_am = datetime('now') "
                           "WHERE id = ?");
    binde_angaben(aendern, zutat);
    aendern.binde(8, spalten::id(zutat.id));
    aendern.ausfuehren();
}

void ZutatenStore::aendere(qint64 id, Zutatenfeld feld, const QString& text) {
    // Indexed by the numeric value of the field, so the statements must stand in the order of
    // Zutatenfeld's enumerators.
    static constexpr const char* UPDATE_SQL[] = {
        "UPDATE zutat SET name = ?, aktualisiert_am = datetime('now') WHERE id = ?",
        "UPDATE zutat SET einheit = ?, aktualisiert_am = datetime('now') WHERE id = ?",
        "UPDATE zutat SET lieferant = ?, aktualisiert_am = datetime('now') WHERE id = ?",
    };
    spalten::Sicherungspunkt zusammen(con, "feld");
    bool neue_einheit = false;
    // The old unit has to be read before the UPDATE overwrites it. From "kg" to "l" counts as a
    // change, "kg" to "kg" does not, and neither does an id without an ingredient.
    if (feld == Zutatenfeld::Einheit) {
        Anweisung bisher(con, "SELECT einheit FROM zutat WHERE id = ?");
        bisher.binde(1, spalten::id(id));
        neue_einheit = bisher.schritt() && bisher.spalte(0).bytes() != text.toStdString();
    }
    Anweisung aendern(con, UPDATE_SQL[static_cast<int>(feld)]);
    aendern.binde(1, text.toStdString());
    aendern.binde(2, spalten::id(id));
    aendern.ausfuehren();
    // The price now counts in the new unit: the history says so, so that each of its
    // entries names the unit its price was in force for ("3,29 € l", not "€ kg").
    if (neue_einheit) {
        // Runs after the UPDATE and so copies the new unit with the unchanged price. Its source is
        // Hand, so preislagen gives the ingredient no `stand` until a document sets a price again.
        Anweisung eintragen(
            con, "INSERT INTO preis_historie (zutat_id, preis, einheit, quelle, beleg, lieferant) "
                 "SELECT id, preis_pro_einheit, einheit, ?, '', '' FROM zutat WHERE id = ?");
        eintragen.binde(1, quelle_text(Preisquelle::Hand).toStdString());
        eintragen.binde(2, spalten::id(id));
        eintragen.ausfuehren();
    }
    zusammen.freigeben();
}

// Opens no savepoint of its own and takes part in the caller's transaction if there is one. Ids
// without an ingredient change nothing.
void ZutatenStore::setze_lieferanten(const QList<QPair<qint64, QString>>& lieferanten) {
    Anweisung aendern(con, "UPDATE zutat SET lieferant = ?, aktualisiert_am = datetime('now') "
                           "WHERE id = ?");
    Sammelbetrieb ohne_warten(con);
    for (const auto& [id, lieferant] : lieferanten) {
        aendern.binde(1, lieferant.toStdString());
        aendern.binde(2, spalten::id(id));
        aendern.ausfuehren();
        aendern.zuruecksetzen();
    }
    // Ending the batch here, and not in the destructor, reports a failed update at a definite
    // point.
    ohne_warten.beenden();
}

// Does not ask wird_verwendet itself; a caller who wants to spare ingredients used in recipes asks
// first.
void ZutatenStore::entfernen(qint64 id) {
    Anweisung loeschen(con, "DELETE FROM zutat WHERE id = ?");
    loeschen.binde(1, spalten::id(id));
    loeschen.ausfuehren();
}

} // namespace zelvo
