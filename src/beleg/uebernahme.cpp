/*
 * Applies the checked rows of an invoice to the ingredients' prices and can take that back. Both
 * directions run as a serialisable write transaction inside mit_wiederholung, so a pass builds all
 * its results in local variables and can start over. The take-over reads the old state, collects
 * its writes, sends them, and then notes in the Uebernahmebilanz what was there before and which
 * history entry is now the newest. The undo works from that record alone, and compares it with the
 * current state before it writes anything.
 */
#include "uebernahme.h"

#include "anweisung.h"
#include "archiv.h"
#include "archiv_store.h"
#include "pruefung.h"
#include "transaktion.h"
#include "zuordnung_store.h"

#include <QHash>

namespace zelvo {

namespace {

// Returns a reference into the row, so the row must outlive the result.
const QString& erkannt_von(const Uebernahmezeile& zeile) {
    return zeile.erkannt.isEmpty() ? zeile.name : zeile.erkannt;
}

} // namespace

namespace {

// One pass of the take-over, inside its transaction; run again from the start when it lost
// against another workstation's.
Uebernahmebilanz uebernimm_einmal(Verbindung& con, const QList<Uebernahmezeile>& zeilen,
                                  const Preisherkunft& herkunft, Belegablage* ablage,
                                  const QStringList& kennungen) {
    // Begun afresh in each pass, so a repeated pass does not count the rows of a lost one.
    Uebernahmebilanz bilanz;
    Schreibtransaktion transaktion(con, Transaktionsart::Serialisierbar);
    ZutatenStore zutaten(con);
    ZuordnungStore gedaechtnis(con);
    // Of rows for one ingredient the last is applied, once, and counted once; the others'
    // assignments are still remembered.
    QHash<qint64, qsizetype> letzte;
    // Ids stand here once each, in order of first appearance, while letzte ends up with the last
    // row's index. Rows for ingredients 7, 3, 7 give ids 7, 3 and letzte 7→2, 3→1: row 0 is only
    // remembered, rows 1 and 2 set prices.
    QList<qint64> ids;
    for (qsizetype i = 0; i < zeilen.size(); ++i)
        if (zeilen[i].zutat_id != NEU) {
            if (!letzte.contains(zeilen[i].zutat_id))
                ids << zeilen[i].zutat_id;
            letzte.insert(zeilen[i].zutat_id, i);
        }
    // Everything is read first and then written without waiting for each answer: on a
    // server a take-over costs a few round trips, not several for each row.
    const QHash<qint64, Zutat> bisher = zutaten.zutaten(ids);
    struct Merken {
        QString name;
        qint64 zutat_id;
        std::optional<double> faktor;
    };
    std::vector<Merken> merken;
    std::vector<Preissetzung> preise;
    QList<QPair<qint64, QString>> lieferanten;
    for (qsizetype i = 0; i < zeilen.size(); ++i) {
        const Uebernahmezeile& zeile = zeilen[i];
        const QString name = zuordnungsname(erkannt_von(zeile));
        if (zeile.zutat_id != NEU && letzte.value(zeile.zutat_id) != i) {
            merken.push_back({name, zeile.zutat_id, zeile.faktor});
            continue;
        }
        // Created at once rather than collected, because the assignment below needs the new id.
        // Rows marked NEU never enter letzte, so each of them creates an ingredient.
        if (zeile.zutat_id == NEU) {
            const qint64 id = zutaten.anlegen(zeile.name, zeile.einheit, zeile.preis,
                                              herkunft.lieferant, herkunft);
            bilanz.neue_zutaten.push_back(id);
            merken.push_back({name, id, zeile.faktor});
            ++bilanz.angelegt;
            continue;
        }
        // An id missing from what was read at the start was deleted meanwhile; this row then
        // writes neither price nor assignment.
        const auto vorher = bisher.constFind(zeile.zutat_id);
        if (vorher == bisher.constEnd()) {
            ++bilanz.uebersprungen;
            continue;
        }
        preise.push_back({zeile.zutat_id, zeile.preis});
        // The ingredients page names the supplier of the price that costs the dishes.
        if (!herkunft.lieferant.isEmpty() && vorher->lieferant != herkunft.lieferant)
            lieferanten.append({zeile.zutat_id, herkunft.lieferant});
        merken.push_back({name, zeile.zutat_id, zeile.faktor});
        ++bilanz.aktualisiert;
        // The 0 holds the place of the history entry, which exists only once the prices are
        // written. A price going from 2.50 to 2.80 is kept as vorher 2.50 and nachher 2.80.
        bilanz.geaendert.push_back(
            {zeile.zutat_id, vorher->preis_pro_einheit, zeile.preis, 0, vorher->lieferant});
    }
    schreibe_preise(con, preise, herkunft);
    zutaten.setze_lieferanten(lieferanten);
    {
        Sammelbetrieb ohne_warten(con);
        for (const Merken& m : merken)
            gedaechtnis.merke(m.name, herkunft.lieferant, m.zutat_id, m.faktor);
        if (!herkunft.lieferant.isEmpty() && !zeilen.isEmpty())
            for (const QString& kennung : kennungen)
                gedaechtnis.merke_kennung(kennung, herkunft.lieferant);
        ohne_warten.beenden();
    }
    QList<qint64> geaenderte;
    for (const Uebernahmebilanz::Preisaenderung& aenderung : bilanz.geaendert)
        geaenderte << aenderung.zutat_id;
    // Has to follow schreibe_preise: read earlier, these would be the entries before this pass,
    // and the undo would take the pass's own entry for a later change.
    const QHash<qint64, qint64> eintraege = zutaten.letzte_preiseintraege(geaenderte);
    for (Uebernahmebilanz::Preisaenderung& aenderung : bilanz.geaendert)
        aenderung.letzter_eintrag = eintraege.value(aenderung.zutat_id);
    // Comes last because the record is made from the finished bilanz, and inside the transaction
    // so that it commits together with the prices.
    if (ablage)
        bilanz.archivuebernahme = ablage->vermerke(con, bilanz);
    transaktion.commit();
    return bilanz;
}

} // namespace

Uebernahmebilanz uebernimm_preise(Verbindung& con, const QList<Uebernahmezeile>& zeilen,
                                  const Preisherkunft& herkunft, Belegablage* ablage,
                                  const QStringList& kennungen) {
    if (zeilen.isEmpty())
        ablage = nullptr;
    // The file is on the disk before the prices it brought can commit.
    if (ablage)
        ablage->lege_ab(con);
    // Only the pass is repeated; the file was laid down once, before the first attempt.
    const Uebernahmebilanz bilanz = mit_wiederholung(
        [&] { return uebernimm_einmal(con, zeilen, herkunft, ablage, kennungen); });
    // Reached only when the pass has returned, that is, after its commit; an exception skips it.
    if (ablage)
        ablage->abschliessen();
    return bilanz;
}

namespace {

Rueckgaengigbilanz mache_einmal_rueckgaengig(Verbindung& con, const Uebernahmebilanz& bilanz) {
    Rueckgaengigbilanz ergebnis;
    Schreibtransaktion transaktion(con, Transaktionsart::Serialisierbar);
    ZutatenStore zutaten(con);
    QList<qint64> ids;
    for (const Uebernahmebilanz::Preisaenderung& aenderung : bilanz.geaendert)
        ids << aenderung.zutat_id;
    const QHash<qint64, Zutat> jetzt = zutaten.zutaten(ids);
    const QHash<qint64, qint64> eintraege = zutaten.letzte_preiseintraege(ids);
    std::vector<Preissetzung> preise;
    QList<QPair<qint64, QString>> lieferanten;
    for (const Uebernahmebilanz::Preisaenderung& aenderung : bilanz.geaendert) {
        const auto z = jetzt.constFind(aenderung.zutat_id);
        // A deleted ingredient has no price to restore; one whose price moved on since
        // would lose that later change.
        if (z == jetzt.constEnd())
            continue;
        // The price alone would not do: changed from 2.80 to 3.00 and back to 2.80 it equals
        // nachher again, but its newest entry is another one. The throw comes before this pass's
        // first write, so one changed price stops the whole undo.
        if (z->preis_pro_einheit != aenderung.nachher ||
            eintraege.value(aenderung.zutat_id) != aenderung.letzter_eintrag)
            throw NichtRueckgaengig("Rückgängig nicht möglich: ein übernommener Preis wurde "
                                    "seitdem geändert.");
        preise.push_back({aenderung.zutat_id, aenderung.vorher});
        lieferanten.append({aenderung.zutat_id, aenderung.lieferant_vorher});
    }
    for (const bool geschrieben :
         schreibe_preise(con, preise, {Preisquelle::Rueckgaengig, {}, {}, {}}))
        ergebnis.zurueckgesetzt += geschrieben ? 1 : 0;
    zutaten.setze_lieferanten(lieferanten);
    for (const qint64 id : bilanz.neue_zutaten) {
        // A new ingredient without a price to be found is passed over, counted neither as removed
        // nor as kept.
        if (!zutaten.preis(id))
            continue;
        if (zutaten.wird_verwendet(id)) {
            ++ergebnis.behalten;
            continue;
        }
        zutaten.entfernen(id);
        ++ergebnis.entfernt;
    }
    if (bilanz.archivuebernahme > 0)
        ArchivStore(con).vermerke_ruecknahme(bilanz.archivuebernahme);
    transaktion.commit();
    return ergebnis;
}

} // namespace

Rueckgaengigbilanz mache_rueckgaengig(Verbindung& con, const Uebernahmebilanz& bilanz) {
    // Each attempt reads prices and entries anew, so a change committed by another workstation
    // between two attempts is still noticed.
    return mit_wiederholung([&] { return mache_einmal_rueckgaengig(con, bilanz); });
}

} // namespace zelvo
