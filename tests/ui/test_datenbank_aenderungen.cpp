// What another workstation changed reaches the window's pages as the watch tells it, and
// never overwrites an edit in progress: an open editor, a field being typed in, a dialog.
// The other workstation is a second connection to the same file; the watch, which a file
// never tells, is stood in for by the window's slot it is connected to.

#include "db.h"
#include "gerichte_store.h"
#include "main_window.h"
#include "modelle/rezept_modell.h"
#include "modelle/zutaten_auswahl.h"
#include "modelle/zutaten_modell.h"
#include "pages/kalkulation_page.h"
#include "pages/zutaten_page.h"
#include "test_support.h"
#include "zutaten_store.h"

#include <QApplication>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace zelvo;

namespace {

enum Seitenwahl { KalkulationsSeite = 0, ZutatenSeite = 1 };

// What holds an edit open while the change comes in.
enum Bearbeitung {
    Nichts,
    OffenerEditor, // a cell's editor in the page's table
    GetippterName, // the dish's name typed in and not yet left
    OffenerDialog, // a dialog over the window
};

qint64 id_von(Verbindung& con, const QString& name) {
    for (const Zutat& z : ZutatenStore(con).alle())
        if (z.name == name)
            return z.id;
    return 0;
}

} // namespace

class TestDatenbankAenderungen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QCoreApplication::setOrganizationName(QStringLiteral("Morvalden"));
        QCoreApplication::setApplicationName(QStringLiteral("Zelvo"));
    }
    void init() {
        QSettings().clear();
        db = std::make_unique<test::TestDatenbank>();
        andere.emplace(zelvo::connect(db->pfad()));
    }
    void cleanup() {
        andere.reset();
        db.reset();
    }

    void preis_eines_anderen_arbeitsplatzes_data();
    void preis_eines_anderen_arbeitsplatzes();
    void gericht_bleibt_gezeigt();
    void fremde_tabelle_liest_nichts();
    void tabelle_bleibt_stehen();

private:
    std::unique_ptr<test::TestDatenbank> db;
    // The other workstation.
    std::optional<Verbindung> andere;
};

void TestDatenbankAenderungen::preis_eines_anderen_arbeitsplatzes_data() {
    QTest::addColumn<int>("seite");
    QTest::addColumn<int>("bearbeitung");
    QTest::addRow("ingredients page") << int(ZutatenSeite) << int(Nichts);
    QTest::addRow("ingredients page, a cell being edited")
        << int(ZutatenSeite) << int(OffenerEditor);
    QTest::addRow("ingredients page under a dialog") << int(ZutatenSeite) << int(OffenerDialog);
    QTest::addRow("dish costing") << int(KalkulationsSeite) << int(Nichts);
    QTest::addRow("dish costing, a recipe line being edited")
        << int(KalkulationsSeite) << int(OffenerEditor);
    QTest::addRow("dish costing, its name being typed")
        << int(KalkulationsSeite) << int(GetippterName);
}

