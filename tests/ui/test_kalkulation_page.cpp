/*
 * Drives a whole KalkulationPage with synthetic keys, clicks and wheel turns against a database
 * that is new for each test, then compares three things: what the widgets show, what the recipe
 * model holds and what the database file contains. The fixture owns database, optional shared
 * ingredient list and page, which are built in that order and torn down in reverse. Rows written
 * by SQL reach the page only after a reload or a restart of the page. The file is read back
 * through separate connections, while a change counter on the page's own connection shows how much
 * an action wrote. Expected amounts rest on the sample Cheeseburger, whose four rows cost 0,35 +
 * 0,34 + 1,60 + 0,08 = 2,37 €.
 */
#include "calc.h"
#include "eingabe.h"
#include "gerichte_store.h"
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
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QPdfDocument>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <memory>

using namespace zelvo;

namespace {

using S = RezeptModell::Spalte;

// What one recipe row holds: ingredient text, quantity and exact price, cost cell.
QString zeile_text(const RezeptModell* m, int r) {
    // The form of arg() that takes all four texts at once fills the places in one pass, so a
    // percent sign inside an ingredient's name is not taken for a placeholder. QString::number
    // writes a point and at most six significant digits in every locale, so a quantity of 0.030
    // reads "0.03".
    return QStringLiteral("%1 | %2 | %3 | %4")
        .arg(m->index(r, S::Zutat).data().toString(),
             QString::number(m->index(r, S::Menge).data(Qt::EditRole).toDouble()),
             QString::number(m->index(r, S::Preis).data(Qt::EditRole).toDouble()),
             m->index(r, S::Kosten).data().toString());
}

// One text per row in display order, so comparing two of these lists checks contents, row count
// and sorting together. Tests take one before an action to prove afterwards that nothing moved.
QStringList zeilen(const RezeptModell* m) {
    QStringList alle;
    for (int r = 0; r < m->rowCount(); ++r)
        alle << zeile_text(m, r);
    return alle;
}

// Takes the abstract model so that it can read the full dish list in page->gerichte as well as
// page->liste->model(), which leaves out what the search hides.
QStringList listeneintraege(const QAbstractItemModel* m) {
    QStringList texte;
    for (int i = 0; i < m->rowCount(); ++i)
        texte << m->index(i, 0).data().toString();
    return texte;
}

// The sum of the row costs as the rows show them, in the form the key figure has.
QString summe_der_zeilen(const RezeptModell* m) {
    // Adds the numbers behind the cost cells, not their texts, and formats once at the end. A row
    // that failed to follow a price change makes the result differ from the card.
    double summe = 0;
    for (int r = 0; r < m->rowCount(); ++r)
        summe += m->index(r, S::Kosten).data(Qt::EditRole).toDouble();
    return zelvo::euro(summe);
}

// Types into a spin box as the user would after selecting its number; ',' stands for the
// decimal separator of the toolkit's default locale.
QString mit_dezimalzeichen(QString tasten) {
    // "9,5" becomes "9.5" where the default locale uses a point. The locale is read at the call,
    // so a test that changes the default must do so before this runs.
    return tasten.replace(QLatin1Char(','), QLocale().decimalPoint());
}

// With the old number selected, the next key replaces it instead of being inserted into it.
void alles_auswaehlen(QDoubleSpinBox* box) {
    box->selectAll();
}

// Widgets released with deleteLater() stay alive until a DeferredDelete event is delivered, which
// a plain processEvents() call from a test does not do. Asking for that event type by name removes
// them now, so a test can check that an editor is gone and nothing outlives the database.
void loesche_aufgeschobene() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// Qt Test runs the private slots in the order declared here, and a slot whose name ends in _data
// supplies the rows for the slot without that ending. init() and cleanup() surround each row and
// not just each function, so rows share no database and no page.
class TestKalkulationPage : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void euro_data();
    void euro();
    void kpi_karte();
    void aufbau();
    void hintergruende_kommen_aus_dem_stylesheet();
    void entfernen_im_aussehen_des_blatts();

    void beispielgericht();
    void ampel_auch_als_form_und_wort_data();
    void ampel_auch_als_form_und_wort();
    void kennzahlen_data();
    void kennzahlen();
    void zeilen_ergeben_den_wareneinsatz_auf_den_cent();
    void reihenfolge_deutsch();

    void eine_aenderung_wenn_die_eingabe_endet_data();
    void eine_aenderung_wenn_die_eingabe_endet();
    void dezimalzeichen_in_jeder_sprache_data();
    void dezimalzeichen_in_jeder_sprache();
    void zu_grosse_zahl_wird_sichtbar_abgelehnt();
    void rad_aendert_nur_mit_fokus();
    void zielpreis_und_pdf();
    void gericht_duplizieren_und_entfernen();
    void gerichtsuche_data();
    void gerichtsuche();
    void neues_gericht_trotz_suche_sichtbar();
    void suche_wechselt_das_gericht_nicht();
    void zutatenwahl_findet_jeden_namensteil();
    void zutatenwahl_suche_ohne_wahl_aendert_nichts_data();
    void zutatenwahl_suche_ohne_wahl_aendert_nichts();
    void langer_name_gekuerzt_mit_tooltip();
    void preis_erreicht_andere_zeilen_derselben_zutat();
    void name_data();
    void name();
    void neues_gericht_zwischen_zwei_gerichten();
    void neu_laden_zeigt_das_erste_gericht();
    void geteilte_zutatenliste_wird_nicht_neu_gelesen();
    void ohne_gericht();

    void zutat_tauschen_verschiebt_die_zeile();
    void zeile_loeschen_sofort();
    void lange_rezeptur_jede_zeile_data();
    void lange_rezeptur_jede_zeile();
    void neue_zeile();
    void keine_zutaten();

    void fehlschlag_data();
    void fehlschlag();
    void gesperrte_datenbank_beim_waehlen();

private:
    // Builds the page anew on the current database. Tests call it again after writing rows by SQL,
    // after swapping the database or after changing the default locale.
    void starte_seite();
    QString db_text(const char* sql) const;
    double db_wert(const char* sql) const;
    QStringList db_inhalt() const;
    QPushButton* knopf(const QString& text) const;
    RezeptModell* modell() const { return page->rezeptmodell; }
    QModelIndex zelle(int r, int c) const { return page->rezeptmodell->index(r, c); }
    // Clicks into the cell, as a cook does, and returns the editor that opens there.
    QWidget* oeffne(int r, int c) const;
    // Null when the cell opens no editor or one of another kind, so callers check the result
    // before they use it. The same holds for auswahl().
    QDoubleSpinBox* box(int r, int c) const { return qobject_cast<QDoubleSpinBox*>(oeffne(r, c)); }
    Zutatenwahl* auswahl(int r) const { return qobject_cast<Zutatenwahl*>(oeffne(r, S::Zutat)); }
    // Selects the box's number, types `tasten` and ends the edit with Return.
    void tippe(QDoubleSpinBox* ziel, const QString& tasten) const;
    void klicke_entfernen(int r) const;
    // Takes a position in the list as it is shown, not a dish id. With a search active the same
    // position can mean another dish.
    void waehle_gericht(int zeile) const {
        page->liste->setCurrentIndex(page->liste->model()->index(zeile, 0));
    }

    // The page is constructed with this database's connection, so the database must outlive it.
    // Members are destroyed in reverse order of declaration, which gives page, list, database;
    // keep that order when adding members.
    std::unique_ptr<test::TestDatenbank> db;
    // The window's list of ingredients where a test hands one to the page.
    std::unique_ptr<ZutatenAuswahl> geteilt;
    // Reset this before replacing db or geteilt, since the page was built on both.
    std::unique_ptr<KalkulationPage> page;
};

void TestKalkulationPage::init() {
    db = std::make_unique<test::TestDatenbank>();
    starte_seite();
}

// The old page and its pending deletions go first, so two pages never exist side by side on one
// connection. The size is fixed because clicks are aimed at cell rectangles, and the wait for
// exposure makes sure the layout has been done. A failed check here ends this helper, not by
// itself the test that called it.
void TestKalkulationPage::starte_seite() {
    page.reset();
    loesche_aufgeschobene();
    page = std::make_unique<KalkulationPage>(db->con);
    page->resize(1000, 700);
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
}

// The page goes before the shared list it may point to, and both go before the database. The
// deferred deletions are flushed in between, while the connection still exists.
void TestKalkulationPage::cleanup() {
    page.reset();
    loesche_aufgeschobene();
    geteilt.reset();
    db.reset();
}

// An editor that is already open is returned without another click. Otherwise the cell is scrolled
// into view first, because the rectangle of a row outside the view lies outside the viewport and a
// click there would miss it. The result is null when the click opened nothing.
QWidget* TestKalkulationPage::oeffne(int r, int c) const {
    const QModelIndex ziel = zelle(r, c);
    if (QWidget* offen = page->rezept->indexWidget(ziel))
        return offen;
    page->rezept->scrollTo(ziel);
    QTest::mouseClick(page->rezept->viewport(), Qt::LeftButton, {},
                      page->rezept->visualRect(ziel).center());
    return page->rezept->indexWidget(ziel);
}

// The text is sent as it stands, without mit_dezimalzeichen(), so callers pass whole numbers. The
// null check lets callers hand over the result of box() directly.
void TestKalkulationPage::tippe(QDoubleSpinBox* ziel, const QString& tasten) const {
    QVERIFY(ziel);
    alles_auswaehlen(ziel);
    QTest::keyClicks(ziel, tasten);
    QTest::keyClick(ziel, Qt::Key_Return);
}

// The "✕" is a cell that reacts to a click, not a button widget of its own, so the click goes to
// the viewport at the centre of the cell. The row must exist, and rows below it move up
// afterwards.
void TestKalkulationPage::klicke_entfernen(int r) const {
    const QModelIndex ziel = zelle(r, S::Entfernen);
    page->rezept->scrollTo(ziel);
    QTest::mouseClick(page->rezept->viewport(), Qt::LeftButton, {},
                      page->rezept->visualRect(ziel).center());
}
// Read through a connection of its own: only what was committed is visible there.
QString TestKalkulationPage::db_text(const char* sql) const {
    zelvo::Verbindung leser =
        zelvo::test::datei_oeffnen(db->pfad().toStdString(), SQLite::OPEN_READONLY);
    return QString::fromStdString(zelvo::test::datei(leser).execAndGet(sql).getString());
}

// Yields the first column of the first row as a double, which is why counts are compared with
// values such as 4.0. Like db_text() it opens the file afresh on each call, so it sees what other
// connections would see.
double TestKalkulationPage::db_wert(const char* sql) const {
    zelvo::Verbindung leser =
        zelvo::test::datei_oeffnen(db->pfad().toStdString(), SQLite::OPEN_READONLY);
    return zelvo::test::datei(leser).execAndGet(sql).getDouble();
}

// Flattens the three tables to one text per row, ordered by id so that two snapshots can be
// compared directly. All columns are included, the time stamps too, so even a write that stores
// the same value again shows up if it renews the stamp.
QStringList TestKalkulationPage::db_inhalt() const {
    zelvo::Verbindung leser =
        zelvo::test::datei_oeffnen(db->pfad().toStdString(), SQLite::OPEN_READONLY);
    QStringList zeilen;
    for (const char* sql : {"SELECT * FROM zutat ORDER BY id", "SELECT * FROM gericht ORDER BY id",
                            "SELECT * FROM rezeptzeile ORDER BY id"}) {
        // Runs on the reader's connection, not the page's, so uncommitted changes of the page do
        // not appear in the snapshot.
        zelvo::Anweisung abfrage(leser, sql);
        while (abfrage.schritt()) {
            QStringList felder;
            for (int i = 0; i < abfrage.spaltenzahl(); ++i)
                felder << QString::fromStdString(abfrage.spalte(i).bytes());
            zeilen << felder.join(QLatin1Char('|'));
        }
    }
    return zeilen;
}

