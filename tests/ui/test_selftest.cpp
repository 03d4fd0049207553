// The self-test switch of the built program, run as its own process with a HOME and a
// temporary directory of the test's own.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A file that cannot be opened reads as empty, so a report that was not written shows up as a
// mismatch in the comparison.
QByteArray lies(const QString& pfad) {
    QFile datei(pfad);
    return datei.open(QIODevice::ReadOnly) ? datei.readAll() : QByteArray();
}

// The first sample e-invoice with the quantities of its two lines written otherwise.
QByteArray mit_mengen(const QByteArray& erste, const QByteArray& zweite) {
    QByteArray xml = lies(QStringLiteral(ZELVO_TESTDATEN "/e-rechnung/01.01a-INVOICE_ubl.xml"));
    // Matches only a quantity written as exactly 1, together with its closing tag, so other ones
    // in the invoice stay untouched.
    const QByteArray eins = ">1</cbc:InvoicedQuantity>";
    const qsizetype a = xml.indexOf(eins);
    xml.replace(a, eins.size(), ">" + erste + "</cbc:InvoicedQuantity>");
    // The search goes on behind the first hit. Otherwise a first quantity of "1" would be found
    // and replaced a second time.
    const qsizetype b = xml.indexOf(eins, a + 1);
    xml.replace(b, eins.size(), ">" + zweite + "</cbc:InvoicedQuantity>");
    return xml;
}

} // namespace

// Each test starts the program through `starte`, or through `laufe` when it only needs the exit
// status, and then looks at what was left in the two directories. `beleg_lesen` starts it by
// itself, as it needs a different environment.
class TestSelftest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<QTemporaryDir> tmp;

    // Where the report lands once TMPDIR points to the test's own directory.
    QString bericht() const { return tmp->filePath(QStringLiteral("zelvo_selftest.txt")); }

    // The environment has to be set before the start, as a running process no longer takes it
    // over. A failed check returns only from this helper; `laufe` then finds no process to wait
    // for and gives -1.
    void starte(QProcess& zelvo, const QStringList& argumente) const {
        QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
        umgebung.insert(QStringLiteral("HOME"), home->path());
        umgebung.insert(QStringLiteral("TMPDIR"), tmp->path());
        zelvo.setProcessEnvironment(umgebung);
        zelvo.start(QStringLiteral(ZELVO_PROGRAMM), argumente);
        QVERIFY2(zelvo.waitForStarted(), qPrintable(zelvo.errorString()));
    }

    // Runs the program to its end and gives its exit status.
    int laufe(const QStringList& argumente) const {
        QProcess zelvo;
        starte(zelvo, argumente);
        // A run that takes over two minutes or crashes gives -1, which no test expects as a
        // status.
        if (!zelvo.waitForFinished(120000) || zelvo.exitStatus() != QProcess::NormalExit)
            return -1;
        return zelvo.exitCode();
    }

    // The report byte for byte, with no line break at its end. The Qt version is the one this test
    // runs with, so the program has to use the same one.
    static QByteArray erwartet() {
        return QByteArray("qt=") + qVersion() +
               "\nfrozen=False\nocr_available=" + (ZELVO_MIT_OCR ? "True" : "False");
    }

private slots:
    void init();
    void bericht_mit_drei_zeilen();
    void zweiter_lauf_ersetzt_den_ersten();
    void andere_argumente_zaehlen_nicht_data();
    void andere_argumente_zaehlen_nicht();
    void aehnliches_argument_startet_die_anwendung();
    void beleg_lesen_data();
    void beleg_lesen();
};

void TestSelftest::init() {
    // Fresh directories for each test and each row. Replacing the old objects also deletes their
    // directories.
    home = std::make_unique<QTemporaryDir>();
    tmp = std::make_unique<QTemporaryDir>();
}

