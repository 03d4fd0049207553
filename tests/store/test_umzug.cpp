// A kitchen moved from its file into a server's empty database.

#include "anweisung.h"
#include "db.h"
#include "gerichte_store.h"
#include "test_support.h"
#include "testserver.h"
#include "transaktion.h"
#include "uebernahme.h"
#include "umzug.h"
#include "zutaten_store.h"

#include <QtTest>

using namespace zelvo;

namespace {

// Every table the file has, by SQLite's own list, so that a table the move forgot shows.
QStringList tabellen_der_datei(Verbindung& datei) {
    QStringList namen;
    Anweisung abfrage(datei, "SELECT name FROM sqlite_master WHERE type = 'table' "
                             "AND name NOT LIKE 'sqlite_%' ORDER BY name");
    while (abfrage.schritt())
        namen << abfrage.spalte(0).text();
    return namen;
}

// A table's rows, in id order where it has ids: texts as stored, numbers as the stores read
// them (each database writes a number as text in its own way).
QList<QVariantList> zeilen(Verbindung& con, const QString& tabelle) {
    QList<QVariantList> alle;
    const std::string sql =
        "SELECT * FROM " + tabelle.toStdString() +
        (tabelle == u"lieferant_kennung" ? " ORDER BY kennung" : " ORDER BY id");
    Anweisung abfrage(con, sql);
    while (abfrage.schritt()) {
        QVariantList zeile;
        for (int i = 0; i < abfrage.spaltenzahl(); ++i) {
            const Spaltenwert wert = abfrage.spalte(i);
            bool zahl = false;
            wert.text().toDouble(&zahl);
            if (wert.ist_null())
                zeile << QVariant();
            else if (zahl)
                zeile << wert.kommazahl();
            else
                zeile << wert.text();
        }
        alle << zeile;
    }
    return alle;
}

} // namespace

class TestUmzug : public QObject {
    Q_OBJECT

private slots:
    void init() {
        if (test::testserver_url().isEmpty())
            QSKIP("Kein Testserver (ZELVO_TEST_POSTGRESQL nicht gesetzt).");
    }

    // The sample kitchen with a take-over and its archive moves whole: every table, every
    // row, every id, and the server hands out the next ids above them.
    void beispielkueche() {
        test::TestDatenbank datei;
        ZutatenStore(datei.con).setze_preis(1, 9.137);
        const Uebernahmebilanz bilanz =
            uebernimm_preise(datei.con, {{2, {}, {}, 0.41, QStringLiteral("Bun"), 1.0}},
                             {Preisquelle::Beleg, QStringLiteral("r.pdf"),
                              QStringLiteral("Bäckerei Wolf"), QDate(2026, 12, 1)});
        QCOMPARE(bilanz.aktualisiert, 1);
        test::Testserverdatenbank datenbank;
        Verbindung server = test::serververbindung(datenbank.url());

        const Umzugsbilanz umzug = ziehe_um(datei.con, server);

        QStringList kopiert;
        for (const auto& [tabelle, anzahl] : umzug.tabellen)
            kopiert << tabelle;
        kopiert.sort();
        QCOMPARE(kopiert, tabellen_der_datei(datei.con));
        for (const QString& tabelle : kopiert)
            QCOMPARE(zeilen(server, tabelle), zeilen(datei.con, tabelle));
        QCOMPARE(umzug.zeilen(), 5 + 1 + 4 + 7 + 1);
        // The ids go on where the file's stopped.
        const qint64 neu = ZutatenStore(server).anlegen(QStringLiteral("Senf"), "kg", 2.0);
        QCOMPARE(neu, 6);
    }

    // A database that holds anything is refused, and keeps what it had.
    void nicht_leer_abgewiesen() {
        test::TestDatenbank datei;
        test::Testserverdatenbank datenbank;
        Verbindung server = test::serververbindung(datenbank.url());
        ZutatenStore(server).anlegen(QStringLiteral("Schon da"), "kg", 1.0);
        try {
            ziehe_um(datei.con, server);
            QFAIL("Eine volle Datenbank wurde angenommen.");
        } catch (const std::runtime_error& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("nicht leer")), e.what());
        }
        QCOMPARE(erste_zahl(server, "SELECT COUNT(*) FROM zutat"), 1);
        QCOMPARE(erste_zahl(server, "SELECT COUNT(*) FROM gericht"), 0);
    }

    // A large kitchen: 5,000 ingredients with a history each, 500 dishes.
    void grosse_kueche() {
        test::TestDatenbank datei(false);
        {
            Schreibtransaktion tx(datei.con);
            ZutatenStore zutaten(datei.con);
            for (int i = 0; i < 5000; ++i)
                zutaten.anlegen(QStringLiteral("Zutat %1 ä").arg(i), "kg", 0.1 + i * 0.001);
            GerichteStore gerichte(datei.con);
            for (int g = 0; g < 500; ++g) {
                const qint64 id = gerichte.anlegen(QStringLiteral("Gericht %1").arg(g), 12.5);
                for (int z = 0; z < 10; ++z)
                    gerichte.zeile_anlegen(id, 1 + (g * 31 + z * 97) % 5000, 0.125, QString());
            }
            tx.commit();
        }
        test::Testserverdatenbank datenbank;
        Verbindung server = test::serververbindung(datenbank.url());
        const Umzugsbilanz umzug = ziehe_um(datei.con, server);
        QCOMPARE(umzug.zeilen(), 5000 + 5000 + 500 + 5000);
        for (const QString& tabelle : {QStringLiteral("zutat"), QStringLiteral("preis_historie"),
                                       QStringLiteral("rezeptzeile")})
            QCOMPARE(zeilen(server, tabelle), zeilen(datei.con, tabelle));
    }
};

QTEST_GUILESS_MAIN(TestUmzug)
#include "test_umzug.moc"
