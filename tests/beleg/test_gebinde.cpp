// Invoices in packs: what an article's name says one pack holds, and how a review turns a
// price per can or carton into one per kg or l, remembers it for the supplier's article,
// and tells a row that is older, foreign or cheaper elsewhere.

#include "belegpruefung.h"
#include "gebinde.h"
#include "test_support.h"
#include "uebernahme.h"
#include "zuordnung_store.h"
#include "zutaten_store.h"

#include "anweisung.h"

#include <QTest>

using namespace zelvo;

namespace {

// A kitchen that buys by the kg, the l and the piece.
std::vector<Zutat> kueche() {
    // The ids are fixed because getippter_faktor() looks up the new price of the tomatoes under 4.
    // The prices matter too: the notes on a changed price compare against them.
    return {{1, QStringLiteral("Eier"), QStringLiteral("Stück"), 0.25, {}},
            {2, QStringLiteral("Pils"), QStringLiteral("l"), 1.60, {}},
            {3, QStringLiteral("Sahne"), QStringLiteral("l"), 1.80, {}},
            {4, QStringLiteral("Tomaten passiert"), QStringLiteral("kg"), 1.00, {}}};
}

// Supplier and date are set after parsing and replace whatever aus_text() found, even with an
// empty supplier or an invalid date. A test about the letterhead has to call aus_text() itself.
Belegergebnis beleg(const QString& text, const QString& lieferant = QString(),
                    const QDate& datum = {}) {
    Belegergebnis e = aus_text(text);
    e.lieferant = lieferant;
    e.datum = datum;
    return e;
}

// A row as a table of the document gives it: article number, the goods' name with its
// pack, quantity, unit and the unit price as printed.
Belegergebnis tabelle(const QList<Belegposition>& positionen, const QString& lieferant = QString(),
                      const QDate& datum = {}) {
    // No text is parsed here: the rows reach the review just as zeile() built them, marked as
    // coming from a document's text layer.
    Belegergebnis e;
    for (Belegposition p : positionen) {
        p.quelle = Quelle::Textlage;
        e.positionen.append(p);
    }
    e.lieferant = lieferant;
    e.datum = datum;
    return e;
}

// The raw text is the name as well, so the pack size is found in the same words whichever of the
// two is read.
Belegposition zeile(const QString& nummer, const QString& name, double menge,
                    const QString& einheit, double preis) {
    Belegposition p;
    p.artikelnummer = nummer;
    p.name = name;
    p.rohtext = name;
    p.menge = menge;
    p.einheit = einheit;
    p.einzelpreis = preis;
    return p;
}

// Prices written before any invoice of the tests, so that none of them is older.
void alles_alt(zelvo::Verbindung& con) {
    // This touches just the rows that exist when it is called. It has to run after the ingredients
    // are created, and again when a test adds another one later.
    zelvo::fuehre_aus(con, "UPDATE preis_historie SET geaendert_am = '2020-01-01 00:00:00'");
}

} // namespace

// Both types are columns of test data, which travel as QVariant. The macro has to stand at global
// scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(zelvo::Faktorherkunft)
Q_DECLARE_METATYPE(zelvo::Belegposition)

class TestGebinde : public QObject {
    Q_OBJECT

private slots:
    void aus_dem_namen_data();
    void aus_dem_namen();
    void zeile_mit_gebinde_data();
    void zeile_mit_gebinde();
    void getippter_faktor();
    void gemerkt_beim_naechsten_beleg();
    void aeltere_rechnung();
    void anderer_lieferant_guenstiger();
    void fremde_waehrung();
    void lieferant_wechseln();
    void riesiger_name();
    void lieferant_an_seiner_kennung();
};

