#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace zelvo {

// A table as a German spreadsheet opens it directly: UTF-8 with a byte-order mark,
// fields separated by semicolons, lines ended by CR LF, and a field quoted (its quotes
// doubled) where it holds a semicolon, a quote or a line break.
QByteArray als_csv(const QList<QStringList>& zeilen);

// A number with a decimal comma and no grouping, as short as it is exact: "8,9", "0,0035".
QString zahl_mit_komma(double wert);

} // namespace zelvo
