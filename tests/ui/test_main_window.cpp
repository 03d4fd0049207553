/*
 * Runs a MainWindow against a test database and checks what a user would see of it. Navigation
 * buttons and the page stack `seiten` share one numbering: 0 for dish costing, 1 for ingredients,
 * 2 for receipts. The tests act through clicks, shortcuts, drops or direct page calls, then
 * compare the widgets, or the stores reading the same connection. Waiting for the window to be
 * exposed or active comes before steps that depend on it, since showing a window is finished in
 * the event loop.
 */
#include "gerichte_store.h"
#include "main.h"
#include "main_window.h"
#include "modelle/rezept_modell.h"
#include "modelle/zutaten_auswahl.h"
#include "modelle/zutaten_modell.h"
#include "pages/belege_page.h"
#include "pages/kalkulation_page.h"
#include "pages/zutaten_page.h"
#include "sicherung_dialog.h"
#include "test_support.h"
#include "zutaten_store.h"

#include "anweisung.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QUrl>
#include <sqlite3.h>

using namespace zelvo;

class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and before each data row, so no row sees what
    // another wrote. The tests count on the sample content: five ingredients and one dish,
    // Cheeseburger, with id 1.
    void init() { db = std::make_unique<test::TestDatenbank>(); }
    // The windows are locals of the test functions, so they are gone before the database they were
    // built on is dropped.
    void cleanup() { db.reset(); }

    void aufbau();
    void start_liest_jede_liste_einmal();
    void jede_anzeige_liest_die_seite_neu();
    void kleiner_bildschirm_rollt_nur_die_breite_seite();
    void genau_ein_knopf_bleibt_gedrueckt_data();
    void genau_ein_knopf_bleibt_gedrueckt();
    void qt_spricht_deutsch();
    void seiten_per_tastatur();
    void strg_n_legt_auf_der_seite_an_data();
    void strg_n_legt_auf_der_seite_an();
    void strg_o_waehlt_einen_beleg();
    void datei_auf_das_fenster_data();
    void datei_auf_das_fenster();
    void oeffnet_wo_es_war();
    void jeder_knopf_sagt_was_er_tut();
    void preisspalten_rechtsbuendig();

private:
    // Gives the checked state of the buttons in navigation order. Comparing the whole list catches
    // a second pressed button as well as a missing one.
    static QList<bool> gedrueckt(const MainWindow& w) {
        QList<bool> zustand;
        for (QPushButton* b : w.navigation)
            zustand << b->isChecked();
        return zustand;
    }

    std::unique_ptr<test::TestDatenbank> db;
};

void TestMainWindow::aufbau() {
    MainWindow w(db->con);
    QCOMPARE(w.windowTitle(), QStringLiteral("Zelvo – weiß, was dein Teller kostet"));
    // Read before any show(), so this is the size the window gives itself, not one a window
    // manager chose.
    QCOMPARE(w.size(), QSize(1040, 680));
    auto* sidebar = w.findChild<QWidget*>(QStringLiteral("sidebar"));
    QVERIFY(sidebar);
    // Minimum and maximum are the same, which fixes the sidebar's width whatever the window's
    // size.
    QCOMPARE(sidebar->minimumWidth(), 190);
    QCOMPARE(sidebar->maximumWidth(), 190);
    QCOMPARE(w.findChild<QLabel*>(QStringLiteral("brand"))->text(), QStringLiteral("Zelvo"));
    QCOMPARE(w.findChild<QLabel*>(QStringLiteral("brandsub"))->text(),
             QStringLiteral("Gastro-Kalkulation"));
    QCOMPARE(w.findChild<QLabel*>(QStringLiteral("foot"))->text(), QStringLiteral("v0.1 · lokal"));
    QStringList texte;
    for (QPushButton* b : w.navigation)
        texte << b->text();
    // The order matters as much as the texts: the other tests use one index for both the button
    // and its page.
    QCOMPARE(texte, (QStringList{"Kalkulation", "Zutaten", "Belege"}));
    QCOMPARE(w.seiten->count(), 3);
    QCOMPARE(w.seiten->currentIndex(), 0);
    QCOMPARE(gedrueckt(w), (QList<bool>{true, false, false}));

    // The logo from the source tree's assets, fitted into 58 x 58.
    const QLabel* logo = sidebar->findChildren<QLabel*>().first();
    // The logo is found as the first label among the sidebar's children, so a label put in ahead
    // of it would break this check.
    QVERIFY(!logo->pixmap().isNull());
    QVERIFY(logo->pixmap().width() <= 58 && logo->pixmap().height() <= 58);
    // One side has to reach 58 exactly, so the picture is scaled to the box and not just small
    // enough: 58 x 40 passes, 50 x 40 does not.
    QVERIFY(logo->pixmap().width() == 58 || logo->pixmap().height() == 58);
}

