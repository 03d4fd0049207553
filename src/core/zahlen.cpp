/*
 * Converts between doubles and decimal text, independently of the C locale. Writing rests on
 * std::to_chars: dezimaltext gives a fixed number of places, and the price, percent and rounding
 * functions build on it, while the kurztext pair writes the shortest digits that read back to the
 * same double. Reading ends in lies_zahl, which checks the text against the marks a Zahlenschrift
 * allows and leaves the value to dezimalwert. lies_feld and lies_tabellenzahl come before it and
 * settle whether points group thousands or mark decimals.
 */
#include "zahlen.h"

#include "text.h"

#include <QChar>
#include <QList>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>

namespace zelvo {

std::string dezimaltext(double wert, int stellen) {
    // std::to_chars with a precision converts the exact binary value and breaks ties to
    // even; unlike printf and Qt it ignores the C locale, which Qt sets from the
    // environment.
    char puffer[400]; // the largest finite double in fixed notation fits
    const auto [ende, fehler] =
        std::to_chars(puffer, puffer + sizeof puffer, wert, std::chars_format::fixed, stellen);
    // The largest double has 309 digits before the point, so only a very large `stellen` overruns
    // the buffer; the result is then empty.
    if (fehler != std::errc())
        return {};
    return std::string(puffer, ende);
}

// Goes through text instead of multiplying and dividing, which would add rounding errors of its
// own. 0.125 at two places is an exact tie and becomes 0.12; 2.675 is stored slightly below its
// decimal and becomes 2.67.
double runde(double wert, int stellen) {
    // Reading the correctly rounded text back gives the double nearest to that decimal.
    const std::string text = dezimaltext(wert, stellen);
    double gerundet = wert; // infinities and NaN round to themselves
    // An empty text leaves `gerundet` untouched, so the value comes back unrounded.
    std::from_chars(text.data(), text.data() + text.size(), gerundet);
    return gerundet;
}

QString preis_text(double preis) {
    const std::string text = dezimaltext(preis, 2);
    const std::string_view ziffern(text);
    const std::size_t punkt = ziffern.find('.');
    if (punkt == std::string_view::npos) // infinity or NaN: nothing to group
        return QString::fromStdString(text);

    const bool negativ = !ziffern.empty() && ziffern.front() == '-';
    // The sign stays out of the digits to be grouped; counted among them, it would turn -123456
    // into "-.123.456".
    const std::string_view ganz = ziffern.substr(negativ ? 1 : 0, punkt - (negativ ? 1 : 0));
    std::string aus;
    aus.reserve(text.size() + text.size() / 3 + 1);
    if (negativ)
        aus += '-';
    for (std::size_t i = 0; i < ganz.size(); ++i) {
        // A point goes before a digit when the digits still to come, itself included, are a
        // multiple of three: in 1234567 that is before the 2 and before the 5.
        if (i > 0 && (ganz.size() - i) % 3 == 0)
            aus += '.';
        aus += ganz[i];
    }
    aus += ',';
    aus += ziffern.substr(punkt + 1);
    return QString::fromStdString(aus);
}

// The same number as least and most places keeps trailing zeros, so figures in a column have
// equally many decimals.
QString prozent_text(double prozent, int stellen) {
    return zahltext(prozent, stellen, stellen) + QStringLiteral(" %");
}

namespace {

// Beyond ASCII this takes the decimal digits of other scripts as well, which ist_ascii_ziffer does
// not.
bool ist_ziffer(char32_t c) {
    if (c < 0x80)
        return c >= U'0' && c <= U'9';
    return QChar::category(c) == QChar::Number_DecimalDigit;
}

// Call it only where ist_ziffer holds; digitValue gives -1 for characters that are not digits,
// which would corrupt the sum.
int ziffernwert(char32_t c) {
    return c < 0x80 ? static_cast<int>(c - U'0') : QChar::digitValue(c);
}

// The value of the digits `ganz`, the decimals `bruch` and a power of ten. Short numbers take one
// division; the others are rewritten as ASCII text for std::from_chars.
template <typename Z>
double dezimalwert_von(std::basic_string_view<Z> ganz, std::basic_string_view<Z> bruch,
                       int exponent) {
    // Up to 15 digits the number is an exact integer over an exact power of ten, and one
    // correctly rounded division gives the nearest double.
    static constexpr double ZEHNERPOTENZ[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,
                                              1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13,
                                              1e14, 1e15, 1e16, 1e17, 1e18};
    // "12" and "34" with exponent -1 give 1234 / 1000 = 1.234. The limits belong to the table: 15
    // decimals and exponent -3 reach its last entry, 1e18. Raising either one needs more entries,
    // and more digits could pass 2^53, where integers stop being exact in a double.
    if (ganz.size() + bruch.size() <= 15 && exponent <= 0 && exponent >= -3) {
        std::int64_t ganzzahl = 0;
        for (const char32_t c : ganz)
            if (ist_ziffer(c))
                ganzzahl = ganzzahl * 10 + ziffernwert(c);
        for (const char32_t c : bruch)
            if (ist_ziffer(c))
                ganzzahl = ganzzahl * 10 + ziffernwert(c);
        return static_cast<double>(ganzzahl) /
               ZEHNERPOTENZ[bruch.size() + static_cast<std::size_t>(-exponent)];
    }
    std::string text;
    text.reserve(ganz.size() + bruch.size() + 16);
    for (const char32_t c : ganz) {
        if (!ist_ziffer(c))
            continue;
        const char ziffer = static_cast<char>('0' + ziffernwert(c));
        // Leading zeros are dropped, so the length of the text gives the order of magnitude:
        // "0012" leaves "12", which is order 1.
        if (ziffer != '0' || !text.empty())
            text.push_back(ziffer);
    }
    // The decimal order of magnitude of the first non-zero digit tells a number too small
    // for a double from one too large.
    long long groessenordnung = static_cast<long long>(text.size()) - 1;
    if (text.empty())
        text.push_back('0');
    // With no non-zero digit in the whole part the order is still open, and the first non-zero
    // decimal sets it: "0" and "005" give -3.
    bool nicht_null = groessenordnung >= 0;
    if (!bruch.empty()) {
        text.push_back('.');
        long long stelle = 0;
        for (const char32_t c : bruch) {
            if (!ist_ziffer(c))
                continue;
            const char ziffer = static_cast<char>('0' + ziffernwert(c));
            --stelle;
            if (ziffer != '0' && !nicht_null) {
                nicht_null = true;
                groessenordnung = stelle;
            }
            text.push_back(ziffer);
        }
    }
    if (exponent != 0) {
        text.push_back('e');
        text += std::to_string(exponent);
    }
    double wert = 0;
    const auto [ende, fehler] = std::from_chars(text.data(), text.data() + text.size(), wert);
    (void)ende;
    // from_chars leaves `wert` unchanged here and doesn't tell which end of the range was passed.
    // "1" with exponent 400 has order 400 and becomes infinity; with exponent -400 it becomes 0.
    if (fehler == std::errc::result_out_of_range)
        return nicht_null && groessenordnung + exponent >= 0
                   ? std::numeric_limits<double>::infinity()
                   : 0.0;
    return wert;
}

bool ist_ascii_ziffer(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool ist_dezimalzeichen(QChar c, const Zahlenschrift& schrift) {
    return (c == u',' && schrift.dezimalkomma) || (c == u'.' && schrift.dezimalpunkt);
}

std::u16string_view als_ansicht(QStringView text) {
    return {text.utf16(), static_cast<std::size_t>(text.size())};
}

} // namespace

double dezimalwert(std::u16string_view ganz, std::u16string_view bruch, int exponent) {
    return dezimalwert_von(ganz, bruch, exponent);
}

double dezimalwert(std::u32string_view ganz, std::u32string_view bruch, int exponent) {
    return dezimalwert_von(ganz, bruch, exponent);
}

// Reads from left to right with `i` as the only position: sign, inf or nan, whole digits, one
// decimal mark with its digits, exponent. Each part moves `i` past what it took, and the text is a
// number only if nothing remains at the end.
std::optional<double> lies_zahl(QStringView text, const Zahlenschrift& schrift) {
    const QStringView t = getrimmt_ansicht(text);
    qsizetype i = 0;
    bool negativ = false;
    if (schrift.vorzeichen && i < t.size() && (t[i] == u'+' || t[i] == u'-'))
        negativ = t[i++] == u'-';
    if (schrift.unendlich) {
        const QStringView rest = t.sliced(i);
        // kurztext writes no '+' in front of these.
        if ((i == 0 || t[0] != u'+') && (rest == u"inf" || rest == u"nan")) {
            const double wert = rest == u"inf" ? std::numeric_limits<double>::infinity()
                                               : std::numeric_limits<double>::quiet_NaN();
            return negativ ? -wert : wert;
        }
    }
    const qsizetype ganz_anfang = i;
    while (i < t.size() && ist_ascii_ziffer(t[i]))
        ++i;
    const QStringView ganz = t.sliced(ganz_anfang, i - ganz_anfang);
    QStringView bruch;
    if (i < t.size() && ist_dezimalzeichen(t[i], schrift)) {
        const qsizetype bruch_anfang = ++i;
        while (i < t.size() && ist_ascii_ziffer(t[i]))
            ++i;
        bruch = t.sliced(bruch_anfang, i - bruch_anfang);
        if (schrift.hoechstens_nachkommastellen >= 0 &&
            bruch.size() > schrift.hoechstens_nachkommastellen)
            return std::nullopt;
    }
    // One side of the mark is enough: ",5" and "5," are numbers, a mark or sign alone is not.
    if (ganz.isEmpty() && bruch.isEmpty())
        return std::nullopt;
    // The cap below keeps the sum from overflowing however many digits follow, and keeps the
    // result within int for the call to dezimalwert.
    long long exponent = 0;
    if (schrift.exponent && i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        bool exponent_negativ = false;
        if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
            exponent_negativ = t[i++] == u'-';
        const qsizetype exponent_anfang = i;
        // Far beyond any double either way; the value is then infinite or 0 all the same.
        for (; i < t.size() && ist_ascii_ziffer(t[i]); ++i)
            exponent = std::min(exponent * 10 + (t[i].unicode() - u'0'), 1'000'000'000LL);
        if (i == exponent_anfang)
            return std::nullopt;
        if (exponent_negativ)
            exponent = -exponent;
    }
    // Refuses anything left over, such as the second comma in "1,2,3" or a unit after the digits.
    if (i != t.size())
        return std::nullopt;

    const double wert = dezimalwert(als_ansicht(ganz), als_ansicht(bruch), int(exponent));
    if (std::isinf(wert) && !schrift.ueberlauf_unendlich)
        return std::nullopt;
    // Tells a written zero from a number too small for a double: "0,00" is 0, while "0,001e-400"
    // gives nothing unless the Zahlenschrift allows underflow.
    if (wert == 0 && !schrift.unterlauf_null) {
        const auto null = [](QChar c) { return c == u'0'; };
        if (!std::all_of(ganz.begin(), ganz.end(), null) ||
            !std::all_of(bruch.begin(), bruch.end(), null))
            return std::nullopt;
    }
    return negativ ? -wert : wert;
}

// Whether the text could still become a number by typing on: nothing yet, a sign, a decimal mark,
// or a sign and a mark. lies_feld uses it to tell unfinished input from wrong input.
bool ist_zahlanfang(QStringView text, const Zahlenschrift& schrift) {
    QStringView t = getrimmt_ansicht(text);
    if (schrift.vorzeichen && !t.isEmpty() && (t.front() == u'+' || t.front() == u'-'))
        t = t.sliced(1);
    return t.isEmpty() || (t.size() == 1 && ist_dezimalzeichen(t.front(), schrift));
}

namespace {

// Whether `ganz` (digits and points) is a whole part grouped in threes by points: a first
// group of one to three digits that does not start with a zero, then groups of three.
// `anfang` tells whether it may still become one as digits are typed after its last point.
bool ist_gruppiert(QStringView ganz, bool& anfang) {
    anfang = false;
    const QList<QStringView> gruppen = ganz.split(u'.');
    if (gruppen.size() < 2)
        return false;
    const QStringView erste = gruppen.front();
    if (erste.isEmpty() || erste.size() > 3 || erste.front() == u'0')
        return false;
    for (qsizetype i = 1; i < gruppen.size(); ++i) {
        const qsizetype n = gruppen[i].size();
        const bool letzte = i + 1 == gruppen.size();
        if (n == 3)
            continue;
        // Only the last group can still grow: "1." and "1.23" are beginnings of "1.234", while
        // "1.23.456" and "1.2345" can't be completed.
        if (letzte && n < 3)
            anfang = true;
        return false;
    }
    return true;
}

// Stops at the first character that is not a digit, so an exponent doesn't count: "1,25e3" has two
// decimals.
qsizetype nachkommastellen_von(QStringView zahl) {
    const qsizetype marke = std::max(zahl.lastIndexOf(u','), zahl.lastIndexOf(u'.'));
    if (marke < 0)
        return 0;
    qsizetype n = 0;
    for (qsizetype i = marke + 1; i < zahl.size() && ist_ascii_ziffer(zahl[i]); ++i)
        ++n;
    return n;
}

} // namespace

// Takes the unit off the end, refuses any other word there, settles what the points mean, and only
// then has lies_zahl read the number. `wert` is set only on the last path; the earlier returns
// carry a message in `fehler`, and `unvollstaendig` marks input that further typing can complete.
Feldwert lies_feld(QStringView text, const Feldform& form) {
    Feldwert aus;
    const QString nur_ziffern =
        form.einheit.isEmpty() ? QStringLiteral("Nur Ziffern und ein Komma")
                               : QStringLiteral("Nur Ziffern, ein Komma und %1").arg(form.einheit);
    QStringView t = getrimmt_ansicht(text);

    // The unit, or its beginning as it is being typed.
    bool einheit_begonnen = false;
    const QStringView einheit(form.einheit);
    if (!einheit.isEmpty()) {
        if (t.size() > einheit.size() && t.endsWith(einheit, Qt::CaseInsensitive)) {
            t = getrimmt_ansicht(t.chopped(einheit.size()));
        } else {
            // Tries the longest beginning first: with the unit "kg", "5 k" leaves "5" to be read,
            // and the unit is reported as unfinished further down.
            for (qsizetype n = einheit.size() - 1; n > 0; --n)
                if (t.size() > n && t.endsWith(einheit.first(n), Qt::CaseInsensitive)) {
                    t = getrimmt_ansicht(t.chopped(n));
                    einheit_begonnen = true;
                    break;
                }
        }
    }
    // Another word after the number: another unit, or none that counts here.
    qsizetype ende = t.size();
    // Walks back to the last digit or mark: in "5 ml" it stops after the 5 and "ml" is the foreign
    // word. Text with no digit or mark at all ends at 0 and is left to lies_zahl.
    while (ende > 0 && !t[ende - 1].isDigit() && t[ende - 1] != u',' && t[ende - 1] != u'.')
        --ende;
    if (ende > 0 && ende < t.size()) {
        const QStringView wort = getrimmt_ansicht(t.sliced(ende));
        aus.fehler = einheit.isEmpty()
                         ? nur_ziffern
                         : QStringLiteral("„%1“ passt nicht: hier in %2").arg(wort, einheit);
        return aus;
    }

    const Zahlenschrift schrift{.vorzeichen = form.vorzeichen,
                                .dezimalkomma = true,
                                .dezimalpunkt = true,
                                .exponent = form.exponent,
                                .unterlauf_null = form.exponent};
    const QString nachkommastellen =
        QStringLiteral("Höchstens %1 Nachkommastellen").arg(form.nachkommastellen);
    const qsizetype kommas = t.count(u',');
    const qsizetype punkte = t.count(u'.');
    if (kommas > 1) {
        aus.fehler = QStringLiteral("Nur ein Komma");
        return aus;
    }
    QString zahl = t.toString();
    if (punkte > 0) {
        const qsizetype komma = t.indexOf(u',');
        QStringView ganz = komma < 0 ? t : t.first(komma);
        QString vorzeichen;
        // The sign is set aside because ist_gruppiert measures the first group: "-123" would count
        // as four characters.
        if (form.vorzeichen && !ganz.isEmpty() && (ganz.front() == u'-' || ganz.front() == u'+')) {
            vorzeichen = ganz.front();
            ganz = ganz.sliced(1);
        }
        const qsizetype punkt = ganz.indexOf(u'.');
        const bool lauter_ziffern = std::all_of(
            ganz.begin(), ganz.end(), [](QChar c) { return ist_ascii_ziffer(c) || c == u'.'; });
        // A lone point is the decimal mark, unless the field cannot show three decimals
        // and it groups the digits before it.
        bool anfang = false;
        const bool gruppiert = lauter_ziffern && ist_gruppiert(ganz, anfang);
        // A comma or a second point makes the points grouping marks. For a lone point the field
        // decides: "1.234" is 1234 where at most two decimals are allowed, but 1.234 where three
        // are or there is no limit. "1.5" forms no group and stays 1.5.
        const bool als_gruppen =
            lauter_ziffern &&
            (komma >= 0 || punkte > 1 ||
             (form.nachkommastellen >= 0 && form.nachkommastellen < 3 && punkt >= 0 && gruppiert));
        if (als_gruppen) {
            if (!gruppiert) {
                // After a comma, typing on can no longer mend the groups, so the input is then
                // wrong and not merely unfinished.
                aus.unvollstaendig = komma < 0 && anfang;
                aus.fehler = QStringLiteral("Tausenderpunkte nur in Dreiergruppen vor dem Komma, "
                                            "etwa 1.234,56");
                return aus;
            }
            zahl = vorzeichen + ganz.toString().remove(u'.') +
                   (komma < 0 ? QString() : t.sliced(komma).toString());
        } else if (komma >= 0 || punkte > 1) {
            aus.fehler = QStringLiteral("Nur ein Komma");
            return aus;
        }
    }
    const std::optional<double> wert = lies_zahl(zahl, schrift);
    if (!wert) {
        aus.unvollstaendig = ist_zahlanfang(zahl, schrift);
        aus.fehler = aus.unvollstaendig ? QStringLiteral("Bitte eine Zahl eingeben") : nur_ziffern;
        return aus;
    }
    // Counted on `zahl`, whose grouping points are already gone; in the original text "1.234" read
    // as 1234 would seem to have three decimals. A negative limit means no check.
    if (form.nachkommastellen >= 0 && nachkommastellen_von(zahl) > form.nachkommastellen) {
        aus.fehler = nachkommastellen;
        return aus;
    }
    // The number itself is fine by now, but its value is held back until the unit is complete or
    // removed.
    if (einheit_begonnen) {
        aus.unvollstaendig = true;
        aus.fehler = QStringLiteral("Die Einheit ist hier %1").arg(form.einheit);
        return aus;
    }
    aus.wert = wert;
    return aus;
}

// The reason for a refusal is dropped here; callers that need to show it use lies_feld.
std::optional<double> lies_preis(const QString& text) {
    return lies_feld(text, {.einheit = QStringLiteral("€"), .vorzeichen = true, .exponent = true})
        .wert;
}

QString zahltext(double wert, int mindestens, int hoechstens, QChar dezimalzeichen) {
    // The comparison turns negative zero into plain 0, so no "-0" appears for it.
    QString t = QString::fromStdString(dezimaltext(wert == 0 ? 0.0 : wert, hoechstens));
    const qsizetype punkt = t.indexOf(u'.');
    if (punkt < 0)
        return t;
    qsizetype ende = t.size();
    // Cuts zeros down to `mindestens` places: 2.5 with 1 and 3 goes from "2.500" to "2.5". If no
    // decimals remain, as for 2 with 0 and 2, the point goes as well.
    while (ende > punkt + 1 + mindestens && t[ende - 1] == u'0')
        --ende;
    if (ende == punkt + 1)
        --ende;
    t.truncate(ende);
    // Where the point was cut, `punkt` lies past the end of the text and must not be written.
    if (ende > punkt)
        t[punkt] = dezimalzeichen;
    return t;
}

// Takes whichever notation is shorter, so 100000 becomes "1e+05"; kurztext_ohne_exponent writes
// "100000" instead.
QString kurztext(double wert) {
    char puffer[64];
    const auto [ende, fehler] = std::to_chars(puffer, puffer + sizeof puffer, wert);
    return fehler == std::errc() ? QString::fromLatin1(puffer, ende - puffer) : QString();
}

QString kurztext_ohne_exponent(double wert, QChar dezimalzeichen) {
    char puffer[400]; // the largest finite double in fixed notation fits
    const auto [ende, fehler] =
        std::to_chars(puffer, puffer + sizeof puffer, wert, std::chars_format::fixed);
    // The smallest doubles fit the buffer too, at roughly 325 decimals.
    if (fehler != std::errc())
        return QString();
    QString text = QString::fromLatin1(puffer, ende - puffer);
    text.replace(u'.', dezimalzeichen);
    return text;
}

QString euro(double betrag) {
    return preis_text(betrag) + QStringLiteral(" €");
}

// Unlike lies_feld, a lone point is the decimal mark here whatever follows it: "1.234" is 1.234,
// and only a comma beside it makes the points grouping marks, so "1.234,5" is 1234.5.
std::optional<double> lies_tabellenzahl(QStringView text) {
    static constexpr Zahlenschrift EINFACH{.dezimalkomma = true, .dezimalpunkt = true};
    const QStringView zahl = getrimmt_ansicht(text);
    const qsizetype komma = zahl.indexOf(u',');
    if (komma < 0 || !zahl.contains(u'.'))
        return lies_zahl(zahl, EINFACH);
    // Both: the whole part is grouped in threes by points, the first group one to three
    // digits long, and the comma comes after all of them.
    const QStringView ganz = zahl.first(komma);
    QString ohne_punkte;
    int gruppe = 0;
    bool erste = true;
    for (const QChar c : ganz) {
        if (c == u'.') {
            // Checks the group that ends at this point: "1234.567,8" fails on its first group of
            // four, "1..234,5" on an empty one.
            if (gruppe == 0 || (erste && gruppe > 3) || (!erste && gruppe != 3))
                return std::nullopt;
            erste = false;
            gruppe = 0;
            continue;
        }
        ohne_punkte += c;
        ++gruppe;
    }
    // `erste` still being true means no point came before the comma, as in "1,234.5"; the group
    // next to the comma needs three digits as well.
    if (gruppe != 3 || erste)
        return std::nullopt;
    static constexpr Zahlenschrift KOMMA{.dezimalkomma = true};
    ohne_punkte += zahl.sliced(komma);
    // lies_zahl still refuses letters carried over from the whole part and a point after the
    // comma.
    return lies_zahl(ohne_punkte, KOMMA);
}

} // namespace zelvo
