#include "ocr_tesseract.h"

#include "beleg_parser.h"
#include "ocr.h"

#include <QFileInfo>
#include <QLocale>
#include <QPainter>
#include <QRegularExpression>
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
// Leptonica's own threshold for an angle it trusts.
constexpr float SICHER_SCHRAEG = 3.0f;

// The bitmap turned so that its text rows run level, or none when it is straight already
// or its tilt cannot be told.
PixPtr geradegezogen(Pix* grau) {
    const PixPtr binaer(pixConvertTo1(grau, 130));
    if (!binaer)
        return nullptr;
    l_float32 grad = 0;
    l_float32 sicherheit = 0;
    if (pixFindSkew(binaer.get(), &grad, &sicherheit) != 0)
        sicherheit = 0;
    if (sicherheit < SICHER_SCHRAEG) {
        // Leptonica looks at the page reduced four and two times, where the rows of small
        // print run together and a wrong angle comes out with middling confidence (0.3°
        // for 1.5° at 1.8). Looked at half as much reduced, they stand apart again.
        l_float32 fein_grad = 0;
        l_float32 fein_sicherheit = 0;
        if (pixFindSkewSweepAndSearch(binaer.get(), &fein_grad, &fein_sicherheit, 2, 1, 7.0f, 1.0f,
                                      0.01f) == 0 &&
            fein_sicherheit > sicherheit) {
            grad = fein_grad;
            sicherheit = fein_sicherheit;
        }
    }
    if (std::abs(grad) < MIN_SCHRAEG_GRAD || sicherheit < MIN_SCHRAEG_SICHERHEIT)
        return nullptr;
    constexpr double BOGEN_PRO_GRAD = 3.14159265358979323846 / 180;
    return PixPtr(
        pixRotate(grau, float(grad * BOGEN_PRO_GRAD), L_ROTATE_AREA_MAP, L_BRING_IN_WHITE, 0, 0));
}

// Dark enough to be ink on a page lit well enough to read.
constexpr int TINTE = 128;

// Table rules run on far longer than any letter, so Tesseract takes the cells between them
// for pictures and drops their rows. Whitens every horizontal or vertical dark run longer
// than a tenth of the page's width (or a fifteenth of its height).
void linien_entfernen(Pix* grau) {
    const int b = int(pixGetWidth(grau));
    const int h = int(pixGetHeight(grau));
    const int wpl = pixGetWpl(grau);
    l_uint32* daten = pixGetData(grau);
    const auto zeile = [&](int y) { return daten + std::ptrdiff_t(y) * wpl; };
    std::vector<uint8_t> weg(size_t(b) * size_t(h), 0);
    const int waagrecht = std::max(40, b / 10);
    for (int y = 0; y < h; ++y) {
        const l_uint32* z = zeile(y);
        for (int x = 0; x < b;) {
            if (int(GET_DATA_BYTE(z, x)) >= TINTE) {
                ++x;
                continue;
            }
            int ende = x;
            while (ende < b && int(GET_DATA_BYTE(z, ende)) < TINTE)
                ++ende;
            if (ende - x >= waagrecht)
                std::fill(weg.begin() + std::ptrdiff_t(y) * b + x,
                          weg.begin() + std::ptrdiff_t(y) * b + ende, 1);
            x = ende;
        }
    }
    const int senkrecht = std::max(40, h / 15);
    for (int x = 0; x < b; ++x)
        for (int y = 0; y < h;) {
            if (int(GET_DATA_BYTE(zeile(y), x)) >= TINTE) {
                ++y;
                continue;
            }
            int ende = y;
            while (ende < h && int(GET_DATA_BYTE(zeile(ende), x)) < TINTE)
                ++ende;
            if (ende - y >= senkrecht)
                for (int i = y; i < ende; ++i)
                    weg[size_t(i) * size_t(b) + size_t(x)] = 1;
            y = ende;
        }
    for (int y = 0; y < h; ++y) {
        l_uint32* z = zeile(y);
        for (int x = 0; x < b; ++x)
            if (weg[size_t(y) * size_t(b) + size_t(x)])
                SET_DATA_BYTE(z, x, 255);
    }
}

