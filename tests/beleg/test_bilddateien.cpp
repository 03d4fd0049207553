// Image files as they come: large scans and photos, phone photos stored sideways, TIFFs of
// one page and of many, and paths that are no regular file. Qt's readers for real; a double in
// place of the recognition engine keeps the image it was given.

#include "beleg_lesen.h"
#include "engine_attrappe.h"
#include "ocr.h"
#include "ocr_plattform.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <sys/stat.h>
#include <unistd.h>

using namespace zelvo;

namespace {

class Bildattrappe final : public test::EngineAttrappe {
public:
    int erkannt = 0;
    QImage bild;           // the last one given to the engine
    QList<QSize> groessen; // of every one, in order

    Erkennungsergebnis erkennen(PlattformEngine&, const QImage& b, const AbbruchFrage&) override {
        ++erkannt;
        bild = b;
        groessen << b.size();
        return {};
    }
};

template <typename F> QString meldung_von(F&& aufruf) {
    try {
        aufruf();
    } catch (const OcrFehler& fehler) {
        return QString::fromUtf8(fehler.what());
    }
    return QStringLiteral("<kein Fehler>");
}

// A white picture with a black mark in its top left corner, a tenth of its size from the
// edges; as it is to come out upright.
QImage mit_marke(QSize groesse, QImage::Format format) {
    QImage bild(groesse, format);
    bild.fill(Qt::white);
    QPainter(&bild).fillRect(QRectF(groesse.width() * 0.1, groesse.height() * 0.1,
                                    groesse.width() * 0.1, groesse.height() * 0.1),
                             Qt::black);
    return bild;
}

// Writes `bild` as a JPEG whose orientation tag says how to turn it upright (EXIF values:
// 3 half a turn, 6 a quarter right, 8 a quarter left), as a phone does. Qt writes no such
// tag, so it goes in by hand: an Exif segment right behind the start of the image.
bool schreibe_jpeg_mit_ausrichtung(const QString& pfad, const QImage& bild, int ausrichtung) {
    QByteArray jpeg;
    QBuffer puffer(&jpeg);
    puffer.open(QIODevice::WriteOnly);
    if (!QImageWriter(&puffer, "jpeg").write(bild))
        return false;
    QByteArray exif = QByteArray::fromHex("FFE10022457869660000" // APP1, 34 bytes, "Exif"
                                          "4D4D002A00000008"     // big-endian TIFF header
                                          "0001"                 // one entry:
                                          "0112000300000001") +  // Orientation, 1 SHORT
                      char(0) +
                      char(ausrichtung) + QByteArray(2, 0) + QByteArray(4, 0);
    jpeg.insert(2, exif);
    QFile datei(pfad);
    return datei.open(QIODevice::WriteOnly) && datei.write(jpeg) == jpeg.size();
}

// A TIFF of uncompressed grey pages, page i of width 200 + 10 i and height 300, as a
// scanner writes a multi-page scan (Qt writes one page a file only).
QByteArray mehrseitiges_tiff(int seiten) {
    QByteArray tiff("II*\0", 4);
    const auto u16 = [](QByteArray& b, quint16 v) {
        b.append(char(v & 0xff)).append(char(v >> 8));
    };
    const auto u32 = [&](QByteArray& b, quint32 v) {
        u16(b, quint16(v & 0xffff));
        u16(b, quint16(v >> 16));
    };
    u32(tiff, 8);
    for (int i = 0; i < seiten; ++i) {
        const quint32 breite = 200 + 10 * quint32(i), hoehe = 300;
        const quint32 daten = quint32(tiff.size()) + 2 + 10 * 12 + 4;
        const quint32 naechste = i + 1 < seiten ? daten + breite * hoehe : 0;
        u16(tiff, 10);
        const auto eintrag = [&](quint16 marke, quint16 typ, quint32 wert) {
            u16(tiff, marke);
            u16(tiff, typ);
            u32(tiff, 1);
            if (typ == 3) {
                u16(tiff, quint16(wert));
                u16(tiff, 0);
            } else {
                u32(tiff, wert);
            }
        };
        eintrag(256, 4, breite);         // ImageWidth
        eintrag(257, 4, hoehe);          // ImageLength
        eintrag(258, 3, 8);              // BitsPerSample
        eintrag(259, 3, 1);              // Compression: none
        eintrag(262, 3, 1);              // PhotometricInterpretation: black is zero
        eintrag(273, 4, daten);          // StripOffsets
        eintrag(277, 3, 1);              // SamplesPerPixel
        eintrag(278, 4, hoehe);          // RowsPerStrip
        eintrag(279, 4, breite * hoehe); // StripByteCounts
        eintrag(284, 3, 1);              // PlanarConfiguration
        u32(tiff, naechste);
        tiff.append(QByteArray(qsizetype(breite * hoehe), char(0xff)));
    }
    return tiff;
}

bool dunkel(const QImage& bild, double x, double y) {
    return qGray(bild.pixel(int(x * bild.width()), int(y * bild.height()))) < 128;
}

} // namespace

