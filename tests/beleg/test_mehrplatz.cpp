// Several workstations on one server: take-overs at the same time, an undo after another's
// change, and a server that dies in the middle of a take-over.

#include "anweisung.h"
#include "db.h"
#include "test_support.h"
#include "testserver.h"
#include "transaktion.h"
#include "uebernahme.h"
#include "zutaten_store.h"

#include <QtTest>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using namespace zelvo;

namespace {

// `anzahl` ingredients "Zutat 1" … at 1,00 € each.
QList<qint64> lege_zutaten_an(Verbindung& con, int anzahl) {
    QList<qint64> ids;
    ZutatenStore zutaten(con);
    for (int i = 1; i <= anzahl; ++i)
        ids << zutaten.anlegen(QStringLiteral("Zutat %1").arg(i), QStringLiteral("kg"), 1.0);
    return ids;
}

QList<Uebernahmezeile> rechnung(const QList<qint64>& ids, double preis) {
    QList<Uebernahmezeile> zeilen;
    for (const qint64 id : ids) {
        Uebernahmezeile z;
        z.zutat_id = id;
        z.preis = preis;
        zeilen << z;
    }
    return zeilen;
}

Preisherkunft beleg(const QString& name) {
    return {Preisquelle::Beleg, name, QStringLiteral("Großmarkt"), QDate(2026, 12, 21)};
}

std::int64_t zahl(Verbindung& con, const std::string& sql) {
    return erste_zahl(con, sql);
}

// Every ingredient's price is its newest history entry's, and each document's entries are
// all there or none: nothing was applied in part.
void pruefe_stimmig(Verbindung& con, const QStringList& belege, int zeilen_je_beleg) {
    QCOMPARE(zahl(con, "SELECT COUNT(*) FROM zutat z WHERE z.preis_pro_einheit <> "
                       "(SELECT h.preis FROM preis_historie h WHERE h.zutat_id = z.id "
                       " ORDER BY h.id DESC LIMIT 1)"),
             0);
    for (const QString& name : belege) {
        Anweisung zaehlen(con, "SELECT COUNT(*) FROM preis_historie WHERE beleg = ?");
        zaehlen.binde(1, name);
        QVERIFY(zaehlen.schritt());
        const std::int64_t n = zaehlen.spalte(0).ganzzahl();
        QVERIFY2(n == 0 || n == zeilen_je_beleg,
                 qPrintable(QStringLiteral("%1: %2 Einträge").arg(name).arg(n)));
    }
}

} // namespace

class TestMehrplatz : public QObject {
    Q_OBJECT

private slots:
    void init() {
        if (test::testserver_url().isEmpty())
            QSKIP("Kein Testserver (ZELVO_TEST_POSTGRESQL nicht gesetzt).");
    }