// Matches the whole label including the "+ ", and returns the first hit or null. Renaming a
// button's label breaks the tests that look it up here.
QPushButton* TestKalkulationPage::knopf(const QString& text) const {
    for (QPushButton* b : page->findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// Covers grouping, rounding and sign. A value lying exactly on half a cent goes to the even cent,
// so 0.125 gives 0,12 and 0.375 gives 0,38; both are exact in binary, unlike most decimal
// fractions.
void TestKalkulationPage::euro_data() {
    QTest::addColumn<double>("betrag");
    QTest::addColumn<QString>("text");

    QTest::addRow("zero") << 0.0 << "0,00 €";
    QTest::addRow("margin of the sample dish") << 8.1312 << "8,13 €";
    QTest::addRow("thousands") << 1234.5 << "1.234,50 €";
    QTest::addRow("negative thousands") << -1234.5 << "-1.234,50 €";
    QTest::addRow("millions") << 1234567.891 << "1.234.567,89 €";
    QTest::addRow("exactly a million") << 1000000.0 << "1.000.000,00 €";
    QTest::addRow("six digits, one group") << 123456.0 << "123.456,00 €";
    QTest::addRow("three digits, no group") << -999.5 << "-999,50 €";
    QTest::addRow("rounding carries into a new group") << 999.995 << "1.000,00 €";
    QTest::addRow("exact half goes down to even") << 0.125 << "0,12 €";
    QTest::addRow("exact half goes up to even") << 0.375 << "0,38 €";
    // 0.03 × 11.5 would be 0.345 on paper, but the product of the doubles falls just under it,
    // giving 0,34. This is the Cheddar row of the sample dish, so the sums in later tests depend
    // on it.
    QTest::addRow("just below a half") << 0.03 * 11.5 << "0,34 €";
    QTest::addRow("negative rounding to zero keeps its sign") << -0.004 << "-0,00 €";
}

void TestKalkulationPage::euro() {
    QFETCH(double, betrag);
    QFETCH(QString, text);
    // The text must not depend on the default locale, so each amount is formatted under a German,
    // an American and the C locale and has to come out in German form each time.
    for (const QLocale& l : {QLocale(QLocale::German, QLocale::Germany),
                             QLocale(QLocale::English, QLocale::UnitedStates), QLocale::c()}) {
        QLocale::setDefault(l);
        QCOMPARE(zelvo::euro(betrag), text);
    }
    // The default locale is global to the process and would otherwise reach the tests that follow.
    QLocale::setDefault(QLocale::system());
}

// Needs no database row and no page: the card is built on its own. The dash it starts with is what
// the page shows while there is no dish, as ohne_gericht() checks.
void TestKalkulationPage::kpi_karte() {
    KpiCard karte(QStringLiteral("Foodcost"));
    QCOMPARE(karte.objectName(), QStringLiteral("kpi"));
    QCOMPARE(karte.t->text(), QStringLiteral("Foodcost"));
    QCOMPARE(karte.t->objectName(), QStringLiteral("kpiTitle"));
    QCOMPARE(karte.v->objectName(), QStringLiteral("kpiValue"));
    QCOMPARE(karte.v->text(), QStringLiteral("–"));
    // A card that is given no colour keeps an empty style sheet. The cost of goods card relies on
    // this, and beispielgericht() checks it there.
    QVERIFY(karte.v->styleSheet().isEmpty());

    karte.set(QStringLiteral("1,00 €"), QStringLiteral("#B4432E"));
    QCOMPARE(karte.v->text(), QStringLiteral("1,00 €"));
    QCOMPARE(karte.v->styleSheet(), QStringLiteral("color:#B4432E;"));
    // Without a colour, and with an empty one, the colour given before stays.
    karte.set(QStringLiteral("2,00 €"));
    karte.set(QStringLiteral("3,00 €"), QString());
    QCOMPARE(karte.v->text(), QStringLiteral("3,00 €"));
    QCOMPARE(karte.v->styleSheet(), QStringLiteral("color:#B4432E;"));
}

void TestKalkulationPage::ampel_auch_als_form_und_wort_data() {
    // The sample dish costs 2.37 € net; the price (gross, 19 %) sets its share.
    QTest::addColumn<double>("verkaufspreis");
    QTest::addColumn<QString>("ampel");
    QTest::addColumn<QString>("im_pdf");
    QTest::addRow("green") << 12.5 << "● gut"
                           << "22,6 % (● gut)";
    // 8.80 € gross is 7.395 € net, and 2.37 / 7.395 is 32.05 %, shown as 32,0 %. The unrounded row
    // costs add up to 2.373 and would show 32,1 %, so this row also pins that the share is taken
    // from costs rounded to the cent.
    QTest::addRow("yellow") << 8.8 << "▲ knapp"
                            << "32,0 % (▲ knapp)";
    // 7.00 € gross is 5.88 € net, and 2.37 / 5.88 gives 40,3 %.
    QTest::addRow("red") << 7.0 << "■ zu hoch"
                         << "40,3 % (■ zu hoch)";
}

void TestKalkulationPage::ampel_auch_als_form_und_wort() {
    QFETCH(double, verkaufspreis);
    QFETCH(QString, ampel);
    QFETCH(QString, im_pdf);
    // The price is set from code here and not typed, so the recalculation is called directly
    // before the card is read.
    page->vk->setValue(verkaufspreis);
    page->rechne_neu();
    QVERIFY(page->k_foodcost->ampel);
    QCOMPARE(page->k_foodcost->ampel->text(), ampel);
    QVERIFY(page->k_foodcost->ampel->isVisibleTo(page.get()));
    const QString pfad = QDir::temp().filePath(QStringLiteral("ampel.pdf"));
    QVERIFY(page->speichere_pdf(pfad));
    QPdfDocument pdf;
    QCOMPARE(pdf.load(pfad), QPdfDocument::Error::None);
    // Text extracted from a PDF can contain line breaks and runs of spaces. simplified() turns
    // each into one space, so the share and its word can be found as one string.
    const QString text = pdf.getAllText(0).text().simplified();
    QVERIFY2(text.contains(im_pdf), qPrintable(text));
}

// Pins names, sizes, limits and labels. The object names matter beyond this test because a Qt
// style sheet can select widgets by them, so renaming one can silently drop its look.
void TestKalkulationPage::aufbau() {
    auto* listcol = page->findChild<QWidget*>(QStringLiteral("listcol"));
    QVERIFY(listcol);
    // Comparing meta objects demands exactly QWidget, not a class derived from it with its own
    // Q_OBJECT.
    QCOMPARE(listcol->metaObject(), &QWidget::staticMetaObject);
    QCOMPARE(listcol->minimumWidth(), 260);
    QCOMPARE(listcol->maximumWidth(), 260);
    QCOMPARE(listcol->layout()->contentsMargins(), QMargins(20, 24, 20, 20));
    QCOMPARE(page->findChild<QLabel*>(QStringLiteral("h2"))->text(), QStringLiteral("Gerichte"));
    QCOMPARE(knopf(QStringLiteral("+ Gericht"))->objectName(), QStringLiteral("primary"));
    // Beside "+ Gericht", its label whole in the style the window gives it.
    QCOMPARE(knopf(QStringLiteral("+ Grundrezept"))->y(), knopf(QStringLiteral("+ Gericht"))->y());
    // The sheet is set for the whole application, so it is taken off again after the button widths
    // have been read; the measurements further down are meant for the unstyled page.
    qApp->setStyleSheet(STYLE());
    QApplication::processEvents();
    // A button narrower than its size hint would cut its label. The message names the button and
    // both widths, because a loop alone would not tell which one failed.
    for (const char* text : {"+ Gericht", "+ Grundrezept"}) {
        QPushButton* b = knopf(QString::fromUtf8(text));
        QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(QStringLiteral("%1: %2 < %3")
                                                                     .arg(text)
                                                                     .arg(b->width())
                                                                     .arg(b->sizeHint().width())));
    }
    qApp->setStyleSheet(QString());
    QStringList arten;
    for (int i = 0; i < page->art->count(); ++i)
        arten << page->art->itemText(i);
    QCOMPARE(arten, (QStringList{"Alle", "Gerichte", "Grundrezepte"}));
    QCOMPARE(knopf(QStringLiteral("+ Zutat"))->objectName(), QStringLiteral("primary"));
    QCOMPARE(page->layout()->contentsMargins(), QMargins(0, 0, 0, 0));
    QWidget* detail = page->titel->parentWidget();
    QCOMPARE(detail->layout()->contentsMargins(), QMargins(32, 28, 32, 28));
    QCOMPARE(detail->layout()->spacing(), 16);

    QCOMPARE(page->titel->objectName(), QStringLiteral("h1edit"));
    QCOMPARE(page->titel->placeholderText(), QStringLiteral("Name des Gerichts"));
    QCOMPARE(page->vk->minimum(), 0.0);
    QCOMPARE(page->vk->maximum(), 1000000.0);
    QCOMPARE(page->vk->decimals(), 2);
    QCOMPARE(page->vk->suffix(), QStringLiteral(" €"));
    QCOMPARE(page->vk->buttonSymbols(), QAbstractSpinBox::UpDownArrows);
    QCOMPARE(page->mwst->count(), 2);
    QCOMPARE(page->mwst->itemText(0), QStringLiteral("19 %"));
    QCOMPARE(page->mwst->itemText(1), QStringLiteral("7 %"));

    QTableView* t = page->rezept;
    QStringList koepfe;
    for (int c = 0; c < modell()->columnCount(); ++c)
        koepfe << modell()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    QCOMPARE(koepfe, (QStringList{"Zutat", "Menge", "Einheit", "€ / Einheit", "Kosten", ""}));
    QVERIFY(t->verticalHeader()->isHidden());
    QCOMPARE(t->rowHeight(0), 40);
    QCOMPARE(t->horizontalHeader()->sectionResizeMode(S::Zutat), QHeaderView::Stretch);
    QCOMPARE(t->columnWidth(S::Menge), 80);
    QCOMPARE(t->columnWidth(S::Einheit), 80);
    QCOMPARE(t->columnWidth(S::Preis), 95);
    QCOMPARE(t->columnWidth(S::Kosten), 95);
    // The name keeps most of the table at the window's first size.
    QVERIFY2(t->columnWidth(S::Zutat) >= 120,
             qPrintable(QString::number(t->columnWidth(S::Zutat))));
    QCOMPARE(t->columnWidth(S::Entfernen), 40);

    // Three decimals for a quantity let a gram be written as 0.001 kg, while prices have two. The
    // upper limit of a million is the same for both boxes and for the selling price.
    QDoubleSpinBox* menge = box(0, S::Menge);
    QVERIFY(menge);
    QCOMPARE(menge->maximum(), 1000000.0);
    QCOMPARE(menge->decimals(), 3);
    QVERIFY(menge->suffix().isEmpty());
    QCOMPARE(menge->buttonSymbols(), QAbstractSpinBox::NoButtons);
    QVERIFY(menge->alignment() & Qt::AlignRight);
    QDoubleSpinBox* preis = box(0, S::Preis);
    QVERIFY(preis);
    QCOMPARE(preis->maximum(), 1000000.0);
    QCOMPARE(preis->decimals(), 2);
    QCOMPARE(preis->suffix(), QStringLiteral(" €"));
    QCOMPARE(preis->buttonSymbols(), QAbstractSpinBox::NoButtons);
    // The unit: every unit a line may be written in, the empty one as what the line uses.
    auto* einheit = qobject_cast<QComboBox*>(oeffne(0, S::Einheit));
    QVERIFY(einheit);
    QStringList einheiten;
    for (int i = 0; i < einheit->count(); ++i)
        einheiten << einheit->itemText(i);
    QCOMPARE(einheiten,
             (QStringList{"wie Zutat (Stück)", "g", "kg", "ml", "l", "Stück", "Portion"}));
    // The line has no unit of its own, so the first entry is chosen, and its text names the unit
    // it takes over from the ingredient, here Stück.
    QCOMPARE(einheit->currentIndex(), 0);
    QVERIFY(qobject_cast<Zutatenwahl*>(oeffne(0, S::Zutat)));
    // The cost is derived from quantity and price, so its cell can be selected but not edited.
    const QModelIndex kosten = zelle(0, S::Kosten);
    QVERIFY(!(kosten.flags() & Qt::ItemIsEditable));
    QVERIFY(kosten.flags() & Qt::ItemIsSelectable);
    for (const int c : {S::Menge, S::Preis, S::Kosten})
        QCOMPARE(zelle(0, c).data(Qt::TextAlignmentRole).toInt(),
                 int(Qt::AlignRight | Qt::AlignVCenter));
    const QModelIndex weg = zelle(0, S::Entfernen);
    QCOMPARE(weg.data().toString(), QStringLiteral("✕"));
    QCOMPARE(weg.data(Qt::ToolTipRole).toString(),
             QStringLiteral("Zutat aus dem Gericht entfernen"));
    QVERIFY(!(weg.flags() & Qt::ItemIsEditable));

    QStringList karten;
    for (KpiCard* k : {page->k_wareneinsatz, page->k_foodcost, page->k_db})
        karten << k->t->text();
    QCOMPARE(karten, (QStringList{"Wareneinsatz", "Foodcost", "Deckungsbeitrag"}));
    QVERIFY(page->k_wareneinsatz->x() < page->k_foodcost->x());
    QVERIFY(page->k_foodcost->x() < page->k_db->x());
}

void TestKalkulationPage::hintergruende_kommen_aus_dem_stylesheet() {
    // The list column and the cards only show their colours if they paint the
    // background the sheet gives them; the page around them paints none of its own.
    qApp->setStyleSheet(STYLE());
    QApplication::processEvents();
    // Grabbing the page draws it with its children into an image. The sheet is taken off directly
    // afterwards, before any check can leave the test early.
    const QImage bild = page->grab().toImage();
    qApp->setStyleSheet(QString());

    auto* listcol = page->findChild<QWidget*>(QStringLiteral("listcol"));
    // The point lies 8 px below the column's top edge, inside the 24 px margin that aufbau()
    // checks, so no child covers it. It is mapped to page coordinates because the image shows the
    // whole page.
    const QPoint in_liste = listcol->mapTo(page.get(), QPoint(listcol->width() / 2, 8));
    QCOMPARE(bild.pixelColor(in_liste), QColor(0xF2, 0xF1, 0xEC));
    KpiCard* karte = page->k_foodcost;
    // Six pixels from the card's left edge at half height, so that the background is sampled and
    // not the figure.
    const QPoint in_karte = karte->mapTo(page.get(), QPoint(6, karte->height() / 2));
    QCOMPARE(bild.pixelColor(in_karte), QColor(Qt::white));
}

void TestKalkulationPage::entfernen_im_aussehen_des_blatts() {
    // The "✕" of a row is drawn as the sheet draws a row's delete button: in the red of the
    // traffic light, not in the table's text colour.
    qApp->setStyleSheet(STYLE());
    QApplication::processEvents();
    // visualRect() answers in viewport coordinates, so the viewport is what gets grabbed and the
    // rectangle can be used on the image unchanged.
    const QRect feld = page->rezept->visualRect(zelle(0, S::Entfernen));
    const QImage bild = page->rezept->viewport()->grab().toImage();
    const QColor rot(AMPEL[Ampel::Rot]);
    int punkte = 0;
    // The bounds start crossed over, so the first red pixel sets both. Without any red pixel their
    // difference would be negative, but the count is checked first.
    int oben = feld.bottom();
    int unten = feld.top();
    for (int y = feld.top(); y <= feld.bottom(); ++y)
        for (int x = feld.left(); x <= feld.right(); ++x) {
            const QColor c = bild.pixelColor(x, y);
            // Edge pixels are blended with the background, so a near match counts: the differences
            // of the three channels together must stay below 90. 29 in each channel makes 87 and
            // counts, 30 in each makes 90 and does not.
            if (qAbs(c.red() - rot.red()) + qAbs(c.green() - rot.green()) +
                    qAbs(c.blue() - rot.blue()) <
                90) {
                ++punkte;
                oben = std::min(oben, y);
                unten = std::max(unten, y);
            }
        }
    // At the sheet's 15 px, not squeezed into what the button's padding leaves of the cell.
    QVERIFY2(punkte > 10, qPrintable(QString::number(punkte)));
    // Counting pixels alone would accept a flat smear. A difference of 5 means the sign spans at
    // least six pixel rows.
    QVERIFY2(unten - oben >= 5, qPrintable(QString::number(unten - oben)));
    qApp->setStyleSheet(QString());
}
void TestKalkulationPage::beispielgericht() {
    QCOMPARE(listeneintraege(page->gerichte), QStringList{"Cheeseburger"});
    QCOMPARE(page->liste->currentIndex().row(), 0);
    QCOMPARE(page->gericht_id, std::optional<qint64>(1));
    QCOMPARE(page->titel->text(), QStringLiteral("Cheeseburger"));
    QCOMPARE(page->vk->value(), 12.5);
    QCOMPARE(page->mwst->currentIndex(), 0);
    QCOMPARE(zeilen(modell()), (QStringList{
                                   "Burger-Bun (Stück) | 1 | 0.35 | 0,35 €",
                                   "Cheddar (kg) | 0.03 | 11.5 | 0,34 €",
                                   "Rinderhack (kg) | 0.18 | 8.9 | 1,60 €",
                                   "Salat (kg) | 0.02 | 3.8 | 0,08 €",
                               }));
    QCOMPARE(page->k_wareneinsatz->v->text(), QStringLiteral("2,37 €"));
    QVERIFY(page->k_wareneinsatz->v->styleSheet().isEmpty());
    QCOMPARE(page->k_foodcost->v->text(), QStringLiteral("22,6 %"));
    QCOMPARE(page->k_foodcost->v->styleSheet(), QStringLiteral("color:#2F6B4F;"));
    QCOMPARE(page->k_db->v->text(), QStringLiteral("8,13 €"));
    QCOMPARE(page->k_db->v->styleSheet(), QStringLiteral("color:%1;").arg(ACCENT));
    // The loading flag must be down again once the page has been filled. The tests of failing
    // reads and writes check the same, since a flag left standing after an error would be easy to
    // miss.
    QVERIFY(!page->laedt);

    // Changing the index from code is enough to store the rate, without a click. At 7 % the net
    // price rises to 11.68 €, which moves the share to 20,3 % and the margin to 9,31 € while the
    // cost stays.
    page->mwst->setCurrentIndex(1);
    QCOMPARE(db_wert("SELECT mwst_satz FROM gericht WHERE id = 1"), 7.0);
    QCOMPARE(page->k_wareneinsatz->v->text(), QStringLiteral("2,37 €"));
    QCOMPARE(page->k_foodcost->v->text(), QStringLiteral("20,3 %"));
    QCOMPARE(page->k_db->v->text(), QStringLiteral("9,31 €"));
}

// `verkaufspreis` and `satz` are what the database stores and `angezeigt` is what the price box
// makes of it. The two colours belong to food cost and margin, since the cost of goods card has
// none.
void TestKalkulationPage::kennzahlen_data() {
    QTest::addColumn<double>("verkaufspreis");
    QTest::addColumn<int>("satz");
    QTest::addColumn<QList<double>>("kosten");
    QTest::addColumn<double>("angezeigt");
    QTest::addColumn<QStringList>("karten");
    QTest::addColumn<QStringList>("farben");

    const QString accent = QString::fromLatin1(ACCENT);
    QTest::addRow("no lines, no price")
        << 0.0 << 19 << QList<double>{} << 0.0 << QStringList{"0,00 €", "0,0 %", "0,00 €"}
        << QStringList{AMPEL[Ampel::Grau], accent};
    QTest::addRow("no lines, priced")
        << 12.5 << 19 << QList<double>{} << 12.5 << QStringList{"0,00 €", "0,0 %", "10,50 €"}
        << QStringList{AMPEL[Ampel::Gruen], accent};
    // 1.19 € gross is 1.00 € net against 2.00 € of cost, so the share passes 100 % and the margin
    // turns negative and red.
    QTest::addRow("loss") << 1.19 << 19 << QList<double>{1.5, 0.5} << 1.19
                          << QStringList{"2,00 €", "200,0 %", "-1,00 €"}
                          << QStringList{AMPEL[Ampel::Rot], AMPEL[Ampel::Rot]};
    // 11.90 / 1.19 is 10.00 net, and 3.50 of it is exactly 35 %. The upper edge still belongs to
    // yellow.
    QTest::addRow("exactly 35 percent is yellow")
        << 11.9 << 19 << QList<double>{3.5} << 11.9 << QStringList{"3,50 €", "35,0 %", "6,50 €"}
        << QStringList{AMPEL[Ampel::Gelb], accent};
    // 10.70 / 1.07 is 10.00 net, so 3.00 of cost gives 30,0 % and is still green. Reckoned with
    // the stored 16 % it would give other figures.
    QTest::addRow("a stored rate other than 19 counts as 7")
        << 10.7 << 16 << QList<double>{3.0} << 10.7 << QStringList{"3,00 €", "30,0 %", "7,00 €"}
        << QStringList{AMPEL[Ampel::Gruen], accent};
    // The box stops at 1,000,000, and 1,000,000 / 1.19 = 840,336.13 is what the margin shows.
    QTest::addRow("price above the box's range is computed as shown")
        << 2000000.0 << 19 << QList<double>{} << 1000000.0
        << QStringList{"0,00 €", "0,0 %", "840.336,13 €"}
        << QStringList{AMPEL[Ampel::Gruen], accent};
    // The box stops at zero. With no price there is no share to judge, so the light is grey, while
    // the whole cost of 1.00 appears as a loss.
    QTest::addRow("negative price is computed as shown")
        << -5.0 << 19 << QList<double>{1.0} << 0.0 << QStringList{"1,00 €", "0,0 %", "-1,00 €"}
        << QStringList{AMPEL[Ampel::Grau], AMPEL[Ampel::Rot]};
}

void TestKalkulationPage::kennzahlen() {
    QFETCH(double, verkaufspreis);
    QFETCH(int, satz);
    QFETCH(QList<double>, kosten);
    QFETCH(double, angezeigt);
    QFETCH(QStringList, karten);
    QFETCH(QStringList, farben);

    // The page goes before its database is replaced. The new database is made without the sample,
    // so the ingredient, the dish and the lines inserted below start at id 1.
    page.reset();
    db = std::make_unique<test::TestDatenbank>(false);
    zelvo::fuehre_aus(db->con, "INSERT INTO zutat (name, preis_pro_einheit) VALUES ('Mehl', 1.0)");
    zelvo::Anweisung gericht(
        db->con, "INSERT INTO gericht (name, verkaufspreis, mwst_satz) VALUES (?, ?, ?)");
    gericht.binde(1, "Brot");
    gericht.binde(2, verkaufspreis);
    gericht.binde(3, satz);
    gericht.ausfuehren();
    // Mehl costs 1.0 per unit, so each quantity is also the cost of its row in euros.
    for (double menge : kosten) {
        zelvo::Anweisung zeile(
            db->con, "INSERT INTO rezeptzeile (gericht_id, zutat_id, menge) VALUES (1, 1, ?)");
        zeile.binde(1, menge);
        zeile.ausfuehren();
    }
    starte_seite();

    QCOMPARE(page->vk->value(), angezeigt);
    // The box offers two rates. 19 selects the first and anything else the second, which is why a
    // stored 16 is shown and reckoned as 7.
    QCOMPARE(page->mwst->currentIndex(), satz == 19 ? 0 : 1);
    const QStringList gezeigt{page->k_wareneinsatz->v->text(), page->k_foodcost->v->text(),
                              page->k_db->v->text()};
    QCOMPARE(gezeigt, karten);
    QVERIFY(page->k_wareneinsatz->v->styleSheet().isEmpty());
    QCOMPARE(page->k_foodcost->v->styleSheet(), QStringLiteral("color:%1;").arg(farben[0]));
    QCOMPARE(page->k_db->v->styleSheet(), QStringLiteral("color:%1;").arg(farben[1]));
    // Showing a dish writes nothing.
    QCOMPARE(db_wert("SELECT verkaufspreis FROM gericht"), verkaufspreis);
    QCOMPARE(db_wert("SELECT mwst_satz FROM gericht"), double(satz));
}

// `zeile` is edited and `andere` is a second row that must follow the price. `ans_ende` scrolls to
// the end first, so the last row is tried both before and after it has been in view.
void TestKalkulationPage::lange_rezeptur_jede_zeile_data() {
    QTest::addColumn<int>("zeile");
    QTest::addColumn<int>("andere");
    QTest::addColumn<bool>("ans_ende");
    QTest::addRow("first row, in view") << 0 << 59 << false;
    QTest::addRow("last row, never seen") << 59 << 0 << false;
    QTest::addRow("middle row, never seen") << 30 << 59 << false;
    QTest::addRow("last row, scrolled to") << 59 << 0 << true;
}

void TestKalkulationPage::lange_rezeptur_jede_zeile() {
    // Rows below the view show and write their line like the rows on screen.
    QFETCH(int, zeile);
    QFETCH(int, andere);
    QFETCH(bool, ans_ende);
    // "Aal" sorts before "Cheeseburger", and the page opens with the first dish of the list, so
    // the long recipe is shown without being chosen.
    zelvo::fuehre_aus(db->con, "INSERT INTO gericht (name) VALUES ('Aal')");
    zelvo::fuehre_aus(db->con, "INSERT INTO zutat (name, preis_pro_einheit) VALUES ('Aal', 2)");
    // Quantities run from 1 to 60, and the checks below expect row r to hold r + 1. Each row can
    // thus be told from the others although all use the same ingredient.
    for (int i = 0; i < 60; ++i)
        zelvo::fuehre_aus(db->con,
                          QStringLiteral("INSERT INTO rezeptzeile (gericht_id, zutat_id, menge) "
                                         "VALUES (2, 6, %1)")
                              .arg(i + 1)
                              .toStdString());
    starte_seite();
    QCOMPARE(page->titel->text(), QStringLiteral("Aal"));
    QCOMPARE(modell()->rowCount(), 60);
    if (ans_ende) {
        page->rezept->scrollToBottom();
        QApplication::processEvents();
        // Probes just inside the lower left corner of the viewport to make sure the scrolling
        // really brought row 59 into view before the test relies on it.
        QCOMPARE(
            page->rezept->indexAt(page->rezept->viewport()->rect().bottomLeft() + QPoint(5, -5))
                .row(),
            59);
    }
    QVERIFY(zelle(zeile, S::Zutat).data().toString().startsWith(QStringLiteral("Aal")));
    const double menge = zelle(zeile, S::Menge).data(Qt::EditRole).toDouble();
    QCOMPARE(menge, double(zeile + 1));
    QCOMPARE(zelle(zeile, S::Kosten).data().toString(), zelvo::euro(menge * 2));
    QCOMPARE(zelle(zeile, S::Preis).data(Qt::EditRole).toDouble(), 2.0);

    tippe(box(zeile, S::Menge), QStringLiteral("500"));
    // 500 lies outside the initial 1 to 60, so a count of one proves that exactly one line was
    // written, whichever row was edited.
    QCOMPARE(db_wert("SELECT COUNT(*) FROM rezeptzeile WHERE menge = 500"), 1.0);
    QCOMPARE(zelle(zeile, S::Kosten).data().toString(), zelvo::euro(1000));
    tippe(box(zeile, S::Preis), QStringLiteral("3"));
    QCOMPARE(db_wert("SELECT preis_pro_einheit FROM zutat WHERE id = 6"), 3.0);
    // A row of the same ingredient elsewhere shows the new price, seen or not.
    QCOMPARE(zelle(andere, S::Preis).data(Qt::EditRole).toDouble(), 3.0);
    QCOMPARE(zelle(andere, S::Kosten).data().toString(),
             zelvo::euro(zelle(andere, S::Menge).data(Qt::EditRole).toDouble() * 3));
    // With the first row edited the quantities add up to 1830 − 1 + 500 = 2329, which at 3 € each
    // makes 6987 €. The card and the rows have to agree on it.
    QCOMPARE(summe_der_zeilen(modell()), page->k_wareneinsatz->v->text());
}

void TestKalkulationPage::zeilen_ergeben_den_wareneinsatz_auf_den_cent() {
    // The rows cost at the exact price, whatever the price cell shows; their sum is the
    // key figure. The row once cost from the rounded price box (24,60 €) while the card
    // summed the exact prices (24,69 €).
    const QLocale vorher;
    // The default locale is set to German for the texts compared below and put back at the end.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(summe_der_zeilen(modell()), QStringLiteral("2,37 €"));
    QCOMPARE(page->k_wareneinsatz->v->text(), QStringLiteral("2,37 €"));

    zelvo::fuehre_aus(db->con, "INSERT INTO gericht (name) VALUES ('Aal')");
    zelvo::fuehre_aus(db->con,
                      "INSERT INTO zutat (name, preis_pro_einheit) VALUES ('Aal', 1.23456)");
    zelvo::fuehre_aus(db->con,
                      "INSERT INTO rezeptzeile (gericht_id, zutat_id, menge) VALUES (2, 6, 10)");
    starte_seite();
    QCOMPARE(page->titel->text(), QStringLiteral("Aal"));
    // The cell shows two decimals while the value behind it keeps all five. 10 × 1.23456 gives
    // 12,35 €; the shown price would have given 12,30 €.
    QCOMPARE(zelle(0, S::Preis).data().toString(), QStringLiteral("1,23 €"));
    QCOMPARE(zelle(0, S::Preis).data(Qt::EditRole).toDouble(), 1.23456);
    QCOMPARE(zelle(0, S::Kosten).data().toString(), QStringLiteral("12,35 €"));
    QCOMPARE(page->k_wareneinsatz->v->text(), QStringLiteral("12,35 €"));

    tippe(box(0, S::Menge), QStringLiteral("20"));
    QCOMPARE(db_wert("SELECT menge FROM rezeptzeile WHERE id = 5"), 20.0);
    QCOMPARE(zelle(0, S::Kosten).data().toString(), QStringLiteral("24,69 €"));
    QCOMPARE(page->k_wareneinsatz->v->text(), QStringLiteral("24,69 €"));
    QCOMPARE(summe_der_zeilen(modell()), page->k_wareneinsatz->v->text());
    // Neither the quantity nor a price editor left as it opened writes the price rounded.
    const int aenderungen = zelvo::test::datei(db->con).getTotalChanges();
    QDoubleSpinBox* preis = box(0, S::Preis);
    QVERIFY(preis);
    // The editor opens on the rounded 1.23. Ending it unchanged must not count as an edit, or the
    // stored 1.23456 would be lost by merely opening the cell, which the change counter and the
    // stored value both rule out.
    QCOMPARE(preis->value(), 1.23);
    QTest::keyClick(preis, Qt::Key_Return);
    QCOMPARE(zelvo::test::datei(db->con).getTotalChanges(), aenderungen);
    QCOMPARE(db_wert("SELECT preis_pro_einheit FROM zutat WHERE id = 6"), 1.23456);

    // Reads the dish from the database again, so the amounts are shown to come from stored values
    // and not from what the editors left behind.
    page->lade_gericht();
    QCOMPARE(zelle(0, S::Kosten).data().toString(), QStringLiteral("24,69 €"));
    QCOMPARE(page->k_wareneinsatz->v->text(), QStringLiteral("24,69 €"));
    QLocale::setDefault(vorher);
}

// Umlauts sort with their base letter and case does not matter: "Äpfelmus" comes before
// "apfelstrudel" because m precedes s. Plain byte order would put "Zwiebelkuchen" ahead of both.
// Where names differ only in case and umlaut, as in "apfel" and "Äpfel", the plain one comes
// first.
void TestKalkulationPage::reihenfolge_deutsch() {
    zelvo::fuehre_aus(db->con, "INSERT INTO gericht (name) VALUES ('Äpfelmus'), ('apfelstrudel'), "
                               "('Zwiebelkuchen')");
    zelvo::fuehre_aus(db->con,
                      "INSERT INTO zutat (name, einheit) VALUES ('Äpfel', 'kg'), ('apfel', 'kg'), "
                      "('Zwiebel', 'Stück')");
    zelvo::fuehre_aus(db->con, "INSERT INTO rezeptzeile (gericht_id, zutat_id, menge) VALUES "
                               "(1, 6, 1), (1, 7, 1), (1, 8, 1)");
    starte_seite();

    QCOMPARE(listeneintraege(page->gerichte),
             (QStringList{"Äpfelmus", "apfelstrudel", "Cheeseburger", "Zwiebelkuchen"}));
    // Cheeseburger is now third in the list, at position 2, and has to be chosen again because the
    // page opened with "Äpfelmus".
    waehle_gericht(2);
    QComboBox* wahl = auswahl(0);
    QVERIFY(wahl);
    QStringList angebot;
    for (int i = 0; i < wahl->count(); ++i)
        angebot << wahl->itemText(i);
    QCOMPARE(angebot,
             (QStringList{"apfel (kg)", "Äpfel (kg)", "Burger-Bun (Stück)", "Cheddar (kg)",
                          "Pommes (TK) (kg)", "Rinderhack (kg)", "Salat (kg)", "Zwiebel (Stück)"}));
    QStringList zutaten;
    for (int r = 0; r < modell()->rowCount(); ++r)
        zutaten << zelle(r, S::Zutat).data().toString();
    QCOMPARE(zutaten, (QStringList{"apfel (kg)", "Äpfel (kg)", "Burger-Bun (Stück)", "Cheddar (kg)",
                                   "Rinderhack (kg)", "Salat (kg)", "Zwiebel (Stück)"}));
}
// Each kind of box is left in three ways: Return, Tab and a click elsewhere. An empty `stempel`
// means that no time stamp is checked, as for the quantity of a line.
void TestKalkulationPage::eine_aenderung_wenn_die_eingabe_endet_data() {
    QTest::addColumn<int>("spalte"); // -1: the selling price box, else a column of row 0
    QTest::addColumn<int>("ende");   // the key that ends the edit; 0: a click elsewhere
    QTest::addColumn<QString>("abfrage");
    QTest::addColumn<QString>("stempel");
    QTest::addColumn<double>("alt");
    QTest::addColumn<int>("schreibt"); // statements the one change writes
    QTest::addColumn<QString>("kosten");
    QTest::addColumn<QStringList>("karten");

    // Keys "9", decimal separator, "5"; nothing is written until the edit ends.
    const char* vk = "SELECT verkaufspreis FROM gericht WHERE id = 1";
    const char* vk_stempel = "SELECT aktualisiert_am FROM gericht WHERE id = 1";
    // 9.50 / 1.19 is 7.98 net; 2.37 of it is 29,7 %, which leaves 5,61 €.
    const QStringList vk_karten{"2,37 €", "29,7 %", "5,61 €"};
    QTest::addRow("selling price, Return")
        << -1 << int(Qt::Key_Return) << vk << vk_stempel << 12.5 << 1 << "0,35 €" << vk_karten;
    QTest::addRow("selling price, Tab")
        << -1 << int(Qt::Key_Tab) << vk << vk_stempel << 12.5 << 1 << "0,35 €" << vk_karten;
    QTest::addRow("selling price, click elsewhere")
        << -1 << 0 << vk << vk_stempel << 12.5 << 1 << "0,35 €" << vk_karten;
    const char* menge = "SELECT menge FROM rezeptzeile WHERE id = 2";
    // 9.5 × 0.35 is 3.325, shown as 3,32, and 3.32 + 0.34 + 1.60 + 0.08 = 5,34 €. The unrounded
    // costs would add up to 5.348 and show 5,35 €, so this case pins that rows are rounded before
    // they are summed.
    const QStringList menge_karten{"5,34 €", "50,8 %", "5,16 €"};
    QTest::addRow("quantity, Return") << int(S::Menge) << int(Qt::Key_Return) << menge << "" << 1.0
                                      << 1 << "3,32 €" << menge_karten;
    QTest::addRow("quantity, Tab")
        << int(S::Menge) << int(Qt::Key_Tab) << menge << "" << 1.0 << 1 << "3,32 €" << menge_karten;
    QTest::addRow("quantity, click elsewhere")
        << int(S::Menge) << 0 << menge << "" << 1.0 << 1 << "3,32 €" << menge_karten;
    // A new price writes its history entry beside it: one entry for the edit.
    const char* preis = "SELECT preis_pro_einheit FROM zutat WHERE id = 2";
    const char* preis_stempel = "SELECT aktualisiert_am FROM zutat WHERE id = 2";
    // One piece at 9.50 raises the sum to 11,52 €. That is more than the net price of 10.50 €,
    // hence a share above 100 % and a negative margin.
    const QStringList preis_karten{"11,52 €", "109,7 %", "-1,02 €"};
    QTest::addRow("price, Return") << int(S::Preis) << int(Qt::Key_Return) << preis << preis_stempel
                                   << 0.35 << 2 << "9,50 €" << preis_karten;
    QTest::addRow("price, Tab") << int(S::Preis) << int(Qt::Key_Tab) << preis << preis_stempel
                                << 0.35 << 2 << "9,50 €" << preis_karten;
    QTest::addRow("price, click elsewhere")
        << int(S::Preis) << 0 << preis << preis_stempel << 0.35 << 2 << "9,50 €" << preis_karten;
}

void TestKalkulationPage::eine_aenderung_wenn_die_eingabe_endet() {
    QFETCH(int, spalte);
    QFETCH(int, ende);
    QFETCH(QString, abfrage);
    QFETCH(QString, stempel);
    QFETCH(double, alt);
    QFETCH(int, schreibt);
    QFETCH(QString, kosten);
    QFETCH(QStringList, karten);

    // The stamps are moved far into the past so that a renewed one differs for certain. Without
    // this, a stamp from the set-up and one from the edit could fall into the same second. It
    // happens before the counter is read, so these updates are not counted.
    zelvo::fuehre_aus(db->con, "UPDATE gericht SET aktualisiert_am = '2000-01-01 00:00:00'");
    zelvo::fuehre_aus(db->con, "UPDATE zutat SET aktualisiert_am = '2000-01-01 00:00:00'");
    const std::size_t eintraege_vorher = ZutatenStore(db->con).preisverlauf(2).size();
    QDoubleSpinBox* ziel = spalte < 0 ? page->vk : box(0, spalte);
    QVERIFY(ziel);
    // Focus is set explicitly because Tab and the click elsewhere end the edit by taking it away.
    ziel->setFocus();
    alles_auswaehlen(ziel);
    const int vorher = zelvo::test::datei(db->con).getTotalChanges();
    // Typed as keys reach the box, one by one: none of them writes.
    const QString tasten = mit_dezimalzeichen(QStringLiteral("9,5"));
    // Both checks are needed after each key: the stored value shows what was committed, and the
    // change counter would also reveal a write that left this value alone.
    for (int i = 0; i < tasten.size(); ++i) {
        QTest::keyClicks(ziel, tasten.mid(i, 1));
        QCOMPARE(db_wert(abfrage.toUtf8().constData()), alt);
        QCOMPARE(zelvo::test::datei(db->con).getTotalChanges(), vorher);
    }
    QCOMPARE(ziel->value(), 9.5);
    if (ende != 0)
        QTest::keyClick(ziel, static_cast<Qt::Key>(ende));
    else
        QTest::mouseClick(page->titel, Qt::LeftButton);
    // Polls because an editor in the table may hand over its value only after the event that ended
    // it has been processed. The count that follows is read once the value has arrived.
    QTRY_COMPARE(db_wert(abfrage.toUtf8().constData()), 9.5);
    QCOMPARE(zelvo::test::datei(db->con).getTotalChanges() - vorher, schreibt);
    if (!stempel.isEmpty())
        QVERIFY(db_text(stempel.toUtf8().constData()) != QStringLiteral("2000-01-01 00:00:00"));
    // The history grows by one entry for a price and by none for a quantity or a selling price.
    // All three cases look at ingredient 2, the Burger-Bun of row 0.
    QCOMPARE(ZutatenStore(db->con).preisverlauf(2).size(),
             eintraege_vorher + (spalte == S::Preis ? 1 : 0));
    QCOMPARE(zelle(0, S::Kosten).data().toString(), kosten);
    const QStringList gezeigt{page->k_wareneinsatz->v->text(), page->k_foodcost->v->text(),
                              page->k_db->v->text()};
    QCOMPARE(gezeigt, karten);

    // Leaving again without a change writes nothing more.
    const int danach = zelvo::test::datei(db->con).getTotalChanges();
    // For a cell this opens a new editor, as the first one closed with its edit. Return and then a
    // click give the box two chances to write the same value again.
    QDoubleSpinBox* wieder = spalte < 0 ? page->vk : box(0, spalte);
    QVERIFY(wieder);
    wieder->setFocus();
    QTest::keyClick(wieder, Qt::Key_Return);
    QTest::mouseClick(page->titel, Qt::LeftButton);
    QCOMPARE(zelvo::test::datei(db->con).getTotalChanges(), danach);
}
// Typing and pasting are separate cases because pasted text arrives in one piece and does not pass
// through key handling. The expected text is the same in each row: the display stays German
// whatever the locale.
void TestKalkulationPage::dezimalzeichen_in_jeder_sprache_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("tasten");
    QTest::addColumn<bool>("einfuegen"); // pasted instead of typed
    QTest::addColumn<QString>("danach"); // what the price box and cell show once left
    const QLocale deutsch(QLocale::German, QLocale::Germany);
    const QLocale englisch(QLocale::English, QLocale::UnitedStates);
    const QLocale c(QLocale::C);
    QTest::addRow("German, a point typed") << deutsch << "12.5" << false << "12,50 €";
    QTest::addRow("German, a comma typed") << deutsch << "12,5" << false << "12,50 €";
    QTest::addRow("English, a comma typed") << englisch << "12,5" << false << "12,50 €";
    QTest::addRow("C locale, a comma typed") << c << "12,5" << false << "12,50 €";
    QTest::addRow("C locale, a comma pasted") << c << "12,5" << true << "12,50 €";
    QTest::addRow("German, a point pasted") << deutsch << "12.5" << true << "12,50 €";
}

