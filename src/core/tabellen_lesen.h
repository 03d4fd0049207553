#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace zelvo {

// A table a spreadsheet saved as CSV for German settings: the names of its columns from the
// first row, then its rows, each with the number of the file's line it starts on (a quoted
// field may hold line breaks).
struct Tabelle {
    struct Zeile {
        int nummer = 0;
        QStringList felder;
    };
    QStringList spalten;
    QList<Zeile> zeilen;

    // The column of that name, ignoring case and surrounding spaces; nothing where there is
    // none.
    std::optional<int> spalte(const QString& name) const;
};

// Reads fields separated by ';', quoted with '"' (a quote inside doubled), UTF-8 with or
// without a byte-order mark, lines ended by CR LF or LF. Rows with no text at all (a
// spreadsheet's trailing empty lines) are left out; a row shorter than the first has empty
// fields for the rest. Nothing, and why in `fehler` (German), for a file that is not UTF-8, an
// unclosed quote, or no first row.
std::optional<Tabelle> lies_csv(const QByteArray& inhalt, QString& fehler);

} // namespace zelvo