namespace {

// The statements the connection runs while it is watched, by their SQL text.
class Mitschrift {
public:
    // Starts listening at once and hands SQLite the address of this object, so the object has to
    // stay where it is for as long as it listens. A connection has one trace callback; a second
    // Mitschrift on the same connection would replace the first.
    explicit Mitschrift(zelvo::Verbindung& con)
        : handle(zelvo::test::datei(con).getHandle()) {
        sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, &Mitschrift::notiere, this);
    }
    // An empty mask and a null callback end the trace. Without this, SQLite would call into a
    // destroyed object at the next statement.
    ~Mitschrift() { sqlite3_trace_v2(handle, 0, nullptr, nullptr); }

    // Counts the runs whose text contains the part. A statement run twice counts twice, but one
    // that contains the part twice counts once.
    int wie_oft(const QString& teil) const {
        int n = 0;
        for (const QString& sql : anweisungen)
            n += sql.contains(teil) ? 1 : 0;
        return n;
    }

private:
    // Static because SQLite takes a plain function; the object comes back through the context
    // pointer. For SQLITE_TRACE_STMT the third argument is the prepared statement, and sqlite3_sql
    // gives its text with the placeholders still in it, so a match does not depend on bound
    // values.
    static int notiere(unsigned, void* selbst, void* anweisung, void*) {
        static_cast<Mitschrift*>(selbst)->anweisungen
            << QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(anweisung)));
        return 0;
    }

    sqlite3* handle;
    QStringList anweisungen;
};

} // namespace

void TestMainWindow::start_liest_jede_liste_einmal() {
    // Made before the window, so the statements of its constructor are recorded as well.
    const Mitschrift mitschrift(db->con);
    MainWindow w(db->con);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The list of dishes once; the ingredients page not at all until it is shown.
    QCOMPARE(mitschrift.wie_oft(QStringLiteral("FROM gericht g ORDER BY g.name")), 1);
    auto* zutaten = qobject_cast<ZutatenPage*>(w.seiten->widget(1));
    QCOMPARE(zutaten->modell->rowCount(), 0);
    // The window's shared list of ingredients holds them all from the start.
    QVERIFY(w.zutaten_auswahl());
    QCOMPARE(w.zutaten_auswahl()->rowCount(), 5);
}