void TestKalkulationPage::dezimalzeichen_in_jeder_sprache() {
    // Either mark is the decimal point, never a group separator: "12.5" in German once
    // stored 125, "14,90" in the C locale 1490.
    QFETCH(QLocale, locale);
    QFETCH(QString, tasten);
    QFETCH(bool, einfuegen);
    QFETCH(QString, danach);
    const QLocale vorher;
    // The default is set before the page is built, since widgets take up the default locale when
    // they are created.
    QLocale::setDefault(locale);
    starte_seite();
    for (const int spalte : {-1, int(S::Menge), int(S::Preis)}) {
        QDoubleSpinBox* ziel = spalte < 0 ? page->vk : box(0, spalte);
        QVERIFY(ziel);
        alles_auswaehlen(ziel);
        // The keys go where real keystrokes go: the box's line edit.
        auto* zeile = ziel->findChild<QLineEdit*>();
        // insert() replaces the selection and passes the validator just as pasted text does, but
        // sends no key events.
        if (einfuegen) {
            zeile->selectAll();
            zeile->insert(tasten);
        } else {
            QTest::keyClicks(zeile, tasten);
        }
        // Checked before Return, so a mark misread while typing is caught even if the end of the
        // edit would have corrected it.
        QCOMPARE(ziel->value(), 12.5);
        QTest::keyClick(zeile, Qt::Key_Return);
    }
    // After the loop each of the three fields has its own stored value to show: the selling price,
    // the price of the ingredient and the quantity of the line.
    QCOMPARE(db_wert("SELECT verkaufspreis FROM gericht WHERE id = 1"), 12.5);
    QCOMPARE(db_wert("SELECT preis_pro_einheit FROM zutat WHERE name = 'Burger-Bun'"), 12.5);
    QCOMPARE(db_wert("SELECT menge FROM rezeptzeile r JOIN zutat z ON z.id = r.zutat_id "
                     "WHERE z.name = 'Burger-Bun'"),
             12.5);
    QCOMPARE(page->vk->text(), danach);
    QCOMPARE(zelle(0, S::Preis).data().toString(), danach);
    QLocale::setDefault(vorher);
}

