// Document reading with the real components: QtPdf, Qt's image readers, Leptonica and
// Tesseract with the installed German language data.

#include "ocr.h"
#include "ocr_tesseract.h"
#include "ocr_woerter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <future>
#include <unistd.h>

using namespace zelvo;

namespace {

// Draws small German invoices, writes them as PDFs, pictures or hand-made damaged files into one
// temporary folder, and checks the text that `lies_text` gives back. One table of rows feeds both
// the drawing and the expected lines, so the two cannot drift apart. Other tests skip the files:
// they hand made-up words to the line correction, or pictures straight to an engine, to see how it
// stops, fails and carries on with the next page. Qt Test calls each `_data` function before the
// test of the same name and `cleanup` after each run.
struct Zeile {
    QString links;
    QString preis;
};

// The prices add up to the last row: 22,25 + 11,50 + 7,47 + 6,95 + 8,70 = 56,87. Change a price
// and the total has to follow, or the invoice no longer agrees with itself, which is a case that
// only `eine_engine_fuer_viele_seiten` sets up on purpose.
const QList<Zeile> ZEILEN = {
    {"Rinderhack 2,5 kg", "22,25"}, {"Cheddar gerieben 1 kg", "11,50"},   {"Tomaten 3 kg", "7,47"},
    {"Zwiebeln rot 5 kg", "6,95"},  {"Eier Bodenhaltung 30 Stk", "8,70"}, {"Summe", "56,87"},
};

// The wide gap between name and price on the page has to come back as a single blank, as in
// "Tomaten 3 kg 7,47".
QStringList erwartete_zeilen() {
    QStringList zeilen;
    for (const Zeile& z : ZEILEN)
        zeilen.append(z.links + QLatin1Char(' ') + z.preis);
    return zeilen;
}

// An invoice as a supplier prints it: a heading, then one row per article with the name at
// the left margin and the price right-aligned at the right margin. `einheit` is the size
// of one point in device pixels.
void zeichne_rechnung(QPainter& maler, QSizeF seite, double einheit) {
    QFont schrift(QStringLiteral("DejaVu Sans"));
    // The size is set in pixels, not points, so that it follows `einheit` and not the resolution
    // of the device painted on: 11 for the PDF at 72 dpi, 31 (30.6 rounded) for a picture at 200
    // dpi.
    schrift.setPixelSize(qRound(11 * einheit));
    maler.setFont(schrift);
    maler.setPen(Qt::black);
    const double rand = 56 * einheit;
    double y = 70 * einheit;
    maler.drawText(QPointF(rand, y), QStringLiteral("Frischdienst Nord GmbH"));
    y += 22 * einheit;
    maler.drawText(QPointF(rand, y), QStringLiteral("Rechnung 2024-117"));
    y += 40 * einheit;
    for (const Zeile& z : ZEILEN) {
        maler.drawText(QPointF(rand, y), z.links);
        // The field spans the page between both margins, so a right-aligned price ends at the same
        // x whatever its length: 595 - 56 = 539 on the PDF page. In height it reaches from 20
        // units above the row's y to 6 below.
        const QRectF feld(rand, y - 20 * einheit, seite.width() - 2 * rand, 26 * einheit);
        maler.drawText(feld, Qt::AlignRight | Qt::AlignBottom, z.preis);
        y += 24 * einheit;
    }
}

// `Leer` matches neither branch in the page loop of `schreibe_pdf`, so its pages exist but carry
// nothing, neither text nor picture.
enum class Seiten { Text, Leer, Gescannt };

// `Gescannt` puts each page in as a picture at 200 dpi, as a scanner does: no text layer,
// so the page goes through recognition.
void schreibe_pdf(const QString& pfad, int seiten, Seiten art = Seiten::Text) {
    QPdfWriter pdf(pfad);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    // At 72 dpi one device unit is one point, which is why the pages below are drawn as 595 × 842
    // with a unit of 1.0. Size, margins and resolution are set before the painter starts, so that
    // they hold from the first page on.
    pdf.setResolution(72);
    // Declared after `pdf` and therefore destroyed before it: the painter ends the document when
    // the function returns, and the caller finds a complete file.
    QPainter maler(&pdf);
    QImage scan;
    if (art == Seiten::Gescannt) {
        const double einheit = 200.0 / 72;
        scan = QImage(QSize(1654, 2339), QImage::Format_Grayscale8);
        scan.fill(Qt::white);
        // This painter lives only in this block, so the picture is finished before the loop puts
        // it on the pages. It is drawn once and shared, which makes all scanned pages identical.
        QPainter scanner(&scan);
        zeichne_rechnung(scanner, QSizeF(scan.size()), einheit);
    }
    for (int i = 0; i < seiten; ++i) {
        // The writer starts out with its first page open, so n pages take n - 1 calls. A call for
        // i = 0 would put a blank page in front.
        if (i > 0)
            pdf.newPage();
        if (art == Seiten::Text)
            zeichne_rechnung(maler, QSizeF(595, 842), 1.0);
        else if (art == Seiten::Gescannt)
            maler.drawImage(QRectF(0, 0, 595, 842), scan);
    }
}

// A4 at 200 dots per inch; `grad` tilts the page like a hand-held photo, `foto` adds sensor
// noise and blur.
QImage rechnungsbild(double grad, bool foto) {
    const double einheit = 200.0 / 72;
    // RGB32 holds one `QRgb` per pixel, which the cast of the scan lines further down relies on.
    QImage bild(QSize(1654, 2339), QImage::Format_RGB32);
    bild.fill(Qt::white);
    {
        QPainter maler(&bild);
        maler.setRenderHint(QPainter::Antialiasing);
        maler.setRenderHint(QPainter::TextAntialiasing);
        // Turns the page about its middle: the origin moves to the centre, the page is rotated,
        // and the origin moves back. Without the two shifts it would swing about its top left
        // corner. Ground that the turn uncovers stays white from the fill above.
        maler.translate(bild.width() / 2.0, bild.height() / 2.0);
        maler.rotate(grad);
        maler.translate(-bild.width() / 2.0, -bild.height() / 2.0);
        zeichne_rechnung(maler, QSizeF(bild.size()), einheit);
    }
    if (foto) {
        // The fixed seed gives the same noise on every run, so a failing row can be repeated.
        QRandomGenerator zufall(7);
        for (int y = 0; y < bild.height(); ++y) {
            auto* zeile = reinterpret_cast<QRgb*>(bild.scanLine(y));
            for (int x = 0; x < bild.width(); ++x) {
                // `bounded(17)` yields 0 to 16, so each pixel moves by -15 to +1: white paper ends
                // between 240 and 255, black ink at 0 or 1. The clamp catches values beyond both
                // ends, which would otherwise spill over into wrong greys.
                const int grau = std::clamp(qGray(zeile[x]) - 15 + int(zufall.bounded(17)), 0, 255);
                zeile[x] = qRgb(grau, grau, grau);
            }
        }
    }
    return bild;
}

// A JPEG with an Exif orientation tag 6 (turn a quarter right to view) behind its start.
QByteArray mit_ausrichtung_6(QByteArray jpeg) {
    // Offset 2 lies right behind the two-byte marker that opens every JPEG, so the new segment
    // comes before all others and cuts none of them in half.
    jpeg.insert(2, QByteArray::fromHex("FFE10022457869660000" // APP1, 34 bytes, "Exif"
                                       "4D4D002A00000008"     // big-endian TIFF header
                                       "00010112000300000001" // one entry: Orientation
                                       "0006000000000000"));  // 6, no further directory
    return jpeg;
}

// A well-formed PDF of the given objects, numbered from 2 on behind the catalogue (1),
// whose page tree is object 2.
QByteArray roh_pdf(const QList<QByteArray>& objekte) {
    QByteArray pdf("%PDF-1.4\n");
    QList<qsizetype> orte;
    // The catalogue goes in front, so `objekte[0]` becomes object 2, the page tree it refers to,
    // `objekte[1]` object 3, and so on. References inside the given objects have to count the same
    // way.
    const QList<QByteArray> alle = QList<QByteArray>{"<</Type /Catalog /Pages 2 0 R>>"} + objekte;
    for (qsizetype i = 0; i < alle.size(); ++i) {
        // The offset is noted before the object is appended, as the table below must point at the
        // object's first byte. The first one is 9, the length of the header line.
        orte.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj " + alle[i] + " endobj\n";
    }
    const qsizetype xref = pdf.size();
    // The count is one higher than the number of objects because entry 0, the head of the free
    // list, belongs to the table: catalogue and one more object give "0 3".
    pdf += "xref\n0 " + QByteArray::number(alle.size() + 1) + "\n0000000000 65535 f \n";
    // Each entry has to be exactly 20 bytes long, the blank before the line break included, since
    // a PDF reader finds entry n by multiplying. Offset 9 becomes "0000000009 00000 n " and a
    // newline.
    for (const qsizetype ort : orte)
        pdf += QByteArray::number(ort).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer <</Size " + QByteArray::number(alle.size() + 1) +
           " /Root 1 0 R>>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// Looks in the system's temporary folder, not in the test's own one, and counts files and folders
// alike. A leftover from an earlier run therefore shows up here too.
QStringList reste_im_tmp() {
    return QDir(QDir::tempPath()).entryList({QStringLiteral("zelvo-pdf-*")}, QDir::AllEntries);
}

// Turns the outcome of a call into text that can be compared. A call that goes through yields a
// marker that matches no expected message, so a missing error fails the check. Exceptions of other
// types pass through.
template <typename F> QString meldung_von(F&& aufruf) {
    try {
        aufruf();
    } catch (const OcrFehler& fehler) {
        return QString::fromUtf8(fehler.what());
    }
    return QStringLiteral("<kein Fehler>");
}

// Each expected row must be a whole line of the text, while further lines such as the heading are
// ignored. `QVERIFY2` returns only from this helper: after a miss the test is marked as failed,
// but its caller runs on.
void vergleiche_zeilen(const QString& text) {
    const QStringList gelesen = text.split(QLatin1Char('\n'));
    for (const QString& zeile : erwartete_zeilen())
        QVERIFY2(gelesen.contains(zeile),
                 qPrintable(QStringLiteral("„%1“ fehlt in:\n%2").arg(zeile, text)));
}

// Rows drawn as cells at fixed columns on a white 200-dpi page, optionally with the rules
// of a table around every row and a dotted leader before the amount.
// `neigung`: how far the table's vertical rules lean, as on a photo taken at an angle, in
// pixels across per pixel down; such a page is lit as a photo is, darker to the right.
QImage zeilenbild(const QList<QStringList>& zeilen, bool tabelle, bool punktlinie,
                  double neigung = 0) {
    const double s = 200.0 / 72;
    QImage bild(QSize(int(595 * s), int(420 * s)), QImage::Format_RGB32);
    bild.fill(Qt::white);
    QPainter maler(&bild);
    maler.setRenderHint(QPainter::TextAntialiasing);
    QFont schrift(QStringLiteral("DejaVu Sans"));
    schrift.setPixelSize(int(10 * s));
    maler.setFont(schrift);
    // Left edges for all cells but the last. The last cell of a row is set against `rechts`
    // instead, so four edges allow rows of up to five cells.
    const double spalten[] = {50 * s, 230 * s, 280 * s, 470 * s};
    const double rechts = 545 * s;
    const double zeilenhoehe = 22 * s;
    double y = 60 * s;
    maler.setPen(QPen(Qt::black, 2));
    for (const QStringList& zellen : zeilen) {
        for (int i = 0; i < zellen.size(); ++i) {
            // The last cell is the amount however many cells come before it: in a row of three
            // such as "Basilikum frisch", "Bund", "3,60", the middle cell stands in the quantity
            // column and the price still ends at the right edge.
            if (i + 1 == zellen.size()) {
                const double b = maler.fontMetrics().horizontalAdvance(zellen[i]);
                maler.drawText(QPointF(rechts - b, y), zellen[i]);
            } else {
                maler.drawText(QPointF(spalten[i], y), zellen[i]);
            }
        }
        if (punktlinie)
            maler.drawText(QPointF(330 * s, y), QStringLiteral(". . . . . . . . . ."));
        // A row's box runs from 15 points above its baseline to 7 below, 22 in all, so the bottom
        // rule of one row falls on the top rule of the next.
        if (tabelle) {
            const double oben = y - 15 * s;
            maler.drawLine(QPointF(40 * s, oben), QPointF(555 * s, oben));
            maler.drawLine(QPointF(40 * s, oben + zeilenhoehe),
                           QPointF(555 * s, oben + zeilenhoehe));
            if (neigung == 0)
                for (const double x : {40 * s, 220 * s, 320 * s, 555 * s})
                    maler.drawLine(QPointF(x, oben), QPointF(x, oben + zeilenhoehe));
        }
        y += zeilenhoehe;
    }
    // Leaning rules are drawn once over the whole table, not row by row: pieces starting at the
    // same x in each row would form steps instead of a slanted line. Four rows are 88 points or
    // 244 pixels high, so a lean of 0.03 moves the lower end about 7 pixels to the right.
    if (tabelle && neigung != 0) {
        const double oben = 60 * s - 15 * s;
        const double unten = oben + zeilenhoehe * double(zeilen.size());
        for (const double x : {40 * s, 220 * s, 320 * s, 555 * s})
            maler.drawLine(QPointF(x, oben), QPointF(x + neigung * (unten - oben), unten));
    }
    // Ended by hand because the pixels are changed directly below and the picture is returned
    // while the painter is still in scope.
    maler.end();
    if (neigung != 0)
        for (int y = 0; y < bild.height(); ++y) {
            auto* zeile = reinterpret_cast<QRgb*>(bild.scanLine(y));
            for (int x = 0; x < bild.width(); ++x) {
                // Dims evenly from left to right: the factor falls from 255/255 at the left edge
                // to 216/255 at the right, so white ends at 216. Multiplying by x before dividing
                // matters, as `x / bild.width()` alone is 0 in whole numbers.
                const int grau = qGray(zeile[x]) * (255 - 40 * x / bild.width()) / 255;
                zeile[x] = qRgb(grau, grau, grau);
            }
        }
    return bild;
}

// One engine line from its words, glyphs 10 pixels wide on a 12-pixel pitch, words 20
// pixels apart; a "^" inside a word stands for a gap of a glyph's width before the next.
std::vector<GelesenesWort> gelesene_zeile(const QString& zeile) {
    std::vector<GelesenesWort> woerter;
    int x = 0;
    for (const QString& roh : zeile.split(QLatin1Char(' '))) {
        GelesenesWort w;
        w.box.x = float(x);
        for (const QChar c : roh) {
            // The mark only moves on by one pitch and adds no character. In "3^1" the 3 covers 0
            // to 10 and the 1 covers 24 to 34, a gap of 14 pixels where neighbouring glyphs have
            // 2.
            if (c == QLatin1Char('^')) {
                x += 12;
                continue;
            }
            w.box.text += c;
            // Text, left edges and right edges grow together, so index i means the same glyph in
            // all three.
            w.zeichen_links.push_back(x);
            w.zeichen_rechts.push_back(x + 10);
            x += 12;
        }
        w.box.y = 100;
        // After the last glyph x stands a full pitch past that glyph's start, 2 pixels beyond its
        // right edge. For "31" at the start of a line the glyphs cover 0 to 10 and 12 to 22, x is
        // 24 and the width 22.
        w.box.breite = float(x - 2) - w.box.x;
        w.box.hoehe = 20;
        woerter.push_back(w);
        x += 20;
    }
    return woerter;
}

// The real layer, counting the images given to the engine.
class Mitzaehler final : public OcrPlattform {
public:
    explicit Mitzaehler(OcrPlattform& echt)
        : echt(echt) {}
    // Atomic because the test's thread polls it while the reading thread counts up.
    std::atomic<int> erkennungen{0};

    bool vorhanden() const override { return echt.vorhanden(); }
    std::unique_ptr<PlattformDatei> datei_suchen(const QString& p) override {
        return echt.datei_suchen(p);
    }
    std::unique_ptr<PlattformStrom> oeffnen(PlattformDatei& d) override { return echt.oeffnen(d); }
    std::unique_ptr<PlattformDekodierer> dekodierer(PlattformStrom& s) override {
        return echt.dekodierer(s);
    }
    QImage erstes_bild(PlattformDekodierer& d) override { return echt.erstes_bild(d); }
    std::unique_ptr<PlattformEngine> engine_fuer_sprache(const QString& tag) override {
        return echt.engine_fuer_sprache(tag);
    }
    std::unique_ptr<PlattformEngine> engine_fuer_profilsprachen() override {
        return echt.engine_fuer_profilsprachen();
    }
    Erkennungsergebnis erkennen(PlattformEngine& engine, const QImage& bild,
                                const AbbruchFrage& abgebrochen) override {
        // Counted before the call is passed on, so the number rises as soon as a page reaches the
        // engine and not only when it has been read. The test that stops a long PDF waits for
        // exactly this moment.
        ++erkennungen;
        return echt.erkennen(engine, bild, abgebrochen);
    }
    std::unique_ptr<PlattformPdf> pdf_oeffnen(const QString& p) override {
        return echt.pdf_oeffnen(p);
    }

private:
    // Not owned: the real platform has to outlive this wrapper.
    OcrPlattform& echt;
};

} // namespace

// One object, and with it one folder, serves all tests. Files stay until the end of the run, so a
// test that reuses a name overwrites the earlier file.
class TestOcrTesseract : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    QString pfad(const QString& name) const { return dir.filePath(name); }

private slots:
    void cleanup();

