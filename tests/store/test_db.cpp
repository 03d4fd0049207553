#include "archiv_store.h"
#include "db.h"
#include "gerichte_store.h"
#include "kennzeichnung.h"
#include "rezeptur.h"
#include "test_support.h"
#include "zuordnung_store.h"
#include "zutaten_store.h"

#include "anweisung.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTest>

using namespace zelvo;

namespace {

QList<QVariantList> zeilen(zelvo::Verbindung& con, const char* sql) {
    QList<QVariantList> ergebnis;
    // The stored types count here, so the file is read as SQLite has it.
    SQLite::Statement q(zelvo::test::datei(con), sql);
    while (q.executeStep()) {
        QVariantList zeile;
        for (int i = 0; i < q.getColumnCount(); ++i) {
            const SQLite::Column c = q.getColumn(i);
            if (c.isNull())
                zeile << QVariant();
            else if (c.isInteger())
                zeile << QVariant::fromValue<qint64>(c.getInt64());
            else if (c.isFloat())
                zeile << c.getDouble();
            else
                zeile << QString::fromStdString(c.getString());
        }
        ergebnis << zeile;
    }
    return ergebnis;
}

qint64 anzahl(zelvo::Verbindung& con, const char* sql) {
    return zelvo::erste_zahl(con, sql);
}

// How SQLite goes about the ingredient list's query, one step a line.
QStringList plan_der_zutatenliste(zelvo::Verbindung& con) {
    QStringList schritte;
    zelvo::Anweisung q(con, "EXPLAIN QUERY PLAN SELECT id, name, einheit, preis_pro_einheit, "
                            "lieferant FROM zutat ORDER BY name");
    while (q.schritt())
        schritte << QString::fromStdString(q.spalte("detail").bytes());
    return schritte;
}

// Every table of a file with its rows in the order they were written, the columns as
// they stand; SQLite's own counters left out.
QMap<QString, QList<QVariantList>> inhalt(zelvo::Verbindung& con) {
    QMap<QString, QList<QVariantList>> tabellen;
    QStringList namen;
    zelvo::Anweisung q(con, "SELECT name FROM sqlite_master WHERE type = 'table' "
                            "AND name NOT LIKE 'sqlite_%' ORDER BY name");
    while (q.schritt())
        namen << QString::fromStdString(q.spalte(0).bytes());
    for (const QString& name : namen)
        tabellen.insert(
            name, zeilen(con, ("SELECT * FROM " + name + " ORDER BY rowid").toStdString().c_str()));
    return tabellen;
}

QString kopiere_testdatei(const QTemporaryDir& ordner, const QString& datei) {
    const QString pfad = ordner.filePath(QStringLiteral("zelvo.sqlite3"));
    if (!QFile::copy(QStringLiteral(ZELVO_TESTDATEN "/datenbanken/") + datei, pfad))
        return QString();
    QFile::setPermissions(pfad, QFile::ReadOwner | QFile::WriteOwner);
    return pfad;
}

} // namespace

class TestDb : public QObject {
    Q_OBJECT

private slots:
    void erster_start_legt_ordner_und_beispiel_an();
    void spaeterer_start_aendert_nichts();
    void zutaten_ohne_gericht_verhindern_beispiel();
    void nach_loeschen_aller_zutaten_neues_beispiel();
    void loeschen_kaskadiert_und_verweise_werden_geprueft();
    void zutaten_nach_namen_ohne_sortieren();
    void fruehere_version_wird_erweitert_data();
    void fruehere_version_wird_erweitert();
    void letzte_versionen_data();
    void letzte_versionen();
    void datenstand_folgt_dem_schreiben_data();
    void datenstand_folgt_dem_schreiben();
};

