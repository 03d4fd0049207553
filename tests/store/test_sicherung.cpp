// Backups a cook can use: a snapshot a day, the last fourteen written kept whatever the
// clock says, a restore into the running program that keeps the state it replaces for a
// month, what broken-off snapshots leave cleared away, a failed backup said in the window,
// and a damaged or empty file replaced by a backup at start.

#include "db.h"
#include "gerichte_store.h"
#include "main_window.h"
#include "pages/kalkulation_page.h"
#include "sicherung.h"
#include "sicherung_dialog.h"
#include "test_support.h"
#include "zutaten_store.h"

#include "anweisung.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <SQLiteCpp/Exception.h>
#include <algorithm>
#include <memory>
#include <sqlite3.h>
#include <stdexcept>

using namespace zelvo;

namespace {

// The day is handed to the backup functions as an argument, so file names and expected lists stay
// the same whatever the real date is. The tests that start the program itself do without it.
const QDate HEUTE(2026, 12, 20);

// Everything a cook keeps, in one text, to compare two states of a database.
QString inhalt(zelvo::Verbindung& con) {
    // Covers ingredients, dishes and recipe lines in the order of their ids. The price history and
    // the times of change are left out, so two equal texts do not mean that these agree as well.
    QStringList zeilen;
    zelvo::Anweisung zutaten(con, "SELECT name, einheit, preis_pro_einheit, lieferant "
                                  "FROM zutat ORDER BY id");
    while (zutaten.schritt())
        zeilen << QStringLiteral("zutat %1|%2|%3|%4")
                      .arg(QString::fromStdString(zutaten.spalte(0).bytes()),
                           QString::fromStdString(zutaten.spalte(1).bytes()))
                      .arg(zutaten.spalte(2).kommazahl())
                      .arg(QString::fromStdString(zutaten.spalte(3).bytes()));
    zelvo::Anweisung gerichte(con, "SELECT name, verkaufspreis, mwst_satz FROM gericht "
                                   "ORDER BY id");
    while (gerichte.schritt())
        zeilen << QStringLiteral("gericht %1|%2|%3")
                      .arg(QString::fromStdString(gerichte.spalte(0).bytes()))
                      .arg(gerichte.spalte(1).kommazahl())
                      .arg(gerichte.spalte(2).ganzzahl());
    zelvo::Anweisung rezept(con, "SELECT gericht_id, zutat_id, menge FROM rezeptzeile "
                                 "ORDER BY id");
    while (rezept.schritt())
        zeilen << QStringLiteral("zeile %1|%2|%3")
                      .arg(rezept.spalte(0).ganzzahl())
                      .arg(rezept.spalte(1).ganzzahl())
                      .arg(rezept.spalte(2).kommazahl());
    return zeilen.join(u'\n');
}

// Returns 0 when there is no such ingredient.
qint64 salat_id(zelvo::Verbindung& con) {
    for (const Zutat& z : ZutatenStore(con).alle())
        if (z.name == u"Salat")
            return z.id;
    return 0;
}

QString inhalt(const QString& pfad) {
    // Read-only, so looking into a backup cannot change it, and a missing file raises an error
    // instead of being created empty.
    zelvo::Verbindung con = zelvo::test::datei_oeffnen(pfad.toStdString(), SQLite::OPEN_READONLY);
    return inhalt(con);
}

// Keeps the order of the list, since several tests check that order and not just the names.
QStringList namen(const std::vector<Sicherung>& liste) {
    QStringList ergebnis;
    for (const Sicherung& s : liste)
        ergebnis << QFileInfo(s.pfad).fileName();
    return ergebnis;
}

QStringList dateien(const QString& ordner) {
    return QDir(ordner).entryList(QDir::Files, QDir::Name);
}

// Write-only opening truncates, so with empty content an existing database becomes a file of zero
// bytes. A failed QVERIFY leaves this helper alone; the calling test goes on with the failure
// recorded.
void lege_an(const QString& pfad, const QByteArray& inhalt = QByteArray("alt")) {
    QFile datei(pfad);
    QVERIFY(datei.open(QIODevice::WriteOnly));
    datei.write(inhalt);
}

// "zelvo-2026-12-01.sqlite3" and so on for the days before `bis`, newest last.
QStringList tage_vor(const QDate& bis, int anzahl) {
    // The day `bis` itself is not among them: five days before 20 December give the 15th to the
    // 19th.
    QStringList liste;
    for (int i = anzahl; i >= 1; --i)
        liste << QStringLiteral("zelvo-%1.sqlite3")
                     .arg(bis.addDays(-i).toString(QStringLiteral("yyyy-MM-dd")));
    return liste;
}

} // namespace

class TestSicherung : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void der_ordner_liegt_neben_der_datenbank();
    void einmal_am_tag();
    void die_letzten_vierzehn_bleiben_data();
    void die_letzten_vierzehn_bleiben();
    void die_zuletzt_geschriebenen_bleiben_data();
    void die_zuletzt_geschriebenen_bleiben();
    void der_stand_vor_wiederherstellung_bleibt_data();
    void der_stand_vor_wiederherstellung_bleibt();
    void gescheiterte_sicherung_hinterlaesst_nichts();
    void gescheiterte_sicherung_steht_im_fenster_data();
    void gescheiterte_sicherung_steht_im_fenster();
    void leere_datei_ist_beschaedigt();
    void beschaedigte_datei_beim_start_ersetzen_data();
    void beschaedigte_datei_beim_start_ersetzen();
    void wiederherstellen_behaelt_den_jetzigen_stand();
    void wiederherstellen_einer_aelteren_version();
    void unbrauchbare_sicherung_wird_abgelehnt_data();
    void unbrauchbare_sicherung_wird_abgelehnt();
    void dialog_aus_dem_fenster_data();
    void dialog_aus_dem_fenster();
    void der_start_sichert();
    void sperre_eines_beendeten_nicht_ersetzbar();

