/*
 * Runs the stores and the motor beneath them against a PostgreSQL server and holds them to what
 * the same code does on a SQLite file. The first tests check the translated statement text alone.
 * The later ones open connections to a database made for the test, often a second one to see what
 * is committed or to get in the way. Failures are compared by SQLSTATE, which zustand_von takes
 * from the exception. Tests that kill, halt or reconfigure a server start one of their own, so the
 * server named by the shared address stays usable. That address is read once, before the first
 * test, and without it the run is skipped.
 */
#include "aenderungen.h"
#include "db.h"
#include "gerichte_store.h"
#include "serverziel.h"
#include "test_support.h"
#include "testserver.h"
#include "transaktion.h"
#include "zutaten_store.h"

#include "anweisung.h"
#include "dialekt_postgresql.h"
#include "motor.h"
#include "spalten.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <thread>

#include <csignal>
#include <future>
#include <sys/types.h>

using namespace zelvo;

namespace {

// Counts what this connection can see, so a second connection tells whether the first has
// committed. The name goes into the statement as it stands and must be a fixed table name.
std::int64_t anzahl(Verbindung& con, const std::string& tabelle) {
    return erste_zahl(con, "SELECT COUNT(*) FROM " + tabelle);
}

// What a failure was: its SQLSTATE, or what else it was.
QString zustand_von(const std::function<void()>& schritt) {
    // The handler for the server's own error comes first; behind the one for std::exception it
    // would never be reached.
    try {
        schritt();
    } catch (const Serverfehler& f) {
        return QString::fromStdString(f.zustand());
    } catch (const std::exception& f) {
        // The words in front keep another kind of error from ever equalling a five-character
        // SQLSTATE, and a failed comparison then prints the message.
        return QStringLiteral("kein Serverfehler: ") + QString::fromUtf8(f.what());
    }
    return QStringLiteral("kein Fehler");
}

// A server's process held still, as a machine meets it that hangs while its network still
// acknowledges what is sent: the connection stands, nothing answers. Let go again at the
// end in every case, or the server could not be stopped; and after a minute at the latest,
// so that a client that waits forever fails the test instead of stalling the run.
class Angehalten final {
public:
    // Sends the stop signal, starts the thread that will undo it, then looks at the process until
    // it really stands or five seconds are over. The caller has to ask steht() which of the two it
    // was.
    explicit Angehalten(std::int64_t pid)
        : pid(static_cast<pid_t>(pid)) {
        // With no process stopped there is nothing to undo: no thread starts, steht() stays false
        // and the destructor returns at once.
        if (::kill(this->pid, SIGSTOP) != 0)
            return;
        // Waits for the promise or for sixty seconds, whichever comes first, and sends SIGCONT in
        // both cases. The future is moved into the thread; the process id is read through this, so
        // the object must outlive the thread.
        waechter = std::thread([this, ende = los.get_future()] {
            ende.wait_for(std::chrono::seconds(60));
            ::kill(this->pid, SIGCONT);
        });
        // The signal arrives on its own time; a statement sent before it would be answered.
        QElapsedTimer uhr;
        uhr.start();
        while (!gestoppt && uhr.elapsed() < 5'000) {
            QFile stand(QStringLiteral("/proc/%1/stat").arg(this->pid));
            if (stand.open(QIODevice::ReadOnly)) {
                const QByteArray zeile = stand.readAll();
                // The second field is the program's name in parentheses and may itself hold spaces
                // or parentheses, so the search runs from the end. In "42 (postgres) T 1" the last
                // one is at index 12 and the state letter at 14.
                const qsizetype ende = zeile.lastIndexOf(')');
                // T is the state of a process stopped by a signal. An empty read gives -1 for the
                // parenthesis and counts as not stopped yet.
                gestoppt = ende >= 0 && zeile.mid(ende + 2, 1) == "T";
            }
            if (!gestoppt)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // Wakes the thread early and waits until it has sent SIGCONT, so the process has been told to
    // run again once the object is gone. Without the join, destroying a running std::thread would
    // end the program.
    ~Angehalten() {
        if (!waechter.joinable())
            return;
        los.set_value();
        waechter.join();
    }
    // The thread holds a pointer to this very object, so it must not be copied.
    Angehalten(const Angehalten&) = delete;
    Angehalten& operator=(const Angehalten&) = delete;
    // Tells whether the process was seen standing still. A test has to check it first, or a quick
    // answer from the server would prove nothing.
    bool steht() const { return gestoppt; }

private:
    pid_t pid;
    // Written and read on the test's thread only; the thread that lets go uses nothing but the
    // process id, so no lock is needed.
    bool gestoppt = false;
    // Fulfilled once, by the destructor, to end the wait before its minute is over.
    std::promise<void> los;
    std::thread waechter;
};

// A key's column is told by being one: SQLite's INTEGER PRIMARY KEY neither has a default
// nor says NOT NULL, where the server's identity has and does both.
QString spalte_als_text(const QString& tabelle, const QString& name, const QString& typ,
                        bool nicht_null, bool vorgabe, bool schluessel) {
    // Both databases give the same line for a key, such as "t.id INTEGER PRIMARY KEY"; the flags
    // for NOT NULL and default are dropped here because they differ.
    if (schluessel)
        return QStringLiteral("%1.%2 %3 PRIMARY KEY").arg(tabelle, name, typ);
    // An ordinary column keeps both flags, for example "t.a TEXT NOT NULL DEFAULT". That a default
    // exists is compared, not its expression, which the two databases write differently.
    return QStringLiteral("%1.%2 %3%4%5")
        .arg(tabelle, name, typ, nicht_null ? QStringLiteral(" NOT NULL") : QString(),
             vorgabe ? QStringLiteral(" DEFAULT") : QString());
}

// Every table's columns (name, type, NOT NULL, default), its unique keys beside the id, its
// foreign keys with what a removal does, and the indexes, as one list to compare.
QStringList aufbau_der_datei(Verbindung& con) {
    QStringList aus;
    // SQLite keeps tables of its own under names beginning with sqlite_, which the server has no
    // match for.
    Anweisung tabellen(con, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT "
                            "LIKE 'sqlite_%' ORDER BY name");
    std::vector<std::string> namen;
    while (tabellen.schritt())
        namen.push_back(tabellen.spalte(0).bytes());
    for (const std::string& t : namen) {
        // The column notnull is quoted because the bare word is an operator in SQLite. pk is 0
        // outside the key and otherwise the place within it, so each column of a key made of
        // several counts as a key column.
        Anweisung spalten(con, "SELECT name, type, \"notnull\", dflt_value IS NOT NULL, pk "
                               "FROM pragma_table_info('" + t + "') ORDER BY cid");
        while (spalten.schritt())
            aus << spalte_als_text(QString::fromStdString(t), spalten.spalte(0).text(),
                                   spalten.spalte(1).text().toUpper(), spalten.spalte(2).ganzzahl(),
                                   spalten.spalte(3).ganzzahl(), spalten.spalte(4).ganzzahl());
        // The removal's action comes as words such as CASCADE or SET NULL; the server's query
        // spells its one-letter codes the same way.
        Anweisung fremd(con, "SELECT \"from\", \"table\", on_delete FROM "
                             "pragma_foreign_key_list('" + t + "') ORDER BY \"from\"");
        while (fremd.schritt())
            aus << QStringLiteral("%1.%2 -> %3 %4")
                       .arg(QString::fromStdString(t), fremd.spalte(0).text(),
                            fremd.spalte(1).text(), fremd.spalte(2).text());
        // The inner query joins an index's columns into one text, as in "a,b". An INTEGER PRIMARY
        // KEY has no index here and so no line, while a key of text has one and is listed as
        // UNIQUE.
        Anweisung eindeutig(con, "SELECT (SELECT group_concat(name, ',') FROM "
                                 "pragma_index_info(l.name)) FROM pragma_index_list('" + t +
                                     "') l WHERE l.\"unique\" ORDER BY 1");
        while (eindeutig.schritt())
            aus << QStringLiteral("%1 UNIQUE (%2)")
                       .arg(QString::fromStdString(t), eindeutig.spalte(0).text());
    }
    // Indexes that SQLite makes by itself for UNIQUE and PRIMARY KEY have no SQL text. They are
    // told as UNIQUE above and would otherwise appear twice.
    Anweisung indexe(con, "SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT "
                          "NULL ORDER BY name");
    while (indexe.schritt())
        aus << QStringLiteral("INDEX ") + indexe.spalte(0).text();
    // Sorted here and not by the databases, whose collations may order names differently; the
    // comparison goes line by line.
    aus.sort();
    return aus;
}

// Builds the same lines from the server's catalogues, with its type names turned into those of the
// file. A type the CASE does not know passes through unchanged and so shows up as a difference.
// The table zelvo_schema, which holds the version, is left out of the comparison.
QStringList aufbau_des_servers(Verbindung& con) {
    QStringList aus;
    Anweisung spalten(
        con, "SELECT table_name, column_name, CASE data_type WHEN 'bigint' THEN 'INTEGER' "
             "WHEN 'double precision' THEN 'REAL' WHEN 'text' THEN 'TEXT' ELSE data_type END, "
             "is_nullable = 'NO', column_default IS NOT NULL OR is_identity = 'YES', "
             "EXISTS (SELECT 1 FROM information_schema.table_constraints t JOIN "
             "information_schema.key_column_usage k ON k.constraint_name = t.constraint_name "
             "AND k.table_name = t.table_name WHERE t.constraint_type = 'PRIMARY KEY' "
             "AND k.table_name = c.table_name AND k.column_name = c.column_name) "
             "FROM information_schema.columns c "
             "WHERE table_schema = current_schema() AND table_name <> 'zelvo_schema' "
             "ORDER BY table_name, ordinal_position");
    while (spalten.schritt())
        aus << spalte_als_text(spalten.spalte(0).text(), spalten.spalte(1).text(),
                               spalten.spalte(2).text(), spalten.spalte(3).ganzzahl(),
                               spalten.spalte(4).ganzzahl(), spalten.spalte(5).ganzzahl());
    // The cast to regclass and then text gives a table's name without its schema when that schema
    // is on the search path, which matches the bare names of the file. Only the first column of a
    // key is read, and only CASCADE and SET NULL are told apart from the rest.
    Anweisung fremd(
        con, "SELECT c.conrelid::regclass::text, a.attname, c.confrelid::regclass::text, "
             "CASE c.confdeltype WHEN 'c' THEN 'CASCADE' WHEN 'n' THEN 'SET NULL' "
             "ELSE 'NO ACTION' END FROM pg_constraint c JOIN pg_attribute a "
             "ON a.attrelid = c.conrelid AND a.attnum = c.conkey[1] WHERE c.contype = 'f'");
    while (fremd.schritt())
        aus << QStringLiteral("%1.%2 -> %3 %4")
                   .arg(fremd.spalte(0).text(), fremd.spalte(1).text(), fremd.spalte(2).text(),
                        fremd.spalte(3).text());
    // WITH ORDINALITY numbers the index's columns, so they are joined in the order of the index
    // and not of the table: UNIQUE (b, a) must not read as "a,b".
    Anweisung eindeutig(
        con, "SELECT i.indrelid::regclass::text, (SELECT string_agg(a.attname, ',' ORDER BY k.n) "
             "FROM unnest(i.indkey) WITH ORDINALITY k(attnum, n) JOIN pg_attribute a "
             "ON a.attrelid = i.indrelid AND a.attnum = k.attnum) FROM pg_index i "
             "JOIN pg_class c ON c.oid = i.indrelid JOIN pg_namespace s ON s.oid = c.relnamespace "
             "WHERE s.nspname = current_schema() AND i.indisunique");
    // The server backs a primary key with a unique index as well. One on id alone has no
    // counterpart in the file's list and is passed over; a key of text stays, as it does there.
    while (eindeutig.schritt())
        if (eindeutig.spalte(1).text() != u"id")
            aus << QStringLiteral("%1 UNIQUE (%2)")
                       .arg(eindeutig.spalte(0).text(), eindeutig.spalte(1).text());
    // Indexes made for constraints get names from the server and are already listed as UNIQUE. One
    // created on purpose has to begin with idx_ to be found here, while the file's side finds it
    // under any name.
    Anweisung indexe(con, "SELECT indexname FROM pg_indexes WHERE schemaname = current_schema() "
                          "AND indexname LIKE 'idx_%'");
    while (indexe.schritt())
        aus << QStringLiteral("INDEX ") + indexe.spalte(0).text();
    aus.sort();
    return aus;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, each one once for every row of
// the slot named like it with _data behind. The server tests make their database inside the
// function, so no row sees what another wrote.
class TestPostgresql : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void uebersetzung_data();
    void uebersetzung();
    void sicherungspunkt_gelesen_data();
    void sicherungspunkt_gelesen();

    void werte_kommen_genau_zurueck_data();
    void werte_kommen_genau_zurueck();
    void parameter_mit_ihren_typen();
    void text_mit_nullzeichen();
    void zeit_wie_in_der_datei();
    void fehler_mit_sqlstate_data();
    void fehler_mit_sqlstate();
    void sicherungspunkt_ohne_transaktion();
    void gesammelt_data();
    void gesammelt();
    void meldungen_anderer_verbindungen();
    void stand_bewegt_sich();
    void serialisierungskonflikt();
    void ids_nachfuehren();
    void schreibgeschuetzt();

    void schema_wie_in_der_datei();
    void schema_einmal_und_gleichzeitig();
    void fremde_datenbank_abgelehnt_data();
    void fremde_datenbank_abgelehnt();
    void passwort_verlangt();

    void server_nicht_erreichbar();
    void server_stirbt_waehrend_des_schreibens_data();
    void server_stirbt_waehrend_des_schreibens();
    void server_antwortet_nicht_mehr_data();
    void server_antwortet_nicht_mehr();

private:
    // Address of the shared test server, set in initTestCase and only read afterwards.
    QString url;
};

void TestPostgresql::initTestCase() {
    url = test::testserver_url();
    // A skip at this point ends the run before the first test, those of the translation included,
    // so every test may rely on url being set.
    if (url.isEmpty())
        QSKIP("No test server: ZELVO_TEST_POSTGRESQL is not set.");
}

// Each row holds a statement as the stores write it, the text expected for the server and the
// number of parameters the caller has to bind.
void TestPostgresql::uebersetzung_data() {
    QTest::addColumn<QString>("sqlite");
    QTest::addColumn<QString>("postgresql");
    QTest::addColumn<int>("parameterzahl");
    // Taken from the dialect itself, so the rows check where the expression is put and not how it
    // is worded.
    const QString jetzt = QString::fromLatin1(dialekt::JETZT);
    QTest::addRow("parameters in order")
        << "SELECT a FROM t WHERE b = ? AND c = ?" << "SELECT a FROM t WHERE b = $1 AND c = $2"
        << 2;
    // The count is the highest number and not the number of marks: three marks here, two
    // parameters.
    QTest::addRow("numbered, one used twice")
        << "WHERE (?1 = '' OR x = ?1) AND y >= ?2" << "WHERE ($1 = '' OR x = $1) AND y >= $2" << 2;
    // A bare mark gets one more than the highest number before it. After ?2 that is 3, and the
    // later ?1 changes nothing, so three values are to be bound.
    QTest::addRow("a bare one after the highest number") << "VALUES (?2, ?, ?1)"
                                                         << "VALUES ($2, $3, $1)" << 3;
    // The line comment ends at the newline, so only the mark behind it is a parameter and becomes
    // $1. The doubled quote in 'it''s ?' must not be taken for the end of the text.
    QTest::addRow("marks in text, names and comments stay")
        << "SELECT '?', 'it''s ?', \"a?\" FROM t -- ?\nWHERE x = ? /* ? */"
        << "SELECT '?', 'it''s ?', \"a?\" FROM t -- ?\nWHERE x = $1 /* ? */" << 1;
    // Text between dollar signs is a literal, with or without a tag between them. The marks inside
    // are not counted either, so the last one becomes $1.
    QTest::addRow("a function's body stays")
        << "CREATE FUNCTION f() RETURNS text AS $$ SELECT '?' || ? $$ LANGUAGE sql; "
           "SELECT $x$ ? $x$, ?"
        << "CREATE FUNCTION f() RETURNS text AS $$ SELECT '?' || ? $$ LANGUAGE sql; "
           "SELECT $x$ ? $x$, $1"
        << 1;
    QTest::addRow("datetime now")
        << "UPDATE zutat SET aktualisiert_am = datetime('now') WHERE id = ?"
        << "UPDATE zutat SET aktualisiert_am = " + jetzt + " WHERE id = $1" << 1;
    QTest::addRow("datetime now in capitals, spaced")
        << "COALESCE(?, DATETIME ( 'now' ))" << "COALESCE($1, " + jetzt + ")" << 1;
    // A second argument makes it another moment, so only the call with 'now' alone may be
    // replaced.
    QTest::addRow("datetime of another moment is left")
        << "SELECT datetime('now', '-1 day')" << "SELECT datetime('now', '-1 day')" << 0;
    QTest::addRow("the text 'now' alone is left") << "SELECT 'now'" << "SELECT 'now'" << 0;
    // The list arrives as one JSON text. Its elements come out as text and are cast to bigint,
    // since PostgreSQL does not compare a number with a text. The subquery is named json_each, so
    // a statement that refers to it by that name still works.
    QTest::addRow("json_each of a list of ids")
        << "WHERE zutat_id IN (SELECT value FROM json_each(?)) ORDER BY 1"
        << "WHERE zutat_id IN (SELECT value FROM (SELECT value::bigint AS value FROM "
           "json_array_elements_text(($1)::json)) AS json_each) ORDER BY 1"
        << 1;
    // The name the statement gives is kept in place of json_each, and the numbering goes on behind
    // the replaced call, so the second mark is $2.
    QTest::addRow("json_each with a name of its own")
        << "SELECT j.value FROM json_each(?) j WHERE j.value > ?"
        << "SELECT j.value FROM (SELECT value::bigint AS value FROM "
           "json_array_elements_text(($1)::json)) j WHERE j.value > $2"
        << 2;
    // PostgreSQL takes only a boolean after WHERE. The 1 behind ORDER BY is the position of a
    // column and has to stay a number.
    QTest::addRow("a bare number as a condition")
        << "SELECT a FROM t WHERE 1 UNION ALL SELECT b FROM u WHERE 0 ORDER BY 1"
        << "SELECT a FROM t WHERE TRUE UNION ALL SELECT b FROM u WHERE FALSE ORDER BY 1" << 0;
    // Replacing this 1 would compare a boolean with a number, which the server refuses. The digit
    // in y1 belongs to a name.
    QTest::addRow("a number compared is no condition of its own")
        << "SELECT a FROM t WHERE 1 = x AND y1 = 0" << "SELECT a FROM t WHERE 1 = x AND y1 = 0"
        << 0;
    // A name counts only as a whole word, so neither a prefix nor a suffix may trigger the
    // replacement.
    QTest::addRow("words holding the names stay")
        << "SELECT my_datetime, json_each_x FROM t" << "SELECT my_datetime, json_each_x FROM t"
        << 0;
}

void TestPostgresql::uebersetzung() {
    QFETCH(QString, sqlite);
    QFETCH(int, parameterzahl);
    const dialekt::Uebersetzung u = dialekt::uebersetze(sqlite.toStdString());
    // QTEST fetches the expected value from the row's column of that name, so it needs no QFETCH.
    QTEST(QString::fromStdString(u.sql), "postgresql");
    QCOMPARE(u.parameterzahl, parameterzahl);
}

// The cases cover the ways one command may be written: small or capital letters, with or without
// the word SAVEPOINT, with a semicolon that does not belong to the name.
void TestPostgresql::sicherungspunkt_gelesen_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("art");
    QTest::addColumn<QString>("name");
    QTest::addRow("set") << "SAVEPOINT preis" << int(dialekt::Sicherungspunktbefehl::Setzen)
                         << "preis";
    QTest::addRow("released") << "RELEASE SAVEPOINT preis"
                              << int(dialekt::Sicherungspunktbefehl::Freigeben) << "preis";
    QTest::addRow("released, short") << "release feld;"
                                     << int(dialekt::Sicherungspunktbefehl::Freigeben) << "feld";
    QTest::addRow("rolled back to") << "ROLLBACK TO SAVEPOINT zutat_neu"
                                    << int(dialekt::Sicherungspunktbefehl::Zuruecksetzen)
                                    << "zutat_neu";
    // Without TO it ends the whole transaction and names no savepoint, so it must not be read as a
    // return to one.
    QTest::addRow("a whole rollback is none")
        << "ROLLBACK" << int(dialekt::Sicherungspunktbefehl::Keiner) << "";
    // The word stands inside a text and not at the start of the statement, where it would be a
    // command.
    QTest::addRow("another statement is none")
        << "SELECT 'SAVEPOINT x'" << int(dialekt::Sicherungspunktbefehl::Keiner) << "";
}

void TestPostgresql::sicherungspunkt_gelesen() {
    QFETCH(QString, sql);
    const dialekt::Sicherungspunktbefehl b = dialekt::lies_sicherungspunkt(sql.toStdString());
    QTEST(int(b.art), "art");
    QTEST(QString::fromStdString(b.name), "name");
}

// The numbers are ones that lose something when written with too few digits or compared too
// kindly; the texts hold what quoting, placeholders or an encoding could damage.
void TestPostgresql::werte_kommen_genau_zurueck_data() {
    QTest::addColumn<double>("zahl");
    QTest::addColumn<QString>("text");
    const double klein = std::numeric_limits<double>::denorm_min();
    QTest::addRow("a tenth") << 0.1 << u"Äpfel, Öl & Süßes"_qs;
    // Five thousand of these letters are ten thousand bytes in UTF-8, so a length counted in
    // letters would cut the text in half.
    QTest::addRow("a third, a long text") << 1.0 / 3 << QString(5000, u'ß');
    // The $1 and the ? are part of the value here and must not be taken for parameters.
    QTest::addRow("the smallest above 0, quotes and backslashes")
        << klein << u"a'b\"c\\d $1 ?"_qs;
    QTest::addRow("the largest, letters of other scripts") << std::numeric_limits<double>::max()
                                                           << u"日本語 Ελληνικά 🍅"_qs;
    // Equal to 0.0 by ==, so only the comparison of bits below can tell the sign. The QString is
    // null, yet has to arrive as an empty text: the name column refuses NULL.
    QTest::addRow("negative zero, empty text") << -0.0 << QString();
    QTest::addRow("a price in cents") << 12.34 << u"Crème brûlée"_qs;
    QTest::addRow("infinite") << std::numeric_limits<double>::infinity() << u"x"_qs;
}

void TestPostgresql::werte_kommen_genau_zurueck() {
    QFETCH(double, zahl);
    QFETCH(QString, text);
    test::Testserverdatenbank db(url);
    Verbindung con = test::serververbindung(db.url());
    // Through a column of each kind, and straight back as a parameter.
    Anweisung schreiben(con, "INSERT INTO zutat (name, preis_pro_einheit) VALUES (?, ?) "
                             "RETURNING id");
    schreiben.binde(1, text);
    schreiben.binde(2, zahl);
    // Runs the insert and reads the id from its RETURNING clause.
    const std::int64_t id = schreiben.neue_id();
    // Parameters are counted from 1 and columns from 0. The first parameter is therefore column 2,
    // behind the two of the table, and the limits bound as 3 and 4 are columns 4 and 5; the fifth
    // only picks the row.
    Anweisung lesen(con, "SELECT name, preis_pro_einheit, ?, ?, ?, ? FROM zutat WHERE id = ?");
    lesen.binde(1, zahl);
    lesen.binde(2, text);
    lesen.binde(3, std::numeric_limits<long long>::max());
    lesen.binde(4, std::numeric_limits<long long>::min());
    lesen.binde(5, id);
    QVERIFY(lesen.schritt());
    QCOMPARE(lesen.spalte(0).text(), text);
    QCOMPARE(lesen.spalte(0).bytes(), text.toStdString());
    QCOMPARE(lesen.spalte(3).text(), text);
    // Bit for bit: QCOMPARE of doubles would forgive the last digits.
    QCOMPARE(std::bit_cast<std::uint64_t>(lesen.spalte(1).kommazahl()),
             std::bit_cast<std::uint64_t>(zahl));
    QCOMPARE(std::bit_cast<std::uint64_t>(lesen.spalte(2).kommazahl()),
             std::bit_cast<std::uint64_t>(zahl));
    QCOMPARE(lesen.spalte(4).ganzzahl(), std::numeric_limits<std::int64_t>::max());
    QCOMPARE(lesen.spalte(5).ganzzahl(), std::numeric_limits<std::int64_t>::min());
    // The id picks one row, and the next step has to report the end.
    QVERIFY(!lesen.schritt());
}

void TestPostgresql::parameter_mit_ihren_typen() {
    test::Testserverdatenbank db(url);
    Verbindung con = test::serververbindung(db.url());
    // A NULL and the type of each parameter known to the server without a column to say it.
    Anweisung a(con, "SELECT ? IS NULL, COALESCE(?, 'leer'), ? + 1 AS plus, ? / 2, "
                     "EXISTS (SELECT 1), 1 = 0, ?");
    // Binding an index without a value binds NULL.
    a.binde(1);
    a.binde(2);
    a.binde(3, 41);
    a.binde(4, 5.0);
    a.binde(5);
    QVERIFY(a.schritt());
    // A truth value has to read as 1 or 0, as SQLite gives it, though the server has a type of its
    // own for it.
    QCOMPARE(a.spalte(0).ganzzahl(), 1);
    QCOMPARE(a.spalte(1).text(), u"leer"_qs);
    QCOMPARE(a.spalte(2).ganzzahl(), 42);
    QCOMPARE(a.spalte(3).kommazahl(), 2.5);
    QCOMPARE(a.spalte(4).ganzzahl(), 1);
    QCOMPARE(a.spalte(5).ganzzahl(), 0);
    QVERIFY(a.spalte(6).ist_null());
    // The same text again with other types of value: prepared once for each.
    a.zuruecksetzen();
    // Only 1, 2 and 5 are bound anew. Resetting keeps the other values, so the third is still 41
    // and plus is 42 again below.
    a.binde(1, u"x"_qs);
    a.binde(2, u"da"_qs);
    a.binde(5, 7);
    QVERIFY(a.schritt());
    QCOMPARE(a.spalte(0).ganzzahl(), 0);
    QCOMPARE(a.spalte(1).text(), u"da"_qs);
    QCOMPARE(a.spalte(6).ganzzahl(), 7);
    QCOMPARE(a.spalte("plus").ganzzahl(), 42);
    // The ids of a list as one parameter, as the stores ask for many ingredients at once.
    Anweisung liste(con, "SELECT value * 2 FROM json_each(?) ORDER BY value");
    liste.binde(1, std::string("[3,1,20]"));
    QList<qint64> doppelt;
    while (liste.schritt())
        doppelt << liste.spalte(0).ganzzahl();
    // Ordered as numbers, 1, 3, 20, and doubled. As texts they would come as 1, 20, 3, and the
    // result would be 2, 40, 6.
    QCOMPARE(doppelt, (QList<qint64>{2, 6, 40}));
    // The statement has one parameter, so an index of 2 is refused when it is bound.
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, liste.binde(2, 1));
}

// PostgreSQL's text type cannot hold a NUL, which a QString can. The error must reach the caller
// as a message, with the row left as it was and not cut short at the NUL.
void TestPostgresql::text_mit_nullzeichen() {
    test::Testserverdatenbank db(url);
    Verbindung con = test::serververbindung(db.url());
    ZutatenStore zutaten(con);
    const qint64 id = zutaten.anlegen(u"Möhren"_qs, u"kg"_qs, 1.0);
    try {
        // QStringLiteral knows its length, so the letters behind the NUL are part of the text.
        zutaten.aendere(id, Zutatenfeld::Name, QStringLiteral("Möhren\u0000bio"));
        QFAIL("A text with a NUL was written.");
    } catch (const std::invalid_argument& f) {
        QCOMPARE(QString::fromUtf8(f.what()),
                 u"Ein Text mit einem Nullzeichen kann auf dem Server nicht gespeichert werden."_qs);
    }
    QCOMPARE(zutaten.zutat(id)->name, u"Möhren"_qs);
}

void TestPostgresql::zeit_wie_in_der_datei() {
    // As a file's datetime('now') writes it, in UTC, whatever the server's time zone: by a
    // column's default and by a store's statement.
    test::Testserverdatenbank db(url);
    Verbindung con = test::serververbindung(db.url());
    // A setting of the database holds for sessions begun after it. The connection at hand keeps
    // its zone, which is why a second one is opened.
    fuehre_aus(con, "ALTER DATABASE " + db.name().toStdString() + " SET TimeZone = 'Asia/Tokyo'");
    Verbindung tokio = test::serververbindung(db.url(), false);
    // Two seconds of slack on either side allow for the server's clock being read at a slightly
    // different moment.
    const QDateTime vorher = QDateTime::currentDateTimeUtc().addSecs(-2);
    GerichteStore gerichte(tokio);
    const qint64 angelegt = gerichte.anlegen(u"Suppe"_qs);
    const qint64 geaendert = gerichte.anlegen(u"Salat"_qs);
    // Emptied first, so the time found later can only come from the renaming and not from the
    // column's default.
    fuehre_aus(tokio, "UPDATE gericht SET aktualisiert_am = '' WHERE id = " +
                          std::to_string(geaendert));
    gerichte.setze_name(geaendert, u"Salatteller"_qs);
    const QDateTime nachher = QDateTime::currentDateTimeUtc().addSecs(2);
    for (const qint64 id : {angelegt, geaendert}) {
        Anweisung a(tokio, "SELECT aktualisiert_am FROM gericht WHERE id = ?");
        a.binde(1, id);
        QVERIFY(a.schritt());
        const QString text = a.spalte(0).text();
        QVERIFY2(QRegularExpression(u"^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"_qs)
                     .match(text)
                     .hasMatch(),
                 qPrintable(text));
        // The text is read as local time at first; setting the zone afterwards keeps its digits
        // and declares them UTC instead of converting them.
        QDateTime zeit = QDateTime::fromString(text, u"yyyy-MM-dd HH:mm:ss"_qs);
        zeit.setTimeZone(QTimeZone::utc());
        // The stored time has no fraction, so that of the lower bound is cut: a bound of
        // 12:00:05.700 would refuse a correct 12:00:05. A time in Tokyo's zone would lie nine
        // hours off and fail.
        QVERIFY2(zeit >= vorher.addMSecs(-vorher.time().msec()) && zeit <= nachher,
                 qPrintable(text));
    }
}

// Each row pairs a failing statement with the state the server reports and the kind the
// application derives from it. Of these only the refused write has a kind of its own.
void TestPostgresql::fehler_mit_sqlstate_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("zustand");
    QTest::addColumn<Datenbankfehlerart>("art");
    QTest::addRow("a key twice") << "INSERT INTO lieferant_kennung VALUES ('DE1', 'a'), ('DE1', "
                                    "'b')"
                                 << "23505" << Datenbankfehlerart::Sonstiger;
    QTest::addRow("a line of no dish") << "INSERT INTO rezeptzeile (gericht_id, zutat_id) "
                                          "VALUES (99, 99)"
                                       << "23503" << Datenbankfehlerart::Sonstiger;
    QTest::addRow("no name") << "INSERT INTO zutat (name) VALUES (NULL)" << "23502"
                             << Datenbankfehlerart::Sonstiger;
    QTest::addRow("no such table") << "SELECT * FROM keine" << "42P01"
                                   << Datenbankfehlerart::Sonstiger;
    QTest::addRow("a statement cut short") << "SELECT FROM WHERE" << "42601"
                                           << Datenbankfehlerart::Sonstiger;
    // The setting holds for the transaction the test has open and ends with it, so the connection
    // can be used for writing again afterwards.
    QTest::addRow("a write where only reading is allowed")
        << "SET TRANSACTION READ ONLY; DELETE FROM zutat" << "25006"
        << Datenbankfehlerart::Schreibgeschuetzt;
    // A double ends near 1.8e308, so the server refuses the number instead of storing infinity.
    QTest::addRow("a number beyond a double") << "INSERT INTO zutat (name, preis_pro_einheit) "
                                                 "VALUES ('a', 1e400)"
                                              << "22003" << Datenbankfehlerart::Sonstiger;
}