void TestDb::erster_start_legt_ordner_und_beispiel_an() {
    // The test runner gives this process a fresh, empty HOME.
    QVERIFY(!QFileInfo::exists(QDir::home().filePath(QStringLiteral("Documents"))));
    QCOMPARE(DB_PATH, QDir::home().filePath(QStringLiteral("Documents/Zelvo/zelvo.sqlite3")));

    zelvo::Verbindung con = zelvo::connect();
    ensure_schema(con);
    seed_if_empty(con);
    QVERIFY(QFileInfo(DATENORDNER).isDir());
    QVERIFY(QFileInfo::exists(DB_PATH));

    QCOMPARE(anzahl(con, "PRAGMA foreign_keys"), 1);
    const QList<QVariantList> zutaten = {
        {qint64(1), QStringLiteral("Rinderhack"), QStringLiteral("kg"), 8.9,
         QStringLiteral("Metzgerei Bauer")},
        {qint64(2), QStringLiteral("Burger-Bun"), QStringLiteral("Stück"), 0.35,
         QStringLiteral("Bäckerei Wolf")},
        {qint64(3), QStringLiteral("Cheddar"), QStringLiteral("kg"), 11.5,
         QStringLiteral("Großmarkt")},
        {qint64(4), QStringLiteral("Pommes (TK)"), QStringLiteral("kg"), 2.2,
         QStringLiteral("Großmarkt")},
        {qint64(5), QStringLiteral("Salat"), QStringLiteral("kg"), 3.8,
         QStringLiteral("Großmarkt")},
    };
    QCOMPARE(
        zeilen(con,
               "SELECT id, name, einheit, preis_pro_einheit, lieferant FROM zutat ORDER BY id"),
        zutaten);
    QCOMPARE(zeilen(con, "SELECT id, name, verkaufspreis, mwst_satz FROM gericht"),
             (QList<QVariantList>{{qint64(1), QStringLiteral("Cheeseburger"), 12.5, qint64(19)}}));
    const QList<QVariantList> rezept = {
        {qint64(1), qint64(1), qint64(1), 0.18},
        {qint64(2), qint64(1), qint64(2), 1.0},
        {qint64(3), qint64(1), qint64(3), 0.03},
        {qint64(4), qint64(1), qint64(5), 0.02},
    };
    QCOMPARE(zeilen(con, "SELECT id, gericht_id, zutat_id, menge FROM rezeptzeile ORDER BY id"),
             rezept);
    // Quantities are REAL even where the sample gives a whole number.
    QCOMPARE(anzahl(con, "SELECT COUNT(*) FROM rezeptzeile WHERE typeof(menge) <> 'real'"), 0);
    QCOMPARE(
        anzahl(con,
               "SELECT COUNT(*) FROM zutat WHERE aktualisiert_am > datetime('now', '-1 minute')"),
        5);

    // The schema comments travel with the file.
    const QString sql = QString::fromStdString(
        zelvo::test::datei(con)
            .execAndGet("SELECT sql FROM sqlite_master WHERE name = 'gericht'")
            .getString());
    QVERIFY(sql.contains(QStringLiteral("-- Euro brutto (Menükarte)")));
    QVERIFY(sql.contains(QStringLiteral("-- 7 oder 19")));
}

void TestDb::spaeterer_start_aendert_nichts() {
    test::TestDatenbank db;
    const QString vorher =
        QString::fromStdString(zelvo::test::datei(db.con)
                                   .execAndGet("SELECT group_concat(sql, ';') FROM sqlite_master")
                                   .getString());
    ensure_schema(db.con);
    seed_if_empty(db.con);
    zelvo::Verbindung zweite = zelvo::connect(db.pfad());
    ensure_schema(zweite);
    seed_if_empty(zweite);
    QCOMPARE(anzahl(db.con, "SELECT COUNT(*) FROM zutat"), 5);
    QCOMPARE(anzahl(db.con, "SELECT COUNT(*) FROM gericht"), 1);
    QCOMPARE(anzahl(db.con, "SELECT COUNT(*) FROM rezeptzeile"), 4);
    QCOMPARE(
        QString::fromStdString(zelvo::test::datei(db.con)
                                   .execAndGet("SELECT group_concat(sql, ';') FROM sqlite_master")
                                   .getString()),
        vorher);
}

void TestDb::zutaten_ohne_gericht_verhindern_beispiel() {
    test::TestDatenbank db(false);
    ZutatenStore(db.con).anlegen(QStringLiteral("Mehl"), QStringLiteral("kg"));
    seed_if_empty(db.con);
    QCOMPARE(anzahl(db.con, "SELECT COUNT(*) FROM zutat"), 1);
    QCOMPARE(anzahl(db.con, "SELECT COUNT(*) FROM gericht"), 0);
}