private:
    std::unique_ptr<test::TestDatenbank> db;
    // The path is worked out from the database's place in init. The folder itself is not made
    // there, so tests that put files into it call mkpath first.
    QString ordner;
};

void TestSicherung::init() {
    db = std::make_unique<test::TestDatenbank>();
    ordner = sicherungsordner(db->pfad());
}

void TestSicherung::cleanup() {
    // Runs after a failed test too, so the connection is released before the next database is set
    // up.
    db.reset();
}

void TestSicherung::der_ordner_liegt_neben_der_datenbank() {
    QCOMPARE(sicherungsordner(QStringLiteral("/home/koch/Documents/Zelvo/zelvo.sqlite3")),
             QStringLiteral("/home/koch/Documents/Zelvo/Sicherungen"));
    // From the open connection, whatever path it was opened with.
    QCOMPARE(QFileInfo(sicherungsordner(db->con)).canonicalFilePath(),
             QFileInfo(ordner).canonicalFilePath());
}

void TestSicherung::einmal_am_tag() {
    // Returns the path of the snapshot when one was written and nothing when the day already has
    // its own. The first call also makes the folder.
    const std::optional<QString> erste = sichere_taeglich(db->con, ordner, HEUTE);
    QCOMPARE(erste, std::optional<QString>(QDir(ordner).filePath("zelvo-2026-12-20.sqlite3")));
    const QString am_morgen = inhalt(db->con);
    QCOMPARE(inhalt(*erste), am_morgen);
    QCOMPARE(dateien(ordner), (QStringList{"reihenfolge.txt", "zelvo-2026-12-20.sqlite3"}));

    // A second start the same day leaves the morning's snapshot as it is.
    ZutatenStore zutaten(db->con);
    // Each price is changed so that a snapshot written a second time would differ from the
    // morning's text.
    for (const Zutat& z : zutaten.alle())
        zutaten.setze_preis(z.id, 99);
    QVERIFY(!sichere_taeglich(db->con, ordner, HEUTE));
    QCOMPARE(inhalt(*erste), am_morgen);

    // The next day has one of its own.
    QCOMPARE(sichere_taeglich(db->con, ordner, HEUTE.addDays(1)),
             std::optional<QString>(QDir(ordner).filePath("zelvo-2026-12-21.sqlite3")));
    QCOMPARE(inhalt(QDir(ordner).filePath("zelvo-2026-12-21.sqlite3")), inhalt(db->con));
    // The list leaves out reihenfolge.txt, which stands in the same folder, and puts the newest
    // snapshot first.
    QCOMPARE(namen(sicherungen(ordner)),
             (QStringList{"zelvo-2026-12-21.sqlite3", "zelvo-2026-12-20.sqlite3"}));
}

// The rows give the folder before a start and what must be left after it. Fourteen daily snapshots
// stay, and today's is one of them, so at most thirteen older ones survive. With gaps, two old
// files and the twelve latest days make fifteen together with today's, and the one of January 2025
// goes.
void TestSicherung::die_letzten_vierzehn_bleiben_data() {
    QTest::addColumn<QStringList>("vorhanden");
    QTest::addColumn<QStringList>("geblieben"); // besides today's
    QTest::addRow("fewer than fourteen: all stay") << tage_vor(HEUTE, 5) << tage_vor(HEUTE, 5);
    // Sixteen older files and today's make seventeen, three more than are kept.
    QTest::addRow("sixteen older days: the three oldest go")
        << tage_vor(HEUTE, 16) << tage_vor(HEUTE, 13);
    // Files of no known order of writing (from an earlier version) go by their dates.
    QTest::addRow("gaps in the days")
        << QStringList{"zelvo-2025-01-31.sqlite3", "zelvo-2026-11-02.sqlite3"} + tage_vor(HEUTE, 12)
        << QStringList{"zelvo-2026-11-02.sqlite3"} + tage_vor(HEUTE, 12);
    // Kept apart: they hold what no daily snapshot holds.
    QTest::addRow("states kept before restores do not count")
        << tage_vor(HEUTE, 13) + QStringList{"zelvo-2026-12-19-170000.sqlite3"}
        << tage_vor(HEUTE, 13) + QStringList{"zelvo-2026-12-19-170000.sqlite3"};
    // Partial files go together with the journals SQLite leaves beside them, under a daily name as
    // well as under one that carries a time.
    QTest::addRow("what broken-off snapshots left goes")
        << tage_vor(HEUTE, 3) + QStringList{"zelvo-2026-12-03.sqlite3.teil",
                                            "zelvo-2026-12-03.sqlite3.teil-journal",
                                            "zelvo-2026-12-19-170000.sqlite3.teil-journal",
                                            "zelvo-2026-12-19-170000.sqlite3.teil"}
        << tage_vor(HEUTE, 3);
    // Not ours: a note, a name with no date, a snapshot that broke off.
    QTest::addRow("other files stay")
        << tage_vor(HEUTE, 16) + QStringList{"notiz.txt", "zelvo-2026-13-45.sqlite3",
                                             "zelvo-kopie.sqlite3", "zelvo-2026-12-20.sqlite3.teil"}
        << tage_vor(HEUTE, 13) +
               QStringList{"notiz.txt", "zelvo-2026-13-45.sqlite3", "zelvo-kopie.sqlite3"};
}

