#include "main_window.h"
#include "test_support.h"
#include "theme.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

using namespace zelvo;

// Renders the real window with the application's sheet and looks at pixels: proof that
// the sheet reaches the widgets, which reading the sheet's text cannot give.
class TestLook : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { qApp->setStyleSheet(STYLE()); }
    void init() {
        db = std::make_unique<test::TestDatenbank>();
        fenster = std::make_unique<MainWindow>(db->con);
        fenster->show();
        QVERIFY(QTest::qWaitForWindowExposed(fenster.get()));
    }
    void cleanup() {
        fenster.reset();
        db.reset();
    }

    void seitenleiste_und_navigation();

private:
    // Through the whole window, so that transparent widgets show what lies beneath them.
    QColor farbe_bei(QWidget* w, QPoint p) const {
        const QImage bild = fenster->grab().toImage();
        const qreal dpr = bild.devicePixelRatio();
        return bild.pixelColor((w->mapTo(fenster.get(), p).toPointF() * dpr).toPoint());
    }

    std::unique_ptr<test::TestDatenbank> db;
    std::unique_ptr<MainWindow> fenster;
};

void TestLook::seitenleiste_und_navigation() {
    auto* sidebar = fenster->findChild<QWidget*>(QStringLiteral("sidebar"));
    QCOMPARE(farbe_bei(sidebar, {sidebar->width() - 3, sidebar->height() - 40}), QColor(SIDEBAR));

    QPushButton* aktiv = fenster->nav_buttons[0];
    QCOMPARE(farbe_bei(aktiv, {aktiv->width() - 6, aktiv->height() / 2}), QColor(ACCENT));
    QPushButton* inaktiv = fenster->nav_buttons[1];
    QCOMPARE(farbe_bei(inaktiv, {inaktiv->width() - 6, inaktiv->height() / 2}), QColor(SIDEBAR));

    fenster->go(2);
    QCOMPARE(farbe_bei(fenster->nav_buttons[2], {fenster->nav_buttons[2]->width() - 6,
                                                 fenster->nav_buttons[2]->height() / 2}),
             QColor(ACCENT));
    QCOMPARE(farbe_bei(aktiv, {aktiv->width() - 6, aktiv->height() / 2}), QColor(SIDEBAR));
}

QTEST_MAIN(TestLook)
#include "test_look.moc"
