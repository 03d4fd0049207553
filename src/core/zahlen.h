#pragma once

#include <QString>
#include <QStringView>
#include <optional>
#include <string>
#include <string_view>

namespace zelvo {

// `wert` with exactly `stellen` decimals and a decimal point, no grouping, correctly
// rounded from the exact binary value (an exact half to the even digit), whatever the
// locale. Every number text of the application that must be exact starts here.
std::string dezimaltext(double wert, int stellen);

// Rounds to `stellen` decimal places the way a correctly rounding formatter does:
// from the exact binary value, an exact half to the even digit. Scaling by a power
// of ten first would move values that lie just below a half onto it.
double runde(double wert, int stellen);

// Every number the application shows is in German form, whatever the system's locale: a
// decimal comma; money grouped in thousands by points; quantities and shares without
// grouping. The texts below are the only ones to show numbers with.

// Money without its sign, as price cells show it: two decimals, grouped in thousands,
// correctly rounded from the exact double ('2.675' shows as '2,67', 1234.5 as '1.234,50').
QString preis_text(double preis);

// A share in percent with `stellen` decimals and no grouping: '22,6 %'.
QString prozent_text(double prozent, int stellen = 1);

// How a number is written where it is read. Every reading of a number's text goes through
// lies_zahl; the forms below differ only in what they allow. White space around the number
// is always allowed, digits are ASCII digits.
struct Zahlenschrift {
    bool vorzeichen = false;   // a leading '+' or '-'
    bool dezimalkomma = false; // a comma as the decimal point
    bool dezimalpunkt = false; // a point as the decimal point
    bool exponent = false;     // 'e' or 'E', an optional sign and digits
    // At most this many digits after the decimal point; -1 for any number of them.
    int hoechstens_nachkommastellen = -1;
    // 'inf', '-inf', 'nan' and '-nan', as kurztext writes the values that are no numbers.
    bool unendlich = false;
    // Whether a number too large for a double reads as an infinity rather than as none.
    bool ueberlauf_unendlich = false;
    // Whether a number too small for a double reads as zero (with its sign) rather than
    // as none.
    bool unterlauf_null = false;
};

// A price or quantity typed by a cook: a comma or a point, either counts as the decimal
// point, an optional sign and exponent.
inline constexpr Zahlenschrift EINGEGEBENE_ZAHL{.vorzeichen = true,
                                                .dezimalkomma = true,
                                                .dezimalpunkt = true,
                                                .exponent = true,
                                                .unterlauf_null = true};
// xsd:decimal, as the invoice formats write numbers: an optional sign, digits with at most
// one decimal point. Commas, exponents, words and "NaN" are no numbers.
inline constexpr Zahlenschrift XML_DEZIMALZAHL{.vorzeichen = true, .dezimalpunkt = true};
// A number typed into a number box of `nachkommastellen` decimals: a comma or a point as the
// decimal point, no sign, no exponent, no more decimals than the box shows.
constexpr Zahlenschrift feldeingabe(int nachkommastellen) {
    return {.dezimalkomma = true,
            .dezimalpunkt = true,
            .hoechstens_nachkommastellen = nachkommastellen};
}
// How a number field reads what is typed or pasted into it.
struct Feldform {
    // At most this many decimals; -1 for any number of them.
    int nachkommastellen = -1;
    // The unit the field counts in ("€", "kg", "%"); it may follow the number, with or
    // without a space, in any case. Empty for a field of bare numbers.
    QString einheit;
    // A leading sign and an exponent, as a price handed to a table as text may have.
    bool vorzeichen = false;
    bool exponent = false;
};

// What a field's text stands for.
struct Feldwert {
    std::optional<double> wert;
    // Whether the text, no number yet, may become one as more is typed.
    bool unvollstaendig = false;
    // What is wrong with it, in the user's words; empty where it is a number.
    QString fehler;
};

// The one reading of a number a cook types or pastes: a comma or a point as the decimal
// mark; where both occur, points group the whole part in threes before the comma
// ("1.234,56"); a lone point before three digits groups too in a field that shows fewer
// decimals ("1.234" where a price shows cents). The field's unit may follow ("4,80 €",
// "0,5 kg"); another word is refused, and so is every other text, each with its reason.
Feldwert lies_feld(QStringView text, const Feldform& form);

// What kurztext writes, read back as the very same double.
inline constexpr Zahlenschrift KURZTEXT{.vorzeichen = true,
                                        .dezimalpunkt = true,
                                        .exponent = true,
                                        .unendlich = true,
                                        .ueberlauf_unendlich = true,
                                        .unterlauf_null = true};

// The number a text stands for in the given form, correctly rounded to the nearest double;
// nothing when the text is not such a number.
std::optional<double> lies_zahl(QStringView text, const Zahlenschrift& schrift);

// A number as a German spreadsheet saves it: a decimal comma or point, no sign, no exponent;
// where both occur the comma is the decimal mark and points group the whole part in threes
// ("1.234,56"). Nothing for any other text, "1.23,4" and "1,234.5" among them.
std::optional<double> lies_tabellenzahl(QStringView text);

// Whether a text that is no number yet may become one as more is typed: nothing but white
// space, a sign or a decimal point where the form allows them.
bool ist_zahlanfang(QStringView text, const Zahlenschrift& schrift);

// The nearest double to the decimal number made of the digits of `ganz` (anything else in
// it, such as the points of a grouped amount, is left out), a decimal point, the digits of
// `bruch` and the power of ten `exponent`. Digits of any script count by their decimal
// value. Beyond the range of a double the value is infinite or 0, as the nearest double is.
// This is where every number read gets its value; a reader that has found the digits
// already, like the invoice parser's patterns, calls it directly.
double dezimalwert(std::u16string_view ganz, std::u16string_view bruch, int exponent = 0);
double dezimalwert(std::u32string_view ganz, std::u32string_view bruch, int exponent = 0);

// Reads a price handed to a table cell as text, as lies_feld reads a field in euros that
// also allows a sign and an exponent. Anything else, and a value that overflows to
// infinity, gives nothing.
std::optional<double> lies_preis(const QString& text);

// The largest price or quantity the application takes; beyond it a number is a slip of
// typing or reading, and it would overflow every figure that uses it.
inline constexpr double HOECHSTER_WERT = 1'000'000.0;

// A price that may be stored: a number from 0 to HOECHSTER_WERT.
inline bool ist_gueltiger_preis(double preis) {
    return preis >= 0 && preis <= HOECHSTER_WERT;
}

// `wert` correctly rounded to `hoechstens` decimals, its trailing zeros dropped down to
// `mindestens` decimals (and the decimal point with the last of them), with
// `dezimalzeichen` for the point and no grouping: '0,5', '2,50', '1000'. An exact zero
// shows without a sign.
QString zahltext(double wert, int mindestens, int hoechstens, QChar dezimalzeichen = u',');

// The shortest text that lies_zahl with KURZTEXT reads back as the very same double:
// '2.5', '1000', '0.25', '1e-300', 'inf'.
QString kurztext(double wert);

// The same shortest digits without an exponent, with `dezimalzeichen` for the point, for a
// reader that knows none: '0,0035', '8,9', '100000000000000000000'.
QString kurztext_ohne_exponent(double wert, QChar dezimalzeichen);

// Money in German form whatever the locale: '1.234,50 €', correctly rounded from the
// exact double with ties to even; a negative amount that rounds to zero keeps its sign.
QString euro(double betrag);

} // namespace zelvo
