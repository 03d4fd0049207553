// The review of one document as a value: how its rows start, how edits change them, and
// what a take-over and the effect panel get from them.

#include "belegpruefung.h"
#include "pruefung.h"
#include "test_support.h"
#include "zuordnung_store.h"
#include "zutaten_store.h"

#include <QTest>

using namespace zelvo;

namespace {

// A small kitchen: units and prices chosen so that the checks have something to say.
const std::vector<Zutat> KUECHE{{11, QStringLiteral("Burger-Bun"), QStringLiteral("Stück"), 0.35, {}},
                                {12, QStringLiteral("Cheddar"), QStringLiteral("kg"), 11.5, {}},
                                {13, QStringLiteral("Rinderhack"), QStringLiteral("kg"), 3.5, {}},
                                {14, QStringLiteral("Salat"), QStringLiteral("kg"), 3.8, {}}};

// Turns an id back into a readable name so that a failing comparison shows words. NEU gives "neu",
// and an id that is neither NEU nor in KUECHE gives "?", which no table expects.
QString name_von(qint64 id) {
    for (const Zutat& z : KUECHE)
        if (z.id == id)
            return z.name;
    return id == NEU ? QStringLiteral("neu") : QStringLiteral("?");
}

// An unknown name gives nullopt, and the tests rely on it: "neu" passed on to waehle() picks a new
// ingredient, and "gelöscht" makes anfang() fall back to an id that KUECHE lacks.
std::optional<Zutat> zutat(const QString& name) {
    for (const Zutat& z : KUECHE)
        if (z.name == name)
            return z;
    return std::nullopt;
}

// "name|einheit|preis|erkannt|zutat" of each row a take-over would take.
QStringList genommen(const QList<Uebernahmezeile>& zeilen) {
    // QString::number writes six significant digits by default, so a price of 1000000 appears as
    // "1e+06" while 3.3333 keeps its four places.
    QStringList aus;
    for (const Uebernahmezeile& z : zeilen)
        aus << QStringLiteral("%1|%2|%3|%4|%5")
                   .arg(z.name, z.einheit, QString::number(z.preis), z.erkannt,
                        name_von(z.zutat_id));
    return aus;
}

// Parses like any other text, then attaches an e-invoice header whose last field is true. That
// flag makes it a credit note; aus_dem_store() sets it to false for an ordinary invoice.
Belegergebnis gutschrift(const QString& text) {
    Belegergebnis ergebnis = aus_text(text);
    ergebnis.e_rechnung = ERechnungskopf{QStringLiteral("G-1"), {}, true};
    return ergebnis;
}

} // namespace

// Makes the enum known to Qt's type system, which carries the values of the data columns. The
// macro has to stand outside every namespace, hence the qualified name.
Q_DECLARE_METATYPE(zelvo::Wahlherkunft)

class TestBelegpruefung : public QObject {
    Q_OBJECT

private slots:
    void anfang_data();
    void anfang();
    void bearbeiten_data();
    void bearbeiten();
    void neue_preise();
    void leerer_beleg();
    void aus_dem_store();
    void gedaechtnis_nach_artikelnummer_data();
    void gedaechtnis_nach_artikelnummer();
};

