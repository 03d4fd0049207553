/*
 * Drives the calculation page through real clicks and key presses on a small kitchen of base
 * recipes and a dish, then compares three views of the result: the widgets, the cells of the
 * recipe model and the rows in the database file. A test picks a recipe by name, opens a cell
 * editor, types or chooses a value, and reads the costs that follow from it. Data set up through
 * the stores goes past the page, so a reload (lade_listen, lade_gericht, auffrischen or a new
 * page) has to come before the check. Refusals are tested by running the action while a message
 * box is answered and comparing snapshots of the tables taken before and after.
 */
#include "eingabe.h"
#include "gerichte_store.h"
#include "kennzeichnung.h"
#include "modelle/gerichte_modell.h"
#include "modelle/rezept_modell.h"
#include "modelle/zutaten_auswahl.h"
#include "pages/kalkulation_page.h"
#include "test_support.h"
#include "theme.h"
#include "zahlen.h"
#include "zutaten_store.h"

#include "anweisung.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBrush>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPdfDocument>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace zelvo;

namespace {

using S = RezeptModell::Spalte;

// Objects released with deleteLater wait for control to return to the event loop. Sending their
// DeferredDelete events by hand destroys them at once, so widgets of an old page are gone before
// the next step.
void loesche_aufgeschobene() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Keeps the order of the model, so a comparison with an expected list checks the sorting as well
// as the filtering. An empty model gives an empty list.
QStringList listeneintraege(const QAbstractItemModel* m) {
    QStringList texte;
    for (int i = 0; i < m->rowCount(); ++i)
        texte << m->index(i, 0).data().toString();
    return texte;
}

// The sum of the row costs as the rows show them, in the form the key figure has.
QString summe_der_zeilen(const RezeptModell* m) {
    double summe = 0;
    for (int r = 0; r < m->rowCount(); ++r)
        summe += m->index(r, S::Kosten).data(Qt::EditRole).toDouble();
    return zelvo::euro(summe);
}

} // namespace

// A kitchen with two base recipes and a dish:
//   Sauce Hollandaise, ergibt 1,2 l: 500 g Butter (9,60 €/kg, G) and 6 Stück Eier (4,00 €/kg,
//   60 g a piece, C): 4,80 € + 1,44 € = 6,24 €, 5,20 € je l.
//   Knödel, ergibt 12 Portionen: 1,5 kg Brot (3,60 €/kg, A, additive 2): 5,40 €, 0,45 € je
//   Portion.
//   Spargel (24,90 €): 0,3 kg Spargel (12,00 €/kg): 3,60 €.
class TestGrundrezeptePage : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs init and cleanup around each test function and again for each data row, so
    // every case begins with the same kitchen and nothing a case writes reaches the next one.
    void init();
    void cleanup();

    void grundrezept_anlegen();
    void neu_legt_an_was_die_liste_zeigt_data();
    void neu_legt_an_was_die_liste_zeigt();
    void ausbeute_im_rezept();
    void liste_nach_art_data();
    void liste_nach_art();
    void kopf_eines_grundrezepts();
    void im_gericht_verwendet_data();
    void im_gericht_verwendet();
    void ergibt_geaendert_das_gericht_folgt();
    void ergibt_einheit_die_ein_verwender_nicht_nimmt();
    void einheit_die_nicht_umrechnet_data();
    void einheit_die_nicht_umrechnet();
    void kreis_abgelehnt_data();
    void kreis_abgelehnt();
    void zeile_ohne_kosten();
    void allergene_durch_ein_grundrezept();
    void grundrezept_entfernen_fragt_nach_verwendern();
    void grundrezept_umbenannt_und_dupliziert();
    void preis_erreicht_das_grundrezept_im_gericht();
    void schreibfehler_data();
    void schreibfehler();

private:
    // Replaces the page with a new one on the same database. A test calls it after changing data
    // through a store when it wants the page to read everything from the start.
    void starte_seite();
    // Four tables as text, one entry per row. Two snapshots that are equal show that an action
    // left these tables untouched; other tables are not looked at.
    QStringList db_inhalt() const;
    // Goes through the page on each call, because starte_seite replaces the page and its model. A
    // model pointer kept across that call would dangle.
    RezeptModell* modell() const { return page->rezeptmodell; }
    QModelIndex zelle(int r, int c) const { return page->rezeptmodell->index(r, c); }
    // Gives the editor of a cell, opening it with a click if needed; null where the click opens
    // none. Callers cast the result and check it before use.
    QWidget* oeffne(int r, int c) const;
    void zeige(const QString& name) const;
    // The row of the line that uses `text` ("Butter (kg)"); -1 where there is none.
    int zeile_mit(const QString& text) const;
    // Chooses `text` in the open unit chooser of row r, as a click on the entry does.
    void waehle_einheit(int r, const QString& text) const;
    // Adds a line to the recipe shown and chooses `suche` in its chooser by typing it.
    void neue_zeile_mit(const QString& suche) const;
    // Replaces the value of a spin box by typing and commits it with Return. It accepts null so
    // that the result of a failed cast can be passed in: the check inside reports it.
    void tippe(QDoubleSpinBox* ziel, const QString& tasten) const;
    QPushButton* knopf(const QString& text) const;

    // Members are destroyed in reverse order, so the page declared after the database goes before
    // it. Its connection is the one handed to the page and to the stores.
    std::unique_ptr<test::TestDatenbank> db;
    std::unique_ptr<KalkulationPage> page;
    // Row ids handed out by the stores in init. Some SQL texts below write them as literals, 1 for
    // the sauce and 3 for the dish, which depends on the order in which init creates the recipes.
    qint64 butter = 0, eier = 0, brot = 0, spargel = 0;
    qint64 sauce = 0, knoedel = 0, gericht = 0;
};

// Fills the tables through the stores first and starts the page last, so the page finds the whole
// kitchen on its first read.
void TestGrundrezeptePage::init() {
    db = std::make_unique<test::TestDatenbank>(false);
    ZutatenStore zutaten(db->con);
    GerichteStore gerichte(db->con);
    butter = zutaten.anlegen(QStringLiteral("Butter"), QStringLiteral("kg"), 9.6);
    eier = zutaten.anlegen(QStringLiteral("Eier"), QStringLiteral("kg"), 4.0);
    // Lets a count of eggs be costed by weight: 6 Stück × 0,06 kg = 0,36 kg, and at 4,00 €/kg that
    // is 1,44 €. zeile_ohne_kosten takes this weight away to make the same line impossible to
    // cost.
    zutaten.setze_stueckgewicht(eier, 0.06);
    brot = zutaten.anlegen(QStringLiteral("Brot"), QStringLiteral("kg"), 3.6);
    spargel = zutaten.anlegen(QStringLiteral("Spargel"), QStringLiteral("kg"), 12.0);
    zutaten.setze_kennzeichen(butter, {*lies_allergene(u"G"), 0});
    zutaten.setze_kennzeichen(eier, {*lies_allergene(u"C"), 0});
    zutaten.setze_kennzeichen(brot, {*lies_allergene(u"A"), *lies_zusatzstoffe(u"2")});

    // The three recipes must stay in this order. In a new database they get the ids 1, 2 and 3,
    // and later queries ask for the sauce as 1 and the dish as 3.
    sauce =
        gerichte.grundrezept_anlegen(QStringLiteral("Sauce Hollandaise"), 1.2, QStringLiteral("l"));
    // A line may name its own unit or leave it out. 500 g here is converted to 0,5 kg of butter,
    // 4,80 €; the bread line below names none and so counts 1,5 in the ingredient's kg, 5,40 €.
    gerichte.zeile_anlegen(sauce, butter, 500, QStringLiteral("g"));
    gerichte.zeile_anlegen(sauce, eier, 6, QStringLiteral("Stück"));
    knoedel = gerichte.grundrezept_anlegen(QStringLiteral("Knödel"), 12, QStringLiteral("Portion"));
    gerichte.zeile_anlegen(knoedel, brot, 1.5);
    gericht = gerichte.anlegen(QStringLiteral("Spargel"), 24.9);
    gerichte.zeile_anlegen(gericht, spargel, 0.3);
    starte_seite();
}

