// Born-digital PDFs read from the text they carry: QtPdf and PDFium for real, a double in
// place of the recognition engine, so that every call of the engine shows.

#include "engine_attrappe.h"
#include "ocr.h"
#include "ocr_plattform.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <future>

using namespace zelvo;

namespace {

// Makes PDF bytes in memory, either by drawing with QPainter or by writing the objects by hand,
// stores them in a temporary folder and compares what lies_dokument and lies_text return with text
// built from the same Posten rows. For every test a fresh Halbattrappe stands in for the platform;
// its counter erkannt tells whether a page was answered from its own text or handed to the engine.
// Its PDFs are wrapped in ZaehlendesPdf when zaehlen is set, and the wrappers report into counters
// of the double. After each test the double is released before the temp directory is searched for
// leftovers.
const QString ERKANNT = QStringLiteral("Erkannt 9,99");

// Counts how many threads are inside the document at once, and stays a moment in each
// call so that a second thread that is let in does meet the first.
class ZaehlendesPdf final : public PlattformPdf {
public:
    // Owns the real document but only refers to the counters. They belong to the Halbattrappe and
    // are shared by all documents it opens, so two threads with a document each still meet in one
    // count; the double must outlive the wrapper.
    ZaehlendesPdf(std::unique_ptr<PlattformPdf> echt, std::atomic<int>& drinnen,
                  std::atomic<int>& hoechstens)
        : echt(std::move(echt))
        , drinnen(drinnen)
        , hoechstens(hoechstens) {}

    // Page count and page size pass through uncounted: Drinnen needs a non-const document and
    // these two are const. Only rendering and the two text calls are measured.
    int seitenzahl() const override { return echt->seitenzahl(); }
    QSizeF seitengroesse(int index) const override { return echt->seitengroesse(index); }
    QImage seite_rendern(int index, QSize pixel) override {
        // The guard lives until the result has been computed, so the whole real call lies between
        // the count up and the count down.
        const Drinnen d(*this);
        return echt->seite_rendern(index, pixel);
    }
    PdfText seitentext(int index) override {
        const Drinnen d(*this);
        return echt->seitentext(index);
    }
    PdfText textabschnitt(int index, int anfang, int laenge) override {
        const Drinnen d(*this);
        return echt->textabschnitt(index, anfang, laenge);
    }

private:
    // Marks one call as inside for as long as the object lives. The destructor counts down even
    // when the wrapped call throws, so a failed call does not leave the count too high.
    struct Drinnen {
        explicit Drinnen(ZaehlendesPdf& pdf)
            : pdf(pdf) {
            // The value of the increment itself is used; reading drinnen again could already
            // include a thread that came in later.
            const int jetzt = ++pdf.drinnen;
            int bisher = pdf.hoechstens.load();
            // Raises the maximum without a lock. When the exchange fails, bisher is loaded with
            // the current value and compared again, so a smaller number never overwrites a larger
            // one: if 2 is stored first, the thread holding 1 leaves the loop because 1 > 2 is
            // false.
            while (jetzt > bisher && !pdf.hoechstens.compare_exchange_weak(bisher, jetzt)) {
            }
            QThread::msleep(2);
        }
        ~Drinnen() { --pdf.drinnen; }
        ZaehlendesPdf& pdf;
    };

    std::unique_ptr<PlattformPdf> echt;
    std::atomic<int>& drinnen;
    std::atomic<int>& hoechstens;
};

// The real layer for files and PDFs; the engine notes each image it is given and reads
// ERKANNT from any image with ink on it, nothing from a white one.
class Halbattrappe final : public test::EngineAttrappe {
public:
    // What vorhanden reports; ohne_engine turns it off to play a machine without recognition.
    bool engine = true;
    // Off by default, so that only the thread test pays the pause in each call. It takes effect
    // when a document is opened, not on documents already open.
    bool zaehlen = false;
    std::atomic<int> drinnen{0};
    std::atomic<int> hoechstens{0};
    // Calls of erkennen, white images included. Zero after a read means that no page needed the
    // engine.
    std::atomic<int> erkannt{0};

    bool vorhanden() const override { return engine; }
    Erkennungsergebnis erkennen(PlattformEngine&, const QImage& bild,
                                const AbbruchFrage&) override {
        // Counted before the image is looked at, so a blank page that yields nothing still shows
        // as a call.
        ++erkannt;
        // One byte per pixel in this format, so each line is searched over width() bytes and the
        // padding at its end is left out.
        const QImage grau = bild.convertToFormat(QImage::Format_Grayscale8);
        for (int y = 0; y < grau.height(); ++y) {
            const uchar* zeile = grau.constScanLine(y);
            // One pixel darker than mid grey is enough to count as ink. The two words returned
            // then have to come out of lies_dokument as the single line ERKANNT.
            if (std::any_of(zeile, zeile + grau.width(), [](uchar g) { return g < 128; }))
                return Erkennungsergebnis{{{WortBox{10, 10, 60, 20, QStringLiteral("Erkannt")},
                                            WortBox{80, 10, 40, 20, QStringLiteral("9,99")}}}};
        }
        return {};
    }
    // Opens with the real layer in either case; an exception from there passes through unchanged.
    // The wrapper, when wanted, takes over the opened document and reports into this object's
    // counters.
    std::unique_ptr<PlattformPdf> pdf_oeffnen(const QString& pfad) override {
        auto pdf = echt->pdf_oeffnen(pfad);
        if (!zaehlen)
            return pdf;
        return std::make_unique<ZaehlendesPdf>(std::move(pdf), drinnen, hoechstens);
    }
};

// ---------------------------------------------------------------------------------------
// Documents drawn with QPainter onto QPdfWriter: text in a real font gives a text layer of
// one piece per glyph, with the font's Unicode map.

using Malen = std::function<void(QPainter&, QPdfWriter&)>;

// Runs `malen` on a writer whose page has the size `punkte` in points. The callback also gets the
// writer, because new pages are started there and not on the painter.
QByteArray qt_pdf(const Malen& malen, QSizeF punkte = QSizeF(595, 842)) {
    QByteArray bytes;
    QBuffer puffer(&bytes);
    puffer.open(QIODevice::WriteOnly);
    {
        // The block ends painter and writer before `bytes` is returned. The painter is declared
        // last and so goes first, which completes the file; returned from inside the block, the
        // PDF could lack its end.
        QPdfWriter pdf(&puffer);
        pdf.setPageSize(QPageSize(punkte, QPageSize::Point));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        // At 72 dots per inch and without margins one painter unit is one point, with the origin
        // at the top left. The coordinates in the tests, such as 540 for the right edge of prices
        // on a 595 wide page, rely on this.
        pdf.setResolution(72);
        QPainter maler(&pdf);
        malen(maler, pdf);
    }
    return bytes;
}

// Sized in pixels, so that the size does not depend on the device's resolution: 10 is 10 points on
// the PDF page and 20 pixels in rechnungsbild(2), where the painter is scaled. The size is rounded
// to whole pixels and kept at 1 or more, since Qt takes no pixel size of zero.
QFont schrift(double punkt = 10) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(std::max(1, qRound(punkt)));
    return f;
}