void TestDatenbankAenderungen::preis_eines_anderen_arbeitsplatzes() {
    QFETCH(int, seite);
    QFETCH(int, bearbeitung);
    MainWindow fenster(db->con);
    fenster.show();
    fenster.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&fenster));
    fenster.zeige_seite(seite);
    auto* zutaten = qobject_cast<ZutatenPage*>(fenster.seiten->widget(ZutatenSeite));
    auto* kalkulation = qobject_cast<KalkulationPage*>(fenster.seiten->widget(KalkulationsSeite));
    const qint64 salat = id_von(db->con, QStringLiteral("Salat"));

    // What the page shows of Salat's price.
    const auto gezeigt = [&]() -> double {
        if (seite == ZutatenSeite) {
            const std::optional<int> zeile = zutaten->modell->zeile_von(salat);
            return zutaten->modell->index(*zeile, ZutatenModell::Preis)
                .data(Qt::EditRole)
                .toDouble();
        }
        return kalkulation->rezeptmodell->wareneinsatz();
    };
    const double vorher = gezeigt();

    // The edit the change comes into.
    QDialog dialog(&fenster);
    QTableView* tabelle = seite == ZutatenSeite ? zutaten->tabelle : kalkulation->rezept;
    const QString name_vorher = kalkulation->titel->text();
    switch (bearbeitung) {
    case OffenerEditor: {
        // The first row's ingredient's name, or its recipe line's quantity.
        const QModelIndex zelle = tabelle->model()->index(
            0, seite == ZutatenSeite ? int(ZutatenModell::Name) : int(RezeptModell::Menge));
        tabelle->setCurrentIndex(zelle);
        // The recipe opens a line's editor as the line becomes current.
        if (!hat_offenen_editor(*tabelle))
            tabelle->edit(zelle);
        QTRY_VERIFY(QApplication::focusWidget() &&
                    tabelle->viewport()->isAncestorOf(QApplication::focusWidget()));
        QVERIFY(hat_offenen_editor(*tabelle));
        break;
    }
    case GetippterName:
        kalkulation->titel->setFocus();
        QTRY_VERIFY(kalkulation->titel->hasFocus());
        QTest::keyClicks(kalkulation->titel, QStringLiteral(" XL"));
        break;
    case OffenerDialog:
        dialog.setModal(true);
        dialog.show();
        QTRY_COMPARE(QApplication::activeModalWidget(), &dialog);
        break;
    }

    // Another workstation takes over a new price for Salat.
    QVERIFY(ZutatenStore(*andere).setze_preis(salat, 5.0));
    fenster.fremde_aenderungen({QStringLiteral("zutat"), QStringLiteral("preis_historie")});

    if (bearbeitung == Nichts) {
        QVERIFY(gezeigt() != vorher);
        if (seite == ZutatenSeite)
            QCOMPARE(gezeigt(), 5.0);
        return;
    }
    // Held back while the edit is open, however long the watch is waited for.
    QTest::qWait(600);
    QCOMPARE(gezeigt(), vorher);
    switch (bearbeitung) {
    case OffenerEditor:
        QVERIFY(QApplication::focusWidget() &&
                tabelle->viewport()->isAncestorOf(QApplication::focusWidget()));
        // Escape drops the edit; the change is read once it has closed.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!hat_offenen_editor(*tabelle));
        break;
    case GetippterName:
        QCOMPARE(kalkulation->titel->text(), name_vorher + QStringLiteral(" XL"));
        // Leaving the field writes the name; what was typed stays.
        QTest::keyClick(kalkulation->titel, Qt::Key_Tab);
        break;
    case OffenerDialog:
        dialog.reject();
        break;
    }
    QTRY_VERIFY(gezeigt() != vorher);
    if (seite == ZutatenSeite)
        QCOMPARE(gezeigt(), 5.0);
    if (bearbeitung == GetippterName) {
        QCOMPARE(kalkulation->titel->text(), name_vorher + QStringLiteral(" XL"));
        QCOMPARE(GerichteStore(*andere).kopf(*kalkulation->gericht_id)->name,
                 name_vorher + QStringLiteral(" XL"));
    }
}