void TestPostgresql::fehler_mit_sqlstate() {
    QFETCH(QString, sql);
    QFETCH(QString, zustand);
    QFETCH(Datenbankfehlerart, art);
    test::Testserverdatenbank db(url);
    Verbindung con = test::serververbindung(db.url());
    // Starts as the kind that stands for no database error, so an error that never came could not
    // pass for one of the expected kinds.
    Datenbankfehlerart gefunden = Datenbankfehlerart::KeinDatenbankfehler;
    QString meldung;
    const QString z = zustand_von([&] {
        // Lives inside the step, so unwinding destroys it, and with that rolls it back, before
        // zustand_von has the error in hand.
        Schreibtransaktion tx(con);
        try {
            fuehre_aus(con, sql.toStdString());
        } catch (const std::exception& f) {
            gefunden = fehlerart(f);
            meldung = QString::fromUtf8(f.what());
            // Passed on unchanged, since the state is still to be read from the same exception
            // outside.
            throw;
        }
        tx.commit();
    });
    QCOMPARE(z, zustand);
    QCOMPARE(gefunden, art);
    QVERIFY(!meldung.isEmpty());
    // The connection goes on after it, the failed transaction rolled back.
    QCOMPARE(anzahl(con, "zutat"), 0);
}

void TestPostgresql::sicherungspunkt_ohne_transaktion() {
    // The stores' savepoints stand alone outside a transaction, as on a file: released, what
    // they wrote is there for everyone; rolled back, nothing is.
    test::Testserverdatenbank db(url);
    Verbindung con = test::serververbindung(db.url());
    Verbindung andere = test::serververbindung(db.url(), false);
    {
        // With no transaction open, the first savepoint has to begin one itself, since the server
        // allows savepoints only inside a transaction.
        spalten::Sicherungspunkt aussen(con, "aussen");
        fuehre_aus(con, "INSERT INTO gericht (name) VALUES ('Behalten')");
        {
            // Never released, so the end of its block takes back what was written since it was set
            // and leaves the outer one standing.
            spalten::Sicherungspunkt innen(con, "innen");
            fuehre_aus(con, "INSERT INTO gericht (name) VALUES ('Verworfen')");
        }
        // The outer savepoint is still open, so nothing has been committed that another connection
        // could see.
        QCOMPARE(anzahl(andere, "gericht"), 0);
        aussen.freigeben();
    }
    QCOMPARE(anzahl(andere, "gericht"), 1);
    {
        spalten::Sicherungspunkt weg(con, "weg");
        fuehre_aus(con, "INSERT INTO gericht (name) VALUES ('Weg')");
        // After this error the server refuses everything but a rollback, so leaving the block must
        // still undo and close the transaction.
        QVERIFY_THROWS_EXCEPTION(Serverfehler, fuehre_aus(con, "INSERT INTO keine VALUES (1)"));
    }
    QCOMPARE(anzahl(andere, "gericht"), 1);
    // Nothing left open: a transaction can begin, and a second inside it is refused.
    Schreibtransaktion tx(con);
    // 25001 is the state for a transaction already active. The refusal must leave the outer one
    // intact, which then commits.
    QCOMPARE(zustand_von([&] { Schreibtransaktion innen(con); }), u"25001"_qs);
    tx.commit();
}