struct Posten {
    QString name;
    QString menge;
    QString preis;
};

// Rows drawn by default and also the source of most expected texts, so both sides change together.
// The expectations with dotted leaders spell these rows out and have to be changed along with
// them.
const QList<Posten> POSTEN = {
    {"Rinderhack", "2,5 kg", "22,25"},
    {"Cheddar gerieben", "1 kg", "11,50"},
    {"Eier Bodenhaltung", "30 Stk", "8,70"},
};

// The rows as the reader is expected to give them: cells parted by one space whatever the gap on
// the page, rows by a newline, none at the end. The first row gives "Rinderhack 2,5 kg 22,25".
QString posten_zeilen(const QList<Posten>& posten = POSTEN) {
    QStringList zeilen;
    for (const Posten& p : posten)
        zeilen.append(p.name + QLatin1Char(' ') + p.menge + QLatin1Char(' ') + p.preis);
    return zeilen.join(QLatin1Char('\n'));
}

// Starts the text its own width left of `bis`, so that it ends there. The width comes from the
// painter's current font, which therefore has to be set before the call; y is the baseline.
void rechts(QPainter& maler, double bis, double y, const QString& text) {
    maler.drawText(QPointF(bis - QFontMetricsF(maler.font()).horizontalAdvance(text), y), text);
}

// A supplier heading, then a row per article: name at the margin, quantity in a column,
// price right-aligned at the right margin.
void rechnung(QPainter& maler, const QList<Posten>& posten = POSTEN, double punkt = 10,
              QColor farbe = Qt::black) {
    maler.setFont(schrift(punkt));
    maler.setPen(farbe);
    double y = 80;
    maler.drawText(QPointF(56, y), QStringLiteral("Frischdienst Nord GmbH"));
    // At size 10 the heading has its baseline at 80 and the rows at 110, 130 and 150, the same
    // places roh_rechnung uses counted from the bottom. At size 6 the rows follow at 98, 110 and
    // 122.
    y += 3 * punkt;
    for (const Posten& p : posten) {
        maler.drawText(QPointF(56, y), p.name);
        maler.drawText(QPointF(300, y), p.menge);
        rechts(maler, 540, y, p.preis);
        y += 2 * punkt;
    }
}

// Expected text for both rechnung and roh_rechnung, which put the same heading above the same
// rows.
QString rechnung_text(const QList<Posten>& posten = POSTEN) {
    return QStringLiteral("Frischdienst Nord GmbH\n") + posten_zeilen(posten);
}

// Each character by a drawText of its own, at its place on the line, in `folge` order
// (indices into the text; all of them in order when empty).
void einzeln(QPainter& maler, QPointF start, const QString& text, QList<int> folge = {}) {
    const QFontMetricsF m(maler.font());
    // All places are worked out in reading order before anything is drawn, so the order in `folge`
    // changes only the sequence in the file and not the look of the line. Each place is the sum of
    // the advances before it.
    std::vector<double> x;
    double lauf = start.x();
    for (const QChar c : text) {
        x.push_back(lauf);
        lauf += m.horizontalAdvance(c);
    }
    if (folge.isEmpty())
        for (int i = 0; i < text.size(); ++i)
            folge.append(i);
    // `folge` should name each index once: one left out leaves a hole in the line, one past the
    // end reads outside the text. For "22,25" the order 4, 0, 2, 1, 3 draws 5, 2, the comma, 2 and
    // 2.
    for (const int i : folge)
        maler.drawText(QPointF(x[size_t(i)], start.y()), QString(text[i]));
}

// The invoice as a picture of an A4 page. Scaling the painter lets rechnung keep its coordinates
// in points; at 2 pixels a point the picture is 1190 by 1684.
QImage rechnungsbild(double pixel_pro_punkt, const QList<Posten>& posten = POSTEN) {
    QImage bild(QSize(qRound(595 * pixel_pro_punkt), qRound(842 * pixel_pro_punkt)),
                QImage::Format_Grayscale8);
    // A new QImage has undefined contents, and without the white ground stray dark pixels could
    // pass for ink.
    bild.fill(Qt::white);
    QPainter maler(&bild);
    maler.scale(pixel_pro_punkt, pixel_pro_punkt);
    rechnung(maler, posten);
    return bild;
}

// ---------------------------------------------------------------------------------------
// Documents written object by object, for what QPainter does not make: one text object per
// run in a standard font, page rotation, invisible text, form XObjects, fonts without a
// Unicode map, encryption.