// Each row is one printed line and the state it must start in. A note in "hinweise" always goes
// with an unchecked start, but a row can also start unchecked without one, as the new ingredient
// and the credit note do.
void TestBelegpruefung::anfang_data() {
    QTest::addColumn<QString>("zeile");
    QTest::addColumn<QString>("gemerkt"); // the ingredient the name was assigned to before
    QTest::addColumn<bool>("ist_gutschrift");
    QTest::addColumn<QString>("zutat");
    QTest::addColumn<Wahlherkunft>("herkunft");
    QTest::addColumn<QString>("hinweise");
    QTest::addColumn<bool>("angehakt");

    // 8,00 for 2 kg is 4.00 a kg against the 3.50 stored, about 14 % more, which is too little for
    // a note.
    QTest::addRow("suggestion by a shared word")
        << "Rinderhack 2 kg 8,00" << "" << false << "Rinderhack"
        << Wahlherkunft::Vorschlag << "" << true;
    // The same 4.00 a kg is now measured against Cheddar at 11.50: 4.00 / 11.50 is about 0.35,
    // hence -65 %. The comparison follows the ingredient assigned, not the name printed.
    QTest::addRow("memory before the suggestion")
        << "Rinderhack 2 kg 8,00" << "Cheddar" << false << "Cheddar"
        << Wahlherkunft::Gedaechtnis << "-65 % gegenüber 11,50 €" << false;
    QTest::addRow("memory of a deleted ingredient is forgotten")
        << "Rinderhack 2 kg 8,00" << "gelöscht" << false << "Rinderhack"
        << Wahlherkunft::Vorschlag << "" << true;
    QTest::addRow("neither: a new ingredient, which is not created unasked")
        << "Kohlrabi 2 Stk 3,00" << "" << false << "neu" << Wahlherkunft::Keine << "" << false;
    QTest::addRow("a compound ending in an ingredient's name")
        << "Eisbergsalat 1 kg 3,90" << "" << false << "Salat" << Wahlherkunft::Vorschlag << ""
        << true;
    QTest::addRow("postage is no goods and no ingredient")
        << "Porto + Versandkosten 1 Stk 4,90" << "" << false << "neu" << Wahlherkunft::Keine
        << "keine Ware" << false;
    // 4.00 against 3.80 raises no price note, so the differing unit alone is what unchecks the
    // row.
    QTest::addRow("a note starts unchecked") << "Salat 1 l 4,00" << "" << false << "Salat"
                                             << Wahlherkunft::Vorschlag
                                             << "Einheit l, Zutat in kg" << false;
    // With no stored price to compare, the fixed limit of 1.000,00 € is what still catches an odd
    // figure.
    QTest::addRow("a price beyond the likely on a new ingredient")
        << "Trüffel 1 kg 2000,00" << "" << false << "neu" << Wahlherkunft::Keine
        << "Preis über 1.000,00 €" << false;
    QTest::addRow("a credit note starts unchecked") << "Salat 1 kg 4,00" << "" << true << "Salat"
                                                    << Wahlherkunft::Vorschlag << "" << false;
}

void TestBelegpruefung::anfang() {
    QFETCH(QString, zeile);
    QFETCH(QString, gemerkt);
    QFETCH(bool, ist_gutschrift);
    QHash<QString, qint64> gedaechtnis;
    // The key must go through zuordnungsname() as the name parsed from the line does, or the
    // lookup would miss. The id 99 belongs to nothing in KUECHE and so plays the deleted
    // ingredient.
    if (!gemerkt.isEmpty())
        gedaechtnis.insert(zuordnungsname(aus_text(zeile).positionen.value(0).name),
                           zutat(gemerkt) ? zutat(gemerkt)->id : 99);
    const Belegpruefung pruefung(ist_gutschrift ? gutschrift(zeile) : aus_text(zeile), KUECHE,
                                 gedaechtnis);
    QCOMPARE(pruefung.anzahl(), 1);
    const Belegzeile& z = pruefung.zeile(0);
    QTEST(name_von(z.zutat_id()), "zutat");
    QTEST(z.herkunft, "herkunft");
    QTEST(z.hinweise.join(QStringLiteral("; ")), "hinweise");
    QTEST(z.angehakt, "angehakt");
    // The row starts with the parsed unit price already filled in, yet not marked as typed, so a
    // later edit can be told from the value read.
    QCOMPARE(z.preis, std::optional<double>(z.position.einzelpreis));
    QVERIFY(!z.preis_getippt);
    QCOMPARE(z.name, z.position.name);
}

