/*
 * Builds the card of allergens and additives from the kitchen's recipes and writes it as a PDF or
 * a CSV file. allergenkarte() gathers and sorts the dishes, and both writers take that finished
 * card, so they show the same dishes in the same order. The CSV goes through the plain table, the
 * PDF through an HTML text that a QTextDocument lays out and a painter puts on paper page by page.
 * Both write into a QSaveFile and commit last, so a step that fails before that leaves the target
 * file untouched.
 */
#include "allergenkarte.h"

#include "namensordnung.h"
#include "tabellen_export.h"
#include "theme.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>
#include <algorithm>
#include <iterator>

namespace zelvo {

namespace {

// Needed for text put into the HTML below: a dish called "Fish & Chips" goes in as "Fish &amp;
// Chips", and a "<" in a name is not read as a tag.
QString h(const QString& text) {
    return text.toHtmlEscaped();
}

QString datum_text(const QDate& datum) {
    return datum.toString(QStringLiteral("dd.MM.yyyy"));
}

// A cell a guest reads: a dash where there is nothing to declare, so that an empty cell
// is not taken for one left out.
QString oder_strich(const QString& text) {
    // Escapes here, so callers pass the text as it is; escaping it before as well would show the
    // entities in print.
    return text.isEmpty() ? QStringLiteral("–") : h(text);
}

QString html_der_karte(const Allergenkarte& karte) {
    QString html = QStringLiteral("<h1>Allergene und Zusatzstoffe</h1><p>Stand: %1</p>")
                       .arg(datum_text(karte.stand));
    // One opening tag for both tables, so that the dishes and the key get the same frame.
    const QString tabelle =
        QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"4\" border=\"1\" "
                       "style=\"border-color:%1\">")
            .arg(QLatin1String(LINE));
    if (karte.gerichte.isEmpty()) {
        html += QStringLiteral("<p>Noch keine Gerichte.</p>");
    } else {
        // The head repeats on every page the dishes run onto.
        html += tabelle + QStringLiteral("<thead><tr><th align=\"left\">Gericht</th>"
                                         "<th align=\"left\">Allergene</th>"
                                         "<th align=\"left\">Zusatzstoffe</th></tr></thead>");
        // All three values go in with a single arg() call, which fills the places in one pass.
        // Chained calls would search the text already filled in, and a dish name containing "%2"
        // would swallow the next value.
        for (const Allergenkarte::Gericht& g : karte.gerichte)
            html += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td></tr>")
                        .arg(h(g.name), oder_strich(allergene_text(g.kennzeichen.allergene)),
                             oder_strich(zusatzstoffe_text(g.kennzeichen.zusatzstoffe)));
        html += QStringLiteral("</table>");
    }

    // The whole code, whatever the dishes carry: a guest looks up a letter of any menu.
    html += QStringLiteral("<h2>Zeichenerklärung</h2>") + tabelle +
            QStringLiteral("<thead><tr><th align=\"left\" width=\"50%\">Allergene</th>"
                           "<th align=\"left\">Zusatzstoffe</th></tr></thead>");
    // As many rows as the longer list has; the shorter one leaves its cells empty. With 14 letters
    // and 12 numbers there are 14 rows, the last two without an additive.
    const std::size_t zeilen = std::max(std::size(ALLERGENE), std::size(ZUSATZSTOFFE));
    for (std::size_t i = 0; i < zeilen; ++i) {
        QString allergen;
        QString zusatzstoff;
        if (i < std::size(ALLERGENE))
            allergen = QStringLiteral("<b>%1</b> %2")
                           .arg(QChar(ALLERGENE[i].buchstabe), h(ALLERGENE[i].name.toString()));
        if (i < std::size(ZUSATZSTOFFE))
            zusatzstoff = QStringLiteral("<b>%1</b> %2")
                              .arg(QString::number(ZUSATZSTOFFE[i].nummer),
                                   h(ZUSATZSTOFFE[i].name.toString()));
        html += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>").arg(allergen, zusatzstoff);
    }
    html += QStringLiteral("</table>");
    return html;
}

// Returns false in every case, so that a writer can report and leave in one statement. `fehler`
// may be null; an empty `grund` gives the sentence without a reason, for steps of the painter that
// supply no text.
bool fehlschlag(QString* fehler, const QString& datei, const QString& grund) {
    const QString pfad = QDir::toNativeSeparators(datei);
    if (fehler)
        *fehler = grund.isEmpty()
                      ? QStringLiteral("%1 konnte nicht geschrieben werden.").arg(pfad)
                      : QStringLiteral("%1 konnte nicht geschrieben werden: %2").arg(pfad, grund);
    return false;
}

} // namespace

Allergenkarte allergenkarte(const Rezepturen& kueche, const QDate& stand) {
    Allergenkarte karte;
    karte.stand = stand;
    // Built once over the whole kitchen, base recipes included: the loop leaves those out as rows,
    // but their marks still count for the dishes that use them.
    const Rezeptbuch buch(kueche);
    for (const GerichtKopf& kopf : kueche.rezepte)
        if (!kopf.ist_grundrezept())
            karte.gerichte.append({kopf.name, buch.kennzeichen(kopf.id)});
    // Stable, so that dishes whose names compare equal keep the order they have in the kitchen.
    std::stable_sort(karte.gerichte.begin(), karte.gerichte.end(),
                     [](const Allergenkarte::Gericht& a, const Allergenkarte::Gericht& b) {
                         return vergleiche_namen(a.name, b.name) < 0;
                     });
    return karte;
}