// The old page is destroyed, with its deferred deletions, before the new one is built, so two
// pages never work on the connection at the same time.
void TestGrundrezeptePage::starte_seite() {
    page.reset();
    loesche_aufgeschobene();
    page = std::make_unique<KalkulationPage>(db->con);
    page->resize(1100, 760);
    page->show();
    // The clicks in oeffne aim at positions on screen, which exist once the window has been shown
    // and laid out. By default a failed check in a void helper leaves just the helper: the test is
    // marked as failed but the caller goes on.
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
}

// The order matters: the page and its deferred deletions go while the connection is still open,
// the database last. Reversed, widgets would be torn down over a closed connection.
void TestGrundrezeptePage::cleanup() {
    page.reset();
    loesche_aufgeschobene();
    db.reset();
}

// Reads through a second, read-only connection, which sees what has been committed to the file and
// not what an open transaction or the page holds in memory.
QStringList TestGrundrezeptePage::db_inhalt() const {
    zelvo::Verbindung leser =
        zelvo::test::datei_oeffnen(db->pfad().toStdString(), SQLite::OPEN_READONLY);
    QStringList zeilen;
    // Ordering by id makes the snapshot independent of the order in which SQLite happens to return
    // rows; without it two equal tables could compare as different.
    for (const char* sql : {"SELECT * FROM zutat ORDER BY id", "SELECT * FROM gericht ORDER BY id",
                            "SELECT * FROM rezeptzeile ORDER BY id",
                            "SELECT * FROM rezeptzeile_grundrezept ORDER BY id"}) {
        zelvo::Anweisung abfrage(leser, sql);
        while (abfrage.schritt()) {
            QStringList felder;
            // The number of columns comes from the statement. Together with SELECT * this takes a
            // column added to one of the tables into the comparison without a change here.
            for (int i = 0; i < abfrage.spaltenzahl(); ++i)
                felder << QString::fromStdString(abfrage.spalte(i).bytes());
            zeilen << felder.join(QLatin1Char('|'));
        }
    }
    return zeilen;
}

// An editor that is already open is returned as it is, without a click. neue_zeile_mit relies on
// this, since the chooser of a new line is open from the start and a second click could disturb
// it.
QWidget* TestGrundrezeptePage::oeffne(int r, int c) const {
    const QModelIndex ziel = zelle(r, c);
    if (QWidget* offen = page->rezept->indexWidget(ziel))
        return offen;
    // visualRect of a row scrolled out of view lies outside the viewport, so a click on its centre
    // would miss. Scrolling has to come first.
    page->rezept->scrollTo(ziel);
    QTest::mouseClick(page->rezept->viewport(), Qt::LeftButton, {},
                      page->rezept->visualRect(ziel).center());
    return page->rezept->indexWidget(ziel);
}

// Shows a recipe the way a user does, by its entry in the list. The filter and the search are
// reset first, as either could hide the name; a test that needs them must set them after this
// call.
void TestGrundrezeptePage::zeige(const QString& name) const {
    page->art->setCurrentIndex(0);
    page->suche->clear();
    // Exact match and at most one hit: of two recipes with the same name the first in the list is
    // taken. The title is compared afterwards to prove that the selection reached the page.
    const QModelIndexList treffer = page->liste->model()->match(
        page->liste->model()->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly);
    QVERIFY2(!treffer.isEmpty(), qPrintable(name));
    page->liste->setCurrentIndex(treffer.front());
    QCOMPARE(page->titel->text(), name);
}

// Finds a line by its text so that tests do not depend on row numbers. The text contains the unit
// in brackets, so a base recipe whose unit or name changes has to be looked up under its new text.
int TestGrundrezeptePage::zeile_mit(const QString& text) const {
    for (int r = 0; r < modell()->rowCount(); ++r)
        if (zelle(r, S::Zutat).data().toString() == text)
            return r;
    return -1;
}

// Works for accepted and refused units alike, since the editor closes in both cases. For a refused
// one the call has to run inside beantworte_dialog, because the message box blocks it until
// answered.
void TestGrundrezeptePage::waehle_einheit(int r, const QString& text) const {
    auto* wahl = qobject_cast<QComboBox*>(oeffne(r, S::Einheit));
    QVERIFY(wahl);
    const int i = wahl->findText(text);
    QVERIFY2(i >= 0, qPrintable(text));
    // setCurrentIndex from code does not emit activated, which Qt reserves for a choice by the
    // user. The signal is therefore emitted by hand on the next line.
    wahl->setCurrentIndex(i);
    emit wahl->activated(i);
    // The editor goes away through the event loop, so its absence is polled for. Reading the cell
    // earlier could find the editor still in place.
    QTRY_VERIFY(!page->rezept->indexWidget(zelle(r, S::Einheit)));
}

// The search text must match a single entry of the chooser, as the count below demands. With
// \"del\" that is Knödel, with \"holland\" the sauce.
void TestGrundrezeptePage::neue_zeile_mit(const QString& suche) const {
    const int vorher = modell()->rowCount();
    QTest::mouseClick(knopf(QStringLiteral("+ Zutat")), Qt::LeftButton);
    QCOMPARE(modell()->rowCount(), vorher + 1);
    // The new line is the last row, its chooser open.
    const int neu = modell()->rowCount() - 1;
    // Held in a QPointer because committing the choice may destroy the chooser while this function
    // still refers to it. The pointer then becomes null and can be tested.
    const QPointer<Zutatenwahl> wahl = qobject_cast<Zutatenwahl*>(oeffne(neu, S::Zutat));
    QVERIFY(wahl);
    // The combo box's own list is closed so that the completer's popup is the one list open while
    // the search is typed.
    wahl->hidePopup();
    QTest::keyClicks(wahl, suche);
    QAbstractItemView* vorschlaege = wahl->completer()->popup();
    QTRY_VERIFY(vorschlaege->isVisible());
    QCOMPARE(vorschlaege->model()->rowCount(), 1);
    // Down moves from the typed text to the first suggestion and Return accepts it. Return alone
    // would leave the suggestion unselected.
    QTest::keyClick(vorschlaege, Qt::Key_Down);
    QTest::keyClick(vorschlaege, Qt::Key_Return);
    // Two outcomes count as finished: the chooser has been destroyed, or it is still there and no
    // longer searching. The null test must come first. Events still queued are then handled before
    // the caller reads the model.
    QTRY_VERIFY(!wahl || !wahl->sucht());
    QApplication::processEvents();
}