void TestKalkulationPage::zu_grosse_zahl_wird_sichtbar_abgelehnt() {
    // 123456 once became 1234 without a word; now the box takes it, and only a number
    // beyond a million is refused, with a note.
    alles_auswaehlen(page->vk);
    QTest::keyClicks(page->vk->findChild<QLineEdit*>(), QStringLiteral("123456"));
    QCOMPARE(page->vk->value(), 123456.0);
    // The seventh digit would make 1234567, which is above the limit of 1000000. The key is
    // refused and the box keeps the number it had.
    QTest::keyClicks(page->vk->findChild<QLineEdit*>(), QStringLiteral("7"));
    QCOMPARE(page->vk->value(), 123456.0);
    QVERIFY(QToolTip::isVisible());
    QVERIFY(QToolTip::text().startsWith(QStringLiteral("Höchstens")));
    // Return then stores the last accepted number, so a refused key does not spoil the edit.
    QTest::keyClick(page->vk->findChild<QLineEdit*>(), Qt::Key_Return);
    QCOMPARE(db_wert("SELECT verkaufspreis FROM gericht WHERE id = 1"), 123456.0);
}

// The copy gets lines of its own, so the count goes from 4 to 8 and falls back to 4 with the copy.
// The copy is selected at once, which is why the deletion that follows applies to it.
void TestKalkulationPage::gericht_duplizieren_und_entfernen() {
    page->dupliziere_gericht();
    QCOMPARE(page->liste->currentIndex().data().toString(), QStringLiteral("Cheeseburger (Kopie)"));
    QCOMPARE(page->titel->text(), QStringLiteral("Cheeseburger (Kopie)"));
    QCOMPARE(modell()->rowCount(), 4);
    QCOMPARE(page->k_wareneinsatz->v->text(), QStringLiteral("2,37 €"));
    QCOMPARE(db_wert("SELECT COUNT(*) FROM rezeptzeile"), 8.0);

    // Declined (asked by the Delete key), nothing goes; confirmed (by the button), the copy
    // goes with its lines and the original stays.
    page->liste->setFocus();
    // beantworte_dialog() runs the action and answers the box it raises, returning what was seen.
    // The action has to be passed in because a modal box does not return until it is answered.
    const test::GesehenerDialog nein = test::beantworte_dialog(
        [&] { QTest::keyClick(page->liste, Qt::Key_Delete); }, QMessageBox::No);
    QCOMPARE(nein.text, QStringLiteral("„Cheeseburger (Kopie)“ mit allen Rezeptzeilen entfernen?"));
    QCOMPARE(page->gerichte->rowCount(), 2);
    const test::GesehenerDialog ja = test::beantworte_dialog(
        [&] { QTest::mouseClick(knopf(QStringLiteral("Entfernen")), Qt::LeftButton); },
        QMessageBox::Yes);
    QVERIFY(ja.erschienen);
    QCOMPARE(page->gerichte->rowCount(), 1);
    QCOMPARE(page->liste->currentIndex().data().toString(), QStringLiteral("Cheeseburger"));
    QCOMPARE(db_wert("SELECT COUNT(*) FROM rezeptzeile"), 4.0);
}

