#pragma once

#include <QString>
#include <optional>

// What one pack of an invoice's row holds, in the unit the kitchen buys the ingredient in:
// read from the article's name where it says it, worked out from the unit table where the
// row's unit converts.

namespace zelvo {

// What an article's name says one pack holds: "10 × 1 kg" holds 10 kg, "20/0500" twenty
// half litres, "180 Stück" 180 pieces. `einheit` is a word of the unit table (kg, g, l,
// ml, cl, Stück); `gelesen` the part of the name it was read from.
struct Gebindeinhalt {
    double menge = 0;
    QString einheit;
    QString gelesen;
};

// The content a name states, nothing where it states none. A percentage ("Sahne 30 %",
// "3,5 %"), a type ("Type 405") or a size grade ("16/20") is no content; of several
// contents a product of count and size wins over a single size, and the last of each kind
// over earlier ones.
std::optional<Gebindeinhalt> gebinde_aus_name(const QString& name);

// How many of `zieleinheit` one of `einheit` is, by the one unit conversion; nothing where
// the units do not convert (a pack, or pieces without a weight a piece).
std::optional<double> umrechnungsfaktor(const QString& einheit, const QString& zieleinheit,
                                        double stueckgewicht);

// How many of `zieleinheit` the content is; nothing where it does not convert.
std::optional<double> gebindefaktor(const Gebindeinhalt& inhalt, const QString& zieleinheit,
                                    double stueckgewicht);

// "1 Dose = 2,5 kg"; with no factor "1 Dose = ? kg". An empty unit is a "Gebinde".
QString gebindetext(const QString& einheit, std::optional<double> faktor,
                    const QString& zieleinheit);

} // namespace zelvo
