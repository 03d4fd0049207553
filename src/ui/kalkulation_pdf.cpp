/*
 * Turns one costing sheet into a PDF by building a single HTML string and letting a text document
 * paint it. The string grows from top to bottom: heading, head line, table of ingredients, key
 * figures, allergens and additives. Only then is the writer opened, so a file that cannot be
 * written is noticed after the text is built. The figures come from the sheet as given, except a
 * dish's food cost and contribution margin, which are calculated here.
 */
#include "kalkulation_pdf.h"

#include "kpi_card.h"
#include "rezeptur.h"
#include "theme.h"
#include "zahlen.h"

#include <QAbstractTextDocumentLayout>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>

namespace zelvo {

namespace {

// For text that comes from the sheet: a name such as "Salz & Pfeffer <fein>" would otherwise be
// read as markup.
QString h(const QString& text) {
    return text.toHtmlEscaped();
}

} // namespace

bool schreibe_kalkulation_pdf(const QString& pfad, const Kalkulationsblatt& blatt) {
    // The yield's unit alone decides between base recipe and dish, here for the head line and
    // again below for the key figures.
    const bool grundrezept = !blatt.ergibt_einheit.isEmpty();
    const QString stand = blatt.datum.toString(QStringLiteral("dd.MM.yyyy"));
    QString html = QStringLiteral("<h1>%1</h1>").arg(h(blatt.gericht));
    if (grundrezept)
        html += QStringLiteral("<p>Grundrezept, ergibt %1 &nbsp; Stand: %2</p>")
                    .arg(h(ergibt_text(blatt.ergibt_menge, blatt.ergibt_einheit)), stand);
    else
        html +=
            QStringLiteral("<p>Verkaufspreis (brutto): %1 &nbsp; MwSt: %2 % &nbsp; Stand: %3</p>")
                .arg(euro(blatt.verkaufspreis))
                .arg(blatt.mwst_satz)
                .arg(stand);
    html += QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"4\" "
                           "border=\"1\" style=\"border-color:%1\"><tr><th align=\"left\">Zutat"
                           "</th><th align=\"right\">Menge</th><th align=\"right\">€ / Einheit"
                           "</th><th align=\"right\">Kosten</th></tr>")
                .arg(QLatin1String(LINE));
    const QString strich = QStringLiteral("–");
    // Unit price and cost are tested separately, so a line can show its price and still have no
    // cost.
    for (const Kalkulationsblatt::Zeile& z : blatt.zeilen) {
        // A line without a cost says why, in the traffic light's red, rather than a 0.
        const QString kosten = z.kosten ? euro(*z.kosten)
                                        : QStringLiteral("<span style=\"color:%1\">– %2</span>")
                                              .arg(AMPEL[Ampel::Rot], h(z.grund));
        // All four values go into one arg() call, which replaces the markers in a single pass.
        // With chained calls, a "%2" inside an ingredient's name would be taken for a marker.
        html += QStringLiteral("<tr><td>%1</td><td align=\"right\">%2</td>"
                               "<td align=\"right\">%3</td><td align=\"right\">%4</td></tr>")
                    .arg(h(z.zutat), h(z.menge),
                         z.preis_pro_einheit ? euro(*z.preis_pro_einheit) : strich, kosten);
    }
    html += QStringLiteral("</table>");
    // Already HTML from here on, so it goes into the paragraphs below without h().
    QString wareneinsatz = QStringLiteral("Wareneinsatz: <b>%1</b>").arg(euro(blatt.wareneinsatz));
    if (blatt.zeilen_ohne_kosten > 0)
        wareneinsatz += QStringLiteral(" <span style=\"color:%1\">(unvollständig: %2 ohne "
                                       "Kosten)</span>")
                            .arg(AMPEL[Ampel::Rot],
                                 blatt.zeilen_ohne_kosten == 1
                                     ? QStringLiteral("1 Zeile")
                                     : QStringLiteral("%1 Zeilen").arg(blatt.zeilen_ohne_kosten));
    if (grundrezept) {
        html += QStringLiteral("<p>%1 &nbsp; Kosten je %2: <b>%3</b></p>")
                    .arg(wareneinsatz, h(blatt.ergibt_einheit),
                         blatt.kosten_je_einheit ? euro(*blatt.kosten_je_einheit) : strich);
    } else {
        // Only a dish has a selling price to calculate against; a base recipe shows its cost per
        // unit instead, or a dash where that is unknown.
        const Kalkulation k = kalkuliere(blatt.wareneinsatz, blatt.verkaufspreis, blatt.mwst_satz);
        html += QStringLiteral("<p>%1 &nbsp; Foodcost: <b style=\"color:%2\">%3</b> &nbsp; "
                               "Deckungsbeitrag: <b style=\"color:%4\">%5</b></p>")
                    .arg(wareneinsatz, AMPEL[k.ampel()],
                         prozent_text(k.foodcost_prozent) + QStringLiteral(" (") +
                             ampel_zeichen(k.ampel()) + QLatin1Char(' ') + ampel_wort(k.ampel()) +
                             QLatin1Char(')'),
                         k.deckungsbeitrag >= 0 ? QString::fromLatin1(ACCENT) : AMPEL[Ampel::Rot],
                         euro(k.deckungsbeitrag));
    }
    // What a guest must be told, by letter and number, and what each stands for.
    if (blatt.kennzeichen.leer()) {
        html += QStringLiteral("<p>Allergene und Zusatzstoffe: keine</p>");
    } else {
        // Escaped first, then the line breaks replaced: the other way round, the inserted <br/>
        // would be escaped too and printed as text.
        html += QStringLiteral("<p>Allergene und Zusatzstoffe: <b>%1</b><br/>%2</p>")
                    .arg(h(kennzeichen_text(blatt.kennzeichen)),
                         h(kennzeichen_namen(blatt.kennzeichen))
                             .replace(QLatin1Char('\n'), QStringLiteral("<br/>")));
    }

    QPdfWriter pdf(pfad);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(18, 18, 18, 18), QPageLayout::Millimeter);
    pdf.setTitle(QStringLiteral("Kalkulation %1").arg(blatt.gericht));
    pdf.setCreator(QStringLiteral("Zelvo"));
    QPainter maler;
    // Fails when the writer cannot open its file, which is how an unwritable path becomes false.
    if (!maler.begin(&pdf))
        return false;
    QTextDocument dokument;
    // Laid out for the writer, so that 10 pt are 10 pt on paper rather than on a screen.
    dokument.documentLayout()->setPaintDevice(&pdf);
    dokument.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    dokument.setHtml(html);
    // The painter counts in the writer's pixels, so the text width must too: A4's 210 mm less two
    // margins of 18 mm leave 174 mm, converted at the writer's resolution.
    const QRectF seite = pdf.pageLayout().paintRectPixels(pdf.resolution());
    dokument.setTextWidth(seite.width());
    dokument.drawContents(&maler);
    // Ending the painter completes the PDF, so its result is part of the answer.
    return maler.end();
}

} // namespace zelvo