QList<QStringList> allergenkarte_tabelle(const Allergenkarte& karte) {
    QList<QStringList> zeilen{
        {QStringLiteral("Gericht"), QStringLiteral("Allergene"), QStringLiteral("Zusatzstoffe")}};
    // The texts stay raw here, without the escaping and the dash of the HTML, which would be wrong
    // in spreadsheet cells.
    for (const Allergenkarte::Gericht& g : karte.gerichte)
        zeilen << QStringList{g.name, allergene_text(g.kennzeichen.allergene),
                              zusatzstoffe_text(g.kennzeichen.zusatzstoffe)};
    return zeilen;
}

bool schreibe_allergenkarte_csv(const QString& pfad, const Allergenkarte& karte, QString* fehler) {
    QSaveFile datei(pfad);
    const QByteArray inhalt = als_csv(allergenkarte_tabelle(karte));
    // The order counts: each step runs only if the one before succeeded, and a short write is a
    // failure too. Leaving without commit() discards the temporary file.
    if (!datei.open(QIODevice::WriteOnly) || datei.write(inhalt) != inhalt.size() ||
        !datei.commit())
        return fehlschlag(fehler, pfad, datei.errorString());
    return true;
}

bool schreibe_allergenkarte_pdf(const QString& pfad, const Allergenkarte& karte, QString* fehler) {
    // Written beside the file and put in its place at the end: a card that fails halfway
    // leaves the one of before.
    QSaveFile datei(pfad);
    if (!datei.open(QIODevice::WriteOnly))
        return fehlschlag(fehler, pfad, datei.errorString());
    {
        // The block makes sure that painter and writer are finished before commit(), since both
        // still write into `datei`. The painter is declared after the writer and so is destroyed
        // first, on the early returns as well.
        QPdfWriter pdf(&datei);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageMargins(QMarginsF(18, 18, 18, 18), QPageLayout::Millimeter);
        pdf.setTitle(QStringLiteral("Allergene und Zusatzstoffe"));
        pdf.setCreator(QStringLiteral("Zelvo"));
        QPainter maler;
        if (!maler.begin(&pdf))
            return fehlschlag(fehler, pfad, {});

        // The area inside the margins, in the writer's own pixels. The painter's origin is its top
        // left corner, so the drawing below starts at 0 and uses only width and height.
        const QRectF seite = pdf.pageLayout().paintRectPixels(pdf.resolution());
        const QFont schrift(QStringLiteral("DejaVu Sans"), 10);
        // The foot of each page: its number and the date, below what the page holds.
        QFont fussschrift = schrift;
        fussschrift.setPointSize(8);
        const qreal fusshoehe = QFontMetricsF(fussschrift, &pdf).height() * 2;

        QTextDocument dokument;
        // Laid out for the writer, so that 10 pt are 10 pt on paper rather than on a screen.
        dokument.documentLayout()->setPaintDevice(&pdf);
        dokument.setDefaultFont(schrift);
        dokument.setDocumentMargin(0);
        dokument.setHtml(html_der_karte(karte));
        // Cut into pages by the layout, which moves a row that would not fit onto the next.
        const QSizeF koerper(seite.width(), seite.height() - fusshoehe);
        dokument.setPageSize(koerper);
        const int seiten = dokument.pageCount();
        for (int i = 0; i < seiten; ++i) {
            // The writer starts with a page already open; a newPage() for the first one would
            // leave a blank sheet in front.
            if (i > 0 && !pdf.newPage())
                return fehlschlag(fehler, pfad, {});
            maler.save();
            // The document is one tall strip, and each page shows a slice of it. With a body 3000
            // high, page index 2 moves the strip up by 6000 and draws only 6000 to 9000. restore()
            // then undoes the shift, so the foot is placed in page coordinates.
            maler.translate(0, -i * koerper.height());
            dokument.drawContents(
                &maler, QRectF(0, i * koerper.height(), koerper.width(), koerper.height()));
            maler.restore();
            maler.setFont(fussschrift);
            maler.setPen(QColor(QLatin1String(MUTED)));
            maler.drawText(QRectF(0, koerper.height(), koerper.width(), fusshoehe),
                           Qt::AlignRight | Qt::AlignBottom,
                           QStringLiteral("Stand: %1 · Seite %2 von %3")
                               .arg(datum_text(karte.stand))
                               .arg(i + 1)
                               .arg(seiten));
        }
        // Ending the painter completes the PDF; a failure here must stop the commit that follows.
        if (!maler.end())
            return fehlschlag(fehler, pfad, {});
    }
    if (!datei.commit())
        return fehlschlag(fehler, pfad, datei.errorString());
    return true;
}

} // namespace zelvo
