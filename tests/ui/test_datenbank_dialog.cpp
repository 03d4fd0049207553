// Where the kitchen lives, as the user chooses it: the fields of "Datenbank…" read by the rule
// of every address, the choice saved without a password, the start's choice between the
// saved one and "--datenbank", a server out of reach at start, and "Sicherungen…" on a
// server.

#include "datenbank_dialog.h"
#include "db.h"
#include "sicherung.h"
#include "sicherung_dialog.h"
#include "test_support.h"
#include "zutaten_store.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

using namespace zelvo;

namespace {

// A port nothing listens on: the connection is refused at once, as by a server that is down.
const QString UNERREICHBAR = QStringLiteral("postgresql://koch@127.0.0.1:1/kueche?sslmode=disable");

Serverziel unerreichbar() {
    return *lies_serveradresse(UNERREICHBAR);
}

} // namespace

class TestDatenbankDialog : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QCoreApplication::setOrganizationName(QStringLiteral("Morvalden"));
        QCoreApplication::setApplicationName(QStringLiteral("Zelvo"));
    }
    void init() { QSettings().clear(); }

    void felder_als_adresse_data();
    void felder_als_adresse();
    void tls_vorgabe_und_gespeicherter_server();
    void gespeichert_ohne_passwort_data();
    void gespeichert_ohne_passwort();
    void ungueltiges_wird_nicht_gespeichert();
    void wahl_beim_start_data();
    void wahl_beim_start();
    void unerreichbarer_server_beim_start_data();
    void unerreichbarer_server_beim_start();
    void pruefen_und_uebertragen_ohne_server();
    void sicherungen_auf_dem_server();
};

void TestDatenbankDialog::felder_als_adresse_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("datenbank");
    QTest::addColumn<QString>("benutzer");
    QTest::addColumn<int>("tls");     // index into TLS_MODI
    QTest::addColumn<QString>("url"); // empty: refused
    QTest::addColumn<QString>("grund");
    QTest::addRow("complete") << "db.example.org" << 5433 << "kueche"
                              << "koch" << 0
                              << "postgresql://koch@db.example.org:5433/kueche?sslmode=verify-full"
                              << "";
    QTest::addRow("blanks around, weaker TLS")
        << "  10.0.0.7 " << 5432 << " kueche "
        << " koch" << 2 << "postgresql://koch@10.0.0.7:5432/kueche?sslmode=require"
        << "";
    QTest::addRow("no server") << "" << 5432 << "kueche"
                               << "koch" << 0 << ""
                               << "In der Serveradresse fehlt der Server.";
    QTest::addRow("no database") << "db" << 5432 << ""
                                 << "koch" << 0 << ""
                                 << "In der Serveradresse fehlt die Datenbank (…/datenbank am "
                                    "Ende).";
    QTest::addRow("no user") << "db" << 5432 << "kueche"
                             << "" << 0 << ""
                             << "In der Serveradresse fehlt der Benutzer (benutzer@server).";
    QTest::addRow("blank inside the server's name") << "db server" << 5432 << "kueche"
                                                    << "koch" << 0 << ""
                                                    << "„db server“ ist kein Servername.";
    QTest::addRow("a whole address typed as the server") << "koch@db/kueche" << 5432 << "kueche"
                                                         << "koch" << 0 << ""
                                                         << "„koch@db/kueche“ ist kein Servername.";
}

void TestDatenbankDialog::felder_als_adresse() {
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, datenbank);
    QFETCH(QString, benutzer);
    QFETCH(int, tls);
    QFETCH(QString, url);
    QFETCH(QString, grund);
    DatenbankDialog dialog(std::nullopt, nullptr, QStringLiteral("/nirgends/zelvo.sqlite3"));
    // Typed and clicked as a user would; the values reach the dialog's model from the fields.
    QTest::mouseClick(dialog.server_knopf, Qt::LeftButton);
    QTest::keyClicks(dialog.host_feld, host);
    dialog.port_feld->setValue(port);
    QTest::keyClicks(dialog.datenbank_feld, datenbank);
    QTest::keyClicks(dialog.benutzer_feld, benutzer);
    dialog.tls_feld->setCurrentIndex(tls);
    QVERIFY(dialog.angaben().server);
    QString gesagt;
    const std::optional<Serverziel> ziel = dialog.angaben().serverziel(&gesagt);
    QCOMPARE(ziel ? ziel->url() : QString(), url);
    QCOMPARE(gesagt, grund);
}

