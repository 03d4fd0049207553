// Failures the user can read: database failures worded in German with SQLite's text below,
// every message box as plain text, every label and tooltip that shows what a document
// carries as plain text, a read-only database known at start, and an ingredient cell that
// never passes off an unsaved value as stored.

#include "db.h"
#include "kurzinfo.h"
#include "main_window.h"
#include "modelle/belegzeilen_modell.h"
#include "modelle/zutaten_modell.h"
#include "pages/belege_page.h"
#include "pages/datenbankfehler.h"
#include "pages/kalkulation_page.h"
#include "pages/zutaten_page.h"
#include "test_support.h"

#include "anweisung.h"
#include "motor.h"

#include <QApplication>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <SQLiteCpp/Exception.h>
#include <functional>
#include <memory>
#include <sqlite3.h>
#include <stdexcept>

using namespace zelvo;

namespace {

// A file name that Qt's rich text would show as bold text and an image.
const QString FEINDLICH = QStringLiteral("<b>fett <img src=x>.png");

// Row and column hold for the seeded ingredients in the order the model lists them. The cell they
// name starts out showing 3,80, which the write-lock case at the end expects to see again.
// Different seed data or another sort order means adjusting these.
constexpr int SALAT = 4; // row of "Salat" in the ingredients table
constexpr int SPALTE_PREIS = 2;

// What a message box showed, copied while it was open, because the tests look at it only after the
// box has been closed.
struct Box {
    QString titel;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
};

// Runs `ausloeser` and answers every message box that opens, during it or in the queued
// work it leaves behind, in the order they opened.
QList<Box> alle_boxen(const std::function<void()>& ausloeser) {
    QList<Box> boxen;
    // A modal box runs an event loop of its own inside `ausloeser`, which does not return until
    // the box is closed. The timer ticks in that inner loop too, so it can close the box from
    // within. Without it the test would hang at the first box.
    QTimer waechter;
    waechter.setInterval(5);
    QObject::connect(&waechter, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // The mark on the box keeps it from being recorded twice if it is still the active modal
        // widget at a later tick. A tick with no box open, or with some other modal widget in
        // front, does nothing.
        if (!box || box->property("beantwortet").toBool())
            return;
        box->setProperty("beantwortet", true);
        // Read before the box is turned down, as it may not outlive that call.
        boxen.append({box->windowTitle(), box->text(), box->textFormat()});
        box->reject();
    });
    waechter.start();
    ausloeser();
    // Boxes opened by queued work appear in here rather than in `ausloeser`. Each blocks its
    // processEvents call with an inner loop, where the timer answers it as before.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    return boxen;
}

// The data rows carry these as int, and the test casts them back before calling meldung_fuer.
enum Fehlerfall {
    Gesperrt,
    NurLesen,
    NurLesendGeoeffnet,
    Voll,
    Beschaedigt,
    KeineDatenbank,
    AndererSqlFehler,
    ServerWeg,
    ServerKonflikt,
    EigenerFehler,
};

// Overwrites the file from `ab` on with bytes that are no database.
void verderbe(const QString& pfad, qint64 ab) {
    // ReadWrite keeps the rest of the file, where WriteOnly alone would truncate it. The function
    // has to be void because QVERIFY leaves with a bare return. That return ends this function
    // only, so a caller runs on after a failure here.
    QFile datei(pfad);
    QVERIFY(datei.open(QIODevice::ReadWrite));
    QVERIFY(datei.seek(ab));
    datei.write(QByteArray(4096, '\x5a'));
}

} // namespace

// The tests lock, fill, damage and empty their database, so none may inherit it from another.
// Those that need several situations are driven by a _data function, whose rows name the situation
// and the expected outcome.
class TestFehlermeldungen : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs init and cleanup around each data row, not just around each test function, so a
    // row that ruins the file leaves the next one untouched.
    void init() { db = std::make_unique<test::TestDatenbank>(); }
    void cleanup() { db.reset(); }

    void deutsch_mit_sqlites_text_darunter_data();
    void deutsch_mit_sqlites_text_darunter();
    void sqlites_text_in_den_details();
    void dokumenttext_als_reiner_text_data();
    void dokumenttext_als_reiner_text();
    void jede_meldung_als_reiner_text_data();
    void jede_meldung_als_reiner_text();
    void schreibschutz_wird_erkannt_data();
    void schreibschutz_wird_erkannt();
    void zelle_nach_gescheitertem_schreiben_data();
    void zelle_nach_gescheitertem_schreiben();