void TestSicherung::die_letzten_vierzehn_bleiben() {
    QFETCH(QStringList, vorhanden);
    QFETCH(QStringList, geblieben);
    QVERIFY(QDir().mkpath(ordner));
    // The files hold just the word "alt" and are no databases, so what stays and what goes is
    // settled without reading a valid database from them.
    for (const QString& name : vorhanden)
        lege_an(QDir(ordner).filePath(name));
    QVERIFY(sichere_taeglich(db->con, ordner, HEUTE));
    // The start adds today's snapshot and reihenfolge.txt to whatever was there. The sort below
    // puts them in the order in which dateien lists the folder.
    geblieben << QStringLiteral("zelvo-2026-12-20.sqlite3") << QStringLiteral("reihenfolge.txt");
    geblieben.sort();
    QCOMPARE(dateien(ordner), geblieben);
    const std::vector<Sicherung> liste = sicherungen(ordner);
    // A snapshot without a time is a daily one. Those with a time were kept at a restore and do
    // not count towards the limit.
    QVERIFY(std::count_if(liste.begin(), liste.end(),
                          [](const Sicherung& s) { return !s.uhrzeit; }) <= SICHERUNGEN_BEHALTEN);
}

void TestSicherung::die_zuletzt_geschriebenen_bleiben_data() {
    QTest::addColumn<QList<int>>("tage");      // the days of the starts, from HEUTE, in order
    QTest::addColumn<QList<int>>("geblieben"); // the days whose snapshots stay
    QList<int> vierzehn_spaeter, ab_drei;
    for (int i = 1; i <= 14; ++i)
        vierzehn_spaeter << i;
    for (int i = 3; i <= 16; ++i)
        ab_drei << i;
    // The lists are copied before days are appended, because << changes the list it is applied to
    // and later rows need the plain fourteen. Days 1 to 16 are sixteen snapshots, so days 1 and 2
    // go.
    QTest::addRow("clock as it goes: the two written first go")
        << (QList<int>(vierzehn_spaeter) << 15 << 16) << ab_drei;
    // Fourteen snapshots of later days, then a start on a day before all of them: the
    // snapshot just written stays, and the first one written goes.
    QTest::addRow("clock set back before all backups")
        << (QList<int>(vierzehn_spaeter) << -100) << (vierzehn_spaeter.mid(1) << -100);
    // Again sixteen snapshots are written, and days 1 and 2 go because they were written first,
    // although days -100 and -200 bear the earlier dates.
    QTest::addRow("clock set back twice") << (QList<int>(vierzehn_spaeter) << -100 << -200)
                                          << (vierzehn_spaeter.mid(2) << -100 << -200);
    // Written are days 1 to 13, then 5000, 14 and 15. Days 3 to 13 are eleven, and the last three
    // make fourteen. The far date of day 5000 neither pushes others out nor is dropped once the
    // clock is right.
    QTest::addRow("clock set forward, then right again")
        << (QList<int>(vierzehn_spaeter.mid(0, 13)) << 5000 << 14 << 15)
        << (vierzehn_spaeter.mid(2, 11) << 5000 << 14 << 15);
}

void TestSicherung::die_zuletzt_geschriebenen_bleiben() {
    QFETCH(QList<int>, tage);
    QFETCH(QList<int>, geblieben);
    ZutatenStore zutaten(db->con);
    const qint64 salat = salat_id(db->con);
    for (const int tag : tage) {
        // Each snapshot holds its own price, to know it by.
        zutaten.setze_preis(salat, 100 + tag);
        // Each day in a row is different, so each call must write. With an expected order by date
        // alone, a start on an earlier day could lose the file it had just made.
        const std::optional<QString> neu = sichere_taeglich(db->con, ordner, HEUTE.addDays(tag));
        QVERIFY(neu);
        // The snapshot of the start is never the one taken away.
        QVERIFY2(QFileInfo::exists(*neu), qPrintable(*neu));
    }
    QStringList erwartet;
    // The data rows list the days as they were written, so they are walked backwards to get the
    // last one first.
    for (auto it = geblieben.crbegin(); it != geblieben.crend(); ++it)
        erwartet << QStringLiteral("zelvo-%1.sqlite3")
                        .arg(HEUTE.addDays(*it).toString(QStringLiteral("yyyy-MM-dd")));
    // Listed as written, the last first, as the dialog lists them.
    QCOMPARE(namen(sicherungen(ordner)), erwartet);
    // The front entry must be the last one written also when its date is the earliest. Its price
    // proves it: after day 16 the snapshot holds 116.
    const Sicherung letzte = sicherungen(ordner).front();
    zelvo::Verbindung con =
        zelvo::test::datei_oeffnen(letzte.pfad.toStdString(), SQLite::OPEN_READONLY);
    QCOMPARE(zelvo::test::datei(con)
                 .execAndGet("SELECT preis_pro_einheit FROM zutat WHERE name = 'Salat'")
                 .getDouble(),
             100.0 + tage.back());
}

void TestSicherung::der_stand_vor_wiederherstellung_bleibt_data() {
    QTest::addColumn<int>("wiederhergestellt"); // the day of the restore, from HEUTE
    QTest::addColumn<QList<int>>("danach");     // the days of the starts after it
    QTest::addColumn<bool>("bleibt");
    QList<int> monat_spaeter, monat_zurueck;
    // Runs one day past the limit, so both lists have enough starts to use up the month. They
    // differ in the direction of the clock alone.
    for (int i = 1; i <= VORHER_BEHALTEN_TAGE + 1; ++i) {
        monat_spaeter << i;
        monat_zurueck << -i;
    }
    QTest::addRow("next start, clock right") << 0 << QList<int>{1} << true;
    // The restore's snapshot bears a date before every daily one.
    QTest::addRow("clock set back at the restore") << -400 << QList<int>{-399, -398} << true;
    // Two starts are too few to drop the kept state, even though the calendar says that more than
    // a year has passed.
    QTest::addRow("clock set forward after the restore") << 0 << QList<int>{400, 401} << true;
    // The reverse case: there are enough starts, but by the clock no time has gone by since the
    // restore. The state stays here and goes in the next row, where the starts and the clock both
    // show the month.
    QTest::addRow("a month of starts, clock set back") << 0 << monat_zurueck << true;
    QTest::addRow("a month of starts by the clock and by the snapshots")
        << 0 << monat_spaeter << false;
}