    void verfuegbar_mit_deutsch();
    void pdf_rechnung_gelesen_data();
    void pdf_rechnung_gelesen();
    void bild_rechnung_gelesen_data();
    void bild_rechnung_gelesen();
    void zeile_berichtigt_data();
    void zeile_berichtigt();
    void einheiten_punktlinien_und_tabellen_data();
    void einheiten_punktlinien_und_tabellen();
    void leere_dokumente_data();
    void leere_dokumente();
    void fehler_mit_meldung_data();
    void fehler_mit_meldung();
    void kein_wort_auf_der_konsole();
    void zwei_pdfs_gleichzeitig();
    void abbruch_im_engine();
    void abbruch_eines_langen_pdfs();
    void eine_engine_fuer_viele_seiten();
    void sprachcodes_data();
    void sprachcodes();
    void engine_nur_mit_sprachdaten();
};

// Qt Test calls this after each test and each data row, so the reads that ended in an error or
// were stopped must also have removed their temporary entries.
void TestOcrTesseract::cleanup() {
    QCOMPARE(reste_im_tmp(), QStringList());
}

void TestOcrTesseract::verfuegbar_mit_deutsch() {
    QVERIFY(ocr_verfuegbar());
}

void TestOcrTesseract::pdf_rechnung_gelesen_data() {
    QTest::addColumn<bool>("gescannt");
    QTest::addRow("text layer") << false;
    QTest::addRow("scanned pages, recognised") << true;
}