// The factor says how many of the ingredient's units one pack holds. An empty one means that the
// name gives no content, or one that cannot be converted into that unit.
void TestGebinde::aus_dem_namen_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("einheit"); // the ingredient's
    QTest::addColumn<std::optional<double>>("faktor");

    const auto ohne = std::optional<double>();
    QTest::addRow("a weight") << "Tomaten passiert 2,5 kg"
                              << "kg" << std::optional(2.5);
    QTest::addRow("count times weight") << "Mehl Karton 10 × 1 kg"
                                        << "kg" << std::optional(10.0);
    QTest::addRow("count x litre, no spaces") << "Sahne 30 % 12x1l"
                                              << "l" << std::optional(12.0);
    QTest::addRow("count x decimal litre") << "Cola 6 x 0,5 l"
                                           << "l" << std::optional(3.0);
    // The part after the slash is the bottle in millilitres with a leading zero: 20 × 500 ml = 10
    // l. In the next row 24 × 330 ml = 7.92 l.
    QTest::addRow("drinks wholesale 20/0500") << "Bierbrau Pils 20/0500"
                                              << "l" << std::optional(10.0);
    QTest::addRow("drinks wholesale 24/0330") << "Limo 24/0330"
                                              << "l" << std::optional(7.92);
    QTest::addRow("pieces") << "Eier M 180 Stück"
                            << "Stück" << std::optional(180.0);
    QTest::addRow("grams into kg") << "Parmesan 500 g"
                                   << "kg" << std::optional(0.5);
    // The conversion runs in both directions: 0.1 kg are 100 g for an ingredient kept in grams,
    // while the 500 g above become 0.5 kg.
    QTest::addRow("kg into g") << "Safran 0,1 kg"
                               << "g" << std::optional(100.0);
    QTest::addRow("centilitres") << "Rum 70 cl"
                                 << "l" << std::optional(0.7);
    // A count times a size describes the whole pack, so 6 × 2.5 kg = 15 kg is taken and the single
    // 2.5 kg before it is not.
    QTest::addRow("the product wins over a size before it") << "Tomaten 2,5 kg 6 x 2,5 kg"
                                                            << "kg" << std::optional(15.0);
    // The content itself is found in the name. Weight and volume have no common factor, so the
    // conversion is what gives nothing.
    QTest::addRow("a weight into litres does not convert") << "Honig 500 g"
                                                           << "l" << ohne;
    QTest::addRow("cream's fat is no content") << "Sahne 30 %"
                                               << "l" << ohne;
    QTest::addRow("milk's fat is no content") << "Milch 3,5 %"
                                              << "l" << ohne;
    QTest::addRow("flour's type is no content") << "Weizenmehl Type 405"
                                                << "kg" << ohne;
    // This has the same shape as 20/0500, a number on each side of a slash, but 16/20 counts
    // shrimps by size and says nothing about what a pack holds.
    QTest::addRow("a shrimp grade is no content") << "Garnelen 16/20 roh"
                                                  << "kg" << ohne;
    // A unit has to be a whole word. Otherwise the 2 and the g of "glatt" would make a pack of 2
    // g, or 0.002 kg.
    QTest::addRow("a word that begins with a unit") << "Kräuter 2 glatt"
                                                    << "kg" << ohne;
    QTest::addRow("nothing") << "Basilikum"
                             << "kg" << ohne;
}

void TestGebinde::aus_dem_namen() {
    QFETCH(QString, name);
    QFETCH(QString, einheit);
    QFETCH(std::optional<double>, faktor);
    // Two steps can come back empty, reading the name and converting its content. The table does
    // not tell them apart; both count as no factor.
    const std::optional<Gebindeinhalt> inhalt = gebinde_aus_name(name);
    const std::optional<double> ist =
        inhalt ? gebindefaktor(*inhalt, einheit, 0) : std::optional<double>();
    // QCOMPARE leaves the function on a mismatch, so *ist below is reached just when both sides
    // hold a value.
    QCOMPARE(ist.has_value(), faktor.has_value());
    if (faktor)
        QCOMPARE(*ist, *faktor);
}