void TestDb::nach_loeschen_aller_zutaten_neues_beispiel() {
    test::TestDatenbank db;
    ZutatenStore zutaten(db.con);
    for (const Zutat& z : zutaten.alle())
        zutaten.entfernen(z.id);
    QCOMPARE(anzahl(db.con, "SELECT COUNT(*) FROM rezeptzeile"), 0);
    seed_if_empty(db.con);
    QCOMPARE(
        zeilen(db.con, "SELECT id FROM zutat ORDER BY id"),
        (QList<QVariantList>{{qint64(6)}, {qint64(7)}, {qint64(8)}, {qint64(9)}, {qint64(10)}}));
    QCOMPARE(zeilen(db.con, "SELECT id, name FROM gericht ORDER BY id"),
             (QList<QVariantList>{{qint64(1), QStringLiteral("Cheeseburger")},
                                  {qint64(2), QStringLiteral("Cheeseburger")}}));
    QCOMPARE(zeilen(db.con, "SELECT id, gericht_id, zutat_id FROM rezeptzeile ORDER BY id"),
             (QList<QVariantList>{{qint64(5), qint64(2), qint64(6)},
                                  {qint64(6), qint64(2), qint64(7)},
                                  {qint64(7), qint64(2), qint64(8)},
                                  {qint64(8), qint64(2), qint64(10)}}));
}

void TestDb::loeschen_kaskadiert_und_verweise_werden_geprueft() {
    test::TestDatenbank db;
    GerichteStore gerichte(db.con);
    const qint64 pasta = gerichte.anlegen(QStringLiteral("Pasta"));
    QCOMPARE(pasta, 2);
    gerichte.zeile_anlegen(pasta, 3, 0.05);
    ZutatenStore(db.con).entfernen(3); // Cheddar
    QCOMPARE(anzahl(db.con, "SELECT COUNT(*) FROM rezeptzeile WHERE zutat_id = 3"), 0);
    QCOMPARE(anzahl(db.con, "SELECT COUNT(*) FROM gericht"), 2);

    gerichte.entfernen(1);
    QCOMPARE(anzahl(db.con, "SELECT COUNT(*) FROM rezeptzeile"), 0);

    QVERIFY_THROWS_EXCEPTION(SQLite::Exception, gerichte.zeile_anlegen(99, 1));
    QVERIFY_THROWS_EXCEPTION(SQLite::Exception, gerichte.zeile_anlegen(pasta, 99));
}

// The ingredient list is read in every page and every chooser; with thousands of
// ingredients a sort of the whole table each time was most of a dish switch.
void TestDb::zutaten_nach_namen_ohne_sortieren() {
    test::TestDatenbank db;
    const QStringList plan = plan_der_zutatenliste(db.con);
    QVERIFY2(plan.join(u'\n').contains(QStringLiteral("USING INDEX idx_zutat_name")),
             qPrintable(plan.join(u'\n')));
    QVERIFY2(!plan.join(u'\n').contains(QStringLiteral("TEMP B-TREE")),
             qPrintable(plan.join(u'\n')));
}

void TestDb::fruehere_version_wird_erweitert_data() {
    QTest::addColumn<QString>("datei");
    QTest::addColumn<qint64>("preiseintraege");
    QTest::addColumn<qint64>("zuordnungen");
    // A file without history gets the prices it has as first entries.
    QTest::addRow("version 0: no history yet") << "version0.sqlite3" << qint64(3) << qint64(0);
    QTest::addRow("version 1: history kept") << "version1.sqlite3" << qint64(4) << qint64(0);
    QTest::addRow("version 2: assignments kept") << "version2.sqlite3" << qint64(4) << qint64(1);
    QTest::addRow("version 3: index kept") << "version3.sqlite3" << qint64(4) << qint64(1);
}