void TestOcrTesseract::pdf_rechnung_gelesen() {
    QFETCH(bool, gescannt);
    // Both pages carry the same invoice, which is what lets the test compare them with each other.
    // As the text must split into exactly two parts, no page may contain an empty line of its own,
    // not even in the wide space below the heading.
    schreibe_pdf(pfad("rechnung.pdf"), 2, gescannt ? Seiten::Gescannt : Seiten::Text);
    const QString text = lies_text(pfad("rechnung.pdf"));
    vergleiche_zeilen(text);
    // Two pages, joined by one empty line.
    const QStringList seiten = text.split(QStringLiteral("\n\n"));
    QCOMPARE(seiten.size(), 2);
    QCOMPARE(seiten[0], seiten[1]);
    // The text alone would not tell where it came from: a PDF with a text layer that went through
    // recognition could yield the same rows. `aus_textlage` settles it for the page.
    const Dokumenttext dokument = lies_dokument(pfad("rechnung.pdf"));
    QCOMPARE(dokument.seiten.size(), size_t(2));
    QCOMPARE(dokument.seiten[0].aus_textlage, !gescannt);
}

void TestOcrTesseract::bild_rechnung_gelesen_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<double>("grad");
    QTest::addColumn<bool>("foto");
    QTest::addColumn<bool>("hochkant"); // stored sideways, upright by its orientation tag
    QTest::addRow("straight scan") << "scan.png" << QByteArray("PNG") << 0.0 << false << false;
    QTest::addRow("format told by content, not name")
        << "scan.jpg" << QByteArray("PNG") << 0.0 << false << false;
    QTest::addRow("photo tilted 1.5 degrees, noisy JPEG")
        << "foto.jpeg" << QByteArray("JPEG") << 1.5 << true << false;
    QTest::addRow("photo tilted the other way")
        << "foto2.jpg" << QByteArray("JPEG") << -1.2 << true << false;
    QTest::addRow("transparent background")
        << "transparent.png" << QByteArray("PNG") << 0.0 << false << false;
    QTest::addRow("phone photo with an orientation tag")
        << "handy.jpg" << QByteArray("JPEG") << 0.0 << false << true;
}