void TestDatenbankAenderungen::gericht_bleibt_gezeigt() {
    // A second dish, which comes before the cheeseburger in the list.
    GerichteStore store(db->con);
    const qint64 apfelstrudel = store.anlegen(QStringLiteral("Apfelstrudel"), 7.5);
    MainWindow fenster(db->con);
    fenster.show();
    fenster.zeige_seite(KalkulationsSeite);
    auto* kalkulation = qobject_cast<KalkulationPage*>(fenster.seiten->widget(KalkulationsSeite));
    qint64 burger = 0;
    for (const GerichtKopf& kopf : store.alle())
        if (kopf.name == QStringLiteral("Cheeseburger"))
            burger = kopf.id;
    kalkulation->zeige_gericht(burger);
    QCOMPARE(kalkulation->gericht_id, std::optional<qint64>(burger));
    const double vorher = kalkulation->rezeptmodell->wareneinsatz();

    // The other workstation renames the dish and raises the price of its meat.
    GerichteStore(*andere).setze_name(burger, QStringLiteral("Cheeseburger Classic"));
    QVERIFY(ZutatenStore(*andere).setze_preis(id_von(*andere, QStringLiteral("Rinderhack")), 12.0));
    fenster.fremde_aenderungen({QStringLiteral("gericht"), QStringLiteral("zutat")});
    QCOMPARE(kalkulation->gericht_id, std::optional<qint64>(burger));
    QCOMPARE(kalkulation->titel->text(), QStringLiteral("Cheeseburger Classic"));
    QVERIFY(kalkulation->rezeptmodell->wareneinsatz() > vorher);

    // Gone on the other workstation: the page shows what is there.
    GerichteStore(*andere).entfernen(burger);
    fenster.fremde_aenderungen({QStringLiteral("gericht"), QStringLiteral("rezeptzeile")});
    QCOMPARE(kalkulation->gericht_id, std::optional<qint64>(apfelstrudel));
}

void TestDatenbankAenderungen::fremde_tabelle_liest_nichts() {
    MainWindow fenster(db->con);
    fenster.zeige_seite(ZutatenSeite);
    auto* zutaten = qobject_cast<ZutatenPage*>(fenster.seiten->widget(ZutatenSeite));
    QSignalSpy gelesen(zutaten->modell, &QAbstractItemModel::modelReset);
    QSignalSpy auswahl(fenster.zutaten_auswahl(), &QAbstractItemModel::modelReset);
    // A kept document's record shows on none of the pages.
    fenster.fremde_aenderungen({QStringLiteral("archivbeleg")});
    QCOMPARE(gelesen.count(), 0);
    QCOMPARE(auswahl.count(), 0);
    // A dish's change does not concern the ingredients shown, nor the choosers' list.
    fenster.fremde_aenderungen({QStringLiteral("gericht")});
    QCOMPARE(gelesen.count(), 0);
    QCOMPARE(auswahl.count(), 0);
    fenster.fremde_aenderungen({QStringLiteral("zutat")});
    QCOMPARE(gelesen.count(), 1);
    QCOMPARE(auswahl.count(), 1);
}

void TestDatenbankAenderungen::tabelle_bleibt_stehen() {
    ZutatenStore zutaten(db->con);
    for (int i = 0; i < 80; ++i)
        zutaten.anlegen(QStringLiteral("Zutat %1").arg(i, 2, 10, QLatin1Char('0')),
                        QStringLiteral("kg"), 1.0 + i);
    MainWindow fenster(db->con);
    fenster.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fenster));
    fenster.zeige_seite(ZutatenSeite);
    auto* seite = qobject_cast<ZutatenPage*>(fenster.seiten->widget(ZutatenSeite));
    QScrollBar* leiste = seite->tabelle->verticalScrollBar();
    QTRY_VERIFY2(leiste->maximum() > 20, qPrintable(QString::number(leiste->maximum())));
    // The cook has a row current at the top and has scrolled on, away from it.
    seite->tabelle->setCurrentIndex(seite->tabelle->model()->index(0, ZutatenModell::Name));
    leiste->setValue(leiste->maximum() / 2);
    const int stelle = leiste->value();

    QVERIFY(ZutatenStore(*andere).setze_preis(id_von(*andere, QStringLiteral("Salat")), 9.0));
    fenster.fremde_aenderungen({QStringLiteral("zutat")});
    QCOMPARE(leiste->value(), stelle);
    QCOMPARE(seite->tabelle->currentIndex().row(), 0);
}

QTEST_MAIN(TestDatenbankAenderungen)
#include "test_datenbank_aenderungen.moc"
