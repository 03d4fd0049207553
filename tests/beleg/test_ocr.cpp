/*
 * Checks how lies_text and lies_dokument turn pictures and PDFs into text, with a platform double
 * in place of engine and PDF library. init puts a fresh Attrappe behind PlattformErsatz; a test
 * sets page texts, text layers or a failing step on it, calls the library, then compares the
 * result and the log of steps. Attrappe, the AttrappenPdf it opens and the tests share that one
 * log, so the order of steps is part of what is tested. Page images carry a bar whose length tells
 * the page, which lets the double answer by page without recognising anything. The regrouping of
 * words into printed lines is tested directly, on hand-made boxes.
 */
#include "ocr.h"
#include "ocr_intern.h"
#include "ocr_plattform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QSet>
#include <QTest>
#include <map>

using namespace zelvo;

// QFETCH and addColumn pass values through QVariant, so the type has to be known to Qt's meta-type
// system. The macro specialises a global template and therefore stands outside any namespace.
Q_DECLARE_METATYPE(zelvo::Erkennungsergebnis)

namespace {

// Takes the height before the width, unlike WortBox itself: the rows depend on top edge and
// height, while the width can mostly stay at its default.
WortBox wort(const QString& text, float x, float y, float hoehe, float breite = 40) {
    return WortBox{x, y, breite, hoehe, text};
}

// One engine line per text line, words spaced out from left to right: what the regrouping
// turns back into exactly this text.
Erkennungsergebnis als_ergebnis(const QString& text) {
    Erkennungsergebnis ergebnis;
    // Splitting an empty string yields one empty string, which would become a line holding one
    // empty word. An image without text is to have no lines at all.
    if (text.isEmpty())
        return ergebnis;
    const QStringList zeilen = text.split(QLatin1Char('\n'));
    for (qsizetype z = 0; z < zeilen.size(); ++z) {
        std::vector<WortBox> zeile;
        // Empty parts are kept, so a leading or doubled blank becomes an empty word and comes back
        // as a blank when the words are joined: " Salz 0,89" gives "", "Salz" and "0,89".
        const QStringList woerter = zeilen[z].split(QLatin1Char(' '));
        // Lines lie 40 apart at a word height of 20. The joining tolerance for that height is 12,
        // so neighbouring lines cannot run together.
        for (qsizetype w = 0; w < woerter.size(); ++w)
            zeile.push_back(wort(woerter[w], float(10 + 100 * w), float(40 * z), 20));
        ergebnis.zeilen.push_back(zeile);
    }
    return ergebnis;
}

// Names of the entries in the temporary directory that match the pattern, files and directories
// alike. An empty list means that nothing was left behind.
QStringList reste_im_tmp() {
    return QDir(QDir::tempPath()).entryList({QStringLiteral("zelvo-pdf-*")}, QDir::AllEntries);
}

// One glyph of a page's text layer, as PDFium hands them out: its character, its box in
// points, and the piece it was drawn in (glyphs of a piece are drawn in one go). White
// space and line breaks have no box.
struct Glyphe {
    QChar zeichen;
    QRectF box;
    // -1 marks a character without a box. Such a character is neither drawn nor does it end the
    // piece around it.
    int stueck = -1;
    // False keeps the character and its box in the text layer but leaves it out of the rendered
    // page, like hidden text.
    bool sichtbar = true;
};
using Textlage = std::vector<Glyphe>;

// How a producer cuts its text into pieces: each glyph, each word, each cell (a word of
// setze's list, which may hold spaces) or each line in one go.
enum class Zerlegung { Glyphen, Woerter, Zellen, Zeilen };

// Text laid out in a grid of glyphs 5 points wide on a 6-point pitch and 8 high, a line
// every 14 points; each line a list of words with the column they start in, in the order
// the page draws them. Lines are separated by PDFium's line break.
Textlage setze(const QList<QList<std::pair<int, QString>>>& zeilen, Zerlegung zerlegung,
               bool sichtbar = true) {
    Textlage lage;
    // Counts up over the whole page and is not reset per line, so two pieces do not share a
    // number. Gaps in the numbering do no harm, as pdf_text only compares a number with the one
    // before.
    int stueck = 0;
    for (qsizetype z = 0; z < zeilen.size(); ++z) {
        if (z > 0) {
            lage.push_back({QLatin1Char('\r'), {}, -1});
            lage.push_back({QLatin1Char('\n'), {}, -1});
        }
        for (qsizetype w = 0; w < zeilen[z].size(); ++w) {
            if (w > 0)
                lage.push_back({QLatin1Char(' '), {}, -1});
            const auto& [spalte, wort] = zeilen[z][w];
            for (qsizetype i = 0; i < wort.size(); ++i) {
                // A blank inside a list entry still takes up its column, because i moves on. It
                // ends the piece when cutting by word, but not by cell: "2,5 kg" is two pieces as
                // Woerter and one as Zellen.
                if (wort[i] == QLatin1Char(' ')) {
                    lage.push_back({QLatin1Char(' '), {}, -1});
                    if (zerlegung == Zerlegung::Woerter)
                        ++stueck;
                    continue;
                }
                const QRectF box(10 + 6.0 * double(spalte + i), 20 + 14.0 * double(z), 5, 8);
                lage.push_back({wort[i], box, stueck, sichtbar});
                if (zerlegung == Zerlegung::Glyphen)
                    ++stueck;
            }
            // With Glyphen the number has already moved on after the last glyph, and with Zeilen
            // it must stay the same until the line ends.
            if (zerlegung == Zerlegung::Woerter || zerlegung == Zerlegung::Zellen)
                ++stueck;
        }
        if (zerlegung == Zerlegung::Zeilen)
            ++stueck;
    }
    return lage;
}

// One line per text line, words one after the other, as setze takes them.
QList<QList<std::pair<int, QString>>> zeilen_von(const QString& text) {
    QList<QList<std::pair<int, QString>>> zeilen;
    for (const QString& zeile : text.split(QLatin1Char('\n'))) {
        QList<std::pair<int, QString>> woerter;
        int spalte = 0;
        for (const QString& wort : zeile.split(QLatin1Char(' '))) {
            woerter.append({spalte, wort});
            spalte += int(wort.size()) + 1;
        }
        zeilen.append(woerter);
    }
    return zeilen;
}

// PDFium's answer for the characters [anfang, anfang + laenge) of a text layer: one box per
// piece met there, the pieces' boxes cut to the characters asked for.
PdfText pdf_text(const Textlage& lage, int anfang, int laenge) {
    PdfText text;
    // Starts at a number that no boxed glyph has, so the first of them opens a new box, even when
    // the range begins in the middle of a piece. That is how a box is cut to the characters asked
    // for.
    int stueck = -1;
    // A range reaching past the end of the layer is cut short there instead of failing.
    for (int i = anfang; i < std::min<int>(int(lage.size()), anfang + laenge); ++i) {
        const Glyphe& g = lage[size_t(i)];
        text.text += g.zeichen;
        // Characters without a box add to the text only. The running piece number stays as it is,
        // so a piece continues across a blank and "2,5 kg" drawn as one cell gives a single box.
        if (g.stueck < 0)
            continue;
        if (g.stueck != stueck)
            text.stuecke.push_back(g.box);
        else
            text.stuecke.back() |= g.box;
        stueck = g.stueck;
        text.umriss |= g.box;
    }
    return text;
}

// A PDF that renders each page as a transparent image with a black bar at its top left,
// 10 pixels and one more for each page before it, and the boxes of its visible text in
// black.
class AttrappenPdf final : public PlattformPdf {
public:
    AttrappenPdf(QStringList& protokoll, int seiten, QSizeF groesse, int kaputte_seite,
                 const std::map<int, Textlage>& textlagen)
        : protokoll(protokoll)
        , seiten(seiten)
        , groesse(groesse)
        , kaputte_seite(kaputte_seite)
        , textlagen(textlagen) {}
    // Logging in the destructor shows when the document is let go, also when an exception unwinds
    // the caller. Tests use it to check that a PDF is closed before the first recognition and
    // after a failure.
    ~AttrappenPdf() override { protokoll.append(QStringLiteral("pdf zu")); }

