// The spreadsheet import on arbitrary files, under the sanitizers: it never crashes or
// hangs, every refusal names where it is, at most 20 are shown, and what the CSV writer
// writes the reader reads back field for field.
//
// The input holds the table of ingredients, a NUL byte, and the table of recipes; they are
// checked against a small kitchen with a base recipe, so that names, units and circles of
// the file meet real ones.

#include "kuechentabellen.h"
#include "tabellen_export.h"
#include "tabellen_lesen.h"
#include "zahlen.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace zelvo;

namespace {

[[noreturn]] void fehler(const char* was) {
    std::fprintf(stderr, "%s\n", was);
    std::abort();
}

Rezepturen kleine_kueche() {
    Rezepturen k;
    Zutat mehl;
    mehl.id = 1;
    mehl.name = QStringLiteral("Mehl");
    mehl.einheit = QStringLiteral("kg");
    mehl.preis_pro_einheit = 0.89;
    Zutat ei;
    ei.id = 2;
    ei.name = QStringLiteral("Ei");
    ei.einheit = QStringLiteral("Stück");
    ei.preis_pro_einheit = 0.29;
    ei.stueckgewicht = 0.06;
    k.zutaten = {mehl, ei};
    GerichtKopf teig;
    teig.id = 1;
    teig.name = QStringLiteral("Teig");
    teig.ergibt_menge = 1;
    teig.ergibt_einheit = QStringLiteral("kg");
    GerichtKopf nudeln;
    nudeln.id = 2;
    nudeln.name = QStringLiteral("Nudeln");
    nudeln.verkaufspreis = 9.9;
    k.rezepte = {teig, nudeln};
    Rezeptzeile z1;
    z1.id = 1;
    z1.gericht_id = 1;
    z1.zutat_id = 1;
    z1.menge = 0.5;
    Rezeptzeile z2;
    z2.id = -1;
    z2.gericht_id = 2;
    z2.grundrezept_id = 1;
    z2.menge = 200;
    z2.einheit = QStringLiteral("g");
    k.zeilen = {z1, z2};
    return k;
}

void pruefe_umlauf(const Tabelle& tabelle) {
    QList<QStringList> zeilen{tabelle.spalten};
    for (const Tabelle::Zeile& z : tabelle.zeilen)
        zeilen << z.felder;
    QString meldung;
    const std::optional<Tabelle> wieder = lies_csv(als_csv(zeilen), meldung);
    if (!wieder)
        fehler("what the writer wrote does not read back");
    if (wieder->spalten != tabelle.spalten || wieder->zeilen.size() != tabelle.zeilen.size())
        fehler("the table read back differs in its columns or rows");
    for (qsizetype i = 0; i < tabelle.zeilen.size(); ++i)
        if (wieder->zeilen[i].felder != tabelle.zeilen[i].felder)
            fehler("a row read back differs");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    const QByteArray alles(reinterpret_cast<const char*>(daten), static_cast<qsizetype>(groesse));
    const qsizetype trenner = alles.indexOf('\0');
    const QByteArray zutaten = trenner < 0 ? alles : alles.first(trenner);
    const QByteArray rezepte = trenner < 0 ? QByteArray() : alles.sliced(trenner + 1);

    for (const QByteArray& datei : {zutaten, rezepte}) {
        QString meldung;
        if (const std::optional<Tabelle> tabelle = lies_csv(datei, meldung)) {
            for (const Tabelle::Zeile& z : tabelle->zeilen) {
                if (z.felder.size() < tabelle->spalten.size())
                    fehler("a row has fewer fields than the table has columns");
                for (const QString& feld : z.felder)
                    if (const std::optional<double> zahl = lies_tabellenzahl(feld);
                        zahl && (!std::isfinite(*zahl) || *zahl < 0))
                        fehler("a table number is negative or not finite");
            }
            // Rows of spaces alone are dropped on reading: the writer's round trip holds for
            // what the reader gave.
            pruefe_umlauf(*tabelle);
        } else if (meldung.isEmpty()) {
            fehler("a refused file without a reason");
        }
    }

    QList<Tabellendatei> dateien{{QStringLiteral("Zutaten.csv"), zutaten}};
    if (trenner >= 0)
        dateien.append({QStringLiteral("Rezepte.csv"), rezepte});
    const Kuechenimport import(kleine_kueche(), dateien);
    if (import.gueltig() != import.fehler().isEmpty())
        fehler("valid and refused at once");
    for (const QString& f : import.fehler())
        if (!f.startsWith(QStringLiteral("Zutaten.csv")) && !f.startsWith(QStringLiteral("Rezepte.csv")))
            fehler("a refusal that names no file");
    if (import.fehlertext().count(u'\n') > 20)
        fehler("more than 20 refusals shown");
    return 0;
}
