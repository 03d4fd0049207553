#pragma once

#include "beleg_parser.h"
#include "ocr_plattform.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// Reading an invoice's table of positions from words with their places on the page, as the
// text layer of a PDF and recognition both give them: the header row names the columns,
// and each row's words go to the column they stand under.

namespace zelvo {

// What a column of a position table holds.
enum class Spaltenart {
    Artikelnummer,
    Bezeichnung,
    Menge,
    Einheit,
    Einzelpreis,
    Betrag,
};

// One column as the header row places it: from the left edge of its heading's first word
// to the right edge of its last.
struct Tabellenspalte {
    Spaltenart art = Spaltenart::Bezeichnung;
    double links = 0;
    double rechts = 0;
};

// The columns a row names, left to right, where it is a header: it names the goods and at
// least two of quantity, unit price and amount, and one of the two prices. None for every
// other row. The words are those of one printed row, left to right.
std::optional<std::vector<Tabellenspalte>> tabellenkopf(const std::vector<WortBox>& reihe);

struct Tabellenseite {
    QList<Position> positionen;
    // German notes for the status line: where the positions do not add up to the page's
    // net total.
    QStringList hinweise;
};

// The positions of a page whose rows (top to bottom, each left to right) hold a table under
// a header row: each row's words put into the header's columns, a row without figures that
// follows a position (a longer name, a pack line) joined to it, a deposit line left out,
// and the table ending at its first line of totals. A row whose quantity times printed unit
// price is not its amount is marked unstimmig. None where no header is found, or no
// position under it: then the page is text for the line grammar.
std::optional<Tabellenseite> lies_tabelle(const std::vector<std::vector<WortBox>>& reihen);

} // namespace zelvo
