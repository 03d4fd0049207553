// The tests' PostgreSQL servers: the shared one's address and what is wrong when it is
// missing, a database that is fresh, separate and gone afterwards, and a private server
// that is killed in the middle of a transaction and started again.

#include "testserver.h"

#include <QTemporaryDir>
#include <QTest>
#include <libpq-fe.h>
#include <memory>
#include <optional>
#include <stdexcept>

using zelvo::test::EigenerTestserver;
using zelvo::test::testserver_url;
using zelvo::test::Testserverdatenbank;

namespace {

struct PqSchliessen {
    void operator()(PGconn* con) const { PQfinish(con); }
};
using Verbindung = std::unique_ptr<PGconn, PqSchliessen>;

Verbindung verbinde(const QString& url) {
    const QByteArray adresse = url.toUtf8();
    const char* const schluessel[] = {"dbname", "connect_timeout", nullptr};
    const char* const werte[] = {adresse.constData(), "10", nullptr};
    return Verbindung(PQconnectdbParams(schluessel, werte, 1));
}

// The first value of the statement's first row, empty for a command; where the server
// refused it or the connection is gone, "error: " and libpq's reason, so that a comparison
// that fails shows it.
QString wert(PGconn* con, const char* sql) {
    std::unique_ptr<PGresult, decltype(&PQclear)> r(PQexec(con, sql), &PQclear);
    switch (PQresultStatus(r.get())) {
    case PGRES_COMMAND_OK:
        return QString();
    case PGRES_TUPLES_OK:
        return PQntuples(r.get()) > 0 ? QString::fromUtf8(PQgetvalue(r.get(), 0, 0)) : QString();
    default:
        return QStringLiteral("error: ") + QString::fromUtf8(PQerrorMessage(con)).trimmed();
    }
}

bool gelingt(PGconn* con, const char* sql) {
    return !wert(con, sql).startsWith(QLatin1String("error: "));
}

// Whether the shared server has a database of this name.
bool gibt_es(const QString& name) {
    Verbindung con = verbinde(testserver_url());
    const QByteArray n = name.toUtf8();
    const char* const werte[] = {n.constData()};
    std::unique_ptr<PGresult, decltype(&PQclear)> r(
        PQexecParams(con.get(), "SELECT 1 FROM pg_database WHERE datname = $1", 1, nullptr, werte,
                     nullptr, nullptr, 0),
        &PQclear);
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK)
        throw std::runtime_error(PQerrorMessage(con.get()));
    return PQntuples(r.get()) == 1;
}

// Restores an environment variable the test changes.
class Umgebung final {
public:
    explicit Umgebung(const char* name)
        : name(name)
        , vorher(qgetenv(name))
        , war_gesetzt(qEnvironmentVariableIsSet(name)) {}
    ~Umgebung() {
        if (war_gesetzt)
            qputenv(name, vorher);
        else
            qunsetenv(name);
    }

private:
    const char* name;
    QByteArray vorher;
    bool war_gesetzt;
};

} // namespace

class TestTestserver : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void adresse_aus_der_umgebung_data();
    void adresse_aus_der_umgebung();
    void datenbank_frisch_und_danach_fort();
    void zwei_datenbanken_getrennt();
    void eigener_server_getoetet_und_wieder_gestartet();
};

void TestTestserver::initTestCase() {
    if (testserver_url().isEmpty())
        QSKIP("ZELVO_TEST_POSTGRESQL is not set: run through ctest, which starts the server");
}

void TestTestserver::adresse_aus_der_umgebung_data() {
    QTest::addColumn<QString>("inhalt"); // of the file the variable names; "-": no file
    QTest::addColumn<bool>("gesetzt");
    QTest::addColumn<bool>("scheitert");
    QTest::addRow("variable unset: no server, the test skips") << "-" << false << false;
    QTest::addRow("file missing: the server did not start") << "-" << true << true;
    QTest::addRow("file empty") << "" << true << true;
    QTest::addRow("server does not answer")
        << "postgresql://zelvo_test@127.0.0.1:1/postgres" << true << true;
    QTest::addRow("running server") << "laufend" << true << false;
}

