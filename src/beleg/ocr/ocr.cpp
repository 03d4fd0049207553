#include "ocr.h"

#include "ocr_intern.h"
#include "pdf_textlage.h"
#include "text.h"

#include <QPainter>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace zelvo {

namespace {

const QString NICHT_VERFUEGBAR = ocr_nicht_verfuegbar();
// No engine for German nor for any of the user's languages.
#ifdef Q_OS_WIN
const QString KEINE_SPRACHE = QStringLiteral("Keine OCR-Sprache in Windows installiert.");
#else
const QString KEINE_SPRACHE =
    QStringLiteral("Texterkennung nicht möglich: Die deutschen Sprachdaten für Tesseract fehlen "
                   "(Paket tesseract-ocr-deu).");
#endif
const QString ABGEBROCHEN = QStringLiteral("Die Texterkennung wurde abgebrochen.");

constexpr double SEITENBILD_PIXEL_PRO_PUNKT = 2.5; // 180 pixels per inch
constexpr int PIXEL_PRO_METER_180 = 7087;          // 180 dpi, written into the page images
// Largest page image a PDF page may ask for, in pixels.
constexpr qint64 MAX_SEITENPIXEL = 25'000'000;

// Raised by alle_erkennungen_abbrechen; a recognition that started under an older value
// stops. A counter rather than a flag, so that recognitions started afterwards run.
std::atomic<std::uint64_t> abbruch_generation{0};

// PDF rendering is kept to one document at a time. QtPdf does serialise its PDFium calls
// today, but only as an internal detail of QtPdf, not as a promise of its interface; and
// since PDFium would work one page at a time anyway, letting a second document render
// alongside only adds a second full-size page bitmap to the peak memory.
std::mutex render_sperre;

void pruefe_abbruch(const AbbruchFrage& abgebrochen) {
    if (abgebrochen && abgebrochen())
        throw OcrFehler(ABGEBROCHEN);
}

struct Wort {
    double mitte;
    double x;
    const WortBox* box;
};

} // namespace

bool ist_pdf_pfad(const QString& pfad) {
    const qsizetype trenner =
        std::max(pfad.lastIndexOf(QLatin1Char('/')), pfad.lastIndexOf(QLatin1Char('\\')));
    const QString name = pfad.mid(trenner + 1);
    qsizetype anfang = 0;
    while (anfang < name.size() && name[anfang] == QLatin1Char('.'))
        ++anfang;
    const qsizetype punkt = name.lastIndexOf(QLatin1Char('.'));
    if (punkt < anfang)
        return false;
    return name.mid(punkt).toLower() == QStringLiteral(".pdf");
}

std::vector<std::vector<WortBox>> gedruckte_reihen(const Erkennungsergebnis& ergebnis) {
    std::vector<Wort> woerter;
    std::vector<double> hoehen;
    for (const auto& zeile : ergebnis.zeilen)
        for (const WortBox& w : zeile) {
            const double hoehe = double(w.hoehe);
            woerter.push_back(Wort{double(w.y) + hoehe / 2, double(w.x), &w});
            hoehen.push_back(hoehe);
        }
    if (woerter.empty())
        return {};

    // The element at index n/2 of the sorted heights: the upper middle for an even count.
    const auto mitte = hoehen.begin() + std::ptrdiff_t(hoehen.size() / 2);
    std::nth_element(hoehen.begin(), mitte, hoehen.end());
    const double toleranz = std::max(*mitte * 0.6, 6.0);

    std::stable_sort(woerter.begin(), woerter.end(),
                     [](const Wort& a, const Wort& b) { return a.mitte < b.mitte; });

    std::vector<std::vector<WortBox>> reihen;
    auto zeile_anfang = woerter.begin();
    const auto zeile_schreiben = [&](std::vector<Wort>::iterator bis) {
        std::stable_sort(zeile_anfang, bis, [](const Wort& a, const Wort& b) { return a.x < b.x; });
        std::vector<WortBox>& reihe = reihen.emplace_back();
        for (auto w = zeile_anfang; w != bis; ++w)
            reihe.push_back(*w->box);
    };
    double referenz = zeile_anfang->mitte;
    for (auto w = woerter.begin() + 1; w != woerter.end(); ++w)
        if (w->mitte - referenz > toleranz) {
            zeile_schreiben(w);
            zeile_anfang = w;
            referenz = w->mitte;
        }
    zeile_schreiben(woerter.end());
    return reihen;
}

