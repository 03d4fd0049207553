/*
 * Builds CSV text row by row in memory, quoting only the fields whose content a reader would
 * otherwise take for a separator, a quote or a row end.
 */
#include "tabellen_export.h"

#include "zahlen.h"

namespace zelvo {

namespace {

QString feld(const QString& text) {
    if (!text.contains(u';') && !text.contains(u'"') && !text.contains(u'\n') &&
        !text.contains(u'\r'))
        return text;
    QString gequotet = text;
    // Inner quotes are doubled before the outer pair goes on.
    gequotet.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + gequotet + u'"';
}

} // namespace

QByteArray als_csv(const QList<QStringList>& zeilen) {
    QByteArray aus("\xEF\xBB\xBF");
    for (const QStringList& zeile : zeilen) {
        QStringList felder;
        for (const QString& f : zeile)
            felder << feld(f);
        aus += felder.join(u';').toUtf8() + "\r\n";
    }
    return aus;
}

QString zahl_mit_komma(double wert) {
    return kurztext_ohne_exponent(wert, u',');
}

} // namespace zelvo