void TestSicherung::der_stand_vor_wiederherstellung_bleibt() {
    QFETCH(int, wiederhergestellt);
    QFETCH(QList<int>, danach);
    QFETCH(bool, bleibt);
    // The restore needs a backup to read, so one is written for the day before. It also stands
    // beside the kept state while later starts clear up.
    const QString sicherung = *sichere_taeglich(db->con, ordner, HEUTE.addDays(-1));
    // The time is passed in, and the name of the kept state is made from it. The function returns
    // that path, which the last check looks for.
    const QString vorher = stelle_wieder_her(
        db->con, sicherung, ordner, QDateTime(HEUTE.addDays(wiederhergestellt), QTime(17, 0)));
    for (const int tag : danach)
        sichere_taeglich(db->con, ordner, HEUTE.addDays(tag));
    QCOMPARE(QFileInfo::exists(vorher), bleibt);
}

void TestSicherung::gescheiterte_sicherung_hinterlaesst_nichts() {
    // A file where the folder should be: nothing can be written, and nothing is left.
    lege_an(ordner);
    QVERIFY_THROWS_EXCEPTION(std::exception, sichere_taeglich(db->con, ordner, HEUTE));
    // The file in the way is left as it is, neither removed nor replaced by a folder.
    QVERIFY(QFileInfo(ordner).isFile());

    // A snapshot that broke off is not taken for the day's one, and a name taken already
    // is not overwritten.
    QFile::remove(ordner);
    QVERIFY(QDir().mkpath(ordner));
    const QString heutige = QDir(ordner).filePath(QStringLiteral("zelvo-2026-12-20.sqlite3"));
    // The partial file bears today's name. The start must still write the snapshot, and the
    // partial file must be gone afterwards.
    lege_an(heutige + QStringLiteral(".teil"), "abgebrochen");
    QVERIFY(sichere_taeglich(db->con, ordner, HEUTE));
    QCOMPARE(inhalt(heutige), inhalt(db->con));
    QVERIFY(!QFileInfo::exists(heutige + QStringLiteral(".teil")));
    // sichere_taeglich skips a day that has its snapshot, so the write to a taken name is tried
    // directly. It must throw and leave the content alone.
    QVERIFY_THROWS_EXCEPTION(std::exception, schreibe_schnappschuss(db->con, heutige));
    QCOMPARE(inhalt(heutige), inhalt(db->con));
}

namespace {

// Overwrites the page of the ingredients' table with bytes that are no page.
void verderbe_zutaten(zelvo::Verbindung& con, const QString& pfad) {
    // Pages are numbered from 1, hence the root page less one times the page size: page 3 with
    // pages of 4096 bytes begins at byte 8192. The first page is not touched, so the file still
    // opens and the damage shows when the table is read.
    const int seite = zelvo::erste_zahl(con, "PRAGMA page_size");
    const int wurzel =
        zelvo::erste_zahl(con, "SELECT rootpage FROM sqlite_schema WHERE name = 'zutat'");
    // Opened for reading and writing, so the file is not truncated. The bytes go in past SQLite,
    // which means that an open connection may still hold the good page in memory.
    QFile datei(pfad);
    QVERIFY(datei.open(QIODevice::ReadWrite));
    QVERIFY(datei.seek(qint64(wurzel - 1) * seite));
    datei.write(QByteArray(seite, '\x5a'));
}

} // namespace

void TestSicherung::gescheiterte_sicherung_steht_im_fenster_data() {
    QTest::addColumn<QString>("fall");
    QTest::addColumn<QString>("erwartet");
    QTest::addRow("disk full") << "voll"
                               << "Die heutige Sicherung wurde nicht geschrieben: der "
                                  "Speicherplatz ist voll. Bitte Platz auf dem Datenträger "
                                  "freigeben; Zelvo sichert beim nächsten Start.";
    QTest::addRow("damaged page") << "beschaedigt"
                                  << "Die heutige Sicherung wurde nicht geschrieben: die "
                                     "Datenbank ist beschädigt. Bitte über „Sicherungen…“ die "
                                     "letzte gute Sicherung wiederherstellen.";
    QTest::addRow("no folder can be made")
        << "ordner"
        << "Die heutige Sicherung wurde nicht geschrieben: Bitte prüfen, ob der Ordner "
           "„Sicherungen“ neben der Datenbank beschreibbar ist und Platz hat; Zelvo sichert "
           "beim nächsten Start.";
}