void TestPostgresql::gesammelt_data() {
    QTest::addColumn<int>("zeilen");
    QTest::addColumn<int>("falsch"); // the row that fails, 0 for none
    QTest::addColumn<bool>("abfrage_dazwischen");
    QTest::addRow("two hundred rows") << 200 << 0 << false;
    QTest::addRow("one in the middle fails") << 50 << 20 << false;
    QTest::addRow("the first fails") << 10 << 1 << false;
    // The failure belongs to row 3 and the query comes in row 10 / 2 + 1 = 6, so the error shows
    // at the query and not at the end of the collecting.
    QTest::addRow("a query after a failure tells it") << 10 << 3 << true;
    QTest::addRow("a query in between, none fails") << 10 << 0 << true;
}

// Collected statements are sent without waiting for each answer, so an error may surface later
// than its statement. The test checks that it still arrives, that the whole transaction falls with
// it, and that the waiting is really saved.
void TestPostgresql::gesammelt() {
    QFETCH(int, zeilen);
    QFETCH(int, falsch);
    QFETCH(bool, abfrage_dazwischen);
    test::Testserverdatenbank db(url);
    Verbindung con = test::serververbindung(db.url());
    const qint64 gericht = [&] {
        Anweisung a(con, "INSERT INTO gericht (name) VALUES ('Suppe') RETURNING id");
        return a.neue_id();
    }();
    // The counter belongs to the connection and keeps running, so only the difference to this
    // value matters.
    const std::int64_t vorher = con.motor().rundreisen();
    QString zustand = u"kein Fehler"_qs;
    std::int64_t gelesen = -1;
    try {
        Schreibtransaktion tx(con);
        // Declared after the transaction and therefore destroyed before it: when an error unwinds,
        // the collecting has ended by the time the rollback is sent.
        Sammelbetrieb gesammelt(con);
        // Finds the ingredient by its name on the server, since its new id could only be known
        // here by waiting for an answer. This relies on the statements running in the order they
        // were given.
        Anweisung zeile(con, "INSERT INTO rezeptzeile (gericht_id, zutat_id, menge) "
                             "SELECT ?, id, ? FROM zutat WHERE name = ?");
        Anweisung zutat(con, "INSERT INTO zutat (name, preis_pro_einheit) VALUES (?, ?)");
        for (int i = 1; i <= zeilen; ++i) {
            zutat.binde(1, QStringLiteral("Zutat %1").arg(i));
            zutat.binde(2, i * 0.1);
            // One row is inserted, yet 0 comes back: how many rows changed is not known before the
            // answer is read.
            QCOMPARE(zutat.ausfuehren(), 0);
            zutat.zuruecksetzen();
            zeile.binde(1, gericht);
            zeile.binde(2, 1.5);
            zeile.binde(3, QStringLiteral("Zutat %1").arg(i));
            zeile.ausfuehren();
            zeile.zuruecksetzen();
            // A number twice in the table of suppliers' numbers fails.
            if (i == falsch)
                fuehre_aus(con, "INSERT INTO lieferant_kennung VALUES ('X', 'a'), ('X', 'b')");
            // A query needs its result at once and so brings in the answers still due. It sees the
            // rows inserted up to this point, six of ten.
            if (abfrage_dazwischen && i == zeilen / 2 + 1)
                gelesen = erste_zahl(con, "SELECT COUNT(*) FROM rezeptzeile");
        }
        // Waits for the remaining answers and throws if a statement failed. It has to come before
        // the commit, which would otherwise be sent with the outcome unknown.
        gesammelt.beenden();
        tx.commit();
    } catch (const Serverfehler& f) {
        zustand = QString::fromStdString(f.zustand());
    }
    QCOMPARE(zustand, falsch ? u"23505"_qs : u"kein Fehler"_qs);
    // All of it or nothing, and the connection goes on.
    QCOMPARE(anzahl(con, "zutat"), falsch ? 0 : zeilen);
    QCOMPARE(anzahl(con, "rezeptzeile"), falsch ? 0 : zeilen);
    // With a failing row the query throws, and gelesen keeps its -1.
    if (abfrage_dazwischen && !falsch)
        QCOMPARE(gelesen, zeilen / 2 + 1);
    // A few waits for the whole, not one for each statement.
    QVERIFY2(con.motor().rundreisen() - vorher <= 8,
             qPrintable(QString::number(con.motor().rundreisen() - vorher)));
}