// A well-formed PDF of the given objects, numbered from 2 on behind the catalogue (1),
// whose page tree is object 2. `verschluesseln` may change each object's text before it is
// written (its number given), and `anhang` goes into the trailer.
QByteArray roh_pdf(const QList<QByteArray>& objekte,
                   const std::function<QByteArray(int, const QByteArray&)>& verschluesseln = {},
                   const QByteArray& anhang = {}) {
    QByteArray pdf("%PDF-1.4\n");
    QList<qsizetype> orte;
    // The catalogue is put in front as object 1 and points to object 2, so the first entry of
    // `objekte` has to be the page tree and entry n of the list gets the number n + 2.
    const QList<QByteArray> alle = QList<QByteArray>{"<</Type /Catalog /Pages 2 0 R>>"} + objekte;
    for (qsizetype i = 0; i < alle.size(); ++i) {
        // The offset is taken before the object is appended, since the cross-reference table gives
        // the byte at which "1 0 obj" begins. The first is 9, the length of the header line.
        orte.append(pdf.size());
        const int nummer = int(i + 1);
        pdf += QByteArray::number(nummer) + " 0 obj " +
               (verschluesseln ? verschluesseln(nummer, alle[i]) : alle[i]) + " endobj\n";
    }
    const qsizetype xref = pdf.size();
    // Object 0, the head of the free list, takes a line of its own, hence one entry more than
    // there are objects.
    pdf += "xref\n0 " + QByteArray::number(alle.size() + 1) + "\n0000000000 65535 f \n";
    // An entry has to be exactly 20 bytes, because readers jump to it by number: ten digits, a
    // space, five digits, a space, the letter, a space and the newline.
    for (const qsizetype ort : orte)
        pdf += QByteArray::number(ort).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer <</Size " + QByteArray::number(alle.size() + 1) + " /Root 1 0 R" + anhang +
           ">>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// /Length counts the content alone, without the newline before endstream. verschluesselt finds the
// content by the words "stream" and "endstream" as they are set here, so the two have to stay in
// step.
QByteArray strom(const QByteArray& inhalt, const QByteArray& eintraege = {}) {
    return "<<" + eintraege + " /Length " + QByteArray::number(inhalt.size()) + ">>\nstream\n" +
           inhalt + "\nendstream";
}

// Helvetica as every PDF reader has it, with the Windows encoding (Latin-1 for umlauts).
const QByteArray HELVETICA =
    "<</Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding>>";

// A PDF string of Latin-1 text.
QByteArray pdf_string(const QString& text) {
    QByteArray aus = "(";
    for (const char c : text.toLatin1()) {
        // A parenthesis on its own would end the string at the wrong place, and a backslash would
        // start an escape, so each gets a backslash in front.
        if (c == '(' || c == ')' || c == '\\')
            aus += '\\';
        aus += c;
    }
    return aus + ")";
}

// One complete text object. BT resets the text position, so x and y are the baseline start in the
// current coordinates and not relative to the text before. `vorher` takes operators that have to
// act before the text is shown, such as "3 Tr" for invisible text.
QByteArray tj(double x, double y, const QString& text, double punkt = 10,
              const QByteArray& vorher = {}) {
    return "BT " + vorher + " /F1 " + QByteArray::number(punkt) + " Tf " + QByteArray::number(x) +
           " " + QByteArray::number(y) + " Td " + pdf_string(text) + " Tj ET\n";
}

// Helvetica's advance of a price: 556 thousandths of an em a digit, 278 a comma.
double helvetica_breite(const QString& preis, double punkt) {
    // "22,25" has four digits and a comma: 4 * 556 + 278 = 2502, so 25.02 points at size 10.
    // Whatever is not a digit counts as a comma, so this fits prices only.
    double tausendstel = 0;
    for (const QChar c : preis)
        tausendstel += c.isDigit() ? 556 : 278;
    return tausendstel * punkt / 1000;
}

// The invoice rows as a producer writes them that draws one text object per cell: in PDF
// space, y up from the bottom of an A4 page. `preis_zuerst` writes each price before its
// name, as some table writers do.
QByteArray roh_rechnung(const QList<Posten>& posten = POSTEN, bool preis_zuerst = false,
                        const QByteArray& vorher = {}) {
    // 762 is 842 - 80, the heading's baseline in rechnung seen from the bottom; the rows begin at
    // 842 - 110 = 732 in the same way.
    QByteArray inhalt = tj(56, 762, QStringLiteral("Frischdienst Nord GmbH"), 10, vorher);
    double y = 732;
    for (const Posten& p : posten) {
        const QByteArray preis = tj(540 - helvetica_breite(p.preis, 10), y, p.preis, 10, vorher);
        // Only the order within the stream changes; the price stands at the same place either way,
        // so the expected text stays the same.
        if (preis_zuerst)
            inhalt += preis;
        inhalt += tj(56, y, p.name, 10, vorher) + tj(300, y, p.menge, 10, vorher);
        if (!preis_zuerst)
            inhalt += preis;
        // Down the page means a smaller y here: 732, 712, 692.
        y -= 20;
    }
    return inhalt;
}

struct Rohseite {
    // Not explicit and with defaults, so that tests can write a page as a braced list of one to
    // three values.
    Rohseite(QByteArray inhalt, QByteArray eintraege = {}, QByteArray mediabox = "[0 0 595 842]")
        : inhalt(std::move(inhalt))
        , eintraege(std::move(eintraege))
        , mediabox(std::move(mediabox)) {}
    QByteArray inhalt;
    QByteArray eintraege; // further entries of the page dictionary, e.g. "/Rotate 90"
    // Landscape pages swap the two sizes here; /Rotate turns the page only when it is shown and
    // leaves this box alone.
    QByteArray mediabox;
};

// Pages with Helvetica as /F1 and, when given, an image as /Im1 and a form as /X1.
// Objects: 2 pages, 3 font, 4 image, 5 form, then page and content pairs, then `zusatz`.
// `verschluesseln` and `anhang` as for roh_pdf.
struct Rohdokument {
    QList<Rohseite> seiten;
    QImage bild;
    QByteArray form;
    // The first of these gets the number 6 + 2 * pages, on which verschluesselt relies for its
    // reference.
    QList<QByteArray> zusatz;
    std::function<QByteArray(int, const QByteArray&)> verschluesseln;
    QByteArray anhang;
};

QByteArray roh_pdf_aus(const Rohdokument& d) {
    QList<QByteArray> objekte;
    QByteArray kinder;
    // Page i is object 6 + 2i and its content 7 + 2i, so two pages are 6 and 8 with contents 7 and
    // 9. The loop further down has to append in just this order.
    for (qsizetype i = 0; i < d.seiten.size(); ++i)
        kinder += QByteArray::number(6 + 2 * i) + " 0 R ";
    objekte.append("<</Type /Pages /Kids [" + kinder + "] /Count " +
                   QByteArray::number(d.seiten.size()) + ">>");
    objekte.append(HELVETICA);
    // An empty dictionary holds the place of a missing image, and likewise of a missing form, so
    // that the pages start at object 6 in every document.
    if (d.bild.isNull()) {
        objekte.append("<<>>");
    } else {
        const QImage grau = d.bild.convertToFormat(QImage::Format_Grayscale8);
        QByteArray roh;
        // Line by line and only width() bytes of each, because QImage pads lines to a multiple of
        // four: a line of 1190 pixels takes 1192 bytes in memory, while the PDF wants the pixels
        // without gaps.
        for (int y = 0; y < grau.height(); ++y)
            roh.append(reinterpret_cast<const char*>(grau.constScanLine(y)), grau.width());
        // qCompress puts the length in front of a zlib stream.
        objekte.append(
            strom(qCompress(roh).mid(4), " /Type /XObject /Subtype /Image /Width " +
                                             QByteArray::number(grau.width()) + " /Height " +
                                             QByteArray::number(grau.height()) +
                                             " /ColorSpace /DeviceGray /BitsPerComponent 8"
                                             " /Filter /FlateDecode"));
    }
    // The form carries its own resources, as its text names /F1 too. Its box is the whole A4 page,
    // and what lies outside the box is clipped.
    objekte.append(d.form.isEmpty()
                       ? QByteArray("<<>>")
                       : strom(d.form, " /Type /XObject /Subtype /Form /BBox [0 0 595 842]"
                                       " /Resources <</Font <</F1 3 0 R>>>>"));
    QByteArray ressourcen = "/Resources <</Font <</F1 3 0 R>> /XObject <<";
    // Only what exists is entered, so no page offers a placeholder dictionary as an image or form.
    if (!d.bild.isNull())
        ressourcen += " /Im1 4 0 R";
    if (!d.form.isEmpty())
        ressourcen += " /X1 5 0 R";
    ressourcen += ">>>>";
    for (qsizetype i = 0; i < d.seiten.size(); ++i) {
        objekte.append("<</Type /Page /Parent 2 0 R /MediaBox " + d.seiten[i].mediabox + " " +
                       d.seiten[i].eintraege + " " + ressourcen + " /Contents " +
                       QByteArray::number(7 + 2 * i) + " 0 R>>");
        objekte.append(strom(d.seiten[i].inhalt));
    }
    return roh_pdf(objekte + d.zusatz, d.verschluesseln, d.anhang);
}

QByteArray roh_dokument(const QList<Rohseite>& seiten, const QImage& bild = {},
                        const QByteArray& form = {}) {
    return roh_pdf_aus(Rohdokument{seiten, bild, form, {}, {}, {}});
}

// The picture of the invoice rows laid over the whole page, as a scanner puts it.
QByteArray bild_ganzseitig() {
    // An image fills the unit square, and the matrix stretches it to 595 by 842. q and Q keep that
    // matrix from the text that follows, which would otherwise be stretched as well.
    return "q 595 0 0 842 0 0 cm /Im1 Do Q\n";
}

// RC4, the cipher of the PDF standard security handler's revision 2.
QByteArray rc4(const QByteArray& schluessel, const QByteArray& daten) {
    // Encrypts and decrypts alike, since the key stream is only XORed on. The result is as long as
    // the input. The key must not be empty, as its length is a divisor below.
    std::array<quint8, 256> s{};
    for (int i = 0; i < 256; ++i)
        s[size_t(i)] = quint8(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[size_t(i)] + quint8(schluessel[i % schluessel.size()])) & 0xff;
        std::swap(s[size_t(i)], s[size_t(j)]);
    }
    QByteArray aus(daten.size(), Qt::Uninitialized);
    // The casts to quint8 keep bytes above 127 from being taken as negative where char is signed.
    for (qsizetype k = 0, i = 0, j = 0; k < daten.size(); ++k) {
        i = (i + 1) & 0xff;
        j = (j + s[size_t(i)]) & 0xff;
        std::swap(s[size_t(i)], s[size_t(j)]);
        aus[k] = char(quint8(daten[k]) ^ s[(s[size_t(i)] + s[size_t(j)]) & 0xff]);
    }
    return aus;
}

