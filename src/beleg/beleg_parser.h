#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <string_view>

namespace zelvo {

// One recognised invoice line.
struct Position {
    QString rohtext;
    QString name;
    double preis = 0;
    std::optional<QString> einheit;
    std::optional<double> menge;

    // The unit price: preis / menge rounded to 4 places when menge > 0, else preis.
    double einzelpreis() const;
};

} // namespace zelvo

// Qt strings, doubles and optionals of them may be moved in memory as bytes, which lets a
// list of many positions grow without moving each one.
Q_DECLARE_TYPEINFO(zelvo::Position, Q_RELOCATABLE_TYPE);

namespace zelvo {

// Pure, stateless and never failing: the positions of an invoice text, in line order.
QList<Position> parse_positionen(const QString& text);

// Words that mark totals, tax and header lines wherever they occur in a lower-cased line.
inline constexpr std::array<std::u32string_view, 20> SKIP_WORDS = {
    U"summe",    U"gesamt",       U"zwischen", U"mwst",     U"umsatzsteuer", U"netto",    U"brutto",
    U"rechnung", U"lieferschein", U"betrag",   U"iban",     U"gutschrift",   U"zahlbar",  U"skonto",
    U"seite",    U"datum",        U"kunde",    U"steuernr", U"ustid",        U"endbetrag"};

struct EinheitZuordnung {
    std::u32string_view wort; // lower case
    QStringView einheit;
    // Grams and millilitres: the quantity counts in thousandths of the unit, so that a
    // unit price is always one per kilogram or litre, like the ingredient's.
    bool in_tausendsteln = false;
};

// Every unit word the parser knows, lower-cased, with the unit of a position it gives, in
// the order in which the patterns try them. The patterns and their matchers are derived
// from this table; a unit word is added here and nowhere else.
inline constexpr std::array<EinheitZuordnung, 12> EINHEIT_MAP = {{
    {U"kg", u"kg"},
    {U"g", u"kg", true},
    {U"l", u"l"},
    {U"ml", u"l", true},
    {U"stk", u"Stück"},
    {U"stück", u"Stück"},
    {U"stueck", u"Stück"},
    {U"st", u"Stück"},
    {U"portion", u"Portion"},
    {U"dose", u"Stück"},
    {U"pkg", u"Stück"},
    {U"packung", u"Stück"},
}};

// True when a skip word occurs anywhere in `low`, a line already lower-cased.
bool _ist_summenzeile(QStringView low);

// The value of an amount from its integer part (digits and full stops) and its cents.
double _to_float(QStringView ganz, QStringView cent);

} // namespace zelvo