void TestSicherung::gescheiterte_sicherung_steht_im_fenster() {
    QFETCH(QString, fall);
    QFETCH(QString, erwartet);
    // A folder whose name Qt's rich text would show in bold.
    const QString fremder_ordner = db->dir.filePath(QStringLiteral("<b>Sicherungen"));
    // Stands outside the try block and stays empty unless the damaged page is the case at hand,
    // the one case that needs a second connection.
    std::optional<zelvo::Verbindung> kaputt;
    QString fehlertext;
    try {
        if (fall == u"voll") {
            // A full disk cannot be brought about here, so the error SQLite would report is thrown
            // by hand. The other two cases fail for real.
            throw SQLite::Exception("database or disk is full", SQLITE_FULL);
        } else if (fall == u"beschaedigt") {
            verderbe_zutaten(db->con, db->pfad());
            // A new connection has to read the page from the file. The one used so far could still
            // serve the table from its cache.
            kaputt.emplace(
                zelvo::test::datei_oeffnen(db->pfad().toStdString(), SQLite::OPEN_READWRITE));
            sichere_taeglich(*kaputt, fremder_ordner, HEUTE);
        } else {
            // A file stands where the folder should be made, so the backup fails before there is
            // any place to write to.
            lege_an(fremder_ordner);
            sichere_taeglich(db->con, fremder_ordner, HEUTE);
        }
        QFAIL("the backup did not fail");
    } catch (const std::exception& fehler) {
        fehlertext = QString::fromUtf8(fehler.what());
        // The window gets a sound database of its own, because the first one may be the damaged
        // one. The message is made from the error alone.
        test::TestDatenbank andere;
        MainWindow w(andere.con);
        zeige_sicherungsfehler(w, fehler);
        auto* zeile = w.statusBar()->findChild<QLabel*>(QStringLiteral("sicherungsfehler"));
        QVERIFY(zeile);
        QCOMPARE(zeile->text(), erwartet);
        QCOMPARE(zeile->textFormat(), Qt::PlainText);
        // The status line gives the advice in the cook's words, and the tooltip keeps the text of
        // the error unchanged.
        QCOMPARE(zeile->toolTip(), fehlertext);
    }
    // Nothing half-written is left to be taken for a backup.
    if (QFileInfo(fremder_ordner).isDir())
        QCOMPARE(sicherungen(fremder_ordner).size(), std::size_t(0));
}

void TestSicherung::leere_datei_ist_beschaedigt() {
    QTemporaryDir home;
    const QString pfad = home.filePath(QStringLiteral("zelvo.sqlite3"));
    // Zero bytes are a valid empty database to SQLite, so without a check of its own the program
    // would set up a new kitchen in the file and hide the loss.
    lege_an(pfad, QByteArray());
    try {
        Datenbankverbindung verbindung(pfad);
        QFAIL("an empty file was opened as a new database");
    } catch (const std::exception& fehler) {
        QCOMPARE(fehlerart(fehler), Datenbankfehlerart::Beschaedigt);
    }
    // Not filled with the sample kitchen.
    QCOMPARE(QFileInfo(pfad).size(), qint64(0));
    // A file that is not there yet is a first start, as ever.
    QFile::remove(pfad);
    Datenbankverbindung neu(pfad);
    // One dish shows that the sample kitchen was written, as it should be when no file was there.
    QCOMPARE(zelvo::test::datei(neu.con()).execAndGet("SELECT COUNT(*) FROM gericht").getInt64(),
             1);
}

void TestSicherung::beschaedigte_datei_beim_start_ersetzen_data() {
    QTest::addColumn<QString>("datei"); // what stands at the database's place
    QTest::addColumn<bool>("mit_sicherung");
    QTest::addColumn<QString>("knopf"); // the button pressed, empty for none offered
    QTest::addColumn<bool>("ersetzt");
    QTest::addRow("empty file, the backup taken")
        << "leer" << true << "Sicherung wiederherstellen…" << true;
    QTest::addRow("damaged file, the backup taken")
        << "kaputt" << true << "Sicherung wiederherstellen…" << true;
    QTest::addRow("damaged file, ended") << "kaputt" << true << "Beenden" << false;
    QTest::addRow("empty file without a backup") << "leer" << false << "" << false;
}

