// Reading quality of document reading on invoices of our own making: the share of article
// positions that come out as a kitchen reads them, the goods' name (no article number,
// quantity or price in it), the unit and the unit price as printed, and the share of
// invoices whose supplier is found. First, born-digital PDFs of several layouts, written both as
// QPdfWriter writes them (a piece per glyph, embedded subset font) and as an invoicing system does
// (a text object per cell, Courier), each read from its text layer and through recognition of its
// rendered pages. Then recognition alone for each page segmentation mode, with and without
// straightening, on clean PDFs (as pictures) and on photo-like JPEGs tilted by 1 to 2
// degrees; `--nur-textlage` stops after the first table. `--bedingungen` instead reads
// every layout as a clean scan, under one photo harm at a time (tilt, perspective,
// shadow, blur, JPEG 60) and under all of a phone's together (the page on a table in
// perspective, tilted, shadowed, soft, JPEG 60; at 12 megapixels and at 120 dpi), and
// reports positions right, spurious and seconds per page;
// print of 6.5 points, smaller than invoices come in, is reported beside them, not counted.
// ZELVO_ZEIGE=1 names every position missed or read wrongly, under its picture;
// ZELVO_ZEIGE=text also prints what was read; ZELVO_BEHALTEN keeps the pictures;
// ZELVO_VERSATZ and ZELVO_NUR read fewer invoices or one condition (see below);
// ZELVO_ZWEITER_SATZ=1 reads a second set of invoices that nothing was tuned on;
// ZELVO_PROGRAMM reads the conditions' pictures with another build's `zelvo`;
// ZELVO_WORTSCHATZ=1 puts the recognised words right with the kitchen's own words, as the
// receipts page does, here the names of every position of the measurement: a kitchen that
// has taken these goods over before.

#include "beleg_lesen.h"
#include "einheiten.h"
#include "ocr.h"
#include "ocr_plattform.h"
#include "testrechnungen.h"
#include "wortschatz.h"
#include "zahlen.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <future>
#include <memory>
#include <vector>

using namespace zelvo;

