// Reading a document in a process of its own: hostile files end, cancelling ends, the
// reader ends with a window killed under it and its folder goes at the next start, the
// message is the German one the reader gave as data, and the result is the same as reading
// in the window's own process.

#include "beleg_lesen.h"
#include "ocr.h"
#include "ocr_worker.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>
#include <optional>

#include <csignal>
#include <sys/stat.h>
#include <sys/types.h>

using namespace zelvo;

namespace {

// Exercises the reading process by starting the real program, or a shell script in its place, and
// checking what comes back against a fixed text or a reading done in this process. Helpers make
// the inputs and look through /proc and the temporary directory for readers and folders left
// behind. Reports arrive as signals, so a test starts the reading, runs an event loop while it
// goes on and then looks at what was collected. The executable has a second role: with
// --als-fenster it plays the window that one test kills, and main picks the role before QTest sees
// the arguments.
QString schreibe(const QTemporaryDir& ordner, const QString& name, const QByteArray& inhalt) {
    const QString pfad = ordner.filePath(name);
    QFile datei(pfad);
    if (datei.open(QIODevice::WriteOnly))
        datei.write(inhalt);
    return pfad;
}

// A PDF of these objects, numbered from 1, with a valid cross-reference table and the
// trailer's `wurzel`.
QByteArray roh_pdf(const QList<QByteArray>& objekte, const QByteArray& wurzel = "/Root 1 0 R ") {
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> stellen;
    for (qsizetype i = 0; i < objekte.size(); ++i) {
        // The offset is taken before the object is appended, as the table must point at its first
        // byte. The header line is 9 bytes long, so object 1 is listed as 0000000009.
        stellen << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj " + objekte[i] + " endobj\n";
    }
    const qsizetype xref = pdf.size();
    // The table also counts the free entry 0: three objects give "0 4" here and /Size 4 in the
    // trailer.
    pdf += "xref\n0 " + QByteArray::number(objekte.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype stelle : stellen)
        pdf += QByteArray::number(stelle).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer << /Size " + QByteArray::number(objekte.size() + 1) + " " + wurzel +
           ">>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// A page tree that names itself among its kids, with a valid cross-reference table:
// PDFium walks it for ever.
QByteArray sich_selbst_enthaltend() {
    return roh_pdf({"<< /Type /Catalog /Pages 2 0 R >>",
                    "<< /Type /Pages /Kids [2 0 R 3 0 R] /Count 2 >>",
                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>"});
}

// Gives the message of the OcrFehler that `lesen` throws, or an empty string if it throws nothing.
// Exceptions of other types pass through and fail the test.
QString fehler_von(const std::function<void()>& lesen) {
    try {
        lesen();
    } catch (const OcrFehler& fehler) {
        return QString::fromUtf8(fehler.what());
    }
    return QString();
}

// What a Leseprozess reported, as the window gets it.
struct Bericht {
    std::optional<Belegergebnis> ergebnis;
    QString meldung;
    // Counts both signals together, so a test can demand exactly one report, be it a result or an
    // error.
    int berichte = 0;
};

// Reads `pfad` in a process of its own and waits for its one report; `dabei` runs once the
// process has started.
Bericht lies_im_prozess(const QString& pfad, int zeitlimit_ms = LESEZEIT_MS,
                        const std::function<void(Leseprozess&)>& dabei = {}) {
    Bericht bericht;
    Leseprozess vorgang(QStringLiteral(ZELVO_PROGRAMM), pfad, zeitlimit_ms);
    QEventLoop schleife;
    QObject::connect(&vorgang, &Lesevorgang::fertig, [&](const Belegergebnis& e) {
        bericht.ergebnis = e;
        ++bericht.berichte;
        schleife.quit();
    });
    QObject::connect(&vorgang, &Lesevorgang::fehler, [&](const QString& m) {
        bericht.meldung = m;
        ++bericht.berichte;
        schleife.quit();
    });
    vorgang.starte();
    if (dabei)
        dabei(vorgang);
    // A report may already have come during starte() or `dabei`. Its quit() would then have met a
    // loop not yet running and had no effect, and exec() would wait for a signal that never comes
    // again.
    if (vorgang.laeuft())
        schleife.exec();
    // Anything reported twice would show here.
    QCoreApplication::processEvents();
    return bericht;
}

// A picture of noise, which text recognition takes minutes over.
QString rauschen(const QTemporaryDir& ordner) {
    QImage bild(1500, 1500, QImage::Format_Grayscale8);
    // The fixed start value gives the same picture on each run.
    quint32 zustand = 12345;
    for (int y = 0; y < bild.height(); ++y) {
        uchar* zeile = bild.scanLine(y);
        for (int x = 0; x < bild.width(); ++x) {
            // The multiplication wraps modulo 2^32, which is well defined for unsigned numbers.
            // The pixel takes the top eight bits because the low bits of such a generator repeat
            // after short periods.
            zustand = zustand * 1664525u + 1013904223u;
            zeile[x] = uchar(zustand >> 24);
        }
    }
    const QString pfad = ordner.filePath(QStringLiteral("rauschen.png"));
    bild.save(pfad);
    return pfad;
}

// The process reading `beleg` as the window's reader, found by its command line; 0 for none.
// A process that has ended but not been reaped by its new parent counts as none.
qint64 leser_von(const QString& beleg) {
    for (const QString& eintrag : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool zahl = false;
        // Directories in /proc with a number for a name are processes; the others, such as "self"
        // or "sys", fail the conversion and are passed over.
        const qint64 pid = eintrag.toLongLong(&zahl);
        if (!zahl)
            continue;
        QFile befehl(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!befehl.open(QIODevice::ReadOnly))
            continue;
        // The arguments in cmdline are separated by NUL bytes, so whole arguments are compared,
        // not parts of them. A window started with --als-fenster also carries the path of `beleg`,
        // but not the reader's switch, and so is not taken for the reader.
        const QList<QByteArray> teile = befehl.readAll().split('\0');
        if (!teile.contains("--lies-beleg-json") || !teile.contains(QFile::encodeName(beleg)))
            continue;
        QFile stand(QStringLiteral("/proc/%1/stat").arg(pid));
        if (stand.open(QIODevice::ReadOnly)) {
            const QByteArray text = stand.readAll();
            // The state letter follows the program name, which stands in brackets and may itself
            // hold blanks or brackets; hence the search for the last one. In "42 (a b) Z 1" that
            // bracket is at 7 and the letter at 9.
            if (text.mid(text.lastIndexOf(')') + 2, 1) == "Z")
                continue;
        }
        return pid;
    }
    return 0;
}

// The reader folders of the window with this process number. The hyphen after the number keeps
// window 12 from matching the folders of window 123.
QStringList lesereste(qint64 fenster) {
    return QDir(QDir::tempPath())
        .entryList({QStringLiteral("zelvo-lesen-%1-*").arg(fenster)},
                   QDir::Dirs | QDir::NoDotAndDotDot);
}

// What a reading could have left in the temporary directory.
QStringList reste() {
    // QDir sorts by name, so lists taken before and after a reading are equal when the same
    // entries are there. The first must be taken after the test has written its own inputs.
    return QDir(QDir::tempPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
}

} // namespace

class TestLeseprozess : public QObject {
    Q_OBJECT

private slots:
    // QTest calls this before each test function and, for those with data, before each row, so
    // files of the same name from two rows never meet. Assigning the new folder deletes the one
    // before; the last goes with the test object.
    void init() { ordner = std::make_unique<QTemporaryDir>(); }

    void gleiches_ergebnis_wie_im_fenster();
    void fehler_kommt_als_meldung();
    void meldung_nur_aus_den_daten_data();
    void meldung_nur_aus_den_daten();
    void leser_endet_mit_dem_fenster();
    void kaputter_seitenbaum_sofort_abgelehnt();
    void besondere_dateien_enden_data();
    void besondere_dateien_enden();
    void befehl_gibt_nach_der_frist_auf();
    void haengendes_lesen_endet_data();
    void haengendes_lesen_endet();
    void ohne_programm();
    void ergebnis_als_text_und_zurueck();
    void lesen_mit_einem_openmp_thread_data();
    void lesen_mit_einem_openmp_thread();

private:
    std::unique_ptr<QTemporaryDir> ordner;
};

void TestLeseprozess::gleiches_ergebnis_wie_im_fenster() {
    const QString pfad = QStringLiteral(ZELVO_TESTDATEN "/e-rechnung/01.01a-INVOICE_uncefact.xml");
    const Belegergebnis hier = lies_beleg(pfad);
    const Bericht dort = lies_im_prozess(pfad);
    QVERIFY2(dort.ergebnis, qPrintable(dort.meldung));
    QCOMPARE(dort.berichte, 1);
    // Comparing the JSON texts covers all that als_json writes in one step. The check for
    // positions below keeps two empty results from passing as equal.
    QCOMPARE(als_json(*dort.ergebnis), als_json(hier));
    QVERIFY(!dort.ergebnis->positionen.isEmpty());
}

void TestLeseprozess::fehler_kommt_als_meldung() {
    const QString pfad = schreibe(*ordner, QStringLiteral("kein.xml"), "<a>b</a>");
    const Bericht bericht = lies_im_prozess(pfad);
    QVERIFY(!bericht.ergebnis);
    QCOMPARE(bericht.berichte, 1);
    // The expected text comes from reading the same file in this process, so the test holds
    // whatever the wording is; what counts is that both ways say the same.
    QCOMPARE(bericht.meldung, fehler_von([&] { lies_beleg(pfad); }));
}

// The rows are shell scripts that stand in for the reader: one gives a message as JSON, one fails
// without output and one ends with 0 without output. Each also writes a library's warning to
// stderr, which must not turn up in the message.
void TestLeseprozess::meldung_nur_aus_den_daten_data() {
    QTest::addColumn<QByteArray>("leser");
    QTest::addColumn<QString>("meldung");
    const QByteArray rauschen_auf_stderr =
        "echo 'qt.gui.imageio: QImageIOHandler: Rejecting image as it exceeds the current "
        "allocation limit' >&2\n";
    QTest::addRow("the reader's own message, libraries' warnings beside it")
        << "#!/bin/sh\n" + rauschen_auf_stderr +
               "printf '%s' '{\"fehler\":\"a.pdf ist beschädigt.\"}'\nexit 1\n"
        << "a.pdf ist beschädigt.";
    QTest::addRow("warnings alone, no message")
        << "#!/bin/sh\n" + rauschen_auf_stderr + "exit 1\n"
        << "Beim Lesen von a.pdf ist das Leseprogramm gescheitert.";
    QTest::addRow("ended well, nothing read")
        << "#!/bin/sh\n" + rauschen_auf_stderr + "exit 0\n"
        << "Beim Lesen von a.pdf hat das Leseprogramm kein Ergebnis geliefert.";
}

void TestLeseprozess::meldung_nur_aus_den_daten() {
    QFETCH(QByteArray, leser);
    QFETCH(QString, meldung);
    const QString programm = schreibe(*ordner, QStringLiteral("leser.sh"), leser);
    // QProcess can start the script only if it is executable, which a newly written file is not.
    QFile::setPermissions(programm, QFile::ReadOwner | QFile::ExeOwner);
    Bericht bericht;
    // The scripts never open this path, so the file need not exist; its last part, a.pdf, is what
    // the expected messages name.
    Leseprozess vorgang(programm, QStringLiteral("/beleg/a.pdf"));
    QEventLoop schleife;
    QObject::connect(&vorgang, &Lesevorgang::fehler, [&](const QString& m) {
        bericht.meldung = m;
        ++bericht.berichte;
        schleife.quit();
    });
    vorgang.starte();
    if (vorgang.laeuft())
        schleife.exec();
    QCOMPARE(bericht.berichte, 1);
    QCOMPARE(bericht.meldung, meldung);
}

// Three processes take part: this test, a second copy of its program as the window, and the reader
// which that window starts. The noise picture keeps the reader busy long enough to be found and
// watched.
void TestLeseprozess::leser_endet_mit_dem_fenster() {
#ifndef Q_OS_LINUX
    QSKIP("The reader is found through /proc.");
#endif
    const QString beleg = rauschen(*ordner);
    // A window of its own: this program, reading through the real reader.
    QProcess fenster;
    fenster.setProcessChannelMode(QProcess::ForwardedChannels);
    fenster.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--als-fenster"), beleg});
    QVERIFY(fenster.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(leser_von(beleg) != 0, 20000);
    const qint64 leser = leser_von(beleg);
    const qint64 fenster_pid = fenster.processId();
    QTRY_COMPARE_WITH_TIMEOUT(lesereste(fenster_pid).size(), 1, 10000);
    // Still reading a second later: the picture is no quick read.
    QTest::qWait(1000);
    // The same process number shows that this is still the first reader and not another started
    // after it.
    QCOMPARE(leser_von(beleg), leser);

    ::kill(static_cast<pid_t>(fenster_pid), SIGKILL);
    // Waiting also reaps the killed window. Until then its number would still name a process, and
    // the clean-up below is to find it gone.
    QVERIFY(fenster.waitForFinished(10000));
    QTRY_COMPARE_WITH_TIMEOUT(leser_von(beleg), 0, 10000);
    // Killed, the window left its reader's folder; the next start takes it away, but not
    // that of a window still running.
    QCOMPARE(lesereste(fenster_pid).size(), 1);
    // The folder bears this test's own process number and so stands for a window that is still
    // running while raeume_lesereste_auf works.
    const QString lebend =
        QDir(QDir::tempPath())
            .filePath(
                QStringLiteral("zelvo-lesen-%1-laeuft").arg(QCoreApplication::applicationPid()));
    QVERIFY(QDir().mkpath(lebend));
    raeume_lesereste_auf();
    QCOMPARE(lesereste(fenster_pid), QStringList());
    QVERIFY(QFileInfo::exists(lebend));
    QDir(lebend).removeRecursively();
}

void TestLeseprozess::kaputter_seitenbaum_sofort_abgelehnt() {
    // PDFium walked this one for ever; qpdf finds the loop before it is handed over.
    const QString pfad = schreibe(*ordner, QStringLiteral("endlos.pdf"), sich_selbst_enthaltend());
    // Taken after the PDF is written, so the list already holds the test's own folder and shows
    // just what the reading adds.
    const QStringList vorher = reste();
    const QString meldung = lies_im_prozess(pfad, 60000).meldung;
    QCOMPARE(meldung, QStringLiteral("endlos.pdf ist beschädigt: der Seitenbaum des PDFs "
                                     "enthält sich selbst. Die Datei wird nicht gelesen."));
    QCOMPARE(reste(), vorher);
}

// `art` says how the file is made: "fifo", "ordner", an absolute path as the target of a link, or
// else the kind of PDF to build.
void TestLeseprozess::besondere_dateien_enden_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("art");
    QTest::addColumn<QString>("meldung"); // %1: the path
    const QString keine = QStringLiteral("„%1“ ist keine normale Datei.");
    QTest::addRow("fifo named .pdf") << "f.pdf"
                                     << "fifo" << keine;
    QTest::addRow("fifo named .xml") << "f.xml"
                                     << "fifo" << keine;
    QTest::addRow("fifo named .png") << "f.png"
                                     << "fifo" << keine;
    QTest::addRow("/dev/zero linked as .pdf") << "x.pdf"
                                              << "/dev/zero" << keine;
    QTest::addRow("/dev/urandom linked as .pdf") << "x.pdf"
                                                 << "/dev/urandom" << keine;
    QTest::addRow("/dev/zero linked as .xml") << "x.xml"
                                              << "/dev/zero" << keine;
    QTest::addRow("folder named .pdf")
        << "d.pdf"
        << "ordner" << QStringLiteral("„%1“ ist ein Ordner, keine Datei.");
    QTest::addRow("page tree holding itself")
        << "endlos.pdf"
        << "schleife"
        << QStringLiteral("endlos.pdf ist beschädigt: der Seitenbaum des PDFs enthält sich "
                          "selbst. Die Datei wird nicht gelesen.");
    // Here the loop closes one level further down: node 2 has node 4 as a kid, and node 4 has node
    // 2. A check that compares a node just with its own kids would miss it.
    QTest::addRow("page tree holding itself through a child")
        << "endlos.pdf"
        << "schleife2"
        << QStringLiteral("endlos.pdf ist beschädigt: der Seitenbaum des PDFs enthält sich "
                          "selbst. Die Datei wird nicht gelesen.");
    QTest::addRow("no catalog") << "ohne.pdf"
                                << "ohne_wurzel"
                                << QStringLiteral("ohne.pdf ist beschädigt: dem PDF fehlt sein "
                                                  "Dokumentkatalog (/Root). Die Datei wird "
                                                  "nicht gelesen.");
}

void TestLeseprozess::besondere_dateien_enden() {
    QFETCH(QString, name);
    QFETCH(QString, art);
    QFETCH(QString, meldung);
    const QString pfad = ordner->filePath(name);
    if (art == u"fifo") {
        // Opening a FIFO for reading blocks until somebody opens it for writing, which nobody does
        // here. A reader that simply opened the file would hang before reading a byte.
        QCOMPARE(mkfifo(QFile::encodeName(pfad).constData(), 0600), 0);
    } else if (art.startsWith(u'/')) {
        // The name ends like a document's, but the devices behind the links deliver bytes without
        // end, so reading to the end of the file would never finish.
        QVERIFY(QFile::link(art, pfad));
    } else if (art == u"ordner") {
        QVERIFY(QDir().mkpath(pfad));
    } else {
        // Without a root the objects are still a sound catalog, page tree and page; the trailer's
        // missing entry is the one thing wrong with the file.
        const QByteArray wurzel = art == u"ohne_wurzel" ? "" : "/Root 1 0 R ";
        schreibe(*ordner, name,
                 roh_pdf(art == u"schleife2"
                             ? QList<QByteArray>{"<< /Type /Catalog /Pages 2 0 R >>",
                                                 "<< /Type /Pages /Kids [4 0 R 3 0 R] /Count 2 >>",
                                                 "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 "
                                                 "792] >>",
                                                 "<< /Type /Pages /Kids [2 0 R] /Count 1 >>"}
                             : QList<QByteArray>{"<< /Type /Catalog /Pages 2 0 R >>",
                                                 art == u"schleife"
                                                     ? "<< /Type /Pages /Kids [2 0 R 3 0 R] "
                                                       "/Count 2 >>"
                                                     : "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                                 "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 "
                                                 "792] >>"},
                         wurzel));
    }
    // The path is filled in where the text has a place for it; QString::arg prints a warning when
    // there is none.
    const QString erwartet =
        meldung.contains(u"%1") ? meldung.arg(QDir::toNativeSeparators(pfad)) : meldung;
    // As the command reads it; a hang shows as a process still running.
    QProcess zelvo;
    zelvo.start(QStringLiteral(ZELVO_PROGRAMM), {QStringLiteral("--lies-beleg"), pfad});
    QVERIFY(zelvo.waitForStarted());
    const bool beendet = zelvo.waitForFinished(30000);
    // A hanging process is ended before the check, because a failing QVERIFY2 leaves the function
    // at once.
    if (!beendet) {
        zelvo.kill();
        zelvo.waitForFinished(-1);
    }
    QVERIFY2(beendet, "the reading did not end");
    QCOMPARE(zelvo.exitCode(), 1);
    // The whole of stderr must be the message, apart from blank space at its ends; a library's
    // warning beside it would fail the row.
    QCOMPARE(QString::fromUtf8(zelvo.readAllStandardError()).trimmed(), erwartet);
    // And as the window reads it.
    QCOMPARE(lies_im_prozess(pfad, 30000).meldung, erwartet);
}

void TestLeseprozess::befehl_gibt_nach_der_frist_auf() {
    const QString beleg = rauschen(*ordner);
    QProcess zelvo;
    // The switch takes seconds, as the message shows, whereas Leseprozess takes its limit in
    // milliseconds. The 60 seconds waited below leave ample room for giving up after 2.
    zelvo.start(QStringLiteral(ZELVO_PROGRAMM),
                {QStringLiteral("--lies-beleg"), beleg, QStringLiteral("--zeitlimit"),
                 QStringLiteral("2")});
    QVERIFY(zelvo.waitForStarted());
    const bool beendet = zelvo.waitForFinished(60000);
    if (!beendet) {
        zelvo.kill();
        zelvo.waitForFinished(-1);
    }
    QVERIFY2(beendet, "the command did not give up");
    QCOMPARE(zelvo.exitCode(), 1);
    QCOMPARE(QString::fromUtf8(zelvo.readAllStandardError()).trimmed(),
             QStringLiteral("rauschen.png konnte nicht in 2 Sekunden gelesen werden und wurde "
                            "aufgegeben."));
}

void TestLeseprozess::haengendes_lesen_endet_data() {
    QTest::addColumn<QString>("ende");
    QTest::addColumn<QString>("meldung"); // for a.pdf; none where the reading went
    QTest::addRow("cancelled") << "abbrechen"
                               << "Lesen von a.pdf abgebrochen.";
    QTest::addRow("over the time limit")
        << "frist"
        << "a.pdf konnte nicht in 2 Sekunden gelesen werden und wurde aufgegeben.";
    QTest::addRow("the reading goes, as with the window") << "loeschen"
                                                          << "";
}

void TestLeseprozess::haengendes_lesen_endet() {
    // A reader that leaves a file behind and then hangs, as PDFium did on some files.
    QFETCH(QString, ende);
    QFETCH(QString, meldung);
    // The script sleeps for 60 seconds, far longer than the test allows, so it cannot pass by the
    // script ending by itself. The file it touches shows that it has started and where its
    // temporary folder is.
    const QString programm = schreibe(*ordner, QStringLiteral("haengt.sh"),
                                      "#!/bin/sh\ntouch \"$TMPDIR/page_0.png\"\nsleep 60\n");
    QFile::setPermissions(programm, QFile::ReadOwner | QFile::ExeOwner);
    const QStringList vorher = reste();
    QElapsedTimer uhr;
    uhr.start();
    // Held by pointer so that one row can destroy it while the script still runs. The 2000 ms are
    // the "2 Sekunden" of the expected message.
    auto vorgang = std::make_unique<Leseprozess>(programm, QStringLiteral("/beleg/a.pdf"), 2000);
    QStringList gemeldet;
    connect(vorgang.get(), &Lesevorgang::fehler, this, [&](const QString& m) { gemeldet << m; });
    connect(vorgang.get(), &Lesevorgang::fertig, this,
            [&](const Belegergebnis&) { gemeldet << QStringLiteral("fertig"); });
    vorgang->starte();
    QVERIFY(vorgang->laeuft());
    // Until the file is there, so that something is left to clean up.
    const auto hinterlassen = [&] {
        // Entries already in `vorher` do not count, so a page_0.png left by something else is not
        // mistaken for this script's.
        for (const QString& neu : reste())
            if (!vorher.contains(neu) &&
                QFile::exists(QDir(QDir::tempPath()).filePath(neu + QStringLiteral("/page_0.png"))))
                return true;
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(hinterlassen(), 10000);
    // The row "frist" has no branch: it does nothing and lets the time limit run out. Cancelling
    // waits just briefly, since after 2000 ms the message would be that of the limit.
    if (ende == u"abbrechen") {
        QTest::qWait(300);
        vorgang->abbrechen();
    } else if (ende == u"loeschen") {
        vorgang.reset();
    }
    // After reset() the pointer is null, so it must be tested before laeuft() is called.
    QTRY_VERIFY_WITH_TIMEOUT(!vorgang || !vorgang->laeuft(), 20000);
    // Gives a late second signal time to arrive, so that the comparison of `gemeldet` would show
    // it. For the destroyed reading the list must stay empty.
    QTest::qWait(50);
    QVERIFY(uhr.elapsed() < 20000);
    QCOMPARE(gemeldet, meldung.isEmpty() ? QStringList() : QStringList{meldung});
    // The reader's temporary folder went with it.
    QCOMPARE(reste(), vorher);
}

void TestLeseprozess::ohne_programm() {
    const Bericht bericht = [] {
        Bericht b;
        Leseprozess vorgang(QStringLiteral("/gibt/es/nicht"), QStringLiteral("/beleg/a.pdf"));
        QEventLoop schleife;
        QObject::connect(&vorgang, &Lesevorgang::fehler, [&](const QString& m) {
            b.meldung = m;
            ++b.berichte;
            schleife.quit();
        });
        vorgang.starte();
        if (vorgang.laeuft())
            schleife.exec();
        QCoreApplication::processEvents();
        return b;
    }();
    QCOMPARE(bericht.berichte, 1);
    // Only the start of the message is fixed; the reason after the colon is left open and printed
    // if the check fails.
    QVERIFY2(bericht.meldung.startsWith(QStringLiteral("a.pdf kann nicht gelesen werden: ")),
             qPrintable(bericht.meldung));
}

void TestLeseprozess::ergebnis_als_text_und_zurueck() {
    Belegergebnis ergebnis;
    // The values are ones that a text form easily spoils: a tab, quotation marks, umlauts, and 0.1
    // + 0.2, which as a double is 0.30000000000000004 and would come back as another number if
    // written as 0.3.
    ergebnis.positionen.append({QStringLiteral("Zahnstocher\t1000 Stk 3,50"),
                                QStringLiteral("Zahnstocher \"spitz\""), QStringLiteral("Stück"),
                                1000.0, 0.1 + 0.2, Quelle::Textlage, QStringLiteral("600-499"),
                                true});
    ergebnis.positionen.append({QString(), QStringLiteral("Ohne"), std::nullopt, std::nullopt, 3.5,
                                Quelle::Texterkennung, QString(), false});
    ergebnis.dokument = QStringLiteral("RE-1");
    ergebnis.lieferant = QStringLiteral("Großmarkt Süd");
    ergebnis.hinweise = {QStringLiteral("ein Hinweis")};
    ergebnis.e_rechnung = ERechnungskopf{QStringLiteral("RE-1"), QDate(2025, 3, 5), true};
    const Belegergebnis zurueck = aus_json(als_json(ergebnis));
    // A field that als_json left out would be missing from both texts and go unnoticed, which is
    // why the checks below look at single fields of the result.
    QCOMPARE(als_json(zurueck), als_json(ergebnis));
    QCOMPARE(zurueck.positionen[0].einzelpreis, 0.1 + 0.2); // the very same double
    QVERIFY(!zurueck.positionen[1].einheit && !zurueck.positionen[1].menge);
    QCOMPARE(zurueck.positionen[0].artikelnummer, QStringLiteral("600-499"));
    QVERIFY(zurueck.positionen[0].unstimmig && !zurueck.positionen[1].unstimmig);
    QCOMPARE(zurueck.e_rechnung->datum, QDate(2025, 3, 5));
    // The first text is valid JSON with a string for the price, the second is no JSON at all; both
    // must throw rather than give a half-filled result.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             aus_json("{\"positionen\": [{\"einzelpreis\": \"x\"}]}"));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, aus_json("kein json"));
}

void TestLeseprozess::lesen_mit_einem_openmp_thread_data() {
    QTest::addColumn<QString>("schalter");
    QTest::addColumn<QString>("vorher"); // OMP_THREAD_LIMIT as started, empty for none
    QTest::addColumn<QString>("beim_lesen");
    QTest::addRow("from a shell") << "--lies-beleg"
                                  << ""
                                  << "1";
    QTest::addRow("as the window reads, without the limit") << "--lies-beleg-json"
                                                            << ""
                                                            << "1";
    QTest::addRow("a limit of the caller's own kept") << "--lies-beleg"
                                                      << "3"
                                                      << "3";
}

void TestLeseprozess::lesen_mit_einem_openmp_thread() {
    // libgomp takes its limit from the environment the process started with, which Linux
    // shows in /proc; a picture of noise keeps the program reading until it is looked at.
#ifndef Q_OS_LINUX
    QSKIP("The environment a process started with is read from /proc.");
#endif
    QFETCH(QString, schalter);
    QFETCH(QString, vorher);
    QFETCH(QString, beim_lesen);
    const QString pfad = rauschen(*ordner);
    QProcess kind;
    QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
    // A limit set where the tests run would be inherited and make the rows without one
    // meaningless.
    umgebung.remove(QStringLiteral("OMP_THREAD_LIMIT"));
    if (!vorher.isEmpty())
        umgebung.insert(QStringLiteral("OMP_THREAD_LIMIT"), vorher);
    kind.setProcessEnvironment(umgebung);
    kind.start(QStringLiteral(ZELVO_PROGRAMM), {schalter, pfad});
    QVERIFY(kind.waitForStarted());
    // Linux shows here the environment given at the last exec; a later setenv in the program does
    // not appear. A new value therefore means that the program was started again with it, and
    // under the same process number, as that is the one looked up.
    const auto grenze = [&]() -> QString {
        QFile datei(QStringLiteral("/proc/%1/environ").arg(kind.processId()));
        if (!datei.open(QIODevice::ReadOnly))
            return {};
        for (const QByteArray& eintrag : datei.readAll().split('\0'))
            if (eintrag.startsWith("OMP_THREAD_LIMIT="))
                return QString::fromUtf8(eintrag.mid(17));
        return {};
    };
    QTRY_COMPARE_WITH_TIMEOUT(grenze(), beim_lesen, 20000);
    // Started once more at most: still the same process, still reading.
    QTest::qWait(300);
    // A program that had finished or failed in the meantime would prove nothing about the limit
    // during reading.
    QCOMPARE(kind.state(), QProcess::Running);
    QCOMPARE(grenze(), beim_lesen);
    kind.kill();
    kind.waitForFinished(-1);
}

namespace {

// "--als-fenster BELEG": reads BELEG as the window does, through the reader, until killed.
int als_fenster(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // main has checked that there are exactly three arguments, so argv[2] is there.
    Leseprozess vorgang(QStringLiteral(ZELVO_PROGRAMM), QString::fromLocal8Bit(argv[2]));
    QObject::connect(&vorgang, &Lesevorgang::fertig, &app, [] { QCoreApplication::exit(0); });
    QObject::connect(&vorgang, &Lesevorgang::fehler, &app, [] { QCoreApplication::exit(1); });
    vorgang.starte();
    return app.exec();
}

} // namespace

int main(int argc, char* argv[]) {
    // Must come before QTest::qExec, which reads the arguments as its own and would refuse this
    // switch.
    if (argc == 3 && qstrcmp(argv[1], "--als-fenster") == 0)
        return als_fenster(argc, argv);
    QCoreApplication app(argc, argv);
    TestLeseprozess test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "test_leseprozess.moc"