void TestOcrTesseract::bild_rechnung_gelesen() {
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    QFETCH(double, grad);
    QFETCH(bool, foto);
    QFETCH(bool, hochkant);
    // The format is given outright, so the file's ending has no say in what is written. That is
    // how the row "scan.jpg" gets PNG content.
    QImageWriter schreiber(pfad(name), format);
    schreiber.setQuality(80);
    QImage bild = rechnungsbild(grad, foto);
    if (name == QStringLiteral("transparent.png")) {
        // Black text on nothing, as an export with a transparent background has it.
        QImage deckung = bild.convertToFormat(QImage::Format_Grayscale8);
        deckung.invertPixels(); // the ink opaque, the paper transparent
        QImage text(bild.size(), QImage::Format_ARGB32);
        // The colour is black everywhere, paper included, and only the alpha channel tells ink
        // from ground. A reader that dropped the channel would see an entirely black sheet.
        text.fill(Qt::black);
        text.setAlphaChannel(deckung);
        bild = text;
        QVERIFY(bild.hasAlphaChannel());
    }
    if (hochkant) {
        // Qt's JPEG writer turns the pixels instead of writing a tag; a phone writes the tag.
        QByteArray jpeg;
        QBuffer puffer(&jpeg);
        puffer.open(QIODevice::WriteOnly);
        QImageWriter ins_jpeg(&puffer, format);
        ins_jpeg.setQuality(80);
        // Stored turned a quarter to the left, so the quarter to the right that the tag asks for
        // brings the page upright again. The 1654 × 2339 page lies in the file as 2339 × 1654.
        QVERIFY(ins_jpeg.write(bild.transformed(QTransform().rotate(-90))));
        QFile datei(pfad(name));
        // Encoded into memory first and written by hand, because the tag has to be put between the
        // finished bytes before they reach the file.
        QVERIFY(datei.open(QIODevice::WriteOnly));
        datei.write(mit_ausrichtung_6(jpeg));
    } else {
        QVERIFY(schreiber.write(bild));
    }
    vergleiche_zeilen(lies_text(pfad(name)));
}