QString als_zeilen(const std::vector<std::vector<WortBox>>& reihen) {
    QString text;
    for (std::size_t r = 0; r < reihen.size(); ++r) {
        if (r != 0)
            text += QLatin1Char('\n');
        for (std::size_t i = 0; i < reihen[r].size(); ++i) {
            if (i != 0)
                text += QLatin1Char(' ');
            text += reihen[r][i].text;
        }
    }
    return text;
}

QString gedruckte_zeilen(const Erkennungsergebnis& ergebnis) {
    return als_zeilen(gedruckte_reihen(ergebnis));
}

namespace {

// A new engine for "de", else "de-DE", else the user's languages.
std::unique_ptr<PlattformEngine> engine_waehlen() {
    OcrPlattform& plattform = ocr_plattform();
    for (const QString& tag : {QStringLiteral("de"), QStringLiteral("de-DE")})
        if (auto engine = plattform.engine_fuer_sprache(tag))
            return engine;
    if (auto engine = plattform.engine_fuer_profilsprachen())
        return engine;
    throw OcrFehler(KEINE_SPRACHE);
}

// Reads one image file to its regrouped rows, one platform step after the other.
std::vector<std::vector<WortBox>> bild_lesen(const QString& pfad, const AbbruchFrage& abgebrochen) {
    OcrPlattform& plattform = ocr_plattform();
    QImage bild;
    {
        const auto datei = plattform.datei_suchen(pfad);
        const auto strom = plattform.oeffnen(*datei);
        const auto dekodierer = plattform.dekodierer(*strom);
        bild = plattform.erstes_bild(*dekodierer);
    }
    const auto engine = engine_waehlen();
    return gedruckte_reihen(plattform.erkennen(*engine, bild, abgebrochen));
}

// Renders page `i` onto white, in grey: the engine reads grey, and a grey page takes a
// third of the memory of a coloured one while the document's pages wait for it.
QImage seitenbild(PlattformPdf& pdf, int i) {
    const QSizeF punkte = pdf.seitengroesse(i);
    const double breite = std::ceil(punkte.width() * SEITENBILD_PIXEL_PRO_PUNKT);
    const double hoehe = std::ceil(punkte.height() * SEITENBILD_PIXEL_PRO_PUNKT);
    if (!(breite >= 1 && hoehe >= 1))
        throw OcrFehler(
            QStringLiteral("Seite %1 der PDF-Datei hat keine gültige Größe.").arg(i + 1));
    if (breite * hoehe > double(MAX_SEITENPIXEL) || breite > 30000 || hoehe > 30000)
        throw OcrFehler(
            QStringLiteral("Seite %1 der PDF-Datei ist zu groß zum Lesen (%2 × %3 Punkt).")
                .arg(i + 1)
                .arg(qRound(punkte.width()))
                .arg(qRound(punkte.height())));
    const QSize pixel{int(breite), int(hoehe)};

    // The renderer leaves the background transparent; dropping alpha from that would turn
    // the page black.
    QImage seite(pixel, QImage::Format_RGB888);
    if (seite.isNull())
        throw OcrFehler(QStringLiteral("Zu wenig Speicher für Seite %1 der PDF-Datei.").arg(i + 1));
    seite.fill(Qt::white);
    {
        const QImage gerendert = pdf.seite_rendern(i, pixel);
        QPainter maler(&seite);
        maler.drawImage(0, 0, gerendert);
    }
    // Grey made from RGB as the engine makes it of a coloured picture: a page reads the same
    // as its image saved to a file and opened.
    QImage grau = seite.convertToFormat(QImage::Format_Grayscale8);
    if (grau.isNull())
        throw OcrFehler(QStringLiteral("Zu wenig Speicher für Seite %1 der PDF-Datei.").arg(i + 1));
    grau.setDotsPerMeterX(PIXEL_PRO_METER_180);
    grau.setDotsPerMeterY(PIXEL_PRO_METER_180);
    return grau;
}

// A PDF page by page: from its text layer where it has a usable one, else through an image
// of it, handed to the engine in memory. All pages are read or rendered, and the document
// closed, before the first image is recognised: only rendering needs the render lock, and a
// second document waiting for it waits for ten pages to be rendered, not for ten to be
// recognised (a third of a second each). The price is the grey pages waiting meanwhile,
// 3 MB each for A4, rather than one page at a time.
Dokumenttext lies_pdf(const QString& pfad, const AbbruchFrage& abgebrochen) {
    OcrPlattform& plattform = ocr_plattform();
    struct Seite {
        std::optional<Erkennungsergebnis> woerter;
        QImage bild;
    };
    std::vector<Seite> seiten;
    // One for the whole document: the engine loads its language data once, not per page.
    std::unique_ptr<PlattformEngine> engine;
    Dokumenttext dokument;
    {
        // The text layer is PDFium's as much as the rendering, and under the same lock.
        const std::lock_guard sperre(render_sperre);
        const auto pdf = plattform.pdf_oeffnen(pfad);
        dokument.seiten_gesamt = pdf->seitenzahl();
        const int n = std::min(dokument.seiten_gesamt, 10);
        for (int i = 0; i < n; ++i) {
            pruefe_abbruch(abgebrochen);
            Seite seite;
            seite.woerter = woerter_aus_textlage(*pdf, i, SEITENBILD_PIXEL_PRO_PUNKT);
            if (!seite.woerter) {
                // Known before anything is rendered: this page needs the engine.
                if (!plattform.vorhanden())
                    throw OcrFehler(NICHT_VERFUEGBAR);
                if (!engine)
                    engine = engine_waehlen();
                seite.bild = seitenbild(*pdf, i);
            }
            seiten.push_back(std::move(seite));
        }
    }
    for (Seite& seite : seiten) {
        std::vector<std::vector<WortBox>> reihen;
        if (seite.woerter) {
            reihen = gedruckte_reihen(*seite.woerter);
        } else {
            pruefe_abbruch(abgebrochen);
            reihen = gedruckte_reihen(plattform.erkennen(*engine, seite.bild, abgebrochen));
            seite.bild = QImage();
        }
        QString text = als_zeilen(reihen);
        if (!ist_leer(text))
            dokument.seiten.push_back(
                Seitentext{std::move(text), bool(seite.woerter), std::move(reihen)});
    }
    return dokument;
}

} // namespace