struct BoxaLoescher {
    void operator()(Boxa* boxa) const { boxaDestroy(&boxa); }
};

// A dotted leader comes out of Tesseract as letters ("nn", "EEE") between the quantity and
// the amount. Whitens every run of at least four dots on one line at an even pitch; the
// comma of an amount or a lone full stop stays.
void punktlinien_entfernen(Pix* grau) {
    const PixPtr binaer(pixConvertTo1(grau, TINTE));
    if (!binaer)
        return;
    const std::unique_ptr<Boxa, BoxaLoescher> boxen(pixConnCompBB(binaer.get(), 8));
    if (!boxen)
        return;
    struct Fleck {
        int x, y, b, h;
    };
    std::vector<Fleck> flecken;
    std::vector<int> hoehen;
    for (int i = 0; i < boxaGetCount(boxen.get()); ++i) {
        Fleck f{};
        if (boxaGetBoxGeometry(boxen.get(), i, &f.x, &f.y, &f.b, &f.h) == 0) {
            flecken.push_back(f);
            hoehen.push_back(f.h);
        }
    }
    if (hoehen.size() < 8)
        return;
    std::nth_element(hoehen.begin(), hoehen.begin() + std::ptrdiff_t(hoehen.size() / 2),
                     hoehen.end());
    const int schrift = hoehen[hoehen.size() / 2];
    const int punkt = std::max(2, schrift * 3 / 10);
    std::vector<Fleck> punkte;
    for (const Fleck& f : flecken)
        if (f.b <= punkt && f.h <= punkt && f.b * 3 >= f.h && f.h * 3 >= f.b)
            punkte.push_back(f);
    // By line (centre, coarsely), then left to right.
    std::sort(punkte.begin(), punkte.end(), [](const Fleck& a, const Fleck& c) {
        return std::pair(a.y + a.h / 2, a.x) < std::pair(c.y + c.h / 2, c.x);
    });
    std::vector<bool> genommen(punkte.size(), false);
    for (size_t i = 0; i < punkte.size(); ++i) {
        if (genommen[i])
            continue;
        // Follow the chain of dots to the right on about the same height.
        std::vector<size_t> kette{i};
        for (size_t j = i + 1; j < punkte.size(); ++j) {
            const Fleck& letzter = punkte[kette.back()];
            const Fleck& p = punkte[j];
            if ((p.y + p.h / 2) - (punkte[i].y + punkte[i].h / 2) > punkt + 2)
                break; // sorted by height: no more dots on this line
            if (genommen[j] ||
                std::abs((p.y + p.h / 2) - (letzter.y + letzter.h / 2)) > punkt / 2 + 1)
                continue;
            const int abstand = p.x - (letzter.x + letzter.b);
            if (abstand < 0 || abstand > 3 * schrift)
                continue;
            if (kette.size() >= 2) {
                const Fleck& davor = punkte[kette[kette.size() - 2]];
                const int schritt = letzter.x - davor.x;
                if (std::abs((p.x - letzter.x) - schritt) > std::max(2, schritt / 3))
                    continue;
            }
            kette.push_back(j);
        }
        if (kette.size() < 4)
            continue;
        for (const size_t k : kette) {
            genommen[k] = true;
            const Fleck& p = punkte[k];
            Box* rahmen = boxCreate(p.x - 1, p.y - 1, p.b + 2, p.h + 2);
            pixSetInRectArbitrary(grau, rahmen, 255);
            boxDestroy(&rahmen);
        }
    }
}

bool ist_menge(const QString& wort) {
    static const QRegularExpression menge(QStringLiteral("^\\d+(,\\d+)?$"));
    return menge.match(wort).hasMatch();
}

bool ist_betrag(const QString& wort) {
    static const QRegularExpression betrag(QStringLiteral("^-?\\d[\\d.]*,\\d\\d$"));
    return betrag.match(wort).hasMatch();
}