void TestDatenbankDialog::tls_vorgabe_und_gespeicherter_server() {
    // A new server is checked in full unless the user chooses otherwise.
    DatenbankDialog neu(std::nullopt, nullptr, QStringLiteral("/nirgends/zelvo.sqlite3"));
    QVERIFY(neu.datei_knopf->isChecked());
    QVERIFY(!neu.host_feld->isEnabled());
    QCOMPARE(neu.tls_feld->currentText(), QStringLiteral("verify-full"));
    QCOMPARE(neu.angaben().tls, QStringLiteral("verify-full"));
    QCOMPARE(neu.tls_feld->count(), int(std::size(TLS_MODI)));
    QVERIFY(!neu.angaben().serverziel());

    // The saved server fills the fields, also where this run fell back to the file.
    const Serverziel laufend = *lies_serveradresse(
        QStringLiteral("postgresql://koch@db.example.org:6543/kueche?sslmode=verify-ca"));
    QSettings einstellungen;
    speichere_server(einstellungen, laufend);
    DatenbankDialog dialog(std::nullopt, nullptr, QStringLiteral("/nirgends/zelvo.sqlite3"));
    QVERIFY(dialog.server_knopf->isChecked());
    QCOMPARE(dialog.host_feld->text(), QStringLiteral("db.example.org"));
    QCOMPARE(dialog.port_feld->value(), 6543);
    QCOMPARE(dialog.tls_feld->currentText(), QStringLiteral("verify-ca"));
    QCOMPARE(dialog.angaben().serverziel(), std::optional<Serverziel>(laufend));
    QCOMPARE(dialog.passwort_feld->echoMode(), QLineEdit::Password);
}

void TestDatenbankDialog::gespeichert_ohne_passwort_data() {
    QTest::addColumn<bool>("server");
    QTest::addColumn<int>("antwort"); // to the offer to start again
    QTest::addRow("server, restart now") << true << int(QMessageBox::Yes);
    QTest::addRow("server, restart later") << true << int(QMessageBox::No);
    QTest::addRow("back to the file") << false << int(QMessageBox::Yes);
}

void TestDatenbankDialog::gespeichert_ohne_passwort() {
    QFETCH(bool, server);
    QFETCH(int, antwort);
    const Serverziel frueher = unerreichbar();
    // From the file to a server, or from a server back to the file: a choice other than the
    // run's.
    if (!server) {
        QSettings einstellungen;
        speichere_server(einstellungen, frueher);
    }
    DatenbankDialog dialog(server ? std::nullopt : std::optional<Serverziel>(frueher), nullptr,
                           QStringLiteral("/nirgends/zelvo.sqlite3"));
    if (server) {
        QTest::mouseClick(dialog.server_knopf, Qt::LeftButton);
        QTest::keyClicks(dialog.host_feld, QStringLiteral("db.example.org"));
        QTest::keyClicks(dialog.datenbank_feld, QStringLiteral("kueche"));
        QTest::keyClicks(dialog.benutzer_feld, QStringLiteral("koch"));
        QTest::keyClicks(dialog.passwort_feld, QStringLiteral("Geheim-1234"));
    } else {
        QTest::keyClicks(dialog.passwort_feld, QStringLiteral("Geheim-1234"));
        QTest::mouseClick(dialog.datei_knopf, Qt::LeftButton);
    }
    const test::GesehenerDialog frage = test::beantworte_dialog(
        [&] { dialog.speichern(); }, static_cast<QMessageBox::StandardButton>(antwort));
    QVERIFY(frage.erschienen);
    QVERIFY2(frage.text.contains(QStringLiteral("ab dem nächsten Start")), qPrintable(frage.text));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.neustart_gewuenscht(), antwort == QMessageBox::Yes);

    QSettings einstellungen;
    einstellungen.sync();
    const std::optional<Serverziel> gespeichert = gespeicherter_server(einstellungen);
    if (server)
        QCOMPARE(
            gespeichert->url(),
            QStringLiteral("postgresql://koch@db.example.org:5432/kueche?sslmode=verify-full"));
    else
        QVERIFY(!gespeichert);
    // Neither in clear text nor in any other spelling of it the settings file would hold.
    QFile datei(einstellungen.fileName());
    QVERIFY(datei.open(QIODevice::ReadOnly));
    const QByteArray inhalt = datei.readAll();
    QVERIFY2(!inhalt.contains("Geheim") && !inhalt.contains("1234"), inhalt.constData());
}

void TestDatenbankDialog::ungueltiges_wird_nicht_gespeichert() {
    QSettings einstellungen;
    speichere_server(einstellungen, unerreichbar());
    einstellungen.sync();
    DatenbankDialog dialog(unerreichbar(), nullptr, QStringLiteral("/nirgends/zelvo.sqlite3"));
    dialog.benutzer_feld->clear();
    // No question: nothing was saved that a restart could bring.
    const test::GesehenerDialog frage = test::beantworte_dialog([&] { dialog.speichern(); });
    QVERIFY(!frage.erschienen);
    QCOMPARE(dialog.meldung(),
             QStringLiteral("In der Serveradresse fehlt der Benutzer (benutzer@server)."));
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // And the choice unchanged, which the same values saved would not mark as one to restart.
    QCOMPARE(gespeicherter_server(QSettings()), std::optional<Serverziel>(unerreichbar()));
    QTest::keyClicks(dialog.benutzer_feld, QStringLiteral("koch"));
    QVERIFY(!test::beantworte_dialog([&] { dialog.speichern(); }).erschienen);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.neustart_gewuenscht());
}

