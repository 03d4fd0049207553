#pragma once

#include <QImage>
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
    float X = 0;
    float Y = 0;
    float Width = 0;
    float Height = 0;
    QString Text;
};

// What the engine saw: its lines in its own order, each with its words in order.
struct Erkennungsergebnis {
    std::vector<std::vector<WortBox>> Lines;
};

// True once a recognition should stop; checked by the engine while it works.
using AbbruchFrage = std::function<bool()>;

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

// An open PDF; closing it is destroying it.
class PlattformPdf {
public:
    virtual ~PlattformPdf() = default;
    virtual int seitenzahl() const = 0;
    // Size of page `index` in PDF points.
    virtual QSizeF seitengroesse(int index) const = 0;
    // Renders page `index` to exactly `pixel` pixels; the background may be transparent.
    virtual QImage seite_rendern(int index, QSize pixel) = 0;
};

class OcrPlattform {
public:
    virtual ~OcrPlattform() = default;

    // Whether this build has a recognition engine at all. Fixed for the process.
    virtual bool vorhanden() const = 0;

    // 1: the file behind a path, which must exist and be readable.
    virtual std::unique_ptr<PlattformDatei> datei_suchen(const QString& pfad) = 0;
    // 2: a readable stream of its bytes.
    virtual std::unique_ptr<PlattformStrom> oeffnen(PlattformDatei& datei) = 0;
    // 3: a decoder that has told the format from the content, not from the name.
    virtual std::unique_ptr<PlattformDekodierer> dekodierer(PlattformStrom& strom) = 0;
    // 4: the first frame, in the format the decoder chooses.
    virtual QImage erstes_bild(PlattformDekodierer& dekodierer) = 0;
    // 5: an engine for a language tag ("de", "de-DE", ...), or none. Cheap.
    virtual std::unique_ptr<PlattformEngine> engine_fuer_sprache(const QString& tag) = 0;
    // 5: an engine for the first of the user's languages that has one, or none. Cheap.
    virtual std::unique_ptr<PlattformEngine> engine_fuer_profilsprachen() = 0;
    // 6: the words of the bitmap. Fails when `abgebrochen` turns true meanwhile.
    virtual Erkennungsergebnis erkennen(PlattformEngine& engine, const QImage& bild,
                                        const AbbruchFrage& abgebrochen) = 0;

    // Opens a PDF for rendering. Never entered from two threads at once.
    virtual std::unique_ptr<PlattformPdf> pdf_oeffnen(const QString& pfad) = 0;
};

// How the real engine reads. The defaults are the settings measured best on invoices.
struct LeseEinstellungen {
    int seitensegmentierung = 6; // Tesseract's page segmentation mode
    bool geradeziehen = true;    // straighten a tilted bitmap before recognising it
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