// Notices travel with the server's commit. One workstation must hear of another's committed
// changes, by table, and neither of its own nor of what was rolled back.
void TestPostgresql::meldungen_anderer_verbindungen() {
    test::Testserverdatenbank db(url);
    Verbindung hier = test::serververbindung(db.url());
    Verbindung dort = test::serververbindung(db.url(), false);
    Aenderungswaechter waechter(hier);
    QSignalSpy gemeldet(&waechter, &Aenderungswaechter::geaendert);
    // Its own changes are no news to a workstation.
    ZutatenStore(hier).anlegen(u"Salz"_qs, u"kg"_qs, 0.5);
    // Gives a notice time to arrive and then asks for it outright, so that the count of 0 means
    // none was sent and not that it was late.
    QTest::qWait(200);
    waechter.pruefen();
    QCOMPARE(gemeldet.count(), 0);

    {
        Schreibtransaktion tx(dort);
        ZutatenStore(dort).anlegen(u"Mehl"_qs, u"kg"_qs, 0.9);
        ZutatenStore(dort).anlegen(u"Zucker"_qs, u"kg"_qs, 1.2);
        fuehre_aus(dort, "INSERT INTO gericht (name) VALUES ('Kuchen')");
        tx.commit();
    }
    // Waits in the event loop without calling pruefen(), so the notice has to be picked up by
    // itself.
    QTRY_VERIFY_WITH_TIMEOUT(gemeldet.count() > 0, 2000);
    QStringList tabellen;
    // The tables may come in one signal or spread over several, so they are gathered before
    // comparing.
    for (const QList<QVariant>& signal : gemeldet)
        tabellen << signal.at(0).toStringList();
    tabellen.sort();
    // Each table appears once although zutat was written twice. The test never writes
    // preis_historie itself; it is touched by adding an ingredient with a price.
    QCOMPARE(tabellen, (QStringList{"gericht", "preis_historie", "zutat"}));
    // Rolled back, nothing is told.
    gemeldet.clear();
    {
        // No commit follows, so the end of the block rolls the removal back, and the server drops
        // the notices of such a transaction.
        Schreibtransaktion tx(dort);
        fuehre_aus(dort, "DELETE FROM zutat");
    }
    QTest::qWait(300);
    waechter.pruefen();
    QCOMPARE(gemeldet.count(), 0);
}