void TestSicherung::beschaedigte_datei_beim_start_ersetzen() {
    QFETCH(QString, datei);
    QFETCH(bool, mit_sicherung);
    QFETCH(QString, knopf);
    QFETCH(bool, ersetzt);
    if (mit_sicherung) {
        // Two backups two days apart, so that the choice offered has an order to check. Nothing
        // changes between them, so both hold the content compared at the end.
        sichere_taeglich(db->con, ordner, HEUTE.addDays(-2));
        sichere_taeglich(db->con, ordner, HEUTE);
    }
    const QString gesichert = inhalt(db->con);
    // Reads the bytes before the file is spoilt. They serve at the end to show that the file put
    // aside is the spoilt one.
    const QByteArray vorher = [&] {
        if (datei == u"leer")
            return QByteArray();
        QFile f(db->pfad());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    if (datei == u"leer") {
        lege_an(db->pfad(), QByteArray());
    } else {
        // Its head no longer that of a database.
        QFile f(db->pfad());
        // Opening for reading and writing keeps the length of the file. The new bytes cover its
        // beginning, which holds the header SQLite checks first.
        QVERIFY(f.open(QIODevice::ReadWrite));
        f.write(QByteArray(4096, '\x5a'));
    }

    QStringList gesehen;
    // biete_wiederherstellung_an waits inside modal dialogs, so the test cannot go on to answer
    // them. The timer fires in the event loop of the dialog and does it from there.
    QTimer waechter;
    waechter.setInterval(5);
    QObject::connect(&waechter, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // The mark on the widget has each dialog answered once, though the timer may find it open
        // several times.
        if (!modal || modal->property("beantwortet").toBool())
            return;
        modal->setProperty("beantwortet", true);
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            gesehen << box->text();
            QCOMPARE(box->textFormat(), Qt::PlainText);
            // The button is looked up by its label. When none fits, as in the case without a
            // backup, the box is rejected so that the call returns.
            for (QAbstractButton* b : box->buttons())
                if (b->text() == knopf)
                    return b->click();
            return box->reject();
        }
        // Accepted without a choice, so the entry selected at the start is taken.
        if (auto* wahl = qobject_cast<QInputDialog*>(modal)) {
            gesehen << wahl->comboBoxItems().join(u'|');
            return wahl->accept();
        }
        // A dialog of another kind is closed as well, since the test would otherwise hang in it.
        modal->close();
    });
    waechter.start();
    bool wiederhergestellt = false;
    try {
        Datenbankverbindung verbindung(db->pfad());
        QFAIL("the file opened");
    } catch (const std::exception& fehler) {
        // The error from opening the file is passed on. The result says whether the database was
        // replaced, in which case it can be opened again.
        wiederhergestellt = biete_wiederherstellung_an(db->pfad(), fehler);
    }
    waechter.stop();
    QCOMPARE(wiederhergestellt, ersetzt);
    QVERIFY(!gesehen.isEmpty());
    if (!mit_sicherung) {
        QVERIFY2(gesehen.front().contains(QStringLiteral("Es gibt noch keine Sicherung")),
                 qPrintable(gesehen.front()));
        QCOMPARE(QFileInfo(db->pfad()).size(), qint64(0));
        return;
    }
    QVERIFY2(gesehen.front().contains(QStringLiteral("Die letzte Sicherung ist vom 20.12.2026")),
             qPrintable(gesehen.front()));
    // Ending the program needs a single dialog. The list of backups must not come up after it.
    if (!ersetzt) {
        QCOMPARE(gesehen.size(), 1);
        return;
    }
    // The latest first among all there are.
    QCOMPARE(gesehen.value(1), QStringLiteral("20.12.2026|18.12.2026"));
    // Opens the file anew, since the connection in db was opened before its content was spoilt and
    // replaced.
    Datenbankverbindung verbindung(db->pfad());
    QCOMPARE(inhalt(verbindung.con()), gesichert);
    // The file as it was is kept beside the backups, and not offered as one.
    const QStringList beiseite =
        QDir(ordner).entryList({QStringLiteral("beschaedigt-*.sqlite3")}, QDir::Files);
    QCOMPARE(beiseite.size(), 1);
    QFile alt(QDir(ordner).filePath(beiseite.front()));
    QVERIFY(alt.open(QIODevice::ReadOnly));
    // An empty file must have been kept empty. A damaged one must differ from the bytes read
    // before the damage, or the wrong state would have been put aside.
    if (datei == u"leer")
        QCOMPARE(alt.size(), qint64(0));
    else
        QVERIFY(alt.readAll() != vorher);
    QCOMPARE(sicherungen(ordner).size(), std::size_t(2));
}

void TestSicherung::wiederherstellen_behaelt_den_jetzigen_stand() {
    const QString sicherung = *sichere_taeglich(db->con, ordner, HEUTE);
    const QString gesichert = inhalt(db->con);
    ZutatenStore zutaten(db->con);
    const qint64 salat = salat_id(db->con);
    zutaten.setze_preis(salat, 99);
    GerichteStore gerichte(db->con);
    // Together with the price above, the new dish and the removed line change each of the three
    // tables that inhalt compares.
    gerichte.anlegen(QStringLiteral("Pasta"), 9);
    gerichte.zeile_entfernen(1);
    const QString geaendert = inhalt(db->con);

    const QString vorher =
        stelle_wieder_her(db->con, sicherung, ordner, QDateTime(HEUTE, QTime(17, 5, 9)));
    // The live connection holds the snapshot, and goes on working as before.
    QCOMPARE(inhalt(db->con), gesichert);
    // SQLite keeps this setting per connection and not in the file, so it is checked on the live
    // connection after the content has been exchanged under it.
    QCOMPARE(zelvo::erste_zahl(db->con, "PRAGMA foreign_keys"), 1);
    QCOMPARE(zelvo::erste_zahl(db->con, "PRAGMA user_version"), SCHEMA_VERSION);
    // The store was made before the restore and is used on purpose: pages hold such stores and
    // must be able to go on with them.
    zutaten.setze_preis(salat, 4);
    // Another connection to the file sees the same.
    QCOMPARE(inhalt(db->pfad()), inhalt(db->con));

    // What it replaced is a snapshot of its own, listed beside the day's.
    QCOMPARE(vorher, QDir(ordner).filePath("zelvo-2026-12-20-170509.sqlite3"));
    QCOMPARE(inhalt(vorher), geaendert);
    const std::vector<Sicherung> liste = sicherungen(ordner);
    QCOMPARE(namen(liste),
             (QStringList{"zelvo-2026-12-20-170509.sqlite3", "zelvo-2026-12-20.sqlite3"}));
    // The time comes from the name, 170509 for 17:05:09. The daily snapshot has none, which is how
    // the two kinds are told apart.
    QCOMPARE(liste.front().uhrzeit, std::optional<QTime>(QTime(17, 5, 9)));
    QVERIFY(!liste.back().uhrzeit);
    // The price set after the restore went to the database and not to the backup, which can be
    // restored again.
    QCOMPARE(inhalt(sicherung), gesichert);
}

