// The window and the commands on a real server, the test run's own: a price another window
// writes shows in this one through the server's notice, the kitchen moved into an empty
// database and refused for one that is not, and a server's dump.

#include "datenbank_dialog.h"
#include "db.h"
#include "main_window.h"
#include "modelle/zutaten_auswahl.h"
#include "modelle/zutaten_modell.h"
#include "pages/zutaten_page.h"
#include "sicherung.h"
#include "sicherung_dialog.h"
#include "test_support.h"
#include "testserver.h"
#include "zutaten_store.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace zelvo;

namespace {

constexpr int ZUTATEN_SEITE = 1;

using Lauf = test::Programmlauf;

// The built program, with a HOME of its own and no display.
Lauf laufe(const QString& home, const QStringList& argumente) {
    return test::laufe_programm(QStringLiteral(ZELVO_PROGRAMM), home, argumente);
}

} // namespace

class TestDatenbankServer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QCoreApplication::setOrganizationName(QStringLiteral("Morvalden"));
        QCoreApplication::setApplicationName(QStringLiteral("Zelvo"));
        if (test::testserver_url().isEmpty())
            QSKIP("no test server for this run (ZELVO_TEST_POSTGRESQL)");
    }
    void init() {
        QSettings().clear();
        datenbank = std::make_unique<test::Testserverdatenbank>();
        ziel = *lies_serveradresse(datenbank->url());
        // The test server listens on loopback only, without a certificate.
        ziel.tls = QStringLiteral("disable");
    }
    void cleanup() { datenbank.reset(); }

    void preis_aus_dem_anderen_fenster_data();
    void preis_aus_dem_anderen_fenster();
    void kueche_in_die_leere_datenbank();
    void abzug_und_sicherungen_auf_dem_server();
    void befehle_auf_dem_server();

private:
    std::unique_ptr<test::Testserverdatenbank> datenbank;
    Serverziel ziel;
};

void TestDatenbankServer::preis_aus_dem_anderen_fenster_data() {
    QTest::addColumn<bool>("editor_offen");
    // The notice arrives while this window reads, and comes in with its answer.
    QTest::addColumn<bool>("liest_gerade");
    QTest::addRow("nothing being edited") << false << false;
    QTest::addRow("a cell being edited") << true << false;
    QTest::addRow("told while reading") << false << true;
}

void TestDatenbankServer::preis_aus_dem_anderen_fenster() {
    QFETCH(bool, editor_offen);
    QFETCH(bool, liest_gerade);
    Datenbankverbindung hier(ziel, QString());
    Datenbankverbindung dort(ziel, QString());
    const qint64 salat =
        ZutatenStore(dort.con()).anlegen(QStringLiteral("Salat"), QStringLiteral("kg"), 3.8);
    MainWindow fenster(hier.con(), Serverzugang{ziel, QString()});
    fenster.show();
    fenster.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&fenster));
    fenster.zeige_seite(ZUTATEN_SEITE);
    auto* seite = qobject_cast<ZutatenPage*>(fenster.seiten->widget(ZUTATEN_SEITE));
    const auto gezeigt = [&] {
        const std::optional<int> zeile = seite->modell->zeile_von(salat);
        return zeile ? seite->modell->index(*zeile, ZutatenModell::Preis)
                           .data(Qt::EditRole)
                           .toDouble()
                     : -1.0;
    };
    QCOMPARE(gezeigt(), 3.8);
    if (editor_offen) {
        const QModelIndex name = seite->tabelle->model()->index(0, ZutatenModell::Name);
        seite->tabelle->setCurrentIndex(name);
        seite->tabelle->edit(name);
        QVERIFY(hat_offenen_editor(*seite->tabelle));
    }

    // The other window takes over a new price, and makes an ingredient.
    QVERIFY(ZutatenStore(dort.con()).setze_preis(salat, 5.2));
    ZutatenStore(dort.con()).anlegen(QStringLiteral("Gurken"), QStringLiteral("Stück"), 0.5);
    if (liest_gerade) {
        // Time for the notices to reach this connection's socket, and a read that takes them
        // off it, before the window's event loop sees the socket.
        QThread::msleep(300);
        QCOMPARE(ZutatenStore(hier.con()).alle().size(), std::size_t(2));
    }
    if (editor_offen) {
        QTest::qWait(800);
        QCOMPARE(gezeigt(), 3.8);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    }
    // The server's notice, no one asking; how soon is the watch's and the window's timers' (a
    // quarter of a second while an edit holds it back, a second at most for a notice read off
    // the socket with an answer), not a figure to assert here.
    QTRY_COMPARE(gezeigt(), 5.2);
    QTRY_COMPARE(fenster.zutaten_auswahl()->rowCount(), 2);
}

