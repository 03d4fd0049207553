// Finding a photographed page and warping it to its rectangle: pages drawn on a darker
// ground through a known perspective, found again at their corners and warped back so that
// marks printed on the page land where they were printed; then read by the engine. Pictures
// without a page edge are left alone.

#include "ocr_perspektive.h"
#include "ocr_tesseract.h"

#include <QFontMetricsF>
#include <QLineF>
#include <QPainter>
#include <QRandomGenerator>
#include <QTest>
#include <QTransform>
#include <cmath>

using namespace zelvo;

namespace {

constexpr int SEITE_B = 600;
constexpr int SEITE_H = 850;

// Where the page carries its marks, as shares of its width and height: dark squares a
// fiftieth of the width across, so that their middles can be found again.
const QList<QPointF> MARKEN = {{0.15, 0.1}, {0.85, 0.1}, {0.5, 0.5}, {0.15, 0.9}, {0.85, 0.9}};

// An invoice's rows: the goods at the left margin, the amount at the right.
const QList<QPair<QString, QString>> ZEILEN = {
    {QStringLiteral("Rinderhack 2,5 kg"), QStringLiteral("22,25")},
    {QStringLiteral("Tomaten 3 kg"), QStringLiteral("7,47")},
    {QStringLiteral("Zwiebeln rot 5 kg"), QStringLiteral("6,95")},
    {QStringLiteral("Eier Bodenhaltung 30 Stk"), QStringLiteral("8,70")},
    {QStringLiteral("Mehl Type 550 10 kg"), QStringLiteral("8,90")},
    {QStringLiteral("Zucker 4 kg"), QStringLiteral("4,20")},
};

void zeichne_seite(QPainter& maler, bool mit_text) {
    maler.fillRect(QRectF(0, 0, SEITE_B, SEITE_H), QColor(0xf2, 0xf2, 0xf0));
    const double kante = SEITE_B / 50.0;
    for (const QPointF& m : MARKEN)
        maler.fillRect(
            QRectF(m.x() * SEITE_B - kante / 2, m.y() * SEITE_H - kante / 2, kante, kante),
            Qt::black);
    if (!mit_text)
        return;
    QFont schrift(QStringLiteral("DejaVu Sans"));
    schrift.setPixelSize(19);
    maler.setFont(schrift);
    maler.setPen(Qt::black);
    const QFontMetricsF mass(schrift);
    for (int i = 0; i < ZEILEN.size(); ++i) {
        const double y = 200 + 30 * i;
        maler.drawText(QPointF(60, y), ZEILEN[i].first);
        maler.drawText(QPointF(540 - mass.horizontalAdvance(ZEILEN[i].second), y),
                       ZEILEN[i].second);
    }
}

// The page drawn into a picture of 800 × 1100 on a ground of `grund` so that its corners land
// on `ecken` (top left, top right, bottom right, bottom left), with a little noise.
QImage aufgenommen(const QPolygonF& ecken, int grund = 90, bool mit_text = false,
                   bool schatten = false) {
    QImage bild(800, 1100, QImage::Format_Grayscale8);
    bild.fill(QColor(grund, grund, grund));
    {
        QPainter maler(&bild);
        maler.setRenderHint(QPainter::Antialiasing);
        maler.setRenderHint(QPainter::TextAntialiasing);
        QTransform schraeg;
        QTransform::quadToQuad(QPolygonF({{0, 0}, {SEITE_B, 0}, {SEITE_B, SEITE_H}, {0, SEITE_H}}),
                               ecken, schraeg);
        maler.setTransform(schraeg);
        zeichne_seite(maler, mit_text);
    }
    QRandomGenerator zufall(7);
    for (int y = 0; y < bild.height(); ++y) {
        uchar* z = bild.scanLine(y);
        for (int x = 0; x < bild.width(); ++x) {
            // A hand's shadow over the lower left, page and ground alike, its edge soft
            // over 80 pixels as a shadow's half-light is.
            const double tiefe =
                std::clamp((420.0 - x) / 80.0, 0.0, 1.0) * std::clamp((y - 460.0) / 80.0, 0.0, 1.0);
            const double licht = schatten ? 1 - 0.45 * tiefe : 1.0;
            z[x] = uchar(std::clamp(z[x] * licht + zufall.bounded(9) - 4, 0.0, 255.0));
        }
    }
    return bild;
}

// The middle of the dark pixels within `radius` of `ungefaehr`.
QPointF dunkle_mitte(const QImage& bild, QPointF ungefaehr, int radius) {
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = int(ungefaehr.y()) - radius; y <= int(ungefaehr.y()) + radius; ++y)
        for (int x = int(ungefaehr.x()) - radius; x <= int(ungefaehr.x()) + radius; ++x) {
            if (x < 0 || y < 0 || x >= bild.width() || y >= bild.height())
                continue;
            if (bild.constScanLine(y)[x] < 100) {
                sx += x;
                sy += y;
                ++n;
            }
        }
    return n ? QPointF(sx / n, sy / n) : QPointF(-1, -1);
}

} // namespace