private:
    // The failure of the case, worded for the user.
    QString meldung_fuer(Fehlerfall fall);

    // Pages and windows built in the tests work on its connection `con`. They are locals of the
    // test function, or owned by one, and so are gone before cleanup drops the database.
    std::unique_ptr<test::TestDatenbank> db;
};

// Brings about the failure for real wherever SQLite can be made to fail, and throws the exception
// itself for the server and for the program's own error. Whatever is thrown ends in the one catch
// below, so opening a connection may fail there as well as running a statement.
QString TestFehlermeldungen::meldung_fuer(Fehlerfall fall) {
    try {
        switch (fall) {
        case Gesperrt: {
            // The second connection must stay in scope while the UPDATE runs, since its open
            // transaction is the lock. It goes when the exception leaves the block, before the
            // message is worded.
            zelvo::Verbindung andere =
                zelvo::test::datei_oeffnen(db->pfad().toStdString(), SQLite::OPEN_READWRITE);
            zelvo::fuehre_aus(andere, "BEGIN EXCLUSIVE");
            // With no waiting time the UPDATE fails at once instead of retrying against a lock
            // that this same thread holds and could never release meanwhile.
            zelvo::test::datei(db->con).setBusyTimeout(0);
            zelvo::fuehre_aus(db->con, "UPDATE zutat SET preis_pro_einheit = 1");
            break;
        }
        case NurLesen:
            // The file itself stays writable; only this connection refuses writes. SQLite reports
            // it with the same words as a file opened read-only, so both cases expect the same
            // message.
            zelvo::fuehre_aus(db->con, "PRAGMA query_only = ON");
            zelvo::fuehre_aus(db->con, "UPDATE zutat SET preis_pro_einheit = 1");
            break;
        case NurLesendGeoeffnet: {
            zelvo::Verbindung lesend =
                zelvo::test::datei_oeffnen(db->pfad().toStdString(), SQLite::OPEN_READONLY);
            zelvo::fuehre_aus(lesend, "UPDATE zutat SET preis_pro_einheit = 1");
            break;
        }
        case Voll: {
            // Capping the file at its present number of pages stands for a full disk. The 100,000
            // zero bytes become 200,000 hex characters, which need pages the file may no longer
            // add.
            const int seiten = zelvo::erste_zahl(db->con, "PRAGMA page_count");
            zelvo::fuehre_aus(db->con, "PRAGMA max_page_count = " + std::to_string(seiten));
            zelvo::fuehre_aus(db->con, "INSERT INTO zutat (name) VALUES (hex(zeroblob(100000)))");
            break;
        }
        case Beschaedigt: {
            // The ingredients' table lies on a page of its own after the first.
            const int seite = zelvo::erste_zahl(db->con, "PRAGMA page_size");
            const int wurzel =
                zelvo::test::datei(db->con)
                    .execAndGet("SELECT rootpage FROM sqlite_schema WHERE name = 'zutat'")
                    .getInt64();
            // SQLite counts pages from 1, so page n begins at (n - 1) * page size: with pages of
            // 4096 bytes, page 3 begins at byte 8192. Page 1 with the file header and the schema
            // stays whole, which is why SQLite finds the image malformed instead of denying that
            // it is a database.
            verderbe(db->pfad(), qint64(wurzel - 1) * seite);
            // A fresh connection has no pages cached and must read the damaged one from the file.
            // The old connection could still answer from memory.
            zelvo::Verbindung wieder =
                zelvo::test::datei_oeffnen(db->pfad().toStdString(), SQLite::OPEN_READWRITE);
            // A column the name index does not hold, so that the table's own page is read.
            zelvo::fuehre_aus(wieder, "SELECT SUM(preis_pro_einheit) FROM zutat");
            break;
        }
        case KeineDatenbank: {
            // Starting at byte 0 wipes out the header by which SQLite recognises its files, so the
            // failure differs from that of a damaged inner page although the German sentence is
            // the same.
            verderbe(db->pfad(), 0);
            zelvo::Verbindung wieder =
                zelvo::test::datei_oeffnen(db->pfad().toStdString(), SQLite::OPEN_READWRITE);
            zelvo::fuehre_aus(wieder, "SELECT COUNT(*) FROM zutat");
            break;
        }
        case AndererSqlFehler:
            zelvo::fuehre_aus(db->con, "SELECT * FROM gibt_es_nicht");
            break;
        case ServerWeg:
            // As the server's client reports a connection that broke off under a statement.
            throw zelvo::Serverfehler("08006", "server closed the connection unexpectedly");
        case ServerKonflikt:
            // What the server says of a write that met another's, retried in vain.
            throw zelvo::Serverfehler("40001",
                                      "could not serialize access due to concurrent update");
        case EigenerFehler:
            throw std::runtime_error("Ordner kann nicht angelegt werden: /nirgends");
        }
    } catch (const std::exception& fehler) {
        return datenbankfehler_text(fehler);
    }
    // Reached only if the case raised nothing. No row expects this text, so a failure that did not
    // happen shows up in the comparison instead of passing.
    return QStringLiteral("<kein Fehler>");
}