QByteArray md5(const QByteArray& daten) {
    return QCryptographicHash::hash(daten, QCryptographicHash::Md5);
}

// `seiten` encrypted with 40-bit RC4 under an empty user password and an owner password,
// as a supplier's system does to forbid changes and copying: opens without asking. The
// copying bit is not PDFium's to enforce, and reading one's own invoice for its prices is
// what it is for.
QByteArray verschluesselt(const QList<Rohseite>& seiten) {
    // The padding that fills a password up to 32 bytes: "Inhaber" takes 7 of them and the first 25
    // bytes from here the rest. For the user password the padding stands alone.
    const QByteArray polster =
        QByteArray::fromHex("28BF4E5E4E758A4164004E56FFFA01082E2E00B6D0683E802F0CA9FE6453697A");
    // The document's identifier goes into the key and also into /ID in the trailer. A reader works
    // out the key from the trailer, so both have to use the same value.
    const QByteArray kennung = md5("zelvo");
    // The owner entry is the padded user password encrypted under a key from the owner password; 5
    // bytes are the 40 bits of this revision.
    const QByteArray eigentuemer =
        rc4(md5((QByteArray("Inhaber") + polster).left(32)).left(5), polster);
    const qint32 rechte = -60; // printing only
    // The permissions as four bytes, lowest first: -60 is FFFFFFC4 in hex and gives C4, FF, FF,
    // FF. The key needs this form, while the dictionary has the signed number.
    QByteArray p(4, 0);
    for (int i = 0; i < 4; ++i)
        p[i] = char((quint32(rechte) >> (8 * i)) & 0xff);
    // The reader repeats this from the file's own entries, so the order of the parts and each of
    // their values have to match what is written into the dictionary and the trailer.
    const QByteArray schluessel = md5(polster + eigentuemer + p + kennung).left(5);
    // Pages and contents take the numbers 6 to 5 + 2n, so the first additional object is 6 + 2n,
    // with one page 8. The trailer refers to it by this number.
    const int nummer_verschluesselung = 6 + 2 * int(seiten.size());
    Rohdokument d{seiten, {}, {}, {}, {}, {}};
    // The /U entry is the padding under the file key; a reader that arrives at the same bytes
    // knows that its key is right and opens the document.
    d.zusatz.append("<</Filter /Standard /V 1 /R 2 /O <" + eigentuemer.toHex() + "> /U <" +
                    rc4(schluessel, polster).toHex() + "> /P " + QByteArray::number(rechte) + ">>");
    // Only streams carry strings here; the encryption dictionary itself stays plain.
    d.verschluesseln = [=](int nummer, const QByteArray& text) -> QByteArray {
        // Objects without a stream, the encryption dictionary among them, go out unchanged; a
        // reader needs that one before it has a key.
        const qsizetype anfang = text.indexOf("stream\n");
        if (anfang < 0)
            return text;
        const qsizetype inhalt = anfang + 7;
        const qsizetype ende = text.lastIndexOf("\nendstream");
        // Each object has its own key: the 5 bytes of the file key, three bytes of the object
        // number, lowest first, and two for the generation, which is 0 for every object roh_pdf
        // writes. That makes 10 bytes, and as many are kept of the hash.
        QByteArray objekt = schluessel;
        objekt += char(nummer & 0xff);
        objekt += char((nummer >> 8) & 0xff);
        objekt += char((nummer >> 16) & 0xff);
        objekt += QByteArray(2, 0);
        // RC4 keeps the length, so the /Length already written in the dictionary still holds.
        return text.left(inhalt) + rc4(md5(objekt).left(10), text.mid(inhalt, ende - inhalt)) +
               text.mid(ende);
    };
    d.anhang = " /Encrypt " + QByteArray::number(nummer_verschluesselung) + " 0 R /ID [<" +
               kennung.toHex() + "> <" + kennung.toHex() + ">]";
    return roh_pdf_aus(d);
}

