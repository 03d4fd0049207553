#include "ocr_tesseract.h"

#include "ocr.h"
#include "ocr_perspektive.h"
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
#include <limits>
#include <mutex>
#include <optional>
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

QImage als_grau(const QImage& bild) {
    if (bild.hasAlphaChannel()) {
        // Dropping alpha would turn a transparent background black, under black text.
        QImage grau(bild.size(), QImage::Format_Grayscale8);
        grau.fill(Qt::white);
        QPainter(&grau).drawImage(0, 0, bild);
        return grau;
    }
    return bild.convertToFormat(QImage::Format_Grayscale8);
}

PixPtr als_pix(const QImage& grau) {
    PixPtr pix(pixCreate(grau.width(), grau.height(), 8));
    if (!pix)
        throw OcrFehler(QStringLiteral("Zu wenig Speicher für ein Bild von %1 × %2 Pixeln.")
                            .arg(grau.width())
                            .arg(grau.height()));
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

// A word the French data read in place of the German: that data has no ö, ü or ß and
// puts ô, û or an accent-less vowel there, so that "Brötchen" came out as "Brôtchen". Where
// the word with the German umlaut is one of German's own words and as read it is none, the
// German one is it; "Entrecôte" stays.
QString deutsch_gelesen(tesseract::TessBaseAPI& api, const QString& wort) {
    QString deutsch = wort;
    deutsch.replace(QChar(u'ô'), QChar(u'ö')).replace(QChar(u'û'), QChar(u'ü'));
    if (deutsch == wort)
        return wort;
    // German nouns stand in its dictionary with their capital.
    const auto gueltig = [&](const QString& w) {
        return api.IsValidWord(w.toUtf8().constData()) != 0 ||
               api.IsValidWord(w.toLower().toUtf8().constData()) != 0;
    };
    return gueltig(deutsch) && !gueltig(wort) ? deutsch : wort;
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
                                   float(unten - oben),
                                   deutsch_gelesen(api, QString::fromUtf8(text ? text.get() : ""))},
                           {},
                           {}};
        if (wort.box.text.size() >= 2 && wort.box.text.size() <= 8) {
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

// Some words' boxes as one.
template <typename Wort>
WortBox umfasst(const std::vector<Wort>& zeile, const Wortfolge& folge,
                const WortBox& (*box)(const Wort&)) {
    WortBox feld = box(zeile[folge.erstes]);
    for (size_t i = folge.erstes + 1; i <= folge.letztes; ++i) {
        const WortBox& w = box(zeile[i]);
        const float unten = std::max(feld.y + feld.hoehe, w.y + w.hoehe);
        feld.y = std::min(feld.y, w.y);
        feld.hoehe = unten - feld.y;
        feld.breite = w.x + w.breite - feld.x;
    }
    return feld;
}

const WortBox& box_von(const WortBox& w) {
    return w;
}

const WortBox& box_von(const GelesenesWort& w) {
    return w.box;
}

// Where a field is read once more: its box with a margin of a third of its height, so
// that no glyph touches the edge, within the page; none when that leaves too little.
struct Rahmen {
    int links, oben, breite, hoehe;
};

std::optional<Rahmen> mit_rand(Pix* seite, const WortBox& feld) {
    const int rand = int(std::lround(feld.hoehe / 3));
    const int links = std::max(0, int(std::lround(feld.x)) - rand);
    const int oben = std::max(0, int(std::lround(feld.y)) - rand);
    const int rechts =
        std::min(int(pixGetWidth(seite)), int(std::lround(feld.x + feld.breite)) + rand);
    const int unten =
        std::min(int(pixGetHeight(seite)), int(std::lround(feld.y + feld.hoehe)) + rand);
    if (rechts - links < 3 || unten - oben < 3)
        return std::nullopt;
    return Rahmen{links, oben, rechts - links, unten - oben};
}

// Reads every row's garbled quantity once more from its own patch of the page, and takes
// the new reading only where it is a quantity with its unit.
void mengen_nachgelesen(tesseract::TessBaseAPI& api, Pix* pix,
                        std::vector<std::vector<GelesenesWort>>& zeilen,
                        const AbbruchFrage& abgebrochen) {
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
        WortBox zelle = umfasst(zeile, *stelle, box_von);
        const auto rahmen = mit_rand(pix, zelle);
        if (!rahmen)
            continue;
        api.SetRectangle(rahmen->links, rahmen->oben, rahmen->breite, rahmen->hoehe);
        if (api.Recognize(nullptr) != 0)
            continue;
        std::vector<GelesenesWort> gelesen;
        for (auto& z : zeilen_von(api))
            gelesen.insert(gelesen.end(), z.begin(), z.end());
        const QString menge = nachgelesene_menge(gelesen);
        if (menge.isEmpty())
            continue;
        zelle.text = menge;
        const auto anfang = zeile.begin() + std::ptrdiff_t(stelle->erstes);
        zeile.erase(anfang + 1, zeile.begin() + std::ptrdiff_t(stelle->letztes) + 1);
        *anfang = GelesenesWort{zelle, {}, {}};
    }
    // The instance keeps what it was told for the next page.
    if (eingestellt)
        api.SetVariable("tessedit_char_whitelist", "");
}

