/*
 * Tests how receipt rows are checked against known ingredients and how earlier assignments come
 * back on the next receipt. Two data-driven tests call the rule functions directly; the others
 * start from receipt text, which becomes rows with a suggested ingredient, a note and a check
 * mark. The tests that use a page edit rows through its table model and read the same cells back.
 * What one receipt teaches is kept in the database, by a click on the take-over button or by a
 * direct merke() call, so the order of remembering first and reading afterwards matters.
 */
#include "modelle/belegzeilen_modell.h"
#include "pages/belege_page.h"
#include "pruefung.h"
#include "test_support.h"
#include "zuordnung_store.h"
#include "zutaten_store.h"

#include "anweisung.h"

#include <QPushButton>
#include <QTest>
#include <memory>

using namespace zelvo;

namespace {

// The second member stays empty because the tests hand text or finished results to the page
// themselves.
Erkennung ohne_erkennung() {
    return {[] { return true; }, {}};
}

// Gives 0 when no ingredient has that name, so a misspelt name fails only later, in a comparison.
// Bound parameters count from 1, result columns from 0.
qint64 id_von(zelvo::Verbindung& con, const QString& name) {
    zelvo::Anweisung q(con, "SELECT id FROM zutat WHERE name = ?");
    q.binde(1, name.toStdString());
    return q.schritt() ? q.spalte(0).ganzzahl() : 0;
}

QVariant zelle(const BelegePage& page, int r, int spalte, int rolle = Qt::DisplayRole) {
    return page.zeilen->index(r, spalte).data(rolle);
}

// A partially checked cell counts as not checked.
bool angehakt(const BelegePage& page, int r) {
    return zelle(page, r, BelegzeilenModell::Uebernehmen, Qt::CheckStateRole) == Qt::Checked;
}

// The page is const, yet its model changes: zeilen is reached through a pointer, which does not
// pass the const on. The result of setData is dropped, so a refused edit shows only in what a test
// reads afterwards.
void hake(const BelegePage& page, int r) {
    page.zeilen->setData(page.zeilen->index(r, BelegzeilenModell::Uebernehmen), Qt::Checked,
                         Qt::CheckStateRole);
}

QString gewaehlt(const BelegePage& page, int r) {
    return zelle(page, r, BelegzeilenModell::Zutat).toString();
}

QString wahl_tipp(const BelegePage& page, int r) {
    return zelle(page, r, BelegzeilenModell::Zutat, Qt::ToolTipRole).toString();
}

// Writes an id under the edit role, setData's default, while gewaehlt() reads the display role and
// gets a name from the same cell. NEU is accepted in place of an id and stands for a new
// ingredient.
void waehle(const BelegePage& page, int r, qint64 zutat_id) {
    page.zeilen->setData(page.zeilen->index(r, BelegzeilenModell::Zutat), zutat_id);
}

QString hinweis(const BelegePage& page, int r) {
    return zelle(page, r, BelegzeilenModell::Hinweis).toString();
}

} // namespace

// QtTest finds the private slots by name: init() runs before each test, and a slot ending in _data
// supplies the rows for the test of the same name.
class TestPruefung : public QObject {
    Q_OBJECT

private slots:
    void init();

    void hinweise_data();
    void hinweise();
    void zuordnungsname_data();
    void zuordnungsname();
    void zeilen_mit_hinweis();
    void zweiter_beleg_beginnt_wie_zugeordnet();
    void lieferant_hat_sein_eigenes_gedaechtnis();
    void erkannte_namen_in_eigenen_worten();
    void gleicher_artikel_anderer_preis();
    void bekannter_lieferant_wird_genommen();
    void zutat_zweimal_auf_dem_beleg();

private:
    // Pages and stores work on the connection in here, so the database has to outlive them. They
    // are locals of the test functions and are gone before init() replaces it.
    std::unique_ptr<test::TestDatenbank> db;
};

// A fresh database for each test, and for each data row, keeps assignments remembered by one test
// out of the next. The new one is built before the old one is destroyed, so two exist for a
// moment.
void TestPruefung::init() {
    db = std::make_unique<test::TestDatenbank>();
}

