#include "testrechnungen.h"

#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <algorithm>
#include <cmath>

namespace zelvo::bench {

namespace {

struct Ware {
    const char* name;
    const char* einheit;
    double preis; // per unit
};

const Ware WAREN[] = {
    {"Rinderhack", "kg", 8.90},
    {"Cheddar gerieben", "kg", 11.50},
    {"Tomaten rispe", "kg", 2.49},
    {"Zwiebeln rot", "kg", 1.39},
    {"Eier Bodenhaltung", "Stk", 0.29},
    {"Schlagsahne 30%", "l", 3.98},
    {"Vollmilch 3,5%", "l", 1.15},
    {"Butter ungesalzen", "kg", 7.80},
    {"Mehl Type 550", "kg", 0.89},
    {"Kartoffeln festkochend", "kg", 0.95},
    {"Hähnchenbrust", "kg", 9.95},
    {"Lachsfilet", "kg", 24.90},
    {"Olivenöl extra", "l", 8.45},
    {"Burger Brötchen", "Stk", 0.42},
    {"Mozzarella", "kg", 6.70},
    {"Basilikum frisch", "Bund", 1.20},
    {"Champignons braun", "kg", 4.60},
    {"Zucker", "kg", 1.05},
    {"Rucola", "kg", 12.80},
    {"Parmesan am Stück", "kg", 19.90},
    {"Knoblauch", "kg", 6.20},
    {"Paprika gelb", "kg", 3.40},
};

QString betrag(double euro) {
    return QString::number(euro, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString menge_text(double menge) {
    QString text = QString::number(menge, 'f', menge == std::floor(menge) ? 0 : 1);
    return text.replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

QStringList Rechnung::wahre_zeilen() const {
    QStringList zeilen;
    for (const Artikel& a : artikel) {
        QString zeile = a.name + QLatin1Char(' ') + a.menge + QLatin1Char(' ') + a.einheit;
        if (layout == Layout::Einzelpreis)
            zeile += QLatin1Char(' ') + a.einzelpreis;
        zeilen.append(zeile + QLatin1Char(' ') + a.preis);
    }
    return zeilen;
}

QString Rechnung::wahrer_text() const {
    QStringList alles{lieferant, QStringLiteral("Rechnung")};
    alles += wahre_zeilen();
    alles.append(QStringLiteral("Summe ") + summe);
    return alles.join(QLatin1Char('\n'));
}

QSizeF Rechnung::seite() const {
    if (layout == Layout::Bon)
        return QSizeF(227, 150 + 2.2 * punkt * double(artikel.size()));
    return QSizeF(595, 842);
}

Rechnung rechnung(int nr) {
    QRandomGenerator zufall(quint32(1000 + nr));
    Rechnung r;
    r.layout = Layout(nr % 3);
    static const char* const SCHRIFTEN[] = {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono"};
    r.schrift =
        QString::fromLatin1(r.layout == Layout::Bon ? "DejaVu Sans Mono" : SCHRIFTEN[(nr / 3) % 3]);
    static const double GROESSEN[] = {9, 10, 12};
    r.punkt = r.layout == Layout::Bon ? 8 : GROESSEN[(nr / 2) % 3];
    static const char* const LIEFERANTEN[] = {"Frischdienst Nord GmbH", "Metzgerei Huber",
                                              "Gastro Großhandel Süd", "Käsehaus Almblick"};
    r.lieferant = QString::fromUtf8(LIEFERANTEN[nr % 4]);
    const int anzahl =
        r.layout == Layout::Bon ? 6 + int(zufall.bounded(4)) : 9 + int(zufall.bounded(7));
    std::vector<int> auswahl(std::size(WAREN));
    for (size_t i = 0; i < auswahl.size(); ++i)
        auswahl[i] = int(i);
    std::shuffle(auswahl.begin(), auswahl.end(), zufall);
    double summe = 0;
    for (int i = 0; i < anzahl; ++i) {
        const Ware& w = WAREN[auswahl[size_t(i)]];
        const bool stueck = QString::fromLatin1(w.einheit) != QStringLiteral("kg") &&
                            QString::fromLatin1(w.einheit) != QStringLiteral("l");
        const double menge =
            stueck ? double(1 + zufall.bounded(40)) : double(1 + zufall.bounded(50)) / 2.0;
        const double preis = std::round(menge * w.preis * 100) / 100;
        summe += preis;
        r.artikel.append(Artikel{QString::fromUtf8(w.name), menge_text(menge),
                                 QString::fromLatin1(w.einheit), betrag(w.preis), betrag(preis)});
    }
    r.summe = betrag(summe);
    return r;
}

void zeichne(QPainter& maler, const Rechnung& r, double s) {
    const QSizeF seite = r.seite();
    QFont schrift(r.schrift);
    schrift.setPixelSize(std::max(1, int(std::lround(r.punkt * s))));
    QFont gross = schrift;
    gross.setPixelSize(std::max(1, int(std::lround(r.punkt * 1.5 * s))));
    gross.setBold(true);
    maler.setPen(Qt::black);

    const double rand = (r.layout == Layout::Bon ? 14 : 56) * s;
    const double breite = seite.width() * s - 2 * rand;
    const double zeilenhoehe = r.punkt * 2.0 * s;
    double y = (r.layout == Layout::Bon ? 40 : 80) * s;
    const auto links = [&](double x, const QString& text) { maler.drawText(QPointF(x, y), text); };
    const auto rechts_auf_linie = [&](double bis, const QString& text) {
        const QFontMetricsF m(maler.font());
        maler.drawText(QPointF(bis - m.horizontalAdvance(text), y), text);
    };

    maler.setFont(gross);
    links(rand, r.lieferant);
    y += zeilenhoehe * 1.5;
    maler.setFont(schrift);
    links(rand, QStringLiteral("Rechnung"));
    y += zeilenhoehe * 2;
    for (const Artikel& a : r.artikel) {
        switch (r.layout) {
        case Layout::Spalten:
            links(rand, a.name);
            links(rand + breite * 0.55, a.menge + QLatin1Char(' ') + a.einheit);
            break;
        case Layout::Einzelpreis:
            links(rand, a.name);
            links(rand + breite * 0.45, a.menge + QLatin1Char(' ') + a.einheit);
            rechts_auf_linie(rand + breite * 0.75, a.einzelpreis);
            break;
        case Layout::Bon:
            links(rand, a.name + QLatin1Char(' ') + a.menge + QLatin1Char(' ') + a.einheit);
            break;
        }
        rechts_auf_linie(rand + breite, a.preis);
        y += zeilenhoehe;
    }
    y += zeilenhoehe;
    links(rand, QStringLiteral("Summe"));
    rechts_auf_linie(rand + breite, r.summe);
}

void schreibe_pdf(const Rechnung& r, const QString& pfad, int seiten) {
    QPdfWriter pdf(pfad);
    pdf.setPageSize(QPageSize(r.seite(), QPageSize::Point));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    pdf.setResolution(72);
    QPainter maler(&pdf);
    for (int i = 0; i < seiten; ++i) {
        if (i > 0)
            pdf.newPage();
        zeichne(maler, r, 1.0);
    }
}

QImage foto(const Rechnung& r, double grad, unsigned saat) {
    const double s = 200.0 / 72;
    const QSizeF seite = r.seite();
    QImage bild(QSize(int(seite.width() * s), int(seite.height() * s)), QImage::Format_RGB32);
    bild.fill(Qt::white);
    {
        QPainter maler(&bild);
        maler.setRenderHint(QPainter::Antialiasing);
        maler.setRenderHint(QPainter::TextAntialiasing);
        maler.translate(bild.width() / 2.0, bild.height() / 2.0);
        maler.rotate(grad);
        maler.translate(-bild.width() / 2.0, -bild.height() / 2.0);
        zeichne(maler, r, s);
    }
    // Blur: a 3 × 3 box, as from a slightly soft lens.
    QImage weich = bild.convertToFormat(QImage::Format_Grayscale8);
    const QImage quelle = weich.copy();
    const int b = weich.width();
    const int h = weich.height();
    for (int y = 1; y + 1 < h; ++y) {
        uchar* ziel = weich.scanLine(y);
        for (int x = 1; x + 1 < b; ++x) {
            int summe = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                const uchar* z = quelle.constScanLine(y + dy);
                summe += z[x - 1] + z[x] + z[x + 1];
            }
            ziel[x] = uchar(summe / 9);
        }
    }
    // Light falling off towards one corner, and sensor noise.
    QRandomGenerator zufall(saat);
    for (int y = 0; y < h; ++y) {
        uchar* z = weich.scanLine(y);
        for (int x = 0; x < b; ++x) {
            const double licht = 0.97 - 0.15 * (double(x) / b + double(y) / h) / 2;
            const double rauschen = (zufall.generateDouble() + zufall.generateDouble() +
                                     zufall.generateDouble() - 1.5) *
                                    14;
            z[x] = uchar(std::clamp(z[x] * licht + rauschen, 0.0, 255.0));
        }
    }
    return weich;
}

} // namespace zelvo::bench