// Except for the last row, an expected text is the German sentence, an empty line and then the
// original English message. The test compares the whole string, so a changed wording or a changed
// separator has to be changed here as well.
void TestFehlermeldungen::deutsch_mit_sqlites_text_darunter_data() {
    QTest::addColumn<int>("fall");
    QTest::addColumn<QString>("erwartet");
    QTest::addRow("locked by another program")
        << int(Gesperrt)
        << "Die Datenbank ist gerade von einem anderen Programm gesperrt. Bitte das andere "
           "Programm schließen und es dann noch einmal versuchen.\n\ndatabase is locked";
    QTest::addRow("connection that takes no writes")
        << int(NurLesen)
        << "Die Datenbank ist schreibgeschützt: die Änderung wurde nicht gespeichert. Bitte "
           "prüfen, ob die Datei und ihr Ordner beschreibbar sind.\n\nattempt to write a "
           "readonly database";
    QTest::addRow("file opened read-only")
        << int(NurLesendGeoeffnet)
        << "Die Datenbank ist schreibgeschützt: die Änderung wurde nicht gespeichert. Bitte "
           "prüfen, ob die Datei und ihr Ordner beschreibbar sind.\n\nattempt to write a "
           "readonly database";
    QTest::addRow("disk full")
        << int(Voll)
        << "Der Speicherplatz ist voll: die Änderung wurde nicht gespeichert. Bitte Platz auf "
           "dem Datenträger freigeben und es dann noch einmal versuchen.\n\ndatabase or disk "
           "is full";
    QTest::addRow("damaged page")
        << int(Beschaedigt)
        << "Die Datenbank ist beschädigt. Bitte über „Sicherung wiederherstellen…“ eine "
           "Sicherung zurückholen.\n\ndatabase disk image is malformed";
    QTest::addRow("not a database")
        << int(KeineDatenbank)
        << "Die Datenbank ist beschädigt. Bitte über „Sicherung wiederherstellen…“ eine "
           "Sicherung zurückholen.\n\nfile is not a database";
    QTest::addRow("any other SQLite failure")
        << int(AndererSqlFehler)
        << "Die Datenbank hat den Vorgang abgelehnt; es wurde nichts geändert.\n\nno such "
           "table: gibt_es_nicht";
    QTest::addRow("server gone under a statement")
        << int(ServerWeg)
        << "Der Datenbankserver ist nicht erreichbar, oder die Verbindung zu ihm ist "
           "abgebrochen. Halb gespeichert wurde nichts: jede Änderung kommt ganz an oder gar "
           "nicht. Bitte die Verbindung zum Server prüfen und es dann noch einmal versuchen."
           "\n\nserver closed the connection unexpectedly";
    QTest::addRow("another workstation's write at the same time")
        << int(ServerKonflikt)
        << "Ein anderer Arbeitsplatz hat zur selben Zeit dieselben Daten geändert; es wurde "
           "nichts gespeichert. Bitte noch einmal versuchen.\n\ncould not serialize access due "
           "to concurrent update";
    // Our own failures are worded in German already.
    QTest::addRow("failure of the program's own")
        << int(EigenerFehler) << "Ordner kann nicht angelegt werden: /nirgends";
}

