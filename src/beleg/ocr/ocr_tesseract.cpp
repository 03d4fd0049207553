#include "ocr_tesseract.h"

#include "ocr.h"
#include "ocr_vorbereitung.h"
#include "ocr_woerter.h"

#include <QFileInfo>
#include <QLocale>
#include <QPainter>
#include <QScopeGuard>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <leptonica/allheaders.h>
#include <mutex>
#include <string>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>
#include <utility>
#include <vector>

namespace zelvo {

namespace {

struct TesseractEngine final : PlattformEngine {
    std::string datenpfad;
    std::string sprache;
    // Loaded with the first image and kept for the next ones of the same document: loading
    // the language data took a fifth of every page's time.
    std::unique_ptr<tesseract::TessBaseAPI> api;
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

// Whether the paper's brightness varies across the page, as in a photo under a lamp or a
// hand's shadow, where one threshold for the whole page loses the darker part. Compares
// the paper (the brightest tenth) of a grid of tiles; `spanne` gets how far the brightest
// and the darkest tile's paper lie apart.
bool ungleich_beleuchtet(Pix* grau, int* papier_hellste = nullptr, int* spanne = nullptr) {
    const int b = int(pixGetWidth(grau));
    const int h = int(pixGetHeight(grau));
    const int wpl = pixGetWpl(grau);
    const l_uint32* daten = pixGetData(grau);
    constexpr int KACHELN = 6;
    int hellste = 0, dunkelste = 255;
    for (int ky = 0; ky < KACHELN; ++ky)
        for (int kx = 0; kx < KACHELN; ++kx) {
            int anzahl[256] = {};
            int summe = 0;
            for (int y = ky * h / KACHELN; y < (ky + 1) * h / KACHELN; y += 2)
                for (int x = kx * b / KACHELN; x < (kx + 1) * b / KACHELN; x += 2) {
                    ++anzahl[GET_DATA_BYTE(daten + std::ptrdiff_t(y) * wpl, x)];
                    ++summe;
                }
            int papier = 255;
            for (int rest = summe / 10; papier > 0 && (rest -= anzahl[papier]) > 0;)
                --papier;
            hellste = std::max(hellste, papier);
            dunkelste = std::min(dunkelste, papier);
        }
    if (papier_hellste)
        *papier_hellste = hellste;
    if (spanne)
        *spanne = hellste - dunkelste;
    return hellste - dunkelste > 20;
}

// The words the engine recognised, line by line, with the glyph edges of short words.
std::vector<std::vector<GelesenesWort>> zeilen_von(tesseract::TessBaseAPI& api) {
    std::vector<std::vector<GelesenesWort>> zeilen;
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (!it || it->Empty(tesseract::RIL_WORD))
        return zeilen;
    std::vector<GelesenesWort> zeile;
    bool erstes = true;
    do {
        if (!erstes && it->IsAtBeginningOf(tesseract::RIL_TEXTLINE) && !zeile.empty())
            zeilen.push_back(std::exchange(zeile, {}));
        erstes = false;
        int links = 0, oben = 0, rechts = 0, unten = 0;
        if (!it->BoundingBox(tesseract::RIL_WORD, &links, &oben, &rechts, &unten))
            continue;
        const std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_WORD));
        GelesenesWort wort{WortBox{float(links), float(oben), float(rechts - links),
                                   float(unten - oben), QString::fromUtf8(text ? text.get() : "")},
                           {},
                           {}};
        if (wort.box.Text.size() >= 2 && wort.box.Text.size() <= 8) {
            tesseract::LTRResultIterator zeichen(*it);
            for (;;) {
                int zl = 0, zo = 0, zr = 0, zu = 0;
                if (zeichen.BoundingBox(tesseract::RIL_SYMBOL, &zl, &zo, &zr, &zu)) {
                    wort.zeichen_links.push_back(zl);
                    wort.zeichen_rechts.push_back(zr);
                }
                if (zeichen.IsAtFinalElement(tesseract::RIL_WORD, tesseract::RIL_SYMBOL) ||
                    !zeichen.Next(tesseract::RIL_SYMBOL))
                    break;
            }
        }
        zeile.push_back(std::move(wort));
    } while (it->Next(tesseract::RIL_WORD));
    if (!zeile.empty())
        zeilen.push_back(std::move(zeile));
    return zeilen;
}

// The characters of a quantity and of the parser's unit words. Read with these alone, a
// quantity the whole page's reading garbled ("a3" for "13 l") mostly comes out right.
constexpr const char* MENGENZEICHEN = "0123456789, kgKGlLmMsStTüÜcCeEuUpPoOrRiInNdDaA";

// Reads every row's garbled quantity once more from its own patch of the page, and takes
// the new reading only where it is a quantity with its unit.
void mengen_nachgelesen(tesseract::TessBaseAPI& api, Pix* pix,
                        std::vector<std::vector<GelesenesWort>>& zeilen,
                        const AbbruchFrage& abgebrochen) {
    const int b = int(pixGetWidth(pix));
    const int h = int(pixGetHeight(pix));
    bool eingestellt = false;
    for (auto& zeile : zeilen) {
        const auto stelle = unklare_menge(zeile);
        if (!stelle)
            continue;
        if (abgebrochen())
            break;
        if (!eingestellt) {
            api.SetPageSegMode(tesseract::PSM_SINGLE_LINE);
            api.SetVariable("tessedit_char_whitelist", MENGENZEICHEN);
            eingestellt = true;
        }
        // The cell's words together, with a margin of a third of their height, so that no
        // glyph touches the edge.
        WortBox zelle = zeile[stelle->erstes].box;
        for (size_t i = stelle->erstes + 1; i <= stelle->letztes; ++i) {
            const WortBox& w = zeile[i].box;
            const float unten = std::max(zelle.Y + zelle.Height, w.Y + w.Height);
            zelle.Y = std::min(zelle.Y, w.Y);
            zelle.Height = unten - zelle.Y;
            zelle.Width = w.X + w.Width - zelle.X;
        }
        const int rand = int(std::lround(zelle.Height / 3));
        const int links = std::max(0, int(std::lround(zelle.X)) - rand);
        const int oben = std::max(0, int(std::lround(zelle.Y)) - rand);
        const int rechts = std::min(b, int(std::lround(zelle.X + zelle.Width)) + rand);
        const int unten = std::min(h, int(std::lround(zelle.Y + zelle.Height)) + rand);
        if (rechts - links < 3 || unten - oben < 3)
            continue;
        api.SetRectangle(links, oben, rechts - links, unten - oben);
        if (api.Recognize(nullptr) != 0)
            continue;
        std::vector<GelesenesWort> gelesen;
        for (auto& z : zeilen_von(api))
            gelesen.insert(gelesen.end(), z.begin(), z.end());
        const QString menge = nachgelesene_menge(gelesen);
        if (menge.isEmpty())
            continue;
        zelle.Text = menge;
        const auto anfang = zeile.begin() + std::ptrdiff_t(stelle->erstes);
        zeile.erase(anfang + 1, zeile.begin() + std::ptrdiff_t(stelle->letztes) + 1);
        *anfang = GelesenesWort{zelle, {}, {}};
    }
    // The instance keeps what it was told for the next page.
    if (eingestellt)
        api.SetVariable("tessedit_char_whitelist", "");
}

// How far the paper's brightness across the page spreads under a shadow: a lamp's uneven
// light on a photo gave 30 to 35 grey levels, a hand's shadow over half the page 114.
constexpr int SCHATTEN = 60;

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
    auto& tess = dynamic_cast<TesseractEngine&>(engine);
    if (bild.isNull() || bild.width() < 3 || bild.height() < 3)
        return {}; // nothing Tesseract could find words in
    schweige_einmal();