// Gives the message of an OcrFehler, or a mark that matches no expected message when nothing is
// thrown. Other exceptions are not caught and make the test fail.
template <typename F> QString meldung_von(F&& aufruf) {
    try {
        aufruf();
    } catch (const OcrFehler& fehler) {
        return QString::fromUtf8(fehler.what());
    }
    return QStringLiteral("<kein Fehler>");
}

// Searches the system's temp directory, not the test's own folder; cleanup expects to find nothing
// there under this prefix.
QStringList reste_im_tmp() {
    return QDir(QDir::tempPath()).entryList({QStringLiteral("zelvo-pdf-*")}, QDir::AllEntries);
}

} // namespace

class TestPdfTextlage : public QObject {
    Q_OBJECT

    std::unique_ptr<Halbattrappe> plattform;
    // Built from *plattform, hence made after it in init and released before it in cleanup.
    std::unique_ptr<PlattformErsatz> ersatz;
    std::unique_ptr<QTemporaryDir> dir;

    // Writes the bytes to the test's folder and returns the path; the file is closed on return, so
    // a reader sees all of it. A failure ends the run with qFatal, as QVERIFY cannot be used in a
    // function that returns a value. A second file in one test needs its own name, or it replaces
    // the first.
    QString ablegen(const QByteArray& pdf, const QString& name = QStringLiteral("beleg.pdf")) {
        const QString pfad = dir->filePath(name);
        QFile datei(pfad);
        if (!datei.open(QIODevice::WriteOnly) || datei.write(pdf) != pdf.size())
            qFatal("%s lässt sich nicht schreiben", qPrintable(pfad));
        return pfad;
    }

private slots:
    void init();
    void cleanup();

    void zeilen_aus_der_textlage_data();
    void zeilen_aus_der_textlage();
    void seite_ohne_brauchbaren_text_zur_erkennung_data();
    void seite_ohne_brauchbaren_text_zur_erkennung();
    void gemischtes_dokument_in_seitenfolge();
    void ohne_engine_data();
    void ohne_engine();
    void nur_zehn_seiten_gelesen_alle_gezaehlt();
    void fehler_wie_bisher_data();
    void fehler_wie_bisher();
    void pdfium_nie_in_zwei_threads();
};

// Qt Test calls this before every row of a data table too, so the counters start at zero and the
// folder is empty for each row.
void TestPdfTextlage::init() {
    plattform = std::make_unique<Halbattrappe>();
    ersatz = std::make_unique<PlattformErsatz>(*plattform);
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
}

void TestPdfTextlage::cleanup() {
    ersatz.reset();
    plattform.reset();
    dir.reset();
    // Checked last, when double and folder are gone, so that a file still in use by them is not
    // reported.
    QCOMPARE(reste_im_tmp(), QStringList());
}