void TestFehlermeldungen::deutsch_mit_sqlites_text_darunter() {
    QFETCH(int, fall);
    QFETCH(QString, erwartet);
    QCOMPARE(meldung_fuer(Fehlerfall(fall)), erwartet);
}

void TestFehlermeldungen::sqlites_text_in_den_details() {
    struct Gesehen {
        QString text, details;
    };
    // Shows the failure in its real box and returns what the box said. The timer is set before the
    // call because zeige_datenbankfehler blocks while its box is open; the shot then fires in the
    // box's own event loop. Capturing `gesehen` by reference works for the same reason: the
    // function is still waiting when the lambda fills it.
    const auto box_zu = [](const std::exception& fehler) {
        Gesehen gesehen;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // Leaves only the lambda. `gesehen` then stays empty, and the comparisons after the
            // call fail too.
            QVERIFY(box);
            gesehen = {box->text(), box->detailedText()};
            box->reject();
        });
        zeige_datenbankfehler(nullptr, fehler);
        return gesehen;
    };
    // The sentence says what to do; SQLite's English is for whoever looks behind "Details".
    const Gesehen voll = box_zu(SQLite::Exception("database or disk is full", SQLITE_FULL));
    QCOMPARE(voll.text, QStringLiteral("Der Speicherplatz ist voll: die Änderung wurde nicht "
                                       "gespeichert. Bitte Platz auf dem Datenträger freigeben "
                                       "und es dann noch einmal versuchen."));
    QCOMPARE(voll.details, QStringLiteral("database or disk is full"));
    // A failure of the program's own is its sentence, with nothing behind it.
    const Gesehen eigen = box_zu(std::runtime_error("Ordner kann nicht angelegt werden: /x"));
    QCOMPARE(eigen.text, QStringLiteral("Ordner kann nicht angelegt werden: /x"));
    QCOMPARE(eigen.details, QString());
}

void TestFehlermeldungen::dokumenttext_als_reiner_text_data() {
    QTest::addColumn<QString>("dokument");
    QTest::addColumn<QString>("lieferant");
    QTest::addColumn<QString>("zeile"); // the line as read, which is also the item's name
    QTest::addRow("file name in big red") << "<font color=red size=7>x.pdf"
                                          << "Großmarkt"
                                          << "Tomaten 2 kg 3,80";
    // Taken as markup, the name would make Qt try to load the picture, and reading /dev/zero never
    // comes to an end.
    QTest::addRow("supplier as a picture of /dev/zero") << "rechnung.pdf"
                                                        << "<img src=\"/dev/zero\">"
                                                        << "Tomaten 2 kg 3,80";
    QTest::addRow("item as a picture of /dev/zero") << "rechnung.pdf"
                                                    << "Großmarkt"
                                                    << "<img src=\"/dev/zero\"> 2 kg 3,80";
    QTest::addRow("number in bold") << "<b>RE-4711</b>"
                                    << "<i>Metzgerei</i> & Söhne"
                                    << "<b>Rinderhack</b> & Co 1 kg 8,90";
}

