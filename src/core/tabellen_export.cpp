#include "tabellen_export.h"

#include <charconv>
#include <system_error>

namespace zelvo {

namespace {

QString feld(const QString& text) {
    if (!text.contains(u';') && !text.contains(u'"') && !text.contains(u'\n') &&
        !text.contains(u'\r'))
        return text;
    QString gequotet = text;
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
    char puffer[64];
    const auto [ende, fehler] =
        std::to_chars(puffer, puffer + sizeof puffer, wert, std::chars_format::fixed);
    if (fehler != std::errc())
        return QString();
    QString text = QString::fromLatin1(puffer, ende - puffer);
    text.replace(u'.', u',');
    return text;
}

} // namespace zelvo