void TestBelegpruefung::bearbeiten_data() {
    // One row "Rinderhack 3 kg 10,00".
    QTest::addColumn<QString>("preis"); // typed, "=" for none; "?" for a text that is none
    QTest::addColumn<QString>("wahl");  // "=" keeps the suggestion, "neu" for a new one
    QTest::addColumn<QString>("name");  // "=" keeps the name read
    QTest::addColumn<bool>("angehakt");
    QTest::addColumn<QStringList>("genommen");
    QTest::addColumn<int>("ungueltig");
    QTest::addColumn<QString>("hinweise");

    // As the parser gives it, to four places, not the two the table shows.
    const QString exakt = QStringLiteral("3.3333");
    // 10,00 for 3 kg gives 3.3333. Taking over a rounded 3.33 would fail here.
    QTest::addRow("untouched: the exact unit price")
        << "=" << "=" << "=" << true
        << QStringList{"Rinderhack|kg|" + exakt + "|Rinderhack|Rinderhack"} << 0 << "";
    QTest::addRow("typed price") << "3.34" << "=" << "=" << true
                                 << QStringList{"Rinderhack|kg|3.34|Rinderhack|Rinderhack"} << 0
                                 << "";
    // 30 against 3.50 is 8.57 times as much, hence +757 %. The note does not block the row: it
    // stays checked and is taken over.
    QTest::addRow("typed price far off has a note")
        << "30" << "=" << "=" << true << QStringList{"Rinderhack|kg|30|Rinderhack|Rinderhack"} << 0
        << "+757 % gegenüber 3,50 €";
    QTest::addRow("unreadable price is skipped and counted")
        << "?" << "=" << "=" << true << QStringList{} << 1 << "Preis unlesbar";
    QTest::addRow("negative price is skipped and counted")
        << "-2.5" << "=" << "=" << true << QStringList{} << 1 << "Preis negativ";
    // The upper limit is inclusive: 1000000 passes and 1000000.01 in the next row does not. Both
    // carry the same note, so it is the count of invalid rows that tells them apart.
    QTest::addRow("a million is still a price")
        << "1000000" << "neu" << "=" << true << QStringList{"Rinderhack|kg|1e+06|Rinderhack|neu"}
        << 0 << "Preis über 1.000,00 €";
    QTest::addRow("beyond a million is skipped")
        << "1000000.01" << "neu" << "=" << true << QStringList{} << 1 << "Preis über 1.000,00 €";
    // Only checked rows can count as invalid. The note still appears, since it depends on the
    // price and not on the tick.
    QTest::addRow("unchecked: nothing, nothing counted")
        << "?" << "=" << "=" << false << QStringList{} << 0 << "Preis unlesbar";
    // Choosing another ingredient works the notes out anew: 3.3333 / 0.35 is about 9.52, hence
    // +852 %, and the unit note comes before the price note.
    QTest::addRow("another ingredient: its note")
        << "=" << "Burger-Bun" << "=" << true
        << QStringList{"Rinderhack|kg|" + exakt + "|Rinderhack|Burger-Bun"} << 0
        << "Einheit kg, Zutat in Stück; +852 % gegenüber 0,35 €";
    QTest::addRow("a new one has nothing to compare with")
        << "30" << "neu" << "=" << true << QStringList{"Rinderhack|kg|30|Rinderhack|neu"} << 0 << "";
    // The fourth field is the name under which the choice is remembered. It stays as read, so the
    // same printed line is recognised next time despite the corrected name.
    QTest::addRow("corrected name, trimmed; remembered under the read one")
        << "=" << "neu" << "  Rinderhack frisch " << true
        << QStringList{"Rinderhack frisch|kg|" + exakt + "|Rinderhack|neu"} << 0 << "";
    QTest::addRow("a cleared name falls back to the read one")
        << "=" << "neu" << " \t" << true << QStringList{"Rinderhack|kg|" + exakt + "|Rinderhack|neu"}
        << 0 << "";
}

void TestBelegpruefung::bearbeiten() {
    QFETCH(QString, preis);
    QFETCH(QString, wahl);
    QFETCH(QString, name);
    QFETCH(bool, angehakt);
    Belegpruefung pruefung(aus_text(QStringLiteral("Rinderhack 3 kg 10,00")), KUECHE, {});
    // "=" leaves the setter uncalled, which differs from "?": that one calls it with nullopt, as
    // for typed text that is no number.
    if (preis != u"=")
        pruefung.setze_preis(0, preis == u"?" ? std::nullopt
                                              : std::optional<double>(preis.toDouble()));
    if (wahl != u"=")
        pruefung.waehle(0, zutat(wahl));
    if (name != u"=")
        pruefung.benenne(0, name);
    // Set after the other edits, so that the tick is the one the table asks for, whatever the
    // edits did to it.
    pruefung.hake(0, angehakt);
    // Starts at a count that cannot occur, so a take-over that fails to write the counter does not
    // pass for zero.
    int ungueltig = -1;
    QTEST(genommen(pruefung.uebernahme(&ungueltig)), "genommen");
    QTEST(ungueltig, "ungueltig");
    QTEST(pruefung.zeile(0).hinweise.join(QStringLiteral("; ")), "hinweise");
    // Any call of setze_preis() marks the price as typed, even an unreadable or negative one. In
    // the same way, a choice by hand counts as Hand even when it is "neu".
    QCOMPARE(pruefung.zeile(0).preis_getippt, preis != u"=");
    QCOMPARE(pruefung.zeile(0).herkunft,
             wahl == u"=" ? Wahlherkunft::Vorschlag : Wahlherkunft::Hand);
}