// What an amount or a unit price is read with the second time.
constexpr const char* BETRAGSZEICHEN = "0123456789,";

// The sizes a field is read at once more, as a share of the page's. The engine misreads
// other glyphs at each: measured, twice and the page's own size each put rows right the
// other did not, and three times more rows on photos taken at an angle.
constexpr float NACHLESE_SKALEN[] = {2.0f, 1.0f, 3.0f};

// A field read once more: its words, and for each character the other characters the
// engine weighed there, with their share of its belief.
struct GelesenesFeld {
    std::vector<GelesenesWort> woerter;
    // By word and character; empty for a word whose characters and glyphs do not pair up.
    std::vector<std::vector<std::vector<std::pair<QString, float>>>> andere;
};

// The words of one field of the page, cut out with its margin (mit_rand), scaled by `skala` and
// read on their own as a single line of only `zeichen`, with the engine's second thoughts on each
// character: a view of the glyphs the page's reading did not have.
GelesenesFeld feld_gelesen(tesseract::TessBaseAPI& api, Pix* seite, const WortBox& feld,
                           const char* zeichen, float skala) {
    const auto rahmen = mit_rand(seite, feld);
    if (!rahmen)
        return {};
    BOX* ausschnitt_box = boxCreate(rahmen->links, rahmen->oben, rahmen->breite, rahmen->hoehe);
    PixPtr ausschnitt{pixClipRectangle(seite, ausschnitt_box, nullptr)};
    boxDestroy(&ausschnitt_box);
    if (!ausschnitt)
        return {};
    PixPtr gross{skala == 1.0f ? pixCopy(nullptr, ausschnitt.get())
                               : pixScaleGrayLI(ausschnitt.get(), skala, skala)};
    if (!gross)
        return {};
    api.SetImage(gross.get());
    api.SetPageSegMode(tesseract::PSM_SINGLE_LINE);
    api.SetVariable("tessedit_char_whitelist", zeichen);
    api.SetVariable("lstm_choice_mode", "2");
    if (api.Recognize(nullptr) != 0)
        return {};
    GelesenesFeld gelesen;
    for (auto& z : zeilen_von(api))
        gelesen.woerter.insert(gelesen.woerter.end(), z.begin(), z.end());
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (!it || it->Empty(tesseract::RIL_SYMBOL))
        return gelesen;
    std::vector<std::vector<std::vector<std::pair<QString, float>>>> andere;
    do {
        if (it->IsAtBeginningOf(tesseract::RIL_WORD) || andere.empty())
            andere.emplace_back();
        std::vector<std::pair<QString, float>> wahl;
        tesseract::ChoiceIterator moeglich(*it);
        do {
            if (const char* text = moeglich.GetUTF8Text())
                wahl.emplace_back(QString::fromUtf8(text), moeglich.Confidence());
        } while (moeglich.Next());
        andere.back().push_back(std::move(wahl));
    } while (it->Next(tesseract::RIL_SYMBOL));
    if (andere.size() == gelesen.woerter.size())
        for (size_t i = 0; i < andere.size(); ++i)
            if (andere[i].size() != size_t(gelesen.woerter[i].box.text.size()))
                andere[i].clear();
    if (andere.size() == gelesen.woerter.size())
        gelesen.andere = std::move(andere);
    return gelesen;
}

