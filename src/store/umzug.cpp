/*
 * Moves a whole kitchen between two open connections by walking one constant list of tables three
 * times. The first pass refuses a target that already holds rows, the second copies table by
 * table, the third compares the row counts of both sides. The list supplies the SELECT, the INSERT
 * and the way each value is bound, and a compile-time check keeps its columns and kinds in step.
 * Everything written runs in one Schreibtransaktion on the target, so an exception in any pass
 * leaves before the commit and its destructor rolls back.
 */
#include "umzug.h"

#include "anweisung.h"
#include "motor.h"
#include "transaktion.h"

#include <stdexcept>
#include <string>

namespace zelvo {

qint64 Umzugsbilanz::zeilen() const {
    qint64 summe = 0;
    for (const auto& [tabelle, anzahl] : tabellen)
        summe += anzahl;
    return summe;
}

namespace {

// Each table of the kitchen with its columns and what they hold (g: whole number, k: number
// with decimals, t: text), in an order in which every row's references are copied before
// it. A column added to the schema is added here.
struct Tabelle {
    const char* name;
    // Goes into both the SELECT and the INSERT as it stands, so its order is the order in which
    // values are read and bound.
    const char* spalten;
    // One letter per column, at the same position as in `spalten`.
    const char* arten;
    // Set where the table has an `id` column: its rows are read in id order, and ids_nachfuehren
    // runs for it after the copy.
    bool mit_id;
};

// Order matters when adding a table: `rezeptzeile` holds a gericht_id and a zutat_id, so `gericht`
// and `zutat` stand above it.
constexpr Tabelle TABELLEN[] = {
    {"zutat",
     "id, name, einheit, preis_pro_einheit, lieferant, aktualisiert_am, ausbeute, stueckgewicht, "
     "allergene, zusatzstoffe",
     "gttkttkktt", true},
    {"gericht", "id, name, verkaufspreis, mwst_satz, aktualisiert_am, ergibt_menge, ergibt_einheit",
     "gtkgtkt", true},
    {"rezeptzeile", "id, gericht_id, zutat_id, menge, einheit", "gggkt", true},
    {"rezeptzeile_grundrezept", "id, gericht_id, grundrezept_id, menge, einheit", "gggkt", true},
    {"preis_historie",
     "id, zutat_id, preis, einheit, quelle, beleg, lieferant, geaendert_am, belegdatum",
     "ggktttttt", true},
    {"zuordnung", "id, name, lieferant, zutat_id, zugeordnet_am, faktor", "gttgtk", true},
    {"archivbeleg",
     "id, sha256, datei, originalname, groesse, art, lieferant, nummer, belegdatum, abgelegt_am",
     "gtttgttttt", true},
    {"beleguebernahme", "id, beleg_id, uebernommen_am, zurueckgenommen_am", "ggtt", true},
    {"belegposition",
     "id, uebernahme_id, rohtext, name, einheit, menge, einzelpreis, artikelnummer", "ggtttkkt",
     true},
    {"belegpreis", "id, uebernahme_id, zutat_id, zutat, einheit, preis, preiseintrag_id, neu",
     "gggttkgg", true},
    {"lieferant_kennung", "kennung, lieferant", "tt", false},
};

// Counts commas plus one against the letters: "kennung, lieferant" gives 2 and "tt" gives 2. Only
// the numbers are compared, not whether a letter suits its column.
constexpr bool passt(const Tabelle& t) {
    int spalten = 1;
    for (const char* c = t.spalten; *c; ++c)
        spalten += *c == ',';
    int arten = 0;
    for (const char* c = t.arten; *c; ++c)
        ++arten;
    return spalten == arten;
}

constexpr bool alle_passen() {
    for (const Tabelle& t : TABELLEN)
        if (!passt(t))
            return false;
    return true;
}
static_assert(alle_passen(), "each column needs its kind");

qint64 zaehle(Verbindung& con, const Tabelle& t) {
    return erste_zahl(con, std::string("SELECT COUNT(*) FROM ") + t.name);
}

} // namespace

Umzugsbilanz ziehe_um(Verbindung& datei, Verbindung& server) {
    Umzugsbilanz bilanz;
    Schreibtransaktion transaktion(server);
    // Runs inside the transaction but before the first INSERT, so a refusal has nothing to undo.
    for (const Tabelle& t : TABELLEN)
        if (zaehle(server, t) > 0)
            throw std::runtime_error(
                "Die Datenbank auf dem Server ist nicht leer (die Tabelle „" + std::string(t.name) +
                "“ hat schon Zeilen). Eine Küche wird nur in eine leere Datenbank übertragen, "
                "damit sich nie zwei Küchen vermischen; es wurde nichts geändert.");
    for (const Tabelle& t : TABELLEN) {
        const std::string arten = t.arten;
        const int anzahl_spalten = static_cast<int>(arten.size());
        std::string platzhalter;
        for (int i = 0; i < anzahl_spalten; ++i)
            platzhalter += i == 0 ? "?" : ", ?";
        // Both statements use the same column list, so result column i always belongs to parameter
        // i + 1; results count from 0, parameters from 1.
        Anweisung lesen(datei, std::string("SELECT ") + t.spalten + " FROM " + t.name +
                                   (t.mit_id ? " ORDER BY id" : ""));
        Anweisung schreiben(server, std::string("INSERT INTO ") + t.name + " (" + t.spalten +
                                        ") VALUES (" + platzhalter + ")");
        qint64 kopiert = 0;
        {
            // The block ends the batch before ids_nachfuehren and the next table's statements use
            // the connection.
            Sammelbetrieb zusammen(server);
            while (lesen.schritt()) {
                for (int i = 0; i < anzahl_spalten; ++i) {
                    const Spaltenwert wert = lesen.spalte(i);
                    // NULL is tested before the kind, so a missing value arrives as NULL and not
                    // as a converted number or text. A letter other than g or k is bound as text.
                    if (wert.ist_null())
                        schreiben.binde(i + 1);
                    else if (arten[i] == 'g')
                        schreiben.binde(i + 1, static_cast<long long>(wert.ganzzahl()));
                    else if (arten[i] == 'k')
                        schreiben.binde(i + 1, wert.kommazahl());
                    else
                        schreiben.binde(i + 1, wert.bytes());
                }
                schreiben.ausfuehren();
                schreiben.zuruecksetzen();
                ++kopiert;
            }
            // Ended explicitly, so that a failure collected here is thrown before the table enters
            // the tally.
            zusammen.beenden();
        }
        if (t.mit_id)
            server.motor().ids_nachfuehren(t.name);
        bilanz.tabellen.emplace_back(QString::fromLatin1(t.name), kopiert);
    }
    // Counts the tables themselves instead of relying on `kopiert`. It still runs before the
    // commit, so the throw below discards every copied row.
    for (const Tabelle& t : TABELLEN) {
        const qint64 dort = zaehle(server, t);
        const qint64 hier = zaehle(datei, t);
        if (dort != hier)
            throw std::runtime_error("Die Übertragung der Tabelle „" + std::string(t.name) +
                                     "“ ist unvollständig (" + std::to_string(hier) +
                                     " Zeilen in der Datei, " + std::to_string(dort) +
                                     " auf dem Server); es wurde nichts übertragen.");
    }
    transaktion.commit();
    return bilanz;
}

} // namespace zelvo
