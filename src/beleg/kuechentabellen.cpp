/*
 * Imports ingredients and recipes from CSV tables into the kitchen and writes the kitchen out as
 * CSV again. The constructor tells the tables apart by their columns, the two readers turn rows
 * into `zutaten` and `rezepte`, and pruefe holds these against the kitchen as it will be after the
 * import. Problems gather in `meldungen`, so that one run reports many of them. ausfuehren repeats
 * pruefe inside a write transaction, then stores ingredients, recipe heads and recipe lines in
 * that order, as the lines need the ids of the other two.
 */
#include "kuechentabellen.h"

#include "calc.h"
#include "einheiten.h"
#include "gerichte_store.h"
#include "kennzeichnung.h"
#include "tabellen_export.h"
#include "tabellen_lesen.h"
#include "text.h"
#include "transaktion.h"
#include "zahlen.h"
#include "zutaten_store.h"

#include <QHash>
#include <algorithm>
#include <stdexcept>

namespace zelvo {

namespace {

// Caps what fehlertext shows, not what is collected: with 23 messages it gives 20 of them and "…
// und 3 weitere".
constexpr int HOECHSTENS_GEZEIGT = 20;

const QString GERICHT = QStringLiteral("Gericht");
const QString GRUNDREZEPT = QStringLiteral("Grundrezept");

// Names are matched ignoring case and surrounding spaces.
QString schluessel(const QString& name) {
    // The result serves as a hash key and for comparing; messages and stored records use the name
    // as written.
    return getrimmt(name).toCaseFolded();
}

QString in_zeichen(const QString& text) {
    return QStringLiteral("„") + text + QStringLiteral("“");
}

// A positive amount and a unit a base recipe yields: "1,2 l", "12 Portionen", "500 g".
// Grams and millilitres are counted in kg and l, as a batch is.
std::optional<std::pair<double, QString>> lies_ergibt(const QString& text) {
    // The leading run of digits, commas and points is the number, the rest is the unit: "1,2 l"
    // splits into "1,2" and "l", and "500g" works without a space.
    const QString t = getrimmt(text);
    qsizetype ende = 0;
    while (ende < t.size() && (t.at(ende).isDigit() || t.at(ende) == u',' || t.at(ende) == u'.'))
        ++ende;
    const std::optional<double> menge = lies_tabellenzahl(QStringView(t).first(ende));
    // Written as !(x > 0) so that a NaN is refused along with zero and negatives. The upper limit
    // applies to the number as typed, before grams or millilitres are divided.
    if (!menge || !(*menge > 0) || *menge > HOECHSTER_WERT)
        return std::nullopt;
    const QString wort = getrimmt(t.sliced(ende));
    // Both forms are stored as the singular, so that one spelling stands for the unit; ergibt_feld
    // restores the plural for the export.
    if (gleiche_einheit(wort, u"Portionen") || gleiche_einheit(wort, u"Portion"))
        return std::pair{*menge, QStringLiteral("Portion")};
    if (gleiche_einheit(wort, u"kg") || gleiche_einheit(wort, u"l"))
        return std::pair{*menge, wort.toLower()};
    // "500 g" becomes 0.5 kg here, and "250 ml" becomes 0.25 l below.
    if (gleiche_einheit(wort, u"g"))
        return std::pair{*menge / 1000, QStringLiteral("kg")};
    if (gleiche_einheit(wort, u"ml"))
        return std::pair{*menge / 1000, QStringLiteral("l")};
    // Another unit, or a number without one, is no yield; lies_rezepte turns the empty result into
    // a message.
    return std::nullopt;
}

// The counterpart of lies_ergibt: 12 of "Portion" is written "12 Portionen", 1 is written "1
// Portion", and both read back as the same yield.
QString ergibt_feld(const GerichtKopf& kopf) {
    QString einheit = kopf.ergibt_einheit;
    if (gleiche_einheit(einheit, u"Portion"))
        einheit = kopf.ergibt_menge == 1 ? QStringLiteral("Portion") : QStringLiteral("Portionen");
    return zahl_mit_komma(kopf.ergibt_menge) + QLatin1Char(' ') + einheit;
}

// Gives back the table's own spelling rather than the typed one, so that stored lines do not
// differ in how they write a unit.
std::optional<QString> zeileneinheit(const QString& text) {
    for (const QString& e : ZEILENEINHEITEN)
        if (gleiche_einheit(e, text))
            return e;
    return std::nullopt;
}

// dezimaltext sets a decimal point; it is swapped for the comma of German tables, "12.50" becoming
// "12,50".
QString feste_stellen(double wert, int stellen) {
    return QString::fromStdString(dezimaltext(wert, stellen)).replace(u'.', u',');
}

// What the kitchen will hold once the import is written, by name: the ingredients and base
// recipes a line may name, with what converting into them needs.
struct Ziel {
    // Where set, pruefe records a line naming this target as an edge for the circle search; an
    // ingredient cannot close a circle.
    bool grundrezept = false;
    qint64 id = 0; // in the kitchen, or a stand-in for one the import makes
    // The unit a line has to convert into: the ingredient's own unit, or the one a base recipe's
    // yield is counted in.
    QString einheit;
    // Weight of one piece in kg, needed to convert between pieces and weight; base recipes are
    // entered with 0.
    double stueckgewicht = 0;
};

} // namespace

QString Importzusammenfassung::text() const {
    return QStringLiteral("%1 Zutaten (%2 neu, %3 Preise geändert), %4 Rezepte")
        .arg(zutaten)
        .arg(neue_zutaten)
        .arg(geaenderte_preise)
        .arg(rezepte);
}

void Kuechenimport::melde(const QString& datei, int zeile, const QString& feld,
                          const QString& text) {
    QString ort = datei;
    if (zeile > 0)
        ort += QStringLiteral(", Zeile %1").arg(zeile);
    if (!feld.isEmpty())
        ort += QStringLiteral(", ") + feld;
    meldungen << ort + QStringLiteral(": ") + text;
}

QString Kuechenimport::fehlertext() const {
    QStringList gezeigt = meldungen.mid(0, HOECHSTENS_GEZEIGT);
    if (meldungen.size() > HOECHSTENS_GEZEIGT)
        gezeigt << QStringLiteral("… und %1 weitere").arg(meldungen.size() - HOECHSTENS_GEZEIGT);
    return gezeigt.join(QLatin1Char('\n'));
}

// Reads both kinds of table before checking anything against `bestand`, so the order of the files
// does not matter. A table that is unreadable, of unknown kind or the second of its kind is
// reported and passed over, and the others are still read.
Kuechenimport::Kuechenimport(const Rezepturen& bestand, const QList<Tabellendatei>& dateien) {
    for (const Tabellendatei& datei : dateien) {
        QString fehler;
        const std::optional<Tabelle> tabelle = lies_csv(datei.inhalt, fehler);
        if (!tabelle) {
            melde(datei.name, 0, {}, fehler);
            continue;
        }
        // Asked before "Name", so a table with both columns counts as recipes. This test also lets
        // lies_rezepte dereference that column without checking it again.
        if (tabelle->spalte(QStringLiteral("Rezept"))) {
            if (!rezepte_datei.isEmpty()) {
                melde(datei.name, 0, {},
                      QStringLiteral("Die Rezepte stehen schon in %1.").arg(rezepte_datei));
                continue;
            }
            rezepte_datei = datei.name;
            lies_rezepte(datei.name, *tabelle);
        } else if (tabelle->spalte(QStringLiteral("Name"))) {
            if (!zutaten_datei.isEmpty()) {
                melde(datei.name, 0, {},
                      QStringLiteral("Die Zutaten stehen schon in %1.").arg(zutaten_datei));
                continue;
            }
            zutaten_datei = datei.name;
            lies_zutaten(datei.name, *tabelle);
        } else {
            melde(datei.name, 0, {},
                  QStringLiteral("Weder Zutaten noch Rezepte: Es fehlt die Spalte „Name“ "
                                 "(Zutaten) oder „Rezept“ (Rezepte)."));
        }
    }
    // pruefe relies on fully read rows with names present and not repeated; running it on refused
    // rows would add messages that merely follow from earlier ones.
    if (gueltig())
        pruefe(bestand);
}

// Turns each row into a Zutatenzeile, noting beside the values which optional columns the table
// has. A row with errors is kept as well, so that its other cells are checked in the same run.
void Kuechenimport::lies_zutaten(const QString& datei, const Tabelle& tabelle) {
    bool vollstaendig = true;
    for (const QString& pflicht :
         {QStringLiteral("Name"), QStringLiteral("Einheit"), QStringLiteral("Preis")})
        if (!tabelle.spalte(pflicht)) {
            melde(datei, 1, {}, QStringLiteral("Die Spalte %1 fehlt.").arg(in_zeichen(pflicht)));
            vollstaendig = false;
        }
    if (!vollstaendig)
        return;
    const int name = *tabelle.spalte(QStringLiteral("Name"));
    const int einheit = *tabelle.spalte(QStringLiteral("Einheit"));
    const int preis = *tabelle.spalte(QStringLiteral("Preis"));
    // For these columns a missing column and an empty cell differ: without the column an existing
    // ingredient keeps its value, while an empty cell in a present column counts as the file's
    // statement.
    const std::optional<int> ausbeute = tabelle.spalte(QStringLiteral("Ausbeute"));
    const std::optional<int> stueckgewicht = tabelle.spalte(QStringLiteral("Stückgewicht"));
    const std::optional<int> lieferant = tabelle.spalte(QStringLiteral("Lieferant"));
    const std::optional<int> allergene = tabelle.spalte(QStringLiteral("Allergene"));
    const std::optional<int> zusatzstoffe = tabelle.spalte(QStringLiteral("Zusatzstoffe"));

    QHash<QString, int> erste_zeile;
    for (const Tabelle::Zeile& z : tabelle.zeilen) {
        // value() gives an empty text past the end of the list, so a row shorter than the header
        // reads as having empty cells.
        const auto feld = [&](int spalte) { return getrimmt(z.felder.value(spalte)); };
        const auto zahl = [&](int spalte, const QString& titel) -> std::optional<double> {
            const std::optional<double> wert = lies_tabellenzahl(feld(spalte));
            if (!wert)
                melde(datei, z.nummer, titel,
                      QStringLiteral("%1 ist keine Zahl.").arg(in_zeichen(feld(spalte))));
            return wert;
        };
        Zutatenzeile zeile;
        zeile.zeile = z.nummer;
        zeile.zutat.name = feld(name);
        if (zeile.zutat.name.isEmpty()) {
            melde(datei, z.nummer, QStringLiteral("Name"), QStringLiteral("Der Name fehlt."));
        } else if (const auto doppelt = erste_zeile.constFind(schluessel(zeile.zutat.name));
                   doppelt != erste_zeile.constEnd()) {
            melde(datei, z.nummer, QStringLiteral("Name"),
                  QStringLiteral("%1 steht schon in Zeile %2.")
                      .arg(in_zeichen(zeile.zutat.name))
                      .arg(*doppelt));
        } else {
            // Holds the first row of a name, so a third occurrence is also reported against the
            // first and not the second.
            erste_zeile.insert(schluessel(zeile.zutat.name), z.nummer);
        }
        zeile.zutat.einheit = feld(einheit);
        if (zeile.zutat.einheit.isEmpty())
            melde(datei, z.nummer, QStringLiteral("Einheit"), QStringLiteral("Die Einheit fehlt."));
        // A number of its range, or a refusal saying which rule it breaks.
        const auto wert = [&](int spalte, const QString& titel, bool (*gueltig)(double),
                              const QString& regel) -> std::optional<double> {
            // A number out of range is returned too; what holds the row back is the message, not
            // an empty result.
            const std::optional<double> w = zahl(spalte, titel);
            if (w && !gueltig(*w))
                melde(datei, z.nummer, titel, regel);
            return w;
        };
        // An empty cell is tested first to be told apart from one that holds something other than
        // a number.
        if (feld(preis).isEmpty())
            melde(datei, z.nummer, QStringLiteral("Preis"), QStringLiteral("Der Preis fehlt."));
        else if (const auto p = wert(preis, QStringLiteral("Preis"), ist_gueltiger_preis,
                                     QStringLiteral("Ein Preis liegt zwischen 0 und 1.000.000 €.")))
            zeile.zutat.preis_pro_einheit = *p;
        // The assignment inside the condition is intended: the flag records the column even where
        // the cell is empty. It also stands first so that `*ausbeute` is reached only when the
        // column exists. An empty cell leaves the default of Zutat in place.
        if ((zeile.hat_ausbeute = ausbeute.has_value()) && !feld(*ausbeute).isEmpty())
            if (const auto a = wert(*ausbeute, QStringLiteral("Ausbeute"), ausbeute_gueltig,
                                    QStringLiteral("Die Ausbeute liegt über 0 und höchstens bei "
                                                   "100 %.")))
                zeile.zutat.ausbeute = *a;
        // Same pattern as the yield above. The lambda has to stay without captures, because `wert`
        // takes a plain function pointer.
        if ((zeile.hat_stueckgewicht = stueckgewicht.has_value()) &&
            !feld(*stueckgewicht).isEmpty())
            if (const auto g = wert(
                    *stueckgewicht, QStringLiteral("Stückgewicht"),
                    [](double kg) { return kg > 0 && kg <= HOECHSTER_WERT; },
                    QStringLiteral("Ein Stückgewicht ist größer als 0 kg.")))
                zeile.zutat.stueckgewicht = *g;
        // Copied without a test for emptiness, so an empty cell clears the supplier of an existing
        // ingredient.
        if ((zeile.hat_lieferant = lieferant.has_value()))
            zeile.zutat.lieferant = feld(*lieferant);
        // The cell goes to the reader even when it is empty; a result without a value means a text
        // it does not accept, and the message then quotes the cell.
        if ((zeile.hat_allergene = allergene.has_value())) {
            if (const std::optional<quint16> a = lies_allergene(feld(*allergene)))
                zeile.zutat.kennzeichen.allergene = *a;
            else
                melde(datei, z.nummer, QStringLiteral("Allergene"),
                      QStringLiteral("%1: Allergene sind die Buchstaben A, B, C, D, E, F, G, H, "
                                     "L, M, N, O, P und R.")
                          .arg(in_zeichen(feld(*allergene))));
        }
        if ((zeile.hat_zusatzstoffe = zusatzstoffe.has_value())) {
            if (const std::optional<quint16> n = lies_zusatzstoffe(feld(*zusatzstoffe)))
                zeile.zutat.kennzeichen.zusatzstoffe = *n;
            else
                melde(datei, z.nummer, QStringLiteral("Zusatzstoffe"),
                      QStringLiteral("%1: Zusatzstoffe sind die Nummern 1 bis 12.")
                          .arg(in_zeichen(feld(*zusatzstoffe))));
        }
        zutaten.push_back(std::move(zeile));
    }
}

// Folds consecutive rows into one Rezept: the first row of a name gives head and line, the
// following ones just a line, and whatever their head columns say is not read. The caller must
// have made sure that the column "Rezept" exists.
void Kuechenimport::lies_rezepte(const QString& datei, const Tabelle& tabelle) {
    const int rezept = *tabelle.spalte(QStringLiteral("Rezept"));
    const std::optional<int> art = tabelle.spalte(QStringLiteral("Art"));
    const std::optional<int> ergibt = tabelle.spalte(QStringLiteral("Ergibt"));
    const std::optional<int> verkaufspreis = tabelle.spalte(QStringLiteral("Verkaufspreis"));
    const std::optional<int> mwst = tabelle.spalte(QStringLiteral("MwSt"));
    const std::optional<int> bestandteil = tabelle.spalte(QStringLiteral("Zutat"));
    const std::optional<int> menge = tabelle.spalte(QStringLiteral("Menge"));
    const std::optional<int> einheit = tabelle.spalte(QStringLiteral("Einheit"));

    QHash<QString, int> erste_zeile;
    for (const Tabelle::Zeile& z : tabelle.zeilen) {
        // Takes an optional so that a missing column reads like an empty cell. A table without
        // "Menge" is therefore reported row by row as "Die Menge fehlt."
        const auto feld = [&](std::optional<int> spalte) {
            return spalte ? getrimmt(z.felder.value(*spalte)) : QString();
        };
        const QString name = feld(rezept);
        if (name.isEmpty()) {
            melde(datei, z.nummer, QStringLiteral("Rezept"),
                  QStringLiteral("Der Name des Rezepts fehlt."));
            // Without a name the row cannot be assigned to a recipe, so its other cells are not
            // looked at.
            continue;
        }
        // A recipe's rows follow each other; its first row carries its head.
        const bool neu =
            rezepte.empty() || schluessel(rezepte.back().kopf.name) != schluessel(name);
        // With rows named A, A, B, A the fourth differs from the recipe before it and counts as
        // new, yet A is already in `erste_zeile`, so it is refused instead of starting a second A.
        // The key is the name without the kind, so one file cannot hold a dish and a base recipe
        // of the same name.
        if (neu) {
            if (const auto doppelt = erste_zeile.constFind(schluessel(name));
                doppelt != erste_zeile.constEnd()) {
                melde(datei, z.nummer, QStringLiteral("Rezept"),
                      QStringLiteral("%1 steht schon ab Zeile %2; die Zeilen eines Rezepts "
                                     "folgen aufeinander.")
                          .arg(in_zeichen(name))
                          .arg(*doppelt));
                continue;
            }
            erste_zeile.insert(schluessel(name), z.nummer);
            Rezept r;
            r.zeile = z.nummer;
            r.kopf.name = name;
            const QString art_text = feld(art);
            // An empty "Art" means a dish, and so does an unknown word once it has been reported.
            const bool grundrezept = art_text.compare(GRUNDREZEPT, Qt::CaseInsensitive) == 0;
            if (!art_text.isEmpty() && !grundrezept &&
                art_text.compare(GERICHT, Qt::CaseInsensitive) != 0)
                melde(datei, z.nummer, QStringLiteral("Art"),
                      QStringLiteral("%1: Die Art ist „Gericht“ oder „Grundrezept“.")
                          .arg(in_zeichen(art_text)));
            const QString ergibt_text = feld(ergibt);
            if (grundrezept) {
                if (ergibt_text.isEmpty()) {
                    melde(datei, z.nummer, QStringLiteral("Ergibt"),
                          QStringLiteral("Ein Grundrezept sagt, was es ergibt, etwa „1,2 l“, "
                                         "„2,5 kg“ oder „12 Portionen“."));
                } else if (const auto e = lies_ergibt(ergibt_text)) {
                    // The yield is what sets the head of a base recipe apart from that of a dish;
                    // no other field filled here tells kopf.ist_grundrezept() the kind.
                    r.kopf.ergibt_menge = e->first;
                    r.kopf.ergibt_einheit = e->second;
                } else {
                    melde(datei, z.nummer, QStringLiteral("Ergibt"),
                          QStringLiteral("%1: Ein Grundrezept ergibt eine Menge über 0 in kg, "
                                         "l oder Portionen, etwa „1,2 l“.")
                              .arg(in_zeichen(ergibt_text)));
                }
                if (!feld(verkaufspreis).isEmpty())
                    melde(datei, z.nummer, QStringLiteral("Verkaufspreis"),
                          QStringLiteral("Ein Grundrezept hat keinen Verkaufspreis."));
            } else {
                if (!ergibt_text.isEmpty())
                    melde(datei, z.nummer, QStringLiteral("Ergibt"),
                          QStringLiteral("Nur ein Grundrezept ergibt eine Menge; die Art ist "
                                         "dann „Grundrezept“."));
                // An empty price is allowed for a dish and leaves the head's default.
                const QString preis = feld(verkaufspreis);
                if (!preis.isEmpty()) {
                    const std::optional<double> p = lies_tabellenzahl(preis);
                    if (!p)
                        melde(datei, z.nummer, QStringLiteral("Verkaufspreis"),
                              QStringLiteral("%1 ist keine Zahl.").arg(in_zeichen(preis)));
                    else if (!ist_gueltiger_preis(*p))
                        melde(datei, z.nummer, QStringLiteral("Verkaufspreis"),
                              QStringLiteral("Ein Preis liegt zwischen 0 und 1.000.000 €."));
                    else
                        r.kopf.verkaufspreis = *p;
                }
                const QString satz = feld(mwst);
                // Compared as text, so "19" passes while "19 %" and "7,0" are refused; an empty
                // cell keeps the default rate of the head.
                if (satz == QLatin1String("7") || satz == QLatin1String("19"))
                    r.kopf.mwst_satz = satz.toInt();
                else if (!satz.isEmpty())
                    melde(datei, z.nummer, QStringLiteral("MwSt"),
                          QStringLiteral("%1: Die MwSt ist 7 oder 19.").arg(in_zeichen(satz)));
            }
            // Stored even when the head was refused, so that the rows below attach to it and are
            // checked too.
            rezepte.push_back(std::move(r));
        }
        // The list cannot be empty here: either a recipe was just added, or the row belongs to the
        // one before. The reference holds for this row only, as a later push_back may move the
        // elements.
        Rezept& r = rezepte.back();
        const QString was = feld(bestandteil);
        const QString wie_viel = feld(menge);
        const QString einheit_text = feld(einheit);
        if (was.isEmpty() && wie_viel.isEmpty() && einheit_text.isEmpty())
            continue; // a head without a line
        Rezeptzeilenimport zeile;
        zeile.zeile = z.nummer;
        zeile.bestandteil = was;
        if (was.isEmpty())
            melde(datei, z.nummer, QStringLiteral("Zutat"), QStringLiteral("Die Zutat fehlt."));
        const std::optional<double> m = lies_tabellenzahl(wie_viel);
        // Asked before the number, so that an empty cell is called missing and not "keine Zahl".
        if (wie_viel.isEmpty())
            melde(datei, z.nummer, QStringLiteral("Menge"), QStringLiteral("Die Menge fehlt."));
        else if (!m)
            melde(datei, z.nummer, QStringLiteral("Menge"),
                  QStringLiteral("%1 ist keine Zahl.").arg(in_zeichen(wie_viel)));
        else if (!(*m > 0) || *m > HOECHSTER_WERT)
            melde(datei, z.nummer, QStringLiteral("Menge"),
                  QStringLiteral("Eine Menge ist größer als 0."));
        else
            zeile.menge = *m;
        if (const std::optional<QString> e = zeileneinheit(einheit_text))
            zeile.einheit = *e;
        else
            melde(datei, z.nummer, QStringLiteral("Einheit"),
                  QStringLiteral("%1: Eine Zeile ist in g, kg, ml, l, Stück oder Portion, oder "
                                 "leer für die Einheit der Zutat.")
                      .arg(in_zeichen(einheit_text)));
        r.zeilen.push_back(std::move(zeile));
    }
}

// Works out the kitchen as it would be after the import and tests the file's lines against that,
// in three steps: targets by name, units, circles. It writes nothing to the database, just
// messages and the counts in `summe`, which grow with a second run on the same object.
void Kuechenimport::pruefe(const Rezepturen& bestand) {
    // What a line may name, by name: the kitchen's ingredients with the file's over them,
    // and the base recipes likewise.
    QHash<QString, Ziel> zutat_ziele;
    QHash<QString, Ziel> grundrezept_ziele;
    // The kitchen may hold several ingredients under one key; the hashes beside this one keep a
    // single entry, so the count is what reveals the ambiguity.
    QHash<QString, int> anzahl_zutaten;
    QHash<QString, const Zutat*> bestehende_zutat;
    for (const Zutat& z : bestand.zutaten) {
        const QString k = schluessel(z.name);
        ++anzahl_zutaten[k];
        // Points into `bestand`, which has to outlive the hash.
        bestehende_zutat.insert(k, &z);
        zutat_ziele.insert(k, {false, z.id, z.einheit, z.stueckgewicht});
    }
    qint64 stellvertreter = 0; // ids for what the import makes, below every real one
    summe.zutaten = static_cast<int>(zutaten.size());
    for (const Zutatenzeile& zeile : zutaten) {
        const QString k = schluessel(zeile.zutat.name);
        if (anzahl_zutaten.value(k) > 1)
            melde(zutaten_datei, zeile.zeile, QStringLiteral("Name"),
                  QStringLiteral("In der Küche heißen %1 Zutaten %2; welche gemeint ist, ist "
                                 "nicht zu sagen.")
                      .arg(anzahl_zutaten.value(k))
                      .arg(in_zeichen(zeile.zutat.name)));
        // Prices are compared as numbers, so "2,50" in the file against a stored 2.5 counts as no
        // change.
        const Zutat* bisher = bestehende_zutat.value(k);
        if (!bisher)
            ++summe.neue_zutaten;
        else if (bisher->preis_pro_einheit != zeile.zutat.preis_pro_einheit)
            ++summe.geaenderte_preise;
        // Replaces the kitchen's entry, so lines are tested against the unit the file gives. The
        // piece weight stays the kitchen's where the file has no such column, the same choice
        // ausfuehren makes when writing. New entries get -1, -2 and so on.
        zutat_ziele.insert(k, {false, bisher ? bisher->id : --stellvertreter, zeile.zutat.einheit,
                               zeile.hat_stueckgewicht || !bisher ? zeile.zutat.stueckgewicht
                                                                  : bisher->stueckgewicht});
    }

    // The recipes: the kitchen's, with those of the file's name and kind replaced.
    QHash<QString, const GerichtKopf*> bestehendes_rezept;
    QHash<QString, int> anzahl_rezepte;
    for (const GerichtKopf& kopf : bestand.rezepte) {
        // The kind is part of the key: the base recipe "Jus" becomes "jusG" and the dish "Jus"
        // becomes "jusD", so one does not replace the other. ausfuehren forms its key the same
        // way, and the two have to stay alike.
        const QString k = schluessel(kopf.name) + (kopf.ist_grundrezept() ? u'G' : u'D');
        ++anzahl_rezepte[k];
        bestehendes_rezept.insert(k, &kopf);
    }
    Rezepturen danach; // what tells a circle: the heads and the lines of base recipes
    // Ids of the kitchen's recipes that the file redefines; their old heads and lines must not
    // enter `danach`.
    QSet<qint64> ersetzt;
    summe.rezepte = static_cast<int>(rezepte.size());
    for (const Rezept& r : rezepte) {
        const QString k = schluessel(r.kopf.name) + (r.kopf.ist_grundrezept() ? u'G' : u'D');
        if (anzahl_rezepte.value(k) > 1)
            melde(rezepte_datei, r.zeile, QStringLiteral("Rezept"),
                  QStringLiteral("In der Küche heißen %1 Rezepte %2; welches gemeint ist, ist "
                                 "nicht zu sagen.")
                      .arg(anzahl_rezepte.value(k))
                      .arg(in_zeichen(r.kopf.name)));
        const GerichtKopf* bisher = bestehendes_rezept.value(k);
        if (!bisher)
            ++summe.neue_rezepte;
        GerichtKopf kopf = r.kopf;
        // A replaced recipe keeps its id, so the kitchen's other recipes that use it still point
        // to it in the circle search.
        kopf.id = bisher ? bisher->id : --stellvertreter;
        if (bisher)
            ersetzt.insert(bisher->id);
        // The file's heads go in first and in file order, so danach.rezepte[i] belongs to
        // rezepte[i]; the loop over the lines below depends on it.
        danach.rezepte.push_back(kopf);
        if (kopf.ist_grundrezept())
            grundrezept_ziele.insert(schluessel(kopf.name),
                                     {true, kopf.id, kopf.ergibt_einheit, 0});
    }
    for (const GerichtKopf& kopf : bestand.rezepte) {
        if (ersetzt.contains(kopf.id))
            continue;
        danach.rezepte.push_back(kopf);
        if (kopf.ist_grundrezept() && !grundrezept_ziele.contains(schluessel(kopf.name)))
            grundrezept_ziele.insert(schluessel(kopf.name),
                                     {true, kopf.id, kopf.ergibt_einheit, 0});
    }
    // Lines naming ingredients are left out, as they cannot be part of a circle.
    for (const Rezeptzeile& z : bestand.zeilen)
        if (z.nutzt_grundrezept() && !ersetzt.contains(z.gericht_id))
            danach.zeilen.push_back(z);

    // Every line names one thing the kitchen will have, in a unit that converts into it.
    for (std::size_t i = 0; i < rezepte.size(); ++i) {
        const qint64 id = danach.rezepte[i].id;
        for (const Rezeptzeilenimport& zeile : rezepte[i].zeilen) {
            if (zeile.bestandteil.isEmpty())
                continue;
            const QString k = schluessel(zeile.bestandteil);
            const auto zutat = zutat_ziele.constFind(k);
            const auto grundrezept = grundrezept_ziele.constFind(k);
            const bool ist_zutat = zutat != zutat_ziele.constEnd();
            const bool ist_grundrezept = grundrezept != grundrezept_ziele.constEnd();
            // Equal means both or neither, and each is refused: a line has to name exactly one
            // thing.
            if (ist_zutat == ist_grundrezept) {
                melde(rezepte_datei, zeile.zeile, QStringLiteral("Zutat"),
                      ist_zutat ? QStringLiteral("%1 ist eine Zutat und ein Grundrezept zugleich; "
                                                 "bitte eines umbenennen.")
                                      .arg(in_zeichen(zeile.bestandteil))
                                : QStringLiteral("%1 ist weder eine Zutat noch ein Grundrezept.")
                                      .arg(in_zeichen(zeile.bestandteil)));
                continue;
            }
            const Ziel& ziel = ist_zutat ? *zutat : *grundrezept;
            // Converts an amount of 1 purely as a probe: whether "g" goes into "kg" does not
            // depend on how much it is, and the result itself is dropped.
            const Umrechnung um = rechne_um(1, zeile.einheit, ziel.einheit, ziel.stueckgewicht);
            if (!um.menge)
                melde(rezepte_datei, zeile.zeile, QStringLiteral("Einheit"),
                      in_zeichen(zeile.bestandteil) + QStringLiteral(": ") + um.grund);
            // An edge from this recipe to the base recipe it uses; the search needs the two ids
            // and no amount.
            if (ziel.grundrezept) {
                Rezeptzeile kante;
                kante.gericht_id = id;
                kante.grundrezept_id = ziel.id;
                danach.zeilen.push_back(kante);
            }
        }
    }
    // Refused lines may have left no edge, so the circle search waits until the names and units
    // are in order.
    if (!gueltig())
        return;
    // `weg` names the recipes along the circle, each one using the next; empty means there is
    // none.
    const QStringList weg = Rezeptbuch(std::move(danach)).ein_kreis();
    if (weg.isEmpty())
        return;
    // The circle is told at the first of the file's lines on it.
    int zeile_im_kreis = 0;
    // For A, B, A this looks for a line of A naming B, then for a line of B naming A. If A stands
    // only in the kitchen and B in the file, the first step finds nothing and the second gives the
    // line. If none is found the number stays 0 and melde leaves it out.
    for (qsizetype i = 0; i + 1 < weg.size() && zeile_im_kreis == 0; ++i)
        for (const Rezept& r : rezepte)
            if (schluessel(r.kopf.name) == schluessel(weg[i]))
                for (const Rezeptzeilenimport& z : r.zeilen)
                    if (zeile_im_kreis == 0 && schluessel(z.bestandteil) == schluessel(weg[i + 1]))
                        zeile_im_kreis = z.zeile;
    melde(rezepte_datei, zeile_im_kreis, QStringLiteral("Zutat"), kreis_text(weg));
}

// Writes the import in one transaction, and the commit is the last step, so an exception on the
// way leaves it uncommitted. Problems are thrown as one text from fehlertext.
void Kuechenimport::ausfuehren(Verbindung& con) const {
    if (!gueltig())
        throw std::runtime_error(fehlertext().toStdString());
    // Opened before the kitchen is read, so that the check and the writing below rest on the same
    // state.
    Schreibtransaktion transaktion(con);
    GerichteStore gerichte(con);
    ZutatenStore zutaten_store(con);
    const Rezepturen bestand = gerichte.rezepturen();
    // Checked again inside the transaction: another copy of the program may have written
    // since the summary was shown.
    QList<Tabellendatei> keine;
    // An import without files, filled by hand with the rows already read. The check runs on this
    // second object because the method is const and the counts of the first are to stay as shown.
    // The file names go along for the messages.
    Kuechenimport erneut(bestand, keine);
    erneut.zutaten_datei = zutaten_datei;
    erneut.rezepte_datei = rezepte_datei;
    erneut.zutaten = zutaten;
    erneut.rezepte = rezepte;
    erneut.pruefe(bestand);
    if (!erneut.gueltig())
        throw std::runtime_error(erneut.fehlertext().toStdString());

    // Starts with the kitchen's ingredients and gains those created below, so that recipe lines
    // find old and new ones alike.
    QHash<QString, qint64> zutat_id;
    QHash<qint64, const Zutat*> bisherige;
    for (const Zutat& z : bestand.zutaten) {
        zutat_id.insert(schluessel(z.name), z.id);
        bisherige.insert(z.id, &z);
    }
    for (const Zutatenzeile& zeile : zutaten) {
        Zutat z = zeile.zutat;
        const QString k = schluessel(z.name);
        const Preisherkunft herkunft{Preisquelle::Import, zutaten_datei, z.lieferant, {}};
        // An unknown name yields the id 0, for which `bisherige` has no entry, so the null pointer
        // means new. This needs stored ids to differ from 0.
        const Zutat* bisher = bisherige.value(zutat_id.value(k));
        if (!bisher) {
            // The new id is entered at once, as the recipe lines are resolved through this hash.
            zutat_id.insert(k, zutaten_store.anlegen(z, herkunft));
            continue;
        }
        // What the file has no column for stays as it is.
        z.id = bisher->id;
        if (!zeile.hat_lieferant)
            z.lieferant = bisher->lieferant;
        if (!zeile.hat_ausbeute)
            z.ausbeute = bisher->ausbeute;
        if (!zeile.hat_stueckgewicht)
            z.stueckgewicht = bisher->stueckgewicht;
        if (!zeile.hat_allergene)
            z.kennzeichen.allergene = bisher->kennzeichen.allergene;
        if (!zeile.hat_zusatzstoffe)
            z.kennzeichen.zusatzstoffe = bisher->kennzeichen.zusatzstoffe;
        // The price is set by a call of its own, which also takes where it came from.
        zutaten_store.speichere_angaben(z);
        zutaten_store.setze_preis(z.id, z.preis_pro_einheit, herkunft);
    }

    // Every head first, so that a line may name a base recipe defined further down.
    QHash<QString, qint64> grundrezept_id;
    QHash<QString, const GerichtKopf*> bestehend;
    for (const GerichtKopf& kopf : bestand.rezepte) {
        bestehend.insert(schluessel(kopf.name) + (kopf.ist_grundrezept() ? u'G' : u'D'), &kopf);
        if (kopf.ist_grundrezept())
            grundrezept_id.insert(schluessel(kopf.name), kopf.id);
    }
    // Runs parallel to `rezepte`: ids[i] is the stored id of rezepte[i].
    std::vector<qint64> ids;
    for (const Rezept& r : rezepte) {
        const GerichtKopf* bisher =
            bestehend.value(schluessel(r.kopf.name) + (r.kopf.ist_grundrezept() ? u'G' : u'D'));
        qint64 id = 0;
        if (r.kopf.ist_grundrezept()) {
            if (bisher) {
                id = bisher->id;
                // The name is written even for an existing base recipe, as it may differ in case:
                // "jus" in the kitchen becomes "Jus" if the file says so.
                gerichte.setze_name(id, r.kopf.name);
                gerichte.setze_ergibt(id, r.kopf.ergibt_menge, r.kopf.ergibt_einheit);
            } else {
                id = gerichte.grundrezept_anlegen(r.kopf.name, r.kopf.ergibt_menge,
                                                  r.kopf.ergibt_einheit);
            }
            // Entered for old and new alike, before any line is resolved below.
            grundrezept_id.insert(schluessel(r.kopf.name), id);
        } else {
            // A new dish is first created by name to get its id; then the head is saved the same
            // way for both cases. An existing dish keeps its id, and the other head fields come
            // from the file.
            id = bisher ? bisher->id : gerichte.anlegen(r.kopf.name);
            GerichtKopf kopf = r.kopf;
            kopf.id = id;
            gerichte.speichere_kopf(kopf);
        }
        ids.push_back(id);
    }
    std::vector<Rezeptzeile> zeilen;
    for (std::size_t i = 0; i < rezepte.size(); ++i)
        for (const Rezeptzeilenimport& zeile : rezepte[i].zeilen) {
            Rezeptzeile z;
            z.gericht_id = ids[i];
            z.menge = zeile.menge;
            z.einheit = zeile.einheit;
            // Checked: the name is one or the other.
            const QString k = schluessel(zeile.bestandteil);
            // Which hash is asked first makes no difference, because pruefe refused names that are
            // both an ingredient and a base recipe.
            if (const auto zutat = zutat_id.constFind(k); zutat != zutat_id.constEnd())
                z.zutat_id = *zutat;
            else
                z.grundrezept_id = grundrezept_id.value(k);
            zeilen.push_back(std::move(z));
        }
    // The ids go along with the lines, so that a recipe with a head and no line is named to the
    // store as well.
    gerichte.ersetze_zeilen(ids, zeilen);
    transaktion.commit();
}

// Writes the column titles lies_zutaten looks for, so the table can be changed and imported again.
// As all optional columns are present, such an import takes every one of these values from the
// file.
QByteArray zutaten_csv(const std::vector<Zutat>& zutaten) {
    QList<QStringList> zeilen;
    zeilen << QStringList{QStringLiteral("Name"),         QStringLiteral("Einheit"),
                          QStringLiteral("Preis"),        QStringLiteral("Ausbeute"),
                          QStringLiteral("Stückgewicht"), QStringLiteral("Lieferant"),
                          QStringLiteral("Allergene"),    QStringLiteral("Zusatzstoffe")};
    // A piece weight of 0 is left empty, since the reader refuses a 0 but accepts an empty cell.
    for (const Zutat& z : zutaten)
        zeilen << QStringList{z.name,
                              z.einheit,
                              zahl_mit_komma(z.preis_pro_einheit),
                              zahl_mit_komma(z.ausbeute),
                              z.stueckgewicht > 0 ? zahl_mit_komma(z.stueckgewicht) : QString(),
                              z.lieferant,
                              allergene_text(z.kennzeichen.allergene),
                              zusatzstoffe_text(z.kennzeichen.zusatzstoffe)};
    return als_csv(zeilen);
}

// Writes the layout lies_rezepte reads: one row a line, with the head on the first row of a recipe
// and just the name on those after it.
QByteArray rezepte_csv(const Rezepturen& kueche) {
    // Ingredients and recipes have separate name tables, as an ingredient and a recipe may carry
    // the same id.
    QHash<qint64, QString> namen;
    for (const Zutat& z : kueche.zutaten)
        namen.insert(z.id, z.name);
    QHash<qint64, QString> rezeptnamen;
    for (const GerichtKopf& k : kueche.rezepte)
        rezeptnamen.insert(k.id, k.name);
    const Rezeptbuch buch(kueche);
    QList<QStringList> zeilen;
    zeilen << QStringList{QStringLiteral("Rezept"), QStringLiteral("Art"),
                          QStringLiteral("Ergibt"), QStringLiteral("Verkaufspreis"),
                          QStringLiteral("MwSt"),   QStringLiteral("Zutat"),
                          QStringLiteral("Menge"),  QStringLiteral("Einheit")};
    for (const GerichtKopf& kopf : kueche.rezepte) {
        // Price and tax rate stay empty for a base recipe and the yield for a dish; the reader
        // refuses a price on the one and a yield on the other.
        QStringList erste{kopf.name, kopf.ist_grundrezept() ? GRUNDREZEPT : GERICHT,
                          kopf.ist_grundrezept() ? ergibt_feld(kopf) : QString(),
                          kopf.ist_grundrezept() ? QString() : zahl_mit_komma(kopf.verkaufspreis),
                          kopf.ist_grundrezept() ? QString() : QString::number(kopf.mwst_satz)};
        const std::span<const Rezeptzeile> eigene = buch.zeilen(kopf.id);
        // A recipe without lines still gets a row, its last three cells empty, which the reader
        // takes as a head without a line.
        if (eigene.empty()) {
            zeilen << (erste << QString() << QString() << QString());
            continue;
        }
        bool kopfzeile = true;
        for (const Rezeptzeile& z : eigene) {
            // Later rows repeat the name because that is how the reader knows they belong
            // together; their other head cells stay empty.
            QStringList zeile = kopfzeile ? erste : QStringList{kopf.name, {}, {}, {}, {}};
            kopfzeile = false;
            zeile << (z.nutzt_grundrezept() ? rezeptnamen.value(z.grundrezept_id)
                                            : namen.value(z.zutat_id))
                  << zahl_mit_komma(z.menge) << z.einheit;
            zeilen << zeile;
        }
    }
    return als_csv(zeilen);
}

// A report on the dishes, not meant for importing: it has neither a "Rezept" nor a "Name" column,
// so the constructor would refuse it.
QByteArray kalkulation_csv(const Rezepturen& kueche) {
    const Rezeptbuch buch(kueche);
    QList<QStringList> zeilen;
    zeilen << QStringList{QStringLiteral("Gericht"),   QStringLiteral("Verkaufspreis"),
                          QStringLiteral("MwSt"),      QStringLiteral("Wareneinsatz"),
                          QStringLiteral("Foodcost"),  QStringLiteral("Deckungsbeitrag"),
                          QStringLiteral("Allergene"), QStringLiteral("Zusatzstoffe")};
    for (const GerichtKopf& kopf : kueche.rezepte) {
        // A base recipe has no selling price to calculate with; its cost shows up in the dishes
        // that use it.
        if (kopf.ist_grundrezept())
            continue;
        const Kalkulation k =
            kalkuliere(buch.wareneinsatz(kopf.id), kopf.verkaufspreis, kopf.mwst_satz);
        const Kennzeichen kennzeichen = buch.kennzeichen(kopf.id);
        // Fixed decimals keep the columns even: two for the price, four for cost and margin, one
        // for the percentage. The two import tables use zahl_mit_komma instead.
        zeilen << QStringList{kopf.name,
                              feste_stellen(kopf.verkaufspreis, 2),
                              QString::number(kopf.mwst_satz),
                              feste_stellen(k.wareneinsatz, 4),
                              feste_stellen(k.foodcost_prozent, 1),
                              feste_stellen(k.deckungsbeitrag, 4),
                              allergene_text(kennzeichen.allergene),
                              zusatzstoffe_text(kennzeichen.zusatzstoffe)};
    }
    return als_csv(zeilen);
}

} // namespace zelvo