class TestBilddateien : public QObject {
    Q_OBJECT

    std::unique_ptr<Bildattrappe> plattform;
    std::unique_ptr<PlattformErsatz> ersatz;
    std::unique_ptr<QTemporaryDir> dir;

private slots:
    void init();
    void cleanup();

    void keine_normale_datei_data();
    void keine_normale_datei();
    void grosse_bilder_verkleinert_data();
    void grosse_bilder_verkleinert();
    void foto_aufrecht_nach_ausrichtung_data();
    void foto_aufrecht_nach_ausrichtung();
    void tiff_gelesen();
    void mehrseitiges_tiff_jede_seite_data();
    void mehrseitiges_tiff_jede_seite();
};

void TestBilddateien::init() {
    plattform = std::make_unique<Bildattrappe>();
    ersatz = std::make_unique<PlattformErsatz>(*plattform);
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
}

void TestBilddateien::cleanup() {
    ersatz.reset();
    plattform.reset();
    dir.reset();
}

void TestBilddateien::keine_normale_datei_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("art");
    QTest::addRow("fifo named like a photo") << "beleg.png"
                                             << "fifo";
    QTest::addRow("fifo named like a pdf") << "beleg.pdf"
                                           << "fifo";
    QTest::addRow("link to a fifo") << "verweis.jpg"
                                    << "link zur fifo";
    QTest::addRow("link to a device that never ends") << "null.jpg"
                                                      << "geraet";
}

void TestBilddateien::keine_normale_datei() {
    QFETCH(QString, name);
    QFETCH(QString, art);
    const QString pfad = dir->filePath(name);
    if (art == QStringLiteral("geraet")) {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), pfad));
    } else {
        const QString fifo = art == QStringLiteral("fifo") ? pfad : dir->filePath("fifo");
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        if (fifo != pfad)
            QVERIFY(QFile::link(fifo, pfad));
    }
    // Opening a FIFO would wait for a writer for ever, reading a device would never end.
    const QString meldung =
        QStringLiteral("„%1“ ist keine normale Datei.").arg(QDir::toNativeSeparators(pfad));
    QCOMPARE(meldung_von([&] { lies_dokument(pfad); }), meldung);
    QCOMPARE(meldung_von([&] { lies_text(pfad); }), meldung);
    QCOMPARE(plattform->erkannt, 0);
}

void TestBilddateien::grosse_bilder_verkleinert_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("groesse"); // upright
    QTest::addColumn<int>("ausrichtung");
    // TIFF and BMP are decoded whole, at 4 and 3 bytes a pixel 139 and 144 MB, over Qt's
    // limit of 128 MB; JPEG decodes scaled down.
    QTest::addRow("A4 scan at 600 dpi as TIFF") << "scan.tif" << QSize(4961, 7016) << 1;
    QTest::addRow("A4 scan at 600 dpi as JPEG") << "scan.jpg" << QSize(4961, 7016) << 1;
    QTest::addRow("48-megapixel picture as BMP") << "bild.bmp" << QSize(8000, 6000) << 1;
    QTest::addRow("48-megapixel phone photo stored sideways")
        << "handy.jpg" << QSize(6000, 8000) << 6;
}

void TestBilddateien::grosse_bilder_verkleinert() {
    QFETCH(QString, name);
    QFETCH(QSize, groesse);
    QFETCH(int, ausrichtung);
    const QString pfad = dir->filePath(name);
    const QByteArray format = QFileInfo(pfad).suffix().replace("tif", "tiff").toLatin1();
    if (!QImageReader::supportedImageFormats().contains(format))
        QSKIP("no reader for this format installed");
    {
        const QImage bild = mit_marke(groesse, QImage::Format_RGB888);
        if (ausrichtung == 6)
            QVERIFY(schreibe_jpeg_mit_ausrichtung(pfad, bild.transformed(QTransform().rotate(-90)),
                                                  ausrichtung));
        else
            QVERIFY(QImageWriter(pfad, format).write(bild));
    }

    lies_dokument(pfad);
    QCOMPARE(plattform->erkannt, 1);
    const QImage& gelesen = plattform->bild;
    const qint64 pixel = qint64(gelesen.width()) * gelesen.height();
    QVERIFY2(pixel <= MAX_BILDPIXEL, qPrintable(QString::number(pixel)));
    // Scaled no further than needed, upright and undistorted.
    QVERIFY2(pixel >= MAX_BILDPIXEL * 9 / 10, qPrintable(QString::number(pixel)));
    QVERIFY(std::abs(double(gelesen.width()) / gelesen.height() -
                     double(groesse.width()) / groesse.height()) < 0.01);
    QVERIFY(dunkel(gelesen, 0.15, 0.15));
    QVERIFY(!dunkel(gelesen, 0.85, 0.15));
    QVERIFY(!dunkel(gelesen, 0.15, 0.85));
}