class TestOcrPerspektive : public QObject {
    Q_OBJECT

private slots:
    void seite_entzerrt_data();
    void seite_entzerrt();
    void ohne_seitenkante_data();
    void ohne_seitenkante();
    void entzerrt_gelesen();
    void glyphenhoehe_data();
    void glyphenhoehe();
};

void TestOcrPerspektive::seite_entzerrt_data() {
    QTest::addColumn<QPolygonF>("ecken");
    QTest::addColumn<bool>("schatten");
    QTest::addRow("straight, on a table")
        << QPolygonF({{100, 120}, {700, 120}, {700, 970}, {100, 970}}) << false;
    QTest::addRow("top edge narrower: held below the page")
        << QPolygonF({{130, 120}, {670, 120}, {700, 970}, {100, 970}}) << false;
    QTest::addRow("right edge shorter: rows run higher on the right")
        << QPolygonF({{100, 120}, {700, 160}, {700, 930}, {100, 970}}) << false;
    QTest::addRow("both, and turned by some degrees")
        << QPolygonF({{150, 100}, {690, 150}, {660, 960}, {90, 990}}) << false;
    QTest::addRow("under a hand's shadow")
        << QPolygonF({{130, 120}, {680, 150}, {700, 950}, {100, 970}}) << true;
}

void TestOcrPerspektive::seite_entzerrt() {
    QFETCH(QPolygonF, ecken);
    QFETCH(bool, schatten);
    const QImage bild = aufgenommen(ecken, 90, false, schatten);
    const auto gefunden = seitenecken(bild);
    QVERIFY(gefunden);
    QCOMPARE(gefunden->size(), 4);
    for (int i = 0; i < 4; ++i)
        QVERIFY2(QLineF(gefunden->at(i), ecken[i]).length() < 12,
                 qPrintable(QStringLiteral("Ecke %1 bei %2,%3 statt %4,%5")
                                .arg(i)
                                .arg(gefunden->at(i).x())
                                .arg(gefunden->at(i).y())
                                .arg(ecken[i].x())
                                .arg(ecken[i].y())));
    const QImage gerade = entzerrt(bild, *gefunden);
    QCOMPARE(gerade.format(), QImage::Format_Grayscale8);
    QVERIFY(gerade.height() > gerade.width());
    // Each mark where it was printed, at the warped page's scale.
    for (const QPointF& m : MARKEN) {
        const QPointF soll(m.x() * gerade.width(), m.y() * gerade.height());
        const QPointF ist = dunkle_mitte(gerade, soll, gerade.width() / 25);
        QVERIFY2(QLineF(soll, ist).length() < gerade.width() * 0.012,
                 qPrintable(QStringLiteral("Marke bei %1,%2 statt %3,%4")
                                .arg(ist.x())
                                .arg(ist.y())
                                .arg(soll.x())
                                .arg(soll.y())));
    }
}