    int seitenzahl() const override { return seiten; }
    QSizeF seitengroesse(int) const override { return groesse; }
    // Logs before it can fail, so a broken page still shows up as asked for. The index counts from
    // 0 and the message from 1: index 2 gives "Seite 3 kaputt".
    QImage seite_rendern(int index, QSize pixel) override {
        protokoll.append(QStringLiteral("rendern %1").arg(index));
        if (index == kaputte_seite)
            throw OcrFehler(QStringLiteral("Seite %1 kaputt").arg(index + 1));
        QImage bild(pixel, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined contents. Transparent instead of white, so that a caller who
        // forgets to lay the page on white is found out by seitenbilder_grau_auf_weiss.
        bild.fill(Qt::transparent);
        QPainter maler(&bild);
        // Painted before the scale is set, so its length is in pixels and is the same at any
        // resolution. Scaled along with the page it would no longer give the page number in
        // bildname.
        maler.fillRect(0, 0, 10 + index, 4, Qt::black);
        // From here on coordinates are in points. A page of 300 points rendered 750 pixels wide
        // gets a factor of 2.5.
        maler.scale(pixel.width() / groesse.width(), pixel.height() / groesse.height());
        for (const Glyphe& g : lage(index))
            if (g.stueck >= 0 && g.sichtbar)
                maler.fillRect(g.box, Qt::black);
        return bild;
    }
    PdfText seitentext(int index) override {
        protokoll.append(QStringLiteral("text %1").arg(index));
        return pdf_text(lage(index), 0, int(lage(index).size()));
    }
    PdfText textabschnitt(int index, int anfang, int laenge) override {
        return pdf_text(lage(index), anfang, laenge);
    }

private:
    // Hands out a reference, so a page without an entry needs an empty layer that lives on after
    // the call. Looking it up with find leaves the map unchanged, which operator[] would not.
    const Textlage& lage(int index) const {
        static const Textlage keine;
        const auto gefunden = textlagen.find(index);
        return gefunden == textlagen.end() ? keine : gefunden->second;
    }

    QStringList& protokoll;
    int seiten;
    QSizeF groesse;
    int kaputte_seite;
    const std::map<int, Textlage>& textlagen;
};

// One type for file, stream, decoder and engine, so a single helper can make the result of each
// opening step, and the next step gets the path back by a cast. For an engine the path stays
// empty.
struct Handle final : PlattformDatei, PlattformStrom, PlattformDekodierer, PlattformEngine {
    QString pfad;
};

// What the double calls the image it is given: the file it was decoded from, else "seite N"
// for the page image of AttrappenPdf's page N, told by the length of its bar.
QString bildname(const QImage& bild) {
    const QString pfad = bild.text(QStringLiteral("pfad"));
    if (!pfad.isEmpty())
        return QFileInfo(pfad).fileName();
    // Counts the dark pixels of the top row: 11 of them mean "seite 1". The page must already lie
    // on white, since a transparent pixel has grey value 0 and would count as part of the bar.
    int balken = 0;
    while (balken < bild.width() && qGray(bild.pixel(balken, 0)) < 128)
        ++balken;
    return QStringLiteral("seite %1").arg(balken - 10);
}

// Records every step it is asked for, fails at the step it is told to, and answers each
// image with the text given for its name (bildname).
class Attrappe final : public OcrPlattform {
public:
    // The answer of vorhanden. False stands for a machine without an engine.
    bool flag = true;
    // Language tags that have an engine. German is there by default, so a test that is not about
    // languages sees "sprache de" as the only question.
    QSet<QString> sprachen{QStringLiteral("de")};
    // Whether the fallback to the profile languages finds an engine.
    bool profil = false;
    // "suchen", "oeffnen", "dekodierer", "bild", "sprache", "erkennen", "pdf"; "keine sprache"
    // has no engine for any language, as without language data.
    QString fehlschritt;
    QString fehlpfad;                 // only for images whose file name is this one, when set
    std::map<QString, QString> texte; // image name → recognised text
    // Bare addresses, kept only to tell whether two recognitions were given the same engine. They
    // must not be dereferenced, as the engines belong to the code under test.
    std::vector<const PlattformEngine*> engines; // the one given for each recognition
    std::vector<QImage> bilder;                  // the image given for each recognition
    int pdf_seiten = 0;
    QSizeF seitengroesse{100, 60};
    int kaputte_seite = -1;
    // AttrappenPdf refers to this map rather than copying it, so a test fills it before reading
    // the document.
    std::map<int, Textlage> textlagen; // page index → its text layer; none without
    // Runs inside each recognition, after it was recorded and before the question whether to
    // cancel. A test can thus look at the state at that moment or cancel from within.
    std::function<void()> beim_erkennen;
    QStringList protokoll;

    bool vorhanden() const override { return flag; }

