#pragma once

#include "zutaten_store.h"

#include <QList>
#include <QString>
#include <optional>
#include <stdexcept>
#include <vector>

namespace zelvo {
class Verbindung;
}

namespace zelvo {

// Item data of the first entry of every ingredient chooser, and the ingredient of a
// take-over row that creates one. Row ids of zutat are positive, so this never names one.
inline constexpr int NEU = -1;

class Belegablage;

// One checked row of an invoice as the user leaves it.
struct Uebernahmezeile {
    qint64 zutat_id = NEU;
    QString name;    // a new ingredient's name
    QString einheit; // its unit
    double preis = 0;
    // What the assignment is remembered under: the article number's key or the name as
    // the document gave it (see zuordnungsschluessel); the same as `name` where empty.
    QString erkannt;
    // What one pack of the document's unit held in the ingredient's unit, where the row
    // converted its price by it; remembered with the assignment.
    std::optional<double> faktor;
};

// What one take-over did, with what undoing it needs.
struct Uebernahmebilanz {
    int aktualisiert = 0;
    int angelegt = 0;
    // Rows whose ingredient was deleted since the rows were built.
    int uebersprungen = 0;

    // One per ingredient whose price the pass wrote: the price before the pass first
    // touched it, the price it left, and the newest history entry after the pass.
    struct Preisaenderung {
        qint64 zutat_id = 0;
        double vorher = 0;
        double nachher = 0;
        qint64 letzter_eintrag = 0;
        // Its supplier before the pass, which made the document's the supplier of its price.
        QString lieferant_vorher;
    };
    std::vector<Preisaenderung> geaendert;
    std::vector<qint64> neue_zutaten;
    // The take-over as the archive of documents records it; 0 where none was kept.
    qint64 archivuebernahme = 0;
};

// Takes the rows over in one write transaction: each updates its ingredient's price or
// creates a new ingredient (with the document's supplier), and the assignment of the row's
// name is remembered for the next document. Of several rows for one ingredient only the
// last one's price is written and counted. A failing statement throws and leaves nothing
// of the pass. With `ablage`, the document is kept: its file written and synced before the
// transaction, its record written in it; a pass that fails leaves no file behind. Without
// rows nothing is kept. The document's VAT numbers and IBANs (`kennungen`) are remembered
// as its supplier's.
Uebernahmebilanz uebernimm_preise(Verbindung& con, const QList<Uebernahmezeile>& zeilen,
                                  const Preisherkunft& herkunft = {Preisquelle::Beleg, {}, {}, {}},
                                  Belegablage* ablage = nullptr, const QStringList& kennungen = {});

struct Rueckgaengigbilanz {
    int zurueckgesetzt = 0;
    int entfernt = 0;
    // New ingredients that stay because a recipe line uses them meanwhile.
    int behalten = 0;
};

// Refusal to undo: a price of the pass has changed since. The message says which.
class NichtRueckgaengig final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Undoes a take-over in one write transaction: every price it changed goes back to its
// value before (with a history entry "rückgängig"), and the ingredients it created are
// removed unless a recipe line uses them; the kept document stays, its take-over marked as
// undone. Throws NichtRueckgaengig, changing nothing, when
// one of those prices has changed since; a failing statement throws and changes nothing.
Rueckgaengigbilanz mache_rueckgaengig(Verbindung& con, const Uebernahmebilanz& bilanz);

} // namespace zelvo
