#include "ocr_tesseract.h"

#include "ocr.h"

#include <QFileInfo>
#include <QLocale>
#include <QPainter>
#include <QStringList>
#include <cmath>
#include <leptonica/allheaders.h>
#include <mutex>
#include <string>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>
#include <vector>

namespace zelvo {

namespace {

struct TesseractEngine final : PlattformEngine {
    std::string datenpfad;
    std::string sprache;
};

// Tesseract's and Leptonica's message switches are process-wide variables; set them once,
// before the first instance exists, so that no two threads ever write them.
void schweige_einmal() {
    static std::once_flag einmal;
    std::call_once(einmal, [] {
        setMsgSeverity(L_SEVERITY_NONE);
        tesseract::TessBaseAPI api;
        api.SetVariable("debug_file", "/dev/null");
    });
}

struct PixLoescher {
    void operator()(Pix* pix) const { pixDestroy(&pix); }
};
using PixPtr = std::unique_ptr<Pix, PixLoescher>;

PixPtr als_grau_pix(const QImage& bild) {
    QImage grau;
    if (bild.hasAlphaChannel()) {
        // Dropping alpha would turn a transparent background black, under black text.
        grau = QImage(bild.size(), QImage::Format_Grayscale8);
        grau.fill(Qt::white);
        QPainter(&grau).drawImage(0, 0, bild);
    } else {
        grau = bild.convertToFormat(QImage::Format_Grayscale8);
    }
    PixPtr pix(pixCreate(grau.width(), grau.height(), 8));
    if (!pix)
        throw OcrFehler(QStringLiteral("Zu wenig Speicher für ein Bild von %1 × %2 Pixeln.")
                            .arg(bild.width())
                            .arg(bild.height()));
    l_uint32* daten = pixGetData(pix.get());
    const int wpl = pixGetWpl(pix.get());
    for (int y = 0; y < grau.height(); ++y) {
        const uchar* quelle = grau.constScanLine(y);
        l_uint32* zeile = daten + std::ptrdiff_t(y) * wpl;
        for (int x = 0; x < grau.width(); ++x)
            SET_DATA_BYTE(zeile, x, quelle[x]);
    }
    return pix;
}

// Leptonica's own deskew gives up below a confidence of 3, which a sparse invoice of a few
// rows does not reach (measured 2.8 to 3.0 on tilted ones); a page without any lines of
// text gives 0 or no answer at all.
constexpr float MIN_SCHRAEG_SICHERHEIT = 1.5f;
constexpr float MIN_SCHRAEG_GRAD = 0.1f;

// The bitmap turned so that its text rows run level, or none when it is straight already
// or its tilt cannot be told.
PixPtr geradegezogen(Pix* grau) {
    const PixPtr binaer(pixConvertTo1(grau, 130));
    if (!binaer)
        return nullptr;
    l_float32 grad = 0;
    l_float32 sicherheit = 0;
    if (pixFindSkew(binaer.get(), &grad, &sicherheit) != 0)
        return nullptr;
    if (std::abs(grad) < MIN_SCHRAEG_GRAD || sicherheit < MIN_SCHRAEG_SICHERHEIT)
        return nullptr;
    constexpr double BOGEN_PRO_GRAD = 3.14159265358979323846 / 180;
    return PixPtr(
        pixRotate(grau, float(grad * BOGEN_PRO_GRAD), L_ROTATE_AREA_MAP, L_BRING_IN_WHITE, 0, 0));
}

bool frage_abbruch(void* frage, int) {
    return (*static_cast<const AbbruchFrage*>(frage))();
}

} // namespace

QString tesseract_sprache(const QString& tag) {
    const QLocale ort(tag);
    if (ort.language() == QLocale::C || ort.language() == QLocale::AnyLanguage)
        return {};
    if (ort.language() == QLocale::Chinese)
        return ort.script() == QLocale::TraditionalChineseScript ? QStringLiteral("chi_tra")
                                                                 : QStringLiteral("chi_sim");
    return QLocale::languageToCode(ort.language(), QLocale::ISO639Part2T);
}

QString tessdata_verzeichnis() {
    const QString gesetzt = qEnvironmentVariable("TESSDATA_PREFIX");
    if (!gesetzt.isEmpty())
        return gesetzt;
    return QStringLiteral("/usr/share/tesseract-ocr/5/tessdata");
}

std::unique_ptr<PlattformEngine> tesseract_engine(const QString& tag) {
    const QString sprache = tesseract_sprache(tag);
    if (sprache.isEmpty())
        return nullptr;
    const QString verzeichnis = tessdata_verzeichnis();
    if (!QFileInfo(verzeichnis + QLatin1Char('/') + sprache + QStringLiteral(".traineddata"))
             .isFile())
        return nullptr;
    auto engine = std::make_unique<TesseractEngine>();
    engine->datenpfad = verzeichnis.toStdString();
    engine->sprache = sprache.toStdString();
    return engine;
}

std::unique_ptr<PlattformEngine> tesseract_engine_fuer_profil() {
    for (const QString& tag : QLocale::system().uiLanguages())
        if (auto engine = tesseract_engine(tag))
            return engine;
    return nullptr;
}

Erkennungsergebnis tesseract_erkennen(PlattformEngine& engine, const QImage& bild,
                                      const AbbruchFrage& abgebrochen,
                                      const LeseEinstellungen& einstellungen) {
    const auto& tess = dynamic_cast<const TesseractEngine&>(engine);
    if (bild.isNull() || bild.width() < 3 || bild.height() < 3)
        return {}; // nothing Tesseract could find words in
    schweige_einmal();

    PixPtr pix = als_grau_pix(bild);
    if (einstellungen.geradeziehen) {
        if (PixPtr gerade = geradegezogen(pix.get()))
            pix = std::move(gerade);
    }

    tesseract::TessBaseAPI api;
    if (api.Init(tess.datenpfad.c_str(), tess.sprache.c_str(), tesseract::OEM_DEFAULT) != 0)
        throw OcrFehler(
            QStringLiteral("Die Texterkennung kann die Sprache „%1“ aus %2 nicht laden.")
                .arg(QString::fromStdString(tess.sprache), QString::fromStdString(tess.datenpfad)));
    api.SetPageSegMode(static_cast<tesseract::PageSegMode>(einstellungen.seitensegmentierung));
    api.SetImage(pix.get());

    tesseract::ETEXT_DESC ueberwachung;
    AbbruchFrage frage = abgebrochen ? abgebrochen : AbbruchFrage([] { return false; });
    ueberwachung.cancel = &frage_abbruch;
    ueberwachung.cancel_this = &frage;
    const int status = api.Recognize(&ueberwachung);
    if (frage())
        throw OcrFehler(QStringLiteral("Die Texterkennung wurde abgebrochen."));
    if (status != 0)
        throw OcrFehler(QStringLiteral("Die Texterkennung ist an diesem Bild gescheitert."));

    Erkennungsergebnis ergebnis;
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (!it || it->Empty(tesseract::RIL_WORD))
        return ergebnis;
    do {
        if (ergebnis.Lines.empty() || it->IsAtBeginningOf(tesseract::RIL_TEXTLINE))
            ergebnis.Lines.emplace_back();
        int links = 0, oben = 0, rechts = 0, unten = 0;
        if (!it->BoundingBox(tesseract::RIL_WORD, &links, &oben, &rechts, &unten))
            continue;
        const std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_WORD));
        ergebnis.Lines.back().push_back(WortBox{float(links), float(oben), float(rechts - links),
                                                float(unten - oben),
                                                QString::fromUtf8(text ? text.get() : "")});
    } while (it->Next(tesseract::RIL_WORD));
    return ergebnis;
}

} // namespace zelvo