void TestBilddateien::foto_aufrecht_nach_ausrichtung_data() {
    QTest::addColumn<int>("ausrichtung");
    QTest::addColumn<int>("drehung"); // how the stored picture is turned against upright
    QTest::addRow("tag 6, stored turned a quarter left") << 6 << -90;
    QTest::addRow("tag 8, stored turned a quarter right") << 8 << 90;
    QTest::addRow("tag 3, stored upside down") << 3 << 180;
}

void TestBilddateien::foto_aufrecht_nach_ausrichtung() {
    QFETCH(int, ausrichtung);
    QFETCH(int, drehung);
    const QImage aufrecht = mit_marke(QSize(300, 400), QImage::Format_RGB32);
    const QString pfad = dir->filePath(QStringLiteral("handy.jpg"));
    QVERIFY(schreibe_jpeg_mit_ausrichtung(pfad, aufrecht.transformed(QTransform().rotate(drehung)),
                                          ausrichtung));
    lies_dokument(pfad);
    QCOMPARE(plattform->bild.size(), aufrecht.size());
    QVERIFY(dunkel(plattform->bild, 0.15, 0.15));
    QVERIFY(!dunkel(plattform->bild, 0.85, 0.85));
    QVERIFY(!dunkel(plattform->bild, 0.85, 0.15));
}

void TestBilddateien::tiff_gelesen() {
    if (!QImageReader::supportedImageFormats().contains("tiff"))
        QSKIP("Qt's TIFF reader (qt6-image-formats-plugins) is not installed");
    const QImage bild = mit_marke(QSize(600, 800), QImage::Format_RGB32);
    const QString pfad = dir->filePath(QStringLiteral("scan.tif"));
    QVERIFY(QImageWriter(pfad, "tiff").write(bild));
    lies_dokument(pfad);
    QCOMPARE(plattform->erkannt, 1);
    QCOMPARE(plattform->bild.size(), bild.size());
    QVERIFY(dunkel(plattform->bild, 0.15, 0.15));
    QVERIFY(!dunkel(plattform->bild, 0.85, 0.85));
}

void TestBilddateien::mehrseitiges_tiff_jede_seite_data() {
    QTest::addColumn<int>("seiten");
    QTest::addColumn<int>("gelesen");
    QTest::addColumn<QStringList>("hinweise");
    QTest::addRow("three pages") << 3 << 3 << QStringList();
    QTest::addRow("as many pages as a PDF's are read") << 10 << 10 << QStringList();
    QTest::addRow("more: the first ten, said")
        << 12 << 10 << QStringList{u"Nur die ersten 10 von 12 Seiten wurden gelesen."_qs};
}

void TestBilddateien::mehrseitiges_tiff_jede_seite() {
    if (!QImageReader::supportedImageFormats().contains("tiff"))
        QSKIP("Qt's TIFF reader (qt6-image-formats-plugins) is not installed");
    QFETCH(int, seiten);
    QFETCH(int, gelesen);
    QFETCH(QStringList, hinweise);
    const QString pfad = dir->filePath(QStringLiteral("scan.tif"));
    {
        QFile datei(pfad);
        QVERIFY(datei.open(QIODevice::WriteOnly));
        datei.write(mehrseitiges_tiff(seiten));
    }
    QCOMPARE(QImageReader(pfad).imageCount(), seiten);
    const Belegergebnis ergebnis = lies_beleg(pfad);
    // Each page once, in order: told apart by their widths.
    QList<QSize> erwartet;
    for (int i = 0; i < gelesen; ++i)
        erwartet << QSize(200 + 10 * i, 300);
    QCOMPARE(plattform->groessen, erwartet);
    QCOMPARE(ergebnis.hinweise, hinweise);
    QCOMPARE(ergebnis.dokument, QStringLiteral("scan.tif"));
}

QTEST_MAIN(TestBilddateien)
#include "test_bilddateien.moc"