// The field's words as read, and with one or two characters taken from what the engine
// weighed beside them (a tenth of its belief at least), each turned into text by `als_text`
// (empty: no reading of the kind wanted).
template <typename AlsText>
std::vector<Lesart> lesarten(const GelesenesFeld& feld, AlsText als_text) {
    std::vector<Lesart> aus;
    const auto dazu = [&](const std::vector<GelesenesWort>& woerter, int andere) {
        const QString text = als_text(woerter);
        if (text.isEmpty())
            return;
        for (const Lesart& l : aus)
            if (l.text == text)
                return;
        aus.push_back({text, andere, {}});
    };
    dazu(feld.woerter, 0);
    struct Tausch {
        size_t wort, zeichen;
        QString text;
        float anteil;
    };
    std::vector<Tausch> tausche;
    for (size_t w = 0; w < feld.andere.size(); ++w)
        for (size_t z = 0; z < feld.andere[w].size(); ++z)
            for (const auto& [text, anteil] : feld.andere[w][z])
                if (anteil >= 0.1f && text.size() == 1 &&
                    text != feld.woerter[w].box.text.mid(qsizetype(z), 1))
                    tausche.push_back({w, z, text, anteil});
    // A field of garbled glyphs has doubts everywhere: its likeliest ones are enough.
    constexpr size_t HOECHSTENS_TAUSCHE = 12;
    std::stable_sort(tausche.begin(), tausche.end(),
                     [](const Tausch& a, const Tausch& b) { return a.anteil > b.anteil; });
    if (tausche.size() > HOECHSTENS_TAUSCHE)
        tausche.resize(HOECHSTENS_TAUSCHE);
    const auto getauscht = [&](std::initializer_list<const Tausch*> liste) {
        std::vector<GelesenesWort> woerter = feld.woerter;
        for (const Tausch* t : liste)
            woerter[t->wort].box.text[qsizetype(t->zeichen)] = t->text[0];
        return woerter;
    };
    for (size_t i = 0; i < tausche.size(); ++i)
        dazu(getauscht({&tausche[i]}), 1);
    for (size_t i = 0; i < tausche.size(); ++i)
        for (size_t k = i + 1; k < tausche.size(); ++k)
            if (tausche[i].wort != tausche[k].wort || tausche[i].zeichen != tausche[k].zeichen)
                dazu(getauscht({&tausche[i], &tausche[k]}), 2);
    return aus;
}

QString zusammen(const std::vector<GelesenesWort>& woerter) {
    QString text;
    for (const GelesenesWort& w : woerter)
        text += w.box.text;
    return text;
}

QString als_betrag(const std::vector<GelesenesWort>& woerter) {
    return zusammen(woerter);
}

// The readings `alt` with those of the field at every size of NACHLESE_SKALEN added that
// are not among them yet.
template <typename AlsText>
std::vector<Lesart> in_allen_groessen(tesseract::TessBaseAPI& api, Pix* seite,
                                      std::vector<Lesart> alt, const WortBox& feld,
                                      const char* zeichen, AlsText als_text) {
    for (const float skala : NACHLESE_SKALEN)
        for (const Lesart& l : lesarten(feld_gelesen(api, seite, feld, zeichen, skala), als_text))
            if (std::none_of(alt.begin(), alt.end(),
                             [&](const Lesart& a) { return a.text == l.text; }))
                alt.push_back(l);
    return alt;
}