// The expected price is the printed one divided by the factor, thus per unit of the ingredient. A
// factor read from the name is a guess that leaves the row unticked with a note; one from the unit
// table needs no confirmation.
void TestGebinde::zeile_mit_gebinde_data() {
    QTest::addColumn<Belegposition>("position");
    QTest::addColumn<QString>("zutat");
    QTest::addColumn<Faktorherkunft>("herkunft");
    QTest::addColumn<std::optional<double>>("preis");
    QTest::addColumn<QString>("hinweise");
    QTest::addColumn<bool>("angehakt");

    // With no content known, the price per can stays as it is and is compared with the price per
    // kg: 2.49 against 1.00 gives the +149 %. Both notes appear, in this order.
    QTest::addRow("a can without content asks")
        << zeile({}, "Tomaten passiert", 6, "Dose", 2.49) << "Tomaten passiert"
        << Faktorherkunft::Keine << std::optional(2.49)
        << "Einheit Dose, Zutat in kg; +149 % gegenüber 1,00 €" << false;
    // 2.49 / 2.5 = 0.996 per kg, close to the known 1.00. The note on the price change is gone,
    // and just the request to check the pack remains.
    QTest::addRow("a can whose name says it, to be confirmed")
        << zeile({}, "Tomaten passiert 2,5 kg", 6, "Dose", 2.49) << "Tomaten passiert"
        << Faktorherkunft::Name << std::optional(0.996)
        << "Gebinde laut Name: 1 Dose = 2,5 kg – bitte prüfen" << false;
    // 21.60 / 12 = 1.80 per litre. The 30 % before the pack size must not be taken for its count.
    QTest::addRow("a carton of litres")
        << zeile({}, "Sahne 30 % 12 x 1 l", 2, "Karton", 21.60) << "Sahne" << Faktorherkunft::Name
        << std::optional(1.8) << "Gebinde laut Name: 1 Karton = 12 l – bitte prüfen" << false;
    QTest::addRow("an e-invoice's bottles of beer")
        << zeile({}, "Pils 20/0500", 3, "Kiste", 15.80) << "Pils" << Faktorherkunft::Name
        << std::optional(1.58) << "Gebinde laut Name: 1 Kiste = 10 l – bitte prüfen" << false;
    QTest::addRow("the same unit needs none")
        << zeile({}, "Sahne", 6, "l", 1.8) << "Sahne" << Faktorherkunft::Keine << std::optional(1.8)
        << "" << true;
    QTest::addRow("pieces by another name convert by the table")
        << zeile({}, "Eier", 30, "Stk", 0.25) << "Eier" << Faktorherkunft::Einheit
        << std::optional(0.25) << "" << true;
    // One millilitre is 0.001 l, so 0.0018 / 0.001 = 1.80. The factor applies to small units just
    // as it does to packs.
    QTest::addRow("millilitres convert by the table")
        << zeile({}, "Sahne", 500, "ml", 0.0018) << "Sahne" << Faktorherkunft::Einheit
        << std::optional(1.8) << "" << true;
}

void TestGebinde::zeile_mit_gebinde() {
    QFETCH(Belegposition, position);
    QFETCH(QString, zutat);
    // An empty Vorwissen means that nothing is remembered for a supplier, so the factor can come
    // just from the row and the unit table. No database is involved.
    const Belegpruefung pruefung(tabelle({position}), kueche(), Vorwissen{});
    QCOMPARE(pruefung.anzahl(), 1);
    const Belegzeile& z = pruefung.zeile(0);
    QVERIFY(z.zutat);
    QCOMPARE(z.zutat->name, zutat);
    QTEST(z.faktor_herkunft, "herkunft");
    QFETCH(std::optional<double>, preis);
    QVERIFY(z.wirksamer_preis());
    QCOMPARE(*z.wirksamer_preis(), *preis);
    // The notes are joined into one string, so the comparison covers their order and wording as
    // well as their number.
    QTEST(z.hinweise.join(QStringLiteral("; ")), "hinweise");
    QTEST(z.angehakt, "angehakt");
}

void TestGebinde::getippter_faktor() {
    Belegpruefung pruefung(tabelle({zeile({}, "Tomaten passiert", 6, "Dose", 2.49)}), kueche(),
                           Vorwissen{});
    // braucht_faktor() tells that a row still lacks its conversion, here from cans to kg.
    QVERIFY(pruefung.zeile(0).braucht_faktor());
    pruefung.setze_faktor(0, 2.5);
    const Belegzeile& z = pruefung.zeile(0);
    QCOMPARE(z.faktor_herkunft, Faktorherkunft::Hand);
    QCOMPARE(*z.wirksamer_preis(), 0.996);
    QVERIFY(z.hinweise.isEmpty());
    // What the take-over writes and what it remembers: the price per kg, the can's content.
    pruefung.hake(0, true);
    const QList<Uebernahmezeile> genommen = pruefung.uebernahme();
    QCOMPARE(genommen.size(), 1);
    QCOMPARE(genommen[0].preis, 0.996);
    QCOMPARE(genommen[0].faktor, std::optional(2.5));
    QCOMPARE(pruefung.neue_preise().value(4), 0.996);
    // A factor that is none is no factor; the note comes back.
    pruefung.setze_faktor(0, 0.0);
    QVERIFY(!pruefung.zeile(0).faktor);
    QCOMPARE(pruefung.zeile(0).hinweise.first(), QStringLiteral("Einheit Dose, Zutat in kg"));
    // A typed price is the ingredient's own, whatever the pack.
    pruefung.setze_faktor(0, 2.5);
    pruefung.setze_preis(0, 1.10);
    QCOMPARE(*pruefung.zeile(0).wirksamer_preis(), 1.10);
}

