/*
 * Opens table cell editors for numbers, ingredients and units, drives them with key presses and
 * signals, and checks what they write back to the model. Most of the tests run against a logging
 * model, so they can tell "nothing was written" from "the same value was written again". For each
 * test init() makes a fresh database and looks up two ingredient ids, baue() builds lists, model,
 * view and delegates on it, and cleanup() takes everything down in reverse. After a key or signal
 * the tests let the event loop run before they compare the log. Two tests check the list models
 * behind the ingredient chooser directly, without any view.
 */
#include "delegaten.h"
#include "eingabe.h"
#include "gerichte_store.h"
#include "modelle/zutaten_auswahl.h"
#include "rezeptur.h"
#include "test_support.h"
#include "uebernahme.h"
#include "zutaten_store.h"

#include "anweisung.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QPointer>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>
#include <memory>

using namespace zelvo;

namespace {

// A model that keeps every write it is given, so that a test sees each commit, an equal
// value written again included.
class Protokollmodell final : public QStandardItemModel {
public:
    using QStandardItemModel::QStandardItemModel;

    // Only EditRole writes are logged; other roles go straight to the base class. The entry is
    // made before the base call and whatever that call returns, so the log counts attempts, not
    // changes.
    bool setData(const QModelIndex& index, const QVariant& wert,
                 int rolle = Qt::EditRole) override {
        if (rolle == Qt::EditRole)
            schreibvorgaenge << wert;
        return QStandardItemModel::setData(index, wert, rolle);
    }

