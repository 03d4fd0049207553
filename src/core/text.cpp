#include "text.h"

namespace zelvo {

bool ist_leerraum(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0xA0 ||
           c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

QStringView getrimmt_ansicht(QStringView text) {
    // Every white-space character lies in the Basic Multilingual Plane, so looking at
    // single UTF-16 units never mistakes half of a surrogate pair for one.
    qsizetype anfang = 0;
    qsizetype ende = text.size();
    while (anfang < ende && ist_leerraum(text[anfang].unicode()))
        ++anfang;
    while (ende > anfang && ist_leerraum(text[ende - 1].unicode()))
        --ende;
    return text.sliced(anfang, ende - anfang);
}

QString getrimmt(const QString& text) {
    // mid() shares the text's data where nothing is cut.
    const QStringView innen = getrimmt_ansicht(text);
    if (innen.isEmpty())
        return QString();
    return text.mid(innen.data() - text.constData(), innen.size());
}

bool ist_leer(const QString& text) {
    for (QChar c : text)
        if (!ist_leerraum(c.unicode()))
            return false;
    return true;
}

qsizetype zeichen_anzahl(const QString& text) {
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        ++n;
    }
    return n;
}

} // namespace zelvo
