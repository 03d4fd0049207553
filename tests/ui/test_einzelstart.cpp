/*
 * Checks that the first copy to listen under a name can be woken by later ones. einzelstart_name
 * turns a database path into that name, lausche makes one object the listener with a callback, and
 * wecke_den_laufenden on another object with the same name tells whether a listener was reached.
 * The callback's effect is awaited with QTRY_COMPARE, which keeps the event loop turning until the
 * count is right.
 */
#include "einzelstart.h"

#include <QTest>

using namespace zelvo;

// A second start asks the running copy to show its window.
class TestEinzelstart : public QObject {
    Q_OBJECT

private slots:
    void zweiter_start_weckt_den_ersten();
    void ohne_laufenden_sagt_es_nein();
    void ein_name_je_datenbank();
};

void TestEinzelstart::zweiter_start_weckt_den_ersten() {
    const QString name = einzelstart_name(QStringLiteral("/tmp/kueche/zelvo.sqlite3"));
    Einzelstart laufend(name);
    int gezeigt = 0;
    QVERIFY(laufend.lausche([&gezeigt] { ++gezeigt; }));
    const Einzelstart zweiter(name);
    QVERIFY(zweiter.wecke_den_laufenden(200));
    QTRY_COMPARE(gezeigt, 1);
    // The listener must stay up after its first call, so the count goes on to 2.
    QVERIFY(zweiter.wecke_den_laufenden(200));
    QTRY_COMPARE(gezeigt, 2);
}

void TestEinzelstart::ohne_laufenden_sagt_es_nein() {
    // Also where a copy that crashed left its socket behind.
    const QString name = einzelstart_name(QStringLiteral("/tmp/andere/zelvo.sqlite3"));
    {
        Einzelstart abgestuerzt(name);
        QVERIFY(abgestuerzt.lausche([] {}));
    }
    const Einzelstart zweiter(name);
    QVERIFY(!zweiter.wecke_den_laufenden(200));
    // A new first copy listens again under the same name.
    Einzelstart neu(name);
    int gezeigt = 0;
    QVERIFY(neu.lausche([&gezeigt] { ++gezeigt; }));
    QVERIFY(zweiter.wecke_den_laufenden(200));
    QTRY_COMPARE(gezeigt, 1);
}

void TestEinzelstart::ein_name_je_datenbank() {
    // A path is compared by where it leads: /a/../a is /a.
    QCOMPARE(einzelstart_name(QStringLiteral("/a/zelvo.sqlite3")),
             einzelstart_name(QStringLiteral("/a/../a/zelvo.sqlite3")));
    QVERIFY(einzelstart_name(QStringLiteral("/a/zelvo.sqlite3")) !=
            einzelstart_name(QStringLiteral("/b/zelvo.sqlite3")));
}

QTEST_GUILESS_MAIN(TestEinzelstart)
#include "test_einzelstart.moc"
