/*
 * Sets up the kitchens, program runs and dialog answers that the tests share. A kitchen starts as
 * a connection, gets its schema and then, if asked, its sample data, in that order whether it lies
 * in a temporary file or on the test server. The environment picks between the two, and tests then
 * work through the same connection type. The other helpers run the built program as a process of
 * its own, or answer a modal dialog from a timer while the code that opened it still blocks.
 */
#include "test_support.h"

#include "motor.h"

#include "db.h"
#include "testserver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLocale>
#include <QProcess>
#include <QTimer>

namespace zelvo::test {

SQLite::Database& datei(Verbindung& con) {
    SQLite::Database* d = con.motor().datei();
    if (!d)
        throw std::logic_error("Die Verbindung führt zu keiner Datei.");
    return *d;
}

Verbindung datei_oeffnen(const std::string& pfad, int art, int wartezeit_ms) {
    return Verbindung(sqlite_motor(SQLite::Database(pfad, art, wartezeit_ms)));
}

// The directory is declared before the connection, so it exists when the file is opened and is
// removed only after the connection has closed.
TestDatenbank::TestDatenbank(bool mit_beispiel)
    : dir()
    , con(connect(dir.filePath(QStringLiteral("zelvo.sqlite3")))) {
    ensure_schema(con);
    if (mit_beispiel)
        seed_if_empty(con);
}

Datenbankart testmotor() {
    return qEnvironmentVariable("ZELVO_TEST_MOTOR") == QLatin1String("server")
               ? Datenbankart::Server
               : Datenbankart::Datei;
}

bool ohne_testserver() {
    return testmotor() == Datenbankart::Server && testserver_url().isEmpty();
}

Programmlauf laufe_programm(const QString& programm, const QString& home,
                            const QStringList& argumente) {
    QProcess zelvo;
    QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
    umgebung.insert(QStringLiteral("HOME"), home);
    umgebung.remove(QStringLiteral("DISPLAY"));
    umgebung.remove(QStringLiteral("QT_QPA_PLATFORM"));
    zelvo.setProcessEnvironment(umgebung);
    zelvo.start(programm, argumente);
    Programmlauf lauf;
    // After a timeout or a crash the result keeps its status of -1 and empty outputs; a process
    // still running is killed when the QProcess goes out of scope.
    if (!zelvo.waitForFinished(120000) || zelvo.exitStatus() != QProcess::NormalExit)
        return lauf;
    lauf.status = zelvo.exitCode();
    lauf.ausgabe = zelvo.readAllStandardOutput();
    lauf.fehler = zelvo.readAllStandardError();
    return lauf;
}

Verbindung serververbindung(const QString& url, bool mit_schema, bool mit_beispiel) {
    Verbindung con(postgresql_motor(url.toStdString()));
    if (mit_schema)
        ensure_schema(con);
    if (mit_beispiel)
        seed_if_empty(con);
    return con;
}

// Just one of file and server is set, and `con` refers to the connection of that one. It is
// declared last because it binds to members that must be built before it.
Testkueche::Testkueche(bool mit_beispiel, Datenbankart art)
    : datei(art == Datenbankart::Datei ? std::make_unique<TestDatenbank>(mit_beispiel) : nullptr)
    , server(art == Datenbankart::Server ? std::make_unique<Testserverdatenbank>() : nullptr)
    , auf_dem_server(
          server ? std::make_unique<Verbindung>(serververbindung(server->url(), true, mit_beispiel))
                 : nullptr)
    , con(datei ? datei->con : *auf_dem_server) {}

Testkueche::~Testkueche() = default;

Verbindung Testkueche::zweite_verbindung() const {
    if (datei)
        return connect(datei->pfad());
    // The first connection has already put the schema in place, so this one leaves it out.
    return serververbindung(server->url(), false);
}

GesehenerDialog beantworte_dialog(const std::function<void()>& ausloeser,
                                  QMessageBox::StandardButton antwort) {
    GesehenerDialog gesehen;
    QTimer waechter;
    waechter.setInterval(5);
    // A modal dialog runs its own event loop inside `ausloeser`, and this timer fires there every
    // 5 ms until a modal widget is up.
    QObject::connect(&waechter, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        // Stopped before answering, so that only the first dialog is recorded.
        waechter.stop();
        gesehen.erschienen = true;
        gesehen.titel = modal->windowTitle();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            // What the box shows, the text behind its "Details" below the sentence.
            gesehen.text = box->detailedText().isEmpty()
                               ? box->text()
                               : box->text() + QStringLiteral("\n\n") + box->detailedText();
            gesehen.icon = box->icon();
            if (QAbstractButton* knopf = box->button(antwort))
                knopf->click();
            else
                box->reject();
        } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        } else {
            modal->close();
        }
    });
    waechter.start();
    ausloeser();
    waechter.stop();
    return gesehen;
}

void setze_testsprache() {
    QString name = qEnvironmentVariable("LC_ALL");
    if (name.isEmpty())
        name = qEnvironmentVariable("LANG");
    // Cuts off the encoding: "de_DE.UTF-8" becomes "de_DE".
    name = name.section(u'.', 0, 0);
    QLocale::setDefault(name.isEmpty() ? QLocale::system() : QLocale(name));
}

} // namespace zelvo::test
