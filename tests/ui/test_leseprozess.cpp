// Reading a document in a process of its own: hostile files end, cancelling ends, and the
// result is the same as reading in the window's own process.

#include "beleg_lesen.h"
#include "ocr.h"
#include "ocr_worker.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>
#include <optional>

using namespace zelvo;

namespace {

QString schreibe(const QTemporaryDir& ordner, const QString& name, const QByteArray& inhalt) {
    const QString pfad = ordner.filePath(name);
    QFile datei(pfad);
    if (datei.open(QIODevice::WriteOnly))
        datei.write(inhalt);
    return pfad;
}

// A page tree that names itself among its kids, with a valid cross-reference table:
// PDFium walks it for ever.
QByteArray sich_selbst_enthaltend() {
    const QByteArray objekte[] = {"<< /Type /Catalog /Pages 2 0 R >>",
                                  "<< /Type /Pages /Kids [2 0 R 3 0 R] /Count 2 >>",
                                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>"};
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> stellen;
    for (int i = 0; i < 3; ++i) {
        stellen << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj " + objekte[i] + " endobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 4\n0000000000 65535 f \n";
    for (const qsizetype stelle : stellen)
        pdf += QByteArray::number(stelle).rightJustified(10, '0') + " 00000 n \n";
    pdf +=
        "trailer << /Size 4 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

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
    if (vorgang.laeuft())
        schleife.exec();
    // Anything reported twice would show here.
    QCoreApplication::processEvents();
    return bericht;
}

// What a reading could have left in the temporary directory.
QStringList reste() {
    return QDir(QDir::tempPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
}

} // namespace

class TestLeseprozess : public QObject {
    Q_OBJECT

private slots:
    void init() { ordner = std::make_unique<QTemporaryDir>(); }

    void gleiches_ergebnis_wie_im_fenster();
    void fehler_kommt_als_meldung();
    void endlose_pdf_wird_aufgegeben();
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
    QCOMPARE(als_json(*dort.ergebnis), als_json(hier));
    QVERIFY(!dort.ergebnis->positionen.isEmpty());
}

void TestLeseprozess::fehler_kommt_als_meldung() {
    const QString pfad = schreibe(*ordner, QStringLiteral("kein.xml"), "<a>b</a>");
    const Bericht bericht = lies_im_prozess(pfad);
    QVERIFY(!bericht.ergebnis);
    QCOMPARE(bericht.berichte, 1);
    QCOMPARE(bericht.meldung, fehler_von([&] { lies_beleg(pfad); }));
}

void TestLeseprozess::endlose_pdf_wird_aufgegeben() {
    const QString pfad = schreibe(*ordner, QStringLiteral("endlos.pdf"), sich_selbst_enthaltend());
    const QStringList vorher = reste();
    QElapsedTimer uhr;
    uhr.start();
    const QString meldung = lies_im_prozess(pfad, 3000).meldung;
    QCOMPARE(meldung, QStringLiteral("endlos.pdf konnte nicht in 3 Sekunden gelesen werden und "
                                     "wurde aufgegeben."));
    QVERIFY(uhr.elapsed() < 30000);
    QCOMPARE(reste(), vorher);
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
    const QString programm = schreibe(*ordner, QStringLiteral("haengt.sh"),
                                      "#!/bin/sh\ntouch \"$TMPDIR/page_0.png\"\nsleep 60\n");
    QFile::setPermissions(programm, QFile::ReadOwner | QFile::ExeOwner);
    const QStringList vorher = reste();
    QElapsedTimer uhr;
    uhr.start();
    auto vorgang = std::make_unique<Leseprozess>(programm, QStringLiteral("/beleg/a.pdf"), 2000);
    QStringList gemeldet;
    connect(vorgang.get(), &Lesevorgang::fehler, this, [&](const QString& m) { gemeldet << m; });
    connect(vorgang.get(), &Lesevorgang::fertig, this,
            [&](const Belegergebnis&) { gemeldet << QStringLiteral("fertig"); });
    vorgang->starte();
    QVERIFY(vorgang->laeuft());
    // Until the file is there, so that something is left to clean up.
    const auto hinterlassen = [&] {
        for (const QString& neu : reste())
            if (!vorher.contains(neu) &&
                QFile::exists(QDir(QDir::tempPath()).filePath(neu + QStringLiteral("/page_0.png"))))
                return true;
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(hinterlassen(), 10000);
    if (ende == u"abbrechen") {
        QTest::qWait(300);
        vorgang->abbrechen();
    } else if (ende == u"loeschen") {
        vorgang.reset();
    }
    QTRY_VERIFY_WITH_TIMEOUT(!vorgang || !vorgang->laeuft(), 20000);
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
    QVERIFY2(bericht.meldung.startsWith(QStringLiteral("a.pdf kann nicht gelesen werden: ")),
             qPrintable(bericht.meldung));
}

void TestLeseprozess::ergebnis_als_text_und_zurueck() {
    Belegergebnis ergebnis;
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
    QCOMPARE(als_json(zurueck), als_json(ergebnis));
    QCOMPARE(zurueck.positionen[0].einzelpreis, 0.1 + 0.2); // the very same double
    QVERIFY(!zurueck.positionen[1].einheit && !zurueck.positionen[1].menge);
    QCOMPARE(zurueck.positionen[0].artikelnummer, QStringLiteral("600-499"));
    QVERIFY(zurueck.positionen[0].unstimmig && !zurueck.positionen[1].unstimmig);
    QCOMPARE(zurueck.e_rechnung->datum, QDate(2025, 3, 5));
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
    // shows in /proc; the endless PDF keeps the program reading until it is looked at.
#ifndef Q_OS_LINUX
    QSKIP("The environment a process started with is read from /proc.");
#endif
    QFETCH(QString, schalter);
    QFETCH(QString, vorher);
    QFETCH(QString, beim_lesen);
    const QString pfad = schreibe(*ordner, QStringLiteral("endlos.pdf"), sich_selbst_enthaltend());
    QProcess kind;
    QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
    umgebung.remove(QStringLiteral("OMP_THREAD_LIMIT"));
    if (!vorher.isEmpty())
        umgebung.insert(QStringLiteral("OMP_THREAD_LIMIT"), vorher);
    kind.setProcessEnvironment(umgebung);
    kind.start(QStringLiteral(ZELVO_PROGRAMM), {schalter, pfad});
    QVERIFY(kind.waitForStarted());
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
    QCOMPARE(kind.state(), QProcess::Running);
    QCOMPARE(grenze(), beim_lesen);
    kind.kill();
    kind.waitForFinished(-1);
}

QTEST_GUILESS_MAIN(TestLeseprozess)
#include "test_leseprozess.moc"