void TestMainWindow::jede_anzeige_liest_die_seite_neu() {
    MainWindow w(db->con);
    w.show();
    auto* kalkulation = qobject_cast<KalkulationPage*>(w.seiten->widget(0));
    auto* zutaten = qobject_cast<ZutatenPage*>(w.seiten->widget(1));
    QVERIFY(kalkulation && zutaten);
    QCOMPARE(kalkulation->titel->text(), QStringLiteral("Cheeseburger"));
    QCOMPARE(kalkulation->k_wareneinsatz->v->text(), QStringLiteral("2,37 €"));

    // Changes made behind a page's back show the next time it is shown.
    zelvo::fuehre_aus(db->con, "INSERT INTO gericht(name, verkaufspreis) VALUES ('Pasta', 9.5)");
    // The costing page is already the one on show. A click on its button still has to read it
    // again, or the new dish would not appear.
    QTest::mouseClick(w.navigation[0], Qt::LeftButton);
    QCOMPARE(kalkulation->liste->model()->rowCount(), 2);
    // Row 1 is Pasta, as the dishes are sorted by name after Cheeseburger.
    kalkulation->liste->setCurrentIndex(kalkulation->liste->model()->index(1, 0));
    QCOMPARE(kalkulation->titel->text(), QStringLiteral("Pasta"));

    zelvo::fuehre_aus(db->con, "INSERT INTO zutat(name) VALUES ('Basilikum')");
    QTest::mouseClick(w.navigation[1], Qt::LeftButton);
    // Five sample ingredients and the new one; Basilikum comes first in the order of names.
    QCOMPARE(zutaten->modell->rowCount(), 6);
    QCOMPARE(zutaten->modell->index(0, 0).data().toString(), QStringLiteral("Basilikum"));

    // Back on the dish costing page: the first dish again, costed at the current prices.
    zelvo::fuehre_aus(db->con, "UPDATE zutat SET preis_pro_einheit = 10 WHERE name = 'Rinderhack'");
    // Only one price changes in the database, so the cost moving from 2,37 to 2,57 shows that it
    // was worked out again and not kept from the first showing.
    QTest::mouseClick(w.navigation[0], Qt::LeftButton);
    QCOMPARE(kalkulation->titel->text(), QStringLiteral("Cheeseburger"));
    QCOMPARE(kalkulation->k_wareneinsatz->v->text(), QStringLiteral("2,57 €"));
}

void TestMainWindow::kleiner_bildschirm_rollt_nur_die_breite_seite() {
    MainWindow w(db->con);
    w.resize(800, 600);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The wide page must not push the window open. If it grew to the page's minimum width, there
    // would be nothing to scroll.
    QCOMPARE(w.width(), 800);
    auto* bereich = w.findChild<QScrollArea*>();
    QVERIFY(bereich);
    // The dish costing page needs more width than 800 px leave, so it scrolls ...
    QTRY_VERIFY(bereich->horizontalScrollBar()->isVisible());
    // ... while the ingredients page fits and must not inherit that minimum.
    w.zeige_seite(1);
    // The macro polls while events run, because the scroll bar goes only once the layout has
    // settled after the change of page.
    QTRY_VERIFY(!bereich->horizontalScrollBar()->isVisible());
    // And back again: the minimum follows the page on show each time, not just on the first
    // change.
    w.zeige_seite(0);
    QTRY_VERIFY(bereich->horizontalScrollBar()->isVisible());
}

// The page expected is that of the last click; for {2, 0} that is page 0.
void TestMainWindow::genau_ein_knopf_bleibt_gedrueckt_data() {
    QTest::addColumn<QList<int>>("klicks");
    QTest::addColumn<int>("seite");
    QTest::addRow("to ingredients") << QList<int>{1} << 1;
    QTest::addRow("to receipts and back") << QList<int>{2, 0} << 0;
    QTest::addRow("click on the page shown") << QList<int>{0} << 0;
    QTest::addRow("twice on ingredients") << QList<int>{1, 1} << 1;
}

void TestMainWindow::genau_ein_knopf_bleibt_gedrueckt() {
    QFETCH(QList<int>, klicks);
    QFETCH(int, seite);
    MainWindow w(db->con);
    w.show();
    // The rows with a click on the page already shown matter most: a checkable button on its own
    // would pop up again at the second click and leave none pressed.
    for (int k : klicks)
        QTest::mouseClick(w.navigation[k], Qt::LeftButton);
    QCOMPARE(w.seiten->currentIndex(), seite);
    QList<bool> erwartet{false, false, false};
    erwartet[seite] = true;
    QCOMPARE(gedrueckt(w), erwartet);
}