// What the litre's "l" of a quantity column comes out as: a stroke, read as a one, a
// capital I, a bar or, on a photo, a dotless i. (A gram's "g" read as a nine did not occur
// in the measurement.)
QString als_einheit(const QString& wort) {
    if (wort == QStringLiteral("1") || wort == QStringLiteral("I") || wort == QStringLiteral("|") ||
        wort == QStringLiteral("l") || wort == QStringLiteral("\u0131"))
        return QStringLiteral("l");
    return {};
}

bool ist_einheitswort(const QString& wort) {
    const std::u32string klein = wort.toLower().toStdU32String();
    return std::any_of(EINHEIT_MAP.begin(), EINHEIT_MAP.end(),
                       [&](const EinheitZuordnung& e) { return e.wort == klein; });
}

bool hat_ziffer(const QString& wort) {
    return std::any_of(wort.begin(), wort.end(), [](QChar c) { return c.isDigit(); });
}

// A dotted leader the page's noise kept from being whitened comes out as short runs of
// letters and marks ("Re re", ": =") between a row's quantity and its amount, where the
// parser would take them for part of the row. They go when nothing but them stands between
// the quantity or its unit and the amount that ends the row.
std::vector<GelesenesWort> leiterreste_entfernt(std::vector<GelesenesWort> zeile) {
    if (zeile.size() < 3 || !ist_betrag(zeile.back().box.Text))
        return zeile;
    const size_t betrag = zeile.size() - 1;
    size_t anker = betrag;
    for (size_t i = betrag; i-- > 0;) {
        const QString& text = zeile[i].box.Text;
        if (hat_ziffer(text) || ist_einheitswort(text) || !als_einheit(text).isEmpty()) {
            anker = i;
            break;
        }
    }
    if (anker == betrag || anker + 1 == betrag)
        return zeile;
    const QString& text = zeile[anker].box.Text;
    static const QRegularExpression menge_mit_einheit(
        QStringLiteral("^\\d+(,\\d+)?(kg|g|l|ml|Stk)$"), QRegularExpression::CaseInsensitiveOption);
    const bool nach_menge = ist_menge(text) || menge_mit_einheit.match(text).hasMatch() ||
                            ((ist_einheitswort(text) || !als_einheit(text).isEmpty()) &&
                             anker > 0 && ist_menge(zeile[anker - 1].box.Text));
    if (!nach_menge)
        return zeile;
    // A unit the parser does not know ("29 Bund") stays with its quantity.
    static const QRegularExpression wort(QStringLiteral("^\\p{L}{3,}$"));
    if (ist_menge(text) && wort.match(zeile[anker + 1].box.Text).hasMatch())
        ++anker;
    zeile.erase(zeile.begin() + std::ptrdiff_t(anker) + 1, zeile.begin() + std::ptrdiff_t(betrag));
    return zeile;
}

