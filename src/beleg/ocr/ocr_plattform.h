#pragma once

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

// The platform layer under document reading: what the recognition logic asks of the
// operating system, one operation per step, so that tests can put a double in its place
// and check the order of the steps and every failure without a real engine.
// Every operation either delivers or throws OcrFehler with the platform's message.

namespace zelvo {

// One recognised word; the box is in pixels of the bitmap the engine was given
// (after straightening, if the engine straightens).
struct WortBox {
    float x = 0;
    float y = 0;
    float breite = 0;
    float hoehe = 0;
    QString text;
};

// What the engine saw: its lines in its own order, each with its words in order.
struct Erkennungsergebnis {
    std::vector<std::vector<WortBox>> zeilen;
};

// True once a recognition should stop; checked by the engine while it works.
using AbbruchFrage = std::function<bool()>;

// Largest image handed to recognition, in pixels. A page at 350 dpi is still read as well
// as at 600; beyond that recognition only gets slower and needs more memory: an A4 scan at
// 600 dpi (35 megapixels) or a 48-megapixel photo is scaled down to this.
inline constexpr qint64 MAX_BILDPIXEL = 12'000'000;

// The handles of one image's steps. Each is released when the image is done.
class PlattformDatei {
public:
    virtual ~PlattformDatei() = default;
};
class PlattformStrom {
public:
    virtual ~PlattformStrom() = default;
};
class PlattformDekodierer {
public:
    virtual ~PlattformDekodierer() = default;
};
class PlattformEngine {
public:
    virtual ~PlattformEngine() = default;
};

// Text of a PDF page, or of a stretch of it, as PDFium lays it out: the characters in the
// order the page draws them, with the spaces and line breaks PDFium puts between pieces
// drawn apart, and one box for each piece the producer drew in one go (a glyph, a word or
// a run of words, whatever it chose), in that order. Characters without a box of their own
// (spaces, marks PDFium counts as empty) have none. Boxes are in points with y running
// down; on a page turned by its /Rotate entry they are those of the page before turning,
// mirrored at the turned page's height, as QtPdf reports them.
struct PdfText {
    QString text;
    std::vector<QRectF> stuecke;
    QRectF umriss; // all boxes together
};

// An open PDF; closing it is destroying it.
class PlattformPdf {
public:
    virtual ~PlattformPdf() = default;
    virtual int seitenzahl() const = 0;
    // Size of page `index` in PDF points, as the page is shown (after its /Rotate entry).
    virtual QSizeF seitengroesse(int index) const = 0;
    // Renders page `index` to exactly `pixel` pixels; the background may be transparent.
    virtual QImage seite_rendern(int index, QSize pixel) = 0;
    // The text layer of page `index`; empty text for a page that carries none.
    virtual PdfText seitentext(int index) = 0;
    // The `laenge` characters from `anfang` of that text, with their boxes.
    virtual PdfText textabschnitt(int index, int anfang, int laenge) = 0;
};

class OcrPlattform {
public:
    virtual ~OcrPlattform() = default;

    // Whether this build has a recognition engine at all. Fixed for the process.
    virtual bool vorhanden() const = 0;

    // 1: the file behind a path, which must exist, be a regular file and be readable.
    virtual std::unique_ptr<PlattformDatei> datei_suchen(const QString& pfad) = 0;
    // 2: a readable stream of its bytes.
    virtual std::unique_ptr<PlattformStrom> oeffnen(PlattformDatei& datei) = 0;
    // 3: a decoder that has told the format from the content, not from the name.
    virtual std::unique_ptr<PlattformDekodierer> dekodierer(PlattformStrom& strom) = 0;
    // 4: the first frame, in the format the decoder chooses, turned upright as its
    // orientation tag says, and scaled down to at most MAX_BILDPIXEL pixels.
    virtual QImage erstes_bild(PlattformDekodierer& dekodierer) = 0;
    // 5: an engine for a language tag ("de", "de-DE", ...), or none. Cheap.
    virtual std::unique_ptr<PlattformEngine> engine_fuer_sprache(const QString& tag) = 0;
    // 5: an engine for the first of the user's languages that has one, or none. Cheap.
    virtual std::unique_ptr<PlattformEngine> engine_fuer_profilsprachen() = 0;
    // 6: the words of the bitmap. Fails when `abgebrochen` turns true meanwhile.
    virtual Erkennungsergebnis erkennen(PlattformEngine& engine, const QImage& bild,
                                        const AbbruchFrage& abgebrochen) = 0;

    // Opens a PDF for rendering and reading its text. Neither this nor anything of the
    // document it gives is ever entered from two threads at once.
    virtual std::unique_ptr<PlattformPdf> pdf_oeffnen(const QString& pfad) = 0;
};

// How the real engine reads. The defaults are the settings measured best on invoices.
struct LeseEinstellungen {
    int seitensegmentierung = 6; // Tesseract's page segmentation mode
    bool geradeziehen = true;    // straighten a tilted bitmap before recognising it
    bool textlage = true;        // PDF pages give their text layer (else every page is a picture)
};

// A real layer of its own, reading with other settings (for measuring them).
std::unique_ptr<OcrPlattform> echte_plattform(const LeseEinstellungen& einstellungen = {});

// The layer in use: the real one unless a test has put its own in place.
OcrPlattform& ocr_plattform();

// Puts `ersatz` in place of the real layer for as long as the object lives. For tests;
// not meant to change while a recognition runs.
class PlattformErsatz {
public:
    explicit PlattformErsatz(OcrPlattform& ersatz);
    ~PlattformErsatz();
    PlattformErsatz(const PlattformErsatz&) = delete;
    PlattformErsatz& operator=(const PlattformErsatz&) = delete;

private:
    OcrPlattform* vorher;
};

} // namespace zelvo
