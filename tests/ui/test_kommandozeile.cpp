// The kitchen's tables on the command line: the built program run as its own process with a
// HOME of the test's own and no display.

#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Lauf = zelvo::test::Programmlauf;

} // namespace

// Each test starts the program one or more times through laufe and judges it by exit status,
// standard output and standard error, kept apart. Runs within one test share the same home, so
// what one process stores the next one reads; that is how the tests prove something was saved or
// left alone. Whether the file named by datenbank() exists shows if a command touched local data
// at all.
class TestKommandozeile : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> home;

    Lauf laufe(const QStringList& argumente) const {
        return zelvo::test::laufe_programm(QStringLiteral(ZELVO_PROGRAMM), home->path(), argumente);
    }

    // Writes a file below the home, replacing one of the same name, and returns its path even if
    // it couldn't be opened. Missing directories aren't created, so a name with a subdirectory
    // needs mkpath first.
    QString datei(const QString& name, const QByteArray& inhalt) const {
        const QString pfad = home->filePath(name);
        QFile f(pfad);
        if (f.open(QIODevice::WriteOnly))
            f.write(inhalt);
        return pfad;
    }

    // Where the program keeps its local database under the test's HOME. The tests only ask whether
    // it exists or derive the lock's name from it; they never open it.
    QString datenbank() const {
        return home->filePath(QStringLiteral("Documents/Zelvo/zelvo.sqlite3"));
    }

private slots:
    // Qt Test calls this before each test function and again before each data row, so no row sees
    // the files of another. Replacing the pointer deletes the previous directory.
    void init() { home = std::make_unique<QTemporaryDir>(); }
    void kalkulation_einer_neuen_kueche();
    void import_und_danach_die_kalkulation();
    void abgelehnter_import_aendert_nichts_data();
    void abgelehnter_import_aendert_nichts();
    void laufendes_fenster_sperrt_data();
    void laufendes_fenster_sperrt();
    void hilfe_nennt_jeden_befehl();
    void server_ausser_reichweite_data();
    void server_ausser_reichweite();
    void nach_postgresql_abgelehnt_data();
    void nach_postgresql_abgelehnt();
};

// With nothing imported, the first run makes the database and already lists one dish. Net price is
// 12.50 / 1.19 = 10.5042, giving 10.5042 - 2.37 = 8.1342 margin and 2.37 / 10.5042 = 22.6 % food
// cost. The row ends in a semicolon because the last column, additives, is empty.
void TestKommandozeile::kalkulation_einer_neuen_kueche() {
    const Lauf lauf = laufe({QStringLiteral("--kalkulation")});
    QCOMPARE(lauf.status, 0);
    QCOMPARE(lauf.fehler, QByteArray());
    QCOMPARE(lauf.ausgabe, QByteArray("\xEF\xBB\xBF"
                                      "Gericht;Verkaufspreis;MwSt;Wareneinsatz;Foodcost;"
                                      "Deckungsbeitrag;Allergene;Zusatzstoffe\r\n"
                                      "Cheeseburger;12,50;19;2,3700;22,6;8,1342;A, F, G, N;\r\n"));
}

void TestKommandozeile::import_und_danach_die_kalkulation() {
    // This file has a byte order mark and CRLF line ends, the next has neither, and the name
    // contains a space; the import must take all of it.
    const QString zutaten =
        datei(QStringLiteral("meine zutaten.csv"), "\xEF\xBB\xBFName;Einheit;Preis;Allergene\r\n"
                                                   "Eier;kg;4,20;C\r\nMilch;l;1,10;G\r\n");
    // The second line leaves type and price blank and continues the same dish, which is why the
    // summary counts one recipe and not two.
    const QString rezepte =
        datei(QStringLiteral("rezepte.csv"), "Rezept;Art;Verkaufspreis;Zutat;Menge;Einheit\n"
                                             "Omelett;Gericht;8,90;Eier;150;g\n"
                                             "Omelett;;;Milch;50;ml\n");
    const Lauf import = laufe({QStringLiteral("--importiere"), zutaten, rezepte});
    QCOMPARE(import.status, 0);
    QCOMPARE(import.fehler, QByteArray());
    QCOMPARE(import.ausgabe, QByteArray("2 Zutaten (2 neu, 0 Preise geändert), 1 Rezepte\n"));
    // A separate process, so the figures come from what the import stored. Net price is 8.90 /
    // 1.19 = 7.4790; less 0.69 that leaves 6.7890, and 0.69 / 7.4790 is 9.2 %. C comes from the
    // eggs, G from the milk.
    const Lauf kalkulation = laufe({QStringLiteral("--kalkulation")});
    QCOMPARE(kalkulation.status, 0);
    // 0,15 kg at 4,20 € and 0,05 l at 1,10 €: 0,63 € + 0,06 €.
    QVERIFY2(kalkulation.ausgabe.contains("\r\nOmelett;8,90;19;0,6900;9,2;6,7890;C, G;\r\n"),
             kalkulation.ausgabe.constData());
    // What the kitchen held before the import is kept as a backup.
    QVERIFY(!QDir(home->filePath(QStringLiteral("Documents/Zelvo")))
                 .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                 .filter(QStringLiteral("icherung"))
                 .isEmpty());
}

