/*
 * Makes up invoices from a number, draws them, and writes them as PDFs or turns them into grey
 * images such as a scanner or phone would give. rechnung() fills a Rechnung with finished texts,
 * and both the drawing and the expected text are taken from that one record. anordnen() holds the
 * page layout and draws through Flaeche, either with a QPainter or into a hand-written PDF content
 * stream. wahre_zeilen() and wahrer_text() repeat the reading order of that layout, so a change to
 * one side needs the same change on the other. Chance comes from seeded generators, so the number
 * fixes an invoice's contents and the seed fixes a picture's disturbances.
 */
#include "testrechnungen.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPolygonF>
#include <QRandomGenerator>
#include <QTransform>
#include <algorithm>
#include <array>
#include <cmath>

namespace zelvo::bench {

namespace {

// Goods in g and ml carry their price per kilogram or litre, which rechnung() allows for by
// dividing the quantity by 1000.
struct Ware {
    const char* name;
    // Read back as Latin-1, unlike the name, which is read as UTF-8, so a unit has to stay plain
    // ASCII.
    const char* einheit;
    double preis; // per unit
};

// A good's position matters: it is what gets shuffled and what the article number is computed
// from. Inserting or reordering entries changes the invoices that existing numbers produce.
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
    // Grams and millilitres, priced per kilogram and litre as a wholesaler prints them,
    // packs and cans counted as pieces, and goods whose names carry accents.
    {"Pinienkerne", "g", 34.00},
    {"Vanilleextrakt", "ml", 89.00},
    {"Sojasauce", "ml", 6.40},
    {"Pâté de Campagne", "kg", 16.80},
    {"Jalapeños", "kg", 7.90},
    {"Hefe frisch", "Pkg", 0.25},
    {"Kokosmilch", "Dose", 1.69},
};

// The second set's goods, headers and run-on words: none of them was looked at while the
// reading was tuned, so its figures show what tuning did not see.
const Ware WAREN_ZWEI[] = {
    {"Kabeljaufilet", "kg", 9.61},
    {"Sahne 30% Fett", "l", 3.58},
    {"Schweinenacken", "kg", 7.25},
    {"Gouda jung", "kg", 8.15},
    {"Limetten", "Stk", 0.33},
    {"Crème fraîche", "kg", 5.40},
    {"Eisbergsalat", "Stk", 0.89},
    {"Spaghetti", "kg", 1.75},
    {"Rapsöl", "l", 2.25},
    {"Brötchen Sesam", "Stk", 0.38},
    {"Putenbrust", "kg", 10.40},
    {"Süßkartoffeln", "kg", 2.95},
    {"Feta", "kg", 9.20},
    {"Speisequark 20%", "kg", 2.10},
    {"Weißkohl", "kg", 0.79},
    {"Zitronen", "Stk", 0.29},
    {"Basmatireis", "kg", 2.60},
    {"Tomatenmark", "kg", 3.30},
    {"Apfelsaft naturtrüb", "l", 1.49},
    {"Karotten", "kg", 0.99},
    {"Lauch", "Stk", 0.65},
    {"Entenbrust", "kg", 18.50},
    {"Walnusskerne", "g", 18.90},
    {"Trüffelöl", "ml", 120.00},
    {"Fischsauce", "ml", 7.80},
    {"Entrecôte", "kg", 32.50},
    {"Comté gereift", "kg", 24.00},
    {"Backpulver", "Pkg", 0.19},
    {"Tomaten gehackt", "Dose", 0.89},
};
// rechnung() shuffles as many indices as WAREN has entries and uses them on either table, so a
// shorter second table would be read past its end.
static_assert(std::size(WAREN) == std::size(WAREN_ZWEI), "both sets draw from as many goods");

// Six words each, in the order of gross_spalten; anordnen() reads entries 0 to 5 without checking
// the size. rechnung() picks by nr % 3, so three sets are needed.
const QStringList KOEPFE[] = {
    {"Art.-Nr.", "Bezeichnung", "Menge", "Einheit", "Einzelpreis", "Gesamt"},
    {"Artikel", "Beschreibung", "Menge", "ME", "EP", "Betrag"},
    {"Art-Nr", "Artikelbezeichnung", "Menge", "Einh.", "Preis", "Summe"},
};
const QStringList KOEPFE_ZWEI[] = {
    {"Artikelnr.", "Warenbezeichnung", "Anzahl", "VE", "Preis/Einh.", "Gesamtpreis"},
    {"Art.Nr.", "Artikel", "Liefermenge", "Einheit", "à", "Wert"},
    {"ArtNr", "Produkt", "Menge", "ME", "E-Preis", "Betrag EUR"},
};
// Picked by (i / 3) % 3, so both lists need three entries.
const char* const UMBRUECHE[] = {"Herkunft Deutschland", "Klasse I, gekühlt", "aus der Region"};
const char* const UMBRUECHE_ZWEI[] = {"frisch vom Markt", "Handelsklasse A", "im Karton"};

// Two decimals with a comma and no thousands separator: 1234.5 becomes "1234,50".
QString betrag(double euro) {
    return QString::number(euro, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

// Whole quantities lose their decimals, others keep one: 3 gives "3", 2.5 gives "2,5". One place
// is enough because rechnung() makes no finer steps than halves.
QString menge_text(double menge) {
    QString text = QString::number(menge, 'f', menge == std::floor(menge) ? 0 : 1);
    return text.replace(QLatin1Char('.'), QLatin1Char(','));
}

// The dotted leader of Layout::Punktlinie, the same on every row.
const QString PUNKTLINIE = QStringLiteral(". . . . . . . . . .");

// Shared by anordnen() and wahrer_text(), so the drawn header and the expected one cannot drift
// apart.
const QStringList TABELLENKOPF = {QStringLiteral("Artikel"), QStringLiteral("Menge"),
                                  QStringLiteral("Betrag")};

// The layouts with six columns and a header row. rechnung() fills kopf for these alone, and
// anordnen() draws them in one shared case.
bool mit_kopf(Layout layout) {
    return layout == Layout::Grosshandel || layout == Layout::Umbruch;
}

} // namespace

// Gives the rows as a reader going left to right and top to bottom should find them, one line per
// article and a second one where words run on.
QStringList Rechnung::wahre_zeilen() const {
    QStringList zeilen;
    for (const Artikel& a : artikel) {
        if (mit_kopf(layout)) {
            QString name = a.name;
            // The name ends with a space and the run-on words, so both come off: for "Klasse I,
            // gekühlt" that is 17 characters and one more for the space.
            if (!a.umbruch.isEmpty())
                name.chop(a.umbruch.size() + 1);
            zeilen.append(
                QStringList{a.nummer, name, a.menge, a.einheit, a.einzelpreis, a.preis}.join(
                    QLatin1Char(' ')));
            if (!a.umbruch.isEmpty())
                zeilen.append(a.umbruch);
            continue;
        }
        // anordnen() draws the "à" and the unit price as one text; joining them with a space here
        // gives the same characters.
        if (layout == Layout::MengeZuerst) {
            zeilen.append(
                QStringList{a.menge, a.einheit, a.name, QStringLiteral("à"), a.einzelpreis, a.preis}
                    .join(QLatin1Char(' ')));
            continue;
        }
        // The remaining layouts share name, quantity and unit, with extras in front or before the
        // amount. Two kilos of sugar read "Zucker 2 kg 2,10" in Layout::Spalten.
        QString zeile = a.name + QLatin1Char(' ') + a.menge + QLatin1Char(' ') + a.einheit;
        if (layout == Layout::ArtikelNr)
            zeile = a.nummer + QLatin1Char(' ') + zeile;
        if (layout == Layout::Einzelpreis)
            zeile += QLatin1Char(' ') + a.einzelpreis;
        if (layout == Layout::Punktlinie)
            zeile += QLatin1Char(' ') + PUNKTLINIE;
        zeilen.append(zeile + QLatin1Char(' ') + a.preis);
    }
    return zeilen;
}

// The whole page in drawing order: supplier, title, header if the layout has one, rows, total.
// Layout::Tabelle takes its header from the constant because its kopf stays empty.
QString Rechnung::wahrer_text() const {
    QStringList alles{lieferant, QStringLiteral("Rechnung")};
    if (layout == Layout::Tabelle)
        alles.append(TABELLENKOPF.join(QLatin1Char(' ')));
    if (!kopf.isEmpty())
        alles.append(kopf.join(QLatin1Char(' ')));
    alles += wahre_zeilen();
    alles.append(QStringLiteral("Summe ") + summe);
    return alles.join(QLatin1Char('\n'));
}

// Size in points. A receipt grows with its articles: six at 8 points give 150 + 2.2 * 8 * 6 =
// 255.6. The 2.2 is a little more than the 2.0 line height in anordnen(), so the total still fits
// below the rows.
QSizeF Rechnung::seite() const {
    if (layout == Layout::Bon)
        return QSizeF(227, 150 + 2.2 * punkt * double(artikel.size()));
    return QSizeF(595, 842);
}

// Cycles through the layouts with the values 0 to 2; the others have to be asked for by name. nr
// must not be negative, since its remainders also serve as array indices.
Rechnung rechnung(int nr) {
    return rechnung(Layout(nr % 3), nr);
}

// The same layout and number give the same invoice again. The generator is used in a fixed order,
// first the article count, then the shuffle, then one quantity per row, so a draw added in between
// changes what follows it.
Rechnung rechnung(Layout layout, int nr) {
    QRandomGenerator zufall(quint32(1000 + nr));
    Rechnung r;
    r.layout = layout;
    // Font, size and supplier step at different rates so that their combinations vary. Number 7
    // gets font (7 / 3) % 3 = 2, size (7 / 2) % 3 = 0, which is 9 points, and supplier 7 % 4 = 3.
    static const char* const SCHRIFTEN[] = {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono"};
    r.schrift =
        QString::fromLatin1(r.layout == Layout::Bon ? "DejaVu Sans Mono" : SCHRIFTEN[(nr / 3) % 3]);
    static const double GROESSEN[] = {9, 10, 12};
    r.punkt = r.layout == Layout::Bon ? 8 : GROESSEN[(nr / 2) % 3];
    if (r.layout == Layout::Kleindruck)
        r.punkt = 8;
    if (r.layout == Layout::Kleinstdruck)
        r.punkt = 6.5;
    static const char* const LIEFERANTEN[] = {"Frischdienst Nord GmbH", "Metzgerei Huber",
                                              "Gastro Großhandel Süd", "Käsehaus Almblick"};
    r.lieferant = QString::fromUtf8(LIEFERANTEN[nr % 4]);
    // bounded() leaves out its upper limit, so a receipt has 6 to 9 articles and other layouts 9
    // to 15. Even 15 rows at 12 points with five run-on lines put the total at about 662 of the
    // page's 842 points.
    const int anzahl =
        r.layout == Layout::Bon ? 6 + int(zufall.bounded(4)) : 9 + int(zufall.bounded(7));
    // Shuffling indices and taking the first few keeps a good from appearing twice on one invoice.
    // The article count must therefore stay within the table's size.
    std::vector<int> auswahl(std::size(WAREN));
    for (size_t i = 0; i < auswahl.size(); ++i)
        auswahl[i] = int(i);
    // The standard does not fix how std::shuffle uses its generator, so another standard library
    // may choose other goods for the same number.
    std::shuffle(auswahl.begin(), auswahl.end(), zufall);
    // The second set (from invoice 9 on) has goods and header words of its own.
    const bool zweiter_satz = nr >= 9;
    const Ware* const waren = zweiter_satz ? WAREN_ZWEI : WAREN;
    if (mit_kopf(layout))
        r.kopf = (zweiter_satz ? KOEPFE_ZWEI : KOEPFE)[nr % 3];
    double summe = 0;
    for (int i = 0; i < anzahl; ++i) {
        const Ware& w = waren[auswahl[size_t(i)]];
        const QString einheit = QString::fromLatin1(w.einheit);
        const bool tausendstel = einheit == QStringLiteral("g") || einheit == QStringLiteral("ml");
        // Whatever is not a weight or volume counts as pieces, so a new unit such as a crate would
        // get whole quantities from 1 to 40.
        const bool stueck =
            !tausendstel && einheit != QStringLiteral("kg") && einheit != QStringLiteral("l");
        // Grams and millilitres by the fifty, priced per kilogram and litre.
        const double menge = tausendstel ? double(50 * (2 + zufall.bounded(19)))
                             : stueck    ? double(1 + zufall.bounded(40))
                                         : double(1 + zufall.bounded(50)) / 2.0;
        // Rounded to cents before it is added up, so the total matches the printed amounts. 450 g
        // at 34.00 per kilogram is 0.45 * 34.00 = 15.30.
        const double preis = std::round(menge / (tausendstel ? 1000.0 : 1.0) * w.preis * 100) / 100;
        summe += preis;
        const int ware = auswahl[size_t(i)];
        // The number follows from the good's position, so a good keeps it across invoices:
        // position 5 of the first set is 40100 + 37 * 5 = 40285.
        Artikel artikel{QString::number((zweiter_satz ? 600100 : 40100) + 37 * ware),
                        QString::fromUtf8(w.name),
                        menge_text(menge),
                        einheit,
                        betrag(w.preis),
                        betrag(preis),
                        {}};
        // The second row of every three gets run-on words: rows 1, 4 and 7 take entries 0, 1 and
        // 2.
        if (layout == Layout::Umbruch && i % 3 == 1) {
            artikel.umbruch =
                QString::fromUtf8((zweiter_satz ? UMBRUECHE_ZWEI : UMBRUECHE)[(i / 3) % 3]);
            // The name keeps the run-on words as well, so it is the article's full name; code that
            // shows the row alone has to cut them off again.
            artikel.name += QLatin1Char(' ') + artikel.umbruch;
        }
        r.artikel.append(artikel);
    }
    r.summe = betrag(summe);
    return r;
}

namespace {

// What laying out an invoice needs of the thing it is drawn on; positions in device pixels,
// y down, text at its baseline.
class Flaeche {
public:
    virtual ~Flaeche() = default;
    // Colour, size and weight come with each call, so callers need not rely on what was drawn
    // before.
    virtual void text(QPointF grundlinie, const QString& text, double pixel, bool fett,
                      QColor farbe) = 0;
    // Right alignment subtracts this from the right edge, so it has to measure the same font that
    // text() draws with the same size and weight.
    virtual double breite(const QString& text, double pixel, bool fett) = 0;
    virtual void flaeche(const QRectF& r, QColor farbe) = 0;
    virtual void linie(QPointF von, QPointF bis, double staerke) = 0;
};

// Keeps only a reference to the painter, which must outlive it, and leaves the painter's font and
// pen changed.
class MalerFlaeche final : public Flaeche {
public:
    MalerFlaeche(QPainter& maler, const QString& schrift)
        : maler(maler)
        , schrift(schrift) {}

    void text(QPointF grundlinie, const QString& text, double pixel, bool fett,
              QColor farbe) override {
        maler.setFont(font(pixel, fett));
        maler.setPen(farbe);
        maler.drawText(grundlinie, text);
    }
    double breite(const QString& text, double pixel, bool fett) override {
        return QFontMetricsF(font(pixel, fett)).horizontalAdvance(text);
    }
    void flaeche(const QRectF& r, QColor farbe) override { maler.fillRect(r, farbe); }
    void linie(QPointF von, QPointF bis, double staerke) override {
        maler.setPen(QPen(Qt::black, staerke));
        maler.drawLine(von, bis);
    }

private:
    QFont font(double pixel, bool fett) const {
        QFont f(schrift);
        // QFont takes whole pixel sizes above zero, so small sizes shift: 6.5 at scale 1 becomes
        // 7. breite() goes through the same rounding, which keeps right-aligned text in place.
        f.setPixelSize(std::max(1, int(std::lround(pixel))));
        f.setBold(fett);
        return f;
    }

    QPainter& maler;
    QString schrift;
};

// A PDF content stream in points, y up from the bottom of a page of height `hoehe`, text
// in Courier (F1) and Courier-Bold (F2): 0.6 em each glyph.
class StromFlaeche final : public Flaeche {
public:
    explicit StromFlaeche(double hoehe)
        : hoehe(hoehe) {}

    // Grows with each drawing call; what comes later in the stream is painted over what came
    // before.
    QByteArray inhalt;

    void text(QPointF grundlinie, const QString& text, double pixel, bool fett,
              QColor farbe) override {
        QByteArray zeichen;
        // Latin-1 gives one byte per glyph, and for the umlauts and accents used here the codes
        // equal those of the fonts' WinAnsiEncoding. Parentheses and backslashes need a backslash
        // because parentheses enclose a PDF string.
        for (const char c : text.toLatin1()) {
            if (c == '(' || c == ')' || c == '\\')
                zeichen += '\\';
            zeichen += c;
        }
        // The matrix after Tf sets an absolute position for each text, so every call becomes a
        // text object of its own. Subtracting from the height turns y down into y up.
        inhalt += farbe_von(farbe) + " rg BT /F" + QByteArray(fett ? "2 " : "1 ") + zahl(pixel) +
                  " Tf 1 0 0 1 " + zahl(grundlinie.x()) + " " + zahl(hoehe - grundlinie.y()) +
                  " Tm (" + zeichen + ") Tj ET\n";
    }
    double breite(const QString& text, double pixel, bool) override {
        // Counts characters, which works because Courier's glyphs are equally wide: "12,50" at
        // size 10 measures 0.6 * 10 * 5 = 30.
        return 0.6 * pixel * double(text.size());
    }
    void flaeche(const QRectF& r, QColor farbe) override {
        // A PDF rectangle starts at its lower left corner, hence bottom(): on a page 842 high, a
        // box from y 100 to 120 starts at 722.
        inhalt += farbe_von(farbe) + " rg " + zahl(r.x()) + " " + zahl(hoehe - r.bottom()) + " " +
                  zahl(r.width()) + " " + zahl(r.height()) + " re f\n";
    }
    void linie(QPointF von, QPointF bis, double staerke) override {
        inhalt += "0 0 0 RG " + zahl(staerke) + " w " + zahl(von.x()) + " " +
                  zahl(hoehe - von.y()) + " m " + zahl(bis.x()) + " " + zahl(hoehe - bis.y()) +
                  " l S\n";
    }

private:
    // Fixed notation with a point whatever the locale, since PDF numbers allow neither an exponent
    // nor a comma.
    static QByteArray zahl(double wert) { return QByteArray::number(wert, 'f', 2); }
    static QByteArray farbe_von(QColor farbe) {
        return zahl(farbe.redF()) + " " + zahl(farbe.greenF()) + " " + zahl(farbe.blueF());
    }

    double hoehe;
};

// Lays the invoice out from top to bottom; s is the number of device units per point. y is the
// baseline of the current line and moves down as lines are finished.
void anordnen(Flaeche& f, const Rechnung& r, double s) {
    const QSizeF seite = r.seite();
    const double punkt = r.punkt * s;
    const double gross = r.punkt * 1.5 * s;

    const double rand = (r.layout == Layout::Bon ? 14 : 56) * s;
    const double breite = seite.width() * s - 2 * rand;
    const double zeilenhoehe = r.punkt * 2.0 * s;
    double y = (r.layout == Layout::Bon ? 40 : 80) * s;
    // Takes y by reference, so it writes on whatever line the layout has reached.
    const auto links = [&](double x, const QString& text, QColor farbe = Qt::black) {
        f.text(QPointF(x, y), text, punkt, false, farbe);
    };
    const auto rechts_auf_linie = [&](double bis, const QString& text, QColor farbe = Qt::black) {
        f.text(QPointF(bis - f.breite(text, punkt, false), y), text, punkt, false, farbe);
    };

    f.text(QPointF(rand, y), r.lieferant, gross, true, Qt::black);
    y += zeilenhoehe * 1.5;
    links(rand, QStringLiteral("Rechnung"));
    y += zeilenhoehe * 2;

    // The table's cells keep their text a little off the rules.
    const double innen = r.layout == Layout::Tabelle ? 4 * s : 0;
    // The four vertical rules of Layout::Tabelle, which bound its three columns.
    const std::array<double, 4> spalten = {rand, rand + breite * 0.52, rand + breite * 0.78,
                                           rand + breite};
    // The band starts 0.75 of a line above the baseline and, being one line high, ends 0.25 below
    // it. The rules under the rows use the same 0.25, so header and rows form an even grid.
    const double tabelle_oben = y - zeilenhoehe * 0.75;
    if (r.layout == Layout::Tabelle) {
        // Filled before its words are written, or it would cover them.
        f.flaeche(QRectF(rand, tabelle_oben, breite, zeilenhoehe), QColor(0x30, 0x30, 0x30));
        links(rand + innen, TABELLENKOPF[0], Qt::white);
        links(spalten[1] + innen, TABELLENKOPF[1], Qt::white);
        rechts_auf_linie(rand + breite - innen, TABELLENKOPF[2], Qt::white);
        y += zeilenhoehe;
    }
    // A wholesaler's columns: article number, name, quantity to the right, unit, unit price
    // and amount to the right.
    const std::array<double, 6> gross_spalten = {rand,
                                                 rand + breite * 0.16,
                                                 rand + breite * 0.56,
                                                 rand + breite * 0.575,
                                                 rand + breite * 0.84,
                                                 rand + breite};
    if (!r.kopf.isEmpty()) {
        // In bold a little smaller than the rows, as headers are set.
        const double kopfpunkt = punkt * 0.85;
        const auto kopf = [&](double x, const QString& text, bool rechtsbuendig) {
            f.text(QPointF(rechtsbuendig ? x - f.breite(text, kopfpunkt, true) : x, y), text,
                   kopfpunkt, true, Qt::black);
        };
        kopf(gross_spalten[0], r.kopf[0], false);
        kopf(gross_spalten[1], r.kopf[1], false);
        kopf(gross_spalten[2], r.kopf[2], true);
        kopf(gross_spalten[3], r.kopf[3], false);
        kopf(gross_spalten[4], r.kopf[4], true);
        kopf(gross_spalten[5], r.kopf[5], true);
        f.linie(QPointF(rand, y + zeilenhoehe * 0.3), QPointF(rand + breite, y + zeilenhoehe * 0.3),
                0.6 * s);
        y += zeilenhoehe;
    }
    for (const Artikel& a : r.artikel) {
        // Layouts that show quantity and unit as one text use this; the wholesale ones and
        // MengeZuerst place the two separately.
        const QString menge = a.menge + QLatin1Char(' ') + a.einheit;
        // Places everything but the amount, which follows for all layouts after the switch. A new
        // layout needs a case here and its reading order in wahre_zeilen().
        switch (r.layout) {
        case Layout::Spalten:
        case Layout::Kleindruck:
        case Layout::Kleinstdruck:
            links(rand, a.name);
            links(rand + breite * 0.55, menge);
            break;
        case Layout::Einzelpreis:
            links(rand, a.name);
            links(rand + breite * 0.45, menge);
            rechts_auf_linie(rand + breite * 0.75, a.einzelpreis);
            break;
        case Layout::Bon:
            links(rand, a.name + QLatin1Char(' ') + menge);
            break;
        case Layout::ArtikelNr:
            links(rand, a.nummer);
            links(rand + breite * 0.13, a.name);
            links(rand + breite * 0.58, menge);
            break;
        case Layout::Punktlinie:
            links(rand, a.name);
            links(rand + breite * 0.42, menge);
            links(rand + breite * 0.58, PUNKTLINIE);
            break;
        case Layout::Tabelle:
            links(rand + innen, a.name);
            links(spalten[1] + innen, menge);
            break;
        case Layout::Grosshandel:
        case Layout::Umbruch: {
            links(gross_spalten[0], a.nummer);
            QString name = a.name;
            // The run-on words are drawn on their own line further down and must not appear in the
            // row as well.
            if (!a.umbruch.isEmpty())
                name.chop(a.umbruch.size() + 1);
            links(gross_spalten[1], name);
            // The quantity ends at 0.56 of the width and the unit starts at 0.575, so the two
            // stand close together although they are separate texts.
            rechts_auf_linie(gross_spalten[2], a.menge);
            links(gross_spalten[3], a.einheit);
            rechts_auf_linie(gross_spalten[4], a.einzelpreis);
            break;
        }
        case Layout::MengeZuerst:
            rechts_auf_linie(rand + breite * 0.06, a.menge);
            links(rand + breite * 0.08, a.einheit);
            links(rand + breite * 0.18, a.name);
            links(rand + breite * 0.62, QStringLiteral("à ") + a.einzelpreis);
            break;
        }
        rechts_auf_linie(rand + breite - innen, a.preis);
        if (r.layout == Layout::Tabelle)
            f.linie(QPointF(rand, y + zeilenhoehe * 0.25),
                    QPointF(rand + breite, y + zeilenhoehe * 0.25), 0.8 * s);
        // Such an article takes 1.75 line heights in all, 0.75 down to the run-on words and a full
        // one to the next row.
        if (!a.umbruch.isEmpty()) {
            // The run-on line sits closer under its row than the next row does.
            y += zeilenhoehe * 0.75;
            links(gross_spalten[1], a.umbruch);
        }
        y += zeilenhoehe;
    }
    // y already stands one line below the last row, so going back 0.75 ends the vertical rules on
    // that row's rule. This has to happen before y moves on to the total.
    if (r.layout == Layout::Tabelle)
        for (const double x : spalten)
            f.linie(QPointF(x, tabelle_oben), QPointF(x, y - zeilenhoehe * 0.75), 0.8 * s);
    y += zeilenhoehe;
    links(rand, QStringLiteral("Summe"));
    rechts_auf_linie(rand + breite, r.summe);
}

// Numbers the objects by position, starting at 1. The trailer names object 1 as the root, so the
// catalogue must come first in the list.
QByteArray roh_pdf(const QList<QByteArray>& objekte) {
    QByteArray pdf("%PDF-1.4\n");
    QList<qsizetype> orte;
    for (qsizetype i = 0; i < objekte.size(); ++i) {
        // Taken before the object is appended, because the cross-reference table needs the offset
        // of its first byte.
        orte.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj " + objekte[i] + " endobj\n";
    }
    const qsizetype xref = pdf.size();
    // The table has one entry more than there are objects, since object 0 heads the list of free
    // entries.
    pdf += "xref\n0 " + QByteArray::number(objekte.size() + 1) + "\n0000000000 65535 f \n";
    // Each entry must be exactly 20 bytes, hence the padding and the space before the line end.
    // The first object follows the 9-byte header line and gets "0000000009 00000 n ".
    for (const qsizetype ort : orte)
        pdf += QByteArray::number(ort).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer <</Size " + QByteArray::number(objekte.size() + 1) +
           " /Root 1 0 R>>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace

// Draws in the painter's current coordinates, so a rotation or slant set beforehand applies to the
// whole invoice.
void zeichne(QPainter& maler, const Rechnung& r, double s) {
    MalerFlaeche flaeche(maler, r.schrift);
    anordnen(flaeche, r, s);
}

// Writes the same invoice on every page, in its own font and through Qt's PDF engine.
void schreibe_pdf(const Rechnung& r, const QString& pfad, int seiten) {
    QPdfWriter pdf(pfad);
    pdf.setPageSize(QPageSize(r.seite(), QPageSize::Point));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    // At 72 dots per inch one device unit is one point, which is why the invoice is drawn at scale
    // 1.0.
    pdf.setResolution(72);
    QPainter maler(&pdf);
    for (int i = 0; i < seiten; ++i) {
        // The painter starts on a first page of its own, so three pages take two calls.
        if (i > 0)
            pdf.newPage();
        zeichne(maler, r, 1.0);
    }
}

// Writes the PDF by hand so that each text drawn by anordnen() stays one run in the stream. The
// text is set in Courier whatever r.schrift says, and the layout runs once, with its stream
// repeated for each page.
void schreibe_pdf_laeufe(const Rechnung& r, const QString& pfad, int seiten) {
    const QSizeF seite = r.seite();
    StromFlaeche flaeche(seite.height());
    anordnen(flaeche, r, 1.0);
    const QByteArray inhalt = flaeche.inhalt;

    // 1 catalogue, 2 page tree, 3 and 4 fonts, then a page and its content for each copy.
    QList<QByteArray> objekte{"<</Type /Catalog /Pages 2 0 R>>"};
    QByteArray kinder;
    // Page i is object 5 + 2 * i and its content 6 + 2 * i: 5 and 6, then 7 and 8. The loop below
    // must append them in that order, and another object in front would shift both formulas.
    for (int i = 0; i < seiten; ++i)
        kinder += QByteArray::number(5 + 2 * i) + " 0 R ";
    objekte.append("<</Type /Pages /Kids [" + kinder + "] /Count " + QByteArray::number(seiten) +
                   ">>");
    objekte.append("<</Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding>>");
    objekte.append(
        "<</Type /Font /Subtype /Type1 /BaseFont /Courier-Bold /Encoding /WinAnsiEncoding>>");
    const QByteArray box = "[0 0 " + QByteArray::number(seite.width()) + " " +
                           QByteArray::number(seite.height()) + "]";
    for (int i = 0; i < seiten; ++i) {
        objekte.append("<</Type /Page /Parent 2 0 R /MediaBox " + box +
                       " /Resources <</Font <</F1 3 0 R /F2 4 0 R>>>> /Contents " +
                       QByteArray::number(6 + 2 * i) + " 0 R>>");
        // Length counts the content alone; the line break before endstream is not part of it.
        objekte.append("<</Length " + QByteArray::number(inhalt.size()) + ">>\nstream\n" + inhalt +
                       "\nendstream");
    }
    QFile datei(pfad);
    // Failing to open or write the file ends the program, so a benchmark does not go on without
    // its input.
    if (!datei.open(QIODevice::WriteOnly) || datei.write(roh_pdf(objekte)) < 0)
        qFatal("%s lässt sich nicht schreiben", qPrintable(pfad));
}

// Sets the tilt alone and leaves the rest of the recording at the defaults of Aufnahme.
QImage foto(const Rechnung& r, double grad, unsigned saat) {
    Aufnahme aufnahme;
    aufnahme.grad = grad;
    return aufnehmen(r, aufnahme, saat);
}

namespace {

// The page as a phone over a table takes it: on a darker ground with a margin, its corners
// where a camera not quite above it puts them.
QImage handyaufnahme(const Rechnung& r, const Aufnahme& aufnahme, unsigned saat) {
    constexpr double RAND = 0.07; // of the page's size, each side
    const QSizeF seite = r.seite();
    double s = aufnahme.dpi / 72;
    // A wanted pixel count overrides the dpi. The image, margins included, has width * height *
    // 1.14² * s² pixels, solved here for s: 12 million for an A4 page give about 4.29.
    if (aufnahme.bildpixel > 0)
        s = std::sqrt(aufnahme.bildpixel /
                      (seite.width() * seite.height() * (1 + 2 * RAND) * (1 + 2 * RAND)));
    const double w = seite.width() * s;
    const double h = seite.height() * s;
    QImage bild(QSize(int(w * (1 + 2 * RAND)), int(h * (1 + 2 * RAND))), QImage::Format_RGB32);
    // Seeded differently from the noise in aufnehmen(), which uses saat itself, so the two do not
    // run on the same random sequence.
    QRandomGenerator zufall(saat ^ 0x5eedu);
    // Between 3 and 6 percent of the page's size, so the slant is never quite zero.
    const auto anteil = [&] { return 0.03 + 0.03 * zufall.generateDouble(); };
    const auto vorzeichen = [&] { return zufall.bounded(2) ? 1.0 : -1.0; };
    // One pair of opposite edges comes out shorter across, the other along.
    const double quer = anteil() * vorzeichen();
    const double laengs = anteil() * vorzeichen();
    const QPointF mitte(bild.width() / 2.0, bild.height() / 2.0);
    // Centred on the origin, so that the rotation below turns the page about its middle. The order
    // is top left, top right, bottom right, bottom left.
    QPolygonF ecken({{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}});
    // quer > 0: the top edge narrower; laengs > 0: the right edge shorter.
    ecken[0].rx() += std::max(quer, 0.0) * w;
    // With quer at 0.04 and a width of 1000, both top corners move in by 40, leaving the top edge
    // 920 wide and the bottom edge at 1000.
    ecken[1].rx() -= std::max(quer, 0.0) * w;
    // A negative quer narrows the bottom edge instead; max() turns the shift for the other edge
    // into zero.
    ecken[3].rx() += std::max(-quer, 0.0) * w;
    ecken[2].rx() -= std::max(-quer, 0.0) * w;
    ecken[1].ry() += std::max(laengs, 0.0) * h;
    ecken[2].ry() -= std::max(laengs, 0.0) * h;
    ecken[0].ry() += std::max(-laengs, 0.0) * h;
    ecken[3].ry() -= std::max(-laengs, 0.0) * h;
    const QTransform drehung = QTransform().rotate(aufnahme.grad);
    for (QPointF& p : ecken)
        p = drehung.map(p) + mitte;
    QTransform schraeg;
    // Matches corners by position, so both polygons must list them in the same order.
    QTransform::quadToQuad(QPolygonF({{0, 0}, {w, 0}, {w, h}, {0, h}}), ecken, schraeg);
    {
        // The inner block ends the painter before the image is returned.
        QPainter maler(&bild);
        // A table's wood, lighter towards the window.
        QLinearGradient tisch(0, 0, bild.width(), bild.height());
        tisch.setColorAt(0, QColor(0x8a, 0x74, 0x5c));
        tisch.setColorAt(1, QColor(0x5a, 0x48, 0x38));
        maler.fillRect(bild.rect(), tisch);
        maler.setRenderHint(QPainter::Antialiasing);
        maler.setRenderHint(QPainter::TextAntialiasing);
        maler.setRenderHint(QPainter::SmoothPixmapTransform);
        maler.setTransform(schraeg);
        // Filled under the slanted transform, so the paper's edges take the same shape as its
        // text.
        maler.fillRect(QRectF(0, 0, w, h), QColor(0xf4, 0xf2, 0xee));
        zeichne(maler, r, s);
    }
    return bild;
}

} // namespace

// Draws the page, turns it grey, blurs it, then adds light, noise and shadow. Noise comes after
// the blur so that it stays as fine as a sensor's. With handy set, handyaufnahme() does the
// drawing and perspektive is not used.
QImage aufnehmen(const Rechnung& r, const Aufnahme& aufnahme, unsigned saat) {
    const double s = aufnahme.dpi / 72;
    const QSizeF seite = r.seite();
    QImage bild = aufnahme.handy ? handyaufnahme(r, aufnahme, saat)
                                 : QImage(QSize(int(seite.width() * s), int(seite.height() * s)),
                                          QImage::Format_RGB32);
    if (!aufnahme.handy) {
        bild.fill(Qt::white);
        QPainter maler(&bild);
        maler.setRenderHint(QPainter::Antialiasing);
        maler.setRenderHint(QPainter::TextAntialiasing);
        maler.setRenderHint(QPainter::SmoothPixmapTransform);
        const double w = bild.width();
        const double hoehe = bild.height();
        if (aufnahme.perspektive > 0) {
            // The camera held below the page: its top edge comes out narrower.
            const double k = aufnahme.perspektive * w;
            QTransform schraeg;
            QTransform::quadToQuad(QPolygonF({{0, 0}, {w, 0}, {w, hoehe}, {0, hoehe}}),
                                   QPolygonF({{k, 0}, {w - k, 0}, {w, hoehe}, {0, hoehe}}),
                                   schraeg);
            // Replaces the painter's whole transform, so it must come before the rotation. The
            // calls that follow act on the page first, which is therefore turned and then slanted.
            maler.setTransform(schraeg);
        }
        // Moves the origin to the middle for the rotation and back afterwards; otherwise the page
        // would turn about its upper left corner.
        maler.translate(w / 2.0, hoehe / 2.0);
        maler.rotate(aufnahme.grad);
        maler.translate(-w / 2.0, -hoehe / 2.0);
        zeichne(maler, r, s);
    }
    QImage weich = bild.convertToFormat(QImage::Format_Grayscale8);
    const int b = weich.width();
    const int h = weich.height();
    if (const int rad = aufnahme.unschaerfe; rad > 0) {
        // A box blur, as from a soft lens or a shaking hand.
        const QImage quelle = weich.copy();
        const int flaeche = (2 * rad + 1) * (2 * rad + 1);
        // Stays rad pixels away from the edges so that the box does not reach outside the image;
        // that border keeps its sharp values.
        for (int y = rad; y + rad < h; ++y) {
            uchar* ziel = weich.scanLine(y);
            for (int x = rad; x + rad < b; ++x) {
                int summe = 0;
                for (int dy = -rad; dy <= rad; ++dy) {
                    const uchar* z = quelle.constScanLine(y + dy);
                    for (int dx = -rad; dx <= rad; ++dx)
                        summe += z[x + dx];
                }
                ziel[x] = uchar(summe / flaeche);
            }
        }
    }
    // With noise on, every pixel takes three draws in row order, so the same seed and image size
    // repeat the same grain.
    QRandomGenerator zufall(saat);
    for (int y = 0; y < h; ++y) {
        uchar* z = weich.scanLine(y);
        for (int x = 0; x < b; ++x) {
            double licht = 1;
            double rauschen = 0;
            if (aufnahme.rauschen) {
                // Light falls off evenly from 0.97 at the upper left to about 0.82 at the lower
                // right.
                licht = 0.97 - 0.15 * (double(x) / b + double(y) / h) / 2;
                // Three uniform draws less their mean of 1.5 approximate a bell curve; times 14,
                // the noise lies between -21 and 21 with small values the most frequent.
                rauschen = (zufall.generateDouble() + zufall.generateDouble() +
                            zufall.generateDouble() - 1.5) *
                           14;
            }
            if (aufnahme.schatten) {
                // Darkest at the lower left, fading out over a tenth of the width.
                const double rand = 0.55 * b + 0.25 * b * double(y) / h;
                const double tiefe = std::clamp((rand - x) / (0.1 * b), 0.0, 1.0);
                // Takes away up to 45 percent, growing from nothing at the top to full strength at
                // 0.4 of the height. In a 1000 by 1000 image at y 500 the edge is at 675, so x 625
                // has depth 0.5 and keeps 0.775 of its light.
                licht *= 1 - 0.45 * tiefe * (double(y) > 0.4 * h ? 1 : double(y) / (0.4 * h));
            }
            // Noise can push white above 255 or black below 0, and such a value must be limited
            // before it is converted to uchar.
            z[x] = uchar(std::clamp(z[x] * licht + rauschen, 0.0, 255.0));
        }
    }
    return weich;
}

} // namespace zelvo::bench