    // Values in the order written, without their cell. Test code that fills the model writes
    // through setData() too, so it has to clear this list before the part it wants to observe.
    QVariantList schreibvorgaenge;
};

// Several rounds, because handling one event can post another: a commit may be followed by closing
// the editor, which queues more work. Call it before reading the log or asking whether an editor
// is still open.
void abarbeiten() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// The open editor of the view, if there is one.
template <typename Editor> Editor* offener_editor(const QTableView& tabelle) {
    // The view parents its editors to the viewport. findChildren() also returns hidden widgets, so
    // the visibility test keeps an editor that has been closed but not yet destroyed from passing
    // as open.
    for (Editor* e : tabelle.viewport()->findChildren<Editor*>())
        if (e->isVisible())
            return e;
    // Null is a normal answer: callers check it with QVERIFY before use, or expect it as proof
    // that the editor closed.
    return nullptr;
}

// Sends the text one character at a time, as the refusal of a single key can only be seen that
// way. In "4,80 €" the first five characters go out as key clicks and the last as a bare text
// event.
void tippe(QWidget* ziel, const QString& text) {
    for (const QChar ch : text) {
        if (ch.unicode() < 0x80)
            QTest::keyClick(ziel, ch.toLatin1());
        else // "€" has no key of its own in QTest
            QTest::sendKeyEvent(QTest::Click, ziel, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

} // namespace

// Qt Test runs each private slot as a test, with init() before and cleanup() after every data row.
// A slot ending in _data supplies the rows for the slot of the same name without that ending.
class TestDelegaten : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void zahl_eingabe_data();
    void zahl_eingabe();
    void zahl_beenden_data();
    void zahl_beenden();
    void mehr_stellen_als_gezeigt();
    void rad_ohne_fokus();

    void auswahl_der_zutaten();
    void zutat_suchen_und_waehlen();
    void return_nimmt_den_einzigen_treffer_data();
    void return_nimmt_den_einzigen_treffer();
    void zutat_neu_anlegen();
    void zutat_unveraendert();
    void zeilenauswahl_mit_grundrezepten();
    void grundrezept_waehlen();

    void einheit_waehlen_data();
    void einheit_waehlen();

private:
    // A shown, active table of two number cells (12.0 and 3.0) and an ingredient cell
    // holding Cheddar's id, with the delegates under test.
    void baue(bool mit_neu = false);
    // Opens the number cell in column 0 of the given row and returns its editor with focus
    // requested, or null if none opened.
    Zahlenfeld* oeffne_zahl(int zeile);

    // Each of these four uses the ones above it: the list reads through the database, the model is
    // shown by the view, and the view owns the delegates that refer to the list. Declared in this
    // order, they would also be destroyed in the right one without cleanup().
    std::unique_ptr<test::TestDatenbank> db;
    std::unique_ptr<ZutatenAuswahl> auswahl;
    std::unique_ptr<Protokollmodell> modell;
    std::unique_ptr<QTableView> tabelle;
    // Ids looked up by name in init(), so that no test depends on the numbers the database hands
    // out.
    qint64 cheddar = 0;
    qint64 rinderhack = 0;
};

// A new database per data row lets tests insert ingredients, or even rename a table, without
// undoing it.
void TestDelegaten::init() {
    db = std::make_unique<test::TestDatenbank>();
    for (const Zutat& z : ZutatenStore(db->con).alle()) {
        if (z.name == u"Cheddar")
            cheddar = z.id;
        if (z.name == u"Rinderhack")
            rinderhack = z.id;
    }
}

void TestDelegaten::cleanup() {
    // The view goes first: its child delegates hold on to the list and it still points at the
    // model. The database goes last because the list was built on its connection.
    tabelle.reset();
    modell.reset();
    auswahl.reset();
    db.reset();
    // The default locale belongs to the whole process. zahl_eingabe() changes it for each row, and
    // the next test would otherwise inherit that setting.
    QLocale::setDefault(QLocale::c());
}

// Must run after any setDefault() of the locale and after inserts the list should show, since
// list, delegates and editors are created from the state found here. With mit_neu the ingredient
// chooser gets the extra "+ neu anlegen" entry at the top.
void TestDelegaten::baue(bool mit_neu) {
    auswahl = std::make_unique<ZutatenAuswahl>(db->con);
    modell = std::make_unique<Protokollmodell>(2, 2);
    modell->setData(modell->index(0, 0), 12.0);
    modell->setData(modell->index(1, 0), 3.0);
    modell->setData(modell->index(0, 1), QVariant::fromValue<qint64>(cheddar));
    // The three starting values were logged as well; from here on the log holds only what comes
    // after the setup.
    modell->schreibvorgaenge.clear();
    tabelle = std::make_unique<QTableView>();
    tabelle->setModel(modell.get());
    // Two decimals, at most 100000, shown in €. The refusal notes expected in zahl_eingabe_data()
    // quote these three settings, so a change here has to be made there too. The view does not own
    // a delegate by being given it; the parent argument is what gets it deleted.
    tabelle->setItemDelegateForColumn(
        0, new Zahlendelegat(2, 100000, QStringLiteral(" €"), tabelle.get()));
    tabelle->setItemDelegateForColumn(1, new Zutatendelegat(*auswahl, mit_neu, tabelle.get()));
    tabelle->setColumnWidth(1, 220);
    tabelle->resize(500, 300);
    tabelle->show();
    // Focus and key handling need an active window. A failure here returns from baue() only,
    // though it still marks the test as failed.
    QVERIFY(QTest::qWaitForWindowActive(tabelle.get()));
}

Zahlenfeld* TestDelegaten::oeffne_zahl(int zeile) {
    const QModelIndex index = modell->index(zeile, 0);
    tabelle->setCurrentIndex(index);
    tabelle->edit(index);
    auto* feld = offener_editor<Zahlenfeld>(*tabelle);
    // The rows of zahl_beenden() that move the focus away mean something only if the field had it
    // first.
    if (feld && !feld->hasFocus())
        feld->setFocus();
    return feld;
}

// "wert" is expected twice, as the single logged write and as the cell's value afterwards.
void TestDelegaten::zahl_eingabe_data() {
    QTest::addColumn<QString>("ort");
    QTest::addColumn<QString>("tasten");
    QTest::addColumn<double>("wert");
    QTest::addColumn<QString>("hinweis"); // how the note for a refused key begins, if any

    // Comma and point both count as the decimal sign under either locale, so all four combinations
    // give 12.5.
    QTest::addRow("German locale, comma") << "de_DE"
                                          << "12,50" << 12.5 << "";
    QTest::addRow("German locale, point") << "de_DE"
                                          << "12.50" << 12.5 << "";
    QTest::addRow("English locale, comma") << "en_US"
                                           << "12,50" << 12.5 << "";
    QTest::addRow("English locale, point") << "en_US"
                                           << "12.50" << 12.5 << "";
    // Refused as typed: a second separator, a third decimal, a letter, beyond the maximum.
    // A refusal that changes what the number means is said, not swallowed: a thousands
    // point would otherwise turn 1.234,50 into 1.23 without a word.
    QTest::addRow("second separator refused") << "de_DE"
                                              << "1,2,5" << 1.25 << "Nur ein Komma";
    // After "1.23" the next digit makes the point a thousands point instead of being refused as a
    // third decimal; the comma then starts the decimals, giving 1234.5 with no note left showing.
    QTest::addRow("German grouping") << "de_DE"
                                     << "1.234,50" << 1234.5 << "";
    QTest::addRow("German grouping, English locale") << "en_US"
                                                     << "1.234,50" << 1234.5 << "";
    QTest::addRow("the column's unit") << "C"
                                       << "4,80 €" << 4.8 << "";
    // Only the offending point is dropped and typing goes on: "12,3" and then "4" give 12.34.
    QTest::addRow("groups not in threes refused")
        << "de_DE"
        << "12,3.4" << 12.34 << "Tausenderpunkte nur in Dreiergruppen";
    // The extra digit is refused, not rounded in: 0.12, where rounding 0.125 might have given
    // 0.13.
    QTest::addRow("third decimal refused") << "de_DE"
                                           << "0,125" << 0.12 << "Höchstens 2 Nachkommastellen";
    // Without the "e" the digits 4 and 2 remain, so the result is 42 and not 4 times 10 to the
    // 2nd, 400.
    QTest::addRow("letter refused") << "de_DE"
                                    << "4e2" << 42.0 << "„e“ passt nicht: hier in €";
    // The first five digits make 12345; the 6 would make 123456, above 100000, so that key alone
    // is lost.
    QTest::addRow("beyond the maximum refused") << "de_DE"
                                                << "123456" << 12345.0 << "Höchstens 100000";
}

void TestDelegaten::zahl_eingabe() {
    QFETCH(QString, ort);
    QFETCH(QString, tasten);
    QFETCH(double, wert);
    QFETCH(QString, hinweis);
    // Set before baue(), so that delegate and editor are created under the row's locale.
    QLocale::setDefault(QLocale(ort));
    baue();
    Zahlenfeld* feld = oeffne_zahl(0);
    QVERIFY(feld);
    // The field opens with the cell's 12.0 in it; selected, that text is replaced by the first key
    // instead of being added to.
    feld->selectAll();
    // The tooltip is shared by the whole application, so one left from an earlier row would be
    // taken for a note on this one.
    QToolTip::hideText();
    tippe(feld, tasten);
    if (hinweis.isEmpty()) {
        // Checked before Return, while the editor is still open.
        QVERIFY(!QToolTip::isVisible());
    } else {
        QVERIFY(QToolTip::isVisible());
        QVERIFY2(QToolTip::text().startsWith(hinweis), qPrintable(QToolTip::text()));
    }
    QTest::keyClick(feld, Qt::Key_Return);
    abarbeiten();
    // Comparing the whole list also rules out a second commit, for instance one on Return and
    // another when the closing editor loses focus.
    QCOMPARE(modell->schreibvorgaenge, QVariantList{wert});
    QCOMPARE(modell->index(0, 0).data(Qt::EditRole).toDouble(), wert);
    QVERIFY(!offener_editor<Zahlenfeld>(*tabelle));
}

void TestDelegaten::zahl_beenden_data() {
    QTest::addColumn<QString>("tasten");
    QTest::addColumn<int>("ende"); // a key, or 0 for a click elsewhere
    // An empty list means the editor must not call setData() at all, not even with the old value.
    QTest::addColumn<QVariantList>("geschrieben");

    // Typing nothing leaves the opened editor untouched; "\b" stands for clearing it with
    // Backspace.
    QTest::addRow("Return") << "7,5" << int(Qt::Key_Return) << QVariantList{7.5};
    QTest::addRow("Enter") << "7,5" << int(Qt::Key_Enter) << QVariantList{7.5};
    QTest::addRow("Tab") << "7,5" << int(Qt::Key_Tab) << QVariantList{7.5};
    QTest::addRow("focus elsewhere") << "7,5" << 0 << QVariantList{7.5};
    QTest::addRow("Escape") << "7,5" << int(Qt::Key_Escape) << QVariantList{};
    QTest::addRow("unchanged, Return") << "" << int(Qt::Key_Return) << QVariantList{};
    QTest::addRow("unchanged, Tab") << "" << int(Qt::Key_Tab) << QVariantList{};
    QTest::addRow("unchanged, focus elsewhere") << "" << 0 << QVariantList{};
    // Typed over with the very text it showed: nothing to write either.
    QTest::addRow("retyped the same, Return") << "12.00" << int(Qt::Key_Return) << QVariantList{};
    // An emptied field is no zero: the cell keeps its 12.0.
    QTest::addRow("emptied, Return") << "\b" << int(Qt::Key_Return) << QVariantList{};
}

void TestDelegaten::zahl_beenden() {
    QFETCH(QString, tasten);
    QFETCH(int, ende);
    QFETCH(QVariantList, geschrieben);
    baue();
    // A window of its own, giving the focus somewhere to go outside the table.
    QLineEdit anderswo;
    anderswo.show();
    Zahlenfeld* feld = oeffne_zahl(0);
    QVERIFY(feld);
    if (!tasten.isEmpty()) {
        feld->selectAll();
        if (tasten == u"\b")
            QTest::keyClick(feld, Qt::Key_Backspace);
        else
            tippe(feld, tasten);
    }
    if (ende == 0) {
        // Losing the focus commits and may destroy the editor, so the raw pointer cannot be used
        // afterwards. The wait is over when the editor is gone or merely without focus.
        const QPointer<Zahlenfeld> offen(feld);
        anderswo.activateWindow();
        anderswo.setFocus();
        QTRY_VERIFY(!offen || !offen->hasFocus());
    } else {
        QTest::keyClick(feld, static_cast<Qt::Key>(ende));
    }
    abarbeiten();
    QCOMPARE(modell->schreibvorgaenge, geschrieben);
    const double vorher = 12.0;
    // With nothing written the cell must still hold the 12.0 from baue(); otherwise it holds the
    // one value written.
    QCOMPARE(modell->index(0, 0).data(Qt::EditRole).toDouble(),
             geschrieben.isEmpty() ? vorher : geschrieben.front().toDouble());
    // Tab goes on to the next cell's editor; everything else closes it.
    Zahlenfeld* danach = offener_editor<Zahlenfeld>(*tabelle);
    // Tab goes from column 0 to column 1, where the editor is an ingredient chooser and not a
    // Zahlenfeld, so the current column is checked instead.
    if (ende == Qt::Key_Tab)
        QCOMPARE(tabelle->currentIndex().column(), 1);
    else
        QVERIFY(!danach);
}

// Guards stored precision. The editor shows 1.23456 as 1,23, and writing back what it shows would
// cut the price down to 1.23 merely because someone opened the cell and pressed Return.
void TestDelegaten::mehr_stellen_als_gezeigt() {
    baue();
    modell->setData(modell->index(0, 0), 1.23456);
    // The direct write above was logged too.
    modell->schreibvorgaenge.clear();
    Zahlenfeld* feld = oeffne_zahl(0);
    QVERIFY(feld);
    QCOMPARE(feld->cleanText(), QStringLiteral("1,23"));
    QTest::keyClick(feld, Qt::Key_Return);
    abarbeiten();
    QVERIFY(modell->schreibvorgaenge.isEmpty());
    QCOMPARE(modell->index(0, 0).data(Qt::EditRole).toDouble(), 1.23456);

    // Typed again as it showed, with the other decimal sign: still nothing to write.
    for (const Qt::Key ende : {Qt::Key_Return, Qt::Key_Tab}) {
        // Opened anew in each pass, because Return closes the editor and Tab leaves it.
        feld = oeffne_zahl(0);
        QVERIFY(feld);
        feld->selectAll();
        tippe(feld, QStringLiteral("1,23"));
        QTest::keyClick(feld, ende);
        abarbeiten();
        QVERIFY(modell->schreibvorgaenge.isEmpty());
        QCOMPARE(modell->index(0, 0).data(Qt::EditRole).toDouble(), 1.23456);
    }

    // Another value is written as typed.
    feld = oeffne_zahl(0);
    QVERIFY(feld);
    feld->selectAll();
    tippe(feld, QStringLiteral("1,24"));
    QTest::keyClick(feld, Qt::Key_Return);
    abarbeiten();
    // 1,24 differs from the 1,23 on show, so it counts as an edit and replaces 1.23456 entirely.
    QCOMPARE(modell->schreibvorgaenge, QVariantList{1.24});
}

void TestDelegaten::rad_ohne_fokus() {
    baue();
    // An editor left open in a row the user is not in, as a table keeps one.
    tabelle->openPersistentEditor(modell->index(1, 0));
    auto* feld = offener_editor<Zahlenfeld>(*tabelle);
    QVERIFY(feld);
    // The persistent editor stays open while the table itself has the focus, the state in which
    // scrolling over a row could change its number.
    tabelle->setFocus();
    QVERIFY(!feld->hasFocus());
    const QPointF mitte = QRectF(feld->rect()).center();
    QWheelEvent rad(mitte, feld->mapToGlobal(mitte), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
    // One wheel notch upwards, sent straight to the field so that the real mouse position plays no
    // part. The value must stay 3.0, and closing the editor afterwards must not write it either.
    QApplication::sendEvent(feld, &rad);
    QCOMPARE(feld->value(), 3.0);
    tabelle->closePersistentEditor(modell->index(1, 0));
    abarbeiten();
    QVERIFY(modell->schreibvorgaenge.isEmpty());
    QCOMPARE(modell->index(1, 0).data(Qt::EditRole).toDouble(), 3.0);
}

void TestDelegaten::auswahl_der_zutaten() {
    zelvo::fuehre_aus(db->con, "INSERT INTO zutat (name, einheit) VALUES ('Äpfel', 'kg')");
    ZutatenAuswahl a(db->con);
    QStringList texte;
    for (int r = 0; r < a.rowCount(); ++r)
        texte << a.index(r).data().toString();
    // Sorted as a reader expects, not by code point, which would put "Äpfel" after "Salat". The
    // unit is part of the text, and so "Pommes (TK)" ends up with two brackets.
    QCOMPARE(texte, (QStringList{"Äpfel (kg)", "Burger-Bun (Stück)", "Cheddar (kg)",
                                 "Pommes (TK) (kg)", "Rinderhack (kg)", "Salat (kg)"}));
    const std::optional<int> zeile = a.zeile_von(cheddar);
    QCOMPARE(zeile, std::optional<int>(2));
    QCOMPARE(a.index(2).data(Qt::UserRole).toLongLong(), cheddar);
    QCOMPARE(a.index(2).data(Qt::ToolTipRole).toString(), QStringLiteral("Cheddar (kg)"));
    QCOMPARE(a.zutat(2).name, QStringLiteral("Cheddar"));
    // An unknown id gives no row, rather than row 0 or an exception.
    QVERIFY(!a.zeile_von(999999));

    // Re-read as one reset, and a failing read keeps what it had.
    const qint64 neu = ZutatenStore(db->con).anlegen(QStringLiteral("Basilikum"), "Bund");
    QSignalSpy zurueckgesetzt(&a, &QAbstractItemModel::modelReset);
    a.neu_laden();
    QCOMPARE(zurueckgesetzt.size(), 1);
    // Five sample ingredients plus Äpfel and Basilikum. Basilikum sorts in at row 1, which moves
    // Cheddar from row 2 to row 3.
    QCOMPARE(a.rowCount(), 7);
    QCOMPARE(a.zeile_von(neu), std::optional<int>(1));
    QCOMPARE(a.zeile_von(cheddar), std::optional<int>(3));
    // Without its table the next read must throw. The reset count staying at 1 shows that the read
    // has to succeed before the model announces a reset or drops its rows.
    zelvo::fuehre_aus(db->con, "ALTER TABLE zutat RENAME TO zutat_weg");
    QVERIFY_THROWS_EXCEPTION(std::exception, a.neu_laden());
    QCOMPARE(a.rowCount(), 7);
    QCOMPARE(zurueckgesetzt.size(), 1);
}

void TestDelegaten::zutat_suchen_und_waehlen() {
    baue();
    const QModelIndex zelle = modell->index(0, 1);
    tabelle->setCurrentIndex(zelle);
    tabelle->edit(zelle);
    auto* wahl = offener_editor<Zutatenwahl>(*tabelle);
    QVERIFY(wahl);
    wahl->setFocus();
    QCOMPARE(wahl->currentText(), QStringLiteral("Cheddar (kg)"));
    // The popup of the whole list is sized by one entry, not by measuring each of them.
    auto* liste = qobject_cast<QListView*>(wahl->view());
    QVERIFY(liste && liste->uniformItemSizes());

    // Any part of the name, any case.
    QTest::keyClicks(wahl, QStringLiteral("HACK"));
    // Nothing was selected first: typing starts a search by itself, and the single offer below
    // shows that the keys were not simply added to "Cheddar (kg)".
    QVERIFY(wahl->sucht());
    QAbstractItemView* vorschlaege = wahl->completer()->popup();
    // The offers may appear only after a delay, hence the wait; the keys that follow go to the
    // popup, not to the chooser.
    QTRY_VERIFY(vorschlaege->isVisible());
    QCOMPARE(vorschlaege->model()->rowCount(), 1);
    QCOMPARE(vorschlaege->model()->index(0, 0).data().toString(),
             QStringLiteral("Rinderhack (kg)"));
    QVERIFY(qobject_cast<QListView*>(vorschlaege)->uniformItemSizes());
    QTest::keyClick(vorschlaege, Qt::Key_Down);
    QTest::keyClick(vorschlaege, Qt::Key_Return);
    abarbeiten();
    // The model receives the ingredient's id, not its text, and only once although the popup and
    // the chooser both take part in the choice.
    QCOMPARE(modell->schreibvorgaenge, QVariantList{QVariant::fromValue<qint64>(rinderhack)});
    QCOMPARE(zelle.data(Qt::EditRole).toLongLong(), rinderhack);
    QVERIFY(!offener_editor<Zutatenwahl>(*tabelle));
}

void TestDelegaten::return_nimmt_den_einzigen_treffer_data() {
    QTest::addColumn<QString>("tasten");
    QTest::addColumn<QString>("gewaehlt"); // the name the cell then has
    QTest::addRow("one match") << "hack"
                               << "Rinderhack";
    QTest::addRow("one match, in capitals") << "POMM"
                                            << "Pommes (TK)";
    // "r" occurs in Burger-Bun, Cheddar and Rinderhack. With three candidates Return must not pick
    // the first one.
    QTest::addRow("several matches: unchanged") << "r"
                                                << "Cheddar";
    QTest::addRow("no match: unchanged") << "xyz"
                                         << "Cheddar";
}

void TestDelegaten::return_nimmt_den_einzigen_treffer() {
    QFETCH(QString, tasten);
    QFETCH(QString, gewaehlt);
    baue();
    const QModelIndex zelle = modell->index(0, 1);
    tabelle->setCurrentIndex(zelle);
    tabelle->edit(zelle);
    // Return can close and destroy the chooser, which the checks below have to survive.
    const QPointer<Zutatenwahl> wahl = offener_editor<Zutatenwahl>(*tabelle);
    QVERIFY(wahl);
    wahl->setFocus();
    QTest::keyClicks(wahl, tasten);
    QVERIFY(wahl->sucht());
    // Return without going down into the offers, where the cook's eyes already are.
    QTest::keyClick(wahl->lineEdit(), Qt::Key_Return);
    abarbeiten();
    // Either outcome is accepted, chooser gone or still there with its search ended, since the
    // rows without a single match need not close it.
    QTRY_VERIFY(!wahl || !wahl->sucht());
    const qint64 id = zelle.data(Qt::EditRole).toLongLong();
    // The cell holds only an id; the shared list turns it back into the name the data row states.
    const std::optional<int> zeile = auswahl->zeile_von(id);
    QVERIFY(zeile);
    QCOMPARE(auswahl->zutat(*zeile).name, gewaehlt);
    // Cheddar is what the cell held at the start, so a row expecting it must log no write, and the
    // other rows must log one.
    QCOMPARE(modell->schreibvorgaenge.isEmpty(), gewaehlt == u"Cheddar");
}

void TestDelegaten::zutat_neu_anlegen() {
    baue(true);
    const QModelIndex zelle = modell->index(0, 1);
    tabelle->edit(zelle);
    auto* wahl = offener_editor<Zutatenwahl>(*tabelle);
    QVERIFY(wahl);
    // The five sample ingredients and the extra entry, which shifts every ingredient down by one.
    QCOMPARE(wahl->count(), 6);
    QCOMPARE(wahl->itemText(0), QStringLiteral("+ neu anlegen"));
    QCOMPARE(wahl->currentText(), QStringLiteral("Cheddar (kg)"));
    // Setting the index from code does not emit activated(), which QComboBox keeps for a choice by
    // the user, so the test emits it itself. The delegate commits on that signal.
    wahl->setCurrentIndex(0);
    emit wahl->activated(0);
    abarbeiten();
    // NEU is written into the cell like an id. The delegate creates no ingredient; that is left to
    // whoever reads the model.
    QCOMPARE(modell->schreibvorgaenge, QVariantList{QVariant::fromValue<qint64>(NEU)});

    // Shown again as the first entry.
    tabelle->edit(zelle);
    wahl = offener_editor<Zutatenwahl>(*tabelle);
    QVERIFY(wahl);
    QCOMPARE(wahl->currentIndex(), 0);
    // The shared list re-read reaches the open chooser.
    ZutatenStore(db->con).anlegen(QStringLiteral("Basilikum"), "Bund");
    auswahl->neu_laden();
    // Six ingredients now and the extra entry. Basilikum comes first by name and so stands at
    // index 1, right below "+ neu anlegen".
    QCOMPARE(wahl->count(), 7);
    QCOMPARE(wahl->itemText(1), QStringLiteral("Basilikum (Bund)"));
}

void TestDelegaten::zutat_unveraendert() {
    baue();
    const QModelIndex zelle = modell->index(0, 1);
    tabelle->edit(zelle);
    auto* wahl = offener_editor<Zutatenwahl>(*tabelle);
    QVERIFY(wahl);
    // The entry it showed chosen again, then left with Escape: nothing written.
    emit wahl->activated(wahl->currentIndex());
    abarbeiten();
    QVERIFY(modell->schreibvorgaenge.isEmpty());
    tabelle->edit(zelle);
    wahl = offener_editor<Zutatenwahl>(*tabelle);
    QVERIFY(wahl);
    wahl->setFocus();
    // Index 3 is Rinderhack in the list without the extra entry. It is selected but not activated,
    // so Escape must leave Cheddar in the cell.
    wahl->setCurrentIndex(3);
    QTest::keyClick(wahl, Qt::Key_Escape);
    abarbeiten();
    QVERIFY(modell->schreibvorgaenge.isEmpty());
    QCOMPARE(zelle.data(Qt::EditRole).toLongLong(), cheddar);
}

void TestDelegaten::zeilenauswahl_mit_grundrezepten() {
    // The ingredients of the shared list, then the base recipes, told apart by their text and
    // by a key that names no ingredient and is not NEU.
    GerichteStore gerichte(db->con);
    const qint64 sauce =
        gerichte.grundrezept_anlegen(QStringLiteral("Sauce Hollandaise"), 1.2, QStringLiteral("l"));
    const qint64 knoedel =
        gerichte.grundrezept_anlegen(QStringLiteral("Knödel"), 12, QStringLiteral("Portion"));
    // Built directly instead of through baue(), as no view is needed here.
    auswahl = std::make_unique<ZutatenAuswahl>(db->con);
    Zeilenauswahl liste(*auswahl);
    liste.zeige_grundrezepte(gerichte.alle());
    QStringList texte;
    for (int r = 0; r < liste.rowCount(); ++r)
        texte << liste.index(r).data().toString();
    // The sample's Cheeseburger is a dish: not offered.
    QCOMPARE(texte, (QStringList{"Burger-Bun (Stück)", "Cheddar (kg)", "Pommes (TK) (kg)",
                                 "Rinderhack (kg)", "Salat (kg)", "Knödel (Grundrezept, Portion)",
                                 "Sauce Hollandaise (Grundrezept, l)"}));
    QCOMPARE(liste.zeile_von(cheddar), std::optional<int>(1));
    const qint64 schluessel = Zeilenauswahl::schluessel_des_grundrezepts(sauce);
    // Five ingredients fill rows 0 to 4, then come the base recipes by name: Knödel at 5 although
    // created second, the sauce at 6.
    QCOMPARE(liste.zeile_von(schluessel), std::optional<int>(6));
    QCOMPARE(liste.index(6).data(Qt::UserRole).toLongLong(), schluessel);
    for (const qint64 id : {sauce, knoedel}) {
        const qint64 s = Zeilenauswahl::schluessel_des_grundrezepts(id);
        // Ingredients and base recipes have separate ids that may coincide. Negative keys keep
        // them apart in the one value a cell holds, and each key must lead back to its recipe.
        QVERIFY(s < 0 && s != NEU);
        QCOMPARE(Zeilenauswahl::grundrezept_des_schluessels(s), std::optional<qint64>(id));
    }
    // Ingredient ids, NEU and 0 must not be read as base recipes.
    for (const qint64 kein : {cheddar, qint64(NEU), qint64(0)})
        QVERIFY(!Zeilenauswahl::grundrezept_des_schluessels(kein));
    Rezeptzeile zeile;
    zeile.zutat_id = cheddar;
    // The key of a recipe line follows whichever id is set: the ingredient's own id here, the
    // derived key once zutat_id is 0 and grundrezept_id is filled in.
    QCOMPARE(Zeilenauswahl::schluessel(zeile), cheddar);
    zeile.zutat_id = 0;
    zeile.grundrezept_id = sauce;
    QCOMPARE(Zeilenauswahl::schluessel(zeile), schluessel);

    // A renamed base recipe in its place; the shared list re-read is its reset too.
    GerichtKopf neu = *liste.grundrezept(sauce);
    neu.name = QStringLiteral("Sauce Béarnaise");
    QSignalSpy geaendert(&liste, &QAbstractItemModel::dataChanged);
    // One changed row is reported, not a reset. "Sauce Béarnaise" still sorts after "Knödel", so
    // row 6 remains correct.
    liste.uebernimm(neu);
    QCOMPARE(geaendert.size(), 1);
    QCOMPARE(liste.index(6).data().toString(), QStringLiteral("Sauce Béarnaise (Grundrezept, l)"));
    QSignalSpy zurueckgesetzt(&liste, &QAbstractItemModel::modelReset);
    ZutatenStore(db->con).anlegen(QStringLiteral("Basilikum"), "Bund");
    auswahl->neu_laden();
    // The combined list sits on the shared one and has to pass its reset on, or open choosers
    // would keep old row numbers. With Basilikum there are 6 + 2 rows and the sauce moves from 6
    // to 7.
    QCOMPARE(zurueckgesetzt.size(), 1);
    QCOMPARE(liste.rowCount(), 8);
    QCOMPARE(liste.zeile_von(schluessel), std::optional<int>(7));
}

void TestDelegaten::grundrezept_waehlen() {
    // The ingredient delegate over the combined list writes a base recipe's key.
    const qint64 sauce = GerichteStore(db->con).grundrezept_anlegen(
        QStringLiteral("Sauce Hollandaise"), 1.2, QStringLiteral("l"));
    baue();
    Zeilenauswahl liste(*auswahl);
    // The recipe has to be created before this read, because the list shows just the recipes it is
    // handed.
    liste.zeige_grundrezepte(GerichteStore(db->con).alle());
    // Replaces the delegate set by baue() for this column; the earlier one stays a child of the
    // view and is deleted with it.
    tabelle->setItemDelegateForColumn(1, new Zutatendelegat(liste, false, tabelle.get()));
    const QModelIndex zelle = modell->index(0, 1);
    tabelle->edit(zelle);
    auto* wahl = offener_editor<Zutatenwahl>(*tabelle);
    QVERIFY(wahl);
    wahl->setFocus();
    QCOMPARE(wahl->currentText(), QStringLiteral("Cheddar (kg)"));
    QTest::keyClicks(wahl, QStringLiteral("holland"));
    QAbstractItemView* vorschlaege = wahl->completer()->popup();
    QTRY_VERIFY(vorschlaege->isVisible());
    QCOMPARE(vorschlaege->model()->rowCount(), 1);
    QTest::keyClick(vorschlaege, Qt::Key_Down);
    QTest::keyClick(vorschlaege, Qt::Key_Return);
    abarbeiten();
    const qint64 schluessel = Zeilenauswahl::schluessel_des_grundrezepts(sauce);
    // The negative key travels through the same qint64 cell value as an ingredient's id, so the
    // delegate needs no case of its own for recipes.
    QCOMPARE(modell->schreibvorgaenge, QVariantList{QVariant::fromValue<qint64>(schluessel)});
    // Shown chosen when it opens again.
    tabelle->edit(zelle);
    wahl = offener_editor<Zutatenwahl>(*tabelle);
    QVERIFY(wahl);
    QCOMPARE(wahl->currentText(), QStringLiteral("Sauce Hollandaise (Grundrezept, l)"));
}

void TestDelegaten::einheit_waehlen_data() {
    QTest::addColumn<QString>("vorher");
    QTest::addColumn<QString>("gewaehlt"); // the entry's text; empty: Escape
    QTest::addColumn<QVariantList>("geschrieben");

    QTest::addRow("a unit for the empty one") << ""
                                              << "g" << QVariantList{"g"};
    // The entry's text is only a label. Choosing it writes the empty unit, never the words "wie
    // Zutat (kg)".
    QTest::addRow("the empty one for a unit") << "Stück"
                                              << "wie Zutat (kg)" << QVariantList{QString()};
    QTest::addRow("another unit") << "g"
                                  << "kg" << QVariantList{"kg"};
    // Activating the entry already held counts as no change, the same rule the ingredient chooser
    // keeps.
    QTest::addRow("the same unit again") << "ml"
                                         << "ml" << QVariantList{};
    QTest::addRow("the empty one again") << ""
                                         << "wie Zutat (kg)" << QVariantList{};
    QTest::addRow("Escape") << "g"
                            << "" << QVariantList{};
}

void TestDelegaten::einheit_waehlen() {
    QFETCH(QString, vorher);
    QFETCH(QString, gewaehlt);
    QFETCH(QVariantList, geschrieben);
    // The role under which a cell supplies the label of its empty entry. It comes from the model
    // because the text names the unit of that line's ingredient, here kg.
    constexpr int leer = Qt::UserRole + 7;
    // Declared before the view, and so destroyed after it.
    Protokollmodell einheiten(1, 1);
    einheiten.setData(einheiten.index(0, 0), vorher);
    einheiten.setData(einheiten.index(0, 0), QStringLiteral("wie Zutat (kg)"), leer);
    einheiten.schreibvorgaenge.clear();
    QTableView ansicht;
    ansicht.setModel(&einheiten);
    ansicht.setItemDelegateForColumn(0, new Einheitendelegat(ZEILENEINHEITEN, leer, &ansicht));
    ansicht.show();
    QVERIFY(QTest::qWaitForWindowActive(&ansicht));
    const QModelIndex zelle = einheiten.index(0, 0);
    ansicht.edit(zelle);
    auto* wahl = offener_editor<QComboBox>(ansicht);
    QVERIFY(wahl);
    QStringList texte;
    for (int i = 0; i < wahl->count(); ++i)
        texte << wahl->itemText(i);
    // The empty entry under the label from the cell, then the six units of ZEILENEINHEITEN in
    // their given order.
    QCOMPARE(texte, (QStringList{"wie Zutat (kg)", "g", "kg", "ml", "l", "Stück", "Portion"}));
    // It opens on the unit the cell holds.
    QCOMPARE(wahl->currentData().toString(), vorher);
    if (gewaehlt.isEmpty()) {
        wahl->setFocus();
        // Index 2 is kg while the cell holds g, so a write on Escape would show up in the log.
        wahl->setCurrentIndex(2);
        QTest::keyClick(wahl, Qt::Key_Escape);
    } else {
        const int i = wahl->findText(gewaehlt);
        QVERIFY(i >= 0);
        wahl->setCurrentIndex(i);
        // As with the ingredient chooser, the index alone commits nothing; the signal stands for
        // the user's choice.
        emit wahl->activated(i);
    }
    abarbeiten();
    QCOMPARE(einheiten.schreibvorgaenge, geschrieben);
    // Chosen, the chooser closes.
    QVERIFY(!offener_editor<QComboBox>(ansicht));
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestDelegaten)
#include "test_delegaten.moc"