void TestDb::fruehere_version_wird_erweitert() {
    QFETCH(QString, datei);
    QTemporaryDir ordner;
    const QString pfad = kopiere_testdatei(ordner, datei);
    QVERIFY(!pfad.isEmpty());
    QMap<QString, QList<QVariantList>> alt;
    {
        zelvo::Verbindung original =
            zelvo::test::datei_oeffnen(pfad.toStdString(), SQLite::OPEN_READONLY);
        alt = inhalt(original);
    }

    Datenbankverbindung verbindung(pfad);
    zelvo::Verbindung& con = verbindung.con();
    QCOMPARE(anzahl(con, "PRAGMA user_version"), qint64(SCHEMA_VERSION));
    QCOMPARE(anzahl(con, "SELECT COUNT(*) FROM sqlite_master "
                         "WHERE type = 'index' AND name = 'idx_zutat_name'"),
             1);
    QVERIFY(plan_der_zutatenliste(con).join(u'\n').contains(QStringLiteral("idx_zutat_name")));

    // Nothing of the kitchen is lost, and the sample kitchen is not added to it.
    QCOMPARE(
        zeilen(con, "SELECT name, einheit, preis_pro_einheit, lieferant FROM zutat ORDER BY id"),
        (QList<QVariantList>{
            {u"Mehl"_qs, u"kg"_qs, datei == u"version0.sqlite3" ? 0.9 : 0.95, u"Mühle Brandt"_qs},
            {u"Eier"_qs, u"Stück"_qs, 0.25, QString()},
            {u"Butter"_qs, u"kg"_qs, 7.4, u"Großmarkt"_qs}}));
    QCOMPARE(zeilen(con, "SELECT g.name, g.verkaufspreis, g.mwst_satz, r.zutat_id, r.menge "
                         "FROM rezeptzeile r JOIN gericht g ON g.id = r.gericht_id ORDER BY r.id"),
             (QList<QVariantList>{{u"Pfannkuchen"_qs, 8.5, qint64(7), qint64(1), 0.125},
                                  {u"Pfannkuchen"_qs, 8.5, qint64(7), qint64(2), 2.0},
                                  {u"Pfannkuchen"_qs, 8.5, qint64(7), qint64(3), 0.02}}));
    QTEST(anzahl(con, "SELECT COUNT(*) FROM preis_historie"), "preiseintraege");
    QTEST(anzahl(con, "SELECT COUNT(*) FROM zuordnung"), "zuordnungen");

    // Every row of every table the file had is there as it was; the columns added after it
    // follow, with an empty unit for each line, a full yield, no piece weight and no marks
    // for each ingredient, and no batch for each dish.
    const QMap<QString, QList<QVariantList>> neu = inhalt(con);
    for (auto it = alt.constBegin(); it != alt.constEnd(); ++it) {
        const QList<QVariantList>& jetzt = neu.value(it.key());
        QCOMPARE(jetzt.size(), it->size());
        for (qsizetype i = 0; i < it->size(); ++i)
            QCOMPARE(jetzt[i].mid(0, it->at(i).size()), it->at(i));
    }
    QCOMPARE(zeilen(con, "SELECT DISTINCT einheit FROM rezeptzeile"),
             (QList<QVariantList>{{QString()}}));
    QCOMPARE(zeilen(con, "SELECT DISTINCT ausbeute, stueckgewicht, allergene, zusatzstoffe "
                         "FROM zutat"),
             (QList<QVariantList>{{100.0, QVariant(), QString(), QString()}}));
    QCOMPARE(zeilen(con, "SELECT DISTINCT ergibt_menge, ergibt_einheit FROM gericht"),
             (QList<QVariantList>{{0.0, QString()}}));
    QCOMPARE(anzahl(con, "SELECT COUNT(*) FROM rezeptzeile_grundrezept"), 0);
    // And the dish costs what it cost: 0.125 kg of flour, two eggs, 20 g of butter.
    const Rezeptbuch buch(GerichteStore(con).rezepturen());
    QCOMPARE(buch.wareneinsatz(1), datei == u"version0.sqlite3" ? 0.76 : 0.77);
    QCOMPARE(buch.zeilen_ohne_kosten(1), 0);
    QVERIFY(buch.kennzeichen(1).leer());

    // A second start finds nothing to do.
    const qint64 aenderungen = anzahl(con, "SELECT total_changes()");
    ensure_schema(con);
    QCOMPARE(anzahl(con, "SELECT total_changes()"), aenderungen);
}