// Said once, the can's content is known for the supplier's article on every invoice after.
void TestGebinde::gemerkt_beim_naechsten_beleg() {
    test::TestDatenbank db(false);
    const qint64 tomaten =
        ZutatenStore(db.con).anlegen(QStringLiteral("Tomaten passiert"), QStringLiteral("kg"), 1.0);
    const QString lieferant = QStringLiteral("Frischdienst Süd");
    alles_alt(db.con);
    // The article number and the supplier together make the memory's key, so both are given here;
    // the later checks change one part at a time.
    Belegpruefung erste = Belegpruefung::lade(
        db.con, tabelle({zeile("4711", "Tomaten passiert", 6, "Dose", 2.49)}, lieferant));
    QCOMPARE(erste.zeile(0).zutat_id(), tomaten);
    erste.setze_faktor(0, 2.5);
    erste.hake(0, true);
    // Taking over does two things in one call: it stores 2.49 / 2.5 = 0.996 as the new price, and
    // it remembers factor and ingredient for this supplier's article.
    uebernimm_preise(db.con, erste.uebernahme(), erste.herkunft());
    QCOMPARE(ZutatenStore(db.con).preis(tomaten).value_or(0), 0.996);

    // The next invoice: another price, another spelling, the same article.
    const Belegpruefung zweite = Belegpruefung::lade(
        db.con, tabelle({zeile("4711", "Tomaten pass.", 6, "Dose", 2.59)}, lieferant));
    const Belegzeile& z = zweite.zeile(0);
    QCOMPARE(z.zutat_id(), tomaten);
    QCOMPARE(z.faktor_herkunft, Faktorherkunft::Gedaechtnis);
    QCOMPARE(*z.wirksamer_preis(), 1.036);
    QVERIFY2(z.faktor_quelle.startsWith(u"Gemerkt vom "), qPrintable(z.faktor_quelle));
    QVERIFY(z.hinweise.isEmpty());
    QVERIFY(z.angehakt);
    // Another supplier's can is another article.
    const Belegpruefung andere =
        Belegpruefung::lade(db.con, tabelle({zeile("4711", "Tomaten passiert", 6, "Dose", 2.49)},
                                            QStringLiteral("Metro")));
    QVERIFY(!andere.zeile(0).faktor);
    // Confirming that a bunch is a piece is remembered the same way.
    const qint64 petersilie =
        ZutatenStore(db.con).anlegen(QStringLiteral("Petersilie"), QStringLiteral("Stück"), 0.9);
    // The first call could not reach the price of an ingredient created after it.
    alles_alt(db.con);
    // 4.50 / 5 = 0.90 per bunch equals the stored price, so the unit is the single thing to note.
    // A bunch and a piece do not convert by the table, even though the answer here is a factor of
    // 1.
    Belegpruefung bund =
        Belegpruefung::lade(db.con, beleg(QStringLiteral("Petersilie 5 Bund 4,50"), lieferant));
    QCOMPARE(bund.zeile(0).zutat_id(), petersilie);
    QCOMPARE(bund.zeile(0).hinweise, QStringList{"Einheit Bund, Zutat in Stück"});
    bund.setze_faktor(0, 1);
    bund.hake(0, true);
    uebernimm_preise(db.con, bund.uebernahme(), bund.herkunft());
    // This row has no article number, so the memory has to recognise it by its text although
    // quantity and total differ.
    const Belegpruefung wieder =
        Belegpruefung::lade(db.con, beleg(QStringLiteral("Petersilie 6 Bund 5,40"), lieferant));
    QVERIFY(wieder.zeile(0).hinweise.isEmpty());
    QVERIFY(wieder.zeile(0).angehakt);
}