void TestFehlermeldungen::dokumenttext_als_reiner_text() {
    QFETCH(QString, dokument);
    QFETCH(QString, lieferant);
    QFETCH(QString, zeile);
    // Acts on the application object rather than on one window, and comes before the window is
    // built. The tooltip check at the end of the test is made with this in place.
    kurzinfos_als_reiner_text(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    MainWindow fenster(db->con);
    fenster.resize(1200, 800);
    fenster.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fenster));
    BelegePage* belege = fenster.findChild<BelegePage*>();
    QVERIFY(belege);
    // Only the current page of a stacked widget is shown and laid out. The table needs that, as
    // the cell rectangles used for the tooltips are taken from its layout.
    fenster.seiten->setCurrentWidget(belege);
    Belegergebnis ergebnis;
    ergebnis.dokument = dokument;
    ergebnis.lieferant = lieferant;
    // 2 kg at 1.90 make the 3,80 written in most of the rows. The figures stay the same for the
    // row that reads 1 kg 8,90, since only the texts are examined here.
    ergebnis.positionen.append(
        {zeile, zeile, QStringLiteral("kg"), 2.0, 1.9, Quelle::Textlage, QString(), false});
    ergebnis.hinweise << QStringLiteral("Hinweis zu %1").arg(dokument);
    // Hands the result over directly, so no file is read and no recognition runs. The events
    // processed next let the page finish whatever it has queued before the labels are collected.
    belege->ergebnis_gelesen(ergebnis);
    QCoreApplication::processEvents();

    // No label of the window takes what it shows for markup.
    for (QLabel* label : fenster.findChildren<QLabel*>())
        QVERIFY2(label->textFormat() == Qt::PlainText || !Qt::mightBeRichText(label->text()),
                 qPrintable(label->objectName() + QStringLiteral(": ") + label->text()));

    // Nor any tooltip of the rows: shown as it is spelled.
    QTableView* tabelle = belege->tabelle;
    // One item was handed over, so row 0 is looked at. Columns without a tooltip are passed over,
    // and so are hidden ones, whose rectangle is empty and offers no point to hover.
    for (int spalte = 0; spalte < tabelle->model()->columnCount(); ++spalte) {
        const QModelIndex zelle = tabelle->model()->index(0, spalte);
        const QString text = zelle.data(Qt::ToolTipRole).toString();
        if (text.isEmpty())
            continue;
        const QRect rechteck = tabelle->visualRect(zelle);
        if (rechteck.isEmpty())
            continue;
        // Sent to the viewport as if the mouse rested on the middle of the cell, so the tooltip
        // takes the same way as for a user. The view finds the cell by the local position, while
        // the global one places the tip on the screen.
        QHelpEvent frage(QEvent::ToolTip, rechteck.center(),
                         tabelle->viewport()->mapToGlobal(rechteck.center()));
        QCoreApplication::sendEvent(tabelle->viewport(), &frage);
        // The tip is expected as rich text that spells out the raw string: a less-than sign goes
        // in as its entity and is read on screen as the sign itself.
        QCOMPARE(QToolTip::text(), Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal));
        QToolTip::hideText();
    }
}

void TestFehlermeldungen::jede_meldung_als_reiner_text_data() {
    // Selects the branch of the test that sets up the page and its trigger. A name the test does
    // not list ends in the last branch, the invoice page without text recognition.
    QTest::addColumn<QString>("stelle");
    // An empty title means that no box may open at all; the text is then looked for in the label
    // of the ingredients page.
    QTest::addColumn<QString>("titel");
    QTest::addColumn<QString>("text"); // empty: not checked beyond the title
    QTest::addRow("database failure") << "datenbankfehler"
                                      << "Datenbankfehler" << FEINDLICH;
    QTest::addRow("ingredient write failure") << "zutat_schreiben"
                                              << "Datenbankfehler"
                                              << "";
    // Said under the table, in no box: a box would take the keys typed next.
    QTest::addRow("price that is no number") << "zutat_preis"
                                             << ""
                                             << "Nicht gespeichert: Bitte eine Zahl eingeben.";
    QTest::addRow("dish line without ingredients") << "keine_zutaten"
                                                   << "Keine Zutaten"
                                                   << "Lege zuerst unter 'Zutaten' eine Zutat an.";
    QTest::addRow("reading an invoice failed")
        << "beleg_fehler"
        << "Beleg nicht lesbar" << QStringLiteral("Datei nicht lesbar: /belege/") + FEINDLICH;
    QTest::addRow("no text recognition") << "beleg_ohne_ocr"
                                         << "OCR" << ohne_ocr_meldung();
}

