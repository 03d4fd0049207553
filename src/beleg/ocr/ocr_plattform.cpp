#include "ocr_plattform.h"

#include "ocr.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPdfDocument>
#include <QPdfDocumentRenderOptions>
#include <QPdfSelection>
#include <QPolygonF>
#include <algorithm>
#include <atomic>
#include <cmath>

#if ZELVO_WITH_TESSERACT
#include "ocr_tesseract.h"
#endif

namespace zelvo {

namespace {

// The reader's own reasons are English; the interface is German.
QString bildfehler_text(QImageReader::ImageReaderError fehler) {
    switch (fehler) {
    case QImageReader::FileNotFoundError:
        return QStringLiteral("Die Datei wurde nicht gefunden.");
    case QImageReader::DeviceError:
        return QStringLiteral("Die Datei kann nicht gelesen werden.");
    case QImageReader::UnsupportedFormatError:
        return QStringLiteral("Das Dateiformat wird nicht unterstützt.");
    case QImageReader::InvalidDataError:
        return QStringLiteral("Die Bilddaten sind beschädigt.");
    case QImageReader::UnknownError:
        break;
    }
    return QStringLiteral("Das Bild kann nicht gelesen werden.");
}

QString anzeige(const QString& pfad) {
    return QDir::toNativeSeparators(pfad);
}

// Decoding may take this much memory. TIFF and BMP are decoded whole before they can be
// scaled down: an A4 scan at 600 dpi or a 48-megapixel picture takes 140 to 190 MB, above
// Qt's 128 MB; 512 MB still reads one of 100 megapixels. JPEG and PNG decode scaled down.
constexpr int DEKODIER_GRENZE_MB = 512;

// Only a regular file is opened: opening a FIFO (say one named x.png) for reading blocks
// until someone writes to it, and a device never ends. `nicht_gefunden` is the message for
// a path where nothing is.
void pruefe_normale_datei(const QString& pfad, const QString& nicht_gefunden) {
    const QFileInfo info(pfad);
    if (!info.exists())
        throw OcrFehler(nicht_gefunden.arg(anzeige(pfad)));
    if (info.isDir())
        throw OcrFehler(QStringLiteral("„%1“ ist ein Ordner, keine Datei.").arg(anzeige(pfad)));
    if (!info.isFile())
        throw OcrFehler(QStringLiteral("„%1“ ist keine normale Datei.").arg(anzeige(pfad)));
    if (!info.isReadable())
        throw OcrFehler(
            QStringLiteral("Die Datei „%1“ darf nicht gelesen werden.").arg(anzeige(pfad)));
}

struct QtDatei final : PlattformDatei {
    QString pfad;
};

struct QtStrom final : PlattformStrom {
    QFile datei;
};

struct QtDekodierer final : PlattformDekodierer {
    QImageReader leser;
    QString pfad;
};

class QtPdf final : public PlattformPdf {
public:
    QtPdf(const QString& pfad, bool mit_textlage)
        : mit_textlage(mit_textlage) {
        pruefe_normale_datei(pfad, QStringLiteral("Die PDF-Datei „%1“ wurde nicht gefunden."));
        const QPdfDocument::Error fehler = dokument.load(pfad);
        if (fehler == QPdfDocument::Error::None)
            return;
        switch (fehler) {
        case QPdfDocument::Error::FileNotFound:
            throw OcrFehler(
                QStringLiteral("Die PDF-Datei „%1“ wurde nicht gefunden.").arg(anzeige(pfad)));
        case QPdfDocument::Error::InvalidFileFormat:
            throw OcrFehler(
                QStringLiteral("„%1“ ist keine lesbare PDF-Datei (beschädigt oder kein PDF).")
                    .arg(anzeige(pfad)));
        case QPdfDocument::Error::IncorrectPassword:
            throw OcrFehler(QStringLiteral("Die PDF-Datei „%1“ ist mit einem Kennwort geschützt.")
                                .arg(anzeige(pfad)));
        case QPdfDocument::Error::UnsupportedSecurityScheme:
            throw OcrFehler(
                QStringLiteral("Die Verschlüsselung der PDF-Datei „%1“ wird nicht unterstützt.")
                    .arg(anzeige(pfad)));
        default:
            throw OcrFehler(
                QStringLiteral("Die PDF-Datei „%1“ lässt sich nicht öffnen.").arg(anzeige(pfad)));
        }
    }

    int seitenzahl() const override { return dokument.pageCount(); }

    QSizeF seitengroesse(int index) const override { return dokument.pagePointSize(index); }

    QImage seite_rendern(int index, QSize pixel) override {
        QPdfDocumentRenderOptions optionen;
        // Stamps and filled-in form fields are part of what the supplier sent.
        optionen.setRenderFlags(QPdfDocumentRenderOptions::RenderFlag::Annotations);
        QImage bild = dokument.render(index, pixel, optionen);
        if (bild.isNull())
            throw OcrFehler(QStringLiteral("Seite %1 der PDF-Datei lässt sich nicht darstellen.")
                                .arg(index + 1));
        return bild;
    }

    PdfText seitentext(int index) override {
        if (!mit_textlage)
            return {};
        return als_pdf_text(dokument.getAllText(index));
    }

    PdfText textabschnitt(int index, int anfang, int laenge) override {
        if (!mit_textlage)
            return {};
        return als_pdf_text(dokument.getSelectionAtIndex(index, anfang, laenge));
    }

private:
    static PdfText als_pdf_text(const QPdfSelection& auswahl) {
        PdfText text;
        text.text = auswahl.text();
        const QList<QPolygonF> teile = auswahl.bounds();
        text.stuecke.reserve(size_t(teile.size()));
        for (const QPolygonF& teil : teile)
            text.stuecke.push_back(teil.boundingRect());
        text.umriss = auswahl.boundingRectangle();
        return text;
    }

