#include "eingabe.h"
#include "main_window.h"
#include "pages/belege_page.h"
#include "pages/kalkulation_page.h"
#include "pages/zutaten_page.h"
#include "test_support.h"
#include "theme.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyleOptionComboBox>
#include <QTableView>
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
    void seitenflaechen();
    void kennzahlkarte_und_ampel();
    void primaerknopf_gesperrt_sichtbar();
    void dateidialog_behaelt_helle_ortsliste();
    void fokusrahmen_in_der_akzentfarbe();
    void pfeile_im_runden_rahmen();
    void tabelle_im_runden_rahmen();
    void zutatenwahl_misst_ihre_eintraege_nicht();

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

    QPushButton* aktiv = fenster->navigation[0];
    QCOMPARE(farbe_bei(aktiv, {aktiv->width() - 6, aktiv->height() / 2}), QColor(ACCENT));
    QPushButton* inaktiv = fenster->navigation[1];
    QCOMPARE(farbe_bei(inaktiv, {inaktiv->width() - 6, inaktiv->height() / 2}), QColor(SIDEBAR));

    fenster->zeige_seite(2);
    QCOMPARE(farbe_bei(fenster->navigation[2],
                       {fenster->navigation[2]->width() - 6, fenster->navigation[2]->height() / 2}),
             QColor(ACCENT));
    QCOMPARE(farbe_bei(aktiv, {aktiv->width() - 6, aktiv->height() / 2}), QColor(SIDEBAR));
}

void TestLook::seitenflaechen() {
    // Pages paint nothing of their own: the stack's BG shows in their margins.
    for (int i = 0; i < 3; ++i) {
        fenster->zeige_seite(i);
        QWidget* seite = fenster->seiten->widget(i);
        QCOMPARE(farbe_bei(seite, {seite->width() - 4, 4}), QColor(BG));
    }
    fenster->zeige_seite(0);
    auto* listcol = fenster->findChild<QWidget*>(QStringLiteral("listcol"));
    QCOMPARE(farbe_bei(listcol, {listcol->width() / 2, listcol->height() / 2}), QColor("#F2F1EC"));
}

void TestLook::kennzahlkarte_und_ampel() {
    auto* seite = qobject_cast<KalkulationPage*>(fenster->seiten->widget(0));
    KpiCard* karte = seite->k_foodcost;
    QCOMPARE(farbe_bei(karte, {karte->width() / 2, 4}), QColor(Qt::white));
    // The 1 px frame on the left edge, halfway down (clear of the rounded corners).
    QCOMPARE(farbe_bei(karte, {0, karte->height() / 2}), QColor(LINE));

    // The sample dish is at 22.6 %: some pixels of the value carry the green light.
    const QImage bild = fenster->grab().toImage();
    const QRect wert(karte->v->mapTo(fenster.get(), QPoint(0, 0)), karte->v->size());
    bool gruen = false;
    for (int y = wert.top(); y <= wert.bottom() && !gruen; ++y)
        for (int x = wert.left(); x <= wert.right() && !gruen; ++x)
            gruen = bild.pixelColor(x, y) == QColor(AMPEL.gruen);
    QVERIFY(gruen);
}

void TestLook::primaerknopf_gesperrt_sichtbar() {
    fenster->zeige_seite(2);
    auto* seite = qobject_cast<BelegePage*>(fenster->seiten->widget(2));
    QVERIFY(!seite->uebernehmen_knopf->isEnabled());
    // Disabled, it is muted; enabled, it has the accent colour.
    const QColor gesperrt =
        farbe_bei(seite->uebernehmen_knopf, {4, seite->uebernehmen_knopf->height() / 2});
    QVERIFY2(gesperrt != QColor(ACCENT), qPrintable(gesperrt.name()));
    QVERIFY(gesperrt.hslSaturation() < QColor(ACCENT).hslSaturation());
    seite->text_gelesen(QStringLiteral("Salat 1 kg 4,00"));
    QVERIFY(seite->uebernehmen_knopf->isEnabled());
    QCOMPARE(farbe_bei(seite->uebernehmen_knopf, {4, seite->uebernehmen_knopf->height() / 2}),
             QColor(ACCENT));
}

