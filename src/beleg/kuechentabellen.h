#pragma once

#include "rezeptur.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

namespace zelvo {
class Verbindung;
}

// The kitchen as a spreadsheet holds it: the table of ingredients ("Zutaten.csv") and the
// table of recipes ("Rezepte.csv") in and out, and the costing of every dish
// ("Kalkulation.csv") out. The column names and number forms are the interchange: what is
// written here reads back as the same kitchen.

namespace zelvo {

struct Tabelle;

// A file as it was read, under the name its messages give it.
struct Tabellendatei {
    QString name;
    QByteArray inhalt;
};

struct Importzusammenfassung {
    int zutaten = 0;
    int neue_zutaten = 0;
    int geaenderte_preise = 0;
    int rezepte = 0;
    int neue_rezepte = 0;

    // "142 Zutaten (17 neu, 9 Preise geändert), 38 Rezepte"
    QString text() const;
};

// An import of one or both tables, every row checked against the kitchen before anything is
// written: all of it or nothing. Which table a file holds its columns tell ("Rezept" for the
// recipes, "Name" for the ingredients), not its name.
class Kuechenimport final {
public:
    // Reads and checks the files against the kitchen as `bestand` holds it.
    Kuechenimport(const Rezepturen& bestand, const QList<Tabellendatei>& dateien);

    bool gueltig() const { return meldungen.isEmpty(); }
    // Every refusal, each naming file, row and field.
    const QStringList& fehler() const { return meldungen; }
    // The first 20 refusals, one a line, then "… und k weitere".
    QString fehlertext() const;
    const Importzusammenfassung& zusammenfassung() const { return summe; }

    // Writes the import in one transaction, checked again against the kitchen as the file
    // holds it then. Throws (German) and writes nothing where it no longer holds, or where
    // the database refuses.
    void ausfuehren(Verbindung& con) const;

    // One row of the ingredients' table, read; `hat_*` says whether its column was there
    // (a missing optional column leaves an ingredient's value as it is).
    struct Zutatenzeile {
        int zeile = 0;
        Zutat zutat;
        bool hat_ausbeute = false, hat_stueckgewicht = false, hat_lieferant = false,
             hat_allergene = false, hat_zusatzstoffe = false;
    };
    struct Rezeptzeilenimport {
        int zeile = 0;
        QString bestandteil; // an ingredient's or a base recipe's name
        double menge = 0;
        QString einheit;
    };
    struct Rezept {
        int zeile = 0;
        GerichtKopf kopf;
        std::vector<Rezeptzeilenimport> zeilen;
    };

private:
    void lies_zutaten(const QString& datei, const Tabelle& tabelle);
    void lies_rezepte(const QString& datei, const Tabelle& tabelle);
    void pruefe(const Rezepturen& bestand);

    void melde(const QString& datei, int zeile, const QString& feld, const QString& text);

    QString zutaten_datei;
    QString rezepte_datei;
    QStringList meldungen;
    Importzusammenfassung summe;
    std::vector<Zutatenzeile> zutaten;
    std::vector<Rezept> rezepte;
};

// The tables as the import reads them, in name order, with a byte-order mark and CR LF as
// German spreadsheets open them directly.
QByteArray zutaten_csv(const std::vector<Zutat>& zutaten);
QByteArray rezepte_csv(const Rezepturen& kueche);
// Every dish (not the base recipes) with its figures, one a row.
QByteArray kalkulation_csv(const Rezepturen& kueche);

} // namespace zelvo