void TestFehlermeldungen::jede_meldung_als_reiner_text() {
    QFETCH(QString, stelle);
    QFETCH(QString, titel);
    QFETCH(QString, text);

    // Owns the page until the test returns. The triggers hold bare pointers to it, so it has to
    // live until alle_boxen has run them and, for the ingredients page, until its label has been
    // read.
    std::unique_ptr<QWidget> seite;
    std::function<void()> ausloeser;
    if (stelle == u"datenbankfehler") {
        ausloeser = [] {
            zeige_datenbankfehler(nullptr, std::runtime_error(FEINDLICH.toStdString()));
        };
    } else if (stelle == u"zutat_schreiben" || stelle == u"zutat_preis") {
        auto* zutaten = new ZutatenPage(db->con);
        zutaten->neu_laden();
        seite.reset(zutaten);
        if (stelle == u"zutat_schreiben")
            zelvo::fuehre_aus(db->con, "PRAGMA query_only = ON");
        // Each case must fail for its own reason. The price case types something that is no number
        // on a writable connection; the write case types a valid 4,2, so that only the database
        // can refuse it.
        const QString eingabe = stelle == u"zutat_preis" ? FEINDLICH : QStringLiteral("4,2");
        ausloeser = [zutaten, eingabe] {
            zutaten->modell->setData(zutaten->modell->index(SALAT, SPALTE_PREIS), eingabe);
        };
    } else if (stelle == u"keine_zutaten") {
        // Emptied before the page is built, so that it never gets to see an ingredient and adding
        // a dish line has nothing to choose from.
        zelvo::fuehre_aus(db->con, "DELETE FROM zutat");
        auto* kalkulation = new KalkulationPage(db->con);
        seite.reset(kalkulation);
        ausloeser = [kalkulation] { kalkulation->lege_zeile_an(); };
    } else {
        // Decides both what the page is told about text recognition and how the message is brought
        // about: with recognition the read error is reported directly, without it choosing an
        // invoice has to end in the notice.
        const bool mit_ocr = stelle == u"beleg_fehler";
        auto* belege = new BelegePage(db->con, Erkennung{[mit_ocr] { return mit_ocr; }, {}});
        seite.reset(belege);
        // A fixed path in place of a file dialog, which would wait for a user. The name carries
        // markup, so it would show in any message that repeats it.
        belege->waehle_datei = [] { return QStringLiteral("/belege/") + FEINDLICH; };
        if (mit_ocr)
            ausloeser = [belege] {
                belege->lesefehler(QStringLiteral("Datei nicht lesbar: /belege/") + FEINDLICH);
            };
        else
            ausloeser = [belege] { belege->waehle_beleg(); };
    }

    const QList<Box> boxen = alle_boxen(ausloeser);
    // The cast holds because the price row is the only one with an empty title, and its page is a
    // ZutatenPage. Another row without a title would have to use that page too, or need a branch
    // of its own.
    if (titel.isEmpty()) {
        QVERIFY(boxen.isEmpty());
        const auto* zutaten = static_cast<ZutatenPage*>(seite.get());
        QCOMPARE(zutaten->meldung->textFormat(), Qt::PlainText);
        QCOMPARE(zutaten->meldung->text(), text);
        return;
    }
    // Without this an empty list would pass the loop unseen, and first() below needs an element.
    QVERIFY(!boxen.isEmpty());
    // Title and format are checked for all boxes, because one failure may lead to a further box.
    // The exact text is fixed only for the first.
    for (const Box& box : boxen) {
        QCOMPARE(box.titel, titel);
        QCOMPARE(box.format, Qt::PlainText);
    }
    if (!text.isEmpty())
        QCOMPARE(boxen.first().text, text);
}

