#pragma once

#include <QList>
#include <QString>

namespace SQLite {
class Database;
}

namespace zelvo {

// Item data of the first entry of every ingredient chooser, and the ingredient of a
// take-over row that creates one. Row ids of zutat are positive, so this never names one.
inline constexpr int NEU = -1;

// One checked row of an invoice as the user leaves it.
struct Uebernahmezeile {
    qint64 zutat_id = NEU;
    QString name;    // the name of a new ingredient
    QString einheit; // its unit
    double preis = 0;
};

struct Uebernahmebilanz {
    int aktualisiert = 0;
    int angelegt = 0;
    // Rows whose ingredient was deleted since the rows were built.
    int uebersprungen = 0;
};

// Takes the rows over in one write transaction: each updates its ingredient's price or
// creates a new ingredient. A failing statement throws and leaves nothing of the pass.
Uebernahmebilanz uebernimm_preise(SQLite::Database& con, const QList<Uebernahmezeile>& zeilen);

} // namespace zelvo
