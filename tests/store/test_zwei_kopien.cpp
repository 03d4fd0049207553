// Two copies of the program on one database: the second start finds the first one's lock,
// a crashed copy's lock is taken over, and where two copies do run, an edit of a dish's
// head writes only the field that changed.

#include "db.h"
#include "gerichte_store.h"
#include "pages/kalkulation_page.h"
#include "test_support.h"

#include "anweisung.h"

#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace zelvo;

namespace {

enum Feld { Name, Verkaufspreis, Mwst };

} // namespace

class TestZweiKopien : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void kopf_schreibt_nur_sein_feld_data();
    void kopf_schreibt_nur_sein_feld();
    void zweiter_start_findet_die_sperre();
    void sperre_eines_abgestuerzten_laufs_wird_uebernommen();

private:
    // Name, price and rate of the sample dish as the file holds them.
    QString kopf_im_speicher() {
        zelvo::Anweisung q(db->con, "SELECT name || '|' || verkaufspreis || '|' || mwst_satz "
                                    "FROM gericht WHERE id = 1");
        return q.schritt() ? QString::fromStdString(q.spalte(0).bytes()) : QString();
    }

    std::unique_ptr<test::TestDatenbank> db;
    std::unique_ptr<KalkulationPage> page;
};

void TestZweiKopien::init() {
    db = std::make_unique<test::TestDatenbank>();
    page = std::make_unique<KalkulationPage>(db->con);
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
}

void TestZweiKopien::cleanup() {
    page.reset();
    db.reset();
}

void TestZweiKopien::kopf_schreibt_nur_sein_feld_data() {
    QTest::addColumn<int>("feld");
    // What the other copy writes meanwhile: the whole head, two of its fields changed.
    QTest::addColumn<QString>("anderer_name");
    QTest::addColumn<double>("anderer_preis");
    QTest::addColumn<int>("anderer_satz");
    QTest::addColumn<QString>("erwartet"); // name|price|rate afterwards
    QTest::addRow("name edit keeps the other copy's price and rate")
        << int(Name) << "Cheeseburger" << 14.0 << 7 << "Burger|14.0|7";
    QTest::addRow("price edit keeps the other copy's name and rate")
        << int(Verkaufspreis) << "Doppelburger" << 12.5 << 7 << "Doppelburger|8.0|7";
    QTest::addRow("rate change keeps the other copy's name and price")
        << int(Mwst) << "Doppelburger" << 14.0 << 19 << "Doppelburger|14.0|7";
}

void TestZweiKopien::kopf_schreibt_nur_sein_feld() {
    QFETCH(int, feld);
    QFETCH(QString, anderer_name);
    QFETCH(double, anderer_preis);
    QFETCH(int, anderer_satz);
    QFETCH(QString, erwartet);
    QCOMPARE(page->titel->text(), QStringLiteral("Cheeseburger"));

    // The other copy, on a connection of its own to the same file, after this page has read
    // the head.
    zelvo::Verbindung andere =
        zelvo::test::datei_oeffnen(db->pfad().toStdString(), SQLite::OPEN_READWRITE);
    GerichteStore(andere).speichere_kopf({1, anderer_name, anderer_preis, anderer_satz, 0, {}});

    switch (feld) {
    case Name:
        page->titel->setText(QStringLiteral("Burger"));
        QTest::keyClick(page->titel, Qt::Key_Return);
        break;
    case Verkaufspreis:
        page->vk->selectAll();
        QTest::keyClicks(page->vk, QStringLiteral("8"));
        QTest::keyClick(page->vk, Qt::Key_Return);
        break;
    case Mwst:
        page->mwst->setCurrentIndex(1);
        break;
    }
    QCOMPARE(kopf_im_speicher(), erwartet);
}

void TestZweiKopien::zweiter_start_findet_die_sperre() {
    const QString pfad = db->pfad();
    {
        const Startsperre erste(pfad);
        QVERIFY(!erste.laeuft_bereits());
        QVERIFY(QFileInfo::exists(pfad + QStringLiteral(".lock")));
        const Startsperre zweite(pfad);
        QVERIFY(zweite.laeuft_bereits());
        // Another database is another kitchen.
        const Startsperre andere(db->dir.filePath(QStringLiteral("andere.sqlite3")));
        QVERIFY(!andere.laeuft_bereits());
    }
    // Ending the first releases the file for the next start.
    QVERIFY(!QFileInfo::exists(pfad + QStringLiteral(".lock")));
    const Startsperre naechste(pfad);
    QVERIFY(!naechste.laeuft_bereits());
}

void TestZweiKopien::sperre_eines_abgestuerzten_laufs_wird_uebernommen() {
    QTemporaryDir home;
    const QString datenbank = home.filePath(QStringLiteral("Documents/Zelvo/zelvo.sqlite3"));
    const QString sperrdatei = datenbank + QStringLiteral(".lock");

    QProcess zelvo;
    QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
    umgebung.insert(QStringLiteral("HOME"), home.path());
    zelvo.setProcessEnvironment(umgebung);
    zelvo.start(QStringLiteral(ZELVO_PROGRAMM), QStringList());
    QVERIFY2(zelvo.waitForStarted(), qPrintable(zelvo.errorString()));
    // The program holds the lock beside its database for as long as it runs. It starts within
    // seconds; a failing wait runs three times as long, which must stay below the test's limit.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(sperrdatei) && QFileInfo::exists(datenbank), 60000);
    QVERIFY(Startsperre(datenbank).laeuft_bereits());

    // Killed as a crash would end it: the lock file stays, its process is gone.
    zelvo.kill();
    QVERIFY(zelvo.waitForFinished(30000));
    QVERIFY(QFileInfo::exists(sperrdatei));
    const Startsperre naechster_start(datenbank);
    QVERIFY(!naechster_start.laeuft_bereits());
}

QTEST_MAIN(TestZweiKopien)
#include "test_zwei_kopien.moc"