void TestPruefung::hinweise_data() {
    QTest::addColumn<QString>("einheit"); // of the position; "-" for none
    QTest::addColumn<double>("preis");
    QTest::addColumn<bool>("neu"); // "+ neu anlegen": nothing to compare with
    // Whole lists are compared, so the order of the notes counts as well as their wording.
    QTest::addColumn<QStringList>("hinweise");
    // The ingredient: 2.90 € per kg.
    QTest::addRow("plausible") << "kg" << 3.1 << false << QStringList{};
    // A missing unit reaches the check as nullopt, not as an empty string.
    QTest::addRow("no unit is no mismatch") << "-" << 3.1 << false << QStringList{};
    QTest::addRow("unit case does not count") << "KG" << 3.1 << false << QStringList{};
    QTest::addRow("litres against kilograms")
        << "l" << 3.1 << false << QStringList{"Einheit l, Zutat in kg"};
    // 4.35 / 2.90 is 1.5, so the limit itself still passes without a note.
    QTest::addRow("just within 1.5 up") << "kg" << 4.35 << false << QStringList{};
    // 9.86 / 2.90 is 3.4, which is 240 % more.
    QTest::addRow("more than 1.5 up")
        << "kg" << 9.86 << false << QStringList{"+240 % gegenüber 2,90 €"};
    // 1.16 / 2.90 is 0.4, which is 60 % less.
    QTest::addRow("more than 1.5 down")
        << "kg" << 1.16 << false << QStringList{"-60 % gegenüber 2,90 €"};
    // 2900 / 2.90 is 1000, the step between gram and kilogram, so the comparison also asks about
    // the unit. The note on the absolute price comes first.
    QTest::addRow("price per gram taken for one per kilogram")
        << "kg" << 2900.0 << false
        << QStringList{"Preis über 1.000,00 €",
                       "+99900 % gegenüber 2,90 € – Preis je g statt je kg?"};
    // 0.0029 / 2.90 is 0.001, a change of -99.9 % that is shown rounded as -100 %. The question
    // about the unit is the other way round here.
    QTest::addRow("a thousandth") << "kg" << 0.0029 << false
                                  << QStringList{
                                         "Preis unter 1 Cent",
                                         "-100 % gegenüber 2,90 € – Preis je kg statt je g?"};
    QTest::addRow("below a cent on a new ingredient")
        << "kg" << 0.004 << true << QStringList{"Preis unter 1 Cent"};
    // Tiny but not zero: the note must be the one for less than a cent, not "Preis 0".
    QTest::addRow("far below a cent") << "kg" << 1e-40 << true << QStringList{"Preis unter 1 Cent"};
    QTest::addRow("a cent is a price") << "kg" << 0.01 << true << QStringList{};
    // Zero and negative prices get their own note alone, without the percentage or the note about
    // less than a cent.
    QTest::addRow("zero") << "kg" << 0.0 << false << QStringList{"Preis 0"};
    QTest::addRow("negative") << "kg" << -2.5 << false << QStringList{"Preis negativ"};
    // Neither the unit l nor the price 9.86 is compared when there is no ingredient to hold them
    // against.
    QTest::addRow("new ingredient, no price warning") << "l" << 9.86 << true << QStringList{};
    QTest::addRow("new ingredient, still no zero price")
        << "kg" << 0.0 << true << QStringList{"Preis 0"};
}

void TestPruefung::hinweise() {
    QFETCH(QString, einheit);
    QFETCH(double, preis);
    QFETCH(bool, neu);
    const Zutat kartoffeln{1, QStringLiteral("Kartoffeln"), QStringLiteral("kg"), 2.9, {}};
    const std::optional<QString> e =
        einheit == QLatin1String("-") ? std::nullopt : std::optional(einheit);
    // QTEST compares with the "hinweise" column of the current row. A new ingredient is passed as
    // nullopt.
    QTEST(pruefe_position(e, preis, neu ? std::nullopt : std::optional(kartoffeln)), "hinweise");
}

void TestPruefung::zuordnungsname_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("schluessel");
    QTest::addRow("case folded") << "Rinderhackfleisch FRISCH 5kg"
                                 << "rinderhackfleisch frisch 5kg";
    // No-break space, tabs and ideographic space all count as white space, not just the plain
    // blank.
    QTest::addRow("white space collapsed and trimmed") << "\u00A0 Rinder\t\thack  frisch \u3000"
                                                       << "rinder hack frisch";
    // The capital ẞ folds to ß and not to ss, so both words keep their length.
    QTest::addRow("capital sharp s") << "GROẞE Straße"
                                     << "große straße";
}