void TestDatenbankServer::kueche_in_die_leere_datenbank() {
    test::TestDatenbank datei;
    DatenbankDialog dialog(std::nullopt, &datei.con, datei.pfad());
    dialog.zeige(Datenbankangaben::aus(ziel));

    dialog.pruefen();
    QCOMPARE(dialog.meldung(),
             QStringLiteral("Verbunden mit %1. Die Datenbank dort ist leer: die Küche kann "
                            "übertragen werden.")
                 .arg(ziel.anzeige()));

    test::beantworte_dialog([&] { dialog.uebertragen(); }, QMessageBox::Yes);
    QCOMPARE(dialog.meldung(),
             QStringLiteral("Übertragen nach %1: 5 Zutaten, 1 Gerichte und Grundrezepte, "
                            "4 Rezeptzeilen, 0 Rezeptzeilen mit Grundrezept, 5 Preiseinträge, "
                            "0 Zuordnungen, 0 Belege, 0 Übernahmen, 0 Belegpositionen, "
                            "0 übernommene Preise, 0 Lieferantenkennungen. Mit „Speichern“ "
                            "arbeitet Zelvo ab dem nächsten Start auf dem Server.")
                 .arg(ziel.anzeige()));
    dialog.pruefen();
    QCOMPARE(dialog.meldung(),
             QStringLiteral("Verbunden mit %1. Dort stehen 5 Zutaten und 1 Gerichte und "
                            "Grundrezepte.")
                 .arg(ziel.anzeige()));

    // A second time the database is no longer empty: refused with the store's reason.
    test::beantworte_dialog([&] { dialog.uebertragen(); }, QMessageBox::Yes);
    QVERIFY2(dialog.meldung().startsWith(QStringLiteral("Nicht übertragen: ")),
             qPrintable(dialog.meldung()));
    QVERIFY2(dialog.meldung().contains(QStringLiteral("nicht leer")), qPrintable(dialog.meldung()));
    Datenbankverbindung server(ziel, QString());
    QCOMPARE(ZutatenStore(server.con()).alle().size(), std::size_t(5));
}

void TestDatenbankServer::abzug_und_sicherungen_auf_dem_server() {
    Datenbankverbindung server(ziel, QString());
    ZutatenStore(server.con()).anlegen(QStringLiteral("Safran"), QStringLiteral("kg"), 9000);
    MainWindow fenster(server.con(), Serverzugang{ziel, QString()});
    QCOMPARE(fenster.findChild<QLabel*>(QStringLiteral("foot"))->text(),
             QStringLiteral("v0.1 · Server"));
    // "Sicherungen…" speaks of the server's backups, not the file's snapshots.
    const test::GesehenerDialog gesehen =
        test::beantworte_dialog([&] { fenster.zeige_sicherungen(); });
    QCOMPARE(gesehen.titel, QStringLiteral("Sicherungen"));
    if (!kann_serverabzug())
        QSKIP("pg_dump is not installed here");

    const QTemporaryDir ordner;
    const QString pfad = ordner.filePath(QStringLiteral("abzug.sql"));
    ServersicherungDialog dialog(ziel, QString());
    dialog.waehle_ziel = [&] { return pfad; };
    bool geschrieben = false;
    const test::GesehenerDialog box =
        test::beantworte_dialog([&] { geschrieben = dialog.schreibe_abzug(); });
    QVERIFY2(geschrieben, qPrintable(box.text));
    QCOMPARE(box.icon, QMessageBox::Information);
    QFile abzug(pfad);
    QVERIFY(abzug.open(QIODevice::ReadOnly));
    const QByteArray inhalt = abzug.readAll();
    QVERIFY(inhalt.contains("CREATE TABLE"));
    QVERIFY(inhalt.contains("Safran"));
}

void TestDatenbankServer::befehle_auf_dem_server() {
    const QTemporaryDir home;
    // A kitchen of the file's own, as the first start leaves it.
    QCOMPARE(laufe(home.path(), {QStringLiteral("--kalkulation")}).status, 0);
    const Lauf umzug = laufe(home.path(), {QStringLiteral("--nach-postgresql"), ziel.url()});
    QCOMPARE(umzug.status, 0);
    QCOMPARE(umzug.fehler, QByteArray());
    QVERIFY2(umzug.ausgabe.startsWith(
                 QStringLiteral("Übertragen nach %1: 5 Zutaten, 1 Gerichte und Grundrezepte, ")
                     .arg(ziel.anzeige())
                     .toUtf8()),
             umzug.ausgabe.constData());

    const Lauf nochmal = laufe(home.path(), {QStringLiteral("--nach-postgresql"), ziel.url()});
    QCOMPARE(nochmal.status, 1);
    QCOMPARE(nochmal.ausgabe, QByteArray());
    QVERIFY2(nochmal.fehler.startsWith("Nicht übertragen: "), nochmal.fehler.constData());

    // The table of dishes from the server, as from the file it came from.
    const Lauf datei = laufe(home.path(), {QStringLiteral("--kalkulation")});
    const Lauf server = laufe(
        home.path(), {QStringLiteral("--kalkulation"), QStringLiteral("--datenbank"), ziel.url()});
    QCOMPARE(server.status, 0);
    QCOMPARE(server.fehler, QByteArray());
    QCOMPARE(server.ausgabe, datei.ausgabe);
}

QTEST_MAIN(TestDatenbankServer)
#include "test_datenbank_server.moc"
