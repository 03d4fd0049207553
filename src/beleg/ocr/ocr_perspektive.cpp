#include "ocr_perspektive.h"

#include <QLineF>
#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

namespace zelvo {

namespace {

// The outline is looked for on the picture scaled down to this on its longer side: the
// page's edges are long and straight, and a 12-megapixel photo at full size took longer to
// search than to recognise.
constexpr int SUCHGROESSE = 1000;

// The least share of the picture a page covers: held further off, its print is too small
// to read anyway.
constexpr double MIN_SEITENANTEIL = 0.25;

// A page edge is one where the ground just outside is darker than the paper just inside
// by this many grey levels, measured a little away from the edge on either side. A hand's
// shadow darkens both alike; a text block's outline, which has paper on both sides, is
// no page edge.
constexpr int MIN_KANTENKONTRAST = 20;

// What is cut off the warped page on each side, as a share of its size: the page's own
// edge, blurred into the ground, would come out as a rule or a bar.
constexpr double RAND_WEG = 0.006;

// OpenCV spreads its filters over a pool of threads of its own; a document is read on one
// thread, beside the other documents and the window, and a reading's CPU time stays within
// its wall time.
void ein_thread() {
    static std::once_flag einmal;
    std::call_once(einmal, [] { cv::setNumThreads(0); });
}

cv::Mat als_mat(const QImage& grau) {
    // QImage rows are 4-byte aligned; the Mat takes the stride as it is and copies nothing.
    return cv::Mat(grau.height(), grau.width(), CV_8UC1, const_cast<uchar*>(grau.constBits()),
                   size_t(grau.bytesPerLine()));
}

// The mean grey of the picture along the edge from `a` to `b`, shifted by `abstand` pixels
// to the side that `aussen` points to.
double mittel_neben(const cv::Mat& bild, cv::Point2f a, cv::Point2f b, cv::Point2f aussen,
                    float abstand) {
    double summe = 0;
    int anzahl = 0;
    constexpr int PUNKTE = 64;
    // Away from the corners, where two edges' grounds meet.
    for (int i = 8; i < PUNKTE - 8; ++i) {
        const cv::Point2f p = a + (b - a) * (float(i) / PUNKTE) + aussen * abstand;
        const int x = int(std::lround(p.x));
        const int y = int(std::lround(p.y));
        if (x < 0 || y < 0 || x >= bild.cols || y >= bild.rows)
            continue;
        summe += bild.at<uchar>(y, x);
        ++anzahl;
    }
    return anzahl ? summe / anzahl : -1;
}

// Corners in the order top left, top right, bottom right, bottom left.
std::array<cv::Point2f, 4> geordnet(const std::vector<cv::Point>& vier) {
    std::array<cv::Point2f, 4> ecken;
    const auto nach = [&](auto wert, bool groesste) {
        const auto it = std::minmax_element(vier.begin(), vier.end(),
                                            [&](auto& p, auto& q) { return wert(p) < wert(q); });
        return cv::Point2f(groesste ? *it.second : *it.first);
    };
    ecken[0] = nach([](const cv::Point& p) { return p.x + p.y; }, false);
    ecken[2] = nach([](const cv::Point& p) { return p.x + p.y; }, true);
    ecken[1] = nach([](const cv::Point& p) { return p.x - p.y; }, true);
    ecken[3] = nach([](const cv::Point& p) { return p.x - p.y; }, false);
    return ecken;
}

} // namespace

std::optional<QPolygonF> seitenecken(const QImage& bild) {
    if (bild.isNull() || bild.width() < 16 || bild.height() < 16)
        return std::nullopt;
    ein_thread();
    const QImage grau = bild.format() == QImage::Format_Grayscale8
                            ? bild
                            : bild.convertToFormat(QImage::Format_Grayscale8);
    const cv::Mat voll = als_mat(grau);
    const double skala = std::min(1.0, double(SUCHGROESSE) / std::max(grau.width(), grau.height()));
    cv::Mat klein;
    cv::resize(voll, klein, cv::Size(), skala, skala, cv::INTER_AREA);
    cv::Mat weich;
    cv::GaussianBlur(klein, weich, cv::Size(5, 5), 0);
    // Edges, closed over the gaps that noise and a shadow's edge leave in them.
    cv::Mat kanten;
    cv::Canny(weich, kanten, 30, 90);
    cv::dilate(kanten, kanten, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3)));
    std::vector<std::vector<cv::Point>> umrisse;
    cv::findContours(kanten, umrisse, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    const double bildflaeche = double(klein.cols) * klein.rows;
    // The outline enclosing most: an edge broken where the shadow crosses it still has
    // the page's hull.
    std::vector<cv::Point> huelle;
    double groesste = 0;
    for (const auto& umriss : umrisse) {
        std::vector<cv::Point> h;
        cv::convexHull(umriss, h);
        const double flaeche = cv::contourArea(h);
        if (flaeche > groesste) {
            groesste = flaeche;
            huelle = std::move(h);
        }
    }
    if (groesste < MIN_SEITENANTEIL * bildflaeche)
        return std::nullopt;
    std::vector<cv::Point> vier;
    const double umfang = cv::arcLength(huelle, true);
    for (double genauigkeit = 0.01; genauigkeit <= 0.05 && vier.size() != 4; genauigkeit += 0.01)
        cv::approxPolyDP(huelle, vier, genauigkeit * umfang, true);
    if (vier.size() != 4 || !cv::isContourConvex(vier) ||
        cv::contourArea(vier) < MIN_SEITENANTEIL * bildflaeche)
        return std::nullopt;
    const std::array<cv::Point2f, 4> ecken = geordnet(vier);
    // A page that runs off the picture, or a picture that is all page, has its outline on
    // the picture's border: nothing to warp there.
    const float rand = 3;
    for (const cv::Point2f& p : ecken)
        if (p.x < rand || p.y < rand || p.x > klein.cols - 1 - rand || p.y > klein.rows - 1 - rand)
            return std::nullopt;
    // Every edge has paper inside and a darker ground outside.
    const cv::Point2f mitte = (ecken[0] + ecken[1] + ecken[2] + ecken[3]) * 0.25f;
    const float abstand = std::max(3.0f, 0.012f * float(std::max(klein.cols, klein.rows)));
    for (size_t i = 0; i < 4; ++i) {
        const cv::Point2f a = ecken[i];
        const cv::Point2f b = ecken[(i + 1) % 4];
        cv::Point2f aussen(b.y - a.y, a.x - b.x);
        aussen /= std::max(1e-3f, std::hypot(aussen.x, aussen.y));
        if ((a - mitte).dot(aussen) < 0)
            aussen = -aussen;
        const double draussen = mittel_neben(klein, a, b, aussen, abstand);
        const double drinnen = mittel_neben(klein, a, b, -aussen, abstand);
        if (draussen < 0 || drinnen - draussen < MIN_KANTENKONTRAST)
            return std::nullopt;
    }
    QPolygonF seite;
    for (const cv::Point2f& p : ecken)
        seite.append(QPointF(p.x / skala, p.y / skala));
    return seite;
}