void TestSelftest::bericht_mit_drei_zeilen() {
    QCOMPARE(laufe({QStringLiteral("--selftest")}), 0);
    const QByteArray inhalt = lies(bericht());
    QCOMPARE(inhalt, erwartet());
    // Two line breaks make three parts; a break at the end would make a fourth, empty one.
    QCOMPARE(inhalt.split('\n').size(), 3);
    QVERIFY(!inhalt.endsWith('\n'));
    // Nothing but the report: no database folder, nothing else in the temporary directory.
    QCOMPARE(QDir(home->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
    QCOMPARE(QDir(tmp->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"zelvo_selftest.txt"});
}

void TestSelftest::zweiter_lauf_ersetzt_den_ersten() {
    {
        QFile alt(bericht());
        QVERIFY(alt.open(QIODevice::WriteOnly));
        // Far longer than the report, so writing over it without cutting it off would leave a tail
        // of x behind.
        alt.write(QByteArray(4096, 'x'));
    }
    QCOMPARE(laufe({QStringLiteral("--selftest")}), 0);
    // The second run meets the first one's own report, which must be replaced and not added to.
    QCOMPARE(laufe({QStringLiteral("--selftest")}), 0);
    QCOMPARE(lies(bericht()), erwartet());
}

// The switch counts wherever it stands and however often; the rest of the command line changes
// nothing in the report.
void TestSelftest::andere_argumente_zaehlen_nicht_data() {
    QTest::addColumn<QStringList>("argumente");
    QTest::addRow("switch last") << QStringList{"beleg.pdf", "--selftest"};
    QTest::addRow("switch among Qt options")
        << QStringList{"-platform", "minimal", "--selftest", "--reverse"};
    QTest::addRow("switch twice") << QStringList{"--selftest", "--selftest"};
}

void TestSelftest::andere_argumente_zaehlen_nicht() {
    QFETCH(QStringList, argumente);
    QCOMPARE(laufe(argumente), 0);
    QCOMPARE(lies(bericht()), erwartet());
    QVERIFY(!QFileInfo::exists(home->filePath(QStringLiteral("Documents"))));
}

void TestSelftest::aehnliches_argument_startet_die_anwendung() {
    QProcess zelvo;
    // The switch has to match as a whole word, so one letter more starts the ordinary application.
    starte(zelvo, {QStringLiteral("--selftestx")});
    const QString datenbank = home->filePath(QStringLiteral("Documents/Zelvo/zelvo.sqlite3"));
    // The database file is the sign that the application really came up.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(datenbank), 120000);
    QCOMPARE(zelvo.state(), QProcess::Running);
    // The application would go on running by itself. It is killed and waited for, so that nothing
    // can still write when the report is looked for.
    zelvo.kill();
    QVERIFY(zelvo.waitForFinished(30000));
    QVERIFY(!QFileInfo::exists(bericht()));
}

void TestSelftest::beleg_lesen_data() {
    QTest::addColumn<QString>("datei");     // in the test's data folder, or written here
    QTest::addColumn<QByteArray>("inhalt"); // written as the file when not empty
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("ausgabe");
    QTest::addColumn<QByteArray>("fehler");
    // One line per invoice item with its fields parted by tabs. The second item leaves one field
    // empty, yet its tab stays.
    QTest::addRow("e-invoice") << QStringLiteral(ZELVO_TESTDATEN
                                                 "/e-rechnung/01.01a-INVOICE_ubl.xml")
                               << QByteArray() << 0
                               << QByteArray(
                                      "Zeitschrift [...]\tStück\t1\t288.7900\t246\t[Seller name]\n"
                                      "Porto + Versandkosten\tStück\t1\t26.0700\t\t[Seller name]\n")
                               << QByteArray();
    // 2.50 loses its trailing zero and becomes 2.5, while 1000 keeps its zeros and is not written
    // with an exponent.
    QTest::addRow("quantities as short as they are exact")
        << QStringLiteral("mengen.xml") << mit_mengen("2.50", "1000") << 0
        << QByteArray("Zeitschrift [...]\tStück\t2.5\t288.7900\t246\t[Seller name]\n"
                      "Porto + Versandkosten\tStück\t1000\t26.0700\t\t[Seller name]\n")
        << QByteArray();
    // The expected error starts at the file name, because the folder before it is different on
    // each run.
    QTest::addRow("text file named .png")
        << QStringLiteral("rechnung.png") << QByteArray("Mehl 1 kg 0,89\n") << 1 << QByteArray()
        << QByteArray(
               "rechnung.png“ ist kein lesbares Bild: Das Dateiformat wird nicht unterstützt.");
    QTest::addRow("missing file") << QStringLiteral("fehlt.pdf") << QByteArray() << 1
                                  << QByteArray() << QByteArray("fehlt.pdf");
}

void TestSelftest::beleg_lesen() {
    QFETCH(QString, datei);
    QFETCH(QByteArray, inhalt);
    QFETCH(int, status);
    QFETCH(QByteArray, ausgabe);
    QFETCH(QByteArray, fehler);
    // The sample invoice has an absolute path and is read where it lies; other names go into the
    // temporary directory.
    const QString pfad = QFileInfo(datei).isAbsolute() ? datei : tmp->filePath(datei);
    // With no content nothing is written, which is how the missing file stays missing.
    if (!inhalt.isEmpty()) {
        QFile f(pfad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(inhalt);
    }
    QProcess zelvo;
    QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
    umgebung.insert(QStringLiteral("HOME"), home->path());
    umgebung.insert(QStringLiteral("TMPDIR"), tmp->path());
    // No display: the command must not need one.
    umgebung.remove(QStringLiteral("DISPLAY"));
    // A platform set for the test run, such as offscreen, would hide that the command needs a
    // display.
    umgebung.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // QtPdf keeps a little of its own at exit; that is not what this test is about.
    umgebung.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    zelvo.setProcessEnvironment(umgebung);
    zelvo.start(QStringLiteral(ZELVO_PROGRAMM), {QStringLiteral("--lies-beleg"), pfad});
    QVERIFY(zelvo.waitForFinished(120000));
    QCOMPARE(zelvo.exitCode(), status);
    QCOMPARE(zelvo.readAllStandardOutput(), ausgabe);
    const QByteArray err = zelvo.readAllStandardError();
    // A successful run must leave the error output completely empty; otherwise the expected part
    // just has to occur in it.
    if (fehler.isEmpty())
        QCOMPARE(err, QByteArray());
    else
        QVERIFY2(err.contains(fehler), err.constData());
    // Neither the database nor its folder.
    QVERIFY(!QFileInfo::exists(QDir(home->path()).filePath(QStringLiteral("Documents"))));
}

// This process shows no widgets itself, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(TestSelftest)
#include "test_selftest.moc"