// Every row whose quantity, unit price and amount cannot all be right as read has each of
// them read once more from its own field. Of the ways of taking the page's reading, the
// second one and the engine's second thoughts on single characters, the row takes the one
// that makes it agree with the fewest second thoughts, where that one is the only one.
// Comes after the page's words are read: the engine is given each field as an image of
// its own.
void zahlen_nachgelesen(tesseract::TessBaseAPI& api, Pix* seite,
                        std::vector<std::vector<WortBox>>& zeilen,
                        const AbbruchFrage& abgebrochen) {
    for (auto& zeile : zeilen) {
        auto stelle = unstimmige_zeile(zeile);
        if (!stelle)
            stelle = unlesbare_menge(zeile);
        if (!stelle)
            continue;
        if (abgebrochen())
            break;
        QStringList alte_menge;
        for (size_t i = stelle->menge.erstes; i <= stelle->menge.letztes; ++i)
            alte_menge.append(zeile[i].text);
        const WortBox mengenfeld = umfasst(zeile, stelle->menge, box_von);
        const auto gelesen_in_allen = [&](std::vector<Lesart> alt, const WortBox& feld,
                                          const char* zeichen, auto als_text) {
            return in_allen_groessen(api, seite, std::move(alt), feld, zeichen, als_text);
        };
        const auto als_menge = [](const auto& w) { return nachgelesene_menge(w); };
        const std::vector<Lesart> mengen = gelesen_in_allen(
            {{alte_menge.join(QLatin1Char(' ')), 0, {}}}, mengenfeld, MENGENZEICHEN, als_menge);
        std::vector<Lesart> preise{{QString(), 0, {}}};
        if (stelle->einzelpreis)
            preise = gelesen_in_allen({{zeile[*stelle->einzelpreis].text, 0, {}}},
                                      zeile[*stelle->einzelpreis], BETRAGSZEICHEN, als_betrag);
        const std::vector<Lesart> betraege =
            gelesen_in_allen({{zeile[stelle->betrag].text, 0, {}}}, zeile[stelle->betrag],
                             BETRAGSZEICHEN, als_betrag);
        // The agreeing readings with the fewest second thoughts; "13 l" and "13 L" are one.
        struct Wahl {
            QString menge, preis, betrag;
        };
        std::vector<Wahl> beste;
        int wenigste = std::numeric_limits<int>::max();
        const auto gleich = [](const Wahl& a, const Wahl& b) {
            return QString(a.menge)
                           .remove(QLatin1Char(' '))
                           .compare(QString(b.menge).remove(QLatin1Char(' ')),
                                    Qt::CaseInsensitive) == 0 &&
                   a.preis == b.preis && a.betrag == b.betrag;
        };
        // Each reading's figure once, and only readings that are figures.
        const auto mit_wert = [](std::vector<Lesart> lesarten, auto wert_von) {
            for (Lesart& l : lesarten)
                l.wert = wert_von(l.text);
            std::erase_if(lesarten, [](const Lesart& l) { return !l.wert; });
            return lesarten;
        };
        const std::vector<Lesart> mengen_mit_wert = mit_wert(mengen, menge_in_tausendsteln);
        const std::vector<Lesart> betraege_mit_wert = mit_wert(betraege, betrag_in_cent);
        const std::vector<Lesart> preise_mit_wert =
            stelle->einzelpreis ? mit_wert(preise, betrag_in_cent) : preise;
        for (const Lesart& m : mengen_mit_wert)
            for (const Lesart& p : preise_mit_wert)
                for (const Lesart& b : betraege_mit_wert) {
                    // Fewest second thoughts first, then fewest fields read otherwise than
                    // on the page.
                    const int andere =
                        4 * (m.andere + p.andere + b.andere) + int(m.text != mengen.front().text) +
                        int(p.text != preise.front().text) + int(b.text != betraege.front().text);
                    if (andere > wenigste || !zahlen_stimmen(*m.wert, p.wert, *b.wert))
                        continue;
                    if (andere < wenigste) {
                        wenigste = andere;
                        beste.clear();
                    }
                    const Wahl wahl{m.text, p.text, b.text};
                    if (std::none_of(beste.begin(), beste.end(),
                                     [&](const Wahl& w) { return gleich(w, wahl); }))
                        beste.push_back(wahl);
                }
        if (beste.size() != 1)
            continue;
        const auto& [menge, preis, betrag] = beste.front();
        zeile[stelle->betrag].text = betrag;
        if (stelle->einzelpreis)
            zeile[*stelle->einzelpreis].text = preis;
        if (menge != mengen.front().text) {
            WortBox neu = mengenfeld;
            neu.text = menge;
            const auto anfang = zeile.begin() + std::ptrdiff_t(stelle->menge.erstes);
            zeile.erase(anfang + 1, zeile.begin() + std::ptrdiff_t(stelle->menge.letztes) + 1);
            *anfang = neu;
        }
    }
}

// Where the positions of a page add up to none of its totals, the amounts that one or two
// characters read otherwise would make add up are read once more like a disagreeing row's;
// the one reading that makes the positions add up while its row still agrees is taken.
void summe_nachgelesen(tesseract::TessBaseAPI& api, Pix* seite,
                       std::vector<std::vector<WortBox>>& zeilen, const AbbruchFrage& abgebrochen) {
    const auto summe = seitensumme(zeilen);
    if (!summe || summe->stimmt())
        return;
    std::vector<std::pair<size_t, std::vector<Lesart>>> gelesen;
    const auto lies = [&](const std::vector<size_t>& welche) {
        for (const size_t z : welche) {
            if (abgebrochen())
                return false;
            if (std::any_of(gelesen.begin(), gelesen.end(),
                            [&](const auto& g) { return g.first == z; }))
                continue;
            const WortBox& betrag = zeilen[z].back();
            std::vector<Lesart> lesarten = in_allen_groessen(api, seite, {{betrag.text, 0, {}}},
                                                             betrag, BETRAGSZEICHEN, als_betrag);
            for (Lesart& l : lesarten)
                l.wert = betrag_in_cent(l.text);
            gelesen.emplace_back(z, std::move(lesarten));
        }
        return true;
    };
    // First the amounts one reading could put right, then, where none does, every one.
    if (!lies(summe_verdaechtig(zeilen, *summe)))
        return;
    auto berichtigt = summe_berichtigt(zeilen, *summe, gelesen);
    if (berichtigt.empty()) {
        if (!lies(summe->zeilen))
            return;
        berichtigt = summe_berichtigt(zeilen, *summe, gelesen);
    }
    for (const Summenberichtigung& b : berichtigt)
        zeilen[b.zeile].back().text = b.betrag;
}

