#pragma once

#include "ocr_plattform.h"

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

// Both corrections, the quantities first: what the engine's line gives to the parser.
std::vector<WortBox> zeile_berichtigt(const std::vector<GelesenesWort>& zeile);

} // namespace zelvo
