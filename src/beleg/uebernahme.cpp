#include "uebernahme.h"

#include "transaktion.h"
#include "zutaten_store.h"

namespace zelvo {

Uebernahmebilanz uebernimm_preise(SQLite::Database& con, const QList<Uebernahmezeile>& zeilen) {
    Uebernahmebilanz bilanz;
    Schreibtransaktion transaktion(con);
    ZutatenStore zutaten(con);
    for (const Uebernahmezeile& zeile : zeilen) {
        if (zeile.zutat_id == NEU) {
            zutaten.anlegen(zeile.name, zeile.einheit, zeile.preis);
            ++bilanz.angelegt;
        } else if (zutaten.setze_preis(zeile.zutat_id, zeile.preis)) {
            ++bilanz.aktualisiert;
        } else {
            ++bilanz.uebersprungen;
        }
    }
    transaktion.commit();
    return bilanz;
}

} // namespace zelvo