// Searches all levels below the page and takes the first button whose text matches exactly; null
// where there is none. A changed label therefore breaks the tests that click it.
QPushButton* TestGrundrezeptePage::knopf(const QString& text) const {
    for (QPushButton* b : page->findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

void TestGrundrezeptePage::tippe(QDoubleSpinBox* ziel, const QString& tasten) const {
    QVERIFY(ziel);
    // Selecting the old value makes the first key replace it. Without this the digits would be
    // inserted into the text already there.
    ziel->selectAll();
    QTest::keyClicks(ziel, tasten);
    QTest::keyClick(ziel, Qt::Key_Return);
}

// The filter kind travels as an int because the test uses it directly as an index of the filter
// chooser. The entries of the chooser must therefore stand in the order of the enum.
void TestGrundrezeptePage::neu_legt_an_was_die_liste_zeigt_data() {
    QTest::addColumn<int>("art");
    QTest::addColumn<bool>("grundrezept");
    QTest::addRow("all") << int(Gerichtefilter::Art::Alle) << false;
    QTest::addRow("dishes") << int(Gerichtefilter::Art::Gerichte) << false;
    QTest::addRow("base recipes") << int(Gerichtefilter::Art::Grundrezepte) << true;
}

void TestGrundrezeptePage::neu_legt_an_was_die_liste_zeigt() {
    // Ctrl+N of the window asks the page for a new one.
    QFETCH(int, art);
    QFETCH(bool, grundrezept);
    page->art->setCurrentIndex(art);
    // What neu creates follows from the filter: a base recipe while the list shows base recipes
    // alone, a dish in the other two cases. The page and the selected list entry are both asked,
    // so that they cannot disagree.
    page->neu();
    QCOMPARE(page->zeigt_grundrezept(), grundrezept);
    QCOMPARE(page->liste->currentIndex().data(GerichteModell::IST_GRUNDREZEPT).toBool(),
             grundrezept);
    QCOMPARE(page->titel->text(),
             grundrezept ? QStringLiteral("Neues Grundrezept") : QStringLiteral("Neues Gericht"));
}

void TestGrundrezeptePage::ausbeute_im_rezept() {
    // Four fifths of the asparagus are usable: 300 g on the plate cost 375 g bought.
    ZutatenStore(db->con).setze_ausbeute(spargel, 80);
    // The page from init has already read the asparagus with its earlier yield; a new page reads
    // the 80 % just written.
    starte_seite();
    zeige(QStringLiteral("Spargel"));
    const int r = zeile_mit(QStringLiteral("Spargel (kg)"));
    QVERIFY(r >= 0);
    // 0,3 kg used ÷ 0,8 = 0,375 kg bought, and 0,375 × 12,00 € = 4,50 €.
    QCOMPARE(zelle(r, S::Kosten).data().toString(), QStringLiteral("4,50 €"));
    // The price cell stays the purchase price, and says what a kilogram used costs.
    QCOMPARE(zelle(r, S::Preis).data(Qt::EditRole).toDouble(), 12.0);
    // The tooltip gives the price of the usable part: 12,00 € ÷ 0,8 = 15,00 € for a kilogram used.
    QCOMPARE(zelle(r, S::Preis).data(Qt::ToolTipRole).toString(),
             QStringLiteral("Einkaufspreis je kg (netto); bei 80 % Ausbeute kostet 1 kg "
                            "verwendet 15,00 €"));
}

void TestGrundrezeptePage::grundrezept_anlegen() {
    // Starts from the filter that would hide the new entry. If the page kept it, the recipe just
    // made would be open but missing from the list.
    page->art->setCurrentIndex(int(Gerichtefilter::Art::Gerichte));
    QTest::mouseClick(knopf(QStringLiteral("+ Grundrezept")), Qt::LeftButton);
    // Made in view: the filter that hid base recipes shows all again.
    QCOMPARE(page->art->currentIndex(), int(Gerichtefilter::Art::Alle));
    const QModelIndex neu = page->liste->currentIndex();
    QCOMPARE(neu.data().toString(), QStringLiteral("Neues Grundrezept"));
    QVERIFY(neu.data(GerichteModell::IST_GRUNDREZEPT).toBool());
    QVERIFY(neu.data(Qt::FontRole).value<QFont>().italic());
    QCOMPARE(neu.data(Qt::ToolTipRole).toString(),
             QStringLiteral("Neues Grundrezept (Grundrezept, ergibt 1 kg)"));
    QCOMPARE(page->titel->text(), QStringLiteral("Neues Grundrezept"));
    // A connection of its own shows that the new recipe is in the file and not merely in the
    // page's models.
    zelvo::Verbindung leser =
        zelvo::test::datei_oeffnen(db->pfad().toStdString(), SQLite::OPEN_READONLY);
    QCOMPARE(QString::fromStdString(
                 zelvo::test::datei(leser)
                     .execAndGet("SELECT ergibt_menge || '|' || ergibt_einheit FROM gericht "
                                 "WHERE name = 'Neues Grundrezept'")
                     .getString()),
             QStringLiteral("1.0|kg"));
    QVERIFY(page->zeigt_grundrezept());
    // A new base recipe yields 1 kg from the start, so there is a batch to divide by even before
    // the user enters one.
    QCOMPARE(page->ergibt_menge->value(), 1.0);
    QCOMPARE(page->ergibt_einheit->currentText(), QStringLiteral("kg"));
    // A recipe without lines costs 0,00 € per unit. That differs from a recipe with a line that
    // cannot be costed, which shows a dash (see zeile_ohne_kosten).
    QCOMPARE(modell()->rowCount(), 0);
    QCOMPARE(page->je_einheit_zeile->text(), QStringLiteral("0,00 € je kg"));

    // A dish's list entry is plain, and "+ Gericht" from the base recipes' filter shows all.
    page->art->setCurrentIndex(int(Gerichtefilter::Art::Grundrezepte));
    // The same from the other side: a dish is created while the list is limited to base recipes,
    // and again the filter has to give way.
    page->lege_gericht_an();
    QCOMPARE(page->art->currentIndex(), int(Gerichtefilter::Art::Alle));
    QCOMPARE(page->liste->currentIndex().data().toString(), QStringLiteral("Neues Gericht"));
    QVERIFY(!page->liste->currentIndex().data(GerichteModell::IST_GRUNDREZEPT).toBool());
    QVERIFY(!page->liste->currentIndex().data(Qt::FontRole).value<QFont>().italic());
    QVERIFY(!page->zeigt_grundrezept());
}

// The expected names are in alphabetical order, not in the order of creation: Knödel stands before
// the sauce although init makes the sauce first.
void TestGrundrezeptePage::liste_nach_art_data() {
    QTest::addColumn<int>("art");
    QTest::addColumn<QString>("suche");
    QTest::addColumn<QStringList>("gezeigt");
    QTest::addRow("all") << int(Gerichtefilter::Art::Alle) << QString()
                         << QStringList{"Knödel", "Sauce Hollandaise", "Spargel"};
    QTest::addRow("dishes") << int(Gerichtefilter::Art::Gerichte) << QString()
                            << QStringList{"Spargel"};
    QTest::addRow("base recipes") << int(Gerichtefilter::Art::Grundrezepte) << QString()
                                  << QStringList{"Knödel", "Sauce Hollandaise"};
    // Search and filter must both hold. Of the two base recipes Knödel has no s and drops out;
    // Spargel has one but is a dish.
    QTest::addRow("base recipes and a search")
        << int(Gerichtefilter::Art::Grundrezepte) << QStringLiteral("s")
        << QStringList{"Sauce Hollandaise"};
    // \"del\" would find Knödel, but the filter for dishes leaves it out, so the list is empty.
    // This is a valid state and not an error.
    QTest::addRow("dishes and a search for a base recipe")
        << int(Gerichtefilter::Art::Gerichte) << QStringLiteral("del") << QStringList{};
}

void TestGrundrezeptePage::liste_nach_art() {
    QFETCH(int, art);
    QFETCH(QString, suche);
    QFETCH(QStringList, gezeigt);
    QTest::keyClicks(page->suche, suche);
    page->art->setCurrentIndex(art);
    QCOMPARE(listeneintraege(page->liste->model()), gezeigt);
    // The recipe shown stays shown, as with the search alone.
    QCOMPARE(page->titel->text(), QStringLiteral("Knödel"));
    // Reading the lists again must keep the search and the filter in force, or a reload would
    // suddenly show entries the user had narrowed away.
    page->lade_listen();
    QCOMPARE(listeneintraege(page->liste->model()), gezeigt);
}

// Follows one base recipe through head fields, key figures, rows and PDF, then edits it step by
// step. Later figures build on earlier edits, so the order of the steps is part of the test.
void TestGrundrezeptePage::kopf_eines_grundrezepts() {
    zeige(QStringLiteral("Sauce Hollandaise"));
    QVERIFY(page->ergibt_felder->isVisible());
    QVERIFY(!page->preisfelder->isVisible());
    QCOMPARE(page->ergibt_menge->value(), 1.2);
    QCOMPARE(page->ergibt_einheit->currentText(), QStringLiteral("l"));
    // 4,80 € + 1,44 € = 6,24 € for the batch, divided by 1,2 l gives 5,20 €.
    QCOMPARE(page->je_einheit_zeile->text(), QStringLiteral("5,20 € je l"));
    // Its figures: the batch's cost of goods and a unit's cost; no food cost, no margin.
    QCOMPARE(page->k_wareneinsatz->v->text(), QStringLiteral("6,24 €"));
    QCOMPARE(summe_der_zeilen(modell()), QStringLiteral("6,24 €"));
    QVERIFY(page->k_je_einheit->isVisible());
    QCOMPARE(page->k_je_einheit->t->text(), QStringLiteral("Kosten je l"));
    QCOMPARE(page->k_je_einheit->v->text(), QStringLiteral("5,20 €"));
    for (QWidget* weg :
         std::initializer_list<QWidget*>{page->k_foodcost, page->k_db, page->zielpreis_zeile})
        QVERIFY(!weg->isVisible());
    // The lines in their own units, and their costs.
    const int b = zeile_mit(QStringLiteral("Butter (kg)"));
    const int e = zeile_mit(QStringLiteral("Eier (kg)"));
    QVERIFY(b >= 0 && e >= 0);
    QCOMPARE(zelle(b, S::Einheit).data().toString(), QStringLiteral("g"));
    QCOMPARE(zelle(b, S::Kosten).data().toString(), QStringLiteral("4,80 €"));
    QCOMPARE(zelle(e, S::Einheit).data().toString(), QStringLiteral("Stück"));
    QCOMPARE(zelle(e, S::Kosten).data().toString(), QStringLiteral("1,44 €"));

    // Its PDF has its batch and cost per unit in place of price and rate.
    QTemporaryDir ordner;
    const QString pfad = ordner.filePath(QStringLiteral("sauce.pdf"));
    QVERIFY(page->speichere_pdf(pfad));
    QPdfDocument pdf;
    QCOMPARE(pdf.load(pfad), QPdfDocument::Error::None);
    // The text taken from a PDF is broken up by its layout. simplified turns each run of line
    // breaks and spaces into one space, so that phrases of several words can be found.
    const QString text = pdf.getAllText(0).text().simplified();
    for (const char* teil : {"ergibt 1,2 l", "Kosten je l: 5,20 €", "Wareneinsatz: 6,24 €",
                             "500,000 g", "6,000 Stück", "C, G", "C Eier", "G Milch/Laktose"})
        QVERIFY2(text.contains(QString::fromUtf8(teil)), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("Foodcost")), qPrintable(text));

    // A line edited here moves the cost per unit with it: 1000 g of butter, 9,60 €.
    tippe(qobject_cast<QDoubleSpinBox*>(oeffne(b, S::Menge)), QStringLiteral("1000"));
    // 9,60 € + 1,44 € = 11,04 €, and divided by 1,2 l that is 9,20 €.
    QCOMPARE(page->k_wareneinsatz->v->text(), QStringLiteral("11,04 €"));
    QCOMPARE(page->je_einheit_zeile->text(), QStringLiteral("9,20 € je l"));
    QCOMPARE(page->k_je_einheit->v->text(), QStringLiteral("9,20 €"));
    // Choosing another unit leaves the number alone: 1000 g becomes 1000 kg. That is 9.600,00 € +
    // 1,44 € = 9.601,44 €, or 8.001,20 € per litre, with the dot as group separator.
    waehle_einheit(b, QStringLiteral("kg"));
    QCOMPARE(page->je_einheit_zeile->text(), QStringLiteral("8.001,20 € je l"));
    // With the butter gone the eggs are the sole cost: 1,44 € ÷ 1,2 l = 1,20 €.
    QVERIFY(modell()->entferne(b));
    QCOMPARE(page->je_einheit_zeile->text(), QStringLiteral("1,20 € je l"));

    // Switching to a dish brings its price and rate back.
    zeige(QStringLiteral("Spargel"));
    QVERIFY(page->preisfelder->isVisible());
    QVERIFY(!page->ergibt_felder->isVisible());
    QVERIFY(page->k_foodcost->isVisible());
    QVERIFY(!page->k_je_einheit->isVisible());
}

// Each row uses one base recipe in the dish, once in the recipe's own unit and once in another.
// The cost of goods is the 3,60 € of asparagus plus the new line.
void TestGrundrezeptePage::im_gericht_verwendet_data() {
    QTest::addColumn<QString>("suche");
    QTest::addColumn<QString>("zutat");
    QTest::addColumn<QString>("menge");
    QTest::addColumn<QString>("einheit"); // the entry chosen; empty: none
    QTest::addColumn<QString>("einheit_gezeigt");
    QTest::addColumn<QString>("einheit_hinweis"); // the unit cell's tooltip
    QTest::addColumn<QString>("je_einheit");
    QTest::addColumn<QString>("kosten");
    QTest::addColumn<QString>("wareneinsatz");

    const QString sauce = QStringLiteral("Sauce Hollandaise (Grundrezept, l)");
    const QString knoedel = QStringLiteral("Knödel (Grundrezept, Portion)");
    // 0,1 l × 5,20 € = 0,52 €, together 4,12 €. No unit is chosen, so the line takes the base
    // recipe's and the tooltip says where it comes from.
    QTest::addRow("Hollandaise by the litre") << "holland" << sauce << "0,1" << QString() << "l"
                                              << "wie Grundrezept (l)"
                                              << "5,20 €"
                                              << "0,52 €"
                                              << "4,12 €";
    // 50 ml is converted to 0,05 l: × 5,20 € = 0,26 €, together 3,86 €. The price shown stays the
    // one per litre.
    QTest::addRow("Hollandaise in ml") << "holland" << sauce << "50"
                                       << "ml"
                                       << "ml"
                                       << "ml"
                                       << "5,20 €"
                                       << "0,26 €"
                                       << "3,86 €";
    QTest::addRow("Knödel by the portion") << "del" << knoedel << "2" << QString() << "Portion"
                                           << "wie Grundrezept (Portion)"
                                           << "0,45 €"
                                           << "0,90 €"
                                           << "4,50 €";
    // A piece counts as one portion, so 2 Stück cost the same 2 × 0,45 € = 0,90 € as 2 Portion. No
    // piece weight is involved.
    QTest::addRow("Knödel as pieces") << "del" << knoedel << "2"
                                      << "Stück"
                                      << "Stück"
                                      << "Stück"
                                      << "0,45 €"
                                      << "0,90 €"
                                      << "4,50 €";
}

void TestGrundrezeptePage::im_gericht_verwendet() {
    QFETCH(QString, suche);
    QFETCH(QString, zutat);
    QFETCH(QString, menge);
    QFETCH(QString, einheit);
    QFETCH(QString, einheit_gezeigt);
    QFETCH(QString, einheit_hinweis);
    QFETCH(QString, je_einheit);
    QFETCH(QString, kosten);
    QFETCH(QString, wareneinsatz);
    // A default-constructed QLocale holds the default in force. It is kept so that the last line
    // can put it back and later cases do not inherit the German one.
    const QLocale vorher;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    zeige(QStringLiteral("Spargel"));

    // Chosen in the one chooser by typing part of its name.
    neue_zeile_mit(suche);
    const int r = zeile_mit(zutat);
    QVERIFY2(r >= 0, qPrintable(zutat));
    zelvo::Verbindung leser =
        zelvo::test::datei_oeffnen(db->pfad().toStdString(), SQLite::OPEN_READONLY);
    QCOMPARE(zelvo::test::datei(leser)
                 .execAndGet("SELECT COUNT(*) FROM rezeptzeile_grundrezept WHERE gericht_id = 3")
                 .getInt64(),
             1);
    // The line with the base recipe lives in a table of its own, so rezeptzeile still holds just
    // the asparagus line of this dish.
    QCOMPARE(zelvo::erste_zahl(leser, "SELECT COUNT(*) FROM rezeptzeile WHERE gericht_id = 3"), 1);
    // Its price is the base recipe's cost per unit, set by its own lines, not an edit here.
    QCOMPARE(zelle(r, S::Preis).data().toString(), je_einheit);
    QVERIFY(!(zelle(r, S::Preis).flags() & Qt::ItemIsEditable));

    // Typed before the unit is chosen: the number is read in the unit the line has later, as in
    // the case of 50 that becomes 50 ml.
    tippe(qobject_cast<QDoubleSpinBox*>(oeffne(r, S::Menge)), menge);
    if (!einheit.isEmpty())
        waehle_einheit(r, einheit);
    QCOMPARE(zelle(r, S::Einheit).data().toString(), einheit_gezeigt);
    QCOMPARE(zelle(r, S::Einheit).data(Qt::ToolTipRole).toString(), einheit_hinweis);
    // Italics mark a unit taken over from the base recipe; a unit chosen for the line itself is
    // shown upright.
    QCOMPARE(zelle(r, S::Einheit).data(Qt::FontRole).value<QFont>().italic(), einheit.isEmpty());
    QCOMPARE(zelle(r, S::Kosten).data().toString(), kosten);
    QCOMPARE(page->k_wareneinsatz->v->text(), wareneinsatz);
    QCOMPARE(summe_der_zeilen(modell()), wareneinsatz);
    // The table holds a single row in this test, so no condition is needed. The connection opened
    // earlier can be reused, because each new statement sees what has been committed since.
    QCOMPARE(QString::fromStdString(zelvo::test::datei(leser)
                                        .execAndGet("SELECT einheit FROM rezeptzeile_grundrezept")
                                        .getString()),
             einheit);

    // Read again from the file, the dish costs the same.
    page->lade_gericht();
    QCOMPARE(page->k_wareneinsatz->v->text(), wareneinsatz);
    QLocale::setDefault(vorher);
}

void TestGrundrezeptePage::ergibt_geaendert_das_gericht_folgt() {
    const QLocale vorher;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Written past the page, which learns of the line through lade_listen. Without that call the
    // dish would still cost 3,60 €.
    GerichteStore(db->con).grundrezept_zeile_anlegen(gericht, sauce, 0.1);
    page->lade_listen();
    zeige(QStringLiteral("Spargel"));
    QCOMPARE(page->k_wareneinsatz->v->text(), QStringLiteral("4,12 €"));

    // Twice the batch from the same lines: half the cost a litre.
    zeige(QStringLiteral("Sauce Hollandaise"));
    // The lines still cost 6,24 €, now spread over 2,4 l: 2,60 € a litre. The 0,1 l in the dish
    // falls from 0,52 € to 0,26 €, and the dish to 3,86 €.
    tippe(page->ergibt_menge, QStringLiteral("2,4"));
    zelvo::Verbindung leser =
        zelvo::test::datei_oeffnen(db->pfad().toStdString(), SQLite::OPEN_READONLY);
    QCOMPARE(zelvo::test::datei(leser)
                 .execAndGet("SELECT ergibt_menge FROM gericht WHERE id = 1")
                 .getDouble(),
             2.4);
    QCOMPARE(page->je_einheit_zeile->text(), QStringLiteral("2,60 € je l"));
    QCOMPARE(page->k_je_einheit->v->text(), QStringLiteral("2,60 €"));
    QCOMPARE(page->liste->currentIndex().data(Qt::ToolTipRole).toString(),
             QStringLiteral("Sauce Hollandaise (Grundrezept, ergibt 2,4 l)"));
    zeige(QStringLiteral("Spargel"));
    QCOMPARE(zelle(zeile_mit(QStringLiteral("Sauce Hollandaise (Grundrezept, l)")), S::Kosten)
                 .data()
                 .toString(),
             QStringLiteral("0,26 €"));
    QCOMPARE(page->k_wareneinsatz->v->text(), QStringLiteral("3,86 €"));

    // A yield of nothing is refused, and the field shows what is stored.
    zeige(QStringLiteral("Sauce Hollandaise"));
    // Taken after the accepted change to 2,4 l, so that the comparison below covers the refused
    // entry alone.
    const QStringList vorher_db = db_inhalt();
    // The message box is modal and blocks the code that caused it. The action is therefore handed
    // over as a lambda; the box is answered while it runs, and the result tells whether one
    // appeared and with which icon and text.
    const auto null =
        test::beantworte_dialog([&] { tippe(page->ergibt_menge, QStringLiteral("0")); });
    QVERIFY(null.erschienen);
    QCOMPARE(null.icon, QMessageBox::Warning);
    QCOMPARE(db_inhalt(), vorher_db);
    QCOMPARE(page->ergibt_menge->value(), 2.4);

    // Changed elsewhere (on the ingredients page, by another copy): the page, shown again,
    // reads it.
    GerichteStore(db->con).setze_ergibt(sauce, 0.6, QStringLiteral("l"));
    ZutatenStore(db->con).setze_preis(spargel, 10.0);
    // Two values have changed behind the page, one in a base recipe and one in an ingredient.
    // auffrischen has to pick up both for the sum below to come out.
    page->auffrischen();
    zeige(QStringLiteral("Spargel"));
    // The sauce now costs 6,24 € ÷ 0,6 l = 10,40 € a litre, so 0,1 l is 1,04 €; the asparagus is
    // 0,3 kg × 10,00 €.
    QCOMPARE(page->k_wareneinsatz->v->text(), QStringLiteral("4,04 €")); // 3,00 € + 1,04 €
    QLocale::setDefault(vorher);
}

void TestGrundrezeptePage::ergibt_einheit_die_ein_verwender_nicht_nimmt() {
    // Spargel takes the sauce by the ml: a batch counted in kg would leave that line
    // without a cost, so the change is refused, naming the dish.
    GerichteStore(db->con).grundrezept_zeile_anlegen(gericht, sauce, 50, QStringLiteral("ml"));
    page->lade_listen();
    zeige(QStringLiteral("Sauce Hollandaise"));
    const QStringList vorher = db_inhalt();
    // This chooser belongs to the page and reacts to setCurrentIndex itself, unlike the unit
    // editor in a row, for which waehle_einheit has to emit activated as well.
    const auto gesehen = test::beantworte_dialog(
        [&] { page->ergibt_einheit->setCurrentIndex(page->ergibt_einheit->findText("kg")); });
    QVERIFY(gesehen.erschienen);
    QCOMPARE(gesehen.icon, QMessageBox::Warning);
    QVERIFY2(gesehen.text.contains(QStringLiteral("„Spargel“ (ml)")), qPrintable(gesehen.text));
    // A refusal has two halves: nothing is written, and the chooser jumps back from kg to l. If it
    // stayed on kg, the page would show a unit the file does not hold.
    QCOMPARE(db_inhalt(), vorher);
    QCOMPARE(page->ergibt_einheit->currentText(), QStringLiteral("l"));

    // A unit the line takes is written.
    for (const Rezeptzeile& z : GerichteStore(db->con).zeilen(gericht))
        if (z.nutzt_grundrezept())
            GerichteStore(db->con).setze_einheit(z.id, QString());
    // The line's own unit has just been cleared, so it counts in whatever unit the base recipe
    // has. The change from l to Portion then leaves no line behind, and no box may appear.
    QCOMPARE(test::beantworte_dialog([&] {
                 page->ergibt_einheit->setCurrentIndex(page->ergibt_einheit->findText("Portion"));
             }).erschienen,
             false);
    QCOMPARE(GerichteStore(db->con).kopf(sauce)->ergibt_einheit, QStringLiteral("Portion"));
    QCOMPARE(page->k_je_einheit->t->text(), QStringLiteral("Kosten je Portion"));
}

// The cases cover two kinds of reason: units that do not convert into each other at all, such as
// ml and kg, and counts that would convert if the ingredient had a piece weight. The message must
// tell them apart.
void TestGrundrezeptePage::einheit_die_nicht_umrechnet_data() {
    QTest::addColumn<QString>("rezept");
    QTest::addColumn<QString>("zeile");
    QTest::addColumn<QString>("einheit");
    QTest::addColumn<QString>("grund");

    QTest::addRow("ml of an ingredient in kg") << "Sauce Hollandaise"
                                               << "Butter (kg)"
                                               << "ml"
                                               << "„ml“ lässt sich nicht in „kg“ umrechnen.";
    QTest::addRow("pieces without a piece weight")
        << "Sauce Hollandaise"
        << "Butter (kg)"
        << "Stück"
        << "„Stück“ lässt sich ohne Stückgewicht nicht in „kg“ umrechnen.";
    QTest::addRow("portion without a piece weight")
        << "Knödel"
        << "Brot (kg)"
        << "Portion"
        << "„Portion“ lässt sich ohne Stückgewicht nicht in „kg“ umrechnen.";
    QTest::addRow("g of a base recipe in l") << "Spargel"
                                             << "Sauce Hollandaise (Grundrezept, l)"
                                             << "g"
                                             << "„g“ lässt sich nicht in „l“ umrechnen.";
}

void TestGrundrezeptePage::einheit_die_nicht_umrechnet() {
    QFETCH(QString, rezept);
    QFETCH(QString, zeile);
    QFETCH(QString, einheit);
    QFETCH(QString, grund);
    // Needed for the row that edits the dish, whose line with the sauce is added here. The other
    // rows do not touch it.
    GerichteStore(db->con).grundrezept_zeile_anlegen(gericht, sauce, 0.1);
    page->lade_listen();
    zeige(rezept);
    const int r = zeile_mit(zeile);
    QVERIFY(r >= 0);
    const QString vorher_gezeigt = zelle(r, S::Einheit).data().toString();
    const QString vorher_kosten = zelle(r, S::Kosten).data().toString();
    const QStringList vorher = db_inhalt();
    // The snapshot and the two cell texts are taken before this call. Afterwards file, unit and
    // cost must all be as they were, so a refused unit leaves no trace in the row.
    const auto gesehen = test::beantworte_dialog([&] { waehle_einheit(r, einheit); });
    QVERIFY(gesehen.erschienen);
    QCOMPARE(gesehen.icon, QMessageBox::Warning);
    QCOMPARE(gesehen.text, grund);
    QCOMPARE(db_inhalt(), vorher);
    QCOMPARE(zelle(r, S::Einheit).data().toString(), vorher_gezeigt);
    QCOMPARE(zelle(r, S::Kosten).data().toString(), vorher_kosten);
}

// A recipe that contained itself would have no finite cost. Both lengths of circle are tried, and
// the message must name the whole path, beginning and ending with the recipe being edited.
void TestGrundrezeptePage::kreis_abgelehnt_data() {
    QTest::addColumn<QString>("rezept");
    QTest::addColumn<QString>("suche");
    QTest::addColumn<QString>("meldung");

    // Knödel uses the sauce (below); the sauce taking Knödel closes the circle.
    QTest::addRow("through another base recipe")
        << "Sauce Hollandaise"
        << "del"
        << "„Sauce Hollandaise“ kann „Knödel“ nicht verwenden, das ergäbe einen Kreis: "
           "„Sauce Hollandaise“ → „Knödel“ → „Sauce Hollandaise“.";
    QTest::addRow("itself") << "Knödel"
                            << "del"
                            << "„Knödel“ kann „Knödel“ nicht verwenden, das ergäbe einen "
                               "Kreis: „Knödel“ → „Knödel“.";
}

void TestGrundrezeptePage::kreis_abgelehnt() {
    QFETCH(QString, rezept);
    QFETCH(QString, suche);
    QFETCH(QString, meldung);
    // Makes Knödel depend on the sauce, which is no circle yet. The choice made later in the test
    // would close it.
    GerichteStore(db->con).grundrezept_zeile_anlegen(knoedel, sauce, 0.05);
    page->lade_listen();
    zeige(rezept);
    const QStringList zeilen_vorher = [&] {
        QStringList z;
        for (int r = 0; r < modell()->rowCount(); ++r)
            z << zelle(r, S::Zutat).data().toString();
        return z;
    }();
    // An existing ingredient line is edited rather than a new one added. Adding a line would
    // itself change the recipe, and the comparisons before and after could not demand equality.
    const int r = zeile_mit(rezept == QStringLiteral("Knödel") ? QStringLiteral("Brot (kg)")
                                                               : QStringLiteral("Eier (kg)"));
    QVERIFY(r >= 0);
    const QStringList vorher = db_inhalt();
    const QPointer<Zutatenwahl> wahl = qobject_cast<Zutatenwahl*>(oeffne(r, S::Zutat));
    QVERIFY(wahl);
    QTest::keyClicks(wahl, suche);
    QAbstractItemView* vorschlaege = wahl->completer()->popup();
    QTRY_VERIFY(vorschlaege->isVisible());
    // The keys are pressed inside the lambda because accepting the suggestion is what raises the
    // box. The chooser is opened and the search typed before, where no box is expected.
    const auto gesehen = test::beantworte_dialog([&] {
        QTest::keyClick(vorschlaege, Qt::Key_Down);
        QTest::keyClick(vorschlaege, Qt::Key_Return);
        // Refused inside the commit, which closes the chooser once the box is answered.
        QTRY_VERIFY(!wahl);
    });
    QVERIFY(gesehen.erschienen);
    QCOMPARE(gesehen.icon, QMessageBox::Warning);
    QCOMPARE(gesehen.text, meldung);
    QCOMPARE(db_inhalt(), vorher);
    QStringList zeilen_danach;
    for (int i = 0; i < modell()->rowCount(); ++i)
        zeilen_danach << zelle(i, S::Zutat).data().toString();
    // The file was compared above; this compares the rows on screen, which must show the old
    // ingredient again and not the refused choice.
    QCOMPARE(zeilen_danach, zeilen_vorher);
}

void TestGrundrezeptePage::zeile_ohne_kosten() {
    // The eggs lose their piece weight: "6 Stück" no longer converts into kg. The row says
    // so, in red, and the cost of goods says it is not the whole; so does the dish that
    // takes the sauce.
    GerichteStore(db->con).grundrezept_zeile_anlegen(gericht, sauce, 0.1);
    // A piece weight of 0 stands for none.
    ZutatenStore(db->con).setze_stueckgewicht(eier, 0);
    page->lade_listen();
    zeige(QStringLiteral("Sauce Hollandaise"));
    const int e = zeile_mit(QStringLiteral("Eier (kg)"));
    QVERIFY(e >= 0);
    const QString grund = QStringLiteral("„Stück“ lässt sich ohne Stückgewicht nicht in „kg“ "
                                         "umrechnen.");
    QCOMPARE(zelle(e, S::Kosten).data().toString(), QStringLiteral("–"));
    QCOMPARE(zelle(e, S::Kosten).data(Qt::ToolTipRole).toString(), grund);
    QCOMPARE(zelle(e, S::Kosten).data(Qt::ForegroundRole).value<QBrush>().color(),
             QColor(AMPEL[Ampel::Rot]));
    // The value is missing, not 0: a cost of 0 would look like a free ingredient and hide that the
    // sum is incomplete.
    QVERIFY(!zelle(e, S::Kosten).data(Qt::EditRole).isValid());
    const int b = zeile_mit(QStringLiteral("Butter (kg)"));
    QVERIFY(!zelle(b, S::Kosten).data(Qt::ForegroundRole).isValid());
    // The rest is still added up: 500 g of butter make 4,80 €. The note below the figure says that
    // one row is not in it.
    QCOMPARE(page->k_wareneinsatz->v->text(), QStringLiteral("4,80 €"));
    QVERIFY(page->unvollstaendig_zeile->isVisible());
    QCOMPARE(page->unvollstaendig_zeile->text(),
             QStringLiteral("Wareneinsatz unvollständig: 1 Zeile ohne Kosten. ") + grund);
    // A unit's cost worked out from part of the lines would be too low and would be passed on to
    // the dishes, so a dash stands in its place.
    QCOMPARE(page->k_je_einheit->v->text(), QStringLiteral("–"));
    QVERIFY(page->je_einheit_zeile->text().startsWith(QStringLiteral("Keine Kosten je l")));

    zeige(QStringLiteral("Spargel"));
    const int s = zeile_mit(QStringLiteral("Sauce Hollandaise (Grundrezept, l)"));
    // The gap is passed upwards. The dish's row has a valid quantity and unit, but the sauce has
    // no cost per unit, and the reason names the sauce instead of the egg line.
    QCOMPARE(zelle(s, S::Kosten).data().toString(), QStringLiteral("–"));
    QCOMPARE(zelle(s, S::Kosten).data(Qt::ToolTipRole).toString(),
             QStringLiteral("„Sauce Hollandaise“ hat Zeilen ohne Kosten."));
    QCOMPARE(zelle(s, S::Preis).data().toString(), QStringLiteral("–"));
    QCOMPARE(page->k_wareneinsatz->v->text(), QStringLiteral("3,60 €"));
    QVERIFY(page->unvollstaendig_zeile->isVisible());

    // With its piece weight back, every row is costed and the note goes.
    ZutatenStore(db->con).setze_stueckgewicht(eier, 0.06);
    // Reading the dish again is enough to pick up the change in an ingredient two steps away: 3,60
    // € + 0,1 l × 5,20 € = 4,12 €.
    page->lade_gericht();
    QCOMPARE(page->k_wareneinsatz->v->text(), QStringLiteral("4,12 €"));
    QVERIFY(!page->unvollstaendig_zeile->isVisible());
}

void TestGrundrezeptePage::allergene_durch_ein_grundrezept() {
    // Spargel itself carries nothing; through the sauce it has eggs and milk, through the
    // dumplings that use the sauce gluten and a preservative too.
    zeige(QStringLiteral("Spargel"));
    QCOMPARE(page->kennzeichen_zeile->text(), QStringLiteral("Keine Allergene oder Zusatzstoffe"));
    GerichteStore gerichte(db->con);
    // Builds a chain of two steps, dish to dumplings to sauce. The marks of the sauce reach the
    // dish although it has no line with the sauce itself.
    gerichte.grundrezept_zeile_anlegen(knoedel, sauce, 0.05);
    gerichte.grundrezept_zeile_anlegen(gericht, knoedel, 2);
    page->lade_gericht();
    // A and additive 2 come from the bread, C and G from the eggs and butter of the sauce.
    // Allergens and additives are sorted within their groups and separated by a dot.
    QCOMPARE(page->kennzeichen_zeile->text(),
             QStringLiteral("Allergene und Zusatzstoffe: A, C, G · 2"));
    QCOMPARE(page->kennzeichen_zeile->toolTip(),
             kennzeichen_namen({*lies_allergene(u"A C G"), *lies_zusatzstoffe(u"2")}));
    QVERIFY(page->kennzeichen_zeile->toolTip().contains(QStringLiteral("C Eier")));
    QVERIFY(
        page->kennzeichen_zeile->toolTip().contains(QStringLiteral("2 mit Konservierungsstoff")));

    QTemporaryDir ordner;
    const QString pfad = ordner.filePath(QStringLiteral("spargel.pdf"));
    QVERIFY(page->speichere_pdf(pfad));
    QPdfDocument pdf;
    QCOMPARE(pdf.load(pfad), QPdfDocument::Error::None);
    const QString text = pdf.getAllText(0).text().simplified();
    for (const char* teil :
         {"A, C, G · 2", "A Gluten", "C Eier", "G Milch/Laktose", "2 mit Konservierungsstoff",
          "Knödel (Grundrezept, Portion)", "2,000 Portion"})
        QVERIFY2(text.contains(QString::fromUtf8(teil)), qPrintable(text));

    // A line taken out takes its allergens with it.
    const int k = zeile_mit(QStringLiteral("Knödel (Grundrezept, Portion)"));
    // The marks are gathered from the lines that remain, so removing the one line that brought
    // them empties the whole list at once.
    QVERIFY(modell()->entferne(k));
    QCOMPARE(page->kennzeichen_zeile->text(), QStringLiteral("Keine Allergene oder Zusatzstoffe"));
}

// Asks twice about the same recipe: the answer No must leave the tables as they are, Yes must also
// remove the lines in other recipes that use it.
void TestGrundrezeptePage::grundrezept_entfernen_fragt_nach_verwendern() {
    GerichteStore gerichte(db->con);
    gerichte.grundrezept_zeile_anlegen(gericht, sauce, 0.1);
    gerichte.grundrezept_zeile_anlegen(knoedel, sauce, 0.05);
    page->lade_listen();
    zeige(QStringLiteral("Sauce Hollandaise"));
    const QStringList vorher = db_inhalt();
    const auto nein = test::beantworte_dialog([&] { page->entferne_gericht(); }, QMessageBox::No);
    QVERIFY(nein.erschienen);
    QCOMPARE(nein.titel, QStringLiteral("Grundrezept entfernen"));
    // The users are named in alphabetical order, though the line of Spargel was written first, and
    // both a dish and a base recipe count as users.
    QCOMPARE(nein.text, QStringLiteral("„Sauce Hollandaise“ wird verwendet von „Knödel“, "
                                       "„Spargel“. Deren Zeilen mit „Sauce Hollandaise“ gehen "
                                       "mit ihm. „Sauce Hollandaise“ mit allen Rezeptzeilen "
                                       "entfernen?"));
    QCOMPARE(db_inhalt(), vorher);

    const auto ja = test::beantworte_dialog([&] { page->entferne_gericht(); }, QMessageBox::Yes);
    QVERIFY(ja.erschienen);
    QCOMPARE(listeneintraege(page->gerichte), (QStringList{"Knödel", "Spargel"}));
    zelvo::Verbindung leser =
        zelvo::test::datei_oeffnen(db->pfad().toStdString(), SQLite::OPEN_READONLY);
    // Both lines with the sauce are gone along with it. A line left behind would point to a recipe
    // that no longer exists.
    QCOMPARE(zelvo::erste_zahl(leser, "SELECT COUNT(*) FROM rezeptzeile_grundrezept"), 0);
    // The chooser no longer offers it.
    QVERIFY(!page->zeilenauswahl->zeile_von(Zeilenauswahl::schluessel_des_grundrezepts(sauce)));
    // An unused one is asked about as a dish is.
    zeige(QStringLiteral("Knödel"));
    const auto unbenutzt =
        test::beantworte_dialog([&] { page->entferne_gericht(); }, QMessageBox::No);
    QCOMPARE(unbenutzt.text, QStringLiteral("„Knödel“ mit allen Rezeptzeilen entfernen?"));
}

void TestGrundrezeptePage::grundrezept_umbenannt_und_dupliziert() {
    GerichteStore(db->con).grundrezept_zeile_anlegen(gericht, sauce, 0.1);
    page->lade_listen();
    zeige(QStringLiteral("Sauce Hollandaise"));
    QCOMPARE(page->titel->placeholderText(), QStringLiteral("Name des Grundrezepts"));
    // Setting the text does not commit it; the Return on the next line does, as when a user
    // finishes typing.
    page->titel->setText(QStringLiteral("Sauce Béarnaise"));
    QTest::keyClick(page->titel, Qt::Key_Return);
    // The chooser and the lines that use it name it anew, without a read of the kitchen.
    const auto schluessel = Zeilenauswahl::schluessel_des_grundrezepts(sauce);
    // Looked up by key, which is built from the id and survives the new name. The result is empty
    // where the chooser has no such entry.
    const std::optional<int> eintrag = page->zeilenauswahl->zeile_von(schluessel);
    QVERIFY(eintrag);
    QCOMPARE(page->zeilenauswahl->index(*eintrag).data().toString(),
             QStringLiteral("Sauce Béarnaise (Grundrezept, l)"));
    zeige(QStringLiteral("Spargel"));
    QVERIFY(zeile_mit(QStringLiteral("Sauce Béarnaise (Grundrezept, l)")) >= 0);
    QCOMPARE(page->titel->placeholderText(), QStringLiteral("Name des Gerichts"));

    // A copy is a base recipe with the same batch and lines, offered in the chooser.
    zeige(QStringLiteral("Sauce Béarnaise"));
    // The copy becomes the recipe shown, so the checks that follow read its fields and its new id
    // from the page.
    page->dupliziere_gericht();
    QCOMPARE(page->titel->text(), QStringLiteral("Sauce Béarnaise (Kopie)"));
    QVERIFY(page->zeigt_grundrezept());
    QCOMPARE(page->ergibt_menge->value(), 1.2);
    QCOMPARE(page->ergibt_einheit->currentText(), QStringLiteral("l"));
    QCOMPARE(page->je_einheit_zeile->text(), QStringLiteral("5,20 € je l"));
    QVERIFY(page->liste->currentIndex().data(GerichteModell::IST_GRUNDREZEPT).toBool());
    QVERIFY(page->zeilenauswahl->zeile_von(
        Zeilenauswahl::schluessel_des_grundrezepts(*page->gericht_id)));
}

void TestGrundrezeptePage::preis_erreicht_das_grundrezept_im_gericht() {
    // Butter's price typed into the dish's own butter row reaches the sauce's row too:
    // 19,20 €/kg makes the sauce 9,20 € a litre, 0,12 l of it 1,10 €.
    GerichteStore gerichte(db->con);
    // The dish now uses butter twice: directly, and through the sauce. This is what lets one
    // edited price affect two of its rows.
    gerichte.zeile_anlegen(gericht, butter, 0.1);
    gerichte.grundrezept_zeile_anlegen(gericht, sauce, 0.12);
    page->lade_listen();
    zeige(QStringLiteral("Spargel"));
    const int s = zeile_mit(QStringLiteral("Sauce Hollandaise (Grundrezept, l)"));
    const int b = zeile_mit(QStringLiteral("Butter (kg)"));
    // Before the edit: 0,12 l × 5,20 € = 0,624 €, shown rounded as 0,62 €.
    QCOMPARE(zelle(s, S::Kosten).data().toString(), QStringLiteral("0,62 €"));
    // Has to be in place before the price is typed, since a spy records only signals emitted after
    // it was created.
    QSignalSpy geaendert(modell(), &QAbstractItemModel::dataChanged);
    tippe(qobject_cast<QDoubleSpinBox*>(oeffne(b, S::Preis)), QStringLiteral("19,2"));
    QCOMPARE(zelle(b, S::Kosten).data().toString(), QStringLiteral("1,92 €"));
    QCOMPARE(zelle(s, S::Preis).data().toString(), QStringLiteral("9,20 €"));
    QCOMPARE(zelle(s, S::Kosten).data().toString(), QStringLiteral("1,10 €"));
    // The view is told, so that the row on screen shows it.
    bool gemeldet = false;
    // dataChanged carries the first and last cell of a changed block. The sauce row counts as
    // reported if its cost cell lies inside at least one block; how the model splits its signals
    // does not matter.
    for (const QList<QVariant>& signal : geaendert) {
        const auto von = signal.at(0).value<QModelIndex>();
        const auto bis = signal.at(1).value<QModelIndex>();
        gemeldet |= von.row() <= s && s <= bis.row() && von.column() <= S::Kosten &&
                    S::Kosten <= bis.column();
    }
    QVERIFY(gemeldet);
    // 3,60 € + 1,92 € + 1,104 € = 6,624 €, shown as 6,62 €.
    QCOMPARE(page->k_wareneinsatz->v->text(), QStringLiteral("6,62 €"));
    QCOMPARE(summe_der_zeilen(modell()), page->k_wareneinsatz->v->text());
}

// The number selects the branch of the switch in the test. A new row here needs a case with its
// number there.
void TestGrundrezeptePage::schreibfehler_data() {
    QTest::addColumn<int>("aktion");
    QTest::addRow("adding a base recipe") << 0;
    QTest::addRow("typing the yield") << 1;
    QTest::addRow("choosing the yield's unit") << 2;
    QTest::addRow("choosing a line's unit") << 3;
    QTest::addRow("choosing a base recipe for a line") << 4;
}

void TestGrundrezeptePage::schreibfehler() {
    // A file that cannot be written is a failure of the file, told as such: not a refusal
    // of the rules, and nothing changes.
    QFETCH(int, aktion);
    zeige(QStringLiteral("Sauce Hollandaise"));
    const int b = zeile_mit(QStringLiteral("Butter (kg)"));
    QPointer<Zutatenwahl> wahl;
    // The chooser is opened and searched while the database can still be written, and outside the
    // dialog helper. What is left for the lambda is the choice, the step that writes.
    if (aktion == 4) {
        wahl = qobject_cast<Zutatenwahl*>(oeffne(zeile_mit(QStringLiteral("Eier (kg)")), S::Zutat));
        QVERIFY(wahl);
        QTest::keyClicks(wahl, QStringLiteral("del"));
        QTRY_VERIFY(wahl->completer()->popup()->isVisible());
    }
    const QStringList vorher = db_inhalt();
    // With query_only on, SQLite rejects writes on this connection with an error that contains
    // \"readonly\". Reads still work, so the page can restore what it shows, and db_inhalt uses a
    // connection of its own.
    zelvo::fuehre_aus(db->con, "PRAGMA query_only = ON");
    const auto gesehen = test::beantworte_dialog([&] {
        switch (aktion) {
        case 0:
            QTest::mouseClick(knopf(QStringLiteral("+ Grundrezept")), Qt::LeftButton);
            break;
        case 1:
            tippe(page->ergibt_menge, QStringLiteral("3"));
            break;
        case 2:
            page->ergibt_einheit->setCurrentIndex(page->ergibt_einheit->findText("kg"));
            break;
        case 3:
            waehle_einheit(b, QStringLiteral("kg"));
            break;
        case 4: {
            QAbstractItemView* vorschlaege = wahl->completer()->popup();
            QTest::keyClick(vorschlaege, Qt::Key_Down);
            QTest::keyClick(vorschlaege, Qt::Key_Return);
            QTRY_VERIFY(!wahl);
            break;
        }
        }
    });
    // Switched off before the first check, so that a failing check cannot leave the connection
    // without the right to write.
    zelvo::fuehre_aus(db->con, "PRAGMA query_only = OFF");
    QVERIFY(gesehen.erschienen);
    // The icon separates the two kinds of failure: Critical for a file that cannot be written,
    // Warning for input the rules refuse, as in the tests above.
    QCOMPARE(gesehen.icon, QMessageBox::Critical);
    QVERIFY2(gesehen.text.contains(QStringLiteral("readonly")), qPrintable(gesehen.text));
    QCOMPARE(db_inhalt(), vorher);
    // The loading flag must be down again even though the action failed part of the way.
    QVERIFY(!page->laedt);
    // What the page shows is what the file holds.
    QCOMPARE(page->ergibt_menge->value(), 1.2);
    QCOMPARE(page->ergibt_einheit->currentText(), QStringLiteral("l"));
    QCOMPARE(zelle(b, S::Einheit).data().toString(), QStringLiteral("g"));
    QVERIFY(zeile_mit(QStringLiteral("Eier (kg)")) >= 0);
    QCOMPARE(page->je_einheit_zeile->text(), QStringLiteral("5,20 € je l"));
}

// Supplies main with a QApplication, which the widgets need, and runs the slots. The include of
// the moc output after it is required because the Q_OBJECT class is defined in a source file and
// not in a header.
QTEST_MAIN(TestGrundrezeptePage)
#include "test_grundrezepte_page.moc"
