#pragma once

#include "einheiten.h"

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
    // The goods as a kitchen names them: no article number, quantity or price in it.
    QString name;
    double preis = 0;
    std::optional<QString> einheit;
    std::optional<double> menge;
    // The supplier's number of the article, where the line starts with one.
    QString artikelnummer;
    // The unit price the line prints, per one of `einheit`.
    std::optional<double> gedruckter_einzelpreis;
    // The printed unit price times the quantity is not the amount.
    bool unstimmig = false;

    // The printed unit price where the line has one; else preis / menge rounded to 4 places
    // when menge > 0, else preis.
    double einzelpreis() const;
};

} // namespace zelvo

// Qt strings, doubles and optionals of them may be moved in memory as bytes, which lets a
// list of many positions grow without moving each one.
Q_DECLARE_TYPEINFO(zelvo::Position, Q_RELOCATABLE_TYPE);

namespace zelvo {

// Pure, stateless and never failing: the positions of an invoice text, in line order.
QList<Position> parse_positionen(const QString& text);

// A position read from a line put as a kitchen reads it: an article number in front of the
// name taken out ("600499 Brötchen"), a unit price printed between the quantity and the
// amount ("16 Stk 0,38 6,08") or after "à" ("Kabeljaufilet à 9,61") taken out of the name as
// the printed unit price, and a count in front ("2 x Sahne 1 l à 1,79") taken as the
// quantity, times the pack where the name has one.
void kuechengerecht(Position& position);

// Whether quantity × unit price is the amount within the rounding of a printed line: to
// the cent, or within half a percent for quantities with decimals.
bool betrag_stimmt(double menge, double einzelpreis, double betrag);

// Words that mark totals, tax and header lines wherever they occur in a lower-cased line.
inline constexpr std::array<std::u32string_view, 20> SUMMENWOERTER = {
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

namespace detail {

inline constexpr std::size_t EINHEITSWORT_ANZAHL = [] {
    std::size_t anzahl = 0;
    for (const Einheit& e : EINHEITEN)
        anzahl += e.schreibart == Schreibart::Wort ? 1 : 0;
    return anzahl;
}();

inline constexpr std::size_t EINHEITSWORT_ZEICHEN = [] {
    std::size_t zeichen = 0;
    for (const Einheit& e : EINHEITEN)
        zeichen += e.schreibart == Schreibart::Wort ? std::size_t(e.schreibweise.size()) : 0;
    return zeichen;
}();

// The unit words one after the other as code points, which the patterns compare. Every
// unit word is in the Basic Multilingual Plane.
inline constexpr std::array<char32_t, EINHEITSWORT_ZEICHEN> EINHEITSWORT_CODEPUNKTE = [] {
    std::array<char32_t, EINHEITSWORT_ZEICHEN> zeichen{};
    std::size_t i = 0;
    for (const Einheit& e : EINHEITEN)
        if (e.schreibart == Schreibart::Wort)
            for (qsizetype k = 0; k < e.schreibweise.size(); ++k)
                zeichen[i++] = e.schreibweise.utf16()[k];
    return zeichen;
}();

} // namespace detail

// The words of the unit table as the parser reads them, lower-cased, with the unit of a
// position each gives, in the order in which the patterns try them. The patterns and their
// matchers are derived from the table in einheiten.h.
inline constexpr std::array<EinheitZuordnung, detail::EINHEITSWORT_ANZAHL> EINHEIT_MAP = [] {
    std::array<EinheitZuordnung, detail::EINHEITSWORT_ANZAHL> woerter{};
    std::size_t i = 0;
    std::size_t anfang = 0;
    for (const Einheit& e : EINHEITEN) {
        if (e.schreibart != Schreibart::Wort)
            continue;
        const std::size_t laenge = std::size_t(e.schreibweise.size());
        woerter[i++] = {
            std::u32string_view(detail::EINHEITSWORT_CODEPUNKTE.data() + anfang, laenge),
            e.grundeinheit, e.teiler == 1000 && e.vielfaches == 1};
        anfang += laenge;
    }
    return woerter;
}();

// Whether a line, already lower-cased, is one of totals, tax or the header: one of the
// SUMMENWOERTER occurs anywhere in it, inside a word too.
bool ist_summenzeile(QStringView klein);

} // namespace zelvo