// A Datenstand has one part for this connection's writes and one for those of others. The test
// moves each in turn and checks that reading moves neither.
void TestPostgresql::stand_bewegt_sich() {
    test::Testserverdatenbank db(url);
    Verbindung hier = test::serververbindung(db.url());
    Verbindung dort = test::serververbindung(db.url(), false);
    const Datenstand anfang = datenstand(hier);
    ZutatenStore(hier).alle();
    QCOMPARE(datenstand(hier), anfang);
    ZutatenStore(dort).anlegen(u"Mehl"_qs, u"kg"_qs, 0.9);
    const Datenstand nach_fremdem = datenstand(hier);
    QVERIFY(nach_fremdem.fremd != anfang.fremd);
    QCOMPARE(nach_fremdem.eigen, anfang.eigen);
    ZutatenStore(hier).anlegen(u"Salz"_qs, u"kg"_qs, 0.5);
    const Datenstand nach_eigenem = datenstand(hier);
    QVERIFY(nach_eigenem.eigen != nach_fremdem.eigen);
    // A write rolled back moves it as well.
    {
        Schreibtransaktion tx(hier);
        // Counted when it is written and not when it is committed; the check below takes a change
        // in either part.
        fuehre_aus(hier, "DELETE FROM zutat");
    }
    QVERIFY(datenstand(hier) != nach_eigenem);
}