void TestOcrTesseract::zeile_berichtigt_data() {
    QTest::addColumn<QString>("gelesen");
    QTest::addColumn<QString>("berichtigt");
    // The litre's "l" after a quantity, before the amount.
    QTest::addRow("a one standing alone") << "Schlagsahne 30% 3 1 60,36"
                                          << "Schlagsahne 30% 3 l 60,36";
    QTest::addRow("a dotless i standing alone") << "Schlagsahne 30% 7 \u0131 27,86"
                                                << "Schlagsahne 30% 7 l 27,86";
    QTest::addRow("a one run on after a gap") << "Schlagsahne 30% 3^1 60,36"
                                              << "Schlagsahne 30% 3 l 60,36";
    QTest::addRow("a dotless i run on after a gap") << "Schlagsahne 30% 7^\u0131 27,86"
                                                    << "Schlagsahne 30% 7 l 27,86";
    QTest::addRow("a full stop where the gap was") << "Vollmilch 3,5% 13.1 14,95"
                                                   << "Vollmilch 3,5% 13 l 14,95";
    QTest::addRow("a colon where the gap was") << "Vollmilch 3,5% 13:| 14,95"
                                               << "Vollmilch 3,5% 13 l 14,95";
    // The counterpart to "3^1": here the two digits are only 2 pixels apart, so the 1 belongs to
    // the number.
    QTest::addRow("a number without a gap stays") << "Eier 31 9,30"
                                                  << "Eier 31 9,30";
    // The 1 stands alone here too, but a unit follows it and not the amount, so it is the quantity
    // itself.
    QTest::addRow("a one before a unit stays") << "Zucker 1 kg 1,05"
                                               << "Zucker 1 kg 1,05";
    QTest::addRow("a decimal quantity with its unit stays") << "Sahne 13,1 l 14,95"
                                                            << "Sahne 13,1 l 14,95";
}

void TestOcrTesseract::zeile_berichtigt() {
    QFETCH(QString, gelesen);
    QFETCH(QString, berichtigt);
    QStringList woerter;
    // The namespace is needed: inside this method the plain name would find the test method of the
    // same name, not the function under test.
    for (const WortBox& w : zelvo::zeile_berichtigt(gelesene_zeile(gelesen)))
        woerter.append(w.text);
    QCOMPARE(woerter.join(QLatin1Char(' ')), berichtigt);
}

void TestOcrTesseract::einheiten_punktlinien_und_tabellen_data() {
    QTest::addColumn<QList<QStringList>>("zeilen");
    QTest::addColumn<bool>("tabelle");
    QTest::addColumn<bool>("punktlinie");
    QTest::addColumn<double>("neigung");
    QTest::addColumn<QStringList>("erwartet");
    const QList<QStringList> liter = {{"Schlagsahne 30%", "3", "l", "11,94"},
                                      {"Vollmilch 3,5%", "12", "l", "13,80"},
                                      {"Olivenöl extra", "8", "l", "67,60"}};
    const QStringList liter_erwartet = {"Schlagsahne 30% 3 l 11,94", "Vollmilch 3,5% 12 l 13,80",
                                        "Olivenöl extra 8 l 67,60"};
    const QList<QStringList> gramm = {{"Parmesan am Stück", "550", "g", "10,95"},
                                      {"Pfeffer schwarz", "250", "g", "4,20"}};
    const QStringList gramm_erwartet = {"Parmesan am Stück 550 g 10,95",
                                        "Pfeffer schwarz 250 g 4,20"};
    const QList<QStringList> gemischt = {{"Rinderhack", "2,5", "kg", "22,25"},
                                         {"Eier Bodenhaltung", "30", "Stk", "8,70"},
                                         {"Vollmilch 3,5%", "6", "l", "6,90"},
                                         {"Zwiebeln rot", "5", "kg", "6,95"}};
    const QStringList gemischt_erwartet = {"Rinderhack 2,5 kg 22,25",
                                           "Eier Bodenhaltung 30 Stk 8,70",
                                           "Vollmilch 3,5% 6 l 6,90", "Zwiebeln rot 5 kg 6,95"};
    QTest::addRow("litre after a quantity, not a one")
        << liter << false << false << 0.0 << liter_erwartet;
    QTest::addRow("gram after a quantity stays a gram")
        << gramm << false << false << 0.0 << gramm_erwartet;
    QTest::addRow("dotted leader before the amount left out")
        << gemischt << false << true << 0.0 << gemischt_erwartet;
    QTest::addRow("every row of a ruled table")
        << gemischt << true << false << 0.0 << gemischt_erwartet;
    QTest::addRow("every row of a ruled table photographed at an angle")
        << gemischt << true << false << 0.03 << gemischt_erwartet;
    // The reverse of the litre rows: the same lone stroke in the quantity column, now with a unit
    // in the next one, must not become an "l".
    QTest::addRow("a number of one piece stays a number")
        << QList<QStringList>{{"Burger Brötchen", "1", "Stk", "0,42"},
                              {"Zucker", "1", "kg", "1,05"}}
        << false << false << 0.0 << QStringList{"Burger Brötchen 1 Stk 0,42", "Zucker 1 kg 1,05"};
}