// Each row is a one-page PDF with all the text expected from it. The page has to be answered from
// its text layer alone, so what is to stay out is simply missing from the expected text.
void TestPdfTextlage::zeilen_aus_der_textlage_data() {
    QTest::addColumn<QByteArray>("pdf");
    QTest::addColumn<QString>("zeilen");

    QTest::addRow("columns with prices at the right margin")
        << qt_pdf([](QPainter& m, QPdfWriter&) { rechnung(m); }) << rechnung_text();
    QTest::addRow("every character drawn by itself") << qt_pdf([](QPainter& m, QPdfWriter&) {
        m.setFont(schrift());
        double y = 80;
        for (const Posten& p : POSTEN) {
            einzeln(m, QPointF(56, y), p.name);
            einzeln(m, QPointF(300, y), p.menge);
            einzeln(m, QPointF(500, y), p.preis);
            y += 20;
        }
    }) << posten_zeilen();
    // Each list names every index of its text once; in the first one the space at index 10 comes
    // last. Only sorting by place on the line gives back the words, as the order in the file
    // begins with the k of "Rinderhack".
    QTest::addRow("characters drawn out of order") << qt_pdf([](QPainter& m, QPdfWriter&) {
        m.setFont(schrift());
        einzeln(m, QPointF(56, 80), QStringLiteral("Rinderhack 2,5 kg"),
                {9, 3, 0, 14, 6, 1, 12, 4, 16, 2, 8, 15, 5, 11, 7, 13, 10});
        einzeln(m, QPointF(500, 80), QStringLiteral("22,25"), {4, 0, 2, 1, 3});
        einzeln(m, QPointF(56, 100), QStringLiteral("Cheddar 1 kg"),
                {7, 2, 11, 0, 5, 9, 1, 8, 3, 10, 4, 6});
        einzeln(m, QPointF(500, 100), QStringLiteral("11,50"), {2, 4, 0, 3, 1});
    }) << QStringLiteral("Rinderhack 2,5 kg 22,25\nCheddar 1 kg 11,50");
    {
        // A font may set ff, fi or fl as a single glyph; the expected text has the separate
        // letters again.
        const QList<Posten> ligaturen = {{"Kartoffeln festkochend", "5 kg", "4,75"},
                                         {"Pfifferlinge", "1 kg", "18,90"},
                                         {"Geflügel Affinage", "2 kg", "17,80"}};
        QTest::addRow("words with ff, fi and fl ligatures")
            << qt_pdf([=](QPainter& m, QPdfWriter&) { rechnung(m, ligaturen); })
            << rechnung_text(ligaturen);
    }
    QTest::addRow("small print") << qt_pdf([](QPainter& m, QPdfWriter&) { rechnung(m, POSTEN, 6); })
                                 << rechnung_text();
    QTest::addRow("dotted leaders between name and price")
        << qt_pdf([](QPainter& m, QPdfWriter&) {
               m.setFont(schrift());
               double y = 80;
               for (const Posten& p : POSTEN) {
                   m.drawText(QPointF(56, y), p.name + QLatin1Char(' ') + p.menge);
                   m.drawText(QPointF(260, y), QStringLiteral(". . . . . . . . . . . ."));
                   rechts(m, 540, y, p.preis);
                   y += 20;
               }
           })
        << QStringLiteral("Rinderhack 2,5 kg . . . . . . . . . . . . 22,25\n"
                          "Cheddar gerieben 1 kg . . . . . . . . . . . . 11,50\n"
                          "Eier Bodenhaltung 30 Stk . . . . . . . . . . . . 8,70");
    {
        // Each cell drawn by itself, the leader in a column of its own, as a layout engine
        // sets it: ten dots on a row of some twenty letters and digits.
        const auto punktlinien_spalten = [](const QString& familie) {
            // Differs from the row before in that name and quantity are separate pieces too, so
            // every gap between cells has to be found from positions. Both fonts are expected to
            // give the same text.
            return qt_pdf([familie](QPainter& m, QPdfWriter&) {
                QFont f(familie);
                f.setPixelSize(10);
                m.setFont(f);
                double y = 80;
                for (const Posten& p : POSTEN) {
                    m.drawText(QPointF(56, y), p.name);
                    m.drawText(QPointF(260, y), p.menge);
                    m.drawText(QPointF(340, y), QStringLiteral(". . . . . . . . . ."));
                    rechts(m, 540, y, p.preis);
                    y += 20;
                }
            });
        };
        const QString zeilen = QStringLiteral("Rinderhack 2,5 kg . . . . . . . . . . 22,25\n"
                                              "Cheddar gerieben 1 kg . . . . . . . . . . 11,50\n"
                                              "Eier Bodenhaltung 30 Stk . . . . . . . . . . 8,70");
        QTest::addRow("dotted leader in a column, proportional type")
            << punktlinien_spalten(QStringLiteral("DejaVu Serif")) << zeilen;
        // Here a dot is as wide as a letter, so the leader takes up more of the row than in
        // proportional type.
        QTest::addRow("dotted leader in a column, monospaced type")
            << punktlinien_spalten(QStringLiteral("DejaVu Sans Mono")) << zeilen;
    }
    QTest::addRow("ruled table with white headings on a dark bar")
        << qt_pdf([](QPainter& m, QPdfWriter&) {
               // The counterpart to the white text on white below: the headings are white too, but
               // the bar from 60 to 76 lies behind their baseline at 72, so they can be seen and
               // have to be read.
               m.fillRect(QRectF(50, 60, 495, 16), Qt::black);
               m.setFont(schrift());
               m.setPen(Qt::white);
               m.drawText(QPointF(56, 72), QStringLiteral("Artikel"));
               m.drawText(QPointF(300, 72), QStringLiteral("Menge"));
               rechts(m, 540, 72, QStringLiteral("Betrag"));
               m.setPen(QPen(Qt::black, 0.8));
               double y = 92;
               for (const Posten& p : POSTEN) {
                   m.drawText(QPointF(56, y), p.name);
                   m.drawText(QPointF(300, y), p.menge);
                   rechts(m, 540, y, p.preis);
                   m.drawLine(QPointF(50, y + 5), QPointF(545, y + 5));
                   y += 20;
               }
               // After the loop y is 152, so the upright lines end at 137, where the last
               // horizontal one was drawn (132 + 5). The rules lie close to the cells and must not
               // show in the text.
               for (const double x : {50.0, 290.0, 420.0, 545.0})
                   m.drawLine(QPointF(x, 60), QPointF(x, y - 15));
           })
        << QStringLiteral("Artikel Menge Betrag\n") + posten_zeilen();
    QTest::addRow("a note up the margin stays out of the rows")
        << qt_pdf([](QPainter& m, QPdfWriter&) {
               rechnung(m);
               m.save();
               // Turned by -90 degrees the note runs upward from y 200 beside the rows, so its
               // letters share heights with them without belonging to any.
               m.translate(30, 200);
               m.rotate(-90);
               m.setFont(schrift(7));
               m.drawText(QPointF(0, 0), QStringLiteral("Sitz der Gesellschaft Hamburg HRB 4711"));
               m.restore();
           })
        << rechnung_text();
    QTest::addRow("white text on white stays out") << qt_pdf([](QPainter& m, QPdfWriter&) {
        rechnung(m);
        // Set between the heading at 80 and the first row at 110, so it would appear as a line of
        // its own if colour were ignored.
        m.setPen(Qt::white);
        m.drawText(QPointF(56, 90), QStringLiteral("Versteckt 99,99"));
    }) << rechnung_text();
    QTest::addRow("whole invoice turned a quarter on the page")
        << qt_pdf(
               [](QPainter& m, QPdfWriter&) {
                   // Shift and turn take a point (x, y) to (842 - y, x): the heading goes from
                   // (56, 80) to (762, 56). Each row then runs down the landscape page and has to
                   // be read along its writing direction.
                   m.translate(842, 0);
                   m.rotate(90);
                   rechnung(m);
               },
               QSizeF(842, 595))
        << rechnung_text();

    QTest::addRow("one text object per cell, standard font")
        << roh_dokument({{roh_rechnung()}}) << rechnung_text();
    // Taken in stream order the first row would read "22,25 Rinderhack 2,5 kg".
    QTest::addRow("prices written before their names")
        << roh_dokument({{roh_rechnung(POSTEN, true)}}) << rechnung_text();
    // Offsets are thousandths of the font size, and negative ones widen the gap. At size 10, -30
    // is 0.3 points and stays within the word, -250 is 2.5 points and parts words, -35000 is 350
    // points and leads to the price column. No string holds a space, so every space expected comes
    // from a gap.
    QTest::addRow("words spread by offsets within one text object")
        << roh_dokument({{"BT /F1 10 Tf 56 762 Td [(Rinder) -30 (hack) -250 (2,5) -250 (kg) "
                          "-35000 (22,25)] TJ ET\n"}})
        << QStringLiteral("Rinderhack 2,5 kg 22,25");
    // The matrix takes (x, y) to (842 - y, x), so the heading's start (56, 762) goes to (80, 56);
    // the quarter turn clockwise on display brings it back to (56, 762).
    QTest::addRow("page turned by /Rotate 90, content turned upright")
        << roh_dokument(
               {{"q 0 1 -1 0 842 0 cm\n" + roh_rechnung() + "Q\n", "/Rotate 90", "[0 0 842 595]"}})
        << rechnung_text();
    // Here nothing makes up for the turn, so the rows stand sideways on the page as shown; the
    // text expected is the same.
    QTest::addRow("page turned by /Rotate 90, content as it was")
        << roh_dokument({{roh_rechnung(), "/Rotate 90"}}) << rechnung_text();
    QTest::addRow("page turned by /Rotate 180, content upside down")
        << roh_dokument({{"q -1 0 0 -1 595 842 cm\n" + roh_rechnung() + "Q\n", "/Rotate 180"}})
        << rechnung_text();
    // The turn the other way: (56, 762) goes to (762, 539), and showing the page at 270 degrees
    // puts it upright again.
    QTest::addRow("page turned by /Rotate 270, content turned upright")
        << roh_dokument(
               {{"q 0 -1 1 0 0 595 cm\n" + roh_rechnung() + "Q\n", "/Rotate 270", "[0 0 842 595]"}})
        << rechnung_text();
    // The page's own stream shows no text, it only calls the form, moved down by 100 points; the
    // heading lands at 662.
    QTest::addRow("rows inside a form XObject")
        << roh_dokument({{"q 1 0 0 1 0 -100 cm /X1 Do Q\n"}}, {}, roh_rechnung())
        << rechnung_text();
    // One text is far outside in both directions, the other only to the right: x is 900 on a page
    // 595 wide, while its height of 400 is on the page.
    QTest::addRow("text far off the page stays out")
        << roh_dokument({{roh_rechnung() + tj(-4000, 6000, QStringLiteral("Weit weg 1,11")) +
                          tj(900, 400, QStringLiteral("Daneben 2,22"))}})
        << rechnung_text();
    // Invisible text over a scan counts, unlike white text on white, because it repeats what the
    // picture shows. The stamp in the other data table is the opposite case.
    QTest::addRow("scan under an invisible recognised text layer")
        << roh_dokument({{bild_ganzseitig() + roh_rechnung(POSTEN, false, "3 Tr")}},
                        rechnungsbild(2))
        << rechnung_text();
    QTest::addRow("encrypted, opens without a password")
        << verschluesselt({{roh_rechnung()}}) << rechnung_text();
}