void TestKalkulationPage::zielpreis_und_pdf() {
    // The sample burger: rows of 2,37 € cost of goods at 19 %.
    QCOMPARE(page->zielpreis_zeile->text(), QStringLiteral("Preis für 30 % Foodcost: %1")
                                                .arg(zelvo::euro(*zelvo::zielpreis(2.37, 19))));
    // 2.37 / 0.30 × 1.19 would be 9,40 €, but 9,39 € is expected: its share of 30.04 % still shows
    // as 30,0 %, while 9,38 € would already show as 30,1 %.
    QCOMPARE(page->zielpreis_zeile->text(), QStringLiteral("Preis für 30 % Foodcost: 9,39 €"));
    // The same reckoning at 7 %: 8,44 € still shows as 30,0 %, and 8,43 € would show as 30,1 %.
    page->mwst->setCurrentIndex(1);
    QCOMPARE(page->zielpreis_zeile->text(), QStringLiteral("Preis für 30 % Foodcost: 8,44 €"));

    const QString pfad = QDir::temp().filePath(QStringLiteral("burger.pdf"));
    QVERIFY(page->speichere_pdf(pfad));
    QFile pdf(pfad);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    // A PDF begins with these five bytes. What is written inside it is checked in
    // ampel_auch_als_form_und_wort().
    QVERIFY(pdf.read(5) == "%PDF-");
}

void TestKalkulationPage::rad_aendert_nur_mit_fokus() {
    page->window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(page->window()));
    const QStringList rezept_vorher = zeilen(modell());
    const double vk_vorher = page->vk->value();
    // Sends one wheel notch downwards straight to the widget, which is how the event arrives when
    // the mouse is over it without focus. Without a point given, the negative default selects the
    // middle of the widget.
    auto drehe = [](QWidget* ziel, QPointF wo = {-1, -1}) {
        const QPointF stelle = wo.x() < 0 ? QPointF(ziel->width() / 2.0, ziel->height() / 2.0) : wo;
        QWheelEvent rad(stelle, ziel->mapToGlobal(stelle), QPoint(), QPoint(0, -120), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(ziel, &rad);
    };
    // The title holds the focus, so the boxes are tried without it. The table is tried through its
    // viewport, because no editor is open there and the cells themselves are not widgets.
    page->titel->setFocus();
    // Over the ingredient and the quantity cell, over the head's boxes: nothing changes.
    for (const int spalte : {int(S::Zutat), int(S::Menge), int(S::Preis)})
        drehe(page->rezept->viewport(), page->rezept->visualRect(zelle(0, spalte)).center());
    for (QWidget* ziel : std::initializer_list<QWidget*>{page->vk, page->mwst})
        drehe(ziel);
    QCOMPARE(zeilen(modell()), rezept_vorher);
    QCOMPARE(page->vk->value(), vk_vorher);
    QCOMPARE(page->mwst->currentIndex(), 0);
    QVERIFY(page->titel->hasFocus());
    // In the table not even with focus: a cook scrolling past a quantity must not change
    // it. The head's price box, focused, still takes it.
    QDoubleSpinBox* menge = box(0, S::Menge);
    QVERIFY(menge);
    menge->setFocus();
    const double menge_vorher = menge->value();
    drehe(menge);
    QCOMPARE(menge->value(), menge_vorher);
    // Ends the edit after the wheel, so a change the wheel had made would reach the rows and be
    // seen in the comparison below.
    QTest::keyClick(menge, Qt::Key_Return);
    QCOMPARE(zeilen(modell()), rezept_vorher);
    page->vk->setFocus();
    drehe(page->vk);
    QVERIFY(page->vk->value() != vk_vorher);
}