    // As in the steps below, the log entry comes before the possible failure, so the step that
    // failed is the last one in the log.
    std::unique_ptr<PlattformDatei> datei_suchen(const QString& pfad) override {
        protokoll.append(QStringLiteral("suchen ") + QFileInfo(pfad).fileName());
        return weiter(QStringLiteral("suchen"), pfad);
    }
    std::unique_ptr<PlattformStrom> oeffnen(PlattformDatei& datei) override {
        protokoll.append(QStringLiteral("oeffnen"));
        // The cast to a reference throws std::bad_cast should something other than the double's
        // own handle be passed in.
        const QString pfad = dynamic_cast<Handle&>(datei).pfad;
        return weiter(QStringLiteral("oeffnen"), pfad);
    }
    std::unique_ptr<PlattformDekodierer> dekodierer(PlattformStrom& strom) override {
        protokoll.append(QStringLiteral("dekodierer"));
        const QString pfad = dynamic_cast<Handle&>(strom).pfad;
        return weiter(QStringLiteral("dekodierer"), pfad);
    }
    QImage erstes_bild(PlattformDekodierer& dekodierer) override {
        protokoll.append(QStringLiteral("bild"));
        const QString pfad = dynamic_cast<Handle&>(dekodierer).pfad;
        schritt(QStringLiteral("bild"), pfad);
        QImage bild(4, 4, QImage::Format_RGB32);
        // The path travels in the image's text metadata, where bildname finds it first and so does
        // not look at the pixels.
        bild.setText(QStringLiteral("pfad"), pfad);
        return bild;
    }
    // Tells two cases apart: a lookup that fails throws, while a language that is merely missing
    // gives null and lets the caller go on to the next one.
    std::unique_ptr<PlattformEngine> engine_fuer_sprache(const QString& tag) override {
        protokoll.append(QStringLiteral("sprache ") + tag);
        if (fehlschritt == QStringLiteral("sprache"))
            throw OcrFehler(QStringLiteral("Sprachliste kaputt"));
        const bool da = sprachen.contains(tag) && fehlschritt != QStringLiteral("keine sprache");
        return da ? std::make_unique<Handle>() : nullptr;
    }
    std::unique_ptr<PlattformEngine> engine_fuer_profilsprachen() override {
        protokoll.append(QStringLiteral("profil"));
        const bool da = profil && fehlschritt != QStringLiteral("keine sprache");
        return da ? std::make_unique<Handle>() : nullptr;
    }
    Erkennungsergebnis erkennen(PlattformEngine& engine, const QImage& bild,
                                const AbbruchFrage& abgebrochen) override {
        const QString name = bildname(bild);
        protokoll.append(QStringLiteral("erkennen ") + name);
        engines.push_back(&engine);
        bilder.push_back(bild);
        // Has to come before the question below: cancelling in this hook is then noticed within
        // the same recognition.
        if (beim_erkennen)
            beim_erkennen();
        // Asked before the forced failure, so a cancelled recognition reports the cancelling even
        // when it is also told to fail. An empty question counts as not cancelled.
        if (abgebrochen && abgebrochen())
            throw OcrFehler(QStringLiteral("Die Texterkennung wurde abgebrochen."));
        // For a PDF page the name "seite N" stands in for the path. It has no directory part, so
        // fehlpfad can pick out a single page just as it picks out a file.
        schritt(QStringLiteral("erkennen"), name);
        const auto text = texte.find(name);
        // An image without an entry has no text and is no failure, so a test only names the pages
        // that matter to it.
        return als_ergebnis(text == texte.end() ? QString() : text->second);
    }
    std::unique_ptr<PlattformPdf> pdf_oeffnen(const QString& pfad) override {
        protokoll.append(QStringLiteral("pdf ") + QFileInfo(pfad).fileName());
        // Thrown before there is a document, so in this one case no "pdf zu" follows in the log.
        if (fehlschritt == QStringLiteral("pdf"))
            throw OcrFehler(QStringLiteral("PDF kaputt"));
        return std::make_unique<AttrappenPdf>(protokoll, pdf_seiten, seitengroesse, kaputte_seite,
                                              textlagen);
    }

private:
    // An empty fehlpfad makes the named step fail for any image. Otherwise only the file name is
    // compared, without its directory.
    void schritt(const QString& name, const QString& pfad) {
        if (name == fehlschritt && (fehlpfad.isEmpty() || QFileInfo(pfad).fileName() == fehlpfad))
            throw OcrFehler(QStringLiteral("%1 gescheitert").arg(name));
    }
    // A step of opening an image that succeeded hands the path on to the next one.
    std::unique_ptr<Handle> weiter(const QString& name, const QString& pfad) {
        schritt(name, pfad);
        auto h = std::make_unique<Handle>();
        h->pfad = pfad;
        return h;
    }
};

// The message of the OcrFehler that `aufruf` throws; fails the test when it throws none.
template <typename F> QString meldung_von(F&& aufruf) {
    // Other exception types pass through and end the test as unexpected. The marker returned below
    // matches no expected message, so the comparison at the caller fails.
    try {
        aufruf();
    } catch (const OcrFehler& fehler) {
        return QString::fromUtf8(fehler.what());
    }
    return QStringLiteral("<kein Fehler>");
}

// Tesseract without its German data: what the user is told, whatever the document.
const QString KEINE_SPRACHDATEN =
    QStringLiteral("Texterkennung nicht möglich: Die deutschen Sprachdaten für Tesseract fehlen "
                   "(Paket tesseract-ocr-deu).");

// The log between "suchen" and "erkennen" for a picture with German available. The engine is
// looked for only once the image is decoded, which the order here pins down.
const QStringList BILD_SCHRITTE = {QStringLiteral("oeffnen"), QStringLiteral("dekodierer"),
                                   QStringLiteral("bild"), QStringLiteral("sprache de")};

} // namespace

Q_DECLARE_METATYPE(Textlage)

class TestOcr : public QObject {
    Q_OBJECT

    std::unique_ptr<Attrappe> attrappe;
    // Lets the library reach the double for as long as it exists. It refers to *attrappe, so it is
    // declared after it and must go first.
    std::unique_ptr<PlattformErsatz> ersatz;

private slots:
    // Qt Test runs init and cleanup around each test function and around each row of its data, so
    // settings and log entries do not carry over.
    void init();
    void cleanup();

    void woerter_in_gedruckte_zeilen_data();
    void woerter_in_gedruckte_zeilen();

    void erweiterung_entscheidet_data();
    void erweiterung_entscheidet();
    void ohne_plattform_wird_nichts_angefasst();
    void bild_laeuft_schritt_fuer_schritt();
    void bild_fehler_data();
    void bild_fehler();
    void sprachreihenfolge_data();
    void sprachreihenfolge();

    void pdf_seiten_verbunden_leere_weg_data();
    void pdf_seiten_verbunden_leere_weg();
    void pdf_alle_seiten_vor_der_ersten_erkennung();
    void eine_engine_je_dokument();
    void pdf_fehler_data();
    void pdf_fehler();
    void seitenbilder_grau_auf_weiss();
    void hoechstens_zehn_seiten();
    void abbruch_trifft_nur_laufende();