void TestPdfTextlage::zeilen_aus_der_textlage() {
    QFETCH(QByteArray, pdf);
    QFETCH(QString, zeilen);
    const Dokumenttext dokument = lies_dokument(ablegen(pdf));
    QCOMPARE(dokument.seiten_gesamt, 1);
    // A failed QCOMPARE leaves the function, so seiten[0] below is reached only when there is an
    // entry.
    QCOMPARE(dokument.seiten.size(), size_t(1));
    QCOMPARE(dokument.seiten[0].text, zeilen);
    QVERIFY(dokument.seiten[0].aus_textlage);
    QCOMPARE(plattform->erkannt.load(), 0);
}

void TestPdfTextlage::seite_ohne_brauchbaren_text_zur_erkennung_data() {
    QTest::addColumn<QByteArray>("pdf");
    QTest::addColumn<QString>("erkannt"); // white when nothing is to be seen

    QTest::addRow("only a picture") << qt_pdf([](QPainter& m, QPdfWriter&) {
        m.drawImage(QRectF(0, 0, 595, 842), rechnungsbild(2));
    }) << ERKANNT;
    // There is a text layer, but only dashes and dots in it, so the page is expected to go to the
    // engine.
    QTest::addRow("no letter or digit in its text") << qt_pdf([](QPainter& m, QPdfWriter&) {
        m.setFont(schrift());
        m.drawText(QPointF(56, 80), QStringLiteral("–––––––––– . . . . . ----"));
    }) << ERKANNT;
    // The rendered page is white, so the engine is asked and finds nothing.
    QTest::addRow("its only text far off the page")
        << roh_dokument({{tj(-4000, 6000, QStringLiteral("Weit weg 1,11"))}}) << QString();
    QTest::addRow("its only text in white") << qt_pdf([](QPainter& m, QPdfWriter&) {
        rechnung(m, POSTEN, 10, Qt::white);
        m.setPen(Qt::black);
        // The black frame is what gives the double some ink. With the white text alone the page
        // would render blank and no result could be expected.
        m.drawRect(QRectF(50, 50, 495, 100));
    }) << ERKANNT;
    // Glyph numbers 1 to 14 of a subset font and no ToUnicode map: PDFium can only hand
    // out the numbers, as control characters.
    QTest::addRow("font without a Unicode map")
        << roh_pdf({"<</Type /Pages /Kids [3 0 R] /Count 1>>",
                    "<</Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources <</Font "
                    "<</F1 5 0 R>>>> /Contents 4 0 R>>",
                    strom("BT /F1 12 Tf 56 760 Td <0001000200030004000500060007000800090"
                          "00A000B000C000D000E> Tj ET"),
                    "<</Type /Font /Subtype /Type0 /BaseFont /AAAAAA+Frutiger /Encoding "
                    "/Identity-H /DescendantFonts [6 0 R]>>",
                    "<</Type /Font /Subtype /CIDFontType2 /BaseFont /AAAAAA+Frutiger "
                    "/CIDSystemInfo <</Registry (Adobe) /Ordering (Identity) /Supplement 0>> "
                    "/FontDescriptor 7 0 R /DW 600>>",
                    "<</Type /FontDescriptor /FontName /AAAAAA+Frutiger /Flags 32 /FontBBox [0 "
                    "-200 1000 900] /ItalicAngle 0 /Ascent 900 /Descent -200 /CapHeight 700 "
                    "/StemV 80>>"})
        << ERKANNT;
    // The stamp is readable text, but the rows exist only in the picture; taking the text layer as
    // the whole page would lose the invoice.
    QTest::addRow("scan with a stamp set as text")
        << roh_dokument(
               {{bild_ganzseitig() + tj(380, 810, QStringLiteral("Eingegangen 12.03.2024"))}},
               rechnungsbild(2))
        << ERKANNT;
}

void TestPdfTextlage::seite_ohne_brauchbaren_text_zur_erkennung() {
    QFETCH(QByteArray, pdf);
    QFETCH(QString, erkannt);
    const Dokumenttext dokument = lies_dokument(ablegen(pdf));
    // Exactly one call: the page is handed over, and not a second time when the first attempt
    // gives nothing.
    QCOMPARE(plattform->erkannt.load(), 1);
    QCOMPARE(dokument.seiten_gesamt, 1);
    // A page without any recognised text gets no entry in seiten, while seiten_gesamt still counts
    // it.
    if (erkannt.isEmpty()) {
        QCOMPARE(dokument.seiten.size(), size_t(0));
        return;
    }
    QCOMPARE(dokument.seiten.size(), size_t(1));
    QCOMPARE(dokument.seiten[0].text, erkannt);
    QVERIFY(!dokument.seiten[0].aus_textlage);
}