QImage entzerrt(const QImage& bild, const QPolygonF& ecken) {
    ein_thread();
    const QImage grau = bild.format() == QImage::Format_Grayscale8
                            ? bild
                            : bild.convertToFormat(QImage::Format_Grayscale8);
    const double breite =
        std::max(QLineF(ecken[0], ecken[1]).length(), QLineF(ecken[3], ecken[2]).length());
    const double hoehe =
        std::max(QLineF(ecken[0], ecken[3]).length(), QLineF(ecken[1], ecken[2]).length());
    const float rand_x = float(RAND_WEG * breite);
    const float rand_y = float(RAND_WEG * hoehe);
    const int b = std::max(1, int(std::lround(breite - 2 * rand_x)));
    const int h = std::max(1, int(std::lround(hoehe - 2 * rand_y)));
    const cv::Point2f von[4] = {{float(ecken[0].x()), float(ecken[0].y())},
                                {float(ecken[1].x()), float(ecken[1].y())},
                                {float(ecken[2].x()), float(ecken[2].y())},
                                {float(ecken[3].x()), float(ecken[3].y())}};
    // The rectangle's corners shifted out by the margin, so that the margin falls outside.
    const float rb = float(b) + rand_x;
    const float rh = float(h) + rand_y;
    const cv::Point2f nach[4] = {{-rand_x, -rand_y}, {rb, -rand_y}, {rb, rh}, {-rand_x, rh}};
    const cv::Mat abbildung = cv::getPerspectiveTransform(von, nach);
    QImage gerade(b, h, QImage::Format_Grayscale8);
    cv::Mat ziel(h, b, CV_8UC1, gerade.bits(), size_t(gerade.bytesPerLine()));
    cv::warpPerspective(als_mat(grau), ziel, abbildung, ziel.size(), cv::INTER_LINEAR,
                        cv::BORDER_REPLICATE);
    return gerade;
}

std::optional<double> glyphenhoehe(const QImage& bild) {
    if (bild.isNull() || bild.width() < 16 || bild.height() < 16)
        return std::nullopt;
    ein_thread();
    const QImage grau = bild.format() == QImage::Format_Grayscale8
                            ? bild
                            : bild.convertToFormat(QImage::Format_Grayscale8);
    cv::Mat tinte;
    // A window of a good many glyphs, so that a letter's inside is not paper to it.
    const int fenster = 2 * (std::max(grau.width(), grau.height()) / 80) + 1;
    cv::adaptiveThreshold(als_mat(grau), tinte, 255, cv::ADAPTIVE_THRESH_MEAN_C,
                          cv::THRESH_BINARY_INV, std::max(fenster, 15), 15);
    cv::Mat marken, werte, mitten;
    const int anzahl = cv::connectedComponentsWithStats(tinte, marken, werte, mitten, 8, CV_32S);
    std::vector<int> hoehen;
    for (int i = 1; i < anzahl; ++i) {
        const int b = werte.at<int>(i, cv::CC_STAT_WIDTH);
        const int h = werte.at<int>(i, cv::CC_STAT_HEIGHT);
        // Specks of noise, dots and commas below, rules and pictures above a glyph's size.
        if (h < 5 || h > 150 || b > 3 * h || werte.at<int>(i, cv::CC_STAT_AREA) < 8)
            continue;
        hoehen.push_back(h);
    }
    if (hoehen.size() < 40)
        return std::nullopt;
    std::nth_element(hoehen.begin(), hoehen.begin() + std::ptrdiff_t(hoehen.size() / 2),
                     hoehen.end());
    return double(hoehen[hoehen.size() / 2]);
}

} // namespace zelvo