// The price belongs to the ingredient and not to the line, so an edit in one row has to show in
// the other row using it. Afterwards the rows cost 0.35 + 0.06 + 1.00 + 1.60 + 0.08 = 3,09 €.
void TestKalkulationPage::preis_erreicht_andere_zeilen_derselben_zutat() {
    zelvo::fuehre_aus(db->con,
                      "INSERT INTO rezeptzeile (gericht_id, zutat_id, menge) VALUES (1, 3, 0.5)");
    starte_seite();
    // Equal names have no further order: find the two Cheddar rows.
    QStringList cheddar = zeilen(modell()).mid(1, 2);
    cheddar.sort();
    QCOMPARE(cheddar, (QStringList{"Cheddar (kg) | 0.03 | 11.5 | 0,34 €",
                                   "Cheddar (kg) | 0.5 | 11.5 | 5,75 €"}));
    const int row = zeilen(modell())[1].startsWith("Cheddar (kg) | 0.03") ? 1 : 2;
    // The two Cheddar rows are rows 1 and 2, so subtracting from 3 gives the other one.
    const int andere = 3 - row;

    QDoubleSpinBox* preis = box(row, S::Preis);
    const int vorher = zelvo::test::datei(db->con).getTotalChanges();
    tippe(preis, QStringLiteral("2"));
    // One price and its history entry, not one per row.
    QCOMPARE(zelvo::test::datei(db->con).getTotalChanges() - vorher, 2);
    QCOMPARE(db_wert("SELECT preis_pro_einheit FROM zutat WHERE id = 3"), 2.0);
    QCOMPARE(zeile_text(modell(), row), QStringLiteral("Cheddar (kg) | 0.03 | 2 | 0,06 €"));
    QCOMPARE(zeile_text(modell(), andere), QStringLiteral("Cheddar (kg) | 0.5 | 2 | 1,00 €"));
    QCOMPARE(page->k_wareneinsatz->v->text(), QStringLiteral("3,09 €"));
}
// The blanks include an em space, a no-break space and a narrow no-break space, which trimming
// limited to ASCII blanks would leave in place.
void TestKalkulationPage::name_data() {
    QTest::addColumn<QString>("eingabe");
    QTest::addColumn<QString>("gespeichert");

    QTest::addRow("emptied") << ""
                             << "Ohne Namen";
    QTest::addRow("only white space") << QStringLiteral("\u2003\t \u00A0") << "Ohne Namen";
    QTest::addRow("white space around") << QStringLiteral("  Pasta\u202F") << "Pasta";
}

// The stored name, the list entry and its tooltip all take the cleaned name.
void TestKalkulationPage::name() {
    QFETCH(QString, eingabe);
    QFETCH(QString, gespeichert);

    page->titel->setText(eingabe);
    QTest::keyClick(page->titel, Qt::Key_Return);
    QCOMPARE(db_text("SELECT name FROM gericht WHERE id = 1"), gespeichert);
    QCOMPARE(page->liste->currentIndex().data().toString(), gespeichert);
    QCOMPARE(page->liste->currentIndex().data(Qt::ToolTipRole).toString(), gespeichert);
    // The field keeps what was typed, placeholder and blanks included.
    QCOMPARE(page->titel->text(), eingabe);
    QCOMPARE(page->titel->placeholderText(), QStringLiteral("Name des Gerichts"));
}

// The new dish sorts between the two others, so selecting by a fixed position such as the last row
// would pick the wrong one. The second click adds another of the same name, which makes the name
// useless for finding it as well.
void TestKalkulationPage::neues_gericht_zwischen_zwei_gerichten() {
    zelvo::fuehre_aus(
        db->con, "INSERT INTO gericht (name, verkaufspreis, mwst_satz) VALUES ('Pasta', 9, 7)");
    page->lade_listen();

    QTest::mouseClick(knopf(QStringLiteral("+ Gericht")), Qt::LeftButton);
    QCOMPARE(listeneintraege(page->gerichte),
             (QStringList{"Cheeseburger", "Neues Gericht", "Pasta"}));
    QCOMPARE(page->liste->currentIndex().row(), 1);
    QCOMPARE(page->gericht_id, std::optional<qint64>(3));
    QCOMPARE(page->titel->text(), QStringLiteral("Neues Gericht"));
    QCOMPARE(page->vk->value(), 0.0);
    QCOMPARE(page->mwst->currentIndex(), 0);
    QCOMPARE(modell()->rowCount(), 0);
    QCOMPARE(db_text("SELECT name || '|' || verkaufspreis || '|' || mwst_satz FROM gericht "
                     "WHERE id = 3"),
             QStringLiteral("Neues Gericht|0.0|19"));

    QTest::mouseClick(knopf(QStringLiteral("+ Gericht")), Qt::LeftButton);
    QCOMPARE(listeneintraege(page->gerichte),
             (QStringList{"Cheeseburger", "Neues Gericht", "Neues Gericht", "Pasta"}));
    // With two entries called "Neues Gericht" the id carried in the user role is what tells them
    // apart. It must be 4, the one just made.
    QCOMPARE(page->liste->currentIndex().data(Qt::UserRole).toLongLong(), 4);
    QCOMPARE(page->gericht_id, std::optional<qint64>(4));
    // Selecting the new dishes wrote nothing to the dish shown before.
    QCOMPARE(db_text("SELECT name || '|' || verkaufspreis || '|' || mwst_satz FROM gericht "
                     "WHERE id = 2"),
             QStringLiteral("Pasta|9.0|7"));
}

void TestKalkulationPage::neu_laden_zeigt_das_erste_gericht() {
    zelvo::fuehre_aus(db->con, "INSERT INTO gericht (name, verkaufspreis) VALUES ('Pasta', 9)");
    page->lade_listen();
    waehle_gericht(1);
    QCOMPARE(page->titel->text(), QStringLiteral("Pasta"));
    // A price changed elsewhere meanwhile shows after the refresh.
    zelvo::fuehre_aus(db->con, "UPDATE zutat SET preis_pro_einheit = 1.35 WHERE id = 2");

    // lade_listen() goes back to the first dish, whatever was chosen before, and reads prices
    // again: 1.35 + 0.34 + 1.60 + 0.08 = 3,37 €.
    page->lade_listen();
    QCOMPARE(page->liste->currentIndex().row(), 0);
    QCOMPARE(page->gericht_id, std::optional<qint64>(1));
    QCOMPARE(page->titel->text(), QStringLiteral("Cheeseburger"));
    QCOMPARE(zeile_text(modell(), 0), QStringLiteral("Burger-Bun (Stück) | 1 | 1.35 | 1,35 €"));
    QCOMPARE(page->k_wareneinsatz->v->text(), QStringLiteral("3,37 €"));
}

void TestKalkulationPage::geteilte_zutatenliste_wird_nicht_neu_gelesen() {
    // With the window's list of ingredients, a dish switch and a refresh read none of the
    // ingredients again: with tens of thousands that was most of a switch. The choosers
    // offer that list; an ingredient renamed shows once the list is read again.
    zelvo::fuehre_aus(db->con, "INSERT INTO gericht (name) VALUES ('Pasta')");
    zelvo::fuehre_aus(db->con,
                      "INSERT INTO rezeptzeile (gericht_id, zutat_id, menge) VALUES (2, 5, 1)");
    // Built by hand here because starte_seite() makes a page without a shared list. The list is
    // created first, since the page is given a plain pointer to it.
    page.reset();
    geteilt = std::make_unique<ZutatenAuswahl>(db->con);
    page = std::make_unique<KalkulationPage>(db->con, geteilt.get());
    page->resize(1000, 700);
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    // A full re-read of the list announces itself as a model reset, so counting that signal tells
    // whether the ingredients were read again.
    QSignalSpy neu_gelesen(geteilt.get(), &QAbstractItemModel::modelReset);
    waehle_gericht(1);
    QCOMPARE(page->titel->text(), QStringLiteral("Pasta"));
    waehle_gericht(0);
    page->auffrischen();
    QCOMPARE(page->titel->text(), QStringLiteral("Cheeseburger"));
    QCOMPARE(neu_gelesen.size(), 0);
    Zutatenwahl* wahl = auswahl(0);
    QVERIFY(wahl);
    // The chooser offers the shared list, with the base recipes after it.
    const auto* liste = qobject_cast<const Zeilenauswahl*>(wahl->model());
    QVERIFY(liste);
    QCOMPARE(&liste->zutaten(), geteilt.get());
    // The counts agree because neither dish in this database is offered as a base recipe.
    QCOMPARE(liste->rowCount(), geteilt->rowCount());

    zelvo::fuehre_aus(db->con, "UPDATE zutat SET name = 'Brioche' WHERE id = 2");
    // Reading the shared list again is enough for the recipe cell to show the new name; the page
    // is not refreshed in between.
    geteilt->neu_laden();
    QCOMPARE(zelle(0, S::Zutat).data().toString(), QStringLiteral("Brioche (Stück)"));

    // An ingredient the list does not know yet is read with the dish that uses it.
    zelvo::fuehre_aus(db->con, "INSERT INTO zutat (name, einheit) VALUES ('Trüffel', 'g')");
    zelvo::fuehre_aus(db->con,
                      "INSERT INTO rezeptzeile (gericht_id, zutat_id, menge) VALUES (1, 6, 2)");
    // The new line uses ingredient 6, added after the list was last read. "Trüffel" sorts behind
    // the four other names, so it is looked for in the last row.
    page->auffrischen();
    QCOMPARE(zelle(modell()->rowCount() - 1, S::Zutat).data().toString(),
             QStringLiteral("Trüffel (g)"));
}

// An empty database has no dish to select. The cards show a dash, not zero, because there is
// nothing to reckon; as soon as a dish exists, its figures appear, even if they are zero.
void TestKalkulationPage::ohne_gericht() {
    page.reset();
    db = std::make_unique<test::TestDatenbank>(false);
    starte_seite();
    QCOMPARE(page->gerichte->rowCount(), 0);
    QVERIFY(!page->gericht_id);
    QVERIFY(page->titel->text().isEmpty());
    QCOMPARE(page->vk->value(), 0.0);
    QCOMPARE(page->mwst->currentIndex(), 0);
    QCOMPARE(modell()->rowCount(), 0);
    for (KpiCard* k : {page->k_wareneinsatz, page->k_foodcost, page->k_db})
        QCOMPARE(k->v->text(), QStringLiteral("–"));

    // Without a dish "+ Zutat" does nothing at all, not even the box about ingredients.
    const auto gesehen = test::beantworte_dialog(
        [&] { QTest::mouseClick(knopf(QStringLiteral("+ Zutat")), Qt::LeftButton); });
    QVERIFY(!gesehen.erschienen);
    // The box accepts the number, but with no dish behind it the edit must neither fail nor create
    // one.
    tippe(page->vk, QStringLiteral("5"));
    QCOMPARE(db_wert("SELECT COUNT(*) FROM gericht"), 0.0);

    QTest::mouseClick(knopf(QStringLiteral("+ Gericht")), Qt::LeftButton);
    QCOMPARE(listeneintraege(page->gerichte), QStringList{"Neues Gericht"});
    QCOMPARE(page->gericht_id, std::optional<qint64>(1));
    QCOMPARE(page->vk->value(), 0.0);
    QCOMPARE(page->k_foodcost->v->text(), QStringLiteral("0,0 %"));
}

