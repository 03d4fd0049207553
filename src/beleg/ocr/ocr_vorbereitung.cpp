#include "ocr_vorbereitung.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <leptonica/allheaders.h>
#include <memory>
#include <vector>

namespace zelvo {

namespace {

// A rule is found by its dark core; the seam it leaves at its edges is lighter, from
// antialiasing at scan resolutions and from blur on photos. Both are measured against the
// paper evened out to Leptonica's background level of 200, so that a shadow is no rule.
constexpr int LINIENKERN = 140;
constexpr int LINIENSAUM = 185;
constexpr int NEIGUNGEN = 4;
constexpr double NEIGUNGSSCHRITT = 0.01;
// Tiles of Leptonica's background map, as its own evening-out uses them.
constexpr int KARTE_X = 10;
constexpr int KARTE_Y = 15;

struct BoxaLoescher {
    void operator()(Boxa* boxa) const { boxaDestroy(&boxa); }
};

// A printed dot on a photo is grey, not black, and blur spreads it: dots are told on the
// evened-out page by a lighter threshold, and whitened with a margin for their halo.
constexpr int PUNKTTINTE = 150;
constexpr int PUNKTHOF = 2;

// Leptonica's own deskew gives up below a confidence of 3, which a sparse invoice of a few
// rows does not reach (measured 2.8 to 3.0 on tilted ones); a page without any lines of
// text gives 0 or no answer at all.
constexpr float MIN_SCHRAEG_SICHERHEIT = 1.5f;
constexpr float MIN_SCHRAEG_GRAD = 0.1f;

} // namespace

void PixLoescher::operator()(Pix* pix) const {
    pixDestroy(&pix);
}

// Leptonica's default sweep looks at the page reduced four times, where the rows of small
// print run into each other: it found 0.3° with a confidence of 1.8 on a page tilted by
// 1.5°. Halved for the sweep and at full size for the search, it finds the tilt to the
// hundredth of a degree.
PixPtr geradegezogen(Pix* grau) {
    const PixPtr binaer(pixConvertTo1(grau, 130));
    if (!binaer)
        return nullptr;
    l_float32 grad = 0;
    l_float32 sicherheit = 0;
    if (pixFindSkewSweepAndSearch(binaer.get(), &grad, &sicherheit, 2, 1, 7.0f, 1.0f, 0.01f) != 0)
        return nullptr;
    if (std::abs(grad) < MIN_SCHRAEG_GRAD || sicherheit < MIN_SCHRAEG_SICHERHEIT)
        return nullptr;
    constexpr double BOGEN_PRO_GRAD = 3.14159265358979323846 / 180;
    return PixPtr(
        pixRotate(grau, float(grad * BOGEN_PRO_GRAD), L_ROTATE_AREA_MAP, L_BRING_IN_WHITE, 0, 0));
}

// Tesseract takes the cells between rules for pictures and drops their rows; the one-pixel
// grey seam a rule leaves beside its core, left standing, comes back as "|" or "l" between
// the words.
void tabellenlinien_entfernen(Pix* grau, int papier) {
    const int b = int(pixGetWidth(grau));
    const int h = int(pixGetHeight(grau));
    const int wpl = pixGetWpl(grau);
    l_uint32* daten = pixGetData(grau);
    // On an evenly lit page evening out is a scaling by 200 / paper, which the thresholds
    // take instead: the two background maps were a tenth of a page's time.
    PixPtr eben;
    const l_uint32* eben_daten = daten;
    int kern = LINIENKERN;
    int saumgrenze = LINIENSAUM;
    if (papier > 0) {
        kern = LINIENKERN * papier / 200;
        saumgrenze = LINIENSAUM * papier / 200;
    } else {
        eben.reset(pixBackgroundNormSimple(grau, nullptr, nullptr));
        if (!eben || pixGetWpl(eben.get()) != wpl)
            return;
        eben_daten = pixGetData(eben.get());
    }
    const auto wert = [&](int x, int y) {
        return int(GET_DATA_BYTE(eben_daten + std::ptrdiff_t(y) * wpl, x));
    };
    std::vector<uint8_t> weg(size_t(b) * size_t(h), 0);
    const auto markiere = [&](int x, int y) { weg[size_t(y) * size_t(b) + size_t(x)] = 1; };
    const int waagrecht = std::max(40, b / 10);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < b;) {
            if (wert(x, y) >= kern) {
                ++x;
                continue;
            }
            int ende = x;
            while (ende < b && wert(ende, y) < kern)
                ++ende;
            if (ende - x >= waagrecht)
                for (int i = x; i < ende; ++i)
                    markiere(i, y);
            x = ende;
        }
    // Vertical rules also where they lean, as on a photo taken at an angle, where a leaning
    // rule's straight runs are all too short: followed along every slope up to 4 %, in steps
    // that keep a two-pixel rule inside the followed line over the shortest rule's length.
    // An evenly lit page is a scan, whose rules stand upright once it is straightened.
    const int senkrecht = std::max(40, h / 15);
    const int neigungen = papier > 0 ? 0 : NEIGUNGEN;
    for (int k = -neigungen; k <= neigungen; ++k) {
        const double neigung = k * NEIGUNGSSCHRITT;
        std::vector<int> verschoben(static_cast<size_t>(h));
        for (int y = 0; y < h; ++y)
            verschoben[size_t(y)] = int(std::lround(neigung * y));
        const int versatz = int(std::lround(std::abs(neigung) * h));
        for (int x0 = -versatz; x0 < b + versatz; ++x0) {
            const auto spalte = [&](int y) { return x0 + verschoben[size_t(y)]; };
            const auto dunkel = [&](int y) {
                const int x = spalte(y);
                return x >= 0 && x < b && wert(x, y) < kern;
            };
            for (int y = 0; y < h;) {
                if (!dunkel(y)) {
                    ++y;
                    continue;
                }
                int ende = y;
                while (ende < h && dunkel(ende))
                    ++ende;
                if (ende - y >= senkrecht)
                    for (int i = y; i < ende; ++i)
                        markiere(spalte(i), i);
                y = ende;
            }
        }
    }
    // The seam: grey neighbours of a marked pixel, at most two deep on either side.
    std::vector<uint8_t> saum = weg;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < b; ++x) {
            if (!weg[size_t(y) * size_t(b) + size_t(x)])
                continue;
            for (int d = -2; d <= 2; ++d) {
                if (x + d >= 0 && x + d < b && wert(x + d, y) < saumgrenze)
                    saum[size_t(y) * size_t(b) + size_t(x + d)] = 1;
                if (y + d >= 0 && y + d < h && wert(x, y + d) < saumgrenze)
                    saum[size_t(y + d) * size_t(b) + size_t(x)] = 1;
            }
        }
    // Painted in the paper's own shade: a white stripe through a shadow has edges of its
    // own, which the photo's local thresholding takes for ink.
    Pix* karte_roh = nullptr;
    if (papier <= 0)
        pixGetBackgroundGrayMap(grau, nullptr, KARTE_X, KARTE_Y, 100, 50, &karte_roh);
    const PixPtr karte(karte_roh);
    const auto papierton = [&](int x, int y) {
        if (papier > 0)
            return papier;
        if (!karte)
            return 255;
        const int kx = std::min(x / KARTE_X, int(pixGetWidth(karte.get())) - 1);
        const int ky = std::min(y / KARTE_Y, int(pixGetHeight(karte.get())) - 1);
        return int(GET_DATA_BYTE(
            pixGetData(karte.get()) + std::ptrdiff_t(ky) * pixGetWpl(karte.get()), kx));
    };
    for (int y = 0; y < h; ++y) {
        l_uint32* z = daten + std::ptrdiff_t(y) * wpl;
        for (int x = 0; x < b; ++x)
            if (saum[size_t(y) * size_t(b) + size_t(x)])
                SET_DATA_BYTE(z, x, papierton(x, y));
    }
}

