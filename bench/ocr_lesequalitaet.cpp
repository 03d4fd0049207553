// Reading quality of document recognition on invoices of our own making: the share of
// article positions that come out with the same name and unit price as from the true
// text, for each page segmentation mode, with and without straightening, on clean PDFs
// and on photo-like JPEGs tilted by 1 to 2 degrees.
//
// While the invoice parser finds no positions, a position counts as read when its printed
// row comes out as one recognised line, word for word (spaces aside).

#include "beleg_parser.h"
#include "ocr.h"
#include "ocr_plattform.h"
#include "testrechnungen.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <future>
#include <vector>

using namespace zelvo;

namespace {

struct Dokument {
    QString pfad;
    bool foto;
    bench::Rechnung rechnung;
};

QStringList schluessel_der_positionen(const QString& text) {
    QStringList schluessel;
    for (const Position& p : parse_positionen(text))
        schluessel.append(p.name.toLower() + QLatin1Char('|') +
                          QString::number(p.einzelpreis(), 'f', 4));
    return schluessel;
}

// Positions of the true text found again in the recognised one, and how many there are.
std::pair<int, int> treffer(const bench::Rechnung& r, const QString& gelesen) {
    if (qEnvironmentVariable("ZELVO_ZEIGE") == QStringLiteral("text"))
        std::printf("---\n%s\n", qPrintable(gelesen));
    QStringList wahr = schluessel_der_positionen(r.wahrer_text());
    QStringList erkannt;
    if (wahr.isEmpty()) {
        // Without spaces: "7kg" for "7 kg" costs no parser its position.
        const auto ohne_leerraum = [](QString z) { return z.remove(QLatin1Char(' ')); };
        for (const QString& zeile : r.wahre_zeilen())
            wahr.append(ohne_leerraum(zeile));
        for (const QString& zeile : gelesen.split(QLatin1Char('\n')))
            erkannt.append(ohne_leerraum(zeile.simplified()));
    } else {
        erkannt = schluessel_der_positionen(gelesen);
    }
    int gefunden = 0;
    for (const QString& s : wahr)
        if (erkannt.removeOne(s))
            ++gefunden;
        else if (qEnvironmentVariableIsSet("ZELVO_ZEIGE"))
            std::printf("  fehlt: %s\n", qPrintable(s));
    return {gefunden, int(wahr.size())};
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    const bool parser = !parse_positionen(bench::rechnung(0).wahrer_text()).isEmpty();
    std::printf("Vergleich: %s\n", parser ? "parse_positionen (Name und Einzelpreis)"
                                          : "Zeilen (Parser noch ohne Positionen)");

    std::vector<Dokument> dokumente;
    QRandomGenerator zufall(42);
    for (int nr = 0; nr < 9; ++nr) {
        const bench::Rechnung r = bench::rechnung(nr);
        const QString pdf = dir.filePath(QStringLiteral("rechnung_%1.pdf").arg(nr));
        bench::schreibe_pdf(r, pdf);
        dokumente.push_back({pdf, false, r});
        const double grad = (1 + zufall.generateDouble()) * (nr % 2 ? -1 : 1);
        const QString jpg = dir.filePath(QStringLiteral("foto_%1.jpg").arg(nr));
        bench::foto(r, grad, quint32(nr)).save(jpg, "JPEG", 75);
        dokumente.push_back({jpg, true, r});
    }

    std::printf("%-28s %10s %10s %10s %8s\n", "Einstellung", "PDF", "Foto", "gesamt", "Zeit");
    for (const int psm : {3, 4, 6, 11})
        for (const bool gerade : {false, true}) {
            const auto plattform = echte_plattform(LeseEinstellungen{psm, gerade});
            const PlattformErsatz ersatz(*plattform);
            QElapsedTimer uhr;
            uhr.start();
            std::vector<std::future<QString>> laeufe;
            for (const Dokument& d : dokumente)
                laeufe.push_back(std::async(std::launch::async, [&d] {
                    try {
                        return recognize_text(d.pfad);
                    } catch (const std::exception&) {
                        return QString();
                    }
                }));
            int t[2] = {0, 0};
            int n[2] = {0, 0};
            for (size_t i = 0; i < dokumente.size(); ++i) {
                const auto [g, a] = treffer(dokumente[i].rechnung, laeufe[i].get());
                t[dokumente[i].foto] += g;
                n[dokumente[i].foto] += a;
            }
            const auto anteil = [](int g, int a) { return a ? 100.0 * g / a : 0.0; };
            std::printf("psm %-2d %-21s %5d/%-3d %5d/%-3d %9.1f%% %7.1fs\n", psm,
                        gerade ? "geradegezogen" : "ohne Geradeziehen", t[0], n[0], t[1], n[1],
                        anteil(t[0] + t[1], n[0] + n[1]), double(uhr.elapsed()) / 1000);
            std::fflush(stdout);
        }
    return 0;
}