    PixPtr pix = als_grau_pix(bild);
    if (einstellungen.geradeziehen) {
        if (PixPtr gerade = geradegezogen(pix.get()))
            pix = std::move(gerade);
    }
    int papier = 0;
    if (ungleich_beleuchtet(pix.get(), &papier))
        papier = 0;
    tabellenlinien_entfernen(pix.get(), papier);
    punktlinien_entfernen(pix.get(), papier);
    // Measured: Sauvola rescues shadowed and tilted photos but costs clean scans rows, so
    // only where the paper's brightness says it is a photo. Under a hand's shadow its
    // window still loses digits at the shadow's edge; the page evened out first keeps them.
    int spanne = 0;
    const bool sauvola = ungleich_beleuchtet(pix.get(), nullptr, &spanne);
    if (spanne > SCHATTEN) {
        if (PixPtr eben{pixBackgroundNormSimple(pix.get(), nullptr, nullptr)})
            pix = std::move(eben);
    }

    if (!tess.api) {
        auto api = std::make_unique<tesseract::TessBaseAPI>();
        if (api->Init(tess.datenpfad.c_str(), tess.sprache.c_str(), tesseract::OEM_DEFAULT) != 0)
            throw OcrFehler(
                QStringLiteral("Die Texterkennung kann die Sprache „%1“ aus %2 nicht laden.")
                    .arg(QString::fromStdString(tess.sprache),
                         QString::fromStdString(tess.datenpfad)));
        tess.api = std::move(api);
    }
    tesseract::TessBaseAPI& api = *tess.api;
    // An instance that failed or was stopped halfway is not trusted with the next page; a
    // finished one forgets this page's image and results, keeping its language data.
    bool fertig = false;
    const auto aufraeumen = qScopeGuard([&] {
        if (fertig)
            api.Clear();
        else
            tess.api.reset();
    });
    api.SetPageSegMode(static_cast<tesseract::PageSegMode>(einstellungen.seitensegmentierung));
    // Set for every page: the instance keeps what the previous page was told.
    api.SetVariable("thresholding_method", sauvola ? "2" : "0");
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
    std::vector<std::vector<GelesenesWort>> zeilen = zeilen_von(api);
    mengen_nachgelesen(api, pix.get(), zeilen, frage);
    // A stop asked for while the quantities were read once more is a stop too.
    if (frage())
        throw OcrFehler(QStringLiteral("Die Texterkennung wurde abgebrochen."));
    for (const auto& z : zeilen)
        ergebnis.Lines.push_back(zeile_berichtigt(z));
    fertig = true;
    return ergebnis;
}

} // namespace zelvo