void TestKalkulationPage::zutat_tauschen_verschiebt_die_zeile() {
    // Burger-Bun becomes Pommes (TK), clicked in the chooser's list; the row moves.
    const QPointer<Zutatenwahl> erste = auswahl(0);
    QVERIFY(erste);
    erste->showPopup();
    QAbstractItemView* liste = erste->view();
    QTRY_VERIFY(liste->isVisible());
    const QModelIndex pommes = liste->model()->index(erste->findText("Pommes (TK) (kg)"), 0);
    liste->scrollTo(pommes);
    QTest::mouseClick(liste->viewport(), Qt::LeftButton, {}, liste->visualRect(pommes).center());
    // The rows are sorted by name, so the changed line leaves the first place for the second. Its
    // quantity of 1 stays and is now reckoned at 2.20, which makes 0.34 + 2.20 + 1.60 + 0.08 =
    // 4,22 €. The change arrives after the click, hence the polling.
    QTRY_COMPARE(zeilen(modell()), (QStringList{
                                       "Cheddar (kg) | 0.03 | 11.5 | 0,34 €",
                                       "Pommes (TK) (kg) | 1 | 2.2 | 2,20 €",
                                       "Rinderhack (kg) | 0.18 | 8.9 | 1,60 €",
                                       "Salat (kg) | 0.02 | 3.8 | 0,08 €",
                                   }));
    QCOMPARE(db_text("SELECT zutat_id || '|' || menge FROM rezeptzeile WHERE id = 2"),
             QStringLiteral("4|1.0"));
    QCOMPARE(page->k_wareneinsatz->v->text(), QStringLiteral("4,22 €"));
    // The editor outlives the signal that ended it, then goes.
    QTRY_VERIFY(!erste || !erste->isVisible());
    loesche_aufgeschobene();
    // The chooser has to be really destroyed and not just hidden, or each change of ingredient
    // would leave a widget behind.
    QVERIFY(!erste);

    // With the arrow key: Cheddar moves one up to Burger-Bun, its quantity stays.
    Zutatenwahl* zweite = auswahl(0);
    QVERIFY(zweite);
    QCOMPARE(zweite->currentText(), QStringLiteral("Cheddar (kg)"));
    // The arrow moves to the previous entry of the sorted list and commits it. 0.03 × 0.35 is
    // 0.0105, shown as 0,01 €.
    QTest::keyClick(zweite, Qt::Key_Up);
    QTRY_COMPARE(zeilen(modell()), (QStringList{
                                       "Burger-Bun (Stück) | 0.03 | 0.35 | 0,01 €",
                                       "Pommes (TK) (kg) | 1 | 2.2 | 2,20 €",
                                       "Rinderhack (kg) | 0.18 | 8.9 | 1,60 €",
                                       "Salat (kg) | 0.02 | 3.8 | 0,08 €",
                                   }));
    QCOMPARE(db_text("SELECT zutat_id || '|' || menge FROM rezeptzeile WHERE id = 3"),
             QStringLiteral("2|0.03"));
    QCOMPARE(summe_der_zeilen(modell()), page->k_wareneinsatz->v->text());
    loesche_aufgeschobene();
    QVERIFY(!page->laedt);
}

void TestKalkulationPage::zeile_loeschen_sofort() {
    const auto gesehen = test::beantworte_dialog([&] { klicke_entfernen(1); });
    QVERIFY(!gesehen.erschienen);
    QCOMPARE(zeilen(modell()), (QStringList{
                                   "Burger-Bun (Stück) | 1 | 0.35 | 0,35 €",
                                   "Rinderhack (kg) | 0.18 | 8.9 | 1,60 €",
                                   "Salat (kg) | 0.02 | 3.8 | 0,08 €",
                               }));
    QCOMPARE(db_wert("SELECT COUNT(*) FROM rezeptzeile WHERE id = 3"), 0.0);
    QCOMPARE(page->k_wareneinsatz->v->text(), QStringLiteral("2,03 €"));

    // The last row's button, then the rest, each from its own click.
    while (modell()->rowCount() > 0) {
        const int vorher = modell()->rowCount();
        // Deleting from the end keeps the positions of the remaining rows, and the count is
        // checked after each click, so a click that removed two rows or none is noticed at once.
        klicke_entfernen(vorher - 1);
        QCOMPARE(modell()->rowCount(), vorher - 1);
    }
    QCOMPARE(db_wert("SELECT COUNT(*) FROM rezeptzeile"), 0.0);
    QCOMPARE(page->k_wareneinsatz->v->text(), QStringLiteral("0,00 €"));
    QCOMPARE(page->k_db->v->text(), QStringLiteral("10,50 €"));
}

void TestKalkulationPage::neue_zeile() {
    // At the end, current, its chooser open, and stored only once it is given what it uses.
    QTest::mouseClick(knopf(QStringLiteral("+ Zutat")), Qt::LeftButton);
    QCOMPARE(modell()->rowCount(), 5);
    QCOMPARE(page->rezept->currentIndex(), zelle(4, S::Zutat));
    auto* wahl = qobject_cast<Zutatenwahl*>(page->rezept->indexWidget(zelle(4, S::Zutat)));
    QVERIFY(wahl);
    QVERIFY(wahl->view()->isVisible());
    QCOMPARE(db_wert("SELECT COUNT(*) FROM rezeptzeile"), 4.0);
    QCOMPARE(page->k_wareneinsatz->v->text(), QStringLiteral("2,37 €"));

    // Burger-Bun is in the dish already; it is added again, by typing into the open list.
    QTest::keyClicks(wahl->view(), QStringLiteral("bun"));
    QTRY_VERIFY(wahl->completer() && wahl->completer()->popup()->isVisible());
    // Down marks the first suggestion and Return takes it. Return alone would leave the choice
    // open.
    QTest::keyClick(wahl->completer()->popup(), Qt::Key_Down);
    QTest::keyClick(wahl->completer()->popup(), Qt::Key_Return);
    QTRY_VERIFY(!page->rezept->indexWidget(zelle(4, S::Zutat)));
    QCOMPARE(modell()->rowCount(), 5);
    // The new line stays at the end although its name would sort first. Its quantity starts at 0,
    // so it costs nothing and the cards do not change.
    QCOMPARE(zeile_text(modell(), 4), QStringLiteral("Burger-Bun (Stück) | 0 | 0.35 | 0,00 €"));
    QCOMPARE(db_text("SELECT gericht_id || '|' || zutat_id || '|' || menge FROM rezeptzeile "
                     "WHERE id = 5"),
             QStringLiteral("1|2|0.0"));
    // A line of nothing is marked.
    QVERIFY(zelle(4, S::Menge).data(Qt::BackgroundRole).isValid());
    QVERIFY(!zelle(0, S::Menge).data(Qt::BackgroundRole).isValid());
    QCOMPARE(page->k_wareneinsatz->v->text(), QStringLiteral("2,37 €"));
    QCOMPARE(page->k_db->v->text(), QStringLiteral("8,13 €"));

    // Left without a choice: gone, and nothing stored.
    QTest::mouseClick(knopf(QStringLiteral("+ Zutat")), Qt::LeftButton);
    QCOMPARE(modell()->rowCount(), 6);
    wahl = qobject_cast<Zutatenwahl*>(page->rezept->indexWidget(zelle(5, S::Zutat)));
    QVERIFY(wahl);
    // The list is closed first so that Escape reaches the chooser itself and is not used up on
    // closing the list.
    wahl->hidePopup();
    QTest::keyClick(wahl, Qt::Key_Escape);
    QTRY_COMPARE(modell()->rowCount(), 5);
    QCOMPARE(db_wert("SELECT COUNT(*) FROM rezeptzeile"), 5.0);
}

// The dish still exists, which is the difference from ohne_gericht(): here the button answers with
// a note. Deleting the ingredients empties the recipe as well, as the counts show.
void TestKalkulationPage::keine_zutaten() {
    zelvo::fuehre_aus(db->con, "DELETE FROM zutat");
    page->lade_listen();
    QCOMPARE(modell()->rowCount(), 0);

    const auto gesehen = test::beantworte_dialog(
        [&] { QTest::mouseClick(knopf(QStringLiteral("+ Zutat")), Qt::LeftButton); });
    QVERIFY(gesehen.erschienen);
    QCOMPARE(gesehen.titel, QStringLiteral("Keine Zutaten"));
    QCOMPARE(gesehen.text, QStringLiteral("Lege zuerst unter 'Zutaten' eine Zutat an."));
    QCOMPARE(gesehen.icon, QMessageBox::Information);
    QCOMPARE(db_wert("SELECT COUNT(*) FROM rezeptzeile"), 0.0);
    QCOMPARE(modell()->rowCount(), 0);
}
void TestKalkulationPage::fehlschlag_data() {
    QTest::addColumn<int>("aktion");

    QTest::addRow("typing a selling price") << 0;
    QTest::addRow("typing a quantity") << 1;
    QTest::addRow("typing a price") << 2;
    QTest::addRow("changing the ingredient") << 3;
    QTest::addRow("deleting a line") << 4;
    QTest::addRow("adding a line") << 5;
    QTest::addRow("adding a dish") << 6;
    QTest::addRow("renaming the dish") << 7;
    QTest::addRow("switching the rate") << 8;
}

// Each way of writing is tried against a database that refuses it. In every case an error box must
// appear, the file must stay as it was, and the page must return to showing the stored rows.
void TestKalkulationPage::fehlschlag() {
    QFETCH(int, aktion);

    const QStringList rezept_vorher = zeilen(modell());
    // Opened before the file turns read-only; the edit ends inside the failing write.
    const int spalte = aktion == 1 ? S::Menge : aktion == 2 ? S::Preis : S::Zutat;
    // Only actions 1 to 3 work in a cell. Action 3 uses row 1, Cheddar, so that Down has a
    // following entry to move to.
    QWidget* editor = aktion >= 1 && aktion <= 3 ? oeffne(aktion == 3 ? 1 : 0, spalte) : nullptr;
    const QStringList vorher = db_inhalt();
    // The setting applies to this connection alone. The snapshots use connections of their own and
    // are not affected by it.
    zelvo::fuehre_aus(db->con, "PRAGMA query_only = ON");
    const auto gesehen = test::beantworte_dialog([&] {
        switch (aktion) {
        case 0:
            tippe(page->vk, QStringLiteral("8"));
            break;
        case 1:
        case 2:
            tippe(qobject_cast<QDoubleSpinBox*>(editor), QStringLiteral("8"));
            break;
        case 3:
            QTest::keyClick(editor, Qt::Key_Down);
            // The choice is committed once the chooser has finished with it.
            QTRY_VERIFY(!page->rezept->indexWidget(zelle(1, S::Zutat)));
            break;
        case 4:
            klicke_entfernen(0);
            break;
        case 5: {
            QTest::mouseClick(knopf(QStringLiteral("+ Zutat")), Qt::LeftButton);
            auto* wahl = qobject_cast<QComboBox*>(
                page->rezept->indexWidget(zelle(modell()->rowCount() - 1, S::Zutat)));
            QVERIFY(wahl);
            wahl->hidePopup();
            // Setting the index from code does not emit activated(), which stands for a choice by
            // the user, so the signal is emitted by hand afterwards.
            wahl->setCurrentIndex(0);
            emit wahl->activated(0);
            // Refused by the store: the line that was to be is gone with its chooser.
            QTRY_COMPARE(modell()->rowCount(), 4);
            break;
        }
        case 6:
            QTest::mouseClick(knopf(QStringLiteral("+ Gericht")), Qt::LeftButton);
            break;
        case 7:
            page->titel->setText(QStringLiteral("Burger"));
            QTest::keyClick(page->titel, Qt::Key_Return);
            break;
        case 8:
            page->mwst->setCurrentIndex(1);
            break;
        }
    });
    QVERIFY(gesehen.erschienen);
    QCOMPARE(gesehen.icon, QMessageBox::Critical);
    QVERIFY2(gesehen.text.contains(QStringLiteral("readonly")), qPrintable(gesehen.text));
    QVERIFY(!page->laedt);
    // The snapshot covers all ingredients, dishes and lines, so a write that got halfway before
    // the error would show up here.
    QCOMPARE(db_inhalt(), vorher);
    // The rows show what the file holds, not what was refused.
    QCOMPARE(zeilen(modell()), rezept_vorher);
    loesche_aufgeschobene();

    // The page goes on working once the database can be written again.
    zelvo::fuehre_aus(db->con, "PRAGMA query_only = OFF");
    page->lade_listen();
    tippe(page->vk, QStringLiteral("7"));
    QCOMPARE(db_wert("SELECT verkaufspreis FROM gericht WHERE id = 1"), 7.0);
    klicke_entfernen(0);
    QCOMPARE(db_wert("SELECT COUNT(*) FROM rezeptzeile"), 3.0);
    QCOMPARE(modell()->rowCount(), 3);
}