void TestPruefung::zuordnungsname() {
    QFETCH(QString, name);
    QTEST(zelvo::zuordnungsname(name), "schluessel");
}

void TestPruefung::zeilen_mit_hinweis() {
    BelegePage page(db->con, ohne_erkennung());
    page.text_gelesen(QStringLiteral("Salat 1 kg 4,00\nSalat 1 l 4,00\nSalat 1 kg 40,00"));
    // A null QString equals an empty one, so this means no note at all.
    QCOMPARE(hinweis(page, 0), QString());
    // Rows without a note start checked and rows with one start unchecked, so a doubtful row is
    // taken over only after the user ticks it.
    QVERIFY(angehakt(page, 0));
    QCOMPARE(hinweis(page, 1), QStringLiteral("Einheit l, Zutat in kg"));
    QVERIFY(!angehakt(page, 1));
    QVERIFY(!angehakt(page, 2));

    // The notes follow the row: a typed price, another ingredient, a new one.
    const QModelIndex preis = page.zeilen->index(2, BelegzeilenModell::Preis);
    page.zeilen->setData(preis, 4.1);
    QCOMPARE(hinweis(page, 2), QString());
    // An unreadable entry is not refused; it turns into a note on the row.
    page.zeilen->setData(preis, QStringLiteral("abc"));
    QCOMPARE(hinweis(page, 2), QStringLiteral("Preis unlesbar"));
    // A readable price has to be back first, so that the next check is about the comparison: 40.00
    // is far off for Salat but has nothing to be compared with on a new ingredient.
    page.zeilen->setData(preis, 40.0);
    waehle(page, 2, NEU);
    QCOMPARE(hinweis(page, 2), QString());
    // A row with a note may still be checked and taken over.
    hake(page, 1);
    QCOMPARE(page.zeilen->pruefung().uebernahme().size(), 2);
}

void TestPruefung::zweiter_beleg_beginnt_wie_zugeordnet() {
    BelegePage page(db->con, ohne_erkennung());
    const QString beleg =
        QStringLiteral("Rinderhackfleisch frisch 5kg 44,50\nEisbergsalat 1 kg 3,90");
    page.text_gelesen(beleg);
    // Word overlap finds nothing for the first, "Salat" is no word of "Eisbergsalat".
    QCOMPARE(gewaehlt(page, 0), QStringLiteral("+ neu anlegen"));
    waehle(page, 0, id_von(db->con, QStringLiteral("Rinderhack")));
    waehle(page, 1, id_von(db->con, QStringLiteral("Salat")));
    // Taking over is what the second reading relies on: the choices made above must come back from
    // the database.
    page.uebernehmen_knopf->click();

    // Case, the double blank and the price differ from the first receipt; the normalised name is
    // still the same.
    page.text_gelesen(
        QStringLiteral("RINDERHACKFLEISCH  frisch 5kg 45,00\nEisbergsalat 1 kg 4,10"));
    QCOMPARE(gewaehlt(page, 0), QStringLiteral("Rinderhack"));
    QCOMPARE(wahl_tipp(page, 0), QStringLiteral("Zuletzt so zugeordnet"));
    QCOMPARE(gewaehlt(page, 1), QStringLiteral("Salat"));

    // A new assignment wins; a deleted ingredient is forgotten.
    waehle(page, 1, id_von(db->con, QStringLiteral("Cheddar")));
    // The hint belongs to a remembered choice, so choosing by hand removes it.
    QCOMPARE(wahl_tipp(page, 1), QString());
    // Ticked by hand so that the row is taken over whatever state the new choice left it in.
    hake(page, 1);
    page.uebernehmen_knopf->click();
    // Removed after its assignment was stored, so the next reading meets a memory whose ingredient
    // no longer exists.
    ZutatenStore(db->con).entfernen(id_von(db->con, QStringLiteral("Rinderhack")));
    page.text_gelesen(beleg);
    QCOMPARE(gewaehlt(page, 0), QStringLiteral("+ neu anlegen"));
    QCOMPARE(wahl_tipp(page, 0), QString());
    QCOMPARE(gewaehlt(page, 1), QStringLiteral("Cheddar"));
}

