#pragma once

#include "beleg_lesen.h"

#include <QHash>
#include <QString>
#include <QStringList>

// A kitchen's own words — its ingredients' names and the position names it has assigned
// before — for the words text recognition misread by a letter or two ("Kartoffein",
// "Stuck"). Used on recognised rows before they are parsed again; a document that carries
// its text is left as it is.

namespace zelvo {

class Wortschatz final {
public:
    explicit Wortschatz(const QStringList& namen = {});

    // The word as the kitchen writes it, with the case of its first letter as read (all
    // capitals stay so), where it is a word of four letters or more that the kitchen does
    // not know and exactly one of the kitchen's words is nearest to it: one letter away, or
    // two letters read otherwise in a word of seven letters or more. Otherwise the word
    // itself.
    QString berichtigt(const QString& wort) const;

    bool leer() const { return woerter.isEmpty(); }

private:
    QHash<QString, QString> woerter; // case-folded, as written
};

// A recognised text with each of its words put right as Wortschatz::berichtigt says.
QString mit_wortschatz(const QString& text, const Wortschatz& wortschatz);

// The positions recognised on a picture with their rows' words put right and each row
// parsed again; a row that then gives no single position keeps its reading. Positions of
// other sources are left as they are.
Belegergebnis mit_wortschatz(const Belegergebnis& ergebnis, const Wortschatz& wortschatz);

} // namespace zelvo