void TestMainWindow::seiten_per_tastatur() {
    MainWindow w(db->con);
    w.show();
    // Active, not merely exposed: Qt fires a window's shortcuts only while that window is active.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // Counts down because the window opens on page 0. Starting there would pass even if the
    // shortcut did nothing.
    for (const int seite : {2, 1, 0}) {
        // The keys count from one and the pages from zero: page 2 gives Key_1 + 2, which is
        // Ctrl+3.
        QTest::keyClick(&w, static_cast<Qt::Key>(Qt::Key_1 + seite), Qt::ControlModifier);
        QCOMPARE(w.seiten->currentIndex(), seite);
        QVERIFY(w.navigation[seite]->isChecked());
    }
}

void TestMainWindow::qt_spricht_deutsch() {
    // Qt's own buttons and dialogs ("Cancel", "Look in", "File name") in German, whatever
    // language the system has.
    QVERIFY(lade_deutsche_qt_texte());
    // Without a matching translation, translate() gives back its source text, so a missing
    // catalogue shows up here as "Cancel".
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
    QCOMPARE(QCoreApplication::translate("QFileDialog", "File &name:"),
             QStringLiteral("Datei&name:"));
}

// Each row names the page shown and how many dishes and ingredients Ctrl+N should add there. On
// the receipts page it adds neither.
void TestMainWindow::strg_n_legt_auf_der_seite_an_data() {
    QTest::addColumn<int>("seite");
    QTest::addColumn<int>("gerichte_dazu");
    QTest::addColumn<int>("zutaten_dazu");
    QTest::addRow("Kalkulation: ein Gericht") << 0 << 1 << 0;
    QTest::addRow("Zutaten: eine Zutat") << 1 << 0 << 1;
    QTest::addRow("Belege: nichts") << 2 << 0 << 0;
}