void TestPostgresql::serialisierungskonflikt() {
    // Each of two workstations reads the sum of the prices and writes another row by it:
    // run one after the other, the second would have read the first's write. The server
    // refuses the one that commits second.
    test::Testserverdatenbank db(url);
    // The test changes the rows with ids 1 and 2 without adding them, so they have to come with
    // this connection's setup. The second connection finds everything in place.
    Verbindung a = test::serververbindung(db.url(), true, true);
    Verbindung b = test::serververbindung(db.url(), false);
    // The statement ends with the function, so no result is left open on the connection when the
    // caller commits.
    const auto summe = [](Verbindung& con) {
        Anweisung s(con, "SELECT SUM(preis_pro_einheit) FROM zutat");
        s.schritt();
        return s.spalte(0).kommazahl();
    };
    const auto setze = [](Verbindung& con, int id, double preis) {
        Anweisung u(con, "UPDATE zutat SET preis_pro_einheit = ? WHERE id = ?");
        u.binde(1, preis);
        u.binde(2, id);
        u.ausfuehren();
    };
    QString zustand;
    {
        Schreibtransaktion ta(a, Transaktionsart::Serialisierbar);
        Schreibtransaktion tb(b, Transaktionsart::Serialisierbar);
        // Each reads both rows and writes a different one. No row is written twice, so only the
        // serializable level notices that neither order of the two would give this result.
        setze(a, 1, summe(a));
        setze(b, 2, summe(b));
        ta.commit();
        zustand = zustand_von([&] { tb.commit(); });
    }
    QCOMPARE(zustand, u"40001"_qs);

    // Run again, it gets past: the first try meets the other workstation's write again.
    int versuche = 0;
    // Runs the function again when it fails with a conflict and hands back what the successful try
    // returns. The transaction has to begin inside it, so that a new try reads afresh.
    const double neu = mit_wiederholung([&] {
        ++versuche;
        Schreibtransaktion tb(b, Transaktionsart::Serialisierbar);
        const double s = summe(b);
        // Only the first try is disturbed: the other workstation commits after this one has read
        // its sum. The second try runs alone and gets through.
        if (versuche == 1) {
            Schreibtransaktion ta(a, Transaktionsart::Serialisierbar);
            setze(a, 1, summe(a));
            ta.commit();
        }
        setze(b, 2, s);
        tb.commit();
        return s;
    });
    QCOMPARE(versuche, 2);
    Anweisung zwei(a, "SELECT preis_pro_einheit FROM zutat WHERE id = 2");
    QVERIFY(zwei.schritt());
    // Row 2 holds the sum read by the second try, which already includes the other workstation's
    // write.
    QCOMPARE(zwei.spalte(0).kommazahl(), neu);
    // The same clash a third time, to see how the application recognises it: by ist_konflikt and
    // by the error's kind.
    try {
        Schreibtransaktion ta(a, Transaktionsart::Serialisierbar);
        Schreibtransaktion tb(b, Transaktionsart::Serialisierbar);
        setze(a, 1, summe(a));
        setze(b, 2, summe(b));
        ta.commit();
        tb.commit();
        QFAIL("Both committed.");
    } catch (const std::exception& f) {
        QVERIFY(ist_konflikt(f));
        QCOMPARE(fehlerart(f), Datenbankfehlerart::Konflikt);
    }
}

void TestPostgresql::ids_nachfuehren() {
    test::Testserverdatenbank db(url);
    Verbindung con = test::serververbindung(db.url());
    // Copied in with their ids, as a kitchen moves to the server.
    fuehre_aus(con, "INSERT INTO zutat (id, name) VALUES (7, 'Mehl'), (50, 'Salz')");
    QCOMPARE(zustand_von([&] { fuehre_aus(con, "INSERT INTO zutat (name) VALUES ('Neu')"); }),
             u"kein Fehler"_qs);
    // Ids given outright do not move the server's counter, so the new row gets 1 although 50 is
    // taken. Without the next call it would later run into 7.
    QCOMPARE(erste_zahl(con, "SELECT MAX(id) FROM zutat WHERE name = 'Neu'"), 1);
    // Sets the counter behind the highest id in the table, 50 here, so the next row gets 51.
    con.motor().ids_nachfuehren("zutat");
    QCOMPARE(ZutatenStore(con).anlegen(u"Zucker"_qs, u"kg"_qs), qint64(51));
    // An empty table starts at 1.
    con.motor().ids_nachfuehren("gericht");
    QCOMPARE(erste_zahl(con, "INSERT INTO gericht (name) VALUES ('a') RETURNING id"), 1);
    // A table whose key is a text given by the writer has no counter to move, and a text that is
    // more than a table's name is refused as well. Both are errors of the caller and not of the
    // server.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, con.motor().ids_nachfuehren("lieferant_kennung"));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                             con.motor().ids_nachfuehren("zutat; DROP TABLE zutat"));
}