void TestTestserver::adresse_aus_der_umgebung() {
    QFETCH(QString, inhalt);
    QFETCH(bool, gesetzt);
    QFETCH(bool, scheitert);
    const QString laufend = testserver_url();
    if (inhalt == QLatin1String("laufend"))
        inhalt = laufend;

    QTemporaryDir dir;
    const QString datei = dir.filePath(QStringLiteral("url"));
    if (inhalt != QLatin1String("-")) {
        QFile f(datei);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(inhalt.toUtf8() + '\n');
    }
    Umgebung umgebung("ZELVO_TEST_POSTGRESQL");
    if (gesetzt)
        qputenv("ZELVO_TEST_POSTGRESQL", datei.toUtf8());
    else
        qunsetenv("ZELVO_TEST_POSTGRESQL");

    if (scheitert) {
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, testserver_url());
    } else {
        QCOMPARE(testserver_url(), gesetzt ? laufend : QString());
    }
}

void TestTestserver::datenbank_frisch_und_danach_fort() {
    std::optional<Testserverdatenbank> db(std::in_place);
    const QString name = db->name();
    QVERIFY(gibt_es(name));
    Verbindung con = verbinde(db->url());
    QCOMPARE(PQstatus(con.get()), CONNECTION_OK);
    QCOMPARE(wert(con.get(), "SELECT current_database()"), name);
    QCOMPARE(wert(con.get(), "SELECT count(*) FROM pg_class c JOIN pg_namespace n "
                             "ON n.oid = c.relnamespace WHERE n.nspname = 'public'"),
             QStringLiteral("0"));
    QCOMPARE(wert(con.get(), "SELECT pg_encoding_to_char(encoding) FROM pg_database "
                             "WHERE datname = current_database()"),
             QStringLiteral("UTF8"));
    QCOMPARE(wert(con.get(), "CREATE TABLE zutat (name text)"), QString());

    // Dropped while a connection to it is still open, as a test's store may hold one.
    db.reset();
    QVERIFY(!gibt_es(name));
    QVERIFY(!gelingt(con.get(), "SELECT 1"));
}

void TestTestserver::zwei_datenbanken_getrennt() {
    Testserverdatenbank erste;
    Testserverdatenbank zweite;
    QVERIFY(erste.name() != zweite.name());
    Verbindung a = verbinde(erste.url());
    Verbindung b = verbinde(zweite.url());
    QCOMPARE(wert(a.get(), "CREATE TABLE zutat (name text)"), QString());
    QCOMPARE(wert(a.get(), "INSERT INTO zutat VALUES ('Mehl')"), QString());
    QCOMPARE(wert(a.get(), "SELECT count(*) FROM zutat"), QStringLiteral("1"));
    // The same table in the other database is a table of its own, empty.
    QCOMPARE(wert(b.get(), "CREATE TABLE zutat (name text)"), QString());
    QCOMPARE(wert(b.get(), "SELECT count(*) FROM zutat"), QStringLiteral("0"));
}

void TestTestserver::eigener_server_getoetet_und_wieder_gestartet() {
    EigenerTestserver server;
    QVERIFY(server.url() != testserver_url());
    Verbindung con = verbinde(server.url());
    QCOMPARE(PQstatus(con.get()), CONNECTION_OK);
    // A commit it confirmed is written out before the kill can take it.
    QCOMPARE(wert(con.get(), "SHOW synchronous_commit"), QStringLiteral("on"));
    QCOMPARE(wert(con.get(), "CREATE TABLE preis (euro numeric)"), QString());
    QCOMPARE(wert(con.get(), "INSERT INTO preis VALUES (1.25)"), QString());
    // Killed in the middle of a transaction: its row written, not yet committed.
    QCOMPARE(wert(con.get(), "BEGIN"), QString());
    QCOMPARE(wert(con.get(), "INSERT INTO preis VALUES (9.99)"), QString());

    server.toeten();
    QVERIFY(!gelingt(con.get(), "COMMIT"));
    QCOMPARE(PQstatus(con.get()), CONNECTION_BAD);
    // Nothing answers on its address any more: a server unreachable at start.
    Verbindung neu = verbinde(server.url());
    QCOMPARE(PQstatus(neu.get()), CONNECTION_BAD);

    server.starten();
    neu = verbinde(server.url());
    QCOMPARE(PQstatus(neu.get()), CONNECTION_OK);
    // What was committed before the kill is there, the open transaction is not.
    QCOMPARE(wert(neu.get(), "SELECT string_agg(euro::text, ' ') FROM preis"),
             QStringLiteral("1.25"));
    // And it can be killed and started again more than once.
    server.toeten();
    server.starten();
    neu = verbinde(server.url());
    QCOMPARE(wert(neu.get(), "SELECT count(*) FROM preis"), QStringLiteral("1"));
}

QTEST_GUILESS_MAIN(TestTestserver)
#include "test_testserver.moc"
