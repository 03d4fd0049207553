#include "kalkulation_pdf.h"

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

QString h(const QString& text) {
    return text.toHtmlEscaped();
}

QString prozent(double wert) {
    return QString::fromStdString(dezimaltext(wert, 1)).replace(u'.', u',') + QStringLiteral(" %");
}

} // namespace

bool schreibe_kalkulation_pdf(const QString& pfad, const Kalkulationsblatt& blatt) {
    const Kalkulation k = kalkuliere(blatt.wareneinsatz, blatt.verkaufspreis, blatt.mwst_satz);
    QString html = QStringLiteral("<h1>%1</h1><p>Verkaufspreis (brutto): %2 &nbsp; MwSt: %3 %"
                                  " &nbsp; Stand: %4</p>")
                       .arg(h(blatt.gericht), euro(blatt.verkaufspreis))
                       .arg(blatt.mwst_satz)
                       .arg(blatt.datum.toString(QStringLiteral("dd.MM.yyyy")));
    html += QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"4\" "
                           "border=\"1\" style=\"border-color:%1\"><tr><th align=\"left\">Zutat"
                           "</th><th align=\"right\">Menge</th><th align=\"right\">€ / Einheit"
                           "</th><th align=\"right\">Kosten</th></tr>")
                .arg(QLatin1String(LINE));
    for (const Kalkulationsblatt::Zeile& z : blatt.zeilen)
        html +=
            QStringLiteral("<tr><td>%1 (%2)</td><td align=\"right\">%3</td>"
                           "<td align=\"right\">%4</td><td align=\"right\">%5</td></tr>")
                .arg(h(z.zutat), h(z.einheit),
                     QString::fromStdString(dezimaltext(z.menge, 3)).replace(u'.', u','),
                     euro(z.preis_pro_einheit), z.kosten ? euro(*z.kosten) : QStringLiteral("–"));
    html += QStringLiteral("</table>");
    html += QStringLiteral("<p>Wareneinsatz: <b>%1</b> &nbsp; Foodcost: <b style=\"color:%2\">"
                           "%3</b> &nbsp; Deckungsbeitrag: <b style=\"color:%4\">%5</b></p>")
                .arg(euro(k.wareneinsatz), AMPEL[k.ampel()], prozent(k.foodcost_prozent),
                     k.deckungsbeitrag >= 0 ? QString::fromLatin1(ACCENT) : AMPEL[Ampel::Rot],
                     euro(k.deckungsbeitrag));

    QPdfWriter pdf(pfad);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(18, 18, 18, 18), QPageLayout::Millimeter);
    pdf.setTitle(QStringLiteral("Kalkulation %1").arg(blatt.gericht));
    pdf.setCreator(QStringLiteral("Zelvo"));
    QPainter maler;
    if (!maler.begin(&pdf))
        return false;
    QTextDocument dokument;
    // Laid out for the writer, so that 10 pt are 10 pt on paper rather than on a screen.
    dokument.documentLayout()->setPaintDevice(&pdf);
    dokument.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    dokument.setHtml(html);
    const QRectF seite = pdf.pageLayout().paintRectPixels(pdf.resolution());
    dokument.setTextWidth(seite.width());
    dokument.drawContents(&maler);
    return maler.end();
}

} // namespace zelvo