void TestDatenbankDialog::wahl_beim_start_data() {
    QTest::addColumn<QString>("gespeichert"); // the setting as written, empty for none
    QTest::addColumn<QStringList>("argumente");
    QTest::addColumn<QString>("url");      // empty: the local file
    QTest::addColumn<QString>("passwort"); // for this run only
    QTest::addColumn<QString>("fehler");
    const QString server = QStringLiteral("postgresql://koch@db:5432/kueche?sslmode=verify-full");
    QTest::addRow("nothing saved: the file") << "" << QStringList{} << ""
                                             << ""
                                             << "";
    QTest::addRow("the saved server") << server << QStringList{} << server << ""
                                      << "";
    QTest::addRow("--datenbank over the saved choice")
        << server << QStringList{"zelvo", "--datenbank", "postgres://anna@filiale2/kasse"}
        << "postgresql://anna@filiale2:5432/kasse?sslmode=verify-full"
        << ""
        << "";
    QTest::addRow("--datenbank with a password")
        << ""
        << QStringList{"zelvo", "--datenbank",
                       "postgresql://anna:s3cret@filiale2:6000/kasse?sslmode=require"}
        << "postgresql://anna@filiale2:6000/kasse?sslmode=require"
        << "s3cret"
        << "";
    QTest::addRow("--datenbank without an address")
        << server << QStringList{"zelvo", "--datenbank"} << ""
        << ""
        << "--datenbank braucht eine Serveradresse: "
           "postgresql://benutzer@server:5432/datenbank.";
    QTest::addRow("--datenbank followed by another switch")
        << "" << QStringList{"zelvo", "--datenbank", "--kalkulation"} << ""
        << ""
        << "--datenbank braucht eine Serveradresse: "
           "postgresql://benutzer@server:5432/datenbank.";
    QTest::addRow("--datenbank of another kind")
        << "" << QStringList{"zelvo", "--datenbank", "mysql://koch@db/kueche"} << ""
        << ""
        << "„mysql://koch@db/kueche“ ist keine Serveradresse. Erwartet wird "
           "postgresql://benutzer@server:5432/datenbank.";
    QTest::addRow("an unknown TLS mode")
        << "" << QStringList{"zelvo", "--datenbank", "postgresql://koch@db/kueche?sslmode=sicher"}
        << ""
        << ""
        << "„sicher“ ist kein TLS-Modus; möglich sind verify-full, verify-ca, require, prefer "
           "und disable.";
    QTest::addRow("a setting edited by hand")
        << "postgresql://db/kueche" << QStringList{} << ""
        << ""
        << "Die gespeicherte Serveradresse lässt sich nicht lesen: In der Serveradresse fehlt "
           "der Benutzer (benutzer@server).";
}

void TestDatenbankDialog::wahl_beim_start() {
    QFETCH(QString, gespeichert);
    QFETCH(QStringList, argumente);
    QFETCH(QString, url);
    QFETCH(QString, passwort);
    QFETCH(QString, fehler);
    QSettings einstellungen;
    if (!gespeichert.isEmpty())
        einstellungen.setValue(QStringLiteral("datenbank/server"), gespeichert);
    const Datenbankwahl wahl = waehle_datenbank(argumente, einstellungen);
    QCOMPARE(wahl.server ? wahl.server->url() : QString(), url);
    QCOMPARE(wahl.passwort, passwort);
    QCOMPARE(wahl.fehler, fehler);
    // The run's choice is not saved.
    QCOMPARE(einstellungen.value(QStringLiteral("datenbank/server")).toString(), gespeichert);
}

void TestDatenbankDialog::unerreichbarer_server_beim_start_data() {
    QTest::addColumn<int>("antwort");
    QTest::addRow("open the local file") << int(QMessageBox::Open);
    QTest::addRow("end") << int(QMessageBox::Close);
}