namespace {

struct Dokument {
    QString pfad;
    bool foto;
    bench::Rechnung rechnung;
};

// A position as a kitchen reads it: the goods' name, the unit the quantity counts in and the
// unit price per that unit as printed.
QString schluessel(const QString& name, const QString& einheit, double einzelpreis) {
    return name.simplified().toLower() + QLatin1Char('|') + einheit + QLatin1Char('|') +
           QString::number(einzelpreis, 'f', 4);
}

// The goods of an invoice as printed, whatever its layout: no article number, no quantity
// and no price in the name, and the unit price as the invoice states it.
QStringList wahre_schluessel(const bench::Rechnung& r) {
    // Where no unit price is printed, a kitchen divides the amount by the quantity.
    const bool gedruckt =
        r.layout == bench::Layout::Einzelpreis || r.layout == bench::Layout::Grosshandel ||
        r.layout == bench::Layout::MengeZuerst || r.layout == bench::Layout::Umbruch;
    QStringList wahr;
    for (const bench::Artikel& a : r.artikel) {
        const Einheit* einheit = einheit_aus_wort(a.einheit);
        // Grams and millilitres count in kilograms and litres, their price is one per those.
        const double menge = *lies_zahl(a.menge, EINGEGEBENE_ZAHL) *
                             (einheit ? einheit->vielfaches / einheit->teiler : 1.0);
        const double einzelpreis = gedruckt
                                       ? *lies_zahl(a.einzelpreis, EINGEGEBENE_ZAHL)
                                       : runde(*lies_zahl(a.preis, EINGEGEBENE_ZAHL) / menge, 4);
        wahr.append(schluessel(a.name, einheit ? einheit->grundeinheit.toString() : a.einheit,
                               einzelpreis));
    }
    return wahr;
}

QStringList gelesene_schluessel(const Belegergebnis& ergebnis) {
    QStringList gelesen;
    for (const Belegposition& p : ergebnis.positionen)
        gelesen.append(schluessel(p.name, p.einheit.value_or(QString()), p.einzelpreis));
    return gelesen;
}

// What a build of the program reads, as it reads it: keys as gelesene_schluessel gives
// them, one a line, then a last line with the supplier it names.
struct Lesung {
    QStringList schluessel;
    QString lieferant;
    int seiten_aus_textlage = 0;
};

Lesung lesung_von(const Belegergebnis& ergebnis) {
    Lesung lesung{gelesene_schluessel(ergebnis), ergebnis.lieferant, 0};
    lesung.seiten_aus_textlage = ergebnis.aus_textlage() ? 1 : 0;
    return lesung;
}

// The positions another build of the program reads from a picture with `--lies-beleg`
// (name, unit, quantity and unit price a line, then what that build adds): for that build's
// figures on this measurement's pictures. Empty when it failed.
Lesung lesung_von_programm(const QString& programm, const QString& pfad) {
    QProcess leser;
    QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
    umgebung.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    leser.setProcessEnvironment(umgebung);
    leser.start(programm, {QStringLiteral("--lies-beleg"), pfad});
    if (!leser.waitForFinished(120000) || leser.exitCode() != 0)
        return {};
    Lesung lesung;
    for (const QString& zeile :
         QString::fromUtf8(leser.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QStringList felder = zeile.split(QLatin1Char('\t'));
        if (felder.size() >= 4)
            lesung.schluessel.append(schluessel(felder[0], felder[1], felder[3].toDouble()));
        if (felder.size() >= 6 && lesung.lieferant.isEmpty())
            lesung.lieferant = felder[5];
    }
    return lesung;
}

// Positions of the invoice found again among those read, and how many there are; `falsch`
// counts what was read as a position but is none of them.
std::pair<int, int> treffer(const bench::Rechnung& r, const Lesung& gelesen,
                            int* falsch = nullptr) {
    if (qEnvironmentVariable("ZELVO_ZEIGE") == QStringLiteral("text"))
        std::printf("---\n%s\n", qPrintable(gelesen.schluessel.join(QLatin1Char('\n'))));
    const QStringList wahr = wahre_schluessel(r);
    QStringList erkannt = gelesen.schluessel;
    int gefunden = 0;
    for (const QString& s : wahr)
        if (erkannt.removeOne(s))
            ++gefunden;
        else if (qEnvironmentVariableIsSet("ZELVO_ZEIGE"))
            std::printf("  fehlt: %s\n", qPrintable(s));
    if (falsch) {
        *falsch += int(erkannt.size());
        if (qEnvironmentVariableIsSet("ZELVO_ZEIGE"))
            for (const QString& s : std::as_const(erkannt))
                std::printf("  falsch: %s\n", qPrintable(s));
    }
    return {gefunden, int(wahr.size())};
}

// Whether the supplier the invoice prints was read as its supplier.
bool lieferant_gefunden(const bench::Rechnung& r, const Lesung& gelesen) {
    return gelesen.lieferant == r.lieferant;
}

// Every page read, or nothing when reading failed.
Lesung gelesen(const QString& pfad) {
    try {
        return lesung_von(lies_beleg(pfad));
    } catch (const std::exception& fehler) {
        std::printf("  %s: %s\n", qPrintable(pfad), fehler.what());
        return {};
    }
}

void geboren_digital(const QTemporaryDir& dir) {
    struct Art {
        bench::Layout layout;
        const char* name;
    };
    const Art arten[] = {
        {bench::Layout::Spalten, "Spalten"},
        {bench::Layout::Einzelpreis, "zwei Preisspalten"},
        {bench::Layout::ArtikelNr, "Artikelnummern"},
        {bench::Layout::Punktlinie, "Punktlinien"},
        {bench::Layout::Kleindruck, "Kleindruck 8 pt"},
        {bench::Layout::Tabelle, "Tabelle mit Linien"},
        {bench::Layout::Grosshandel, "Großhandel mit Kopf"},
        {bench::Layout::MengeZuerst, "Menge zuerst, à"},
        {bench::Layout::Umbruch, "Namen umbrochen"},
        {bench::Layout::Kleinstdruck, "Kleinstdruck 6,5 pt"},
    };
    // ZELVO_ZWEITER_SATZ=1: the nine invoices of other goods and headers nothing was tuned on.
    const int erste = qEnvironmentVariableIntValue("ZELVO_ZWEITER_SATZ") == 1 ? 9 : 0;
    struct Beleg {
        size_t art;
        bool laeufe;
        bench::Rechnung rechnung;
        QString pfad;
    };
    std::vector<Beleg> belege;
    for (size_t a = 0; a < std::size(arten); ++a)
        // Nine invoices each, in the three fonts and (but for small print) three sizes.
        for (int nr = erste; nr < erste + 9; ++nr)
            for (const bool laeufe : {false, true}) {
                const bench::Rechnung r = bench::rechnung(arten[a].layout, nr);
                const QString pfad = dir.filePath(
                    QStringLiteral("geboren_%1_%2_%3.pdf")
                        .arg(a)
                        .arg(nr)
                        .arg(laeufe ? QStringLiteral("laeufe") : QStringLiteral("qt")));
                if (laeufe)
                    bench::schreibe_pdf_laeufe(r, pfad);
                else
                    bench::schreibe_pdf(r, pfad);
                belege.push_back({a, laeufe, r, pfad});
            }

    // [art][leser: Textlage, Erkennung][laeufe] → right, of
    std::vector<std::array<std::array<std::pair<int, int>, 2>, 2>> tabelle(std::size(arten));
    double sekunden[2] = {0, 0};
    int seiten_aus_textlage[2] = {0, 0};
    int lieferanten[2] = {0, 0};
    for (const int leser : {0, 1}) {
        const auto plattform = echte_plattform(LeseEinstellungen{6, true, leser == 0});
        const PlattformErsatz ersatz(*plattform);
        QElapsedTimer uhr;
        uhr.start();
        std::vector<std::future<Lesung>> laeufe;
        for (const Beleg& b : belege)
            laeufe.push_back(std::async(std::launch::async, [&b] { return gelesen(b.pfad); }));
        for (size_t i = 0; i < belege.size(); ++i) {
            const Lesung lesung = laeufe[i].get();
            seiten_aus_textlage[leser] += lesung.seiten_aus_textlage;
            lieferanten[leser] += lieferant_gefunden(belege[i].rechnung, lesung) ? 1 : 0;
            if (qEnvironmentVariableIsSet("ZELVO_ZEIGE"))
                std::printf("== %s %s\n", leser == 0 ? "Textlage" : "Erkennung",
                            qPrintable(belege[i].pfad));
            const auto [g, n] = treffer(belege[i].rechnung, lesung);
            auto& zelle = tabelle[belege[i].art][size_t(leser)][belege[i].laeufe ? 1 : 0];
            zelle.first += g;
            zelle.second += n;
        }
        sekunden[leser] = double(uhr.elapsed()) / 1000;
    }

    const auto zelle = [](std::pair<int, int> z) {
        return QStringLiteral("%1/%2").arg(z.first).arg(z.second);
    };
    std::printf(
        "Geboren digitale PDFs (%zu, je Art 9 Rechnungen × 2 Erzeuger%s): Positionen richtig, "
        "wie eine Küche sie liest (Ware, Einheit, gedruckter Einzelpreis)\n",
        belege.size(), erste ? ", zweiter Satz" : "");
    std::printf("%-22s %14s %14s %14s %14s\n", "Art", "Textlage Qt", "Textlage Läufe",
                "Erkennung Qt", "Erkennung Läufe");
    std::pair<int, int> summe[2] = {{0, 0}, {0, 0}};
    for (size_t a = 0; a < std::size(arten); ++a) {
        std::printf("%-22s %14s %14s %14s %14s\n", arten[a].name,
                    qPrintable(zelle(tabelle[a][0][0])), qPrintable(zelle(tabelle[a][0][1])),
                    qPrintable(zelle(tabelle[a][1][0])), qPrintable(zelle(tabelle[a][1][1])));
        for (const int leser : {0, 1})
            for (const int l : {0, 1}) {
                summe[leser].first += tabelle[a][size_t(leser)][size_t(l)].first;
                summe[leser].second += tabelle[a][size_t(leser)][size_t(l)].second;
            }
    }
    const auto anteil = [](std::pair<int, int> z) {
        return z.second ? 100.0 * z.first / z.second : 0.0;
    };
    for (const int leser : {0, 1})
        std::printf("%-10s %5d/%-4d %6.1f%%  %6.1fs  Seiten aus der Textlage: %d von %zu  "
                    "Lieferant erkannt: %d von %zu\n",
                    leser == 0 ? "Textlage" : "Erkennung", summe[leser].first, summe[leser].second,
                    anteil(summe[leser]), sekunden[leser], seiten_aus_textlage[leser],
                    belege.size(), lieferanten[leser], belege.size());
    std::fflush(stdout);
}

// Recognition alone, the way the app reads pictures, under one harm at a time: every layout
// and font, each condition on the same invoices, seeded.
void aufnahmebedingungen(const QTemporaryDir& dir) {
    struct Bedingung {
        const char* name;
        bench::Aufnahme aufnahme;
        int jpeg; // quality, 0 for PNG
    };
    const Bedingung bedingungen[] = {
        {"Scan 300 dpi sauber", {300, 0, 0, false, 0, false}, 0},
        {"Scan 200 dpi sauber", {200, 0, 0, false, 0, false}, 0},
        {"Foto 1,5° (bisher)", {200, 1.5, 0, false, 1, true}, 75},
        {"Neigung 4°", {200, 4, 0, false, 1, true}, 75},
        {"Perspektive 4 %", {200, 0, 0.04, false, 1, true}, 75},
        {"Schatten", {200, 0, 0, true, 1, true}, 75},
        {"Unschärfe 5×5", {200, 0, 0, false, 2, true}, 75},
        {"JPEG 60", {200, 0, 0, false, 1, true}, 60},
        // A phone's harms together: over a table, in perspective, tilted, under a hand's
        // shadow, slightly soft, JPEG 60; at a phone's 12 megapixels and at 120 dpi.
        {"Handy 12 MP", {0, 1.5, 0, true, 3, true, true, 12e6}, 60},
        {"Handy 120 dpi", {120, 1.5, 0, true, 1, true, true, 0}, 60},
    };
    // In the order of their enumerators, which index the columns.
    const bench::Layout layouts[] = {
        bench::Layout::Spalten,     bench::Layout::Einzelpreis,  bench::Layout::Bon,
        bench::Layout::ArtikelNr,   bench::Layout::Punktlinie,   bench::Layout::Kleindruck,
        bench::Layout::Tabelle,     bench::Layout::Kleinstdruck, bench::Layout::Grosshandel,
        bench::Layout::MengeZuerst, bench::Layout::Umbruch,
    };
    // Print smaller than invoices come in is read to see where the reading gives up, and
    // counted apart: a condition's figures are those of the layouts invoices have.
    const auto in_wertung = [](bench::Layout l) { return l != bench::Layout::Kleinstdruck; };
    // Nine invoices a layout, three in each font (and size) the invoice number gives, so
    // that a lever tuned to one invoice's misreadings shows as chance; ZELVO_VERSATZ=0, 1
    // or 2 takes three of them of the set read, one in each font, for a quicker run.
    std::vector<int> nummern = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    // ZELVO_ZWEITER_SATZ=1 reads nine other invoices instead (other goods and quantities,
    // other harm on the pictures, the same fonts and sizes), on which no rule was tuned: the
    // figures to trust beside the ones the reading was tuned against.
    if (qEnvironmentVariableIntValue("ZELVO_ZWEITER_SATZ") == 1)
        nummern = {9, 10, 11, 12, 13, 14, 15, 16, 17};
    if (const QByteArray versatz = qgetenv("ZELVO_VERSATZ"); !versatz.isEmpty()) {
        const int erste = nummern.front() + versatz.toInt() % 3;
        nummern = {erste, erste + 3, erste + 6};
    }
    std::vector<Dokument> dokumente;
    std::vector<size_t> bedingung_von;
    // ZELVO_NUR names conditions by a part of their names, several apart by "|", for
    // probing a lever on them.
    const QStringList nur = qEnvironmentVariable("ZELVO_NUR").split(QLatin1Char('|'));
    for (size_t b = 0; b < std::size(bedingungen); ++b)
        for (const bench::Layout layout : layouts)
            for (const int nr : nummern) {
                if (std::none_of(nur.begin(), nur.end(), [&](const QString& teil) {
                        return QString::fromUtf8(bedingungen[b].name).contains(teil);
                    }))
                    continue;
                bench::Rechnung r = bench::rechnung(layout, nr);
                bench::Aufnahme a = bedingungen[b].aufnahme;
                a.grad *= nr % 2 ? 1 : -1;
                const QImage bild = bench::aufnehmen(r, a, quint32(nr + 17 * int(b)));
                const QString pfad = dir.filePath(QStringLiteral("bedingung_%1_%2_%3.%4")
                                                      .arg(b)
                                                      .arg(int(layout))
                                                      .arg(nr)
                                                      .arg(bedingungen[b].jpeg ? "jpg" : "png"));
                if (bedingungen[b].jpeg)
                    bild.save(pfad, "JPEG", bedingungen[b].jpeg);
                else
                    bild.save(pfad, "PNG");
                dokumente.push_back({pfad, bedingungen[b].jpeg != 0, r});
                bedingung_von.push_back(b);
            }

    // ZELVO_PROGRAMM names another build's program to read the pictures with instead, one
    // process a picture, as the window reads them.
    const QString programm = qEnvironmentVariable("ZELVO_PROGRAMM");
    const auto plattform = echte_plattform(LeseEinstellungen{6, true, false});
    const PlattformErsatz ersatz(*plattform);
    // ZELVO_WORTSCHATZ=1: the goods of every invoice measured are the kitchen's words.
    QStringList namen;
    for (const Dokument& d : dokumente)
        for (const bench::Artikel& a : d.rechnung.artikel)
            namen.append(a.name);
    const auto kueche = std::make_unique<Wortschatz>(namen);
    // A fixed number of workers, so that time per page means the same from run to run.
    std::vector<std::pair<Lesung, double>> ergebnisse(dokumente.size());
    std::atomic<size_t> naechstes{0};
    std::vector<std::future<void>> arbeiter;
    for (int a = 0; a < 8; ++a)
        arbeiter.push_back(std::async(std::launch::async, [&] {
            for (size_t i; (i = naechstes++) < dokumente.size();) {
                QElapsedTimer uhr;
                uhr.start();
                Lesung lesung;
                try {
                    if (!programm.isEmpty())
                        lesung = lesung_von_programm(programm, dokumente[i].pfad);
                    else if (qEnvironmentVariable("ZELVO_WORTSCHATZ") == QStringLiteral("1"))
                        lesung = lesung_von(mit_wortschatz(lies_beleg(dokumente[i].pfad), *kueche));
                    else
                        lesung = lesung_von(lies_beleg(dokumente[i].pfad));
                } catch (const std::exception&) {
                }
                ergebnisse[i] = {lesung, double(uhr.elapsed()) / 1000};
            }
        }));
    for (auto& a : arbeiter)
        a.get();
    struct Zeile {
        int richtig = 0, von = 0, falsch = 0, seiten = 0, lieferant = 0;
        double sekunden = 0;
    };
    std::vector<Zeile> zeilen(std::size(bedingungen));
    std::vector<std::vector<Zeile>> je_layout(std::size(bedingungen),
                                              std::vector<Zeile>(std::size(layouts)));
    for (size_t i = 0; i < dokumente.size(); ++i) {
        const auto& [lesung, sekunden] = ergebnisse[i];
        Zeile& l =
            je_layout[bedingung_von[i]][size_t(dokumente[i].rechnung.layout) % std::size(layouts)];
        int falsch = 0;
        if (qEnvironmentVariableIsSet("ZELVO_ZEIGE"))
            std::printf("== %s, Layout %d: %s\n", bedingungen[bedingung_von[i]].name,
                        int(dokumente[i].rechnung.layout), qPrintable(dokumente[i].pfad));
        const auto [g, n] = treffer(dokumente[i].rechnung, lesung, &falsch);
        for (Zeile* ziel : {&l, &zeilen[bedingung_von[i]]}) {
            ziel->lieferant += lieferant_gefunden(dokumente[i].rechnung, lesung) ? 1 : 0;
            ziel->richtig += g;
            ziel->von += n;
            ziel->falsch += falsch;
            ziel->seiten += 1;
            ziel->sekunden += sekunden;
            if (!in_wertung(dokumente[i].rechnung.layout))
                break; // its layout's column only
        }
    }
    const auto spalte = [&](bench::Layout l) { return size_t(l) % std::size(layouts); };
    std::printf("\nAufnahmebedingungen (je %zu Rechnungen, psm 6, geradegezogen): "
                "richtig %% / falsch %% / s je Seite; dann richtig je Layout; zuletzt "
                "Kleinstdruck 6,5 pt, nicht mitgezählt, richtig %% / falsch %%\n",
                (std::size(layouts) - 1) * nummern.size());
    std::printf("%-22s %8s %8s %7s %6s  %s\n", "Bedingung", "richtig", "falsch", "s/Seite", "Lief.",
                "Spalt Preis2 Bon ArtNr Punkt Klein Tabel Gross MengZ Umbr | 6,5pt   falsch");
    for (size_t b = 0; b < std::size(bedingungen); ++b) {
        const Zeile& z = zeilen[b];
        if (z.seiten == 0)
            continue; // left out by ZELVO_NUR
        std::printf("%-22s %7.1f%% %7.1f%% %7.2f %5.0f%% ", bedingungen[b].name,
                    z.von ? 100.0 * z.richtig / z.von : 0.0, z.von ? 100.0 * z.falsch / z.von : 0.0,
                    z.seiten ? z.sekunden / z.seiten : 0.0,
                    z.seiten ? 100.0 * z.lieferant / z.seiten : 0.0);
        for (const bench::Layout layout : layouts) {
            if (!in_wertung(layout))
                continue;
            const Zeile& l = je_layout[b][spalte(layout)];
            std::printf(" %5.0f", l.von ? 100.0 * l.richtig / l.von : 0.0);
        }
        const Zeile& k = je_layout[b][spalte(bench::Layout::Kleinstdruck)];
        std::printf(" | %4.0f%% %6.1f%%\n", k.von ? 100.0 * k.richtig / k.von : 0.0,
                    k.von ? 100.0 * k.falsch / k.von : 0.0);
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    // For looking at the pictures afterwards.
    if (qEnvironmentVariableIsSet("ZELVO_BEHALTEN")) {
        dir.setAutoRemove(false);
        std::printf("Bilder in %s\n", qPrintable(dir.path()));
    }
    std::printf("Vergleich: die Waren der Rechnung (Name, Einheit, gedruckter Einzelpreis)\n");

    if (app.arguments().contains(QStringLiteral("--bedingungen"))) {
        aufnahmebedingungen(dir);
        return 0;
    }
    geboren_digital(dir);
    if (app.arguments().contains(QStringLiteral("--nur-textlage")))
        return 0;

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
            const auto plattform = echte_plattform(LeseEinstellungen{psm, gerade, false});
            const PlattformErsatz ersatz(*plattform);
            QElapsedTimer uhr;
            uhr.start();
            std::vector<std::future<Lesung>> laeufe;
            for (const Dokument& d : dokumente)
                laeufe.push_back(std::async(std::launch::async, [&d] { return gelesen(d.pfad); }));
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