void TestGebinde::aeltere_rechnung() {
    test::TestDatenbank db(false);
    const qint64 hack =
        ZutatenStore(db.con).anlegen(QStringLiteral("Rinderhack"), QStringLiteral("kg"), 9.0);
    // A price typed today was not bought today: last week's invoice is no older than it.
    const Belegpruefung nach_getipptem =
        Belegpruefung::lade(db.con, beleg(QStringLiteral("Rinderhack 5 kg 47,00"), QString(),
                                          QDate::currentDate().addDays(-7)));
    QVERIFY(nach_getipptem.zeile(0).hinweise.isEmpty());
    Belegpruefung neuere =
        Belegpruefung::lade(db.con, beleg(QStringLiteral("Rinderhack 5 kg 48,00"),
                                          QStringLiteral("Metzgerei Huber"), QDate(2026, 12, 28)));
    QVERIFY(neuere.zeile(0).angehakt);
    uebernimm_preise(db.con, neuere.uebernahme(), neuere.herkunft());
    // The history has the newest entry in front. It keeps the date printed on the invoice, and
    // that date is what the next invoices are compared with.
    QCOMPARE(ZutatenStore(db.con).preisverlauf(hack).front().belegdatum, QDate(2026, 12, 28));

    // 19 December lies before the 28th, the date of the current price. Taking the row over would
    // put a past price in place of a newer one, so it is left unticked.
    const Belegpruefung aeltere =
        Belegpruefung::lade(db.con, beleg(QStringLiteral("Rinderhack 5 kg 47,00"),
                                          QStringLiteral("Metzgerei Huber"), QDate(2026, 12, 19)));
    QCOMPARE(aeltere.zeile(0).hinweise, QStringList{"Älter als der aktuelle Preis (28.12.)"});
    QVERIFY(!aeltere.zeile(0).angehakt);
    // The same day is not older.
    const Belegpruefung gleich =
        Belegpruefung::lade(db.con, beleg(QStringLiteral("Rinderhack 5 kg 48,00"),
                                          QStringLiteral("Metzgerei Huber"), QDate(2026, 12, 28)));
    QVERIFY(gleich.zeile(0).hinweise.isEmpty());
}

void TestGebinde::anderer_lieferant_guenstiger() {
    test::TestDatenbank db(false);
    ZutatenStore(db.con).anlegen(QStringLiteral("Rinderhack"), QStringLiteral("kg"), 9.0);
    alles_alt(db.con);
    Belegpruefung sued =
        Belegpruefung::lade(db.con, beleg(QStringLiteral("Rinderhack 5 kg 42,00"),
                                          QStringLiteral("Frischdienst Süd"), QDate(2026, 11, 12)));
    const Uebernahmebilanz bilanz = uebernimm_preise(db.con, sued.uebernahme(), sued.herkunft());
    // The supplier of the price that costs the dishes is the ingredient's; undone, the
    // former one is back.
    const qint64 hack = bilanz.geaendert.at(0).zutat_id;
    QCOMPARE(ZutatenStore(db.con).zutat(hack)->lieferant, QStringLiteral("Frischdienst Süd"));
    // Undoing works from the balance that the take-over returned, so that value has to be kept
    // until then.
    mache_rueckgaengig(db.con, bilanz);
    QCOMPARE(ZutatenStore(db.con).zutat(hack)->lieferant, QString());
    // The price is taken over again because the checks below need the 42.00 / 5 = 8.40 of this
    // supplier in the history.
    uebernimm_preise(db.con, sued.uebernahme(), sued.herkunft());

    // 47.00 / 5 = 9.40, so the other supplier's 8.40 was cheaper. The rise of about 12 % over the
    // current price brings no note of its own.
    const Belegpruefung huber =
        Belegpruefung::lade(db.con, beleg(QStringLiteral("Rinderhack 5 kg 47,00"),
                                          QStringLiteral("Metzgerei Huber"), QDate(2026, 12, 20)));
    const Belegzeile& z = huber.zeile(0);
    QCOMPARE(z.auskuenfte, QStringList{"Frischdienst Süd zuletzt 8,40 €/kg (12.11.)"});
    // Worth knowing, no fault: the row is taken over as any other.
    QVERIFY(z.hinweise.isEmpty());
    QVERIFY(z.angehakt);
    // The supplier's own last price is no comparison, nor is a dearer one.
    const Belegpruefung selbst =
        Belegpruefung::lade(db.con, beleg(QStringLiteral("Rinderhack 5 kg 43,00"),
                                          QStringLiteral("Frischdienst Süd"), QDate(2026, 12, 20)));
    QVERIFY(selbst.zeile(0).auskuenfte.isEmpty());
    const Belegpruefung billiger =
        Belegpruefung::lade(db.con, beleg(QStringLiteral("Rinderhack 5 kg 40,00"),
                                          QStringLiteral("Metzgerei Huber"), QDate(2026, 12, 20)));
    QVERIFY(billiger.zeile(0).auskuenfte.isEmpty());
}