void TestDatenbankDialog::unerreichbarer_server_beim_start() {
    QFETCH(int, antwort);
    const Serverziel ziel = unerreichbar();
    // The start's way in: the password is asked only of a server that wants one.
    bool gefragt = false;
    QString passwort;
    QString grund;
    try {
        melde_an(ziel, passwort, [&](const Serverziel&, const QString&) {
            gefragt = true;
            return std::optional<QString>();
        });
        QFAIL("a server on a port nothing listens on was reached");
    } catch (const std::exception& fehler) {
        QVERIFY(!gefragt);
        QCOMPARE(fehlerart(fehler), Datenbankfehlerart::NichtErreichbar);
        grund = QString::fromUtf8(fehler.what()).simplified();
        QMessageBox::StandardButton gewaehlt = QMessageBox::NoButton;
        const test::GesehenerDialog box = test::beantworte_dialog(
            [&] { gewaehlt = frage_bei_unerreichbarem_server(ziel, fehler); },
            static_cast<QMessageBox::StandardButton>(antwort));
        QCOMPARE(int(gewaehlt), antwort);
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.text,
                 QStringLiteral("Der Datenbankserver koch@127.0.0.1:1/kueche ist nicht "
                                "erreichbar.\n\nDer Server antwortet: %1\n\nZelvo kann "
                                "stattdessen die lokale Datei auf diesem Rechner öffnen; sie "
                                "hält nicht, was auf dem Server steht.")
                     .arg(grund));
    }
    QVERIFY(!grund.isEmpty());
}

void TestDatenbankDialog::pruefen_und_uebertragen_ohne_server() {
    test::TestDatenbank datei;
    const auto vorher = ZutatenStore(datei.con).alle().size();
    DatenbankDialog dialog(std::nullopt, &datei.con, datei.pfad());
    Datenbankangaben angaben = Datenbankangaben::aus(unerreichbar());
    dialog.zeige(angaben);
    QCOMPARE(dialog.angaben(), angaben);

    dialog.pruefen();
    QVERIFY2(dialog.meldung().startsWith(QStringLiteral(
                 "Der Datenbankserver koch@127.0.0.1:1/kueche ist nicht erreichbar.\n\nDer "
                 "Server antwortet: ")),
             qPrintable(dialog.meldung()));

    // Asked first; a "no" tries nothing.
    const QString zuvor = dialog.meldung();
    const test::GesehenerDialog nein =
        test::beantworte_dialog([&] { dialog.uebertragen(); }, QMessageBox::No);
    QVERIFY(nein.text.contains(datei.pfad()));
    QCOMPARE(dialog.meldung(), zuvor);
    test::beantworte_dialog([&] { dialog.uebertragen(); }, QMessageBox::Yes);
    QVERIFY2(dialog.meldung().startsWith(
                 QStringLiteral("Nicht übertragen: Der Datenbankserver koch@127.0.0.1:1/kueche "
                                "ist nicht erreichbar.\n\nDer Server antwortet: ")),
             qPrintable(dialog.meldung()));
    QCOMPARE(ZutatenStore(datei.con).alle().size(), vorher);

    // Without a file of its own, none is made up to be moved.
    DatenbankDialog ohne(std::nullopt, nullptr,
                         datei.dir.filePath(QStringLiteral("keine.sqlite3")));
    ohne.zeige(angaben);
    QVERIFY(!test::beantworte_dialog([&] { ohne.uebertragen(); }, QMessageBox::Yes).erschienen);
    QVERIFY(ohne.meldung().startsWith(QStringLiteral("Es gibt keine lokale Datei")));
    QVERIFY(!QFileInfo::exists(datei.dir.filePath(QStringLiteral("keine.sqlite3"))));
}

void TestDatenbankDialog::sicherungen_auf_dem_server() {
    ServersicherungDialog dialog(unerreichbar(), QString());
    QVERIFY2(dialog.erklaerung->text().contains(
                 QStringLiteral("Für ihre Sicherung sorgen die Sicherungen des Servers (pg_dump")),
             qPrintable(dialog.erklaerung->text()));
    QCOMPARE(dialog.abzug_knopf != nullptr, kann_serverabzug());
    if (!kann_serverabzug())
        QSKIP("pg_dump is not installed here");

    const QTemporaryDir ordner;
    const QString ziel = ordner.filePath(QStringLiteral("abzug.sql"));
    // No file chosen: nothing written, nothing said.
    dialog.waehle_ziel = [] { return QString(); };
    QVERIFY(!test::beantworte_dialog([&] { QVERIFY(!dialog.schreibe_abzug()); }).erschienen);

    dialog.waehle_ziel = [&] { return ziel; };
    bool geschrieben = true;
    const test::GesehenerDialog box =
        test::beantworte_dialog([&] { geschrieben = dialog.schreibe_abzug(); });
    QVERIFY(!geschrieben);
    QCOMPARE(box.icon, QMessageBox::Critical);
    QVERIFY2(box.text.startsWith(QStringLiteral(
                 "Der Abzug von koch@127.0.0.1:1/kueche wurde nicht geschrieben.\n\n")),
             qPrintable(box.text));
    QVERIFY(!QFileInfo::exists(ziel));
}

QTEST_MAIN(TestDatenbankDialog)
#include "test_datenbank_dialog.moc"
