#pragma once

#include <QString>
#include <QStringView>

namespace zelvo {

// The 29 white-space characters every trim and blank test of the application uses.
// Qt's own QChar::isSpace differs (it misses U+001C..U+001F and knows U+180E), so
// nothing here relies on it.
bool ist_leerraum(char32_t c);

// Removes white space at both ends.
QString getrimmt(const QString& text);
// The same without a copy: the part of `text` between its white space at both ends.
QStringView getrimmt_ansicht(QStringView text);

// Empty, or white space only.
bool ist_leer(const QString& text);

// Length in code points: a character outside the Basic Multilingual Plane counts once.
qsizetype zeichen_anzahl(const QString& text);

} // namespace zelvo