void TestOcrPerspektive::ohne_seitenkante_data() {
    QTest::addColumn<QImage>("bild");
    QImage scan(800, 1100, QImage::Format_Grayscale8);
    scan.fill(Qt::white);
    {
        QPainter maler(&scan);
        maler.scale(800.0 / SEITE_B, 1100.0 / SEITE_H);
        zeichne_seite(maler, true);
    }
    QTest::addRow("a scan: the page fills the picture") << scan;
    QTest::addRow("a page running off the picture")
        << aufgenommen(QPolygonF({{-40, 120}, {700, 120}, {700, 970}, {-40, 970}}));
    QTest::addRow("a page too small to read")
        << aufgenommen(QPolygonF({{300, 400}, {500, 400}, {500, 680}, {300, 680}}));
    QTest::addRow("a page on a ground as light as paper")
        << aufgenommen(QPolygonF({{100, 120}, {700, 120}, {700, 970}, {100, 970}}), 238);
    QImage leer(800, 1100, QImage::Format_Grayscale8);
    leer.fill(QColor(120, 120, 120));
    QTest::addRow("an even grey picture") << leer;
    QTest::addRow("a null picture") << QImage();
}

void TestOcrPerspektive::ohne_seitenkante() {
    QFETCH(QImage, bild);
    QVERIFY(!seitenecken(bild));
}

// Warped back, the rows come out whole, each price on its own row: in perspective they ran
// across each other.
void TestOcrPerspektive::entzerrt_gelesen() {
    auto engine = tesseract_engine(QStringLiteral("de"));
    QVERIFY(engine);
    const QImage bild =
        aufgenommen(QPolygonF({{100, 170}, {720, 60}, {720, 1070}, {80, 940}}), 90, true);
    const Erkennungsergebnis ergebnis = tesseract_erkennen(*engine, bild, {}, LeseEinstellungen{});
    QStringList gelesen;
    for (const auto& zeile : ergebnis.zeilen) {
        QStringList woerter;
        for (const WortBox& w : zeile)
            woerter.append(w.text);
        gelesen.append(woerter.join(QLatin1Char(' ')));
    }
    for (const auto& [links, betrag] : ZEILEN)
        QVERIFY2(gelesen.contains(links + QLatin1Char(' ') + betrag),
                 qPrintable(gelesen.join(QLatin1Char('\n'))));
}

void TestOcrPerspektive::glyphenhoehe_data() {
    QTest::addColumn<int>("pixel"); // the font's size; 0 for a page without print
    QTest::addColumn<bool>("schatten");
    QTest::addRow("print of a 120-dpi photo") << 15 << false;
    QTest::addRow("print of a 200-dpi scan") << 28 << false;
    QTest::addRow("print of a 12-megapixel photo") << 45 << false;
    QTest::addRow("small print under a hand's shadow") << 15 << true;
    QTest::addRow("no print") << 0 << false;
}

// The glyphs' middle height grows with the print, about as high as a digit, whatever the
// light; a page without print has none.
void TestOcrPerspektive::glyphenhoehe() {
    QFETCH(int, pixel);
    QFETCH(bool, schatten);
    QImage seite(pixel ? 40 * pixel : 800, pixel ? 30 * pixel : 600, QImage::Format_Grayscale8);
    seite.fill(QColor(235, 235, 235));
    if (pixel) {
        QPainter maler(&seite);
        maler.setRenderHint(QPainter::TextAntialiasing);
        QFont schrift(QStringLiteral("DejaVu Sans"));
        schrift.setPixelSize(pixel);
        maler.setFont(schrift);
        maler.setPen(Qt::black);
        for (int i = 0; i < 12; ++i)
            maler.drawText(QPointF(pixel, (i + 2) * 2 * pixel),
                           ZEILEN[i % ZEILEN.size()].first + QLatin1Char(' ') +
                               ZEILEN[i % ZEILEN.size()].second);
        if (schatten)
            maler.fillRect(QRectF(0, seite.height() / 2.0, seite.width() / 2.0, seite.height()),
                           QColor(0, 0, 0, 110));
    }
    const auto hoehe = zelvo::glyphenhoehe(seite);
    if (!pixel) {
        QVERIFY(!hoehe);
        return;
    }
    QVERIFY(hoehe);
    // DejaVu Sans's digits and capitals stand 0.73 of the font's size.
    QVERIFY2(*hoehe > 0.6 * pixel && *hoehe < 0.9 * pixel, qPrintable(QString::number(*hoehe)));
}

QTEST_MAIN(TestOcrPerspektive)
#include "test_ocr_perspektive.moc"
