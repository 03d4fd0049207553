#pragma once

#include "ocr_plattform.h"

#include <QString>
#include <optional>
#include <vector>

// Corrections on the words the engine recognised, before anything parses them: where the
// engine's reading of a glyph is known to go wrong in an invoice's position rows.

namespace zelvo {

// A word with the left and right edges of its glyphs, for telling "3 l" run together from
// "31". The edges may be missing (empty), and then the word is taken as it is.
struct GelesenesWort {
    WortBox box;
    std::vector<int> zeichen_links;
    std::vector<int> zeichen_rechts;
};

// The words of one recognised line with the unit between a quantity and an amount put
// right: "3 1 60,36", "3 | 60,36", "13.1 14,95" and "31 60,36" with a gap before the last
// glyph are "3 l 60,36" (or "13 l 14,95").
std::vector<WortBox> einheiten_berichtigt(const std::vector<GelesenesWort>& zeile);

// The words of one recognised line with the quantity in front of an amount, and the amount
// itself, read back from known misreadings: "13,5." and "17.Stk" lose the full stop, "l4kg"
// is "14kg", "Y9kg" and "9Kkg" are "9kg", an amount "14.24" is "14,24". A word that changes
// loses its glyph edges.
std::vector<GelesenesWort> mengen_berichtigt(const std::vector<GelesenesWort>& zeile);

// A row of quantity, unit price and amount whose product does not come out: where one
// digit of the unit price, or one of the amount, read otherwise makes it come out, and
// only one of the two can, that one is put right ("2 kg 9,35 19,90" is "2 kg 9,95 19,90").
std::vector<WortBox> preise_nachgerechnet(const std::vector<WortBox>& zeile);

// A line's first word with the bracket, bar or quotation mark in front of its first
// letter taken off, which a table's blurred rule left of the first column comes out as
// ("[Rucola", "‚Zwiebeln"); a quotation mark only where no other one in the line closes it.
std::vector<WortBox> zeilenanfang_berichtigt(const std::vector<WortBox>& zeile);

// A unit right after a quantity that the engine read as something else: a gram's "g" as
// "9", "q", "qg" or "gq", a kilogram's "kg" as "ko" or "kq", a millilitre's "ml" as "mi",
// "mI", "m1" or "rnl" ("300 9 Pinienkerne", "Pinienkerne 300 q 10,20" are grams), and a
// litre's "l" read as a stroke between a row's first quantity and the goods' name. Only
// where the goods' name or an amount follows and, where the row prints a unit price, the
// quantity in grams makes it the amount.
std::vector<WortBox> einheit_nach_zahl_berichtigt(const std::vector<WortBox>& zeile);

// The "à" in front of a unit price between the goods' name and the amount, which the
// engine reads as "a", "ä", "&" or "@", glued to the price ("a6,70"), or as a digit in
// front of it ("86,70") where the quantity the row starts with times the price without that
// digit is the amount and with it is not.
std::vector<WortBox> preiszeichen_berichtigt(const std::vector<WortBox>& zeile);

// All corrections, the quantities first: what the engine's line gives to the parser.
std::vector<WortBox> zeile_berichtigt(const std::vector<GelesenesWort>& zeile);

// The first and the last of some words of a line.
struct Wortfolge {
    size_t erstes = 0;
    size_t letztes = 0;
};

// Where a row's quantity stands, set apart from the name by a column's gap in front of
// its amount (or its unit price and amount), but reads as no quantity with a unit ("ya",
// "a3 1", "43]", "13" without its "l"): the words of that cell, to be read once more with
// only the characters a quantity has. None when the row has no such place.
std::optional<Wortfolge> unklare_menge(const std::vector<GelesenesWort>& zeile);

// Whether a text is a quantity with a unit the invoice parser knows ("7 l", "15,5l",
// "2 Stk").
bool menge_mit_einheit(const QString& text);

// The second reading of such a word as a quantity with its unit, put right as a row's
// quantity is ("13" and "7" a space apart is "13 l"), or empty when it is none.
QString nachgelesene_menge(const std::vector<GelesenesWort>& woerter);

// Where a row's quantity, unit price and amount stand, by their words.
struct Mengenzeile {
    Wortfolge menge; // the quantity and its unit, run together or in the word after
    std::optional<size_t> einzelpreis;
    size_t betrag = 0;
};

// A row whose figures cannot all be read right: quantity × unit price misses the amount by
// more than half a cent, or, without a unit price, no price in whole cents makes the
// quantity's amount ("25 Stk 2,23"). None for a row whose figures agree, and for rows this
// cannot be told of: no quantity, a quantity in grams or millilitres, an amount with a
// thousands point.
std::optional<Mengenzeile> unstimmige_zeile(const std::vector<WortBox>& zeile);

// A row whose quantity's cell unklare_menge names, which the corrections could not turn into
// a quantity with its unit ("Okg", "ı51"): where it stands, with the unit price and the
// amount after it.
std::optional<Mengenzeile> unlesbare_menge(const std::vector<WortBox>& zeile);

// A quantity with its unit in thousandths of the unit ("15,5 l" is 15500, "25Stk" 25000),
// or none: also for grams and millilitres, which a price per kilogram or litre nearly
// always fits.
std::optional<qint64> menge_in_tausendsteln(const QString& menge);

// An amount or unit price in cents ("85,57"), or none: also for one with a thousands point,
// which the corrections leave alone, and for sums no kitchen pays.
std::optional<qint64> betrag_in_cent(const QString& betrag);

// Whether a quantity (in thousandths), a unit price (in cents; none where the row has none)
// and an amount (in cents) agree as unstimmige_zeile asks.
bool zahlen_stimmen(qint64 menge, std::optional<qint64> einzelpreis, qint64 betrag);

// A field's text read once more, how many of its characters are the engine's second
// thoughts, and its figure: thousandths of a quantity's unit, or cents.
struct Lesart {
    QString text;
    int andere = 0;
    std::optional<qint64> wert;
};

// What a page's totals say of its positions: the figures of the rows that name a total
// ("Summe 1757,55", "Zwischensumme 85,37", "Gesamt netto 1.234,50 €"), the amounts of the
// rows the invoice parser takes as positions added up, and those rows whose amount is
// their last word.
struct Seitensumme {
    std::vector<qint64> summen; // cents
    qint64 positionen = 0;      // cents
    std::vector<size_t> zeilen;

    // Whether the positions add up to a total as read.
    bool stimmt() const;
};

// None for a page without a total or without positions.
std::optional<Seitensumme> seitensumme(const std::vector<std::vector<WortBox>>& zeilen);

// Where the positions add up to no total: the rows whose amount, read with one or two of
// its characters otherwise, or one digit more or fewer, would make them add up to one.
std::vector<size_t> summe_verdaechtig(const std::vector<std::vector<WortBox>>& zeilen,
                                      const Seitensumme& summe);

struct Summenberichtigung {
    size_t zeile = 0;
    QString betrag;
};

// Of amounts read once more (by row, with the figure of each reading), the one reading that
// makes the positions add up to a total while its row's quantity, unit price and amount
// still agree: the one with the fewest second thoughts, where no other reading with as few
// does it too. Where no single reading does, the one pair of readings of two rows that both
// came out otherwise when read afresh. Nothing where the positions already add up.
std::vector<Summenberichtigung>
summe_berichtigt(const std::vector<std::vector<WortBox>>& zeilen, const Seitensumme& summe,
                 const std::vector<std::pair<size_t, std::vector<Lesart>>>& lesarten);

} // namespace zelvo