    // A take-over that meets a price another workstation is writing at that moment waits,
    // loses, and is run again on the world after the other's commit.
    void uebernahme_gegen_offene_fremde_aenderung() {
        test::Testserverdatenbank datenbank;
        Verbindung a = test::serververbindung(datenbank.url());
        Verbindung b = test::serververbindung(datenbank.url());
        const QList<qint64> ids = lege_zutaten_an(a, 5);

        auto fremd = std::make_unique<Schreibtransaktion>(b, Transaktionsart::Serialisierbar);
        QVERIFY(ZutatenStore(b).zutaten(ids).size() == 5);
        QVERIFY(schreibe_preis(b, ids[2], 7.0, {Preisquelle::Hand, {}, {}, {}}));

        std::atomic<bool> fertig = false;
        std::string fehler;
        Uebernahmebilanz bilanz;
        std::thread uebernahme([&] {
            try {
                bilanz = uebernimm_preise(a, rechnung(ids, 2.5), beleg(QStringLiteral("a.pdf")));
            } catch (const std::exception& e) {
                fehler = e.what();
            }
            fertig = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const bool wartete = !fertig;
        fremd->commit();
        fremd.reset();
        uebernahme.join();
        QVERIFY2(fehler.empty(), fehler.c_str());
        QVERIFY(wartete);
        QCOMPARE(bilanz.aktualisiert, 5);
        // The pass that counted was the one after the other's price: undo goes back to it.
        for (const Uebernahmebilanz::Preisaenderung& p : bilanz.geaendert)
            QCOMPARE(p.vorher, p.zutat_id == ids[2] ? 7.0 : 1.0);
        QCOMPARE(*ZutatenStore(b).preis(ids[2]), 2.5);
        pruefe_stimmig(b, {QStringLiteral("a.pdf")}, 5);
    }

    // Two workstations taking over invoices of the same ingredients, many times at once:
    // each take-over is whole or, where it lost too often, refused as a conflict.
    void zwei_plaetze_zugleich() {
        test::Testserverdatenbank datenbank;
        Verbindung einrichten = test::serververbindung(datenbank.url());
        const QList<qint64> ids = lege_zutaten_an(einrichten, 20);
        std::atomic<int> erfolgreich = 0;
        std::atomic<int> abgewiesen = 0;
        std::atomic<int> anders = 0;
        QStringList belege;
        for (int platz = 0; platz < 2; ++platz)
            for (int i = 0; i < 15; ++i)
                belege << QStringLiteral("p%1-%2.pdf").arg(platz).arg(i);
        const auto arbeite = [&](int platz) {
            Verbindung con = test::serververbindung(datenbank.url());
            for (int i = 0; i < 15; ++i) {
                // Each invoice takes over a different half of the ingredients, in an order of
                // its own, so that the two places' rows overlap; its price is one no other
                // invoice and no ingredient had, so each of its rows writes a history entry.
                QList<qint64> auswahl;
                for (int k = 0; k < 10; ++k)
                    auswahl << ids[(platz * 7 + i * 3 + k * (platz == 0 ? 1 : 3)) % 20];
                try {
                    uebernimm_preise(con, rechnung(auswahl, 1.5 + platz + i * 0.01),
                                     beleg(QStringLiteral("p%1-%2.pdf").arg(platz).arg(i)));
                    ++erfolgreich;
                } catch (const std::exception& e) {
                    if (fehlerart(e) == Datenbankfehlerart::Konflikt || ist_konflikt(e))
                        ++abgewiesen;
                    else
                        ++anders;
                }
            }
        };
        std::thread erster(arbeite, 0);
        std::thread zweiter(arbeite, 1);
        erster.join();
        zweiter.join();
        QCOMPARE(anders.load(), 0);
        QCOMPARE(erfolgreich + abgewiesen, 30);
        QVERIFY(erfolgreich > 0);
        pruefe_stimmig(einrichten, belege, 10);
    }

    // Undo is refused once another workstation has changed one of the prices since, and
    // then changes nothing.
    void rueckgaengig_nach_fremder_aenderung() {
        test::Testserverdatenbank datenbank;
        Verbindung a = test::serververbindung(datenbank.url());
        Verbindung b = test::serververbindung(datenbank.url());
        const QList<qint64> ids = lege_zutaten_an(a, 3);
        const Uebernahmebilanz bilanz =
            uebernimm_preise(a, rechnung(ids, 2.0), beleg(QStringLiteral("a.pdf")));
        QVERIFY(ZutatenStore(b).setze_preis(ids[1], 3.0));
        const std::int64_t eintraege = zahl(b, "SELECT COUNT(*) FROM preis_historie");
        QVERIFY_THROWS_EXCEPTION(NichtRueckgaengig, mache_rueckgaengig(a, bilanz));
        QCOMPARE(zahl(b, "SELECT COUNT(*) FROM preis_historie"), eintraege);
        QCOMPARE(*ZutatenStore(b).preis(ids[0]), 2.0);
        QCOMPARE(*ZutatenStore(b).preis(ids[1]), 3.0);
    }

    // The server killed while a take-over is half written: the take-over fails with the
    // connection's failure, and the server, started again, has none of it.
    void server_stirbt_mitten_in_der_uebernahme() {
        test::EigenerTestserver server;
        QList<qint64> ids;
        {
            Verbindung con = test::serververbindung(server.url());
            ids = lege_zutaten_an(con, 60);
            // Holds the take-over in the middle of its rows, long enough to be killed there.
            fuehre_aus(con, "CREATE FUNCTION halte_an() RETURNS trigger AS $$ BEGIN "
                            "IF NEW.preis = 99.5 THEN PERFORM pg_sleep(30); END IF; "
                            "RETURN NEW; END $$ LANGUAGE plpgsql");
            fuehre_aus(con, "CREATE TRIGGER halte_an BEFORE INSERT ON preis_historie "
                            "FOR EACH ROW EXECUTE FUNCTION halte_an()");
        }
        Verbindung con = test::serververbindung(server.url());
        QList<Uebernahmezeile> zeilen = rechnung(ids, 4.0);
        zeilen[30].preis = 99.5;
        std::thread toeter([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
            server.toeten();
        });
        bool gescheitert = false;
        try {
            uebernimm_preise(con, zeilen, beleg(QStringLiteral("halb.pdf")));
        } catch (const std::exception& e) {
            gescheitert = true;
            QCOMPARE(fehlerart(e), Datenbankfehlerart::NichtErreichbar);
        }
        toeter.join();
        QVERIFY(gescheitert);
        server.starten();
        Verbindung danach = test::serververbindung(server.url());
        QCOMPARE(zahl(danach, "SELECT COUNT(*) FROM zutat WHERE preis_pro_einheit <> 1"), 0);
        QCOMPARE(zahl(danach, "SELECT COUNT(*) FROM preis_historie WHERE beleg = 'halb.pdf'"), 0);
        QCOMPARE(zahl(danach, "SELECT COUNT(*) FROM zuordnung"), 0);
    }
};

QTEST_GUILESS_MAIN(TestMehrplatz)
#include "test_mehrplatz.moc"
