#pragma once

#include <QString>
#include <QStringView>

namespace zelvo {

// What a unit measures. Masses are counted in kg and volumes in l, so that the prices of one
// article compare whatever unit a supplier billed it in.
// A pack (Dose, Karton, Flasche, …) holds what only the supplier's article says; it converts
// into nothing until a cook says how much one holds.
enum class Einheitsart { Masse, Volumen, Stueck, Sonstige, Gebinde };

// Whether a spelling is a word as a kitchen and its paper invoices write it, or a code of
// UN/ECE Recommendations 20 and 21 as an e-invoice gives it.
enum class Schreibart { Wort, Code };

// One way of writing a unit, and what a quantity in it counts as.
struct Einheit {
    // A word in lower case, or a code in capitals; either is looked up ignoring case.
    QStringView schreibweise;
    Schreibart schreibart;
    // The unit as German text shows it: "g", "Stück", "Std.".
    QStringView zeichen;
    // The unit a quantity in it counts in: "kg", "l", "Stück", or the unit itself.
    QStringView grundeinheit;
    Einheitsart art;
    // One of it is vielfaches / teiler of `grundeinheit`; both are whole numbers, so that a
    // conversion multiplies and divides by exact values.
    double teiler = 1;
    double vielfaches = 1;
};

// Every unit the application reads. The words come in the order in which the invoice
// parser tries them; a unit is added here and nowhere else.
//
// A can, a carton or a bottle is a pack, on paper as in an e-invoice: a quantity in it stays
// in that unit, and what one holds is asked for (or read from the article's name).
inline constexpr Einheit EINHEITEN[] = {
    // The words of paper invoices.
    {u"kg", Schreibart::Wort, u"kg", u"kg", Einheitsart::Masse},
    {u"g", Schreibart::Wort, u"g", u"kg", Einheitsart::Masse, 1000},
    {u"l", Schreibart::Wort, u"l", u"l", Einheitsart::Volumen},
    {u"ml", Schreibart::Wort, u"ml", u"l", Einheitsart::Volumen, 1000},
    {u"stk", Schreibart::Wort, u"Stk", u"Stück", Einheitsart::Stueck},
    {u"stück", Schreibart::Wort, u"Stück", u"Stück", Einheitsart::Stueck},
    {u"stueck", Schreibart::Wort, u"Stück", u"Stück", Einheitsart::Stueck},
    {u"st", Schreibart::Wort, u"St.", u"Stück", Einheitsart::Stueck},
    {u"portion", Schreibart::Wort, u"Portion", u"Portion", Einheitsart::Sonstige},
    {u"dose", Schreibart::Wort, u"Dose", u"Dose", Einheitsart::Gebinde},
    {u"pkg", Schreibart::Wort, u"Packung", u"Packung", Einheitsart::Gebinde},
    {u"packung", Schreibart::Wort, u"Packung", u"Packung", Einheitsart::Gebinde},
    {u"pck", Schreibart::Wort, u"Packung", u"Packung", Einheitsart::Gebinde},
    {u"karton", Schreibart::Wort, u"Karton", u"Karton", Einheitsart::Gebinde},
    {u"ktn", Schreibart::Wort, u"Karton", u"Karton", Einheitsart::Gebinde},
    {u"krt", Schreibart::Wort, u"Karton", u"Karton", Einheitsart::Gebinde},
    {u"kiste", Schreibart::Wort, u"Kiste", u"Kiste", Einheitsart::Gebinde},
    {u"flasche", Schreibart::Wort, u"Flasche", u"Flasche", Einheitsart::Gebinde},
    {u"fl", Schreibart::Wort, u"Flasche", u"Flasche", Einheitsart::Gebinde},
    {u"eimer", Schreibart::Wort, u"Eimer", u"Eimer", Einheitsart::Gebinde},
    {u"sack", Schreibart::Wort, u"Sack", u"Sack", Einheitsart::Gebinde},
    {u"beutel", Schreibart::Wort, u"Beutel", u"Beutel", Einheitsart::Gebinde},
    {u"btl", Schreibart::Wort, u"Beutel", u"Beutel", Einheitsart::Gebinde},
    {u"glas", Schreibart::Wort, u"Glas", u"Glas", Einheitsart::Gebinde},
    {u"schale", Schreibart::Wort, u"Schale", u"Schale", Einheitsart::Gebinde},
    {u"bund", Schreibart::Wort, u"Bund", u"Bund", Einheitsart::Gebinde},
    // The codes a kitchen's suppliers use.
    {u"KGM", Schreibart::Code, u"kg", u"kg", Einheitsart::Masse},
    {u"GRM", Schreibart::Code, u"g", u"kg", Einheitsart::Masse, 1000},
    {u"MGM", Schreibart::Code, u"mg", u"kg", Einheitsart::Masse, 1000000},
    {u"DJ", Schreibart::Code, u"dag", u"kg", Einheitsart::Masse, 100},
    {u"HGM", Schreibart::Code, u"hg", u"kg", Einheitsart::Masse, 10},
    {u"TNE", Schreibart::Code, u"t", u"kg", Einheitsart::Masse, 1, 1000},
    {u"LTR", Schreibart::Code, u"l", u"l", Einheitsart::Volumen},
    {u"MLT", Schreibart::Code, u"ml", u"l", Einheitsart::Volumen, 1000},
    {u"CLT", Schreibart::Code, u"cl", u"l", Einheitsart::Volumen, 100},
    {u"DLT", Schreibart::Code, u"dl", u"l", Einheitsart::Volumen, 10},
    {u"HLT", Schreibart::Code, u"hl", u"l", Einheitsart::Volumen, 1, 100},
    {u"H87", Schreibart::Code, u"Stück", u"Stück", Einheitsart::Stueck},
    {u"C62", Schreibart::Code, u"Stück", u"Stück", Einheitsart::Stueck},
    {u"XPP", Schreibart::Code, u"Stück", u"Stück", Einheitsart::Gebinde},
    {u"PCE", Schreibart::Code, u"Stück", u"Stück", Einheitsart::Stueck},
    {u"EA", Schreibart::Code, u"Stück", u"Stück", Einheitsart::Stueck},
    {u"NAR", Schreibart::Code, u"Stück", u"Stück", Einheitsart::Stueck},
    {u"PR", Schreibart::Code, u"Paar", u"Paar", Einheitsart::Stueck},
    {u"DZN", Schreibart::Code, u"Dutzend", u"Dutzend", Einheitsart::Stueck},
    {u"SET", Schreibart::Code, u"Set", u"Set", Einheitsart::Stueck},
    {u"LS", Schreibart::Code, u"pauschal", u"pauschal", Einheitsart::Sonstige},
    {u"MIN", Schreibart::Code, u"Min.", u"Min.", Einheitsart::Sonstige},
    {u"HUR", Schreibart::Code, u"Std.", u"Std.", Einheitsart::Sonstige},
    {u"DAY", Schreibart::Code, u"Tag", u"Tag", Einheitsart::Sonstige},
    {u"WEE", Schreibart::Code, u"Woche", u"Woche", Einheitsart::Sonstige},
    {u"MON", Schreibart::Code, u"Monat", u"Monat", Einheitsart::Sonstige},
    {u"ANN", Schreibart::Code, u"Jahr", u"Jahr", Einheitsart::Sonstige},
    {u"MMT", Schreibart::Code, u"mm", u"mm", Einheitsart::Sonstige},
    {u"CMT", Schreibart::Code, u"cm", u"cm", Einheitsart::Sonstige},
    {u"MTR", Schreibart::Code, u"m", u"m", Einheitsart::Sonstige},
    {u"KMT", Schreibart::Code, u"km", u"km", Einheitsart::Sonstige},
    {u"MTK", Schreibart::Code, u"m²", u"m²", Einheitsart::Sonstige},
    {u"MTQ", Schreibart::Code, u"m³", u"m³", Einheitsart::Sonstige},
    {u"KWH", Schreibart::Code, u"kWh", u"kWh", Einheitsart::Sonstige},
    {u"XBX", Schreibart::Code, u"Box", u"Box", Einheitsart::Gebinde},
    {u"XCT", Schreibart::Code, u"Karton", u"Karton", Einheitsart::Gebinde},
    {u"XCS", Schreibart::Code, u"Kiste", u"Kiste", Einheitsart::Gebinde},
    {u"XCR", Schreibart::Code, u"Kiste", u"Kiste", Einheitsart::Gebinde},
    {u"XBO", Schreibart::Code, u"Flasche", u"Flasche", Einheitsart::Gebinde},
    {u"XCA", Schreibart::Code, u"Dose", u"Dose", Einheitsart::Gebinde},
    {u"XTN", Schreibart::Code, u"Dose", u"Dose", Einheitsart::Gebinde},
    {u"XJR", Schreibart::Code, u"Glas", u"Glas", Einheitsart::Gebinde},
    {u"XBG", Schreibart::Code, u"Beutel", u"Beutel", Einheitsart::Gebinde},
    {u"XSA", Schreibart::Code, u"Sack", u"Sack", Einheitsart::Gebinde},
    {u"XBA", Schreibart::Code, u"Fass", u"Fass", Einheitsart::Gebinde},
    {u"XKG", Schreibart::Code, u"Fass", u"Fass", Einheitsart::Gebinde},
    {u"XBJ", Schreibart::Code, u"Eimer", u"Eimer", Einheitsart::Gebinde},
    {u"XJC", Schreibart::Code, u"Kanister", u"Kanister", Einheitsart::Gebinde},
    {u"XTU", Schreibart::Code, u"Tube", u"Tube", Einheitsart::Gebinde},
    {u"XPK", Schreibart::Code, u"Packung", u"Packung", Einheitsart::Gebinde},
    {u"XPA", Schreibart::Code, u"Päckchen", u"Päckchen", Einheitsart::Gebinde},
    {u"XPU", Schreibart::Code, u"Schale", u"Schale", Einheitsart::Gebinde},
    {u"XBE", Schreibart::Code, u"Bund", u"Bund", Einheitsart::Gebinde},
    {u"XNT", Schreibart::Code, u"Netz", u"Netz", Einheitsart::Gebinde},
    {u"XBK", Schreibart::Code, u"Korb", u"Korb", Einheitsart::Gebinde},
    {u"XRO", Schreibart::Code, u"Rolle", u"Rolle", Einheitsart::Gebinde},
    {u"XPX", Schreibart::Code, u"Palette", u"Palette", Einheitsart::Gebinde},
};

// The unit a word stands for, ignoring case and surrounding white space ("KG" is "kg");
// nullptr for a word not in the table.
const Einheit* einheit_aus_wort(QStringView wort);

// The unit a UN/ECE code stands for, ignoring case; nullptr for a code not in the table.
const Einheit* einheit_aus_code(QStringView code);

// Whether two units as written are the same: case and surrounding white space do not count,
// and neither spelling needs to be in the table.
bool gleiche_einheit(QStringView a, QStringView b);

// The unit a thousand of which make this one, as its word is written: "g" for "kg", "ml"
// for "l"; empty for any unit that is not itself the kg or l its kind counts in.
QString tausendstel_einheit(QStringView einheit);

// Whether a unit as written is a pack, by word or code ("Dose", "KTN", "XBX").
bool ist_gebinde(QStringView einheit);

} // namespace zelvo