void TestOcrTesseract::einheiten_punktlinien_und_tabellen() {
    QFETCH(QList<QStringList>, zeilen);
    QFETCH(bool, tabelle);
    QFETCH(bool, punktlinie);
    QFETCH(double, neigung);
    QFETCH(QStringList, erwartet);
    const QString datei = pfad(QStringLiteral("zeilen.png"));
    QVERIFY(zeilenbild(zeilen, tabelle, punktlinie, neigung).save(datei, "PNG"));
    const QString text = lies_text(datei);
    QStringList gelesen;
    // Runs of blanks are folded into one, so the width of the gaps between columns does not
    // matter. Anything else left in a row does: a single dot remaining from the leader makes the
    // line differ from the expected one.
    for (const QString& zeile : text.split(QLatin1Char('\n')))
        gelesen.append(zeile.simplified());
    for (const QString& zeile : erwartet)
        QVERIFY2(gelesen.contains(zeile),
                 qPrintable(QStringLiteral("„%1“ fehlt in:\n%2").arg(zeile, text)));
}

void TestOcrTesseract::leere_dokumente_data() {
    QTest::addColumn<QString>("name");
    QTest::addRow("pdf with blank pages") << "leer.pdf";
    QTest::addRow("pdf without pages") << "ohne.pdf";
    QTest::addRow("white image") << "weiss.png";
}

void TestOcrTesseract::leere_dokumente() {
    QFETCH(QString, name);
    if (name == QStringLiteral("leer.pdf")) {
        schreibe_pdf(pfad(name), 2, Seiten::Leer);
    } else if (name == QStringLiteral("ohne.pdf")) {
        QFile datei(pfad(name));
        QVERIFY(datei.open(QIODevice::WriteOnly));
        // The one object given becomes number 2, so the catalogue points to a valid page tree that
        // lists no pages.
        datei.write(roh_pdf({"<</Type /Pages /Kids [] /Count 0>>"}));
    } else {
        QImage weiss(800, 600, QImage::Format_RGB32);
        weiss.fill(Qt::white);
        QVERIFY(weiss.save(pfad(name)));
    }
    // A document without text is no error. The two blank pages must not leave the empty line that
    // otherwise joins pages, either.
    QCOMPARE(lies_text(pfad(name)), QString());
}

void TestOcrTesseract::fehler_mit_meldung_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("inhalt");
    QTest::addColumn<QString>("meldung");
    QTest::addRow("damaged pdf") << "kaputt.pdf" << QByteArray("%PDF-1.7\n\x01\x02 nichts")
                                 << "ist keine lesbare PDF-Datei";
    QTest::addRow("empty file named pdf")
        << "null.pdf" << QByteArray() << "keine lesbare PDF-Datei";
    QTest::addRow("text file named png")
        << "notiz.png" << QByteArray("Einkauf Montag\n") << "ist kein lesbares Bild";
    // The content "pdf" is a signal to the test below, which then writes a real one-page PDF under
    // this name. The expected message shows that the ending decides whether a file is taken for a
    // PDF.
    QTest::addRow("pdf without the extension")
        << "rechnung.bild" << QByteArray("pdf") << "ist kein lesbares Bild";
    QTest::addRow("missing image") << "fehlt.png" << QByteArray() << "wurde nicht gefunden";
    QTest::addRow("missing pdf") << "fehlt.pdf" << QByteArray() << "wurde nicht gefunden";
    QTest::addRow("folder") << "ordner.png" << QByteArray() << "ist ein Ordner";
    // 14400 points are 200 inches. At 200 dpi, for example, that would be 40000 pixels a side, 1.6
    // billion in all, or 6.4 gigabytes at four bytes each. The file itself stays tiny.
    QTest::addRow("page asking for gigabytes")
        << "plakat.pdf"
        << roh_pdf({"<</Type /Pages /Kids [3 0 R] /Count 1>>",
                    "<</Type /Page /Parent 2 0 R /MediaBox [0 0 14400 14400]>>"})
        << "Seite 1 der PDF-Datei ist zu groß zum Lesen";
    QTest::addRow("password-protected pdf") << QStringLiteral(ZELVO_TESTDATEN "/kennwort.pdf")
                                            << QByteArray() << "mit einem Kennwort geschützt";
}

void TestOcrTesseract::fehler_mit_meldung() {
    QFETCH(QString, name);
    QFETCH(QByteArray, inhalt);
    QFETCH(QString, meldung);
    if (name == QStringLiteral("ordner.png")) {
        QVERIFY(QDir(dir.path()).mkdir(name));
    } else if (inhalt == "pdf") {
        // Names beginning with "fehlt" get no file at all, and an absolute name stands for a file
        // that exists already. The remaining rows write their bytes as given, with none for the
        // empty PDF.
        schreibe_pdf(pfad(name), 1);
    } else if (!name.startsWith(QStringLiteral("fehlt")) && !QFileInfo(name).isAbsolute()) {
        QFile datei(pfad(name));
        QVERIFY(datei.open(QIODevice::WriteOnly));
        datei.write(inhalt);
    }
    const QString ziel = QFileInfo(name).isAbsolute() ? name : pfad(name);
    const QString gemeldet = meldung_von([&] { lies_text(ziel); });
    QVERIFY2(gemeldet.contains(meldung), qPrintable(gemeldet));
}