void TestFehlermeldungen::schreibschutz_wird_erkannt_data() {
    QTest::addColumn<QString>("zustand");
    QTest::addColumn<bool>("schreibgeschuetzt");
    QTest::addRow("writable file") << "beschreibbar" << false;
    QTest::addRow("connection that takes no writes") << "query_only" << true;
    QTest::addRow("file opened read-only") << "lesend" << true;
    // Busy is not read-only: the edit will go through once the other program is done.
    QTest::addRow("another program writing") << "gesperrt" << false;
}

void TestFehlermeldungen::schreibschutz_wird_erkannt() {
    QFETCH(QString, zustand);
    QFETCH(bool, schreibgeschuetzt);
    // Both extra connections are opened for every row, though a row uses one at most. Until a
    // statement runs on them they hold no lock, so they do not disturb the other rows.
    zelvo::Verbindung lesend =
        zelvo::test::datei_oeffnen(db->pfad().toStdString(), SQLite::OPEN_READONLY);
    zelvo::Verbindung andere =
        zelvo::test::datei_oeffnen(db->pfad().toStdString(), SQLite::OPEN_READWRITE);
    zelvo::Verbindung* geprueft = &db->con;
    if (zustand == u"query_only") {
        zelvo::fuehre_aus(db->con, "PRAGMA query_only = ON");
    } else if (zustand == u"lesend") {
        geprueft = &lesend;
    } else if (zustand == u"gesperrt") {
        // IMMEDIATE takes the write lock but still lets others read, which the snapshot below
        // depends on. As the waiting time is 0, the question whether the database is read-only
        // meets the lock at once and must still be answered with no.
        zelvo::fuehre_aus(andere, "BEGIN IMMEDIATE");
        zelvo::test::datei(db->con).setBusyTimeout(0);
    }
    // Names and prices of the ingredients joined into one string, so that a single comparison at
    // the end reveals a changed value. It is read through db->con even where another connection is
    // being asked.
    const QString vorher = QString::fromStdString(
        zelvo::test::datei(db->con)
            .execAndGet("SELECT group_concat(name || preis_pro_einheit) FROM zutat")
            .getString());
    QCOMPARE(ist_schreibgeschuetzt(*geprueft), schreibgeschuetzt);
    // Asking leaves nothing behind: no transaction open, the file as it was.
    QVERIFY(sqlite3_get_autocommit(zelvo::test::datei(*geprueft).getHandle()));
    QCOMPARE(QString::fromStdString(
                 zelvo::test::datei(db->con)
                     .execAndGet("SELECT group_concat(name || preis_pro_einheit) FROM zutat")
                     .getString()),
             vorher);
}

void TestFehlermeldungen::zelle_nach_gescheitertem_schreiben_data() {
    QTest::addColumn<QString>("sperre"); // what the other program holds
    QTest::addColumn<int>("spalte");
    QTest::addColumn<QString>("eingabe");
    QTest::addColumn<QStringList>("meldungen"); // how each box begins, in order
    QTest::addColumn<QString>("gezeigt");       // the cell afterwards
    QTest::addColumn<bool>("nicht_gespeichert");
    const QString gesperrt =
        QStringLiteral("Die Datenbank ist gerade von einem anderen Programm gesperrt.");
    // Reading goes on beside another program's write lock, so the re-read shows the price.
    QTest::addRow("write lock: the stored price again")
        << "BEGIN IMMEDIATE" << SPALTE_PREIS << "4,2" << QStringList{gesperrt} << "3,80" << false;
    // An exclusive lock shuts out readers as well. The write fails and brings the first box, then
    // the re-read fails and brings the second. With no stored value to fall back on, the cell
    // keeps what was typed and is marked.
    QTest::addRow("exclusive lock: price marked as not saved")
        << "BEGIN EXCLUSIVE" << SPALTE_PREIS << "4,2" << QStringList{gesperrt, gesperrt} << "4,2"
        << true;
    QTest::addRow("exclusive lock: name marked as not saved")
        << "BEGIN EXCLUSIVE" << 0 << "Eisbergsalat" << QStringList{gesperrt, gesperrt}
        << "Eisbergsalat" << true;
    // "viel" is no number and never reaches the database, so there is no failed write to report.
    // The one box comes from the re-read that follows the refusal.
    QTest::addRow("exclusive lock: refused price marked as not saved")
        << "BEGIN EXCLUSIVE" << SPALTE_PREIS << "viel" << QStringList{gesperrt} << "viel" << true;
}

