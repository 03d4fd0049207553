#pragma once

// Names and invoice lines in the shape of a real kitchen's, shared by the page and window
// benchmarks.

#include <QLatin1Char>
#include <QString>
#include <QStringList>

namespace zelvo::bench {

inline const QStringList PRODUKTE{
    "Tomaten",   "Gurken",     "Paprika",  "Zwiebeln",   "Karotten",   "Kartoffeln", "Salat",
    "Rucola",    "Spinat",     "Brokkoli", "Zucchini",   "Auberginen", "Pilze",      "Knoblauch",
    "Ingwer",    "Äpfel",      "Birnen",   "Zitronen",   "Orangen",    "Bananen",    "Erdbeeren",
    "Himbeeren", "Rinderhack", "Hähnchen", "Putenbrust", "Lachs",      "Thunfisch",  "Garnelen",
    "Schinken",  "Speck",      "Salami",   "Cheddar",    "Gouda",      "Mozzarella", "Parmesan",
    "Feta",      "Butter",     "Sahne",    "Milch",      "Joghurt",    "Eier",       "Mehl",
    "Zucker",    "Reis",       "Nudeln",   "Linsen",     "Bohnen",     "Olivenöl",   "Essig",
    "Senf"};
inline const QStringList SORTEN{"frisch",      "bio",      "regional",    "gewürfelt",
                                "geschnitten", "gerieben", "tiefgekühlt", "getrocknet",
                                "geräuchert",  "mild"};
inline const QStringList GEBINDE{"Kiste", "Beutel", "Karton", "Eimer", "Schale",
                                 "Netz",  "Glas",   "Sack",   "Block", "Rolle"};

// Distinct names: product, kind and pack, each a word that positions can share; past
// 5,000 a number keeps them distinct.
inline QString zutat_name(int i) {
    const int p = i % PRODUKTE.size();
    const int s = (i / PRODUKTE.size()) % SORTEN.size();
    const int g = (i / (PRODUKTE.size() * SORTEN.size())) % GEBINDE.size();
    const int runde = i / (PRODUKTE.size() * SORTEN.size() * GEBINDE.size());
    QString name = QStringLiteral("%1 %2 %3").arg(PRODUKTE[p], SORTEN[s], GEBINDE[g]);
    if (runde > 0)
        name += QStringLiteral(" %1").arg(runde + 1);
    return name;
}

// Invoice lines of the shape the parser reads: product, kind, quantity, unit, price.
inline QString rechnungszeilen(int zeilen) {
    QString text;
    for (int i = 0; i < zeilen; ++i)
        text += QStringLiteral("%1 %2 %3 kg %4,%5\n")
                    .arg(PRODUKTE[(i * 7) % PRODUKTE.size()], SORTEN[(i * 3) % SORTEN.size()])
                    .arg(i % 9 + 1)
                    .arg(i % 50 + 3)
                    .arg(i % 100, 2, 10, QLatin1Char('0'));
    return text;
}

} // namespace zelvo::bench