void TestOcrTesseract::kein_wort_auf_der_konsole() {
    QTemporaryDir daten;
    QFile eng(daten.filePath("eng.traineddata"));
    QVERIFY(eng.open(QIODevice::WriteOnly));
    eng.write("keine Sprachdaten");
    eng.close();
    // Provokes a failing language load: the folder holds an English data file with useless
    // content. The message is thrown away, as only the failure itself is wanted. The guard removes
    // the variable on every way out, so later engines do not look in this folder.
    auto kaputt = [&] {
        qputenv("TESSDATA_PREFIX", daten.path().toUtf8());
        const auto zurueck = qScopeGuard([] { qunsetenv("TESSDATA_PREFIX"); });
        auto engine = tesseract_engine(QStringLiteral("en"));
        QVERIFY(engine);
        meldung_von(
            [&] { tesseract_erkennen(*engine, QImage(600, 400, QImage::Format_RGB32), {}, {}); });
    };
    // Drawn before stderr is redirected, so that nothing printed while painting ends up in the
    // transcript.
    const QImage bild = rechnungsbild(0, false);

    // Tesseract's messages, a failing language load included, go nowhere.
    QFile mitschrift(dir.filePath("stderr.txt"));
    QVERIFY(mitschrift.open(QIODevice::ReadWrite));
    // Text still buffered belongs to the old target, so it is pushed out before the descriptor
    // changes hands.
    std::fflush(stderr);
    const int vorher = dup(STDERR_FILENO);
    dup2(mitschrift.handle(), STDERR_FILENO);
    {
        // Runs on leaving the block, also when a `QVERIFY` inside returns early. The order counts:
        // flush while stderr still leads to the transcript, then put the saved descriptor back,
        // then close the spare copy.
        const auto zurueck = qScopeGuard([&] {
            std::fflush(stderr);
            dup2(vorher, STDERR_FILENO);
            close(vorher);
        });
        auto engine = tesseract_engine(QStringLiteral("de"));
        QVERIFY(engine);
        tesseract_erkennen(*engine, bild, {}, LeseEinstellungen{});
        kaputt();
    }
    QCOMPARE(mitschrift.readAll(), QByteArray());
}

void TestOcrTesseract::zwei_pdfs_gleichzeitig() {
    schreibe_pdf(pfad("a.pdf"), 2, Seiten::Gescannt);
    schreibe_pdf(pfad("b.pdf"), 2, Seiten::Gescannt);
    // `std::launch::async` is needed for the two reads to overlap. With the default policy a call
    // may be put off until `get()`, and the PDFs would be read one after the other.
    auto a = std::async(std::launch::async, [&] { return lies_text(pfad("a.pdf")); });
    auto b = std::async(std::launch::async, [&] { return lies_text(pfad("b.pdf")); });
    const QString text_a = a.get();
    QCOMPARE(b.get(), text_a);
    vergleiche_zeilen(text_a);
}

void TestOcrTesseract::abbruch_im_engine() {
    auto engine = tesseract_engine(QStringLiteral("de"));
    QVERIFY(engine);
    const QImage bild = rechnungsbild(0, false);
    QCOMPARE(meldung_von([&] {
                 tesseract_erkennen(
                     *engine, bild, [] { return true; }, LeseEinstellungen{});
             }),
             QStringLiteral("Die Texterkennung wurde abgebrochen."));
    // A stop asked for only after the page was recognised, while its quantity column is
    // read once more, stops the page too: the last question is the engine's last word.
    const QImage nachzulesen = zeilenbild(
        {{"Basilikum frisch", "Bund", "3,60"}, {"Zwiebeln rot", "5", "kg", "6,95"}}, false, false);
    // Counts how often the engine asks on a full run. The comma expression counts and then answers
    // false, so nothing is stopped.
    int fragen = 0;
    tesseract_erkennen(
        *engine, nachzulesen, [&] { return ++fragen, false; }, LeseEinstellungen{});
    // The same picture again, now answering true from question number `fragen` on: had the first
    // run asked 40 times, the stop would come at the 40th. This relies on both runs asking equally
    // often.
    int gefragt = 0;
    QCOMPARE(meldung_von([&] {
                 tesseract_erkennen(
                     *engine, nachzulesen, [&] { return ++gefragt >= fragen; },
                     LeseEinstellungen{});
             }),
             QStringLiteral("Die Texterkennung wurde abgebrochen."));
}

void TestOcrTesseract::abbruch_eines_langen_pdfs() {
    schreibe_pdf(pfad("lang.pdf"), 10, Seiten::Gescannt);
    const auto echt = echte_plattform();
    Mitzaehler zaehler(*echt);
    const PlattformErsatz ersatz(zaehler);
    // Declared last and so destroyed first: the future waits for its thread, and the counter and
    // the platform it uses are still there should the check below return early.
    auto lauf = std::async(std::launch::async,
                           [&] { return meldung_von([&] { lies_text(pfad("lang.pdf")); }); });
    // Once the first page is with the engine, all ten are rendered and nine still to read.
    QTRY_VERIFY_WITH_TIMEOUT(zaehler.erkennungen.load() > 0, 120000);
    alle_erkennungen_abbrechen();
    QCOMPARE(lauf.get(), QStringLiteral("Die Texterkennung wurde abgebrochen."));
    // The count covers pages handed over, finished or not, so staying below ten proves that the
    // stop kept at least one page from the engine.
    QVERIFY(zaehler.erkennungen.load() < 10);
}