void TestGebinde::fremde_waehrung() {
    // 12.00 / 6 = 2.00 is near the known 1.80, which leaves the currency as the only note.
    Belegergebnis chf = beleg(QStringLiteral("Sahne 6 l 12,00"));
    chf.waehrung = QStringLiteral("CHF");
    Belegpruefung pruefung(chf, kueche(), Vorwissen{});
    QCOMPARE(pruefung.zeile(0).hinweise, QStringList{"Währung CHF – nicht in Euro"});
    QVERIFY(!pruefung.zeile(0).angehakt);
    // Ticked, it is still no euro price.
    pruefung.hake(0, true);
    // uebernahme() counts here the ticked rows it had to leave out, so the caller can tell the
    // user that something was refused.
    int ungueltig = 0;
    QVERIFY(pruefung.uebernahme(&ungueltig).isEmpty());
    QCOMPARE(ungueltig, 1);
    // A euro price typed is one.
    pruefung.setze_preis(0, 2.05);
    QVERIFY(pruefung.zeile(0).hinweise.isEmpty());
    QCOMPARE(pruefung.uebernahme().size(), 1);

    // A line of its own currency in a euro invoice.
    Belegergebnis usd = beleg(QStringLiteral("Sahne 6 l 12,00\nPils 10 l 16,00"));
    usd.waehrung = QStringLiteral("EUR");
    // The currency of a row goes before that of the document: the first row has none of its own
    // and follows the EUR, the second is refused for its USD.
    usd.positionen[1].waehrung = QStringLiteral("USD");
    const Belegpruefung gemischt(usd, kueche(), Vorwissen{});
    QVERIFY(gemischt.zeile(0).hinweise.isEmpty());
    QCOMPARE(gemischt.zeile(1).hinweise, QStringList{"Währung USD – nicht in Euro"});
}

// Setting the supplier brings its memory: the rows start again from what is remembered for
// that supplier, but a choice the user made stays.
void TestGebinde::lieferant_wechseln() {
    test::TestDatenbank db(false);
    const qint64 sahne =
        ZutatenStore(db.con).anlegen(QStringLiteral("Sahne"), QStringLiteral("l"), 1.7);
    const qint64 hack =
        ZutatenStore(db.con).anlegen(QStringLiteral("Rinderhack"), QStringLiteral("kg"), 9.0);
    // The memory is written directly, without a take-over. The key is the article number with
    // "nr:" before it, and 10.0 is the carton's content in litres.
    ZuordnungStore(db.con).merke(QStringLiteral("nr:900"), QStringLiteral("Frischdienst Süd"),
                                 sahne, 10.0);
    alles_alt(db.con);
    // The review starts without a supplier, so the memory for number 900 is not found and the name
    // alone does not lead to the cream.
    Belegpruefung pruefung =
        Belegpruefung::lade(db.con, tabelle({zeile("900", "Schlagobers", 1, "Karton", 18.0),
                                             zeile({}, "Rinderhack", 2, "kg", 9.5)}));
    QVERIFY(pruefung.zeile(0).zutat_id() != sahne);
    // The choice is made before the supplier changes. The name would lead to the same ingredient
    // anyway, so the origin Hand is what shows that the choice was kept and not worked out anew.
    pruefung.waehle(1, ZutatenStore(db.con).zutat(hack));
    // The prior knowledge has to be loaded for the same supplier that is set, since the two
    // arguments are passed separately. Afterwards 18.00 / 10 = 1.80 per litre.
    pruefung.wechsle_lieferant(
        QStringLiteral("Frischdienst Süd"),
        Belegpruefung::lade_vorwissen(db.con, QStringLiteral("Frischdienst Süd")));
    QCOMPARE(pruefung.zeile(0).zutat_id(), sahne);
    QCOMPARE(pruefung.zeile(0).herkunft, Wahlherkunft::Gedaechtnis);
    QCOMPARE(*pruefung.zeile(0).wirksamer_preis(), 1.8);
    QVERIFY(pruefung.zeile(0).angehakt);
    QCOMPARE(pruefung.zeile(1).herkunft, Wahlherkunft::Hand);
    QCOMPARE(pruefung.herkunft().lieferant, QStringLiteral("Frischdienst Süd"));
}

