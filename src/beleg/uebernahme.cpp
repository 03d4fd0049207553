#include "uebernahme.h"

#include "archiv.h"
#include "archiv_store.h"
#include "pruefung.h"
#include "transaktion.h"
#include "zuordnung_store.h"

#include <QHash>

namespace zelvo {

namespace {

const QString& erkannt_von(const Uebernahmezeile& zeile) {
    return zeile.erkannt.isEmpty() ? zeile.name : zeile.erkannt;
}

} // namespace

Uebernahmebilanz uebernimm_preise(Verbindung& con, const QList<Uebernahmezeile>& zeilen,
                                  const Preisherkunft& herkunft, Belegablage* ablage,
                                  const QStringList& kennungen) {
    Uebernahmebilanz bilanz;
    if (zeilen.isEmpty())
        ablage = nullptr;
    // The file is on the disk before the prices it brought can commit.
    if (ablage)
        ablage->lege_ab(con);
    Schreibtransaktion transaktion(con);
    ZutatenStore zutaten(con);
    // The same ingredient may stand in several rows; undo must go back to the price before
    // the first of them.
    QHash<qint64, std::size_t> aenderung_von;
    ZuordnungStore gedaechtnis(con);
    // Of rows for one ingredient the last is applied, once, and counted once; the others'
    // assignments are still remembered.
    QHash<qint64, qsizetype> letzte;
    for (qsizetype i = 0; i < zeilen.size(); ++i)
        if (zeilen[i].zutat_id != NEU)
            letzte.insert(zeilen[i].zutat_id, i);
    for (qsizetype i = 0; i < zeilen.size(); ++i) {
        const Uebernahmezeile& zeile = zeilen[i];
        if (zeile.zutat_id != NEU && letzte.value(zeile.zutat_id) != i) {
            gedaechtnis.merke(zuordnungsname(erkannt_von(zeile)), herkunft.lieferant,
                              zeile.zutat_id, zeile.faktor);
            continue;
        }
        if (zeile.zutat_id == NEU) {
            const qint64 id = zutaten.anlegen(zeile.name, zeile.einheit, zeile.preis,
                                              herkunft.lieferant, herkunft);
            bilanz.neue_zutaten.push_back(id);
            gedaechtnis.merke(zuordnungsname(erkannt_von(zeile)), herkunft.lieferant, id,
                              zeile.faktor);
            ++bilanz.angelegt;
            continue;
        }
        const std::optional<Zutat> bisher = zutaten.zutat(zeile.zutat_id);
        const std::optional<double> vorher =
            bisher ? std::optional<double>(bisher->preis_pro_einheit) : std::nullopt;
        if (!vorher || !zutaten.setze_preis(zeile.zutat_id, zeile.preis, herkunft)) {
            ++bilanz.uebersprungen;
            continue;
        }
        // The ingredients page names the supplier of the price that costs the dishes.
        if (!herkunft.lieferant.isEmpty() && bisher->lieferant != herkunft.lieferant)
            zutaten.aendere(zeile.zutat_id, Zutatenfeld::Lieferant, herkunft.lieferant);
        gedaechtnis.merke(zuordnungsname(erkannt_von(zeile)), herkunft.lieferant, zeile.zutat_id,
                          zeile.faktor);
        ++bilanz.aktualisiert;
        const auto bekannt = aenderung_von.constFind(zeile.zutat_id);
        if (bekannt == aenderung_von.constEnd()) {
            aenderung_von.insert(zeile.zutat_id, bilanz.geaendert.size());
            bilanz.geaendert.push_back(
                {zeile.zutat_id, *vorher, zeile.preis, 0, bisher->lieferant});
        } else {
            bilanz.geaendert[*bekannt].nachher = zeile.preis;
        }
    }
    for (Uebernahmebilanz::Preisaenderung& aenderung : bilanz.geaendert)
        aenderung.letzter_eintrag = zutaten.letzter_preiseintrag(aenderung.zutat_id);
    if (!herkunft.lieferant.isEmpty() && !zeilen.isEmpty())
        for (const QString& kennung : kennungen)
            gedaechtnis.merke_kennung(kennung, herkunft.lieferant);
    if (ablage)
        bilanz.archivuebernahme = ablage->vermerke(con, bilanz);
    transaktion.commit();
    if (ablage)
        ablage->abschliessen();
    return bilanz;
}

Rueckgaengigbilanz mache_rueckgaengig(Verbindung& con, const Uebernahmebilanz& bilanz) {
    Rueckgaengigbilanz ergebnis;
    Schreibtransaktion transaktion(con);
    ZutatenStore zutaten(con);
    for (const Uebernahmebilanz::Preisaenderung& aenderung : bilanz.geaendert) {
        const std::optional<double> jetzt = zutaten.preis(aenderung.zutat_id);
        // A deleted ingredient has no price to restore; one whose price moved on since
        // would lose that later change.
        if (!jetzt)
            continue;
        if (*jetzt != aenderung.nachher ||
            zutaten.letzter_preiseintrag(aenderung.zutat_id) != aenderung.letzter_eintrag)
            throw NichtRueckgaengig("Rückgängig nicht möglich: ein übernommener Preis wurde "
                                    "seitdem geändert.");
    }
    for (const Uebernahmebilanz::Preisaenderung& aenderung : bilanz.geaendert)
        if (zutaten.setze_preis(aenderung.zutat_id, aenderung.vorher,
                                {Preisquelle::Rueckgaengig, {}, {}, {}})) {
            zutaten.aendere(aenderung.zutat_id, Zutatenfeld::Lieferant, aenderung.lieferant_vorher);
            ++ergebnis.zurueckgesetzt;
        }
    for (const qint64 id : bilanz.neue_zutaten) {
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

} // namespace zelvo