void TestKommandozeile::abgelehnter_import_aendert_nichts_data() {
    QTest::addColumn<QByteArray>("inhalt"); // empty: no such file
    QTest::addColumn<QByteArray>("meldung");
    QTest::addRow("bad row") << QByteArray("Name;Einheit;Preis\nMehl;kg;1\nZucker;kg;billig\n")
                             << QByteArray("zutaten.csv, Zeile 3, Preis: „billig“ ist keine Zahl.\n"
                                           "Nichts wurde importiert.\n");
    QTest::addRow("missing file") << QByteArray()
                                  << QByteArray("zutaten.csv lässt sich nicht lesen");
}

void TestKommandozeile::abgelehnter_import_aendert_nichts() {
    QFETCH(QByteArray, inhalt);
    QFETCH(QByteArray, meldung);
    // Taken before the import; this first run also creates the database, so both tables compared
    // come from an existing kitchen.
    const QByteArray vorher = laufe({QStringLiteral("--kalkulation")}).ausgabe;
    // For the missing-file row the path is only named, never written.
    const QString pfad = inhalt.isEmpty() ? home->filePath(QStringLiteral("zutaten.csv"))
                                          : datei(QStringLiteral("zutaten.csv"), inhalt);
    const Lauf lauf = laufe({QStringLiteral("--importiere"), pfad});
    QCOMPARE(lauf.status, 1);
    QCOMPARE(lauf.ausgabe, QByteArray());
    QVERIFY2(lauf.fehler.contains(meldung), lauf.fehler.constData());
    QCOMPARE(laufe({QStringLiteral("--kalkulation")}).ausgabe, vorher);
}

// The import file doesn't exist and the server can't be reached, yet each row expects the message
// about the running program and nothing else. The lock must therefore be tested before a command
// looks at its arguments' targets.
void TestKommandozeile::laufendes_fenster_sperrt_data() {
    QTest::addColumn<QStringList>("argumente");
    QTest::addRow("table of dishes") << QStringList{QStringLiteral("--kalkulation")};
    QTest::addRow("import") << QStringList{QStringLiteral("--importiere"), QStringLiteral("x.csv")};
    QTest::addRow("move to a server")
        << QStringList{QStringLiteral("--nach-postgresql"),
                       QStringLiteral("postgresql://koch@127.0.0.1:1/kueche")};
}

void TestKommandozeile::laufendes_fenster_sperrt() {
    QFETCH(QStringList, argumente);
    // QLockFile doesn't create directories, and on a new home this one isn't there yet.
    QVERIFY(QDir().mkpath(QFileInfo(datenbank()).absolutePath()));
    // The lock a running window holds on the file.
    QLockFile sperre(datenbank() + QStringLiteral(".lock"));
    // Zero means don't wait. The lock stays held until sperre goes out of scope, so it covers the
    // whole run of the child process.
    QVERIFY(sperre.tryLock(0));
    const Lauf lauf = laufe(argumente);
    QCOMPARE(lauf.status, 1);
    QCOMPARE(lauf.ausgabe, QByteArray());
    QCOMPARE(lauf.fehler, QByteArray("Zelvo läuft bereits.\n"));
    // A refused command must not leave a new database behind either.
    QVERIFY(!QFileInfo::exists(datenbank()));
}

void TestKommandozeile::hilfe_nennt_jeden_befehl() {
    const Lauf lauf = laufe({QStringLiteral("--help")});
    QCOMPARE(lauf.status, 0);
    QCOMPARE(lauf.fehler, QByteArray());
    for (const char* befehl :
         {"--datenbank ADRESSE", "--kalkulation", "--importiere DATEI…",
          "--nach-postgresql ADRESSE", "--lies-beleg DATEI", "--zeitlimit", "--selftest",
          "postgresql://benutzer@server:5432/datenbank", "~/.pgpass, PGPASSWORD"})
        QVERIFY2(lauf.ausgabe.contains(befehl), befehl);
    // Nothing opened, nothing made.
    QVERIFY(!QFileInfo::exists(datenbank()));
}