    bool mit_textlage;
    QPdfDocument dokument;
};

qint64 pixel(QSize groesse) {
    return qint64(groesse.width()) * qint64(groesse.height());
}

// `groesse` with the same proportions and at most MAX_BILDPIXEL pixels.
QSize verkleinert(QSize groesse) {
    const double faktor = std::sqrt(double(MAX_BILDPIXEL) / double(pixel(groesse)));
    return QSize(std::max(1, int(groesse.width() * faktor)),
                 std::max(1, int(groesse.height() * faktor)));
}

class EchtePlattform final : public OcrPlattform {
public:
    explicit EchtePlattform(const LeseEinstellungen& e)
        : einstellungen(e) {}

    bool vorhanden() const override { return ZELVO_WITH_TESSERACT != 0; }

    std::unique_ptr<PlattformDatei> datei_suchen(const QString& pfad) override {
        if (pfad.isEmpty())
            throw OcrFehler(QStringLiteral("Kein Dateiname angegeben."));
        pruefe_normale_datei(pfad, QStringLiteral("Die Datei „%1“ wurde nicht gefunden."));
        auto datei = std::make_unique<QtDatei>();
        datei->pfad = pfad;
        return datei;
    }

    std::unique_ptr<PlattformStrom> oeffnen(PlattformDatei& datei) override {
        const auto& d = dynamic_cast<const QtDatei&>(datei);
        auto strom = std::make_unique<QtStrom>();
        strom->datei.setFileName(d.pfad);
        if (!strom->datei.open(QIODevice::ReadOnly))
            throw OcrFehler(QStringLiteral("Die Datei „%1“ lässt sich nicht öffnen: %2")
                                .arg(anzeige(d.pfad), strom->datei.errorString()));
        return strom;
    }

    std::unique_ptr<PlattformDekodierer> dekodierer(PlattformStrom& strom) override {
        auto& s = dynamic_cast<QtStrom&>(strom);
        auto dek = std::make_unique<QtDekodierer>();
        dek->pfad = s.datei.fileName();
        // A device that is a file would otherwise be judged by its name first.
        dek->leser.setDecideFormatFromContent(true);
        dek->leser.setDevice(&s.datei);
        // A phone stores a photo taken upright sideways, with a tag saying so.
        dek->leser.setAutoTransform(true);
        dek->leser.setAllocationLimit(DEKODIER_GRENZE_MB);
        if (!dek->leser.canRead())
            throw OcrFehler(QStringLiteral("„%1“ ist kein lesbares Bild: %2")
                                .arg(anzeige(dek->pfad), bildfehler_text(dek->leser.error())));
        return dek;
    }

    QImage erstes_bild(PlattformDekodierer& dekodierer) override {
        auto& d = dynamic_cast<QtDekodierer&>(dekodierer);
        // Told before decoding, JPEG and PNG decode at a fraction of the size, in a fraction
        // of the memory; TIFF and BMP are decoded whole and scaled afterwards. With the
        // orientation applied, the size is that of the upright picture.
        const QSize gespeichert = d.leser.size();
        if (gespeichert.isValid() && pixel(gespeichert) > MAX_BILDPIXEL)
            d.leser.setScaledSize(verkleinert(gespeichert));
        QImage bild = d.leser.read();
        if (bild.isNull())
            throw OcrFehler(QStringLiteral("Das Bild „%1“ lässt sich nicht lesen: %2")
                                .arg(anzeige(d.pfad), d.leser.errorString()));
        if (pixel(bild.size()) > MAX_BILDPIXEL)
            bild = bild.scaled(verkleinert(bild.size()), Qt::IgnoreAspectRatio,
                               Qt::SmoothTransformation);
        return bild;
    }

    std::unique_ptr<PlattformEngine> engine_fuer_sprache(const QString& tag) override {
#if ZELVO_WITH_TESSERACT
        return tesseract_engine(tag);
#else
        Q_UNUSED(tag);
        return nullptr;
#endif
    }

    std::unique_ptr<PlattformEngine> engine_fuer_profilsprachen() override {
#if ZELVO_WITH_TESSERACT
        return tesseract_engine_fuer_profil();
#else
        return nullptr;
#endif
    }

    Erkennungsergebnis erkennen(PlattformEngine& engine, const QImage& bild,
                                const AbbruchFrage& abgebrochen) override {
#if ZELVO_WITH_TESSERACT
        return tesseract_erkennen(engine, bild, abgebrochen, einstellungen);
#else
        Q_UNUSED(engine);
        Q_UNUSED(bild);
        Q_UNUSED(abgebrochen);
        throw OcrFehler(ocr_nicht_verfuegbar());
#endif
    }

    std::unique_ptr<PlattformPdf> pdf_oeffnen(const QString& pfad) override {
        return std::make_unique<QtPdf>(pfad, einstellungen.textlage);
    }

private:
    LeseEinstellungen einstellungen;
};

std::atomic<OcrPlattform*> ersatz{nullptr};

} // namespace

std::unique_ptr<OcrPlattform> echte_plattform(const LeseEinstellungen& einstellungen) {
    return std::make_unique<EchtePlattform>(einstellungen);
}

OcrPlattform& ocr_plattform() {
    if (OcrPlattform* p = ersatz.load())
        return *p;
    static EchtePlattform echt{LeseEinstellungen{}};
    return echt;
}

PlattformErsatz::PlattformErsatz(OcrPlattform& neu)
    : vorher(ersatz.exchange(&neu)) {}

PlattformErsatz::~PlattformErsatz() {
    ersatz.store(vorher);
}

} // namespace zelvo
