#pragma once

// The tests' PostgreSQL servers, as tests/postgresql/testserver starts them: the one the
// whole run shares (the CTest fixture "postgresql"), a fresh database on it for each test,
// and a private server for the tests that kill it.

#include <QString>
#include <QTemporaryDir>

namespace zelvo::test {

// The address of the shared server, read from the file that ZELVO_TEST_POSTGRESQL names
// (the fixture writes it once the server runs). Empty when the variable is not set: a test
// then skips. Set, a file that is missing or empty or a server that does not answer throws
// std::runtime_error: the server the run was to have is not there, which is a failure.
QString testserver_url();

// A fresh, empty database of its own on a server, under a name no other test uses at the
// same time, dropped again at the end even while connections to it are still open.
class Testserverdatenbank final {
public:
    // Throws std::runtime_error when the database cannot be created, with the server's reason.
    explicit Testserverdatenbank(const QString& server_url = testserver_url());
    ~Testserverdatenbank();
    Testserverdatenbank(const Testserverdatenbank&) = delete;
    Testserverdatenbank& operator=(const Testserverdatenbank&) = delete;

    // postgresql://zelvo_test@127.0.0.1:PORT/NAME
    const QString& url() const { return adresse; }
    const QString& name() const { return datenbank; }

private:
    QString server;
    QString datenbank;
    QString adresse;
};

// A server of the test's own, in a temporary directory, for what must not meet the shared
// one: being killed or unreachable. A commit it confirmed survives a kill (unlike on the
// shared server, which spares itself that wait). Stopped and removed at the end, and by the
// script once the test's process has ended, should it crash.
class EigenerTestserver final {
public:
    // Throws std::runtime_error, with the script's output, when the server does not start.
    EigenerTestserver();
    ~EigenerTestserver();
    EigenerTestserver(const EigenerTestserver&) = delete;
    EigenerTestserver& operator=(const EigenerTestserver&) = delete;

    // postgresql://zelvo_test@127.0.0.1:PORT/postgres; the same after starten().
    const QString& url() const { return adresse; }

    // SIGKILL for the postmaster and all its children, as a crash or power cut meets a
    // server in the middle of a write; returns once none of them is left. Connections die.
    void toeten();
    // The killed server started again on its data and port: it recovers what was committed.
    void starten();

private:
    QTemporaryDir ort;
    QString adresse;
};

} // namespace zelvo::test