void TestGebinde::riesiger_name() {
    Belegergebnis e = beleg(QStringLiteral("Sahne 6 l 10,80"));
    // Name and raw text are enlarged after parsing, so the limits tested are those of the review
    // and not of the text reader.
    e.positionen[0].name = QString(2'000'000, u'x');
    e.positionen[0].rohtext = e.positionen[0].name;
    e.hinweise << QString(100'000, u'y');
    const Belegpruefung pruefung(e, kueche(), Vorwissen{});
    // 501 is the limit of 500 characters plus one more. The raw text and the document's notes
    // follow the same pattern with limits of 1000 and 300.
    QCOMPARE(pruefung.zeile(0).name.size(), 501);
    QVERIFY(pruefung.zeile(0).position.rohtext.size() <= 1001);
    QVERIFY(pruefung.zeile(0).hinweise.contains(QStringLiteral("Name gekürzt (über 500 Zeichen)")));
    QVERIFY(pruefung.ergebnis().hinweise[0].size() <= 301);
}

// Once taken over for a supplier, a document with the same VAT number is that supplier's,
// whatever its letterhead reads.
void TestGebinde::lieferant_an_seiner_kennung() {
    test::TestDatenbank db(false);
    ZutatenStore(db.con).anlegen(QStringLiteral("Sahne"), QStringLiteral("l"), 1.7);
    alles_alt(db.con);
    // Here the text keeps its letterhead, because supplier and VAT number have to be read from it.
    // beleg() would overwrite the supplier.
    Belegergebnis erste = aus_text(QStringLiteral("Frischdienst Süd GmbH\nUSt-IdNr. DE123456789\n"
                                                  "Sahne 6 l 10,80"),
                                   Quelle::Textlage);
    QCOMPARE(erste.lieferant, QStringLiteral("Frischdienst Süd GmbH"));
    QCOMPARE(erste.lieferantenkennungen, QStringList{"DE123456789"});
    Belegpruefung pruefung = Belegpruefung::lade(db.con, erste);
    // The identifiers are an argument of their own. The take-over ties them to the supplier, and
    // the next review looks them up.
    uebernimm_preise(db.con, pruefung.uebernahme(), pruefung.herkunft(), nullptr,
                     pruefung.ergebnis().lieferantenkennungen);
    // The letterhead differs and the number is grouped by spaces, so it has to be brought to one
    // form before it is looked up. The remembered name then replaces the one that was read.
    const Belegergebnis zweite =
        aus_text(QStringLiteral(
                     "FDS Frischdienst · Logistik KG\nUSt-IdNr.: DE 123 456 789\nSahne 6 l 11,40"),
                 Quelle::Textlage);
    QCOMPARE(Belegpruefung::lade(db.con, zweite).ergebnis().lieferant,
             QStringLiteral("Frischdienst Süd GmbH"));
    // Nothing taken over, nothing remembered.
    const Belegergebnis dritte =
        aus_text(QStringLiteral("Metzgerei Huber e.K.\nUSt-IdNr. DE555666777\nSahne 6 l 11,40"),
                 Quelle::Textlage);
    Belegpruefung keine = Belegpruefung::lade(db.con, dritte);
    // With all rows unticked the take-over gets an empty list. The supplier must not be learned
    // from it although its identifiers are passed along.
    keine.hake_alle(false);
    uebernimm_preise(db.con, keine.uebernahme(), keine.herkunft(), nullptr,
                     keine.ergebnis().lieferantenkennungen);
    QCOMPARE(ZuordnungStore(db.con).lieferant_mit({QStringLiteral("DE555666777")}), QString());
}

QTEST_GUILESS_MAIN(TestGebinde)
#include "test_gebinde.moc"