void TestBelegpruefung::neue_preise() {
    // What the effect panel weighs: checked rows with a valid price and an existing
    // ingredient; two rows for one ingredient give the later price, as the take-over does.
    Belegpruefung pruefung(aus_text(QStringLiteral("Cheddar 1 kg 12,00\n"
                                                   "Cheddar 1 kg 13,00\n"
                                                   "Salat 1 kg 4,00\n"
                                                   "Rinderhack 1 kg 9,00\n"
                                                   "Möhren 1 kg 1,00")),
                           KUECHE, {});
    // Möhren match nothing in KUECHE and would start unchecked. Ticking every row shows that the
    // missing ingredient, not the missing tick, keeps them out of the result.
    pruefung.hake_alle(true);
    pruefung.hake(2, false);
    pruefung.setze_preis(3, -1);
    // Cheddar (id 12) keeps 13.0 from its second row. Salat is unticked, Rinderhack has the price
    // -1, and Möhren have no ingredient to carry a price.
    const QHash<qint64, double> erwartet{{12, 13.0}};
    QCOMPARE(pruefung.neue_preise(), erwartet);
    pruefung.hake_alle(false);
    QVERIFY(pruefung.neue_preise().isEmpty());
    QVERIFY(pruefung.uebernahme().isEmpty());
}

void TestBelegpruefung::leerer_beleg() {
    const Belegpruefung keine;
    QVERIFY(keine.leer());
    QVERIFY(keine.uebernahme().isEmpty());
    // With no ingredients and no memory there is nothing to suggest, so the row starts as new and
    // unchecked, and nothing is taken.
    const Belegpruefung ohne_zutaten(aus_text(QStringLiteral("Cheddar 1 kg 12,00")), {}, {});
    QCOMPARE(ohne_zutaten.zeile(0).herkunft, Wahlherkunft::Keine);
    QVERIFY(ohne_zutaten.uebernahme().isEmpty());
    // A copy can be edited on its own. Once ticked by hand, the new ingredient is taken over after
    // all, at 12 a kg.
    Belegpruefung angehakt = ohne_zutaten;
    angehakt.hake(0, true);
    QCOMPARE(genommen(angehakt.uebernahme()), QStringList{"Cheddar|kg|12|Cheddar|neu"});
}

void TestBelegpruefung::aus_dem_store() {
    // The supplier's own memory before the memory without a supplier; the herkunft of an
    // e-invoice names it and its supplier.
    test::TestDatenbank db;
    // The ids come from the database, so they are looked up by name here. The ids in KUECHE do not
    // apply to this test.
    std::optional<qint64> salat, cheddar;
    for (const Zutat& z : ZutatenStore(db.con).alle()) {
        if (z.name == u"Salat")
            salat = z.id;
        if (z.name == u"Cheddar")
            cheddar = z.id;
    }
    QVERIFY(salat && cheddar);
    ZuordnungStore gedaechtnis(db.con);
    // An empty supplier stands for the memory without one. The names are stored in lower case, the
    // form that "Käsemischung" and "Gurken" from the document are matched in.
    gedaechtnis.merke(QStringLiteral("käsemischung"), QString(), *salat);
    gedaechtnis.merke(QStringLiteral("käsemischung"), QStringLiteral("Käserei Alpen"), *cheddar);
    gedaechtnis.merke(QStringLiteral("gurken"), QString(), *salat);

    Belegergebnis ergebnis = aus_text(QStringLiteral("Käsemischung 1 kg 12,00\nGurken 1 kg 2,00"));
    ergebnis.lieferant = QStringLiteral("Käserei Alpen");
    ergebnis.dokument = QStringLiteral("R-7");
    ergebnis.e_rechnung = ERechnungskopf{QStringLiteral("R-7"), {}, false};
    const Belegpruefung pruefung = Belegpruefung::lade(db.con, ergebnis);
    // Row 0 has entries under both memories and the supplier's wins. Row 1 has none for this
    // supplier and falls back to the entry without one.
    QCOMPARE(pruefung.zeile(0).zutat_id(), *cheddar);
    QCOMPARE(pruefung.zeile(1).zutat_id(), *salat);
    QCOMPARE(pruefung.zeile(1).herkunft, Wahlherkunft::Gedaechtnis);
    QCOMPARE(pruefung.herkunft().quelle, Preisquelle::ERechnung);
    QCOMPARE(pruefung.herkunft().beleg, QStringLiteral("R-7"));
    QCOMPARE(pruefung.herkunft().lieferant, QStringLiteral("Käserei Alpen"));
    // Another supplier must not see what was learned for Käserei Alpen, so the same line now
    // resolves to Salat.
    ergebnis.lieferant = QStringLiteral("Großmarkt");
    QCOMPARE(Belegpruefung::lade(db.con, ergebnis).zeile(0).zutat_id(), *salat);
    ergebnis.e_rechnung.reset();
    QCOMPARE(Belegpruefung::lade(db.con, ergebnis).herkunft().quelle, Preisquelle::Beleg);
}