void TestPdfTextlage::gemischtes_dokument_in_seitenfolge() {
    const QList<Posten> zweite = {{"Tomaten", "3 kg", "7,47"}};
    const QString pfad = ablegen(qt_pdf([&](QPainter& m, QPdfWriter& pdf) {
        rechnung(m);
        pdf.newPage();
        m.drawImage(QRectF(0, 0, 595, 842), rechnungsbild(2));
        pdf.newPage(); // blank
        pdf.newPage();
        rechnung(m, zweite);
    }));
    const Dokumenttext dokument = lies_dokument(pfad);
    QCOMPARE(dokument.seiten_gesamt, 4);
    // The blank third page has no entry, so index 2 below is the fourth page of the document.
    QCOMPARE(dokument.seiten.size(), size_t(3));
    QCOMPARE(dokument.seiten[0].text, rechnung_text());
    QVERIFY(dokument.seiten[0].aus_textlage);
    QCOMPARE(dokument.seiten[1].text, ERKANNT);
    QVERIFY(!dokument.seiten[1].aus_textlage);
    QCOMPARE(dokument.seiten[2].text, rechnung_text(zweite));
    QVERIFY(dokument.seiten[2].aus_textlage);
    // The picture and the blank page went to the engine; the blank one gave nothing.
    QCOMPARE(plattform->erkannt.load(), 2);
    // Has to come after the check of the counter, as lies_text reads the document again and would
    // raise it. Pages are joined with an empty line, and the blank one leaves no extra gap.
    QCOMPARE(lies_text(pfad), rechnung_text() + "\n\n" + ERKANNT + "\n\n" + rechnung_text(zweite));
}

void TestPdfTextlage::ohne_engine_data() {
    QTest::addColumn<QString>("art");
    QTest::addColumn<QString>("meldung");
    QTest::addRow("pdf with text on every page") << "text"
                                                 << "";
    // The expected message is taken from the program itself, so its wording is not tied down here.
    QTest::addRow("pdf with a picture page") << "gemischt" << ocr_nicht_verfuegbar();
    QTest::addRow("photo") << "bild" << ocr_nicht_verfuegbar();
}

void TestPdfTextlage::ohne_engine() {
    QFETCH(QString, art);
    QFETCH(QString, meldung);
    plattform->engine = false;
    QVERIFY(!ocr_verfuegbar());
    QString pfad;
    if (art == QStringLiteral("bild")) {
        pfad = dir->filePath(QStringLiteral("foto.png"));
        QVERIFY(rechnungsbild(1).save(pfad));
    } else {
        pfad = ablegen(qt_pdf([&](QPainter& m, QPdfWriter& pdf) {
            rechnung(m);
            pdf.newPage();
            // The first page has text in either case; only the second decides. One page that needs
            // the engine is enough for the whole document to be refused, rather than returned in
            // part.
            if (art == QStringLiteral("gemischt"))
                m.drawImage(QRectF(0, 0, 595, 842), rechnungsbild(1));
            else
                rechnung(m);
        }));
    }
    if (meldung.isEmpty()) {
        const Dokumenttext dokument = lies_dokument(pfad);
        QCOMPARE(dokument.seiten.size(), size_t(2));
        QCOMPARE(lies_text(pfad), rechnung_text() + "\n\n" + rechnung_text());
    } else {
        QCOMPARE(meldung_von([&] { lies_dokument(pfad); }), meldung);
        QCOMPARE(meldung_von([&] { lies_text(pfad); }), meldung);
    }
    // Holds for the refused cases too: the error comes without an attempt to recognise anything.
    QCOMPARE(plattform->erkannt.load(), 0);
}

void TestPdfTextlage::nur_zehn_seiten_gelesen_alle_gezaehlt() {
    const QString pfad = ablegen(qt_pdf([](QPainter& m, QPdfWriter& pdf) {
        for (int i = 0; i < 12; ++i) {
            if (i > 0)
                pdf.newPage();
            // The page number is in the article's name, so the last entry shows which pages were
            // kept: "Seite 10" at the back of ten entries means the first ten, in order.
            rechnung(m, {{QStringLiteral("Seite %1").arg(i + 1), "1 kg", "1,00"}});
        }
    }));
    const Dokumenttext dokument = lies_dokument(pfad);
    QCOMPARE(dokument.seiten_gesamt, 12);
    QCOMPARE(dokument.seiten.size(), size_t(10));
    QVERIFY(dokument.seiten.back().text.contains(QStringLiteral("Seite 10 1 kg 1,00")));
}

void TestPdfTextlage::fehler_wie_bisher_data() {
    QTest::addColumn<QByteArray>("inhalt");
    QTest::addColumn<QString>("meldung");
    QTest::addRow("damaged") << QByteArray("%PDF-1.7\n\x01\x02 nichts")
                             << "ist keine lesbare PDF-Datei (beschädigt oder kein PDF).";
    // The word is only a mark; fehler_wie_bisher replaces it with the path of a stored file
    // instead of writing it out.
    QTest::addRow("password-protected")
        << QByteArray("kennwort") << "ist mit einem Kennwort geschützt.";
}

void TestPdfTextlage::fehler_wie_bisher() {
    QFETCH(QByteArray, inhalt);
    QFETCH(QString, meldung);
    // ZELVO_TESTDATEN has to be a string literal defined by the build, since it is joined to the
    // file name at compile time.
    const QString pfad =
        inhalt == "kennwort" ? QStringLiteral(ZELVO_TESTDATEN "/kennwort.pdf") : ablegen(inhalt);
    const QString gemeldet = meldung_von([&] { lies_dokument(pfad); });
    // Only the end is compared, so the message may start with words of its own, and on failure the
    // full message is printed.
    QVERIFY2(gemeldet.endsWith(meldung), qPrintable(gemeldet));
}

void TestPdfTextlage::pdfium_nie_in_zwei_threads() {
    // Set before anything is opened, because a document is wrapped only at that moment.
    plattform->zaehlen = true;
    const QString a = ablegen(qt_pdf([](QPainter& m, QPdfWriter&) { rechnung(m); }), "a.pdf");
    const QString b =
        ablegen(roh_dokument({{roh_rechnung()}, {roh_rechnung(POSTEN, true)}}), "b.pdf");
    // launch::async forces real threads; without it the calls could wait until get() and run one
    // after the other, which would prove nothing. If a comparison below fails, the destructors of
    // the futures wait for both threads before a and b go away.
    auto erster = std::async(std::launch::async, [&] { return lies_text(a); });
    auto zweiter = std::async(std::launch::async, [&] { return lies_text(b); });
    QCOMPARE(erster.get(), rechnung_text());
    QCOMPARE(zweiter.get(), rechnung_text() + "\n\n" + rechnung_text());
    // Exactly 1 says two things: no two calls overlapped, and the wrapper was really in use, as it
    // would otherwise be 0.
    QCOMPARE(plattform->hoechstens.load(), 1);
}

// Supplies main with the application object that Qt's fonts need. The moc file is included after
// it because the class with Q_OBJECT is declared in a source file, not in a header.
QTEST_MAIN(TestPdfTextlage)
#include "test_pdf_textlage.moc"