void TestPruefung::lieferant_hat_sein_eigenes_gedaechtnis() {
    ZuordnungStore gedaechtnis(db->con);
    const qint64 salat = id_von(db->con, QStringLiteral("Salat"));
    const qint64 cheddar = id_von(db->con, QStringLiteral("Cheddar"));
    // The name is given in the lower-case form that zuordnungsname() yields. The empty supplier
    // makes this the general entry, the next call the one for a single supplier.
    gedaechtnis.merke(QStringLiteral("käsemischung"), QString(), salat);
    gedaechtnis.merke(QStringLiteral("käsemischung"), QStringLiteral("Käserei Alpen"), cheddar);

    BelegePage page(db->con, ohne_erkennung());
    Belegergebnis ergebnis = aus_text(QStringLiteral("Käsemischung 1 kg 12,00"));
    ergebnis.lieferant = QStringLiteral("Käserei Alpen");
    page.ergebnis_gelesen(ergebnis);
    QCOMPARE(gewaehlt(page, 0), QStringLiteral("Cheddar"));
    // Nothing is remembered for this supplier, so the general entry applies and gives Salat.
    ergebnis.lieferant = QStringLiteral("Großmarkt");
    page.ergebnis_gelesen(ergebnis);
    QCOMPARE(gewaehlt(page, 0), QStringLiteral("Salat"));
}

void TestPruefung::erkannte_namen_in_eigenen_worten() {
    const qint64 rinderhack = id_von(db->con, QStringLiteral("Rinderhack"));
    // Stored without the weight: the text "5kg" does not become part of the position's name.
    ZuordnungStore(db->con).merke(QStringLiteral("rinderhackfleisch frisch"), QString(),
                                  rinderhack);
    BelegePage page(db->con, ohne_erkennung());
    const QString text = QStringLiteral("Rinderhackfleisch frlsch 5kg 44,50\nCheddsr 1 kg 12,00");
    // What the kitchen has assigned before and its ingredients' names put a misread letter
    // right, so that the memory finds its name again.
    page.ergebnis_gelesen(aus_text(text, Quelle::Texterkennung));
    const int name = BelegzeilenModell::Position;
    QCOMPARE(zelle(page, 0, name).toString(), QStringLiteral("Rinderhackfleisch frisch"));
    // The tooltip holds the whole receipt line, with the corrected word in it.
    QCOMPARE(zelle(page, 0, name, Qt::ToolTipRole).toString(),
             QStringLiteral("Rinderhackfleisch frisch 5kg 44,50"));
    QCOMPARE(gewaehlt(page, 0), QStringLiteral("Rinderhack"));
    QCOMPARE(wahl_tipp(page, 0), QStringLiteral("Zuletzt so zugeordnet"));
    // This correction comes from the ingredient's own name, as the test remembers nothing for
    // Cheddar.
    QCOMPARE(zelle(page, 1, name).toString(), QStringLiteral("Cheddar"));
    // Text the user pasted was not misread.
    page.ergebnis_gelesen(aus_text(text, Quelle::Eingefuegt));
    QCOMPARE(zelle(page, 0, name).toString(), QStringLiteral("Rinderhackfleisch frlsch"));
    QCOMPARE(zelle(page, 1, name).toString(), QStringLiteral("Cheddsr"));
}

// The invoice that prints an article number finds the assignment again by it, however its
// price or its spelling moves; one without the number still by its name.
void TestPruefung::gleicher_artikel_anderer_preis() {
    BelegePage page(db->con, ohne_erkennung());
    // 16 pieces at 0.38 make 6.08, so the line carries both a unit price and a total.
    Belegergebnis erste = aus_text(QStringLiteral("600499 Brötchen 16 Stk 0,38 6,08"));
    erste.lieferant = QStringLiteral("Bäckerei Wolf");
    page.ergebnis_gelesen(erste);
    // The leading article number is split off and does not show in the name.
    QCOMPARE(zelle(page, 0, BelegzeilenModell::Position).toString(), QStringLiteral("Brötchen"));
    waehle(page, 0, id_von(db->con, QStringLiteral("Burger-Bun")));
    page.uebernehmen_knopf->click();

    Belegergebnis zweite = aus_text(QStringLiteral("600499 Brötchen Sesam 16 Stk 0,41 6,56"));
    zweite.lieferant = QStringLiteral("Bäckerei Wolf");
    page.ergebnis_gelesen(zweite);
    QCOMPARE(gewaehlt(page, 0), QStringLiteral("Burger-Bun"));
    QCOMPARE(wahl_tipp(page, 0), QStringLiteral("Zuletzt so zugeordnet"));
    // The price per piece is taken, not the line total of 16 x 0.41 = 6.56.
    QCOMPARE(page.zeilen->pruefung().zeile(0).preis, std::optional<double>(0.41));
    // Under the number, not under the name: another article of that name is not it.
    Belegergebnis andere = aus_text(QStringLiteral("700100 Brötchen 16 Stk 0,38 6,08"));
    andere.lieferant = QStringLiteral("Bäckerei Wolf");
    page.ergebnis_gelesen(andere);
    QCOMPARE(gewaehlt(page, 0), QStringLiteral("+ neu anlegen"));
    // Another supplier's number 600499 is another article.
    Belegergebnis fremd = aus_text(QStringLiteral("600499 Brötchen 16 Stk 0,38 6,08"));
    fremd.lieferant = QStringLiteral("Großmarkt");
    page.ergebnis_gelesen(fremd);
    QCOMPARE(gewaehlt(page, 0), QStringLiteral("+ neu anlegen"));
}