// Between a quantity and an amount there is a unit, not a second number: "3 1 60,36" and
// "31 60,36" with a gap before the last glyph are "3 l 60,36". Runs on the recognised words
// of one line, before anything parses them.
std::vector<WortBox> einheiten_berichtigt(const std::vector<GelesenesWort>& zeile) {
    std::vector<WortBox> aus;
    for (size_t i = 0; i < zeile.size(); ++i) {
        const GelesenesWort& w = zeile[i];
        const bool betrag_danach = i + 1 < zeile.size() && ist_betrag(zeile[i + 1].box.Text);
        const QString& text = w.box.Text;
        if (betrag_danach && !aus.empty() && ist_menge(aus.back().Text) &&
            !ist_betrag(aus.back().Text)) {
            if (const QString einheit = als_einheit(text); !einheit.isEmpty()) {
                WortBox b = w.box;
                b.Text = einheit;
                aus.push_back(b);
                continue;
            }
        }
        // "13.1" and "13:1": a quantity column's decimal separator is a comma, so the mark
        // stands where the gap before the unit was.
        static const QRegularExpression mit_zeichen(
            QStringLiteral("^(\\d+(?:,\\d+)?)[.:][1Il|\u0131]$"));
        if (const auto treffer = mit_zeichen.match(text); betrag_danach && treffer.hasMatch()) {
            const double anteil = double(treffer.capturedLength(1)) / double(text.size());
            WortBox menge = w.box;
            menge.Text = treffer.captured(1);
            menge.Width = float(w.box.Width * anteil);
            WortBox einheit = w.box;
            einheit.Text = QStringLiteral("l");
            einheit.X = w.box.X + w.box.Width - w.box.Width / float(text.size());
            einheit.Width = w.box.Width / float(text.size());
            aus.push_back(menge);
            aus.push_back(einheit);
            continue;
        }
        const size_t n = w.zeichen_links.size();
        if (betrag_danach && n >= 2 && size_t(text.size()) == n &&
            ist_menge(text.left(int(n) - 1)) && !als_einheit(text.right(1)).isEmpty()) {
            const int luecke = w.zeichen_links[n - 1] - w.zeichen_rechts[n - 2];
            const int zeichenbreite = w.zeichen_rechts[n - 2] - w.zeichen_links[n - 2];
            if (luecke * 2 > zeichenbreite) {
                WortBox menge = w.box;
                menge.Text = text.left(int(n) - 1);
                menge.Width = float(w.zeichen_rechts[n - 2]) - menge.X;
                WortBox einheit = w.box;
                einheit.Text = als_einheit(text.right(1));
                einheit.X = float(w.zeichen_links[n - 1]);
                einheit.Width = w.box.X + w.box.Width - einheit.X;
                aus.push_back(menge);
                aus.push_back(einheit);
                continue;
            }
        }
        aus.push_back(w.box);
    }
    return aus;
}

// What is left of a table's rules where they were too short to be whitened before
// recognition (a row's own cell walls): bars standing alone, and a bar or full stop stuck
// to the amount before the right-hand wall. No word of an invoice row is only bars.
std::vector<WortBox> tabellenreste_entfernt(std::vector<WortBox> zeile) {
    std::vector<WortBox> aus;
    for (WortBox& w : zeile) {
        if (!w.Text.isEmpty() &&
            std::all_of(w.Text.begin(), w.Text.end(), [](QChar c) { return c == u'|'; }))
            continue;
        if (w.Text.size() > 4 && (w.Text.endsWith(u'|') || w.Text.endsWith(u'.')) &&
            ist_betrag(w.Text.chopped(1)))
            w.Text.chop(1);
        aus.push_back(std::move(w));
    }
    return aus;
}

// Whether the paper's brightness varies across the page, as in a photo under a lamp or a
// hand's shadow, where one threshold for the whole page loses the darker part. Compares
// the paper (the brightest tenth) of a grid of tiles.
bool ungleich_beleuchtet(Pix* grau) {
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
    return hellste - dunkelste > 20;
}

bool frage_abbruch(void* frage, int) {
    return (*static_cast<const AbbruchFrage*>(frage))();
}

} // namespace

std::vector<WortBox> zeile_berichtigt(std::vector<GelesenesWort> zeile) {
    return tabellenreste_entfernt(einheiten_berichtigt(leiterreste_entfernt(std::move(zeile))));
}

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
    linien_entfernen(pix.get());
    punktlinien_entfernen(pix.get());
    // Measured: Sauvola rescues shadowed and tilted photos but costs clean scans rows, so
    // only where the paper's brightness says it is a photo.
    const bool sauvola = ungleich_beleuchtet(pix.get());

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
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (!it || it->Empty(tesseract::RIL_WORD)) {
        fertig = true;
        return ergebnis;
    }
    std::vector<GelesenesWort> zeile;
    const auto zeile_fertig = [&] {
        if (zeile.empty())
            return;
        ergebnis.Lines.push_back(zeile_berichtigt(std::move(zeile)));
        zeile.clear();
    };
    bool erstes = true;
    do {
        if (!erstes && it->IsAtBeginningOf(tesseract::RIL_TEXTLINE))
            zeile_fertig();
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
    zeile_fertig();
    fertig = true;
    return ergebnis;
}

} // namespace zelvo
