/*
 * Drives the calculation and ingredients pages with real key, mouse and wheel events and compares
 * what they show, export and store. A fresh database and a shown calculation page are set up for
 * each test function and data row, so a row may edit the sample dish freely. Input tests open a
 * cell's editor, type into it and then read the result back with plain SQL, past the models. The
 * wheel test instead checks that neither an editor's value nor the database moves while the table
 * scrolls.
 */
#include "calc.h"
#include "eingabe.h"
#include "gerichte_store.h"
#include "kpi_card.h"
#include "kuechentabellen.h"
#include "modelle/auswirkung_modell.h"
#include "modelle/rezept_modell.h"
#include "modelle/zutaten_modell.h"
#include "pages/kalkulation_page.h"
#include "pages/zutaten_page.h"
#include "test_support.h"

#include "anweisung.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPdfDocument>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QSpontaneKeyEvent>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>
#include <memory>

using namespace zelvo;
using S = RezeptModell::Spalte;

namespace {

// The sample dish's recipe rows, as the page orders them.
constexpr int BUN = 0;
constexpr int RINDERHACK = 2;

// Gives the first column of the first row, or -1 when the query finds nothing; no expected value
// in these tests is negative, so a missing row fails the comparison.
double db_wert(zelvo::Verbindung& con, const char* sql) {
    zelvo::Anweisung q(con, sql);
    return q.schritt() ? q.spalte(0).kommazahl() : -1;
}

// Keys as a keyboard sends them, "€" included.
void tippe(QWidget* ziel, const QString& text) {
    for (const QChar ch : text) {
        // keyClick takes a Latin-1 character, so "€" (U+20AC) goes out as an event with an unknown
        // key that carries only its text.
        if (ch.unicode() < 0x80)
            QTest::keyClick(ziel, ch.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, ziel, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

void drehe(QWidget* ziel) {
    const QPointF mitte(ziel->width() / 2.0, ziel->height() / 2.0);
    // An angle delta of -120 is one notch of an ordinary wheel, turned towards the user, which
    // scrolls down.
    QWheelEvent rad(mitte, ziel->mapToGlobal(mitte), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
    // As from the mouse.
    QSpontaneKeyEvent::setSpontaneous(&rad);
    // QApplication passes an ignored wheel event on to the parent widgets only when it is
    // spontaneous; without the flag set above, it would stop at the editor.
    QApplication::sendEvent(ziel, &rad);
}

} // namespace

// The interface is German whatever the system's locale: this program runs once under each
// of C, en_US and de_DE (and with the system's), and every view, the PDF and the CSV show
// the same German numbers, every field reads German ones, and the wheel never edits a table.
class TestZahlenInJederSprache : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { test::setze_testsprache(); }
    void init();
    void cleanup();

    void jede_ansicht_zeigt_deutsche_zahlen();
    void pdf_und_csv_wie_die_ansicht();
    void felder_lesen_deutsche_zahlen_data();
    void felder_lesen_deutsche_zahlen();
    void rad_in_tabellen_scrollt_nur_data();
    void rad_in_tabellen_scrollt_nur();

private:
    QWidget* oeffne(int zeile, int spalte);

    // Declared before the page, so it is destroyed after it: the page is built on this database's
    // connection.
    std::unique_ptr<test::TestDatenbank> db;
    std::unique_ptr<KalkulationPage> page;
};

void TestZahlenInJederSprache::init() {
    db = std::make_unique<test::TestDatenbank>();
    page = std::make_unique<KalkulationPage>(db->con);
    page->resize(1000, 700);
    page->show();
    // Clicks are aimed at cell rectangles, so the window has to be on screen first. If this fails,
    // Qt Test does not run the test function itself.
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
}

void TestZahlenInJederSprache::cleanup() {
    // The page goes before the database it works on. The wheel test may have dropped it already;
    // resetting an empty pointer does nothing.
    page.reset();
    db.reset();
}

// Opens a recipe cell's editor with a single click and returns it. The result can be null or a
// widget that is no editor, so callers check it.
QWidget* TestZahlenInJederSprache::oeffne(int zeile, int spalte) {
    const QModelIndex ziel = page->rezeptmodell->index(zeile, spalte);
    // Scrolled first, because visualRect() is only a usable click target while the cell lies
    // inside the viewport.
    page->rezept->scrollTo(ziel);
    QTest::mouseClick(page->rezept->viewport(), Qt::LeftButton, {},
                      page->rezept->visualRect(ziel).center());
    QWidget* editor = page->rezept->indexWidget(ziel);
    // When the view has no widget registered for the cell, whatever has the focus after the click
    // is taken.
    if (!editor)
        editor = QApplication::focusWidget();
    return editor;
}

void TestZahlenInJederSprache::jede_ansicht_zeigt_deutsche_zahlen() {
    const RezeptModell* m = page->rezeptmodell;
    QCOMPARE(m->index(RINDERHACK, S::Menge).data().toString(), QStringLiteral("0,180"));
    QCOMPARE(m->index(RINDERHACK, S::Preis).data().toString(), QStringLiteral("8,90 €"));
    // 0.180 kg × 8.90 € = 1.602 €, shown with two places.
    QCOMPARE(m->index(RINDERHACK, S::Kosten).data().toString(), QStringLiteral("1,60 €"));
    QCOMPARE(m->index(BUN, S::Menge).data().toString(), QStringLiteral("1,000"));
    QCOMPARE(page->vk->text(), QStringLiteral("12,50 €"));
    QCOMPARE(page->k_wareneinsatz->v->text(), QStringLiteral("2,37 €"));
    // The cost is set against the net price: 12.50 / 1.19 = 10.504, and 2.37 / 10.504 = 22.6 %.
    QCOMPARE(page->k_foodcost->v->text(), QStringLiteral("22,6 %"));
    // Worked out from the cost before rounding: the displayed 2,37 € would give 2.37 / 0.30 × 1.19
    // = 9.40.
    QCOMPARE(page->zielpreis_zeile->text(), QStringLiteral("Preis für 30 % Foodcost: 9,39 €"));

    ZutatenPage zutaten(db->con);
    // The model has no rows until it is read.
    zutaten.neu_laden();
    QStringList preise;
    for (int r = 0; r < zutaten.modell->rowCount(); ++r)
        preise << zutaten.modell->index(r, ZutatenModell::Preis).data().toString();
    QVERIFY2(preise.contains(QStringLiteral("8,90")), qPrintable(preise.join(u' ')));
    QVERIFY2(preise.contains(QStringLiteral("0,35")), qPrintable(preise.join(u' ')));

    // A thousand euros in a price cell and in the effect panel, grouped as money is.
    zelvo::fuehre_aus(db->con,
                      "UPDATE zutat SET preis_pro_einheit = 1234.5 WHERE name = 'Rinderhack'");
    // The update went past the model, which still holds the old price.
    zutaten.neu_laden();
    bool gruppiert = false;
    for (int r = 0; r < zutaten.modell->rowCount(); ++r)
        gruppiert |=
            zutaten.modell->index(r, ZutatenModell::Preis).data().toString() == u"1.234,50";
    QVERIFY(gruppiert);

    AuswirkungModell auswirkung;
    // Before and after differ only in the cost, 2.37 against 2.50; at the same net price of 10.504
    // the second makes 23.8 %.
    auswirkung.setze({{GerichtKopf{}, kalkuliere(2.37, 12.5, 19), kalkuliere(2.5, 12.5, 19)}});
    QCOMPARE(auswirkung.index(0, AuswirkungModell::Foodcost).data().toString(),
             QStringLiteral("● 22,6 % → ● 23,8 %"));
    QCOMPARE(auswirkung.index(0, AuswirkungModell::Wareneinsatz).data().toString(),
             QStringLiteral("2,37 € → 2,50 €"));
}

void TestZahlenInJederSprache::pdf_und_csv_wie_die_ansicht() {
    QTemporaryDir ordner;
    const QString pfad = ordner.filePath(QStringLiteral("burger.pdf"));
    QVERIFY(page->speichere_pdf(pfad));
    QPdfDocument pdf;
    QCOMPARE(pdf.load(pfad), QPdfDocument::Error::None);
    // simplified() turns line breaks and runs of white space into single blanks, so a number and
    // its unit are found together however the page was laid out.
    const QString text = pdf.getAllText(0).text().simplified();
    for (const char* zahl : {"12,50 €", "0,180 kg", "8,90 €", "1,60 €", "2,37 €", "22,6 %"})
        QVERIFY2(text.contains(QString::fromUtf8(zahl)), zahl);

    const QString csv = QString::fromUtf8(kalkulation_csv(GerichteStore(db->con).rezepturen()));
    QVERIFY2(csv.contains(QStringLiteral("Cheeseburger;12,50;19;")), qPrintable(csv));
    // The file carries the bare figure without a percent sign; semicolons separate the fields, so
    // the decimal comma needs no quoting.
    QVERIFY2(csv.contains(QStringLiteral(";22,6;")), qPrintable(csv));
}

void TestZahlenInJederSprache::felder_lesen_deutsche_zahlen_data() {
    QTest::addColumn<int>("spalte"); // a recipe column, or -1 for the head's price box
    QTest::addColumn<QString>("tasten");
    QTest::addColumn<double>("gespeichert");
    QTest::addColumn<QString>("hinweis"); // how the note begins; empty for none
    QTest::addRow("quantity with a comma") << int(S::Menge) << "0,25" << 0.25 << "";
    QTest::addRow("quantity with its unit") << int(S::Menge) << "0,5 kg" << 0.5 << "";
    // The refused unit converts nothing: the digits stay and 0.5 is stored in kg.
    QTest::addRow("quantity in another unit")
        << int(S::Menge) << "0,5 g" << 0.5 << "„g“ passt nicht: hier in kg";
    QTest::addRow("price grouped, with its sign") << int(S::Preis) << "1.234,56 €" << 1234.56 << "";
    // A point with no comma after it is the decimal sign here, while in "1.234,56" it only groups.
    QTest::addRow("price with a point") << int(S::Preis) << "9.40" << 9.4 << "";
    QTest::addRow("selling price with its sign") << -1 << "4,80 €" << 4.8 << "";
    QTest::addRow("selling price grouped") << -1 << "1.250,5" << 1250.5 << "";
    QTest::addRow("selling price, a letter") << -1 << "4x" << 4.0 << "„x“ passt nicht: hier in €";
}

void TestZahlenInJederSprache::felder_lesen_deutsche_zahlen() {
    QFETCH(int, spalte);
    QFETCH(QString, tasten);
    QFETCH(double, gespeichert);
    QFETCH(QString, hinweis);
    // Any widget other than a number box becomes null here and fails the next check.
    auto* feld = qobject_cast<QDoubleSpinBox*>(spalte < 0 ? page->vk : oeffne(RINDERHACK, spalte));
    QVERIFY(feld);
    feld->setFocus();
    feld->selectAll();
    // Clears any earlier note, so the checks below see only what this typing brought up.
    QToolTip::hideText();
    auto* zeile = feld->findChild<QLineEdit*>();
    tippe(zeile, tasten);
    if (hinweis.isEmpty())
        QVERIFY2(!QToolTip::isVisible(), qPrintable(QToolTip::text()));
    else
        QVERIFY2(QToolTip::text().startsWith(hinweis), qPrintable(QToolTip::text()));
    // No box of its own: the next keys still reach the field.
    QVERIFY(!QApplication::activeModalWidget());
    // Return commits the field; the database is read only after it.
    QTest::keyClick(zeile, Qt::Key_Return);
    const char* sql = spalte < 0 ? "SELECT verkaufspreis FROM gericht WHERE id = 1"
                      : spalte == S::Menge
                          ? "SELECT menge FROM rezeptzeile r JOIN zutat z ON z.id = r.zutat_id "
                            "WHERE z.name = 'Rinderhack'"
                          : "SELECT preis_pro_einheit FROM zutat WHERE name = 'Rinderhack'";
    // QCOMPARE compares doubles with a small relative tolerance, not bit for bit.
    QCOMPARE(db_wert(db->con, sql), gespeichert);
}

void TestZahlenInJederSprache::rad_in_tabellen_scrollt_nur_data() {
    QTest::addColumn<QString>("tabelle");
    QTest::addColumn<int>("spalte");
    QTest::addRow("recipe quantity") << "rezept" << int(S::Menge);
    QTest::addRow("recipe price") << "rezept" << int(S::Preis);
    QTest::addRow("recipe unit") << "rezept" << int(S::Einheit);
    QTest::addRow("recipe ingredient") << "rezept" << int(S::Zutat);
    QTest::addRow("ingredient price") << "zutaten" << int(ZutatenModell::Preis);
}

void TestZahlenInJederSprache::rad_in_tabellen_scrollt_nur() {
    QFETCH(QString, tabelle);
    QFETCH(int, spalte);
    const int aenderungen = zelvo::test::datei(db->con).getTotalChanges();
    // Enough rows that the table can scroll.
    for (int i = 0; i < 30; ++i)
        zelvo::fuehre_aus(
            db->con, "INSERT INTO rezeptzeile (gericht_id, zutat_id, menge) VALUES (1, 3, 0.125)");
    for (int i = 0; i < 30; ++i)
        zelvo::fuehre_aus(db->con, ("INSERT INTO zutat (name, einheit) VALUES ('Zutat " +
                                    std::to_string(i) + "', 'kg')")
                                       .c_str());
    // The count runs for the whole connection and includes the inserts above, so it is taken after
    // them; any later write raises it.
    const int eingerichtet = zelvo::test::datei(db->con).getTotalChanges();
    (void)aenderungen;

    // Local to the test, so this page is gone before cleanup() drops the database.
    std::unique_ptr<ZutatenPage> zutaten;
    QTableView* ansicht = nullptr;
    QWidget* editor = nullptr;
    if (tabelle == u"rezept") {
        // The rows were inserted by SQL, so the page has to read them before it can scroll through
        // them.
        page->lade_listen();
        ansicht = page->rezept;
        editor = oeffne(0, spalte);
    } else {
        page.reset();
        zutaten = std::make_unique<ZutatenPage>(db->con);
        zutaten->resize(1000, 500);
        zutaten->show();
        QVERIFY(QTest::qWaitForWindowExposed(zutaten.get()));
        zutaten->neu_laden();
        ansicht = zutaten->tabelle;
        const QModelIndex erste = ansicht->model()->index(0, spalte);
        ansicht->setCurrentIndex(erste);
        ansicht->edit(erste);
        editor = ansicht->indexWidget(erste);
        if (!editor)
            editor = QApplication::focusWidget();
    }
    QVERIFY(editor);
    // The fallback to the focus widget may return the table itself when no editor opened.
    QVERIFY(editor != ansicht);
    editor->setFocus();
    QVERIFY(editor->hasFocus());
    const QVariant vorher = ansicht->currentIndex().data(Qt::EditRole);
    const auto* kasten = qobject_cast<QDoubleSpinBox*>(editor);
    const auto* wahl = qobject_cast<QComboBox*>(editor);
    // For an editor of the other kind the pointer is null and its check further down is skipped.
    const double wert_vorher = kasten ? kasten->value() : 0;
    const int wahl_vorher = wahl ? wahl->currentIndex() : 0;
    const int gescrollt = ansicht->verticalScrollBar()->value();

    drehe(editor);
    QCoreApplication::processEvents();
    if (kasten)
        QCOMPARE(kasten->value(), wert_vorher);
    if (wahl)
        QCOMPARE(wahl->currentIndex(), wahl_vorher);
    // The wheel went on to the table, which scrolled.
    QVERIFY(ansicht->verticalScrollBar()->value() > gescrollt);
    // Escape closes the editor without committing, so a change found below could not come from
    // ending the edit.
    QTest::keyClick(editor, Qt::Key_Escape);
    QCoreApplication::processEvents();
    QCOMPARE(ansicht->model()->index(0, spalte).data(Qt::EditRole), vorher);
    QCOMPARE(zelvo::test::datei(db->con).getTotalChanges(), eingerichtet);
}

QTEST_MAIN(TestZahlenInJederSprache)
#include "test_zahlen_in_jeder_sprache.moc"