// A dotted leader comes out of Tesseract as letters ("nn", "EEE") between the quantity and
// the amount, which the parser then takes for part of the name.
void punktlinien_entfernen(Pix* grau, int papier) {
    PixPtr binaer;
    if (papier > 0) {
        binaer.reset(pixConvertTo1(grau, PUNKTTINTE * papier / 200));
    } else {
        const PixPtr eben(pixBackgroundNormSimple(grau, nullptr, nullptr));
        if (!eben)
            return;
        binaer.reset(pixConvertTo1(eben.get(), PUNKTTINTE));
    }
    if (!binaer)
        return;
    const std::unique_ptr<Boxa, BoxaLoescher> boxen(pixConnCompBB(binaer.get(), 8));
    if (!boxen)
        return;
    struct Fleck {
        int x, y, b, h;
        int mitte() const { return y + h / 2; }
    };
    std::vector<Fleck> flecken;
    std::vector<int> hoehen;
    for (int i = 0; i < boxaGetCount(boxen.get()); ++i) {
        Fleck f{};
        if (boxaGetBoxGeometry(boxen.get(), i, &f.x, &f.y, &f.b, &f.h) == 0) {
            flecken.push_back(f);
            // Grains of sensor noise would pull the letters' height down to theirs.
            if (f.h >= 4)
                hoehen.push_back(f.h);
        }
    }
    if (hoehen.size() < 8)
        return;
    std::nth_element(hoehen.begin(), hoehen.begin() + std::ptrdiff_t(hoehen.size() / 2),
                     hoehen.end());
    const int schrift = hoehen[hoehen.size() / 2];
    // The light threshold makes a dot a pixel larger on every side.
    const int punkt = std::max(3, schrift * 3 / 10 + 2);
    std::vector<Fleck> punkte;
    for (const Fleck& f : flecken)
        if (f.b <= punkt && f.h <= punkt && f.b * 3 >= f.h && f.h * 3 >= f.b)
            punkte.push_back(f);
    // Left to right, so that every chain is followed from its first dot whatever the
    // height of that dot against the others.
    std::sort(punkte.begin(), punkte.end(), [](const Fleck& a, const Fleck& c) {
        return std::pair(a.x, a.y) < std::pair(c.x, c.y);
    });
    std::vector<bool> genommen(punkte.size(), false);
    for (size_t i = 0; i < punkte.size(); ++i) {
        if (genommen[i])
            continue;
        std::vector<size_t> kette{i};
        for (size_t j = i + 1; j < punkte.size(); ++j) {
            const Fleck& letzter = punkte[kette.back()];
            const Fleck& p = punkte[j];
            const int abstand = p.x - (letzter.x + letzter.b);
            if (abstand > 3 * schrift)
                break; // sorted by x: nothing further joins this chain
            if (genommen[j] || abstand < 0 || std::abs(p.mitte() - letzter.mitte()) > punkt / 2 + 1)
                continue;
            if (kette.size() >= 2) {
                // At the pitch of the chain's first two dots, or twice it where a dot too
                // faint to tell was skipped.
                const int schritt = punkte[kette[1]].x - punkte[kette[0]].x;
                const int toleranz = std::max(2, schritt / 3);
                const int weiter = p.x - letzter.x;
                if (std::abs(weiter - schritt) > toleranz &&
                    std::abs(weiter - 2 * schritt) > toleranz)
                    continue;
            }
            kette.push_back(j);
        }
        if (kette.size() < 4)
            continue;
        for (const size_t k : kette) {
            genommen[k] = true;
            const Fleck& p = punkte[k];
            Box* rahmen =
                boxCreate(p.x - PUNKTHOF, p.y - PUNKTHOF, p.b + 2 * PUNKTHOF, p.h + 2 * PUNKTHOF);
            pixSetInRectArbitrary(grau, rahmen, 255);
            boxDestroy(&rahmen);
        }
    }
}

} // namespace zelvo