// The supplier read from a letterhead is the one the kitchen knows, spelt as it knows it,
// so that its memory applies.
void TestPruefung::bekannter_lieferant_wird_genommen() {
    const qint64 cheddar = id_von(db->con, QStringLiteral("Cheddar"));
    ZuordnungStore(db->con).merke(QStringLiteral("käsemischung"), QStringLiteral("Käserei Alpen"),
                                  cheddar);
    // Upper case, a double blank and the added "GmbH" all differ from the remembered spelling.
    Belegergebnis gelesen = aus_text(QStringLiteral("Käsemischung 1 kg 12,00"), Quelle::Textlage);
    gelesen.lieferant = QStringLiteral("KÄSEREI  Alpen GmbH");
    // Loads the check without a page: matching the supplier and looking up the memory both happen
    // in lade().
    const Belegpruefung pruefung = Belegpruefung::lade(db->con, gelesen);
    QCOMPARE(pruefung.ergebnis().lieferant, QStringLiteral("Käserei Alpen"));
    QCOMPARE(pruefung.zeile(0).zutat_id(), cheddar);
}

// Two rows remembered for one ingredient: both say so, and only the last one checked is
// applied and counted.
void TestPruefung::zutat_zweimal_auf_dem_beleg() {
    const qint64 cheddar = id_von(db->con, QStringLiteral("Cheddar"));
    // Two different names lead to the same ingredient, which is how one receipt can hold it twice.
    ZuordnungStore(db->con).merke(QStringLiteral("bergkäse"), QString(), cheddar);
    ZuordnungStore(db->con).merke(QStringLiteral("cheddar gerieben"), QString(), cheddar);
    BelegePage page(db->con, ohne_erkennung());
    page.text_gelesen(QStringLiteral("Bergkäse 1 kg 12,00\nCheddar gerieben 1 kg 13,00\n"
                                     "Salat 1 kg 4,00"));
    const QString zweimal = QStringLiteral("Zutat zweimal auf dem Beleg");
    QVERIFY(hinweis(page, 0).contains(zweimal));
    QVERIFY(hinweis(page, 1).contains(zweimal));
    QVERIFY(!hinweis(page, 2).contains(zweimal));
    // Choosing another ingredient for one of them takes the note from both.
    waehle(page, 0, id_von(db->con, QStringLiteral("Salat")));
    QVERIFY(!hinweis(page, 0).contains(zweimal));
    QVERIFY(!hinweis(page, 1).contains(zweimal));
    waehle(page, 0, cheddar);
    QVERIFY(hinweis(page, 0).contains(zweimal));
    hake(page, 0);
    hake(page, 1);
    // Rows 0 and 1 both carry Cheddar, at 12.00 and 13.00; the later row wins, so 13.00 is stored.
    // Row 2 had no such note and was never ticked here, yet it counts because it started checked.
    const Uebernahmebilanz bilanz = uebernimm_preise(db->con, page.zeilen->pruefung().uebernahme());
    QCOMPARE(bilanz.aktualisiert, 2); // Cheddar once, Salat once
    QCOMPARE(ZutatenStore(db->con).preis(cheddar), std::optional<double>(13.0));
}

// Supplies main(). The .moc file is included below because a class with Q_OBJECT is defined in
// this source file and not in a header.
QTEST_MAIN(TestPruefung)
#include "test_pruefung.moc"