void TestPostgresql::schreibgeschuetzt() {
    test::Testserverdatenbank db(url);
    Verbindung con = test::serververbindung(db.url());
    QVERIFY(!ist_schreibgeschuetzt(con));
    // Applies to sessions begun later. The connection that sets it can still write, as the last
    // line of the test confirms.
    fuehre_aus(con, "ALTER DATABASE " + db.name().toStdString() +
                        " SET default_transaction_read_only = on");
    // Opened as always, its schema found in place.
    Verbindung lesend = test::serververbindung(db.url());
    QVERIFY(ist_schreibgeschuetzt(lesend));
    try {
        ZutatenStore(lesend).anlegen(u"Mehl"_qs, u"kg"_qs);
        QFAIL("Written where only reading is allowed.");
    } catch (const std::exception& f) {
        QCOMPARE(fehlerart(f), Datenbankfehlerart::Schreibgeschuetzt);
    }
    // Reading still works on this connection, and the refused write has left no row.
    QCOMPARE(ZutatenStore(lesend).alle().size(), std::size_t(0));
    QVERIFY(!ist_schreibgeschuetzt(con));
}

void TestPostgresql::schema_wie_in_der_datei() {
    test::TestDatenbank datei(false);
    test::Testserverdatenbank db(url);
    Verbindung con = test::serververbindung(db.url());
    const QStringList server = aufbau_des_servers(con);
    // Two lists left empty by queries that find nothing would be equal too, so the server's must
    // have a plausible length first.
    QVERIFY(server.size() > 60);
    QCOMPARE(server, aufbau_der_datei(datei.con));
    QCOMPARE(erste_zahl(con, "SELECT version FROM zelvo_schema"), SCHEMA_VERSION);
}

void TestPostgresql::schema_einmal_und_gleichzeitig() {
    // Two workstations starting on the empty database at the same moment.
    test::Testserverdatenbank db(url);
    Verbindung a = test::serververbindung(db.url(), false);
    Verbindung b = test::serververbindung(db.url(), false);
    QString fehler_a, fehler_b;
    // An exception leaving a thread's function would end the program, so it is kept as text. The
    // text is read only after the join, when no other thread writes it any more.
    std::thread zweiter([&] {
        try {
            ensure_schema(b);
        } catch (const std::exception& f) {
            fehler_b = QString::fromUtf8(f.what());
        }
    });
    try {
        ensure_schema(a);
    } catch (const std::exception& f) {
        fehler_a = QString::fromUtf8(f.what());
    }
    zweiter.join();
    QCOMPARE(fehler_a, QString());
    QCOMPARE(fehler_b, QString());
    // Had both set up the schema, there would be a second row with a version or an error from one
    // of them.
    QCOMPARE(anzahl(a, "zelvo_schema"), 1);
    // Started again, nothing changes, and what is there stays.
    ZutatenStore(a).anlegen(u"Mehl"_qs, u"kg"_qs, 0.9);
    ensure_schema(b);
    QCOMPARE(anzahl(a, "zutat"), 1);
    // And the stores' notices go to the channel from every table.
    QCOMPARE(erste_zahl(a, "SELECT COUNT(*) FROM pg_trigger WHERE tgname = 'zelvo_meldung'"),
             static_cast<std::int64_t>(std::size(dialekt::TABELLEN)));
}

void TestPostgresql::fremde_datenbank_abgelehnt_data() {
    QTest::addColumn<bool>("mit_schema");
    QTest::addColumn<QString>("vorher");
    QTest::addColumn<QString>("meldung");
    // One above the version this program knows, so the rule is tested at its nearest limit. The
    // table has to exist first, hence the schema.
    QTest::addRow("set up by a newer Zelvo")
        << true
        << QStringLiteral("UPDATE zelvo_schema SET version = %1").arg(SCHEMA_VERSION + 1)
        << "von einer neueren Zelvo-Version";
    // The names are Zelvo's but the columns are not, and zelvo_schema is missing. The message has
    // to name the tables, so the user can see what stands in the way.
    QTest::addRow("tables of another program")
        << false << "CREATE TABLE gericht (x TEXT); CREATE TABLE lieferant_kennung (y TEXT)"
        << "nicht von Zelvo eingerichtet wurden (gericht, lieferant_kennung)";
}

void TestPostgresql::fremde_datenbank_abgelehnt() {
    QFETCH(bool, mit_schema);
    QFETCH(QString, vorher);
    QFETCH(QString, meldung);
    test::Testserverdatenbank db(url);
    Verbindung con = test::serververbindung(db.url(), mit_schema);
    fuehre_aus(con, vorher.toStdString());
    const auto tabellen = [&] {
        return erste_zahl(con, "SELECT COUNT(*) FROM pg_tables WHERE schemaname = "
                               "current_schema()");
    };
    // Taken after the row's own statements and before the attempt, so the last check sees only
    // what ensure_schema did.
    const std::int64_t bisher = tabellen();
    try {
        ensure_schema(con);
        QFAIL("The database was taken.");
    } catch (const std::exception& f) {
        QVERIFY2(QString::fromUtf8(f.what()).contains(meldung), f.what());
    }
    // Nothing of it changed.
    QCOMPARE(tabellen(), bisher);
}

void TestPostgresql::passwort_verlangt() {
    // A server of the test's own that asks a user other than its owner for a password.
    test::EigenerTestserver eigener;
    Verbindung besitzer = test::serververbindung(eigener.url(), false);
    fuehre_aus(besitzer, "CREATE ROLE koch LOGIN PASSWORD 'geheim'");
    // Only the server knows where its file of access rules lies, so it is asked for the path.
    Anweisung ort(besitzer, "SELECT current_setting('hba_file')");
    QVERIFY(ort.schritt());
    // The server writes the file itself. It uses the first rule that fits a connection, so the
    // line for the owner has to come before the one that demands a password of everyone.
    fuehre_aus(besitzer, "COPY (SELECT 'host all zelvo_test 127.0.0.1/32 trust' UNION ALL "
                         "SELECT 'host all all 127.0.0.1/32 scram-sha-256' UNION ALL "
                         "SELECT 'local all all trust') TO '" +
                             ort.spalte(0).bytes() + "'");
    fuehre_aus(besitzer, "SELECT pg_reload_conf()");
    // The call above only signals the server to read its rules again; connections made too early
    // would still meet the old ones.
    QTest::qWait(500);
    QString koch = eigener.url();
    koch.replace(u"zelvo_test@"_qs, u"koch@"_qs);
    const auto verbinde = [&](const QString& passwort) -> QString {
        try {
            std::string text = koch.toStdString();
            // The address has no options of its own yet, so the password can follow a question
            // mark.
            if (!passwort.isEmpty())
                text += "?password=" + passwort.toStdString();
            postgresql_motor(text);
        } catch (const Serverfehler& f) {
            if (!braucht_passwort(f))
                return QStringLiteral("kein Passwort verlangt: ") + QString::fromUtf8(f.what());
            return QString::fromStdString(f.zustand());
        }
        return QStringLiteral("verbunden");
    };
    // A missing password and a wrong one give the same state, by which the application knows to
    // ask for it.
    QCOMPARE(verbinde({}), u"28P01"_qs);
    QCOMPARE(verbinde(u"falsch"_qs), u"28P01"_qs);
    QCOMPARE(verbinde(u"geheim"_qs), u"verbunden"_qs);
    // As the application connects: by the address the user gave, the password asked for.
    QString fehler;
    // The address is read the way a user's input is, and a refusal comes back as text in fehler
    // instead of an exception.
    const std::optional<Serverziel> ziel =
        lies_serveradresse(koch + QStringLiteral("?sslmode=disable"), &fehler);
    QVERIFY2(ziel, qPrintable(fehler));
    try {
        verbinde_server(*ziel);
        QFAIL("Connected without a password.");
    } catch (const std::exception& f) {
        QVERIFY(braucht_passwort(f));
    }
    // The password is handed over beside the address and is not part of it.
    Verbindung mit = verbinde_server(*ziel, u"geheim"_qs);
    QCOMPARE(erste_zahl(mit, "SELECT 41 + 1"), 42);
}