void TestFehlermeldungen::zelle_nach_gescheitertem_schreiben() {
    QFETCH(QString, sperre);
    QFETCH(int, spalte);
    QFETCH(QString, eingabe);
    QFETCH(QStringList, meldungen);
    QFETCH(QString, gezeigt);
    QFETCH(bool, nicht_gespeichert);
    ZutatenPage page(db->con);
    page.neu_laden();
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    const QModelIndex zelle = page.modell->index(SALAT, spalte);
    // The id finds the row again at the end even in the name case, where "Salat" has become
    // "Eisbergsalat" by then.
    const qint64 salat = zelle.data(ZutatenModell::IdRolle).toLongLong();
    // Has to be taken before the lock, while reading still works; it is what the cell must show
    // again after the reload.
    const QString gespeichert = zelle.data().toString();
    // 20 ms keep the test short: a write and a re-read that both run into the lock wait one after
    // the other.
    zelvo::test::datei(db->con).setBusyTimeout(20);

    {
        // Lives only in this block. Its transaction is never committed, and the end of the block
        // closes the connection and with it gives up the lock.
        zelvo::Verbindung andere =
            zelvo::test::datei_oeffnen(db->pfad().toStdString(), SQLite::OPEN_READWRITE);
        zelvo::fuehre_aus(andere, sperre.toStdString());
        const QList<Box> gesehen = alle_boxen([&] { page.modell->setData(zelle, eingabe); });
        // Compared first, so that the loop can index both lists by the same number.
        QCOMPARE(gesehen.size(), meldungen.size());
        for (int i = 0; i < meldungen.size(); ++i)
            QVERIFY2(gesehen[i].text.startsWith(meldungen[i]), qPrintable(gesehen[i].text));
        // Shown value, tooltip and background belong together: a cell showing an unsaved value
        // carries both marks, one showing the stored value carries neither.
        QCOMPARE(zelle.data().toString(), gezeigt);
        QCOMPARE(zelle.data(Qt::ToolTipRole).toString(),
                 nicht_gespeichert ? QStringLiteral("Nicht gespeichert") : QString());
        QCOMPARE(zelle.data(Qt::BackgroundRole).isValid(), nicht_gespeichert);
    }

    // Once the other program lets go, the next read shows what is stored, unmarked, and
    // what was typed before is written when typed again.
    page.neu_laden();
    QCOMPARE(zelle.data().toString(), gespeichert);
    QCOMPARE(zelle.data(Qt::ToolTipRole).toString(), QString());
    QVERIFY(!zelle.data(Qt::BackgroundRole).isValid());
    // The refused word would be refused again without any lock, so that row types 4,2 instead. The
    // others repeat their input to show that nothing but the lock stood in the way.
    page.modell->setData(zelle, eingabe == u"viel" ? QStringLiteral("4,2") : eingabe);
    zelvo::Anweisung q(db->con, "SELECT name, preis_pro_einheit FROM zutat WHERE id = ?");
    q.binde(1, static_cast<std::int64_t>(salat));
    QVERIFY(q.schritt());
    // Asks the table itself, not the model. A price typed as "4,2" must have been stored as the
    // number 4.2, a name exactly as typed.
    if (spalte == SPALTE_PREIS)
        QCOMPARE(q.spalte(1).kommazahl(), 4.2);
    else
        QCOMPARE(QString::fromStdString(q.spalte(0).bytes()), eingabe);
}

// The full application is needed here: the tests show widgets, and one of them casts the running
// instance to QApplication.
QTEST_MAIN(TestFehlermeldungen)
#include "test_fehlermeldungen.moc"