void TestKalkulationPage::gesperrte_datenbank_beim_waehlen() {
    zelvo::fuehre_aus(db->con, "INSERT INTO gericht (name, verkaufspreis) VALUES ('Pasta', 9)");
    page->lade_listen();
    // Without a waiting time the lock is reported at once; otherwise the page would wait for the
    // other connection, which this same thread holds.
    zelvo::test::datei(db->con).setBusyTimeout(0);
    {
        // Another instance holds the file; the page cannot even read the dish.
        zelvo::Verbindung andere =
            zelvo::test::datei_oeffnen(db->pfad().toStdString(), SQLite::OPEN_READWRITE);
        zelvo::fuehre_aus(andere, "BEGIN EXCLUSIVE");
        const auto gesehen = test::beantworte_dialog([&] { waehle_gericht(1); });
        // The lock is released before any check can leave the test.
        zelvo::fuehre_aus(andere, "ROLLBACK");
        QVERIFY(gesehen.erschienen);
        QCOMPARE(gesehen.icon, QMessageBox::Critical);
        QVERIFY2(gesehen.text.contains(QStringLiteral("locked")), qPrintable(gesehen.text));
    }
    QVERIFY(!page->laedt);
    // The page still shows the Cheeseburger, and says so.
    QCOMPARE(page->gericht_id, std::optional<qint64>(1));
    // The list had already moved to Pasta when the read failed, so the selection has to be taken
    // back to match the fields that are still shown.
    QCOMPARE(page->liste->currentIndex().row(), 0);
    QCOMPARE(page->titel->text(), QStringLiteral("Cheeseburger"));
    QCOMPARE(modell()->rowCount(), 4);

    // So the next edit lands in the dish whose fields were edited, not in Pasta.
    tippe(page->vk, QStringLiteral("8"));
    QCOMPARE(db_text("SELECT name || '|' || verkaufspreis FROM gericht WHERE id = 1"),
             QStringLiteral("Cheeseburger|8.0"));
    QCOMPARE(db_text("SELECT name || '|' || verkaufspreis FROM gericht WHERE id = 2"),
             QStringLiteral("Pasta|9.0"));
    // With the lock gone the same choice succeeds, so the failed attempt did not leave the list
    // thinking Pasta was already selected.
    waehle_gericht(1);
    QCOMPARE(page->titel->text(), QStringLiteral("Pasta"));
}

// The search ignores case but not umlauts, in contrast to the sorting, which files ä with a:
// "KÄSE" finds "Käsespätzle" and "kase" finds nothing. Blanks at either end of the typed text are
// dropped.
void TestKalkulationPage::gerichtsuche_data() {
    QTest::addColumn<QString>("getippt");
    QTest::addColumn<QStringList>("gezeigt");
    const QStringList alle{"Cheeseburger", "Kaiserschmarrn", "Käsespätzle", "Rinderroulade"};
    QTest::addRow("nichts getippt zeigt alle") << QString() << alle;
    QTest::addRow("Groß und klein egal, Umlaut wie getippt")
        << QStringLiteral("KÄSE") << QStringList{"Käsespätzle"};
    QTest::addRow("ohne Umlaut kein Umlaut") << QStringLiteral("kase") << QStringList{};
    QTest::addRow("ein Teil mitten im Namen")
        << QStringLiteral("schmar") << QStringList{"Kaiserschmarrn"};
    QTest::addRow("Leerzeichen am Rand zählen nicht")
        << QStringLiteral("  roul ") << QStringList{"Rinderroulade"};
    QTest::addRow("mehrere Treffer") << QStringLiteral("e") << alle;
}

void TestKalkulationPage::gerichtsuche() {
    QFETCH(QString, getippt);
    QFETCH(QStringList, gezeigt);
    {
        GerichteStore gerichte(db->con);
        for (const char* name : {"Käsespätzle", "Kaiserschmarrn", "Rinderroulade"})
            gerichte.anlegen(QString::fromUtf8(name));
    }
    page->lade_listen();
    // Typed key by key, so the filter is narrowed several times and must end in the same result as
    // the whole text.
    QTest::keyClicks(page->suche, getippt);
    QCOMPARE(listeneintraege(page->liste->model()), gezeigt);
    // A re-read of the list keeps the filter.
    page->lade_listen();
    QCOMPARE(listeneintraege(page->liste->model()), gezeigt);
}

void TestKalkulationPage::neues_gericht_trotz_suche_sichtbar() {
    // A dish made while the filter hides its name must not be made out of sight.
    QTest::keyClicks(page->suche, QStringLiteral("Cheese"));
    page->lege_gericht_an();
    QVERIFY(page->suche->text().isEmpty());
    QCOMPARE(page->liste->currentIndex().data().toString(), QStringLiteral("Neues Gericht"));
    QCOMPARE(page->titel->text(), QStringLiteral("Neues Gericht"));
}

// Filtering can take the current entry out of the list, and the view may then settle on another.
// The page must not read that as a choice, or the next edit would go to a dish nobody opened.
void TestKalkulationPage::suche_wechselt_das_gericht_nicht() {
    // The search narrows the list; the dish shown stays until another is chosen, even
    // while the search hides it, and is marked again once it is back in view.
    zelvo::fuehre_aus(db->con, "INSERT INTO gericht (name) VALUES ('Pasta')");
    page->lade_listen();
    QCOMPARE(page->titel->text(), QStringLiteral("Cheeseburger"));
    QTest::keyClicks(page->suche, QStringLiteral("Pas"));
    QCOMPARE(listeneintraege(page->liste->model()), QStringList{"Pasta"});
    QCOMPARE(page->gericht_id, std::optional<qint64>(1));
    QCOMPARE(page->titel->text(), QStringLiteral("Cheeseburger"));
    // An edit still reaches the dish shown.
    tippe(page->vk, QStringLiteral("11"));
    QCOMPARE(db_wert("SELECT verkaufspreis FROM gericht WHERE id = 1"), 11.0);
    QCOMPARE(db_wert("SELECT verkaufspreis FROM gericht WHERE id = 2"), 0.0);
    // Clearing the search brings the hidden entry back, and the mark has to return to it without
    // loading another dish.
    page->suche->clear();
    QCOMPARE(page->liste->currentIndex().data().toString(), QStringLiteral("Cheeseburger"));
    QCOMPARE(page->titel->text(), QStringLiteral("Cheeseburger"));
}

void TestKalkulationPage::zutatenwahl_findet_jeden_namensteil() {
    // "hack" is inside "Rinderhack", not at its start: typing it into the first row's
    // chooser offers that ingredient, and choosing it writes the row.
    const QPointer<Zutatenwahl> wahl = auswahl(0);
    QVERIFY(wahl);
    QCOMPARE(wahl->currentText(), QStringLiteral("Burger-Bun (Stück)"));
    const char* rinderhack = "SELECT COUNT(*) FROM rezeptzeile r JOIN zutat z "
                             "ON z.id = r.zutat_id WHERE z.name = 'Rinderhack'";
    const double vorher = db_wert(rinderhack);
    // Typed in capitals to show that case does not matter either.
    QTest::keyClicks(wahl, QStringLiteral("HACK"));
    QVERIFY(wahl->sucht());
    QAbstractItemView* vorschlaege = wahl->completer()->popup();
    QTRY_VERIFY(vorschlaege->isVisible());
    QCOMPARE(vorschlaege->model()->rowCount(), 1);
    QCOMPARE(vorschlaege->model()->index(0, 0).data().toString(),
             QStringLiteral("Rinderhack (kg)"));
    QTest::keyClick(vorschlaege, Qt::Key_Down);
    QTest::keyClick(vorschlaege, Qt::Key_Return);
    // The dish already has a Rinderhack line, so the count goes from 1 to 2 and the Burger-Bun
    // line disappears. Sorted by name, the two stand in rows 1 and 2.
    QTRY_COMPARE(db_wert(rinderhack), vorher + 1);
    QCOMPARE(db_wert("SELECT COUNT(*) FROM rezeptzeile r JOIN zutat z ON z.id = r.zutat_id "
                     "WHERE z.name = 'Burger-Bun'"),
             0.0);
    QCOMPARE(zelle(2, S::Zutat).data().toString(), QStringLiteral("Rinderhack (kg)"));
    QTRY_VERIFY(!wahl || !wahl->sucht());
}

// "ched" would match Cheddar, so Escape has to discard a search with a result in sight. "xyz"
// matches nothing, so Return and Tab have nothing they could take.
void TestKalkulationPage::zutatenwahl_suche_ohne_wahl_aendert_nichts_data() {
    QTest::addColumn<QString>("getippt");
    QTest::addColumn<int>("ende");
    QTest::addRow("Escape") << QStringLiteral("ched") << int(Qt::Key_Escape);
    QTest::addRow("Return ohne Treffer") << QStringLiteral("xyz") << int(Qt::Key_Return);
    QTest::addRow("Tab aus dem Feld") << QStringLiteral("xyz") << int(Qt::Key_Tab);
}

void TestKalkulationPage::zutatenwahl_suche_ohne_wahl_aendert_nichts() {
    QFETCH(QString, getippt);
    QFETCH(int, ende);
    const QStringList vorher = db_inhalt();
    const QStringList rezept_vorher = zeilen(modell());
    QPointer<Zutatenwahl> wahl = auswahl(0);
    QVERIFY(wahl);
    QTest::keyClicks(wahl, getippt);
    QVERIFY(wahl->sucht());
    // An open suggestion list would receive the key first. Hiding it makes sure the key ends the
    // search in the chooser.
    if (wahl->completer()->popup()->isVisible())
        wahl->completer()->popup()->hide();
    QTest::keyClick(wahl, static_cast<Qt::Key>(ende));
    QTRY_VERIFY(!wahl || !wahl->sucht());
    // The chooser may be gone by now or still open. If it is open, it must show the old ingredient
    // again and not the typed letters.
    if (wahl)
        QCOMPARE(wahl->currentText(), QStringLiteral("Burger-Bun (Stück)"));
    QApplication::processEvents();
    QCOMPARE(db_inhalt(), vorher);
    QCOMPARE(zeilen(modell()), rezept_vorher);
    // The next letter starts a new search.
    wahl = auswahl(0);
    QVERIFY(wahl);
    // The letter must start from an empty field: it is the whole text afterwards, not an addition
    // to the ingredient's name or to the search before.
    QTest::keyClick(wahl, Qt::Key_S);
    QVERIFY(wahl->sucht());
    QCOMPARE(wahl->lineEdit()->text(), QStringLiteral("s"));
}

void TestKalkulationPage::langer_name_gekuerzt_mit_tooltip() {
    const QString lang = QStringLiteral("Bio-Weidemilch-Joghurt, griechische Art, 10 % Fett, "
                                        "aus der Molkerei am Berg");
    {
        // Renames the ingredient used by the line with the lowest id, so the long name appears in
        // the sample recipe. Binding the name keeps its characters out of the SQL text.
        zelvo::Anweisung umbenennen(db->con,
                                    "UPDATE zutat SET name = ? WHERE id = "
                                    "(SELECT zutat_id FROM rezeptzeile ORDER BY id LIMIT 1)");
        umbenennen.binde(1, lang.toStdString());
        umbenennen.ausfuehren();
    }
    GerichteStore gerichte(db->con);
    const qint64 id = gerichte.anlegen(lang);
    // The long name begins with "B" and so becomes the first dish, which the page then opens. That
    // is why the Cheeseburger is looked up by name and chosen again further down.
    page->lade_listen();
    // In the list: elided rather than scrolled sideways, whole in the tooltip.
    const std::optional<int> eintrag = page->gerichte->zeile_von(id);
    QVERIFY(eintrag);
    QCOMPARE(page->gerichte->index(*eintrag).data(Qt::ToolTipRole).toString(), lang);
    QCOMPARE(page->liste->textElideMode(), Qt::ElideRight);
    QCOMPARE(page->liste->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    // In the recipe: the whole name when the mouse rests on its cell.
    page->liste->setCurrentIndex(page->liste->model()
                                     ->match(page->liste->model()->index(0, 0), Qt::DisplayRole,
                                             QStringLiteral("Cheeseburger"))
                                     .front());
    QCOMPARE(page->titel->text(), QStringLiteral("Cheeseburger"));
    QModelIndex lange_zelle;
    for (int r = 0; r < modell()->rowCount(); ++r)
        if (zelle(r, S::Zutat).data().toString().startsWith(lang))
            lange_zelle = zelle(r, S::Zutat);
    QVERIFY(lange_zelle.isValid());
    const QRect feld = page->rezept->visualRect(lange_zelle);
    // Makes sure the name is really wider than its cell; with a name that fits, the tooltip check
    // would prove little.
    QVERIFY(page->rezept->fontMetrics().horizontalAdvance(lange_zelle.data().toString()) >
            feld.width());
    QWidget* flaeche = page->rezept->viewport();
    // Qt sends this event when the mouse rests on a widget. Sending it by hand saves the wait and
    // does not depend on where the real pointer is.
    QHelpEvent frage(QEvent::ToolTip, feld.center(), flaeche->mapToGlobal(feld.center()));
    QApplication::sendEvent(flaeche, &frage);
    QTRY_COMPARE(QToolTip::text(), lange_zelle.data().toString());
    // The tooltip is shared by the whole application, so it is put away before another test asks
    // for its text.
    QToolTip::hideText();
}

// Supplies main() with a QApplication, which widgets need. The include after it is required
// because the Q_OBJECT class is declared in a source file, so its generated code has to be
// compiled here.
QTEST_MAIN(TestKalkulationPage)
#include "test_kalkulation_page.moc"