void TestBelegpruefung::gedaechtnis_nach_artikelnummer_data() {
    QTest::addColumn<QString>("zeile");
    QTest::addColumn<QStringList>("gemerkt"); // key=ingredient
    QTest::addColumn<QString>("zutat");
    QTest::addColumn<Wahlherkunft>("herkunft");
    QTest::addColumn<QString>("hinweise");
    QTest::addColumn<QString>("erkannt"); // what the take-over remembers it under

    // 16 × 0,41 is 6,56, so the figures agree. The name differs from anything remembered, and the
    // number alone finds the ingredient.
    QTest::addRow("the article at another price and spelling")
        << "600499 Brötchen Sesam 16 Stk 0,41 6,56" << QStringList{"nr:600499=Burger-Bun"}
        << "Burger-Bun" << Wahlherkunft::Gedaechtnis << ""
        << "nr:600499";
    QTest::addRow("the number before the name")
        << "600499 Brötchen 16 Stk 0,38 6,08"
        << QStringList{"nr:600499=Burger-Bun", "brötchen=Cheddar"} << "Burger-Bun"
        << Wahlherkunft::Gedaechtnis << ""
        << "nr:600499";
    // The name finds the ingredient, but the take-over remembers it under the number, so from then
    // on the article is found even if its name changes.
    QTest::addRow("an article not yet remembered by number, by its name")
        << "600499 Burger Brötchen 16 Stk 0,38 6,08" << QStringList{"burger brötchen=Burger-Bun"}
        << "Burger-Bun" << Wahlherkunft::Gedaechtnis << ""
        << "nr:600499";
    QTest::addRow("another number is another article")
        << "700100 Cheddar 1 kg 11,50 11,50" << QStringList{"nr:600499=Burger-Bun"} << "Cheddar"
        << Wahlherkunft::Vorschlag << ""
        << "nr:700100";
    // The memory is keyed "brötchen", yet "erkannt" keeps the capital as printed. The unit price
    // is derived: 6,08 / 16 is 0.38.
    QTest::addRow("without a number by the name as printed")
        << "Brötchen 16 Stk 6,08" << QStringList{"brötchen=Burger-Bun"} << "Burger-Bun"
        << Wahlherkunft::Gedaechtnis << ""
        << "Brötchen";
    // 16 × 0,35 is 5,60 and not 7,00. The price taken stays the printed 0.35 and is not worked out
    // again from the amount.
    QTest::addRow("figures that miss: a note, the printed unit price")
        << "600499 Brötchen 16 Stk 0,35 7,00" << QStringList{"nr:600499=Burger-Bun"} << "Burger-Bun"
        << Wahlherkunft::Gedaechtnis << "Menge × Einzelpreis ergibt nicht den Betrag"
        << "nr:600499";
}

void TestBelegpruefung::gedaechtnis_nach_artikelnummer() {
    QFETCH(QString, zeile);
    QFETCH(QStringList, gemerkt);
    QFETCH(QString, hinweise);
    QHash<QString, qint64> gedaechtnis;
    // Splits "key=ingredient" at the first equals sign. The right side must name an ingredient of
    // KUECHE, because the optional is dereferenced directly.
    for (const QString& eintrag : gemerkt)
        gedaechtnis.insert(eintrag.section(u'=', 0, 0), zutat(eintrag.section(u'=', 1))->id);
    Belegpruefung pruefung(aus_text(zeile), KUECHE, gedaechtnis);
    QCOMPARE(pruefung.anzahl(), 1);
    const Belegzeile& z = pruefung.zeile(0);
    QTEST(name_von(z.zutat_id()), "zutat");
    QTEST(z.herkunft, "herkunft");
    QCOMPARE(z.hinweise.join(QStringLiteral("; ")), hinweise);
    QCOMPARE(z.angehakt, hinweise.isEmpty());
    // The row with a note starts unchecked and would not be taken, so it is ticked here to reach
    // the checks below.
    pruefung.hake(0, true);
    const QList<Uebernahmezeile> genommen = pruefung.uebernahme();
    QCOMPARE(genommen.size(), qsizetype(1));
    QTEST(genommen[0].erkannt, "erkannt");
    QCOMPARE(genommen[0].preis, z.position.einzelpreis);
}

QTEST_GUILESS_MAIN(TestBelegpruefung)
#include "test_belegpruefung.moc"