QString ocr_nicht_verfuegbar() {
#ifdef Q_OS_WIN
    return QStringLiteral("Windows-OCR nicht verfügbar.");
#else
    return QStringLiteral("Texterkennung nicht verfügbar: Tesseract mit deutschen Sprachdaten "
                          "fehlt (Paket tesseract-ocr-deu).");
#endif
}

bool ocr_verfuegbar() {
    if (!ocr_plattform().vorhanden())
        return false;
    try {
        return engine_waehlen() != nullptr;
    } catch (...) {
        return false;
    }
}

Dokumenttext lies_dokument(const QString& pfad) {
    const std::uint64_t start = abbruch_generation.load();
    const AbbruchFrage abgebrochen = [start] { return abbruch_generation.load() != start; };
    if (ist_pdf_pfad(pfad))
        return lies_pdf(pfad, abgebrochen);
    if (!ocr_plattform().vorhanden())
        throw OcrFehler(NICHT_VERFUEGBAR);
    Dokumenttext dokument;
    std::vector<std::vector<WortBox>> reihen = bild_lesen(pfad, abgebrochen);
    dokument.seiten.push_back(Seitentext{als_zeilen(reihen), false, std::move(reihen)});
    return dokument;
}

QString lies_text(const QString& pfad) {
    QStringList texte;
    for (const Seitentext& seite : lies_dokument(pfad).seiten)
        texte.append(seite.text);
    return texte.join(QStringLiteral("\n\n"));
}

void alle_erkennungen_abbrechen() {
    abbruch_generation.fetch_add(1);
}

} // namespace zelvo
