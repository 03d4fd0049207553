#include "delegaten.h"
#include "eingabe.h"
#include "gerichte_store.h"
#include "kennzeichen_delegat.h"
#include "kennzeichen_dialog.h"
#include "main_window.h"
#include "modelle/auswirkung_modell.h"
#include "modelle/rezept_modell.h"
#include "modelle/zutaten_auswahl.h"
#include "modelle/zutaten_modell.h"
#include "pages/belege_page.h"
#include "pages/kalkulation_page.h"
#include "pages/zutaten_page.h"
#include "test_support.h"
#include "zahlen.h"
#include "zutaten_store.h"

#include "anweisung.h"

#include <algorithm>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <memory>

using namespace zelvo;

namespace {

constexpr const char* ALT = "2000-01-01 00:00:00";

// Sample ingredients as the table sorts them.
const QStringList BEISPIEL{"Burger-Bun", "Cheddar", "Pommes (TK)", "Rinderhack", "Salat"};
constexpr int SALAT = 4; // row of "Salat"

// Everything stored of all ingredients, by id, so a comparison shows any write: id, name,
// unit, price, supplier, time stamp, yield, piece weight (invalid for none), allergens,
// additives.
QList<QVariantList> zutaten(zelvo::Verbindung& con) {
    QList<QVariantList> ergebnis;
    zelvo::Anweisung q(con, "SELECT id, name, einheit, preis_pro_einheit, lieferant, "
                            "aktualisiert_am, ausbeute, stueckgewicht, allergene, zusatzstoffe "
                            "FROM zutat ORDER BY id");
    while (q.schritt())
        ergebnis << QVariantList{QVariant::fromValue<qint64>(q.spalte(0).ganzzahl()),
                                 QString::fromStdString(q.spalte(1).bytes()),
                                 QString::fromStdString(q.spalte(2).bytes()),
                                 q.spalte(3).kommazahl(),
                                 QString::fromStdString(q.spalte(4).bytes()),
                                 QString::fromStdString(q.spalte(5).bytes()),
                                 q.spalte(6).kommazahl(),
                                 q.spalte(7).ist_null() ? QVariant()
                                                        : QVariant(q.spalte(7).kommazahl()),
                                 QString::fromStdString(q.spalte(8).bytes()),
                                 QString::fromStdString(q.spalte(9).bytes())};
    return ergebnis;
}

constexpr int GEAENDERT = 5; // the time stamp's place in a row of zutaten()

QVariantList zutat(zelvo::Verbindung& con, const QString& name) {
    for (const QVariantList& z : zutaten(con))
        if (z[1].toString() == name)
            return z;
    return {};
}

// The column as the table shows it, every row, whatever the search lets through.
QStringList spalte(const ZutatenPage& p, int c) {
    QStringList texte;
    for (int r = 0; r < p.modell->rowCount(); ++r)
        texte << p.modell->index(r, c).data().toString();
    return texte;
}

QList<QStringList> zellen(const ZutatenPage& p) {
    QList<QStringList> alle;
    for (int c = 0; c < p.modell->columnCount(); ++c)
        alle << spalte(p, c);
    return alle;
}

QString zelle(const ZutatenPage& p, int r, int c) {
    return p.modell->index(r, c).data().toString();
}

qint64 id_der_zeile(const ZutatenPage& p, int r) {
    return p.modell->index(r, 0).data(ZutatenModell::IdRolle).toLongLong();
}

// The ingredient of the table's current row, 0 when no row is current.
qint64 aktuelle_id(const ZutatenPage& p) {
    return p.filter->mapToSource(p.tabelle->currentIndex())
        .data(ZutatenModell::IdRolle)
        .toLongLong();
}

// Makes a cell of model row r the current one.
void waehle(ZutatenPage& p, int r, int c) {
    p.tabelle->setCurrentIndex(p.filter->mapFromSource(p.modell->index(r, c)));
}

// Writes into a cell from code, as a paste or another page does.
bool setze(ZutatenPage& p, int r, int c, const QVariant& wert) {
    return p.modell->setData(p.modell->index(r, c), wert);
}

// Lets queued work run: the delegate's commit, and the box and reload queued after it.
void abarbeiten() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

QWidget* offener_editor(const QTableView& t) {
    for (QWidget* e : t.viewport()->findChildren<QWidget*>())
        if (e->isVisible() && (qobject_cast<QLineEdit*>(e) || qobject_cast<QAbstractSpinBox*>(e)) &&
            e->parentWidget() == t.viewport())
            return e;
    return nullptr;
}

bool editor_offen(const QTableView& t) {
    return offener_editor(t) != nullptr;
}

// Edits a cell the way a user does: opens its editor, types over the selected text and
// commits with Return. `angenommen` gets the editor's text as typed, before Return: the
// number field refuses keys that would not make a number.
void tippe(ZutatenPage& p, int r, int c, const QString& text, QString* angenommen = nullptr) {
    const QModelIndex index = p.filter->mapFromSource(p.modell->index(r, c));
    QVERIFY(index.isValid());
    p.tabelle->setCurrentIndex(index);
    p.tabelle->edit(index);
    QWidget* editor = offener_editor(*p.tabelle);
    QVERIFY(editor);
    editor->setFocus();
    auto* zeile = qobject_cast<QLineEdit*>(editor);
    auto* zahl = qobject_cast<QAbstractSpinBox*>(editor);
    QVERIFY(zeile || zahl);
    if (zeile)
        zeile->selectAll();
    else
        zahl->selectAll();
    if (text.isEmpty())
        QTest::keyClick(editor, Qt::Key_Backspace);
    for (const QChar ch : text) {
        // keyClicks knows Latin-1 only; other characters arrive as a key event's text.
        if (ch.unicode() < 0x80)
            QTest::keyClick(editor, ch.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
    const QString getippt = zeile ? zeile->text() : zahl->text();
    if (angenommen)
        *angenommen = getippt;
    else
        QCOMPARE(getippt, text);
    QTest::keyClick(editor, Qt::Key_Return);
    abarbeiten();
}

// Opens the allergens of model row r with a double click, or with F2, as a cook does, and
// gives back the dialog once it shows; nothing when none opened.
KennzeichenDialog* oeffne_kennzeichen(ZutatenPage& p, int r, bool mit_f2 = false) {
    const QModelIndex index =
        p.filter->mapFromSource(p.modell->index(r, ZutatenModell::Kennzeichnung));
    p.tabelle->setCurrentIndex(index);
    p.tabelle->scrollTo(index);
    const QPoint mitte = p.tabelle->visualRect(index).center();
    if (mit_f2) {
        p.tabelle->setFocus();
        QTest::keyClick(p.tabelle, Qt::Key_F2);
    } else {
        QTest::mouseClick(p.tabelle->viewport(), Qt::LeftButton, {}, mitte);
        QTest::mouseDClick(p.tabelle->viewport(), Qt::LeftButton, {}, mitte);
    }
    KennzeichenDialog* dialog = nullptr;
    const bool offen = QTest::qWaitFor([&] {
        dialog = p.tabelle->findChild<KennzeichenDialog*>();
        return dialog && dialog->isVisible();
    });
    return offen ? dialog : nullptr;
}

// The box of an allergen's letter or an additive's number.
QCheckBox* kaestchen(const KennzeichenDialog& dialog, const QString& zeichen) {
    for (QCheckBox* box : dialog.allergene + dialog.zusatzstoffe)
        if (box->text().startsWith(zeichen + QStringLiteral(" – ")))
            return box;
    return nullptr;
}

// Ends the dialog with "ok", "abbrechen", "escape" or "return", and lets the editor go.
void beende(KennzeichenDialog& dialog, const QString& wie) {
    auto* knoepfe = dialog.findChild<QDialogButtonBox*>();
    if (wie == u"return")
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    else if (wie == u"ok")
        QTest::mouseClick(knoepfe->button(QDialogButtonBox::Ok), Qt::LeftButton);
    else if (wie == u"abbrechen")
        QTest::mouseClick(knoepfe->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    else
        QTest::keyClick(&dialog, Qt::Key_Escape);
    abarbeiten();
}

QPushButton* knopf(QWidget& w, const QString& text) {
    for (QPushButton* b : w.findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// What the page says under its table about a value it did not take; empty for nothing.
QString gemeldet(const ZutatenPage& p) {
    const QString vorn = QStringLiteral("Nicht gespeichert: ");
    const QString text = p.meldung->text();
    return text.startsWith(vorn) ? text.mid(vorn.size()) : text;
}

} // namespace

class TestZutatenPage : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void aufbau();
    void neu_laden_schreibt_nichts();
    void preis_eingabe_data();
    void preis_eingabe();
    void preis_als_text_data();
    void preis_als_text();
    void ein_getippter_preis_ein_eintrag();
    void text_spalten_data();
    void text_spalten();
    void zahlenspalten_getippt_data();
    void zahlenspalten_getippt();
    void zahlenspalten_von_aussen_data();
    void zahlenspalten_von_aussen();
    void kennzeichen_im_dialog_data();
    void kennzeichen_im_dialog();
    void aenderung_erreicht_jedes_gericht_data();
    void aenderung_erreicht_jedes_gericht();
    void umbenennen_bleibt_bis_zum_neu_laden();
    void unveraenderte_eingabe_schreibt_nichts();
    void zutat_zweimal_hinzufuegen();
    void neue_zutat_sichtbar_und_benannt_data();
    void neue_zutat_sichtbar_und_benannt();
    void cheddar_entfernen();
    void neue_zutat_wird_entfernt();
    void aenderungen_erreichen_die_auswahl();
    void als_csv_gespeichert();
    void suchen_data();
    void suchen();
    void entfernen_ohne_aktuelle_zelle();
    void ordnung_deutsch();
    void zeigen_liest_neu();
    void fehlschlagende_anweisung_data();
    void fehlschlagende_anweisung();
    void fehlschlagendes_lesen();

private:
    // A page on the test's database, read as the window reads it when it shows it, shown
    // and active so editors get the focus.
    ZutatenPage& seite() {
        page = std::make_unique<ZutatenPage>(db->con);
        page->auffrischen();
        page->resize(900, 500);
        page->show();
        if (!QTest::qWaitForWindowActive(page.get()))
            qWarning("page did not become active");
        return *page;
    }

    std::unique_ptr<test::TestDatenbank> db;
    std::unique_ptr<ZutatenPage> page;
};

void TestZutatenPage::init() {
    db = std::make_unique<test::TestDatenbank>();
    // Old time stamps and a price with more decimals than the table shows, so any
    // write-back stands out.
    zelvo::Anweisung alt(db->con, "UPDATE zutat SET aktualisiert_am = ?");
    alt.binde(1, ALT);
    alt.ausfuehren();
    zelvo::fuehre_aus(db->con, "UPDATE zutat SET preis_pro_einheit = 1.23456 WHERE name = 'Salat'");
    // A piece weight with more places than a price shows, and something to declare.
    zelvo::fuehre_aus(db->con, "UPDATE zutat SET stueckgewicht = 0.085 WHERE name = 'Burger-Bun'");
    zelvo::fuehre_aus(
        db->con, "UPDATE zutat SET allergene = 'G', zusatzstoffe = '1, 2' WHERE name = 'Cheddar'");
}

void TestZutatenPage::cleanup() {
    page.reset();
    db.reset();
}

void TestZutatenPage::aufbau() {
    ZutatenPage& p = seite();
    QCOMPARE(p.findChild<QLabel*>(QStringLiteral("h1"))->text(), QStringLiteral("Zutaten"));
    QCOMPARE(p.findChild<QLabel*>(QStringLiteral("sub"))->text(),
             QStringLiteral("Deine Einkaufspreise \u2013 Grundlage jeder Kalkulation."));
    QPushButton* neu = knopf(p, QStringLiteral("+ Zutat"));
    QPushButton* entfernen = knopf(p, QStringLiteral("Entfernen"));
    QVERIFY(neu && entfernen);
    QCOMPARE(neu->objectName(), QStringLiteral("primary"));
    QCOMPARE(entfernen->objectName(), QString());
    QVERIFY(neu->x() < entfernen->x());
    QVERIFY(entfernen->geometry().right() < p.width() / 2); // both at the left

    // No widget in any cell: the table shows the model, and edits through its delegates.
    QVERIFY(p.findChildren<QTableWidget*>().isEmpty());
    QCOMPARE(p.tabelle->model(), p.filter);
    for (const int c :
         {ZutatenModell::Preis, ZutatenModell::Ausbeute, ZutatenModell::Stueckgewicht})
        QVERIFY(qobject_cast<Zahlendelegat*>(p.tabelle->itemDelegateForColumn(c)));
    QVERIFY(qobject_cast<Kennzeichendelegat*>(
        p.tabelle->itemDelegateForColumn(ZutatenModell::Kennzeichnung)));

    QTableView& t = *p.tabelle;
    QStringList kopf;
    for (int c = 0; c < p.modell->columnCount(); ++c)
        kopf << p.modell->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    // Heads wider than their figures in two lines, so that seven columns fit beside the
    // sidebar.
    QCOMPARE(kopf, (QStringList{"Zutat", "Einheit", "Preis / Einheit\n(netto)", "Ausbeute\n(%)",
                                "Stückgewicht\n(kg)", "Allergene ·\nZusatzstoffe", "Lieferant"}));
    // The new columns say what they hold and how to change it.
    for (const int c :
         {ZutatenModell::Ausbeute, ZutatenModell::Stueckgewicht, ZutatenModell::Kennzeichnung})
        QVERIFY(!p.modell->headerData(c, Qt::Horizontal, Qt::ToolTipRole).toString().isEmpty());
    QVERIFY(!t.verticalHeader()->isVisible());
    QCOMPARE(t.horizontalHeader()->sectionResizeMode(ZutatenModell::Name), QHeaderView::Stretch);
    QCOMPARE(t.horizontalHeader()->sectionResizeMode(ZutatenModell::Lieferant),
             QHeaderView::Stretch);
    QCOMPARE(t.columnWidth(ZutatenModell::Einheit), 90);
    QCOMPARE(t.columnWidth(ZutatenModell::Preis), 125);

    QCOMPARE(spalte(p, ZutatenModell::Name), BEISPIEL);
    QCOMPARE(spalte(p, ZutatenModell::Einheit), (QStringList{"Stück", "kg", "kg", "kg", "kg"}));
    // Stored 1.23456 shows with two decimals; 11.5 with its trailing zero.
    QCOMPARE(spalte(p, ZutatenModell::Preis),
             (QStringList{"0,35", "11,50", "2,20", "8,90", "1,23"}));
    // Bought as it is used where nothing else is stored; a piece weight with its places and
    // the letters and numbers as a menu prints them, their names on hover.
    QCOMPARE(spalte(p, ZutatenModell::Ausbeute), (QStringList{"100", "100", "100", "100", "100"}));
    QCOMPARE(spalte(p, ZutatenModell::Stueckgewicht), (QStringList{"0,085", "", "", "", ""}));
    QCOMPARE(spalte(p, ZutatenModell::Kennzeichnung),
             (QStringList{"A, F, N", "G · 1, 2", "", "", ""}));
    QCOMPARE(p.modell->index(1, ZutatenModell::Kennzeichnung).data(Qt::ToolTipRole).toString(),
             QStringLiteral("G Milch/Laktose\n1 mit Farbstoff\n2 mit Konservierungsstoff"));
    QVERIFY(!p.modell->index(2, ZutatenModell::Kennzeichnung).data(Qt::ToolTipRole).isValid());
    QCOMPARE(
        spalte(p, ZutatenModell::Lieferant),
        (QStringList{"Bäckerei Wolf", "Großmarkt", "Großmarkt", "Metzgerei Bauer", "Großmarkt"}));
    for (int r = 0; r < p.modell->rowCount(); ++r) {
        QCOMPARE(id_der_zeile(p, r), zutat(db->con, zelle(p, r, 0))[0].toLongLong());
        // The exact price to edit, the rounded one to show, the number to sort by.
        const QModelIndex preis = p.modell->index(r, ZutatenModell::Preis);
        QCOMPARE(preis.data(Qt::EditRole).toDouble(), zutat(db->con, zelle(p, r, 0))[3].toDouble());
        QCOMPARE(preis.data(ZutatenModell::SortierRolle).toDouble(),
                 preis.data(Qt::EditRole).toDouble());
        QVERIFY(p.modell->flags(preis) & Qt::ItemIsEditable);
        for (const int c : {ZutatenModell::Ausbeute, ZutatenModell::Stueckgewicht})
            QCOMPARE(p.modell->index(r, c).data(ZutatenModell::SortierRolle).typeId(),
                     QMetaType::Double);
    }
    QCOMPARE(p.modell->index(SALAT, 2).data(Qt::EditRole).toDouble(), 1.23456);
}

void TestZutatenPage::neu_laden_schreibt_nichts() {
    const QList<QVariantList> vorher = zutaten(db->con);
    ZutatenPage& p = seite();
    p.neu_laden();
    p.neu_laden();
    QCOMPARE(zutaten(db->con), vorher);
    QCOMPARE(zelle(p, SALAT, 2), QStringLiteral("1,23"));
}

void TestZutatenPage::preis_eingabe_data() {
    QTest::addColumn<QString>("eingabe");
    QTest::addColumn<QString>("angenommen"); // what the number field let through
    QTest::addColumn<double>("gespeichert");
    QTest::addColumn<QString>("danach");

    // Typed into Salat's price cell, which shows '1,23' over a stored 1.23456; its editor
    // shows four places.
    QTest::addRow("comma as decimal point") << "2,5"
                                            << "2,5" << 2.5 << "2,50";
    QTest::addRow("blanks around") << " 3.10 "
                                   << " 3.10 " << 3.1 << "3,10";
    QTest::addRow("other white space around")
        << QStringLiteral("\u00A03,5\u2003") << QStringLiteral("\u00A03,5\u2003") << 3.5 << "3,50";
    QTest::addRow("a million") << "1000000"
                               << "1000000" << 1000000.0 << "1.000.000,00";
    QTest::addRow("fewer decimals than stored") << "1,23"
                                                << "1,23" << 1.23 << "1,23";
    QTest::addRow("exact half to even") << "0.125"
                                        << "0.125" << 0.125 << "0,12";
    QTest::addRow("just below a half") << "2.675"
                                       << "2.675" << 2.675 << "2,67";
    QTest::addRow("a fraction of a cent") << "0,0035"
                                          << "0,0035" << 0.0035 << "0,00";
    // As a German writes money, and as it is pasted from an invoice.
    QTest::addRow("German grouping: the comma after the point")
        << "1.234,50"
        << "1.234,50" << 1234.5 << "1.234,50";
    QTest::addRow("currency sign") << "3,50 €"
                                   << "3,50 €" << 3.5 << "3,50";

    // Keys that would not make a number are refused as they are typed.
    QTest::addRow("exponent") << "1e3"
                              << "13" << 13.0 << "13,00";
    QTest::addRow("plus sign") << "+4"
                               << "4" << 4.0 << "4,00";
    QTest::addRow("negative") << "-2"
                              << "2" << 2.0 << "2,00";
    QTest::addRow("two points") << "1.2.3"
                                << "1.23" << 1.23 << "1,23";
    QTest::addRow("another unit") << "3,50 kg"
                                  << "3,50 " << 3.5 << "3,50";
    QTest::addRow("blank inside") << "1 000"
                                  << "1 " << 1.0 << "1,00";
    // A negative or enormous price would break every dish that uses it.
    QTest::addRow("beyond a million") << "10000000"
                                      << "1000000" << 1000000.0 << "1.000.000,00";

    // Nothing that is a number: nothing is written, and the cell shows the stored price.
    // Keys refused from the first leave the editor's text as it was.
    QTest::addRow("empty") << ""
                           << "" << 1.23456 << "1,23";
    QTest::addRow("blank") << "   "
                           << "   " << 1.23456 << "1,23";
    QTest::addRow("word") << "abc"
                          << "1,2346" << 1.23456 << "1,23";
    QTest::addRow("nan") << "nan"
                         << "1,2346" << 1.23456 << "1,23";
    QTest::addRow("inf") << "inf"
                         << "1,2346" << 1.23456 << "1,23";
    QTest::addRow("sign only") << "-"
                               << "1,2346" << 1.23456 << "1,23";
    QTest::addRow("point only") << "."
                                << "." << 1.23456 << "1,23";
    // What the editor showed, typed again: the stored places stay.
    QTest::addRow("its own text again") << "1.2346"
                                        << "1.2346" << 1.23456 << "1,23";
    QTest::addRow("its own value, other decimal sign") << "1,2346"
                                                       << "1,2346" << 1.23456 << "1,23";
}

void TestZutatenPage::preis_eingabe() {
    QFETCH(QString, eingabe);
    QFETCH(QString, angenommen);
    QFETCH(double, gespeichert);
    QFETCH(QString, danach);

    ZutatenPage& p = seite();
    QString getippt;
    const test::GesehenerDialog box =
        test::beantworte_dialog([&] { tippe(p, SALAT, 2, eingabe, &getippt); });
    QCOMPARE(getippt, angenommen);
    QVERIFY(!box.erschienen);
    const QVariantList salat = zutat(db->con, QStringLiteral("Salat"));
    QCOMPARE(salat[3].toDouble(), gespeichert);
    QCOMPARE(salat[5].toString() != QString::fromLatin1(ALT), gespeichert != 1.23456);
    // The cell shows the value as stored, then and after the next read.
    QCOMPARE(zelle(p, SALAT, 2), danach);
    p.neu_laden();
    QCOMPARE(zelle(p, SALAT, 2), danach);
    QVERIFY(!editor_offen(*p.tabelle));
    // Nothing else changed.
    const QList<QVariantList> alle = zutaten(db->con);
    for (const QVariantList& z : alle)
        if (z[1].toString() != QStringLiteral("Salat"))
            QCOMPARE(z[5].toString(), QString::fromLatin1(ALT));
}

void TestZutatenPage::preis_als_text_data() {
    QTest::addColumn<QString>("eingabe");
    QTest::addColumn<bool>("abgelehnt");
    QTest::addColumn<double>("gespeichert");

    // Written into the price cell as text, as a paste does: read the way a typed price is.
    QTest::addRow("comma as decimal point") << "2,5" << false << 2.5;
    QTest::addRow("blanks around") << " 3.10 " << false << 3.1;
    QTest::addRow("exponent") << "1e3" << false << 1000.0;
    QTest::addRow("plus sign") << "+4" << false << 4.0;
    QTest::addRow("underflow reads as zero") << "1e-999" << false << 0.0;
    QTest::addRow("German grouping") << "1.234,50" << false << 1234.5;
    QTest::addRow("currency sign") << "3,50 €" << false << 3.5;
    QTest::addRow("empty") << "" << true << 1.23456;
    QTest::addRow("word") << "abc" << true << 1.23456;
    QTest::addRow("nan") << "nan" << true << 1.23456;
    QTest::addRow("inf") << "inf" << true << 1.23456;
    QTest::addRow("overflow to infinity") << "1e999" << true << 1.23456;
    QTest::addRow("exponent without digits") << "1e" << true << 1.23456;
    QTest::addRow("another unit") << "3,50 kg" << true << 1.23456;
    QTest::addRow("negative") << "-2" << true << 1.23456;
    QTest::addRow("beyond a million") << "1e308" << true << 1.23456;
}

void TestZutatenPage::preis_als_text() {
    QFETCH(QString, eingabe);
    QFETCH(bool, abgelehnt);
    QFETCH(double, gespeichert);

    ZutatenPage& p = seite();
    const test::GesehenerDialog box = test::beantworte_dialog([&] {
        QCOMPARE(setze(p, SALAT, 2, eingabe), !abgelehnt);
        abarbeiten();
    });
    const QVariantList salat = zutat(db->con, QStringLiteral("Salat"));
    QCOMPARE(salat[3].toDouble(), gespeichert);
    QVERIFY(!box.erschienen);
    QCOMPARE(gemeldet(p), abgelehnt ? QStringLiteral("Bitte eine Zahl eingeben.") : QString());
    if (abgelehnt) {
        QCOMPARE(salat[5].toString(), QString::fromLatin1(ALT));
        // Re-read at once: the refused text is gone.
        QCOMPARE(zelle(p, SALAT, 2), QStringLiteral("1,23"));
        QVERIFY(!p.modell->index(SALAT, 2).data(Qt::BackgroundRole).isValid());
    } else {
        QVERIFY(salat[5].toString() != QString::fromLatin1(ALT));
    }
}

void TestZutatenPage::ein_getippter_preis_ein_eintrag() {
    // Typed key by key and committed once: one entry in the history, not one a key.
    ZutatenPage& p = seite();
    const qint64 salat = id_der_zeile(p, SALAT);
    const std::size_t vorher = ZutatenStore(db->con).preisverlauf(salat).size();
    QSignalSpy geschrieben(p.modell, &ZutatenModell::gespeichert);
    tippe(p, SALAT, 2, QStringLiteral("12,50"));
    QCOMPARE(geschrieben.size(), 1);
    const std::vector<Preiseintrag> verlauf = ZutatenStore(db->con).preisverlauf(salat);
    QCOMPARE(verlauf.size(), vorher + 1);
    QCOMPARE(verlauf.front().preis, 12.5);
    QCOMPARE(verlauf.front().quelle, QStringLiteral("von Hand"));
}

void TestZutatenPage::text_spalten_data() {
    QTest::addColumn<int>("spalte");
    QTest::addColumn<QString>("eingabe");
    QTest::addColumn<QVariantList>("erwartet"); // name, einheit, preis, lieferant

    QTest::addRow("name, trimmed") << 0 << QStringLiteral(" Eisbergsalat\u00A0")
                                   << QVariantList{"Eisbergsalat", "kg", 1.23456, "Großmarkt"};
    QTest::addRow("name emptied") << 0 << QString() << QVariantList{"", "kg", 1.23456, "Großmarkt"};
    QTest::addRow("unit") << 1 << QStringLiteral("Stück")
                          << QVariantList{"Salat", "Stück", 1.23456, "Großmarkt"};
    QTest::addRow("supplier") << int(ZutatenModell::Lieferant) << QStringLiteral("Hof Lindner ")
                              << QVariantList{"Salat", "kg", 1.23456, "Hof Lindner"};
    QTest::addRow("supplier blank") << int(ZutatenModell::Lieferant) << QStringLiteral("\u2003 ")
                                    << QVariantList{"Salat", "kg", 1.23456, ""};
}

void TestZutatenPage::text_spalten() {
    QFETCH(int, spalte);
    QFETCH(QString, eingabe);
    QFETCH(QVariantList, erwartet);

    ZutatenPage& p = seite();
    const qint64 id = id_der_zeile(p, SALAT);
    const test::GesehenerDialog box =
        test::beantworte_dialog([&] { tippe(p, SALAT, spalte, eingabe); });
    QVERIFY(!box.erschienen);
    QVariantList gespeichert;
    for (const QVariantList& z : zutaten(db->con))
        if (z[0].toLongLong() == id)
            gespeichert = z;
    QCOMPARE(gespeichert.mid(1, 4), erwartet);
    QVERIFY(gespeichert[5].toString() != QString::fromLatin1(ALT));
    // The cell shows what was stored, trimmed, in the row it had.
    QCOMPARE(zelle(p, SALAT, spalte),
             erwartet[spalte == ZutatenModell::Lieferant ? 3 : spalte].toString());
    QCOMPARE(id_der_zeile(p, SALAT), id);
}

void TestZutatenPage::umbenennen_bleibt_bis_zum_neu_laden() {
    ZutatenPage& p = seite();
    QVERIFY(setze(p, SALAT, 0, QStringLiteral("Eisbergsalat")));
    QCOMPARE(zutat(db->con, QStringLiteral("Eisbergsalat"))[2].toString(), QStringLiteral("kg"));
    QCOMPARE(spalte(p, 0),
             (QStringList{"Burger-Bun", "Cheddar", "Pommes (TK)", "Rinderhack", "Eisbergsalat"}));
    p.neu_laden();
    QCOMPARE(spalte(p, 0),
             (QStringList{"Burger-Bun", "Cheddar", "Eisbergsalat", "Pommes (TK)", "Rinderhack"}));
    QCOMPARE(zelle(p, 2, 2), QStringLiteral("1,23"));
}

void TestZutatenPage::unveraenderte_eingabe_schreibt_nichts() {
    const QList<QVariantList> vorher = zutaten(db->con);
    ZutatenPage& p = seite();
    for (const int r : {SALAT, 0}) // without and with a piece weight
        for (int c = 0; c < p.modell->columnCount(); ++c) {
            // Committed with the text its editor showed, typed, and with its value from code;
            // the allergens with the dialog accepted as it opened.
            const QModelIndex index = p.modell->index(r, c);
            if (c == ZutatenModell::Kennzeichnung) {
                KennzeichenDialog* dialog = oeffne_kennzeichen(p, r);
                QVERIFY(dialog);
                beende(*dialog, QStringLiteral("ok"));
            } else {
                const QString text = c == ZutatenModell::Preis
                                         ? QString::fromStdString(
                                               dezimaltext(index.data(Qt::EditRole).toDouble(), 4))
                                         : index.data(Qt::EditRole).toString();
                QString angenommen;
                const test::GesehenerDialog box =
                    test::beantworte_dialog([&] { tippe(p, r, c, text, &angenommen); });
                QVERIFY(!box.erschienen);
                QVERIFY2(angenommen.startsWith(text), qPrintable(angenommen));
            }
            QVERIFY(p.modell->setData(index, index.data(Qt::EditRole)));
            abarbeiten();
        }
    QCOMPARE(zutaten(db->con), vorher);
}

void TestZutatenPage::neue_zutat_sichtbar_und_benannt_data() {
    QTest::addColumn<QString>("gesucht"); // what the search field holds first
    QTest::addColumn<bool>("tastatur");   // Ctrl+N from the search field, else the button
    QTest::addRow("button, search empty") << "" << false;
    QTest::addRow("button, search filled") << "Ched" << false;
    QTest::addRow("Ctrl+N from the filled search field") << "Ched" << true;
    QTest::addRow("Ctrl+N from the empty search field") << "" << true;
}

void TestZutatenPage::neue_zutat_sichtbar_und_benannt() {
    QFETCH(QString, gesucht);
    QFETCH(bool, tastatur);
    ZutatenPage& p = seite();
    p.suche->setFocus();
    QTest::keyClicks(p.suche, gesucht);
    if (tastatur)
        p.neu(); // what the window's Ctrl+N calls, with the search field focused
    else
        QTest::mouseClick(knopf(p, QStringLiteral("+ Zutat")), Qt::LeftButton);

    // Visible, current, its name open for typing.
    QCOMPARE(p.suche->text(), QString());
    const QModelIndex aktuell = p.tabelle->currentIndex();
    QCOMPARE(aktuell.data().toString(), QStringLiteral("Neue Zutat"));
    QCOMPARE(aktuell.column(), int(ZutatenModell::Name));
    auto* name = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(name && name != p.suche);

    // Named, its unit and its price typed as a cook does, Tab from cell to cell: the
    // history keeps the price with the unit it was typed for.
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Milch"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    auto* einheit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(einheit);
    einheit->selectAll();
    QTest::keyClicks(einheit, QStringLiteral("l"));
    QTest::keyClick(einheit, Qt::Key_Tab);
    auto* feld = qobject_cast<QAbstractSpinBox*>(QApplication::focusWidget());
    QVERIFY(feld);
    auto* preis = feld->findChild<QLineEdit*>();
    feld->selectAll();
    QTest::keyClicks(preis, QStringLiteral("3,29"));
    QTest::keyClick(preis, Qt::Key_Return);
    abarbeiten();
    QCOMPARE(p.suche->text(), QString());

    const QVariantList milch = zutat(db->con, QStringLiteral("Milch"));
    QCOMPARE(milch[2].toString(), QStringLiteral("l"));
    QCOMPARE(milch[3].toDouble(), 3.29);
    const std::vector<Preiseintrag> verlauf =
        ZutatenStore(db->con).preisverlauf(milch[0].toLongLong());
    QVERIFY(!verlauf.empty());
    QCOMPARE(verlauf.front().preis, 3.29);
    QCOMPARE(verlauf.front().einheit, QStringLiteral("l"));
    for (const Preiseintrag& e : verlauf)
        QVERIFY2(e.preis == 0 || e.einheit == u"l", qPrintable(e.einheit));
}

void TestZutatenPage::zutat_zweimal_hinzufuegen() {
    ZutatenPage& p = seite();
    QTest::mouseClick(knopf(p, QStringLiteral("+ Zutat")), Qt::LeftButton);
    QTest::mouseClick(knopf(p, QStringLiteral("+ Zutat")), Qt::LeftButton);

    QCOMPARE(spalte(p, 0), (QStringList{"Burger-Bun", "Cheddar", "Neue Zutat", "Neue Zutat",
                                        "Pommes (TK)", "Rinderhack", "Salat"}));
    for (int r : {2, 3}) {
        QCOMPARE(zelle(p, r, 1), QStringLiteral("kg"));
        QCOMPARE(zelle(p, r, 2), QStringLiteral("0,00"));
        QCOMPARE(zelle(p, r, ZutatenModell::Lieferant), QString());
    }
    QVERIFY(id_der_zeile(p, 2) != id_der_zeile(p, 3));
    // The ingredient just added is the current one.
    const qint64 neueste = std::max(id_der_zeile(p, 2), id_der_zeile(p, 3));
    QCOMPARE(aktuelle_id(p), neueste);
    // Its name open for typing; left as it is, it writes nothing.
    QVERIFY(editor_offen(*p.tabelle));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!editor_offen(*p.tabelle));

    QList<QVariantList> neue;
    for (const QVariantList& z : zutaten(db->con))
        if (z[1].toString() == QStringLiteral("Neue Zutat"))
            neue << z.mid(1, 4);
    const QVariantList leer{"Neue Zutat", "kg", 0.0, ""};
    QCOMPARE(neue, (QList<QVariantList>{leer, leer}));
}

void TestZutatenPage::cheddar_entfernen() {
    zelvo::fuehre_aus(
        db->con, "UPDATE zutat SET preis_pro_einheit = 3.8 WHERE name = 'Salat'"); // as sampled
    MainWindow w(db->con);
    w.show();
    auto* zutaten_seite = qobject_cast<ZutatenPage*>(w.seiten->widget(1));
    auto* kalkulation = qobject_cast<KalkulationPage*>(w.seiten->widget(0));
    QVERIFY(zutaten_seite && kalkulation);
    QCOMPARE(kalkulation->k_wareneinsatz->v->text(), QStringLiteral("2,37 €"));

    QTest::mouseClick(w.navigation[1], Qt::LeftButton);
    waehle(*zutaten_seite, 1, 3); // any cell of Cheddar's row
    // Used by a dish: asked first, naming it.
    const test::GesehenerDialog frage = test::beantworte_dialog(
        [&] {
            QTest::mouseClick(knopf(*zutaten_seite, QStringLiteral("Entfernen")), Qt::LeftButton);
        },
        QMessageBox::Yes);
    QCOMPARE(
        frage.text,
        QStringLiteral("Cheddar wird in 1 Gericht verwendet: Cheeseburger. Trotzdem entfernen?"));
    QCOMPARE(spalte(*zutaten_seite, 0),
             (QStringList{"Burger-Bun", "Pommes (TK)", "Rinderhack", "Salat"}));
    QVERIFY(zutat(db->con, QStringLiteral("Cheddar")).isEmpty());

    // Its recipe line went with it; the sample dish keeps its other three.
    QTest::mouseClick(w.navigation[0], Qt::LeftButton);
    QCOMPARE(kalkulation->rezeptmodell->rowCount(), 3);
    QCOMPARE(kalkulation->k_wareneinsatz->v->text(), QStringLiteral("2,03 €"));
}

void TestZutatenPage::neue_zutat_wird_entfernt() {
    // Edit Salat, add an ingredient, remove: the new one goes, at once, and Salat stays.
    ZutatenPage& p = seite();
    QVERIFY(setze(p, SALAT, ZutatenModell::Lieferant, QStringLiteral("Hof Lenz")));
    waehle(p, SALAT, ZutatenModell::Lieferant);
    QTest::mouseClick(knopf(p, QStringLiteral("+ Zutat")), Qt::LeftButton);
    const test::GesehenerDialog keine = test::beantworte_dialog(
        [&] { QTest::mouseClick(knopf(p, QStringLiteral("Entfernen")), Qt::LeftButton); });
    QVERIFY(!keine.erschienen);
    QCOMPARE(spalte(p, 0), BEISPIEL);

    // Declining the question keeps a used ingredient.
    waehle(p, SALAT, 0);
    const test::GesehenerDialog frage = test::beantworte_dialog(
        [&] { QTest::mouseClick(knopf(p, QStringLiteral("Entfernen")), Qt::LeftButton); },
        QMessageBox::No);
    QVERIFY(frage.erschienen);
    QCOMPARE(spalte(p, 0), BEISPIEL);
}

void TestZutatenPage::aenderungen_erreichen_die_auswahl() {
    // The window's shared list follows every change of what a chooser shows, and only those.
    ZutatenAuswahl auswahl(db->con);
    page = std::make_unique<ZutatenPage>(db->con, &auswahl);
    ZutatenPage& p = *page;
    p.auffrischen();
    QSignalSpy gelesen(&auswahl, &QAbstractItemModel::modelReset);
    const auto texte = [&] {
        QStringList t;
        for (int r = 0; r < auswahl.rowCount(); ++r)
            t << auswahl.index(r).data().toString();
        return t;
    };
    QVERIFY(setze(p, SALAT, 0, QStringLiteral("Eisbergsalat")));
    QVERIFY(texte().contains(QStringLiteral("Eisbergsalat (kg)")));
    QVERIFY(setze(p, SALAT, 1, QStringLiteral("Kopf")));
    QVERIFY(texte().contains(QStringLiteral("Eisbergsalat (Kopf)")));
    QCOMPARE(gelesen.size(), 2);
    QVERIFY(setze(p, SALAT, 2, 2.0));
    QVERIFY(setze(p, SALAT, ZutatenModell::Lieferant, QStringLiteral("Hof Lenz")));
    QVERIFY(setze(p, SALAT, ZutatenModell::Ausbeute, 80.0));
    QVERIFY(setze(p, SALAT, ZutatenModell::Kennzeichnung, QVariant::fromValue(Kennzeichen{1, 0})));
    QCOMPARE(gelesen.size(), 2);
    // A line in pieces converts through the list's piece weight.
    QVERIFY(setze(p, SALAT, ZutatenModell::Stueckgewicht, 0.4));
    QCOMPARE(gelesen.size(), 3);
    QCOMPARE(auswahl.zutat(*auswahl.zeile_von(id_der_zeile(p, SALAT))).stueckgewicht, 0.4);
    p.zutat_anlegen();
    QVERIFY(texte().contains(QStringLiteral("Neue Zutat (kg)")));
    p.zutat_entfernen(); // the new one, current and in no dish
    QVERIFY(!texte().contains(QStringLiteral("Neue Zutat (kg)")));
    QCOMPARE(gelesen.size(), 5);
}

void TestZutatenPage::suchen_data() {
    QTest::addColumn<QString>("eingabe");
    QTest::addColumn<QStringList>("sichtbar");
    QTest::addRow("nothing typed") << "" << BEISPIEL;
    QTest::addRow("any part, any case") << "CHED" << QStringList{"Cheddar"};
    QTest::addRow("inside a word") << "hack" << QStringList{"Rinderhack"};
    QTest::addRow("blanks around") << "  hack " << QStringList{"Rinderhack"};
    QTest::addRow("umlaut as typed") << "äpf" << QStringList{"Äpfel"};
    QTest::addRow("nothing matches") << "Trüffel" << QStringList{};
}

void TestZutatenPage::suchen() {
    QFETCH(QString, eingabe);
    QFETCH(QStringList, sichtbar);
    zelvo::fuehre_aus(db->con, "INSERT INTO zutat (name) VALUES ('Äpfel')");
    ZutatenPage& p = seite();
    p.suche->insert(eingabe); // as typed; Qt Test cannot click non-ASCII keys
    const auto gezeigt = [&] {
        QStringList namen;
        for (int r = 0; r < p.filter->rowCount(); ++r)
            namen << p.filter->index(r, 0).data().toString();
        return namen;
    };
    QStringList erwartet = sichtbar;
    if (eingabe.isEmpty()) // first, beside the A
        erwartet.prepend(QStringLiteral("Äpfel"));
    QCOMPARE(gezeigt(), erwartet);
    // The table shows what the filter lets through.
    QCOMPARE(p.tabelle->model()->rowCount(), erwartet.size());
    // A reload keeps the filter.
    p.neu_laden();
    QCOMPARE(gezeigt(), erwartet);
}

void TestZutatenPage::als_csv_gespeichert() {
    // What a German spreadsheet opens directly: BOM, semicolons, decimal comma, and a
    // field with a semicolon or a quote quoted.
    zelvo::fuehre_aus(db->con,
                      "INSERT INTO zutat (name, einheit, preis_pro_einheit, lieferant) VALUES "
                      "('Zahnstocher \"spitz\"', 'Stück', 0.0035, 'Müller; Söhne')");
    ZutatenPage& p = seite();
    // Every ingredient, whatever the search shows.
    p.suche->insert(QStringLiteral("Salat"));
    const QString pfad = QDir::temp().filePath(QStringLiteral("zutaten.csv"));
    QVERIFY(p.exportiere_csv(pfad));
    QFile datei(pfad);
    QVERIFY(datei.open(QIODevice::ReadOnly));
    const QByteArray inhalt = datei.readAll();
    QVERIFY(inhalt.startsWith("\xEF\xBB\xBF"));
    const QStringList zeilen = QString::fromUtf8(inhalt.mid(3)).split(QStringLiteral("\r\n"));
    // The table the import reads back: Zutaten.csv's columns.
    QCOMPARE(zeilen.value(0), QStringLiteral("Name;Einheit;Preis;Ausbeute;Stückgewicht;Lieferant;"
                                             "Allergene;Zusatzstoffe"));
    QVERIFY(zeilen.contains(QStringLiteral("Salat;kg;1,23456;100;;Großmarkt;;")));
    QVERIFY(
        zeilen.contains(QStringLiteral("Burger-Bun;Stück;0,35;100;0,085;Bäckerei Wolf;A, F, N;")));
    QVERIFY(zeilen.contains(QStringLiteral("Cheddar;kg;11,5;100;;Großmarkt;G;1, 2")));
    QVERIFY(zeilen.contains(
        QStringLiteral("\"Zahnstocher \"\"spitz\"\"\";Stück;0,0035;100;;\"Müller; Söhne\";;")));
    QCOMPARE(zeilen.size(), 8);         // the head, six ingredients, and the end of the last line
    QCOMPARE(zeilen.last(), QString()); // every line ends with CR LF

    // A folder that does not exist: said, nothing written.
    const test::GesehenerDialog box = test::beantworte_dialog(
        [&] { QVERIFY(!p.exportiere_csv(QStringLiteral("/gibt/es/nicht/zutaten.csv"))); });
    QVERIFY(box.erschienen);
    QCOMPARE(box.titel, QStringLiteral("Export"));
}

void TestZutatenPage::entfernen_ohne_aktuelle_zelle() {
    ZutatenPage& p = seite();
    p.tabelle->setCurrentIndex({});
    QCOMPARE(aktuelle_id(p), 0);
    QTest::mouseClick(knopf(p, QStringLiteral("Entfernen")), Qt::LeftButton);
    QCOMPARE(spalte(p, 0), BEISPIEL);
    QCOMPARE(zutaten(db->con).size(), 5);
}

void TestZutatenPage::ordnung_deutsch() {
    db = std::make_unique<test::TestDatenbank>(false);
    zelvo::fuehre_aus(db->con, "INSERT INTO zutat (name) VALUES ('Äpfel'), ('apfel'), ('Zwiebel')");
    ZutatenPage& p = seite();
    QCOMPARE(spalte(p, 0), (QStringList{"apfel", "Äpfel", "Zwiebel"}));
    // The table's order is the file's too.
    const QString pfad = db->dir.filePath(QStringLiteral("Zutaten.csv"));
    QVERIFY(p.exportiere_csv(pfad));
    QFile datei(pfad);
    QVERIFY(datei.open(QIODevice::ReadOnly));
    const QString csv = QString::fromUtf8(datei.readAll());
    QVERIFY(csv.indexOf(u"\napfel;") < csv.indexOf(u"\nÄpfel;"));
    QVERIFY(csv.indexOf(u"\nÄpfel;") < csv.indexOf(u"\nZwiebel;"));
}

void TestZutatenPage::zeigen_liest_neu() {
    MainWindow w(db->con);
    w.show();
    auto* p = qobject_cast<ZutatenPage*>(w.seiten->widget(1));
    QVERIFY(p);
    // Not read before it is first shown.
    QCOMPARE(p->modell->rowCount(), 0);
    // Changed elsewhere, as an invoice would.
    zelvo::fuehre_aus(db->con, "UPDATE zutat SET preis_pro_einheit = 4.5 WHERE name = 'Salat'");
    QTest::mouseClick(w.navigation[1], Qt::LeftButton);
    QCOMPARE(zelle(*p, SALAT, 2), QStringLiteral("4,50"));
    QCOMPARE(zutat(db->con, QStringLiteral("Salat"))[5].toString(), QString::fromLatin1(ALT));
    zelvo::fuehre_aus(db->con, "UPDATE zutat SET preis_pro_einheit = 5 WHERE name = 'Salat'");
    QTest::mouseClick(w.navigation[0], Qt::LeftButton);
    QTest::mouseClick(w.navigation[1], Qt::LeftButton);
    QCOMPARE(zelle(*p, SALAT, 2), QStringLiteral("5,00"));
}

void TestZutatenPage::fehlschlagende_anweisung_data() {
    QTest::addColumn<int>("aktion");
    QTest::addRow("price edit") << 0;
    QTest::addRow("name edit") << 1;
    QTest::addRow("add") << 2;
    QTest::addRow("remove") << 3;
    QTest::addRow("yield edit") << 4;
    QTest::addRow("allergen edit") << 5;
}

void TestZutatenPage::fehlschlagende_anweisung() {
    QFETCH(int, aktion);
    ZutatenPage& p = seite();
    const QList<QStringList> tabelle = zellen(p);
    const QList<QVariantList> gespeichert = zutaten(db->con);
    zelvo::fuehre_aus(db->con, "PRAGMA query_only = ON");

    QString getippt;
    const test::GesehenerDialog box = test::beantworte_dialog([&] {
        switch (aktion) {
        case 0:
            tippe(p, SALAT, 2, QStringLiteral("4,2"));
            break;
        case 1:
            setze(p, SALAT, 0, QStringLiteral("Eisbergsalat"));
            abarbeiten();
            break;
        case 2:
            QTest::mouseClick(knopf(p, QStringLiteral("+ Zutat")), Qt::LeftButton);
            break;
        case 3:
            waehle(p, 2, 0); // Pommes, in no dish: removed without a question
            QTest::mouseClick(knopf(p, QStringLiteral("Entfernen")), Qt::LeftButton);
            break;
        case 4:
            tippe(p, SALAT, ZutatenModell::Ausbeute, QStringLiteral("80"), &getippt);
            break;
        case 5:
            setze(p, SALAT, ZutatenModell::Kennzeichnung, QVariant::fromValue(Kennzeichen{5, 1}));
            abarbeiten();
            break;
        }
    });
    QVERIFY(box.erschienen);
    QCOMPARE(box.icon, QMessageBox::Critical);
    QVERIFY2(box.text.contains(QStringLiteral("readonly")), qPrintable(box.text));
    // Re-read: the table shows what is stored, which is unchanged.
    QCOMPARE(zellen(p), tabelle);
    QCOMPARE(zutaten(db->con), gespeichert);
    QVERIFY(!editor_offen(*p.tabelle));

    // Still usable once the database takes writes again.
    zelvo::fuehre_aus(db->con, "PRAGMA query_only = OFF");
    tippe(p, SALAT, 2, QStringLiteral("4,2"));
    QCOMPARE(zutat(db->con, QStringLiteral("Salat"))[3].toDouble(), 4.2);
}

void TestZutatenPage::fehlschlagendes_lesen() {
    ZutatenPage& p = seite();
    zelvo::fuehre_aus(db->con, "ALTER TABLE zutat RENAME TO zutat_weg");
    const test::GesehenerDialog box = test::beantworte_dialog([&] { p.neu_laden(); });
    QVERIFY(box.erschienen);
    QCOMPARE(box.icon, QMessageBox::Critical);
    QVERIFY2(box.text.contains(QStringLiteral("no such table")), qPrintable(box.text));
    QCOMPARE(spalte(p, 0), BEISPIEL); // what was shown stays

    zelvo::fuehre_aus(db->con, "ALTER TABLE zutat_weg RENAME TO zutat");
    QVERIFY(setze(p, SALAT, 2, QStringLiteral("4")));
    QCOMPARE(zutat(db->con, QStringLiteral("Salat"))[3].toDouble(), 4.0);
}

namespace {

int zeile_der_zutat(const ZutatenPage& p, const QString& name) {
    return int(spalte(p, ZutatenModell::Name).indexOf(name));
}

// What is stored of a column the model writes beyond the first four: yield, piece weight
// (invalid for none), or "allergens|additives".
QVariant gespeichert_in(zelvo::Verbindung& con, const QString& name, int spalte) {
    const QVariantList z = zutat(con, name);
    switch (spalte) {
    case ZutatenModell::Ausbeute:
        return z[6];
    case ZutatenModell::Stueckgewicht:
        return z[7];
    default:
        return z[8].toString() + u'|' + z[9].toString();
    }
}

const QString AUSBEUTE_FEHLER =
    QStringLiteral("Die Ausbeute muss größer als 0 und höchstens 100 Prozent sein.");
const QString STUECKGEWICHT_FEHLER = QStringLiteral("Das Stückgewicht muss größer als 0 kg sein.");
const QString KEINE_ZAHL = QStringLiteral("Bitte eine Zahl eingeben.");

} // namespace

void TestZutatenPage::zahlenspalten_getippt_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("spalte");
    QTest::addColumn<QString>("eingabe");
    QTest::addColumn<QString>("angenommen"); // what the number field let through
    QTest::addColumn<QVariant>("gespeichert");
    QTest::addColumn<QString>("gezeigt");
    QTest::addColumn<QString>("meldung"); // the box's text; empty for none

    const int a = ZutatenModell::Ausbeute;
    const int s = ZutatenModell::Stueckgewicht;
    const QVariant keins;
    // Salat is stored at 100 % and without a piece weight, Burger-Bun at 0.085 kg a piece.
    QTest::addRow("yield, comma") << "Salat" << a << "85,5"
                                  << "85,5 %" << QVariant(85.5) << "85,5"
                                  << "";
    QTest::addRow("yield, point and two places") << "Salat" << a << "83.33"
                                                 << "83.33 %" << QVariant(83.33) << "83,33"
                                                 << "";
    QTest::addRow("yield, a third place refused as typed")
        << "Salat" << a << "85,555"
        << "85,55 %" << QVariant(85.55) << "85,55"
        << "";
    QTest::addRow("yield above 100 refused as typed") << "Salat" << a << "150"
                                                      << "15 %" << QVariant(15.0) << "15"
                                                      << "";
    QTest::addRow("yield, sign refused as typed") << "Salat" << a << "-20"
                                                  << "20 %" << QVariant(20.0) << "20"
                                                  << "";
    QTest::addRow("yield 100 again") << "Salat" << a << "100"
                                     << "100 %" << QVariant(100.0) << "100"
                                     << "";
    QTest::addRow("yield emptied: as it was") << "Salat" << a << ""
                                              << " %" << QVariant(100.0) << "100"
                                              << "";
    QTest::addRow("yield 0 refused, said why")
        << "Salat" << a << "0"
        << "0 %" << QVariant(100.0) << "100" << AUSBEUTE_FEHLER;
    QTest::addRow("yield 0,00 refused, said why")
        << "Salat" << a << "0,00"
        << "0,00 %" << QVariant(100.0) << "100" << AUSBEUTE_FEHLER;

    QTest::addRow("first piece weight") << "Salat" << s << "1,2"
                                        << "1,2" << QVariant(1.2) << "1,2"
                                        << "";
    QTest::addRow("0 where there is none: nothing") << "Salat" << s << "0"
                                                    << "0" << keins << ""
                                                    << "";
    QTest::addRow("piece weight changed") << "Burger-Bun" << s << "0.06"
                                          << "0.06" << QVariant(0.06) << "0,06"
                                          << "";
    QTest::addRow("piece weight cleared with 0") << "Burger-Bun" << s << "0"
                                                 << "0" << keins << ""
                                                 << "";
    QTest::addRow("piece weight, sign refused as typed") << "Burger-Bun" << s << "-0,1"
                                                         << "0,1" << QVariant(0.1) << "0,1"
                                                         << "";
    QTest::addRow("piece weight, a fourth place refused as typed")
        << "Burger-Bun" << s << "0,0625"
        << "0,062" << QVariant(0.062) << "0,062"
        << "";
}

void TestZutatenPage::zahlenspalten_getippt() {
    QFETCH(QString, name);
    QFETCH(int, spalte);
    QFETCH(QString, eingabe);
    QFETCH(QString, angenommen);
    QFETCH(QVariant, gespeichert);
    QFETCH(QString, gezeigt);
    QFETCH(QString, meldung);

    const QVariant vorher = gespeichert_in(db->con, name, spalte);
    ZutatenPage& p = seite();
    const int r = zeile_der_zutat(p, name);
    QString getippt;
    const test::GesehenerDialog box =
        test::beantworte_dialog([&] { tippe(p, r, spalte, eingabe, &getippt); });
    QCOMPARE(getippt, angenommen);
    // Said under the table, not in a box that would take the next keys.
    QVERIFY(!box.erschienen);
    QCOMPARE(gemeldet(p), meldung);
    QCOMPARE(gespeichert_in(db->con, name, spalte), gespeichert);
    // Written only where it changed; the cell shows what is stored, now and after a read.
    QCOMPARE(zutat(db->con, name)[GEAENDERT].toString() != QString::fromLatin1(ALT),
             gespeichert != vorher);
    QCOMPARE(zelle(p, r, spalte), gezeigt);
    QVERIFY(!p.modell->index(r, spalte).data(Qt::BackgroundRole).isValid());
    p.neu_laden();
    QCOMPARE(zelle(p, r, spalte), gezeigt);
    QVERIFY(!editor_offen(*p.tabelle));
}

void TestZutatenPage::zahlenspalten_von_aussen_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("spalte");
    QTest::addColumn<QVariant>("wert");
    QTest::addColumn<QVariant>("gespeichert");
    QTest::addColumn<QString>("meldung"); // the box's text; empty for none

    const int a = ZutatenModell::Ausbeute;
    const int s = ZutatenModell::Stueckgewicht;
    const QVariant keins;
    // Written from code, as a paste or another page does: nothing the editor would refuse
    // gets past the model either.
    QTest::addRow("yield as text") << "Salat" << a << QVariant("92,5") << QVariant(92.5) << "";
    QTest::addRow("yield of 100 exactly")
        << "Salat" << a << QVariant(100.0) << QVariant(100.0) << "";
    QTest::addRow("yield a hair above 0") << "Salat" << a << QVariant(0.01) << QVariant(0.01) << "";
    QTest::addRow("yield above 100")
        << "Salat" << a << QVariant(100.5) << QVariant(100.0) << AUSBEUTE_FEHLER;
    QTest::addRow("yield negative")
        << "Salat" << a << QVariant("-3") << QVariant(100.0) << AUSBEUTE_FEHLER;
    QTest::addRow("yield not a number")
        << "Salat" << a << QVariant("viel") << QVariant(100.0) << KEINE_ZAHL;
    QTest::addRow("yield NaN") << "Salat" << a << QVariant(qQNaN()) << QVariant(100.0)
                               << KEINE_ZAHL;
    QTest::addRow("piece weight as text")
        << "Salat" << s << QVariant("0,25") << QVariant(0.25) << "";
    QTest::addRow("piece weight emptied") << "Burger-Bun" << s << QVariant("") << keins << "";
    QTest::addRow("piece weight blank") << "Burger-Bun" << s << QVariant(" \u2003") << keins << "";
    QTest::addRow("piece weight negative")
        << "Burger-Bun" << s << QVariant(-0.5) << QVariant(0.085) << STUECKGEWICHT_FEHLER;
    QTest::addRow("piece weight infinite")
        << "Burger-Bun" << s << QVariant("inf") << QVariant(0.085) << KEINE_ZAHL;
    QTest::addRow("allergens as text")
        << "Cheddar" << int(ZutatenModell::Kennzeichnung) << QVariant("A, C") << QVariant("G|1, 2")
        << "Bitte die Allergene und Zusatzstoffe im "
           "Auswahlfenster wählen.";
}

void TestZutatenPage::zahlenspalten_von_aussen() {
    QFETCH(QString, name);
    QFETCH(int, spalte);
    QFETCH(QVariant, wert);
    QFETCH(QVariant, gespeichert);
    QFETCH(QString, meldung);

    ZutatenPage& p = seite();
    const int r = zeile_der_zutat(p, name);
    const QString gezeigt = zelle(p, r, spalte);
    const test::GesehenerDialog box = test::beantworte_dialog([&] {
        QCOMPARE(setze(p, r, spalte, wert), meldung.isEmpty());
        abarbeiten();
    });
    QCOMPARE(gespeichert_in(db->con, name, spalte), gespeichert);
    QVERIFY(!box.erschienen);
    QCOMPARE(gemeldet(p), meldung);
    if (!meldung.isEmpty()) {
        QCOMPARE(zutat(db->con, name)[GEAENDERT].toString(), QString::fromLatin1(ALT));
        // Re-read at once: what was refused is gone.
        QCOMPARE(zelle(p, r, spalte), gezeigt);
        QVERIFY(!p.modell->index(r, spalte).data(Qt::BackgroundRole).isValid());
    }
}

void TestZutatenPage::kennzeichen_im_dialog_data() {
    QTest::addColumn<QString>("name");
    // The boxes clicked, by letter or number; "Leertaste" the one with the focus, by its key.
    QTest::addColumn<QStringList>("klicks");
    QTest::addColumn<QString>("ende");        // "ok", "abbrechen", "escape" or "return"
    QTest::addColumn<QString>("gespeichert"); // "allergens|additives"
    QTest::addColumn<QString>("gezeigt");     // the cell
    QTest::addColumn<QString>("hinweis");     // its tooltip

    // Cheddar carries G and 1, 2.
    const QString wie_es_war = QStringLiteral("G Milch/Laktose\n1 mit Farbstoff\n"
                                              "2 mit Konservierungsstoff");
    QTest::addRow("ticked and accepted")
        << "Cheddar" << QStringList{"C", "5"} << "ok"
        << "C, G|1, 2, 5"
        << "C, G · 1, 2, 5"
        << "C Eier\nG Milch/Laktose\n1 mit Farbstoff\n2 mit Konservierungsstoff\n5 geschwefelt";
    QTest::addRow("all unticked") << "Cheddar" << QStringList{"G", "1", "2"} << "ok"
                                  << "|"
                                  << ""
                                  << "";
    QTest::addRow("cancelled") << "Cheddar" << QStringList{"C", "G"} << "abbrechen"
                               << "G|1, 2"
                               << "G · 1, 2" << wie_es_war;
    QTest::addRow("keys only: F2, space, Return")
        << "Cheddar" << QStringList{"Leertaste"} << "return"
        << "A, G|1, 2"
        << "A, G · 1, 2"
        << "A Gluten\nG Milch/Laktose\n1 mit Farbstoff\n2 mit Konservierungsstoff";
    QTest::addRow("escape") << "Cheddar" << QStringList{"C"} << "escape"
                            << "G|1, 2"
                            << "G · 1, 2" << wie_es_war;
    QTest::addRow("accepted as it opened") << "Cheddar" << QStringList{} << "ok"
                                           << "G|1, 2"
                                           << "G · 1, 2" << wie_es_war;
    QTest::addRow("ticked and unticked again")
        << "Cheddar" << QStringList{"R", "R", "12", "12"} << "ok"
        << "G|1, 2"
        << "G · 1, 2" << wie_es_war;
    QStringList alle;
    QStringList namen;
    for (const Allergen& a : ALLERGENE) {
        alle << QString(QChar(a.buchstabe));
        namen << QString(QChar(a.buchstabe)) + u' ' + a.name.toString();
    }
    for (const Zusatzstoff& z : ZUSATZSTOFFE) {
        alle << QString::number(z.nummer);
        namen << QString::number(z.nummer) + u' ' + z.name.toString();
    }
    QTest::addRow("every box")
        << "Salat" << alle << "ok"
        << "A, B, C, D, E, F, G, H, L, M, N, O, P, R|1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12"
        << "A, B, C, D, E, F, G, H, L, M, N, O, P, R · 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12"
        << namen.join(u'\n');
}

void TestZutatenPage::kennzeichen_im_dialog() {
    QFETCH(QString, name);
    QFETCH(QStringList, klicks);
    QFETCH(QString, ende);
    QFETCH(QString, gespeichert);
    QFETCH(QString, gezeigt);
    QFETCH(QString, hinweis);

    const QString vorher = gespeichert_in(db->con, name, ZutatenModell::Kennzeichnung).toString();
    ZutatenPage& p = seite();
    const int r = zeile_der_zutat(p, name);
    QSignalSpy geschrieben(p.modell, &ZutatenModell::gespeichert);
    KennzeichenDialog* dialog = oeffne_kennzeichen(p, r, ende == u"return");
    QVERIFY(dialog);
    QVERIFY(dialog->windowTitle().endsWith(name));
    // Every allergen and additive, each with its name, ticked as stored.
    QCOMPARE(dialog->allergene.size(), 14);
    QCOMPARE(dialog->zusatzstoffe.size(), 12);
    QCOMPARE(dialog->allergene[11]->text(), QStringLiteral("O – Schwefeldioxid/Sulfite"));
    QCOMPARE(dialog->zusatzstoffe[9]->text(),
             QStringLiteral("10 – enthält eine Phenylalaninquelle"));
    QStringList angehakt;
    for (QCheckBox* box : dialog->allergene + dialog->zusatzstoffe)
        if (box->isChecked())
            angehakt << box->text().section(QStringLiteral(" – "), 0, 0);
    QCOMPARE(angehakt, (name == u"Cheddar" ? QStringList{"G", "1", "2"} : QStringList{}));

    for (const QString& zeichen : klicks) {
        if (zeichen == u"Leertaste") {
            QTRY_VERIFY(dialog->isAncestorOf(QApplication::focusWidget()));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            continue;
        }
        QCheckBox* box = kaestchen(*dialog, zeichen);
        QVERIFY2(box, qPrintable(zeichen));
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
    }
    const test::GesehenerDialog box = test::beantworte_dialog([&] { beende(*dialog, ende); });
    QVERIFY(!box.erschienen);
    QTRY_VERIFY(!p.tabelle->findChild<KennzeichenDialog*>());

    // Committed once, and only a change.
    QCOMPARE(gespeichert_in(db->con, name, ZutatenModell::Kennzeichnung).toString(), gespeichert);
    QCOMPARE(geschrieben.size(), gespeichert != vorher ? 1 : 0);
    QCOMPARE(zutat(db->con, name)[GEAENDERT].toString() != QString::fromLatin1(ALT),
             gespeichert != vorher);
    for (int mal = 0; mal < 2; ++mal) { // as edited, and as read again
        const QModelIndex zelle =
            p.modell->index(zeile_der_zutat(p, name), ZutatenModell::Kennzeichnung);
        QCOMPARE(zelle.data().toString(), gezeigt);
        QCOMPARE(zelle.data(Qt::ToolTipRole).toString(), hinweis);
        p.neu_laden();
    }
}

void TestZutatenPage::aenderung_erreicht_jedes_gericht_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("spalte");
    QTest::addColumn<QString>("eingabe");
    QTest::addColumn<QString>("wareneinsatz");
    QTest::addColumn<QString>("rechnung"); // an invoice's line a little above the price then