void TestSicherung::wiederherstellen_einer_aelteren_version() {
    // A snapshot from a build before the price history: restored, it gets the tables it lacks.
    const QString alt = QDir(db->dir.path()).filePath(QStringLiteral("alt.sqlite3"));
    {
        // Opened without the usual set-up, so the file gets the tables of SCHEMA and nothing
        // newer. The block closes the connection before the file is restored.
        zelvo::Verbindung frueher = zelvo::test::datei_oeffnen(
            alt.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        zelvo::fuehre_aus(frueher, SCHEMA);
        zelvo::fuehre_aus(frueher,
                          "INSERT INTO zutat (name, preis_pro_einheit) VALUES ('Mehl', 0.9)");
    }
    // The file lies beside the database and not in the backup folder, and a restore takes it from
    // there.
    stelle_wieder_her(db->con, alt, ordner, QDateTime(HEUTE, QTime(8, 0)));
    QCOMPARE(zelvo::erste_zahl(db->con, "PRAGMA user_version"), SCHEMA_VERSION);
    // One name means that the content was replaced and not mixed with the sample kitchen that was
    // there before.
    QCOMPARE(QString::fromStdString(zelvo::test::datei(db->con)
                                        .execAndGet("SELECT group_concat(name) FROM zutat")
                                        .getString()),
             QStringLiteral("Mehl"));
    // The old file had no history, so its one ingredient gets one entry for the price it came
    // with.
    QCOMPARE(zelvo::erste_zahl(db->con, "SELECT COUNT(*) FROM preis_historie"), 1);
}

void TestSicherung::unbrauchbare_sicherung_wird_abgelehnt_data() {
    QTest::addColumn<QString>("art");
    QTest::addRow("not a database") << "text";
    QTest::addRow("damaged database") << "kaputt";
    QTest::addRow("database of another program") << "fremd";
    QTest::addRow("missing file") << "fehlt";
}

void TestSicherung::unbrauchbare_sicherung_wird_abgelehnt() {
    QFETCH(QString, art);
    QVERIFY(QDir().mkpath(ordner));
    // The name is that of a proper daily snapshot, so a refusal has to come from the content. For
    // the missing file no branch below applies, and the path stays empty.
    const QString pfad = QDir(ordner).filePath(QStringLiteral("zelvo-2026-12-01.sqlite3"));
    if (art == u"text") {
        lege_an(pfad, "Mehl 1 kg 0,89\n");
    } else if (art == u"kaputt") {
        schreibe_schnappschuss(db->con, pfad);
        QFile datei(pfad);
        QVERIFY(datei.open(QIODevice::ReadWrite));
        // Skips the first 4096 bytes and spoils the 12288 after them. The header stays readable,
        // so a look at the beginning of the file is not enough to find the damage.
        QVERIFY(datei.seek(4096));
        datei.write(QByteArray(3 * 4096, '\x5a'));
    } else if (art == u"fremd") {
        zelvo::Verbindung fremd = zelvo::test::datei_oeffnen(
            pfad.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // Sound as a database, but without the tables of a kitchen, so it must be refused for what
        // it lacks.
        zelvo::fuehre_aus(fremd, "CREATE TABLE notiz (text TEXT)");
    }
    const QString vorher = inhalt(db->con);
    // Taken after the unusable file was made, so the comparison at the end shows what the refused
    // restore alone would have added.
    const QStringList da = dateien(ordner);

    QVERIFY_THROWS_EXCEPTION(std::runtime_error, stelle_wieder_her(db->con, pfad, ordner,
                                                                   QDateTime(HEUTE, QTime(9, 0))));
    QCOMPARE(inhalt(db->con), vorher);
    // Refused before anything was written: no state kept for a restore that did not happen.
    QCOMPARE(dateien(ordner), da);
}

void TestSicherung::dialog_aus_dem_fenster_data() {
    QTest::addColumn<int>("antwort");
    QTest::addColumn<bool>("wiederhergestellt");
    QTest::addRow("confirmed") << int(QMessageBox::Yes) << true;
    QTest::addRow("declined") << int(QMessageBox::No) << false;
}

void TestSicherung::dialog_aus_dem_fenster() {
    QFETCH(int, antwort);
    QFETCH(bool, wiederhergestellt);
    sichere_taeglich(db->con, ordner, HEUTE.addDays(-1));
    GerichteStore gerichte(db->con);
    const qint64 burger = gerichte.alle().front().id;
    // Three names mark three states: Cheeseburger in the older backup, Doppelburger in the newer
    // one and Dreifachburger in the live database. The title on the page then tells which one is
    // shown.
    gerichte.setze_name(burger, QStringLiteral("Doppelburger"));
    sichere_taeglich(db->con, ordner, HEUTE);
    gerichte.setze_name(burger, QStringLiteral("Dreifachburger"));
    const QString jetzt = inhalt(db->con);

    MainWindow w(db->con);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* kalkulation = qobject_cast<KalkulationPage*>(w.seiten->widget(0));
    QVERIFY(kalkulation);
    QCOMPARE(kalkulation->titel->text(), QStringLiteral("Dreifachburger"));
    auto* knopf = w.findChild<QPushButton*>(QStringLiteral("sicherung"));
    QVERIFY(knopf);
    QCOMPARE(knopf->toolTip(), QStringLiteral("Sicherung wiederherstellen…"));

    QStringList eintraege;
    test::GesehenerDialog frage;
    // Queued before the click, because the click does not return while the dialog is open. The
    // timer runs in the dialog's own event loop, when it is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<SicherungDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        for (int i = 0; i < dialog->liste->count(); ++i)
            eintraege << dialog->liste->item(i)->text();
        // The older of the two, from the day before.
        dialog->liste->setCurrentRow(1);
        // The restore button opens a question on top of the dialog. beantworte_dialog presses the
        // button, gives the answer and returns what the question said, to be checked after the
        // dialog has closed.
        frage = test::beantworte_dialog([&] { dialog->wiederherstellen_btn->click(); },
                                        QMessageBox::StandardButton(antwort));
        // The dialog may still be open, for one after a refusal. Without closing it the click on
        // the window's button would not return.
        if (dialog->isVisible())
            dialog->reject();
    });
    knopf->click();

    QCOMPARE(eintraege, (QStringList{"20.12.2026", "19.12.2026"}));
    QCOMPARE(frage.titel, QStringLiteral("Sicherung wiederherstellen"));
    QVERIFY2(frage.text.contains(QStringLiteral("19.12.2026")), qPrintable(frage.text));
    QCOMPARE(frage.icon, QMessageBox::Question);
    if (wiederhergestellt) {
        // The page shown reads the restored file at once.
        QCOMPARE(kalkulation->titel->text(), QStringLiteral("Cheeseburger"));
        QCOMPARE(inhalt(db->con), inhalt(QDir(ordner).filePath("zelvo-2026-12-19.sqlite3")));
        // The state it replaced is kept, under the time of the restore.
        const std::vector<Sicherung> liste = sicherungen(ordner);
        QCOMPARE(liste.size(), std::size_t(3));
        // The kept state is the one with a time. It is searched for this way because the restore
        // took the real time, so its name is not known beforehand.
        const auto vorher = std::find_if(liste.begin(), liste.end(),
                                         [](const Sicherung& s) { return s.uhrzeit.has_value(); });
        QVERIFY(vorher != liste.end());
        QCOMPARE(inhalt(vorher->pfad), jetzt);
    } else {
        QCOMPARE(kalkulation->titel->text(), QStringLiteral("Dreifachburger"));
        QCOMPARE(inhalt(db->con), jetzt);
        QCOMPARE(sicherungen(ordner).size(), std::size_t(2));
    }
}

