#include "testserver.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QUrl>
#include <atomic>
#include <libpq-fe.h>
#include <memory>
#include <stdexcept>

namespace zelvo::test {

namespace {

// Qt Test reports an exception that leaves a test only as "Caught unhandled exception", so
// what went wrong is written out before it is thrown.
[[noreturn]] void scheitere(const QString& warum) {
    qCritical().noquote() << warum;
    throw std::runtime_error(warum.toStdString());
}

struct PqSchliessen {
    void operator()(PGconn* con) const { PQfinish(con); }
};
using PqVerbindung = std::unique_ptr<PGconn, PqSchliessen>;

// A server that does not answer at all is given up on after this long, not after libpq's
// default of waiting for ever.
const char* const verbindungsfrist = "10";

PqVerbindung verbinde(const QString& url) {
    const QByteArray adresse = url.toUtf8();
    const char* const schluessel[] = {"dbname", "connect_timeout", nullptr};
    const char* const werte[] = {adresse.constData(), verbindungsfrist, nullptr};
    PqVerbindung con(PQconnectdbParams(schluessel, werte, 1));
    if (PQstatus(con.get()) != CONNECTION_OK)
        scheitere(QStringLiteral("No connection to the test server %1: %2")
                      .arg(url, QString::fromUtf8(PQerrorMessage(con.get())).trimmed()));
    return con;
}

void fuehre_aus(PGconn* con, const QString& sql) {
    std::unique_ptr<PGresult, decltype(&PQclear)> ergebnis(PQexec(con, sql.toUtf8().constData()),
                                                           &PQclear);
    const ExecStatusType status = PQresultStatus(ergebnis.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        scheitere(QStringLiteral("The test server refused \"%1\": %2")
                      .arg(sql, QString::fromUtf8(PQerrorMessage(con)).trimmed()));
}

// Runs tests/postgresql/testserver; its output is the reason when it fails.
void skript(const QStringList& argumente) {
    QProcess prozess;
    prozess.setProcessChannelMode(QProcess::MergedChannels);
    prozess.start(QStringLiteral(ZELVO_TESTSERVER_SKRIPT), argumente);
    // The script gives the server a minute to start; this leaves it room for initdb.
    const bool fertig = prozess.waitForFinished(180'000);
    if (!fertig || prozess.exitStatus() != QProcess::NormalExit || prozess.exitCode() != 0) {
        if (!fertig)
            prozess.kill();
        scheitere(
            QStringLiteral("testserver %1 failed:\n%2")
                .arg(argumente.join(u' '), QString::fromLocal8Bit(prozess.readAll()).trimmed()));
    }
}

QString lies_url(const QString& datei) {
    QFile f(datei);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).trimmed();
}

} // namespace

QString testserver_url() {
    if (!qEnvironmentVariableIsSet("ZELVO_TEST_POSTGRESQL"))
        return {};
    const QString datei = qEnvironmentVariable("ZELVO_TEST_POSTGRESQL");
    const QString url = lies_url(datei);
    if (url.isEmpty())
        scheitere(QStringLiteral("ZELVO_TEST_POSTGRESQL names %1, which %2: the test server did "
                                 "not start (see the test postgresql_start)")
                      .arg(datei, QFile::exists(datei) ? QStringLiteral("holds no server address")
                                                       : QStringLiteral("does not exist")));
    const QByteArray adresse = url.toUtf8();
    const char* const schluessel[] = {"dbname", "connect_timeout", nullptr};
    const char* const werte[] = {adresse.constData(), verbindungsfrist, nullptr};
    if (PQpingParams(schluessel, werte, 1) != PQPING_OK)
        scheitere(QStringLiteral("The test server %1 (from %2) does not answer").arg(url, datei));
    return url;
}

Testserverdatenbank::Testserverdatenbank(const QString& server_url)
    : server(server_url) {
    if (server.isEmpty())
        scheitere(QStringLiteral("No test server: ZELVO_TEST_POSTGRESQL is not set"));
    // The process, a count within it and a random part: a database a crashed run left
    // behind never stands in a later run's way.
    static std::atomic<int> zaehler = 0;
    datenbank = QStringLiteral("zelvo_test_%1_%2_%3")
                    .arg(QCoreApplication::applicationPid())
                    .arg(++zaehler)
                    .arg(QRandomGenerator::global()->bounded(1 << 24), 6, 16, QLatin1Char('0'));
    PqVerbindung con = verbinde(server);
    // template0: nothing that a test put into template1 carries over.
    fuehre_aus(con.get(), QStringLiteral("CREATE DATABASE %1 TEMPLATE template0").arg(datenbank));
    QUrl url(server);
    url.setPath(u'/' + datenbank);
    adresse = url.toString();
}

Testserverdatenbank::~Testserverdatenbank() {
    try {
        PqVerbindung con = verbinde(server);
        // FORCE ends the connections a test still holds.
        fuehre_aus(con.get(),
                   QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(datenbank));
    } catch (const std::exception&) {
        // Already said; a database left over stands in no one's way.
    }
}

EigenerTestserver::EigenerTestserver() {
    if (!ort.isValid())
        scheitere(
            QStringLiteral("No temporary directory for a test server: %1").arg(ort.errorString()));
    skript(
        {QStringLiteral("start"), ort.path(), QString::number(QCoreApplication::applicationPid())});
    adresse = lies_url(ort.filePath(QStringLiteral("url")));
    if (adresse.isEmpty())
        scheitere(QStringLiteral("testserver start wrote no address to %1").arg(ort.path()));
    // A commit waits until the server has written it out of its own memory, so that one it
    // confirmed survives a kill. A role's setting holds from the next connection on, with
    // no reload to wait for.
    PqVerbindung con = verbinde(adresse);
    fuehre_aus(con.get(), QStringLiteral("ALTER ROLE zelvo_test SET synchronous_commit = on"));
}

EigenerTestserver::~EigenerTestserver() {
    try {
        skript({QStringLiteral("stop"), ort.path()});
    } catch (const std::exception&) {
        // Already said; the script's watcher stops it once this process has ended.
    }
}

void EigenerTestserver::toeten() {
    skript({QStringLiteral("kill"), ort.path()});
}

void EigenerTestserver::starten() {
    skript({QStringLiteral("restart"), ort.path()});
}

} // namespace zelvo::test