// How far the paper's brightness across the page spreads under a shadow: a lamp's uneven
// light on a photo gave 30 to 35 grey levels, a hand's shadow over half the page 114.
constexpr int SCHATTEN = 60;

// The unsharp mask for photos: measured on blurred and sharp photos, a half-width of five
// pixels at four fifths left the fewest positions read wrongly (four pixels at nine tenths
// and six at four fifths more).
constexpr int SCHAERFE_HALBBREITE = 5;
constexpr float SCHAERFE_ANTEIL = 0.8f;

// The middle glyph height (glyphenhoehe) below which a page is enlarged, and what to: a
// 200-dpi scan's print of 8 points measures 17 pixels, of 9 to 12 points 18 to 25; a
// phone's page at 120 dpi 12 to 17.
constexpr double MIN_GLYPHENHOEHE = 16;
constexpr double ZIEL_GLYPHENHOEHE = 24;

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
    // German recognition data knows no accents but the umlauts: "Crème fraîche" came out
    // as "Creme fraiche", "Pâté" as "Päte", and the "à" before a unit price as "a". Where
    // the French data is there too, the engine reads a word again with it when German
    // reads it poorly.
    if (sprache == QStringLiteral("deu") &&
        QFileInfo(verzeichnis + QStringLiteral("/fra.traineddata")).isFile())
        engine->sprache += "+fra";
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

    QImage grau = als_grau(bild);
    // A photographed page is warped to its rectangle first; what is left of a tilt is
    // straightened after.
    if (einstellungen.geradeziehen) {
        if (const auto ecken = seitenecken(grau))
            grau = entzerrt(grau, *ecken);
    }
    // Print the engine sees smaller than a 200-dpi scan's, as on a page taken at 120 dpi,
    // is enlarged to that size first: its letters came out run together and its units lost.
    if (const auto hoehe = glyphenhoehe(grau); hoehe && *hoehe < MIN_GLYPHENHOEHE) {
        const double faktor = std::min(3.0, ZIEL_GLYPHENHOEHE / *hoehe);
        grau = grau.scaled(int(std::lround(grau.width() * faktor)),
                           int(std::lround(grau.height() * faktor)), Qt::IgnoreAspectRatio,
                           Qt::SmoothTransformation);
    }
    PixPtr pix = als_pix(grau);
    if (einstellungen.geradeziehen) {
        if (PixPtr gerade = geradegezogen(pix.get()))
            pix = std::move(gerade);
    }
    int papier = 0;
    int spanne = 0;
    const bool foto = ungleich_beleuchtet(pix.get(), &papier, &spanne);
    if (foto)
        papier = 0;
    // Measured: an unsharp mask gives blurred photos their small print back and photos in
    // general a row more; on 200-dpi scans it cost rows, and under a hand's shadow it
    // sharpens the shadow's edge, so only on photos in even light. The dotted leaders go
    // first (sharpened, their dots came out as letters), the table's rules after (sharpened
    // once they were gone, a ruled table lost its rows).
    punktlinien_entfernen(pix.get(), papier);
    if (foto && spanne <= SCHATTEN) {
        if (PixPtr scharf{pixUnsharpMaskingGray(pix.get(), SCHAERFE_HALBBREITE, SCHAERFE_ANTEIL)})
            pix = std::move(scharf);
    }
    tabellenlinien_entfernen(pix.get(), papier);
    // Measured: Sauvola rescues shadowed and tilted photos but costs clean scans rows, so
    // only where the paper's brightness says it is a photo. Under a hand's shadow its
    // window still loses digits at the shadow's edge; the page evened out first keeps them.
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
        ergebnis.zeilen.push_back(zeile_berichtigt(z));
    zahlen_nachgelesen(api, pix.get(), ergebnis.zeilen, frage);
    summe_nachgelesen(api, pix.get(), ergebnis.zeilen, frage);
    // The instance keeps what the second readings told it for the next page.
    api.SetVariable("tessedit_char_whitelist", "");
    api.SetVariable("lstm_choice_mode", "0");
    if (frage())
        throw OcrFehler(QStringLiteral("Die Texterkennung wurde abgebrochen."));
    fertig = true;
    return ergebnis;
}

} // namespace zelvo