void TestLook::dateidialog_behaelt_helle_ortsliste() {
    QFileDialog dialog(fenster.get());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* orte = dialog.findChild<QWidget*>(QStringLiteral("sidebar"));
    QVERIFY(orte);
    const QImage bild = orte->grab().toImage();
    QVERIFY(bild.pixelColor(bild.width() / 2, bild.height() - 4) != QColor(SIDEBAR));
}

void TestLook::fokusrahmen_in_der_akzentfarbe() {
    fenster->zeige_seite(1);
    auto* seite = qobject_cast<ZutatenPage*>(fenster->seiten->widget(1));
    auto naehe = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
               std::abs(a.blue() - b.blue());
    };
    const QPoint rand(0, seite->suche->height() / 2);
    seite->tabelle->setFocus();
    QTRY_VERIFY(!seite->suche->hasFocus());
    QVERIFY(naehe(farbe_bei(seite->suche, rand), QColor(ACCENT)) > 60);
    seite->suche->setFocus();
    QTRY_VERIFY(seite->suche->hasFocus());
    QVERIFY2(naehe(farbe_bei(seite->suche, rand), QColor(ACCENT)) < 60,
             qPrintable(farbe_bei(seite->suche, rand).name()));
}

void TestLook::pfeile_im_runden_rahmen() {
    // The platform drew its step buttons as a dark bracket across the box's rounded edge;
    // the arrows are now the sheet's, muted grey triangles inside it.
    fenster->zeige_seite(0);
    auto* seite = qobject_cast<KalkulationPage*>(fenster->seiten->widget(0));
    for (QWidget* box : {static_cast<QWidget*>(seite->vk), static_cast<QWidget*>(seite->mwst)}) {
        const QImage bild = box->grab().toImage();
        const qreal dpr = bild.devicePixelRatio();
        int dunkel = 0;
        int pfeil = 0;
        const QColor gedaempft(MUTED);
        for (int y = 0; y < bild.height(); ++y)
            for (int x = int(bild.width() - 26 * dpr); x < bild.width(); ++x) {
                const QColor c = bild.pixelColor(x, y);
                if (c.lightness() < 80)
                    ++dunkel;
                if (std::abs(c.red() - gedaempft.red()) + std::abs(c.green() - gedaempft.green()) +
                        std::abs(c.blue() - gedaempft.blue()) <
                    40)
                    ++pfeil;
            }
        QVERIFY2(dunkel == 0, qPrintable(box->metaObject()->className()));
        QVERIFY2(pfeil >= 10, qPrintable(box->metaObject()->className()));
    }
}

void TestLook::tabelle_im_runden_rahmen() {
    // The ingredients table is a view of a model; the sheet frames it as every table.
    fenster->zeige_seite(1);
    auto* seite = qobject_cast<ZutatenPage*>(fenster->seiten->widget(1));
    QTableView* tabelle = seite->tabelle;
    QTRY_VERIFY(tabelle->isVisible());
    const int mitte = tabelle->height() * 3 / 4;
    QCOMPARE(farbe_bei(tabelle, {0, mitte}), QColor(LINE));
    QCOMPARE(farbe_bei(tabelle, {tabelle->width() / 2, mitte}), QColor(Qt::white));
    // The corner is rounded off: the page shows there, not the frame.
    QCOMPARE(farbe_bei(tabelle, {0, 0}), QColor(BG));
}

void TestLook::zutatenwahl_misst_ihre_eintraege_nicht() {
    // A list laid over its chooser is first made as wide as its widest entry, which with
    // tens of thousands of ingredients took a third of a second; the chooser's drops below.
    Zutatenwahl wahl(fenster.get());
    QComboBox andere(fenster.get());
    const auto ueber_der_wahl = [](QComboBox& box) {
        box.ensurePolished();
        QStyleOptionComboBox option;
        option.initFrom(&box);
        return box.style()->styleHint(QStyle::SH_ComboBox_Popup, &option, &box);
    };
    QCOMPARE(ueber_der_wahl(wahl), 0);
    QVERIFY(ueber_der_wahl(andere) != 0); // only the ingredient chooser
}

QTEST_MAIN(TestLook)
#include "test_look.moc"