void TestOcrTesseract::eine_engine_fuer_viele_seiten() {
    // A photo under a lamp's shadow is read with a threshold of its own (Sauvola); the
    // engine that read it reads the next, evenly lit page as a fresh one does.
    const QImage sauber = rechnungsbild(0, false);
    QImage schatten = rechnungsbild(1.5, true);
    // Darkens the lower half to 60 percent with a hard edge across the middle: paper at 240 to 255
    // drops to 144 to 153, while ink stays near black.
    for (int y = schatten.height() / 2; y < schatten.height(); ++y) {
        auto* zeile = reinterpret_cast<QRgb*>(schatten.scanLine(y));
        for (int x = 0; x < schatten.width(); ++x) {
            const int grau = qGray(zeile[x]) * 6 / 10;
            zeile[x] = qRgb(grau, grau, grau);
        }
    }
    // Puts each word's position and size next to its text, so that the comparisons below also
    // notice a box that moved although the letters stayed the same.
    const auto woerter = [](const Erkennungsergebnis& e) {
        QStringList alle;
        for (const auto& zeile : e.zeilen)
            for (const WortBox& w : zeile)
                alle.append(QStringLiteral("%1@%2,%3,%4,%5")
                                .arg(w.text)
                                .arg(w.x)
                                .arg(w.y)
                                .arg(w.breite)
                                .arg(w.hoehe));
        return alle;
    };
    auto frisch = tesseract_engine(QStringLiteral("de"));
    QVERIFY(frisch);
    // The yardstick: the clean page read by an engine that has seen nothing else. Every later
    // reading of this page must equal it.
    const QStringList allein = woerter(tesseract_erkennen(*frisch, sauber, {}, {}));
    // This one engine serves all the readings that follow, and their order is the test: after each
    // difficult page comes the clean one, which would show any setting left behind.
    auto engine = tesseract_engine(QStringLiteral("de"));
    const QStringList im_schatten = woerter(tesseract_erkennen(*engine, schatten, {}, {}));
    // Makes sure the shadowed page was really read, as an empty result would weaken the comparison
    // that follows.
    QVERIFY(!im_schatten.isEmpty());
    QCOMPARE(woerter(tesseract_erkennen(*engine, sauber, {}, {})), allein);
    // And one that was stopped halfway reads the next page in full.
    meldung_von([&] { tesseract_erkennen(*engine, sauber, [] { return true; }, {}); });
    QCOMPARE(woerter(tesseract_erkennen(*engine, sauber, {}, {})), allein);
    // A page whose quantity column was read once more, with only a quantity's characters,
    // keeps its word where the second reading is no quantity, keeps a row whose figures
    // were printed not agreeing as printed, keeps its amounts where they were printed not
    // adding up to the total, and leaves the engine reading every letter of the next page.
    const QImage nachzulesen = zeilenbild({{"Basilikum frisch", "Bund", "3,60"},
                                           {"Zwiebeln rot", "5", "kg", "6,95"},
                                           {"Eier Bodenhaltung", "25", "Stk", "2,23"},
                                           {"Summe", "20,00"}},
                                          false, false);
    QStringList gelesen;
    for (const auto& zeile : tesseract_erkennen(*engine, nachzulesen, {}, {}).zeilen) {
        QStringList texte;
        for (const WortBox& w : zeile)
            texte.append(w.text);
        gelesen.append(texte.join(QLatin1Char(' ')));
    }
    QVERIFY2(gelesen.contains(QStringLiteral("Basilikum frisch Bund 3,60")),
             qPrintable(gelesen.join(QLatin1Char('\n'))));
    QVERIFY2(gelesen.contains(QStringLiteral("Eier Bodenhaltung 25 Stk 2,23")),
             qPrintable(gelesen.join(QLatin1Char('\n'))));
    QVERIFY2(gelesen.contains(QStringLiteral("Zwiebeln rot 5 kg 6,95")),
             qPrintable(gelesen.join(QLatin1Char('\n'))));
    QVERIFY2(gelesen.contains(QStringLiteral("Summe 20,00")),
             qPrintable(gelesen.join(QLatin1Char('\n'))));
    QCOMPARE(woerter(tesseract_erkennen(*engine, sauber, {}, {})), allein);
}

void TestOcrTesseract::sprachcodes_data() {
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("code");
    QTest::addRow("de") << "de"
                        << "deu";
    QTest::addRow("de-DE") << "de-DE"
                           << "deu";
    QTest::addRow("de-AT") << "de-AT"
                           << "deu";
    QTest::addRow("en-US") << "en-US"
                           << "eng";
    QTest::addRow("fr-CH") << "fr-CH"
                           << "fra";
    QTest::addRow("nl") << "nl"
                        << "nld";
    // With Chinese the language part is not enough: both tags start with "zh", and the region or
    // script behind it decides between two sets of data. For German, the region changes nothing.
    QTest::addRow("simplified chinese") << "zh-CN"
                                        << "chi_sim";
    QTest::addRow("traditional chinese") << "zh-Hant-TW"
                                         << "chi_tra";
    QTest::addRow("C locale names no language") << "C"
                                                << "";
    QTest::addRow("nonsense") << "xx-YY"
                              << "";
}

void TestOcrTesseract::sprachcodes() {
    QFETCH(QString, tag);
    QFETCH(QString, code);
    QCOMPARE(tesseract_sprache(tag), code);
}

void TestOcrTesseract::engine_nur_mit_sprachdaten() {
    // Language data only for English, and that one unusable.
    QTemporaryDir daten;
    QFile eng(daten.filePath("eng.traineddata"));
    QVERIFY(eng.open(QIODevice::WriteOnly));
    eng.write("keine Sprachdaten");
    eng.close();
    qputenv("TESSDATA_PREFIX", daten.path().toUtf8());
    // Declared after `daten`, so the variable is gone before the folder is deleted.
    const auto zurueck = qScopeGuard([] { qunsetenv("TESSDATA_PREFIX"); });

    QVERIFY(!tesseract_engine(QStringLiteral("de")));
    QVERIFY(!tesseract_engine(QStringLiteral("de-DE")));
    // The file for "eng" exists, so the engine is created although its content is useless. The
    // damage only comes to light when a page is read, and the error then has to name the language.
    auto engine = tesseract_engine(QStringLiteral("en-US"));
    QVERIFY(engine);
    const QString gemeldet = meldung_von(
        [&] { tesseract_erkennen(*engine, rechnungsbild(0, false), {}, LeseEinstellungen{}); });
    QVERIFY2(gemeldet.contains(QStringLiteral("„eng“")), qPrintable(gemeldet));
}

// Supplies `main` with a Qt application object, which drawing text with `QFont` needs. The moc
// output is included below because the `Q_OBJECT` class is defined in a source file and not in a
// header.
QTEST_MAIN(TestOcrTesseract)
#include "test_ocr_tesseract.moc"
