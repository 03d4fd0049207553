#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <optional>

// What a guest must be told of a dish: the 14 allergens of food law by the letters German
// menus mark them with, and the additives by their numbers.

namespace zelvo {

struct Allergen {
    char16_t buchstabe;
    QStringView name;
};

// In the order of their letters; a set holds ALLERGENE[i] as its bit i.
inline constexpr Allergen ALLERGENE[] = {
    {u'A', u"Gluten"},         {u'B', u"Krebstiere"},
    {u'C', u"Eier"},           {u'D', u"Fisch"},
    {u'E', u"Erdnüsse"},       {u'F', u"Soja"},
    {u'G', u"Milch/Laktose"},  {u'H', u"Schalenfrüchte"},
    {u'L', u"Sellerie"},       {u'M', u"Senf"},
    {u'N', u"Sesam"},          {u'O', u"Schwefeldioxid/Sulfite"},
    {u'P', u"Lupinen"},        {u'R', u"Weichtiere"},
};

struct Zusatzstoff {
    int nummer;
    QStringView name;
};

// Numbered from 1; a set holds additive n as its bit n - 1.
inline constexpr Zusatzstoff ZUSATZSTOFFE[] = {
    {1, u"mit Farbstoff"},
    {2, u"mit Konservierungsstoff"},
    {3, u"mit Antioxidationsmittel"},
    {4, u"mit Geschmacksverstärker"},
    {5, u"geschwefelt"},
    {6, u"geschwärzt"},
    {7, u"gewachst"},
    {8, u"mit Phosphat"},
    {9, u"mit Süßungsmittel"},
    {10, u"enthält eine Phenylalaninquelle"},
    {11, u"koffeinhaltig"},
    {12, u"chininhaltig"},
};

// The allergens and additives of an ingredient, or of a dish through all its lines.
struct Kennzeichen {
    quint16 allergene = 0;
    quint16 zusatzstoffe = 0;

    bool leer() const { return allergene == 0 && zusatzstoffe == 0; }
    Kennzeichen& operator|=(const Kennzeichen& andere) {
        allergene |= andere.allergene;
        zusatzstoffe |= andere.zusatzstoffe;
        return *this;
    }
    bool operator==(const Kennzeichen&) const = default;
};

// "A, C, G" and "1, 5": in their order, empty for none. The file stores them so, too.
QString allergene_text(quint16 allergene);
QString zusatzstoffe_text(quint16 zusatzstoffe);
// Both as a menu prints them beside a dish: "A, C, G · 1, 5"; empty for none.
QString kennzeichen_text(const Kennzeichen& kennzeichen);
// One line a letter or number with its name ("C Eier", "1 mit Farbstoff"), for a tooltip.
QString kennzeichen_namen(const Kennzeichen& kennzeichen);

// Letters or numbers separated by commas and/or white space, in any order, letters in either
// case ("a,c g"); empty text is the empty set. Nothing for anything else, so that a typing
// error is told rather than dropped.
std::optional<quint16> lies_allergene(QStringView text);
std::optional<quint16> lies_zusatzstoffe(QStringView text);

} // namespace zelvo