void TestSicherung::der_start_sichert() {
    QTemporaryDir home;
    QProcess zelvo;
    QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
    // The program finds its data below HOME, so the test works in a temporary folder and does not
    // touch the kitchen of whoever runs it.
    umgebung.insert(QStringLiteral("HOME"), home.path());
    zelvo.setProcessEnvironment(umgebung);
    zelvo.start(QStringLiteral(ZELVO_PROGRAMM), QStringList());
    QVERIFY2(zelvo.waitForStarted(), qPrintable(zelvo.errorString()));
    const QString bei_zelvo = home.filePath(QStringLiteral("Documents/Zelvo/Sicherungen"));
    // Whatever day the program thinks it is. It starts within seconds; a failing wait runs
    // three times as long, which must stay below the test's own limit.
    QTRY_VERIFY_WITH_TIMEOUT(sicherungen(bei_zelvo).size() == 1, 60000);
    // The program shows a window and would not end by itself. It has to be gone before its files
    // are read and the folder is removed.
    zelvo.kill();
    QVERIFY(zelvo.waitForFinished(30000));
    const Sicherung erste = sicherungen(bei_zelvo).front();
    // No time, so it is the daily snapshot and not a state kept at a restore.
    QVERIFY(!erste.uhrzeit);
    zelvo::Verbindung con =
        zelvo::test::datei_oeffnen(erste.pfad.toStdString(), SQLite::OPEN_READONLY);
    QCOMPARE(
        zelvo::test::datei(con).execAndGet("SELECT group_concat(name) FROM gericht").getString(),
        std::string("Cheeseburger"));
}

void TestSicherung::sperre_eines_beendeten_nicht_ersetzbar() {
    // A window killed leaves its lock; taking it over writes a file beside it, which on a
    // full disk fails. A folder in that file's place fails the same way.
    QTemporaryDir home;
    QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
    umgebung.insert(QStringLiteral("HOME"), home.path());
    const QString datenbank = home.filePath(QStringLiteral("Documents/Zelvo/zelvo.sqlite3"));
    const QString sperre = datenbank + QStringLiteral(".lock");
    {
        QProcess fenster;
        fenster.setProcessEnvironment(umgebung);
        fenster.start(QStringLiteral(ZELVO_PROGRAMM), QStringList());
        QVERIFY(fenster.waitForStarted());
        // Waits for content and not just for the file, so that the kill below leaves a lock that
        // names its owner.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(sperre).size() > 0, 60000);
        // A kill gives the program no chance to remove its lock. Waiting for the end then makes
        // sure that the owner is really gone when the lock is tried.
        fenster.kill();
        QVERIFY(fenster.waitForFinished(30000));
    }
    QVERIFY(QDir().mkpath(sperre + QStringLiteral(".rmlock")));

    const Startsperre start(datenbank);
    // The two answers have to be kept apart: no other program is running, yet the start is
    // blocked, and hindernis carries the reason.
    QVERIFY(!start.laeuft_bereits());
    const QString erwartet = QStringLiteral("Zelvo kann die Sperrdatei %1 eines beendeten Zelvo "
                                            "nicht ersetzen und startet nicht. Bitte prüfen, ob "
                                            "ihr Ordner beschreibbar ist, und Zelvo dann neu "
                                            "starten.")
                                 .arg(QDir::toNativeSeparators(sperre));
    QCOMPARE(start.hindernis(), erwartet);

    // The command says the same, not that Zelvo is running.
    QProcess befehl;
    befehl.setProcessEnvironment(umgebung);
    // Started as a command, the program has no window to show the message in, so it goes to
    // standard error with exit code 1. trimmed takes off the line end.
    befehl.start(QStringLiteral(ZELVO_PROGRAMM), {QStringLiteral("--kalkulation")});
    QVERIFY(befehl.waitForFinished(30000));
    QCOMPARE(befehl.exitCode(), 1);
    QCOMPARE(QString::fromUtf8(befehl.readAllStandardError()).trimmed(), erwartet);

    // Once the file can be written again, the lock is taken over as ever.
    QVERIFY(QDir(sperre + QStringLiteral(".rmlock")).removeRecursively());
    // The first Startsperre is still alive at this point. It never got the lock, so it does not
    // stand in the way of the second one.
    const Startsperre danach(datenbank);
    QVERIFY(!danach.laeuft_bereits());
    QCOMPARE(danach.hindernis(), QString());
}

QTEST_MAIN(TestSicherung)
#include "test_sicherung.moc"