    // Zwiebeln at 2 € a kg: 1 kg make 2 l Zwiebelfond at 1 € a litre, 500 ml of which make
    // 1 kg Zwiebelsauce at 0,50 € a kg; 100 g of it on the Cheeseburger cost 0,05 €, beside
    // the 2,37 € of its own lines.
    QTest::addRow("price two base recipes down") << "Zwiebeln" << int(ZutatenModell::Preis) << "6"
                                                 << "2,52 €"
                                                 << "Zwiebeln 1 kg 6,60";
    QTest::addRow("yield two base recipes down")
        << "Zwiebeln" << int(ZutatenModell::Ausbeute) << "50"
        << "2,47 €"
        << "Zwiebeln 1 kg 2,20";
    QTest::addRow("yield of the dish's own line")
        << "Rinderhack" << int(ZutatenModell::Ausbeute) << "90"
        << "2,60 €"
        << "Rinderhack 1 kg 9,50";
}

void TestZutatenPage::aenderung_erreicht_jedes_gericht() {
    QFETCH(QString, name);
    QFETCH(int, spalte);
    QFETCH(QString, eingabe);
    QFETCH(QString, wareneinsatz);
    QFETCH(QString, rechnung);

    zelvo::fuehre_aus(
        db->con, "UPDATE zutat SET preis_pro_einheit = 3.8 WHERE name = 'Salat'"); // as sampled
    ZutatenStore zutaten_store(db->con);
    GerichteStore gerichte(db->con);
    const qint64 zwiebeln =
        zutaten_store.anlegen(QStringLiteral("Zwiebeln"), QStringLiteral("kg"), 2.0);
    const qint64 fond =
        gerichte.grundrezept_anlegen(QStringLiteral("Zwiebelfond"), 2, QStringLiteral("l"));
    gerichte.zeile_anlegen(fond, zwiebeln, 1);
    const qint64 sauce =
        gerichte.grundrezept_anlegen(QStringLiteral("Zwiebelsauce"), 1, QStringLiteral("kg"));
    gerichte.grundrezept_zeile_anlegen(sauce, fond, 500, QStringLiteral("ml"));
    const qint64 burger = gerichte.alle().front().id;
    QCOMPARE(gerichte.alle().front().name, QStringLiteral("Cheeseburger"));
    gerichte.grundrezept_zeile_anlegen(burger, sauce, 100, QStringLiteral("g"));

    MainWindow w(db->con);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    auto* kalkulation = qobject_cast<KalkulationPage*>(w.seiten->widget(0));
    auto* zutaten_seite = qobject_cast<ZutatenPage*>(w.seiten->widget(1));
    auto* belege = qobject_cast<BelegePage*>(w.seiten->widget(2));
    QCOMPARE(kalkulation->k_wareneinsatz->v->text(), QStringLiteral("2,42 €"));

    QTest::mouseClick(w.navigation[1], Qt::LeftButton);
    QString getippt;
    tippe(*zutaten_seite, zeile_der_zutat(*zutaten_seite, name), spalte, eingabe, &getippt);
    QVERIFY(getippt.startsWith(eingabe));
    QTest::mouseClick(w.navigation[0], Qt::LeftButton);
    QCOMPARE(kalkulation->titel->text(), QStringLiteral("Cheeseburger"));
    QCOMPARE(kalkulation->k_wareneinsatz->v->text(), wareneinsatz);

    // The receipts page weighs an invoice against the dish as it costs now.
    QTest::mouseClick(w.navigation[2], Qt::LeftButton);
    belege->text_gelesen(rechnung);
    const QAbstractItemModel* wirkung = belege->auswirkung->model();
    const QModelIndexList zeile =
        wirkung->match(wirkung->index(0, AuswirkungModell::Gericht), Qt::DisplayRole,
                       QStringLiteral("Cheeseburger"), 1, Qt::MatchExactly);
    QCOMPARE(zeile.size(), 1);
    const QString vorher_nachher =
        zeile.front().siblingAtColumn(AuswirkungModell::Wareneinsatz).data().toString();
    QVERIFY2(vorher_nachher.startsWith(wareneinsatz), qPrintable(vorher_nachher));
}

QTEST_MAIN(TestZutatenPage)
#include "test_zutaten_page.moc"