void TestPostgresql::server_nicht_erreichbar() {
    // A port no server listens on: refused at once, with the client's own reason.
    QElapsedTimer uhr;
    uhr.start();
    try {
        postgresql_motor("postgresql://zelvo_test@127.0.0.1:1/zelvo");
        QFAIL("Connected to no server.");
    } catch (const Serverfehler& f) {
        // 08001 means that no connection came about, unlike the 08006 expected below when an
        // existing one is lost.
        QCOMPARE(QString::fromStdString(f.zustand()), u"08001"_qs);
        QCOMPARE(fehlerart(f), Datenbankfehlerart::NichtErreichbar);
        QVERIFY2(QString::fromUtf8(f.what()).contains(u"127.0.0.1"), f.what());
        QVERIFY(!braucht_passwort(f));
    }
    // A database the server does not have.
    test::Testserverdatenbank db(url);
    QString ohne = db.url();
    ohne.replace(db.name(), u"keine_solche_datenbank"_qs);
    try {
        postgresql_motor(ohne.toStdString());
        QFAIL("Connected to no database.");
    } catch (const Serverfehler& f) {
        // The server answers here but refuses the database. The message has to name it, and asking
        // for a password would not help.
        QVERIFY2(QString::fromUtf8(f.what()).contains(u"keine_solche_datenbank"), f.what());
        QVERIFY(!braucht_passwort(f));
    }
}

void TestPostgresql::server_stirbt_waehrend_des_schreibens_data() {
    QTest::addColumn<bool>("gesammelt");
    QTest::addRow("one statement at a time") << false;
    QTest::addRow("while statements are collected") << true;
}

void TestPostgresql::server_stirbt_waehrend_des_schreibens() {
    QFETCH(bool, gesammelt);
    // Killing the shared server would take the other tests with it.
    test::EigenerTestserver eigener;
    Verbindung con = test::serververbindung(eigener.url());
    ZutatenStore(con).anlegen(u"Mehl"_qs, u"kg"_qs, 0.9);
    QElapsedTimer uhr;
    QString zustand;
    {
        Schreibtransaktion tx(con);
        // Optional, so both rows run through the same code. Declared after the transaction, it is
        // gone before the rollback.
        std::optional<Sammelbetrieb> sammlung;
        if (gesammelt)
            sammlung.emplace(con);
        fuehre_aus(con, "INSERT INTO zutat (name) VALUES ('Salz')");
        // Sent singly, the first insert has been answered by now and the second meets a dead
        // server. When collecting, the server dies with answers still due, and the loss shows in
        // beenden().
        if (!gesammelt)
            eigener.toeten();
        uhr.start();
        zustand = zustand_von([&] {
            fuehre_aus(con, "INSERT INTO zutat (name) VALUES ('Zucker')");
            if (gesammelt) {
                eigener.toeten();
                // Started again, so the time taken to kill the server does not count as the
                // client's waiting.
                uhr.start();
                sammlung->beenden();
            }
            tx.commit();
        });
    }
    // 08006 is the state of a connection that broke. By now the collecting and the transaction
    // have been destroyed without a server, which must not throw either.
    QCOMPARE(zustand, u"08006"_qs);
    QVERIFY2(uhr.elapsed() < 15'000, qPrintable(QString::number(uhr.elapsed())));
    // Each further statement says the same, and nothing crashes.
    QCOMPARE(zustand_von([&] { ZutatenStore(con).alle(); }), u"08006"_qs);
    QCOMPARE(zustand_von([&] { Sammelbetrieb s(con); }), u"08006"_qs);
    QCOMPARE(zustand_von([&] { datenstand(con); }), u"08006"_qs);
    try {
        ZutatenStore(con).alle();
    } catch (const std::exception& f) {
        QCOMPARE(fehlerart(f), Datenbankfehlerart::NichtErreichbar);
    }
    // Started again, the server has what was committed and nothing of the transaction.
    eigener.starten();
    Verbindung neu = test::serververbindung(eigener.url(), false);
    // Only the row from before the transaction is left; both inserted inside it are gone, although
    // the first may have been answered.
    QCOMPARE(erste_zahl(neu, "SELECT COUNT(*) FROM zutat"), 1);
}

void TestPostgresql::server_antwortet_nicht_mehr_data() {
    QTest::addColumn<bool>("gesammelt");
    QTest::addRow("one statement at a time") << false;
    QTest::addRow("while statements are collected") << true;
}

void TestPostgresql::server_antwortet_nicht_mehr() {
    QFETCH(bool, gesammelt);
    test::EigenerTestserver eigener;
    // The server's limit on a statement as a connection string sets it: the motor waits that
    // long, and a margin, before it cancels and then gives up.
    constexpr qint64 grenze = 1'000;
    // The options are written encoded for an address: %20 is a space and %3D an equals sign. arg()
    // fills the lowest marker only, which is %1, so the server gets "-c statement_timeout=1000". A
    // second arg() would take %3 for a marker.
    Verbindung con = test::serververbindung(
        eigener.url() + QStringLiteral("?options=-c%20statement_timeout%3D%1").arg(grenze));
    const auto einstellung = [&](const char* name) {
        Anweisung wert(con, "SELECT current_setting(?)");
        wert.binde(1, std::string(name));
        return wert.schritt() ? wert.spalte(0).text() : QString();
    };
    // The server shows 1000 milliseconds in the largest unit that fits.
    QCOMPARE(einstellung("statement_timeout"), u"1s"_qs);
    // What the motor relies on stays beside the string's own options.
    QCOMPARE(einstellung("extra_float_digits"), u"3"_qs);
    ZutatenStore(con).anlegen(u"Mehl"_qs, u"kg"_qs, 0.9);
    // The process that serves this one connection. Halting it leaves the server able to accept
    // others.
    const std::int64_t pid = erste_zahl(con, "SELECT pg_backend_pid()");
    QElapsedTimer uhr;
    qint64 gewartet = 0;
    QString zustand;
    {
        Schreibtransaktion tx(con);
        std::optional<Sammelbetrieb> sammlung;
        if (gesammelt)
            sammlung.emplace(con);
        fuehre_aus(con, "INSERT INTO zutat (name) VALUES ('Salz')");
        // Declared last in the block, so the process runs again before the collecting ends and the
        // transaction is rolled back.
        Angehalten angehalten(pid);
        QVERIFY(angehalten.steht());
        // Started only once the process is known to stand, so the time measured is the client's
        // waiting alone.
        uhr.start();
        zustand = zustand_von([&] {
            fuehre_aus(con, "INSERT INTO zutat (name) VALUES ('Zucker')");
            if (gesammelt)
                sammlung->beenden();
            tx.commit();
        });
        // Taken inside the block, before the destructors add time of their own.
        gewartet = uhr.elapsed();
    }
    QCOMPARE(zustand, u"08006"_qs);
    // Not before the server's own limit could have answered; and far from forever: the
    // limit, the margin and the cancel's few seconds are all well inside this, even on a
    // loaded machine.
    QVERIFY2(gewartet >= grenze, qPrintable(QString::number(gewartet)));
    // The bound of 26 seconds lies well below the minute after which Angehalten lets go by itself,
    // so a client that merely waited for that would fail here.
    QVERIFY2(gewartet < grenze + 25'000, qPrintable(QString::number(gewartet)));
    // As a broken connection: each further statement says so at once, in German.
    uhr.start();
    QCOMPARE(zustand_von([&] { ZutatenStore(con).alle(); }), u"08006"_qs);
    QCOMPARE(zustand_von([&] { Sammelbetrieb s(con); }), u"08006"_qs);
    QCOMPARE(zustand_von([&] { datenstand(con); }), u"08006"_qs);
    // One limit for the three calls above together: none of them may wait out the statement's
    // limit and the margin again.
    QVERIFY2(uhr.elapsed() < 5'000, qPrintable(QString::number(uhr.elapsed())));
    try {
        ZutatenStore(con).alle();
        QFAIL("A statement went through on a connection given up on.");
    } catch (const std::exception& f) {
        QCOMPARE(fehlerart(f), Datenbankfehlerart::NichtErreichbar);
        QVERIFY2(QString::fromUtf8(f.what()).contains(u"antwortet nicht mehr"), f.what());
    }
    // Let go again, the server has what was committed and nothing of the transaction.
    Verbindung neu = test::serververbindung(eigener.url(), false);
    // The one row is the one added before the transaction, so the insert answered before the halt
    // was not kept.
    QCOMPARE(erste_zahl(neu, "SELECT COUNT(*) FROM zutat"), 1);
}

// Runs with a QCoreApplication and no window system; its event loop is what delivers the notices
// waited for above.
QTEST_GUILESS_MAIN(TestPostgresql)
#include "test_postgresql.moc"