void TestDb::letzte_versionen_data() {
    QTest::addColumn<QString>("datei");
    QTest::addColumn<int>("version");
    QTest::addRow("version 4: the archive, packs and document dates added")
        << "version4.sqlite3" << 4;
    QTest::addRow("version 5: packs and document dates added to the archive")
        << "version5.sqlite3" << 5;
    QTest::addRow("version 6, the current one, stays as it is") << "version6.sqlite3" << 6;
}

// The kitchen of base recipes and marks reads the same before and after the upgrade, and so
// does the document it kept; the current version is opened without a single write.
void TestDb::letzte_versionen() {
    QFETCH(QString, datei);
    QFETCH(int, version);
    const bool erweitert = version < SCHEMA_VERSION;
    QTemporaryDir ordner;
    const QString pfad = kopiere_testdatei(ordner, datei);
    QVERIFY(!pfad.isEmpty());
    QMap<QString, QList<QVariantList>> alt;
    {
        zelvo::Verbindung original =
            zelvo::test::datei_oeffnen(pfad.toStdString(), SQLite::OPEN_READONLY);
        QCOMPARE(anzahl(original, "PRAGMA user_version"), qint64(version));
        alt = inhalt(original);
    }
    Datenbankverbindung verbindung(pfad);
    zelvo::Verbindung& con = verbindung.con();
    QCOMPARE(anzahl(con, "PRAGMA user_version"), qint64(SCHEMA_VERSION));
    if (erweitert) {
        const QMap<QString, QList<QVariantList>> neu = inhalt(con);
        for (auto it = alt.constBegin(); it != alt.constEnd(); ++it) {
            const QList<QVariantList>& jetzt = neu.value(it.key());
            QCOMPARE(jetzt.size(), it->size());
            for (qsizetype i = 0; i < it->size(); ++i)
                QCOMPARE(jetzt[i].mid(0, it->at(i).size()), it->at(i));
        }
        // No assignment knew a pack, no price a document's date.
        QCOMPARE(anzahl(con, "SELECT COUNT(*) FROM zuordnung WHERE faktor IS NOT NULL"), 0);
        QCOMPARE(anzahl(con, "SELECT COUNT(*) FROM preis_historie WHERE belegdatum <> ''"), 0);
        QCOMPARE(anzahl(con, "SELECT COUNT(*) FROM lieferant_kennung"), 0);
    } else {
        QCOMPARE(anzahl(con, "SELECT total_changes()"), 0);
        QCOMPARE(inhalt(con), alt);
        // What the file remembers of a supplier's cans and of its invoice's date.
        const QHash<QString, Gemerkterfaktor> faktoren =
            ZuordnungStore(con).faktoren_von(QStringLiteral("Großmarkt"));
        QCOMPARE(faktoren.value(QStringLiteral("nr:4711")).faktor, 2.5);
        QCOMPARE(ZutatenStore(con).preisverlauf(3).front().belegdatum, QDate(2026, 12, 19));
        QCOMPARE(ZuordnungStore(con).lieferant_mit({QStringLiteral("DE123456789")}),
                 QStringLiteral("Großmarkt"));
    }

    // Read as the stores read it: the sauce by the ml in the pancakes, the eggs bought by
    // the piece used by the g through their weight, the yields of eggs and vanilla.
    const std::optional<Zutat> eier = ZutatenStore(con).zutat(2);
    QVERIFY(eier);
    QCOMPARE(eier->ausbeute, 88.0);
    QCOMPARE(eier->stueckgewicht, 0.06);
    QCOMPARE(allergene_text(eier->kennzeichen.allergene), u"C"_qs);
    GerichteStore gerichte(con);
    const GerichtKopf sauce = gerichte.kopf(2).value();
    QVERIFY(sauce.ist_grundrezept());
    QCOMPARE(ergibt_text(sauce.ergibt_menge, sauce.ergibt_einheit), u"1,2 l"_qs);
    const Rezeptbuch buch(gerichte.rezepturen_fuer(1));
    // Milch 1.10 + 240 g of eggs, four at 0.25 / 0.88 (1.14) + a vanilla pod at 1.80 / 0.9.
    QCOMPARE(buch.wareneinsatz(2), 4.24);
    // Flour 0.12 + two eggs 0.57 + butter 0.15 + 100 ml of sauce at 4.24 / 1.2 l (0.35).
    QCOMPARE(buch.wareneinsatz(1), 1.19);
    QCOMPARE(buch.zeilen_ohne_kosten(1), 0);
    QCOMPARE(kennzeichen_text(buch.kennzeichen(1)), u"A, C, G · 5"_qs);
    QCOMPARE(Rezeptbuch(gerichte.rezepturen()).wareneinsatz(1), 1.19);

    // The kept e-invoice as the archive reads it: found again by its supplier and number,
    // listed with its two positions and the ingredient it took over.
    const ArchivStore archiv(con);
    if (version < 5) {
        QVERIFY(archiv.liste().empty());
        return;
    }
    const std::optional<Archivtreffer> frueher =
        archiv.frueher_mit_nummer(u"großmarkt"_qs, u" RE-2024-0815"_qs);
    QVERIFY(frueher);
    QCOMPARE(frueher->am, u"2024-09-03 07:30:00"_qs);
    const std::vector<Archiveintrag> liste = archiv.liste();
    QCOMPARE(liste.size(), std::size_t(1));
    QCOMPARE(liste[0].beleg.datum, QDate(2024, 9, 2));
    QCOMPARE(liste[0].beleg.art, u"E-Rechnung"_qs);
    QCOMPARE(liste[0].positionen, 2);
    QCOMPARE(liste[0].summe, 5 * 7.4 + 12 * 1.1);
    QCOMPARE(liste[0].zutaten, QStringList{u"Butter"_qs});
    QVERIFY(!liste[0].zurueckgenommen);
}