void TestMainWindow::strg_n_legt_auf_der_seite_an() {
    QFETCH(int, seite);
    QFETCH(int, gerichte_dazu);
    QFETCH(int, zutaten_dazu);
    // Both counts are read afresh from the database at each call, so they tell what was stored and
    // not what a page displays.
    const auto gerichte = [&] { return int(GerichteStore(db->con).alle().size()); };
    const auto zutaten = [&] { return int(ZutatenStore(db->con).alle().size()); };
    const int gerichte_vorher = gerichte();
    const int zutaten_vorher = zutaten();
    MainWindow w(db->con);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.zeige_seite(seite);
    QTest::keyClick(&w, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(gerichte(), gerichte_vorher + gerichte_dazu);
    QCOMPARE(zutaten(), zutaten_vorher + zutaten_dazu);
    // Adding something does not lead away from the page.
    QCOMPARE(w.seiten->currentIndex(), seite);
    // On the costing page the new dish is also opened, under the name it is first given.
    if (seite == 0)
        QCOMPARE(qobject_cast<KalkulationPage*>(w.seiten->widget(0))->titel->text(),
                 QStringLiteral("Neues Gericht"));
}

void TestMainWindow::strg_o_waehlt_einen_beleg() {
    MainWindow w(db->con);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    auto* belege = qobject_cast<BelegePage*>(w.seiten->widget(2));
    int gefragt = 0;
    // Takes the place of the file chooser, so no dialog waits for a user. It counts how often it
    // is asked and hands back no path.
    belege->waehle_datei = [&] {
        ++gefragt;
        return QString();
    };
    // Pressed while the costing page is on show, so the shortcut has to bring up the receipts page
    // itself.
    QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(gefragt, 1);
    QCOMPARE(w.seiten->currentIndex(), 2);
    QVERIFY(w.navigation[2]->isChecked());
}

// `gelesen` says whether the window should take the file. It goes by the ending in either case, as
// .XML shows; a refused file leaves the page as it was.
void TestMainWindow::datei_auf_das_fenster_data() {
    QTest::addColumn<int>("seite");
    QTest::addColumn<QString>("datei");
    QTest::addColumn<bool>("gelesen");
    QTest::addRow("Belege gezeigt, eine PDF") << 2 << QStringLiteral("/beleg/rechnung.pdf") << true;
    QTest::addRow("Belege gezeigt, eine E-Rechnung")
        << 2 << QStringLiteral("/beleg/rechnung.XML") << true;
    QTest::addRow("Belege gezeigt, keine Rechnung")
        << 2 << QStringLiteral("/beleg/notiz.txt") << false;
    // From another page: the receipts page is shown for it and reads it.
    QTest::addRow("Kalkulation gezeigt") << 0 << QStringLiteral("/beleg/rechnung.pdf") << true;
    QTest::addRow("Zutaten gezeigt, eine E-Rechnung")
        << 1 << QStringLiteral("/beleg/rechnung.xml") << true;
    QTest::addRow("Zutaten gezeigt, keine Rechnung")
        << 1 << QStringLiteral("/beleg/notiz.txt") << false;
}

void TestMainWindow::datei_auf_das_fenster() {
    // Onto the window itself, as from the sidebar, where no widget takes drops of its own.
    QFETCH(int, seite);
    QFETCH(QString, datei);
    QFETCH(bool, gelesen);
    MainWindow w(db->con);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.zeige_seite(seite);
    auto* belege = qobject_cast<BelegePage*>(w.seiten->widget(2));
    // The drag events keep only a pointer to this data, so it has to outlive both of them.
    QMimeData daten;
    daten.setUrls({QUrl::fromLocalFile(datei)});
    QDragEnterEvent hinein(QPoint(20, 300), Qt::CopyAction, &daten, Qt::LeftButton, Qt::NoModifier);
    // Starts the event off as refused, so an accepted state afterwards can only come from its
    // handling.
    hinein.ignore();
    QApplication::sendEvent(&w, &hinein);
    QCOMPARE(hinein.isAccepted(), gelesen);
    // Sent even where the drag was refused, which Qt would not do in a real drag. The drop handler
    // therefore has to check the file for itself.
    QDropEvent fallen(QPointF(20, 300), Qt::CopyAction, &daten, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &fallen);
    // Looked at right after the event, with no event loop in between, so a reading that has begun
    // is still there to be seen.
    QCOMPARE(bool(belege->lesung), gelesen);
    QCOMPARE(w.seiten->currentIndex(), gelesen ? 2 : seite);
    QVERIFY(w.navigation[w.seiten->currentIndex()]->isChecked());
    if (belege->lesung) {
        QCOMPARE(belege->lesung->pfad, datei);
        // Ends the reading before the window it belongs to goes away.
        belege->lesen_abbrechen();
    }
}

void TestMainWindow::oeffnet_wo_es_war() {
    const qint64 zweites = GerichteStore(db->con).anlegen(QStringLiteral("Zwiebelkuchen"));
    {
        // The first window lives in a block of its own, so it is closed and destroyed before the
        // next one is built and has to recall its state.
        MainWindow w(db->con);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // A first start opens on the dishes, on the first of them.
        QCOMPARE(w.seiten->currentIndex(), 0);
        auto* kalkulation = qobject_cast<KalkulationPage*>(w.seiten->widget(0));
        QCOMPARE(kalkulation->gericht_id, std::optional<qint64>(1));
        // Dish and page are both moved away from what a first start shows, so neither can match by
        // chance later.
        kalkulation->zeige_gericht(zweites);
        w.zeige_seite(1);
        w.close();
    }
    MainWindow w(db->con);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.seiten->currentIndex(), 1);
    QVERIFY(w.navigation[1]->isChecked());
    auto* kalkulation = qobject_cast<KalkulationPage*>(w.seiten->widget(0));
    // The dish is remembered although the window opens on the ingredients page.
    QCOMPARE(kalkulation->gericht_id, std::optional<qint64>(zweites));
    QCOMPARE(kalkulation->titel->text(), QStringLiteral("Zwiebelkuchen"));
    // A dish removed since opens on the first one.
    w.close();
    // The remembered id now points to no dish.
    GerichteStore(db->con).entfernen(zweites);
    MainWindow danach(db->con);
    QCOMPARE(qobject_cast<KalkulationPage*>(danach.seiten->widget(0))->gericht_id,
             std::optional<qint64>(1));
    // Forgets page and dish, so that later tests get the first start they expect.
    QSettings().clear();
}