    void textlage_statt_erkennung_data();
    void textlage_statt_erkennung();
    void textlage_unbrauchbar_data();
    void textlage_unbrauchbar();
    void pdf_ohne_engine_data();
    void pdf_ohne_engine();
    void dokument_zaehlt_seiten();
};

void TestOcr::init() {
    attrappe = std::make_unique<Attrappe>();
    ersatz = std::make_unique<PlattformErsatz>(*attrappe);
}

void TestOcr::cleanup() {
    // The replacement goes before the double it refers to. Afterwards the temporary directory is
    // checked, so that leftovers fail the test that made them.
    ersatz.reset();
    attrappe.reset();
    QCOMPARE(reste_im_tmp(), QStringList());
}

// Two words share a row when their vertical centres differ by at most 0.6 times the middle height,
// and at least 6. In the first row the middle height is 20 and the tolerance 12: centres from
// 109.5 to 111 form one line, 141 and 142 the next, although the engine gave the prices as lines
// of their own.
void TestOcr::woerter_in_gedruckte_zeilen_data() {
    QTest::addColumn<Erkennungsergebnis>("ergebnis");
    QTest::addColumn<QString>("text");

    QTest::addRow("price column split off by the engine")
        << Erkennungsergebnis{{{wort("Rinderhack", 40, 100, 20, 110), wort("2,5", 160, 101, 19),
                                wort("kg", 190, 102, 18)},
                               {wort("Cheddar", 40, 131, 20)},
                               {wort("22,25", 420, 99, 21)},
                               {wort("11,50", 420, 132, 20)}}}
        << "Rinderhack 2,5 kg 22,25\nCheddar 11,50";
    // The centres are 14, 18, 22 and 26 at a tolerance of 6. Measured from the first word of the
    // row, 22 is 8 away and starts a new row, which 26 then joins. A reference moving along with
    // each word would take all four into one line.
    QTest::addRow("slanted small print cut at the fixed reference centre")
        << Erkennungsergebnis{{{wort("Salz", 10, 10, 8), wort("1", 50, 14, 8),
                                wort("kg", 75, 18, 8)},
                               {wort("0,89", 200, 22, 8)}}}
        << "Salz 1\nkg 0,89";
    QTest::addRow("no lines") << Erkennungsergebnis{} << "";
    QTest::addRow("lines without words") << Erkennungsergebnis{{{}, {}}} << "";
    QTest::addRow("single word, no line feed")
        << Erkennungsergebnis{{{wort("Salz", 3, 3, 12)}}} << "Salz";
    // Tolerance 18 from the upper middle height 30; the mean (12) or lower middle (6)
    // would split 'b' off.
    QTest::addRow("even count takes the upper middle height")
        << Erkennungsergebnis{{{wort("a", 0, 95, 10)},
                               {wort("b", 10, 110, 10)},
                               {wort("c", 20, 102, 30)},
                               {wort("d", 0, 285, 30)}}}
        << "a b c\nd";
    // The centres 100 and 105.5 are 5.5 apart. A height of 8 alone would allow only 4.8 and split
    // them.
    QTest::addRow("small print keeps the floor of 6")
        << Erkennungsergebnis{{{wort("a", 0, 96, 8)}, {wort("b", 10, 101.5, 8)}}} << "a b";
    // Centres 100 and 112 at a tolerance of 0.6 * 20 = 12: the limit itself still joins. The next
    // row goes half a unit beyond it.
    QTest::addRow("exactly the tolerance joins")
        << Erkennungsergebnis{{{wort("a", 0, 90, 20)}, {wort("b", 10, 102, 20)}}} << "a b";
    QTest::addRow("beyond the tolerance starts a row")
        << Erkennungsergebnis{{{wort("a", 0, 90, 20)}, {wort("b", 10, 102.5, 20)}}} << "a\nb";
    // C has its centre at 51, above B and A at 55, and so comes first although it was collected
    // last. Sorting the row by X then finds three equal values and must leave that order alone.
    QTest::addRow("equal centres and X keep collection order")
        << Erkennungsergebnis{{{wort("B", 10, 50, 10), wort("A", 10, 50, 10)},
                               {wort("C", 10, 46, 10)}}}
        << "C B A";
    {
        // Long enough that an unstable sort would shuffle them.
        std::vector<WortBox> gleich;
        QStringList texte;
        for (int i = 0; i < 40; ++i) {
            gleich.push_back(wort(QString::number(i), 10, 50, 10));
            texte.append(QString::number(i));
        }
        QTest::addRow("forty words at one place keep collection order")
            << Erkennungsergebnis{{gleich}} << texte.join(QLatin1Char(' '));
    }
    // The empty word still gets a separator on both sides, hence the two blanks in the result.
    QTest::addRow("empty word keeps its place")
        << Erkennungsergebnis{{{wort("a", 0, 0, 10), wort("", 50, 0, 10), wort("b", 90, 0, 10)}}}
        << "a  b";
    QTest::addRow("texts taken untrimmed")
        << Erkennungsergebnis{{{wort(" x ", 0, 0, 10), wort("y", 90, 0, 10)}}} << " x  y";
    // The engine's order of lines does not count: the rows are put in order by their height on the
    // page.
    QTest::addRow("rows top to bottom whatever the engine order")
        << Erkennungsergebnis{{{wort("unten", 0, 300, 20)},
                               {wort("mitte", 0, 200, 20)},
                               {wort("oben", 0, 100, 20)}}}
        << "oben\nmitte\nunten";
}

void TestOcr::woerter_in_gedruckte_zeilen() {
    QFETCH(Erkennungsergebnis, ergebnis);
    QFETCH(QString, text);
    QCOMPARE(gedruckte_zeilen(ergebnis), text);
}

void TestOcr::erweiterung_entscheidet_data() {
    QTest::addColumn<QString>("pfad");
    QTest::addColumn<bool>("pdf");
    QTest::addRow("upper-case extension") << "/belege/BELEG.PDF" << true;
    QTest::addRow("only the last full stop counts") << "scan.final.pdf" << true;
    QTest::addRow("pdf inside the name") << "beleg.pdf.jpg" << false;
    QTest::addRow("leading full stop is no extension") << "/belege/.pdf" << false;
    QTest::addRow("leading full stops are no extension") << "..pdf" << false;
    QTest::addRow("backslash separates components") << "C:\\belege.pdf\\scan" << false;
    QTest::addRow("windows path to a pdf") << "C:\\Belege\\Rechnung.Pdf" << true;
    QTest::addRow("folder named like a pdf") << "/belege.pdf/scan.png" << false;
}

void TestOcr::erweiterung_entscheidet() {
    QFETCH(QString, pfad);
    QFETCH(bool, pdf);
    // Both the double and the expectation take the name from QFileInfo. The test therefore holds
    // whether or not the platform treats a backslash as a separator.
    attrappe->texte[QFileInfo(pfad).fileName()] = QStringLiteral("Bildtext");
    const QString text = lies_text(pfad);
    // The first step already shows which way was taken. The PDF rows have no pages, so their text
    // is empty and is not compared.
    QCOMPARE(attrappe->protokoll.first().startsWith(QStringLiteral("pdf ")), pdf);
    if (!pdf) {
        QCOMPARE(text, QStringLiteral("Bildtext"));
        QCOMPARE(attrappe->protokoll.first(),
                 QStringLiteral("suchen ") + QFileInfo(pfad).fileName());
    }
}

// Even ocr_verfuegbar must answer without asking for a language, which the empty log at the end
// confirms. The empty path shows that the missing platform is reported before the path is looked
// at.
void TestOcr::ohne_plattform_wird_nichts_angefasst() {
    attrappe->flag = false;
    QVERIFY(!ocr_verfuegbar());
    // A PDF is opened to see whether its pages carry their text (pdf_ohne_engine).
    for (const QString& pfad : {QStringLiteral("/gibt/es/nicht.png"), QString()})
        QCOMPARE(meldung_von([&] { lies_text(pfad); }), ocr_nicht_verfuegbar());
    QCOMPARE(attrappe->protokoll, QStringList());
}

void TestOcr::bild_laeuft_schritt_fuer_schritt() {
    attrappe->texte[QStringLiteral("foto.jpg")] = QStringLiteral("Rinderhack 2,5 kg 22,25");
    QCOMPARE(lies_text(QStringLiteral("/fotos/foto.jpg")),
             QStringLiteral("Rinderhack 2,5 kg 22,25"));
    QCOMPARE(attrappe->protokoll,
             QStringList{"suchen foto.jpg"} + BILD_SCHRITTE + QStringList{"erkennen foto.jpg"});

    // An image in which nothing is found is no failure.
    attrappe->protokoll.clear();
    // No text was set for this name, so the double finds no lines. The result is an empty string
    // and no exception.
    QCOMPARE(lies_text(QStringLiteral("leer.png")), QString());
}

void TestOcr::bild_fehler_data() {
    QTest::addColumn<QString>("schritt");
    QTest::addColumn<QString>("meldung");
    QTest::addColumn<QStringList>("protokoll");
    // Five entries. A step that fails is still logged, so its row expects the list up to and
    // including that step: failing at "bild" leaves four entries and no question for a language.
    const QStringList alle = QStringList{"suchen x.png"} + BILD_SCHRITTE;
    QTest::addRow("file lookup") << "suchen"
                                 << "suchen gescheitert" << alle.mid(0, 1);
    QTest::addRow("open") << "oeffnen"
                          << "oeffnen gescheitert" << alle.mid(0, 2);
    QTest::addRow("no image") << "dekodierer"
                              << "dekodierer gescheitert" << alle.mid(0, 3);
    QTest::addRow("decoding") << "bild"
                              << "bild gescheitert" << alle.mid(0, 4);
    QTest::addRow("engine") << "erkennen"
                            << "erkennen gescheitert" << alle + QStringList{"erkennen x.png"};
    // With no engine for "de" the search goes on to "de-DE" and the profile languages before it
    // gives up. The user then gets the message about the language data.
    QTest::addRow("no language, asked after decoding")
        << "keine sprache" << KEINE_SPRACHDATEN << alle + QStringList{"sprache de-DE", "profil"};
}

void TestOcr::bild_fehler() {
    QFETCH(QString, schritt);
    QFETCH(QString, meldung);
    QFETCH(QStringList, protokoll);
    attrappe->fehlschritt = schritt;
    QCOMPARE(meldung_von([] { lies_text(QStringLiteral("x.png")); }), meldung);
    QCOMPARE(attrappe->protokoll, protokoll);
}

void TestOcr::sprachreihenfolge_data() {
    QTest::addColumn<QStringList>("sprachen");
    QTest::addColumn<bool>("profil");
    QTest::addColumn<bool>("fehler");
    QTest::addColumn<QStringList>("gefragt");
    QTest::addColumn<bool>("verfuegbar");
    QTest::addRow("de first, nothing else asked")
        << QStringList{"de", "de-DE"} << true << false << QStringList{"sprache de"} << true;
    QTest::addRow("de-DE second") << QStringList{"de-DE"} << true << false
                                  << QStringList{"sprache de", "sprache de-DE"} << true;
    QTest::addRow("profile language last")
        << QStringList{} << true << false << QStringList{"sprache de", "sprache de-DE", "profil"}
        << true;
    QTest::addRow("none at all") << QStringList{} << false << false
                                 << QStringList{"sprache de", "sprache de-DE", "profil"} << false;
    // ocr_verfuegbar turns the exception into a plain no, and the languages after the failing one
    // are not asked for.
    QTest::addRow("failing lookup answers false")
        << QStringList{"de"} << true << true << QStringList{"sprache de"} << false;
}

void TestOcr::sprachreihenfolge() {
    QFETCH(QStringList, sprachen);
    QFETCH(bool, profil);
    QFETCH(bool, fehler);
    QFETCH(QStringList, gefragt);
    QFETCH(bool, verfuegbar);
    attrappe->sprachen = QSet<QString>(sprachen.begin(), sprachen.end());
    attrappe->profil = profil;
    if (fehler)
        attrappe->fehlschritt = QStringLiteral("sprache");
    QCOMPARE(ocr_verfuegbar(), verfuegbar);
    QCOMPARE(attrappe->protokoll, gefragt);

    // Each image asks afresh, in the same order.
    attrappe->protokoll.clear();
    attrappe->fehlschritt.clear();
    if (verfuegbar) {
        lies_text(QStringLiteral("x.png"));
        // Skips the four entries for finding, opening and decoding the picture; after them come
        // the questions for a language, in the same order as before.
        QCOMPARE(attrappe->protokoll.mid(4, gefragt.size()), gefragt);
    }
}

// Pages are joined by an empty line. A page of white space only is dropped together with its
// separator, while a kept page is not trimmed: " Salz 0,89" keeps its leading blank. Non-breaking,
// em and ideographic spaces count as white space here.
void TestOcr::pdf_seiten_verbunden_leere_weg_data() {
    QTest::addColumn<QStringList>("seitentexte");
    QTest::addColumn<QString>("text");
    QTest::addRow("blank middle page dropped")
        << QStringList{"Rinderhack 2,5 kg 22,25\nCheddar 11,50", "", "Gesamt 33,75"}
        << "Rinderhack 2,5 kg 22,25\nCheddar 11,50\n\nGesamt 33,75";
    QTest::addRow("white-space page dropped, kept texts unchanged")
        << QStringList{QStringLiteral("\u00a0\u2003"), " Salz 0,89", "Mehl 1,20"}
        << " Salz 0,89\n\nMehl 1,20";
    QTest::addRow("all pages blank") << QStringList{"", "\u3000"} << "";
    QTest::addRow("no pages at all") << QStringList{} << "";
}

void TestOcr::pdf_seiten_verbunden_leere_weg() {
    QFETCH(QStringList, seitentexte);
    QFETCH(QString, text);
    attrappe->pdf_seiten = int(seitentexte.size());
    for (qsizetype i = 0; i < seitentexte.size(); ++i)
        attrappe->texte[QStringLiteral("seite %1").arg(i)] = seitentexte[i];
    QCOMPARE(lies_text(QStringLiteral("rechnung.pdf")), text);
    // Blank pages go through the engine too, since only its answer shows that they are blank. A
    // document without pages does not even ask for a language.
    QCOMPARE(attrappe->protokoll.filter(QStringLiteral("erkennen")).size(), seitentexte.size());
    if (seitentexte.isEmpty())
        QCOMPARE(attrappe->protokoll, (QStringList{"pdf rechnung.pdf", "pdf zu"}));
}

void TestOcr::pdf_alle_seiten_vor_der_ersten_erkennung() {
    attrappe->pdf_seiten = 3;
    // The marker makes the test fail if the hook does not run. An empty list at the start would
    // pass without anything having been checked.
    QStringList im_tmp{"<nicht erkannt>"};
    attrappe->beim_erkennen = [&] {
        // The double records the engine before it calls the hook, so a size of 1 means the first
        // recognition is under way.
        if (attrappe->engines.size() == 1)
            im_tmp = reste_im_tmp();
    };
    lies_text(QStringLiteral("drei.pdf"));
    // The pages go to the engine in memory, not through files.
    QCOMPARE(im_tmp, QStringList());
    // The engine is looked for once, with the first page that needs it, before it is
    // rendered; all pages are rendered and the document closed before the first is read.
    QCOMPARE(attrappe->protokoll,
             (QStringList{"pdf drei.pdf", "text 0", "sprache de", "rendern 0", "text 1",
                          "rendern 1", "text 2", "rendern 2", "pdf zu", "erkennen seite 0",
                          "erkennen seite 1", "erkennen seite 2"}));
}

void TestOcr::eine_engine_je_dokument() {
    attrappe->pdf_seiten = 3;
    // The page in the middle brings its own text and needs no engine. Pages 0 and 2 are
    // recognised, and both must be given the same one.
    attrappe->textlagen[1] = setze(zeilen_von(QStringLiteral("Mehl 1,20")), Zerlegung::Glyphen);
    attrappe->seitengroesse = QSizeF(300, 200);
    lies_text(QStringLiteral("a.pdf"));
    QCOMPARE(attrappe->engines.size(), size_t(2));
    QCOMPARE(attrappe->engines[0], attrappe->engines[1]);
    QCOMPARE(attrappe->protokoll.filter(QStringLiteral("sprache")), QStringList{"sprache de"});

    // Another document, and a picture, each ask for an engine of their own.
    attrappe->protokoll.clear();
    lies_text(QStringLiteral("b.pdf"));
    lies_text(QStringLiteral("foto.png"));
    QCOMPARE(attrappe->protokoll.filter(QStringLiteral("sprache")),
             (QStringList{"sprache de", "sprache de"}));
}

// The last column counts the recognitions begun, including one that failed. It shows how far the
// document got before the error.
void TestOcr::pdf_fehler_data() {
    QTest::addColumn<QString>("fehlschritt");
    QTest::addColumn<QString>("fehlpfad");
    QTest::addColumn<int>("kaputte_seite");
    QTest::addColumn<QSizeF>("groesse");
    QTest::addColumn<QString>("meldung");
    QTest::addColumn<int>("erkannt");
    const QSizeF a4(595, 842);
    QTest::addRow("document does not open") << "pdf"
                                            << "" << -1 << a4 << "PDF kaputt" << 0;
    // All pages are rendered before the first is recognised, so an error on the last page costs no
    // recognition.
    QTest::addRow("third page does not render, nothing recognised")
        << ""
        << "" << 2 << a4 << "Seite 3 kaputt" << 0;
    // fehlpfad names the page with index 1. Page 0 succeeds, page 1 is logged and then fails, and
    // page 2 is not tried, which makes two.
    QTest::addRow("second page fails in the engine")
        << "erkennen"
        << "seite 1" << -1 << a4 << "erkennen gescheitert" << 2;
    QTest::addRow("language lookup fails") << "sprache"
                                           << "" << -1 << a4 << "Sprachliste kaputt" << 0;
    QTest::addRow("scanned pages without language data")
        << "keine sprache"
        << "" << -1 << a4 << KEINE_SPRACHDATEN << 0;
    // At 2.5 pixels per point this page would be 36000 × 36000 pixels. The message gives the size
    // in points and counts the page from 1.
    QTest::addRow("absurdly large page")
        << ""
        << "" << -1 << QSizeF(14400, 14400)
        << "Seite 1 der PDF-Datei ist zu groß zum Lesen (14400 × 14400 Punkt)." << 0;
    QTest::addRow("page without size")
        << ""
        << "" << -1 << QSizeF(0, 0) << "Seite 1 der PDF-Datei hat keine gültige Größe." << 0;
}

void TestOcr::pdf_fehler() {
    QFETCH(QString, fehlschritt);
    QFETCH(QString, fehlpfad);
    QFETCH(int, kaputte_seite);
    QFETCH(QSizeF, groesse);
    QFETCH(QString, meldung);
    QFETCH(int, erkannt);
    attrappe->pdf_seiten = 3;
    attrappe->fehlschritt = fehlschritt;
    attrappe->fehlpfad = fehlpfad;
    attrappe->kaputte_seite = kaputte_seite;
    attrappe->seitengroesse = groesse;
    // The first page can be read, so when the second fails this shows that the whole call fails
    // rather than returning the part already recognised.
    attrappe->texte[QStringLiteral("seite 0")] = QStringLiteral("Salz 0,89");
    QCOMPARE(meldung_von([] { lies_text(QStringLiteral("rechnung.pdf")); }), meldung);
    QCOMPARE(attrappe->protokoll.filter(QStringLiteral("erkennen")).size(), erkannt);
    // Once opened, the document must be closed on each of these error paths as well. Only a
    // document that did not open has nothing to close.
    if (fehlschritt != QStringLiteral("pdf"))
        QVERIFY(attrappe->protokoll.contains(QStringLiteral("pdf zu")));
    QCOMPARE(reste_im_tmp(), QStringList());
}

void TestOcr::seitenbilder_grau_auf_weiss() {
    attrappe->pdf_seiten = 2;
    // The width is not a whole number of pixels, to show the rounding: 100.3 * 2.5 = 250.75
    // becomes 251.
    attrappe->seitengroesse = QSizeF(100.3, 40);
    lies_dokument(QStringLiteral("x.pdf"));
    const std::vector<QImage>& bilder = attrappe->bilder;
    QCOMPARE(bilder.size(), size_t(2));
    for (const QImage& bild : bilder) {
        QCOMPARE(bild.format(), QImage::Format_Grayscale8);
        QCOMPARE(bild.size(), QSize(251, 100)); // 2.5 pixels per point, rounded up
        QCOMPARE(bild.pixel(0, 0), qRgb(0, 0, 0));
        QCOMPARE(bild.pixel(50, 50), qRgb(255, 255, 255)); // transparent became white
        // 2.5 pixels per point are 180 per inch, as an inch has 72 points; 180 / 0.0254 gives
        // 7086.6 per metre.
        QCOMPARE(bild.dotsPerMeterX(), 7087);              // 180 dpi
    }
    // The bar has kept its length through the conversion to grey, so the images arrive in page
    // order.
    QCOMPARE(bildname(bilder[1]), QStringLiteral("seite 1"));
    QCOMPARE(reste_im_tmp(), QStringList());
}

// Pages beyond the tenth are neither rendered nor recognised. The last image is that of index 9.
void TestOcr::hoechstens_zehn_seiten() {
    attrappe->pdf_seiten = 14;
    lies_dokument(QStringLiteral("x.pdf"));
    const std::vector<QImage>& bilder = attrappe->bilder;
    QCOMPARE(bilder.size(), size_t(10));
    QCOMPARE(bildname(bilder.back()), QStringLiteral("seite 9"));
    QCOMPARE(attrappe->protokoll.filter(QStringLiteral("rendern")).size(), 10);
}

void TestOcr::abbruch_trifft_nur_laufende() {
    attrappe->pdf_seiten = 3;
    // Cancels from inside the first recognition. The double then asks whether it was cancelled and
    // throws, so the two remaining pages are not begun.
    attrappe->beim_erkennen = [] { alle_erkennungen_abbrechen(); };
    QCOMPARE(meldung_von([] { lies_text(QStringLiteral("lang.pdf")); }),
             QStringLiteral("Die Texterkennung wurde abgebrochen."));
    QCOMPARE(attrappe->protokoll.filter(QStringLiteral("erkennen")).size(), 1);

    // A recognition started after the call runs as usual.
    attrappe->beim_erkennen = {};
    attrappe->texte[QStringLiteral("seite 2")] = QStringLiteral("Gesamt 3,00");
    QCOMPARE(lies_text(QStringLiteral("lang.pdf")), QStringLiteral("Gesamt 3,00"));
}

// However the text is cut into pieces and in whatever order it is drawn, the same two lines must
// come out, with one blank between words.
void TestOcr::textlage_statt_erkennung_data() {
    QTest::addColumn<Textlage>("lage");
    QTest::addColumn<QString>("text");
    const QString zwei = QStringLiteral("Rinderhack 2,5 kg 22,25\nCheddar 1 kg 11,50");
    QTest::addRow("glyph by glyph") << setze(zeilen_von(zwei), Zerlegung::Glyphen) << zwei;
    QTest::addRow("word by word") << setze(zeilen_von(zwei), Zerlegung::Woerter) << zwei;
    QTest::addRow("a run per line") << setze(zeilen_von(zwei), Zerlegung::Zeilen) << zwei;
    // Each line draws its price, at column 30, before the name at column 0. Read in drawing order
    // it would begin with "22,25 Rinderhack"; the expected text follows the positions instead.
    const QList<QList<std::pair<int, QString>>> preis_zuerst = {
        {{30, "22,25"}, {0, "Rinderhack"}, {11, "2,5 kg"}},
        {{30, "11,50"}, {0, "Cheddar"}, {11, "1 kg"}}};
    QTest::addRow("prices drawn before the names")
        << setze(preis_zuerst, Zerlegung::Woerter) << zwei;
    QTest::addRow("cells of several words, prices first")
        << setze(preis_zuerst, Zerlegung::Zellen) << zwei;
    QTest::addRow("cells of several words")
        << setze({{{0, "Rinderhack"}, {11, "2,5 kg"}, {30, "22,25"}},
                  {{0, "Cheddar"}, {11, "1 kg"}, {30, "11,50"}}},
                 Zerlegung::Zellen)
        << zwei;
    // The blank after the bullet goes with it, as the expected lines start directly with the name.
    QTest::addRow("private-use bullets of a symbol font left out")
        << setze(zeilen_von(QStringLiteral("\uF0B7 Rinderhack 2,5 kg 22,25\n"
                                           "\uF0B7 Cheddar 1 kg 11,50")),
                 Zerlegung::Glyphen)
        << zwei;
    // U+0002 comes back as a hyphen and the line break stays. The two halves of the word are not
    // joined.
    QTest::addRow("PDFium's mark of a hyphen at the end of a line")
        << setze(zeilen_von(QStringLiteral("Rinder\u0002\nhack 22,25")), Zerlegung::Glyphen)
        << QStringLiteral("Rinder-\nhack 22,25");
}

void TestOcr::textlage_statt_erkennung() {
    QFETCH(Textlage, lage);
    QFETCH(QString, text);
    attrappe->pdf_seiten = 1;
    // Large enough for the longest line: a price at column 30 ends at 10 + 6 * 34 + 5 = 219
    // points, beyond the default width of 100.
    attrappe->seitengroesse = QSizeF(300, 200);
    attrappe->textlagen[0] = lage;
    const Dokumenttext dokument = lies_dokument(QStringLiteral("beleg.pdf"));
    QCOMPARE(dokument.seiten.size(), size_t(1));
    QCOMPARE(dokument.seiten[0].text, text);
    // No text was set for the engine either, so the expected lines can only come from the text
    // layer.
    QVERIFY(dokument.seiten[0].aus_textlage);
    // Rendered small to compare with the text, never for the engine, which is not asked.
    QCOMPARE(attrappe->protokoll, (QStringList{"pdf beleg.pdf", "text 0", "rendern 0", "pdf zu"}));
}

// Layers that must be turned down in favour of recognition. The first three rows are decided by
// the characters alone, without rendering the page; the last needs a look at the page.
void TestOcr::textlage_unbrauchbar_data() {
    QTest::addColumn<Textlage>("lage");
    QTest::addColumn<bool>("gerendert"); // compared with the page before it was given up
    QTest::addRow("glyph numbers of a font without a Unicode map")
        << setze(zeilen_von(QStringLiteral("\u0003\u0004\u0005\u0006\u0007 22,25")),
                 Zerlegung::Glyphen)
        << false;
    // Two of the 16 characters that are not blanks are replacement characters, 12.5 per cent.
    QTest::addRow("more than a tenth replacement characters")
        << setze(zeilen_von(QStringLiteral("R\uFFFD\uFFFDder 2,5 kg 22,25")), Zerlegung::Woerter)
        << false;
    QTest::addRow("no letter or digit")
        << setze(zeilen_von(QStringLiteral("-- . . , ---")), Zerlegung::Glyphen) << false;
    // The characters are in order, but nothing is drawn where their boxes lie. Only comparing them
    // with the rendered page shows that.
    QTest::addRow("nothing of it to be seen")
        << setze(zeilen_von(QStringLiteral("Rinderhack 2,5 kg 22,25")), Zerlegung::Glyphen, false)
        << true;
}

void TestOcr::textlage_unbrauchbar() {
    QFETCH(Textlage, lage);
    QFETCH(bool, gerendert);
    attrappe->pdf_seiten = 1;
    attrappe->seitengroesse = QSizeF(300, 200);
    attrappe->textlagen[0] = lage;
    // Differs from what the layers say, so the result shows which source was used.
    attrappe->texte[QStringLiteral("seite 0")] = QStringLiteral("Salz 0,89");
    const Dokumenttext dokument = lies_dokument(QStringLiteral("beleg.pdf"));
    QCOMPARE(dokument.seiten.size(), size_t(1));
    QCOMPARE(dokument.seiten[0].text, QStringLiteral("Salz 0,89"));
    QVERIFY(!dokument.seiten[0].aus_textlage);
    QStringList erwartet{"pdf beleg.pdf", "text 0"};
    if (gerendert)
        erwartet.append(QStringLiteral("rendern 0"));
    // A page that was compared is rendered a second time for the engine, with the language lookup
    // in between. The first image is not reused.
    erwartet += QStringList{"sprache de", "rendern 0", "pdf zu", "erkennen seite 0"};
    QCOMPARE(attrappe->protokoll, erwartet);
}

// Without an engine a PDF can still be read as long as its pages carry their text. One page
// without it makes the whole document fail, even though the pages before it were readable.
void TestOcr::pdf_ohne_engine_data() {
    QTest::addColumn<int>("seiten");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("meldung");
    QTest::addRow("text on every page") << 2 << "Salz 0,89\n\nMehl 1,20"
                                        << "";
    QTest::addRow("no pages") << 0 << ""
                              << "";
    QTest::addRow("third page without text, found before it is rendered")
        << 3 << "" << ocr_nicht_verfuegbar();
}

void TestOcr::pdf_ohne_engine() {
    QFETCH(int, seiten);
    QFETCH(QString, text);
    QFETCH(QString, meldung);
    // The double would still hand out a German engine. The empty list of language questions below
    // shows that this flag alone settles the matter.
    attrappe->flag = false;
    attrappe->pdf_seiten = seiten;
    attrappe->seitengroesse = QSizeF(300, 200);
    // Set in all rows; pages past pdf_seiten are not read. The third page, index 2, gets no layer
    // and is the one that needs an engine.
    attrappe->textlagen[0] = setze(zeilen_von(QStringLiteral("Salz 0,89")), Zerlegung::Glyphen);
    attrappe->textlagen[1] = setze(zeilen_von(QStringLiteral("Mehl 1,20")), Zerlegung::Woerter);
    if (meldung.isEmpty())
        QCOMPARE(lies_text(QStringLiteral("beleg.pdf")), text);
    else
        QCOMPARE(meldung_von([] { lies_dokument(QStringLiteral("beleg.pdf")); }), meldung);
    // The lack of an engine is noticed before the page image is made, which would be wasted work.
    QVERIFY(!attrappe->protokoll.contains(QStringLiteral("rendern 2")));
    QCOMPARE(attrappe->protokoll.filter(QStringLiteral("sprache")), QStringList());
    // The document is closed, on success as on failure, and nothing is recognised afterwards.
    QCOMPARE(attrappe->protokoll.last(), QStringLiteral("pdf zu"));
}

void TestOcr::dokument_zaehlt_seiten() {
    // Of 14 pages the first 10 are read, blank ones dropped; an image is one page.
    attrappe->pdf_seiten = 14;
    // Only indexes 3 and 7 have text, one through the engine and one through its layer. They move
    // up to places 0 and 1 of the result, since blank pages leave no gap.
    attrappe->texte[QStringLiteral("seite 3")] = QStringLiteral("Salz 0,89");
    attrappe->textlagen[7] = setze(zeilen_von(QStringLiteral("Mehl 1,20")), Zerlegung::Glyphen);
    attrappe->seitengroesse = QSizeF(300, 200);
    const Dokumenttext pdf = lies_dokument(QStringLiteral("lang.pdf"));
    // Counts all pages of the document, including those beyond the limit of ten, so a caller can
    // tell that pages were left out.
    QCOMPARE(pdf.seiten_gesamt, 14);
    QCOMPARE(pdf.seiten.size(), size_t(2));
    QCOMPARE(pdf.seiten[0].text, QStringLiteral("Salz 0,89"));
    QVERIFY(!pdf.seiten[0].aus_textlage);
    QCOMPARE(pdf.seiten[1].text, QStringLiteral("Mehl 1,20"));
    QVERIFY(pdf.seiten[1].aus_textlage);
    // Ten pages read, less the one whose text layer was used.
    QCOMPARE(attrappe->protokoll.filter(QStringLiteral("erkennen")).size(), 9);

    const Dokumenttext bild = lies_dokument(QStringLiteral("leer.png"));
    QCOMPARE(bild.seiten_gesamt, 1);
    // Unlike a blank PDF page, a picture without text stays in the result as a page with empty
    // text.
    QCOMPARE(bild.seiten.size(), size_t(1));
    QCOMPARE(bild.seiten[0].text, QString());
}

// Runs with a QCoreApplication only: filling rectangles on a QImage needs no window system. The
// moc output is included below because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestOcr)
#include "test_ocr.moc"