// A port nothing listens on: refused at once, as by a server that is down.
static const QString UNERREICHBAR =
    QStringLiteral("postgresql://koch@127.0.0.1:1/kueche?sslmode=disable");

// The server is named once by argument and once by the settings file; both routes must end in the
// same message.
void TestKommandozeile::server_ausser_reichweite_data() {
    QTest::addColumn<QStringList>("argumente");
    QTest::addColumn<bool>("gespeichert"); // the server is the saved choice, not an argument
    QTest::addRow("table of dishes")
        << QStringList{"--kalkulation", "--datenbank", UNERREICHBAR} << false;
    QTest::addRow("import") << QStringList{"--importiere", "x.csv", "--datenbank", UNERREICHBAR}
                            << false;
    QTest::addRow("table of dishes, saved server") << QStringList{"--kalkulation"} << true;
}

void TestKommandozeile::server_ausser_reichweite() {
    QFETCH(QStringList, argumente);
    QFETCH(bool, gespeichert);
    if (gespeichert) {
        // datei doesn't create directories, so the settings folder has to exist before the file is
        // written.
        QVERIFY(QDir().mkpath(home->filePath(QStringLiteral(".config/Morvalden"))));
        datei(QStringLiteral(".config/Morvalden/Zelvo.conf"),
              "[datenbank]\nserver=" + UNERREICHBAR.toUtf8() + "\n");
    }
    const Lauf lauf = laufe(argumente);
    QCOMPARE(lauf.status, 1);
    QCOMPARE(lauf.ausgabe, QByteArray());
    // The address is shown without scheme and options. Only the beginning is compared, since what
    // follows is the server's or driver's own wording.
    QVERIFY2(lauf.fehler.startsWith("Der Datenbankserver koch@127.0.0.1:1/kueche ist nicht "
                                    "erreichbar.\n\nDer Server antwortet: "),
             lauf.fehler.constData());
    // Never the local file instead, not even made.
    QVERIFY(!QFileInfo::exists(datenbank()));
}

// mit_datei says whether a local database exists beforehand. The last row uses the same
// unreachable address as the first but expects the complaint about the local file, so that check
// has to come before connecting.
void TestKommandozeile::nach_postgresql_abgelehnt_data() {
    QTest::addColumn<QStringList>("argumente");
    QTest::addColumn<bool>("mit_datei");
    QTest::addColumn<QByteArray>("meldung");
    QTest::addRow("server out of reach")
        << QStringList{"--nach-postgresql", UNERREICHBAR} << true
        << QByteArray("Der Datenbankserver koch@127.0.0.1:1/kueche ist nicht erreichbar.");
    QTest::addRow("no address") << QStringList{"--nach-postgresql"} << true
                                << QByteArray("--nach-postgresql braucht die Adresse des Servers");
    QTest::addRow("not an address") << QStringList{"--nach-postgresql", "kueche.sqlite3"} << true
                                    << QByteArray("„kueche.sqlite3“ ist keine Serveradresse.");
    QTest::addRow("no local file") << QStringList{"--nach-postgresql", UNERREICHBAR} << false
                                   << QByteArray("Es gibt keine lokale Datei ");
}

void TestKommandozeile::nach_postgresql_abgelehnt() {
    QFETCH(QStringList, argumente);
    QFETCH(bool, mit_datei);
    QFETCH(QByteArray, meldung);
    QByteArray vorher;
    // Running the table once is what creates the local database; without it the home stays empty.
    if (mit_datei)
        vorher = laufe({QStringLiteral("--kalkulation")}).ausgabe;
    const Lauf lauf = laufe(argumente);
    QCOMPARE(lauf.status, 1);
    QCOMPARE(lauf.ausgabe, QByteArray());
    QVERIFY2(lauf.fehler.startsWith(meldung), lauf.fehler.constData());
    // A refused move may neither delete the local file nor create one, so its existence must match
    // the starting state. Where there was one, the table printed from it must be unchanged too.
    QCOMPARE(QFileInfo::exists(datenbank()), mit_datei);
    if (mit_datei)
        QCOMPARE(laufe({QStringLiteral("--kalkulation")}).ausgabe, vorher);
}

// No display is needed here: this process only starts the program and reads its output.
QTEST_GUILESS_MAIN(TestKommandozeile)
#include "test_kommandozeile.moc"