void TestMainWindow::jeder_knopf_sagt_was_er_tut() {
    // Every button of every page, the hidden ones too, and those of a table's rows.
    MainWindow w(db->con);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Gives the receipts page a line of text, so that its table has a row with buttons to look at.
    qobject_cast<BelegePage*>(w.seiten->widget(2))->text_gelesen(QStringLiteral("Salat 1 kg 4,00"));
    QStringList ohne;
    for (int seite = 0; seite < 3; ++seite) {
        w.zeige_seite(seite);
        QCoreApplication::processEvents();
        // Goes through the whole window and not just the page shown; showing each page in turn
        // brings in buttons that are made only then.
        for (const QPushButton* knopf : w.findChildren<QPushButton*>())
            if (knopf->toolTip().isEmpty())
                ohne << knopf->text();
    }
    // A window of its own, built here but not shown, so its buttons need a separate pass.
    SicherungDialog sicherungen(db->con, &w);
    for (const QPushButton* knopf : sicherungen.findChildren<QPushButton*>())
        if (knopf->toolTip().isEmpty())
            ohne << knopf->text();
    // The same button is found again on each round of the page loop. One without a text adds an
    // empty entry, which still fails the comparison.
    ohne.removeDuplicates();
    QCOMPARE(ohne, QStringList());
}

void TestMainWindow::preisspalten_rechtsbuendig() {
    MainWindow w(db->con);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Tests the one bit, so right alignment joined with a vertical one passes too.
    const auto rechts = [](Qt::Alignment a) { return bool(a & Qt::AlignRight); };

    auto* kalkulation = qobject_cast<KalkulationPage*>(w.seiten->widget(0));
    // Guards the loop: with no rows, index(0, ...) would be invalid and have no alignment to give.
    QVERIFY(kalkulation->rezeptmodell->rowCount() > 0);
    for (const int spalte : {RezeptModell::Menge, RezeptModell::Preis, RezeptModell::Kosten})
        QVERIFY2(
            rechts(Qt::Alignment(
                kalkulation->rezeptmodell->index(0, spalte).data(Qt::TextAlignmentRole).toInt())),
            qPrintable(QString::number(spalte)));

    w.zeige_seite(1);
    auto* zutaten = qobject_cast<ZutatenPage*>(w.seiten->widget(1));
    const QModelIndex preis = zutaten->tabelle->model()->index(0, 2);
    // Taken out as a Qt::Alignment here, while the other tables' values are read as a number.
    QVERIFY(rechts(preis.data(Qt::TextAlignmentRole).value<Qt::Alignment>()));

    w.zeige_seite(2);
    auto* belege = qobject_cast<BelegePage*>(w.seiten->widget(2));
    // One receipt line has to fill both tables checked below, the receipt itself and `auswirkung`.
    belege->text_gelesen(QStringLiteral("Cheddar 2 kg 30,00"));
    const auto ausrichtung = [](const QAbstractItemModel* modell, int spalte) {
        return Qt::Alignment(modell->index(0, spalte).data(Qt::TextAlignmentRole).toInt());
    };
    // The column number goes along as the message, so a failure tells which column it was.
    for (const int spalte : {2, 5})
        QVERIFY2(rechts(ausrichtung(belege->tabelle->model(), spalte)),
                 qPrintable(QString::number(spalte)));
    QVERIFY(belege->auswirkung->model()->rowCount() > 0);
    for (const int spalte : {1, 2, 3})
        QVERIFY2(rechts(ausrichtung(belege->auswirkung->model(), spalte)),
                 qPrintable(QString::number(spalte)));
}

// Widgets need a QApplication, which this main creates. The moc file is included because the
// Q_OBJECT class lives in this source file.
QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