namespace {

// One step between two marks of the file's contents, on the connection that takes them or
// on a second one to the same file.
enum class Schritt {
    AllesLesen,
    PreisSetzen,
    MengeSetzen,
    ZuordnungMerken,
    FremdSchreiben,
    FremdLesen
};

} // namespace

void TestDb::datenstand_folgt_dem_schreiben_data() {
    QTest::addColumn<Schritt>("schritt");
    QTest::addColumn<bool>("bewegt");
    QTest::addRow("reading every store") << Schritt::AllesLesen << false;
    QTest::addRow("a price through the store") << Schritt::PreisSetzen << true;
    QTest::addRow("a recipe quantity through the store") << Schritt::MengeSetzen << true;
    QTest::addRow("an assignment remembered") << Schritt::ZuordnungMerken << true;
    QTest::addRow("a write on a second connection") << Schritt::FremdSchreiben << true;
    QTest::addRow("a read on a second connection") << Schritt::FremdLesen << false;
}

void TestDb::datenstand_folgt_dem_schreiben() {
    QFETCH(Schritt, schritt);
    QFETCH(bool, bewegt);
    test::TestDatenbank db;
    zelvo::Verbindung zweite = zelvo::connect(db.pfad());
    const Datenstand vorher = datenstand(db.con);
    QCOMPARE(datenstand(db.con), vorher);
    switch (schritt) {
    case Schritt::AllesLesen:
        QCOMPARE(ZutatenStore(db.con).alle().size(), 5u);
        QVERIFY(!GerichteStore(db.con).alle_zeilen().empty());
        QVERIFY(ZuordnungStore(db.con).von(QString()).isEmpty());
        break;
    case Schritt::PreisSetzen:
        QVERIFY(ZutatenStore(db.con).setze_preis(1, 9.5));
        break;
    case Schritt::MengeSetzen:
        GerichteStore(db.con).setze_menge(GerichteStore(db.con).zeilen(1).front().id, 0.2);
        break;
    case Schritt::ZuordnungMerken:
        ZuordnungStore(db.con).merke(QStringLiteral("Hack"), QString(), 1);
        break;
    case Schritt::FremdSchreiben:
        QVERIFY(ZutatenStore(zweite).setze_preis(1, 9.5));
        break;
    case Schritt::FremdLesen:
        QCOMPARE(ZutatenStore(zweite).alle().size(), 5u);
        break;
    }
    QCOMPARE(datenstand(db.con) != vorher, bewegt);
    // Once moved, it stays where it is until the next write.
    const Datenstand danach = datenstand(db.con);
    QCOMPARE(datenstand(db.con), danach);
}

QTEST_GUILESS_MAIN(TestDb)
#include "test_db.moc"
