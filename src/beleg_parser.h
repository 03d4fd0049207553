#pragma once

#include <QList>
#include <QString>
#include <optional>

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

// Pure, stateless and never failing: the positions of an invoice text, in line order.
QList<Position> parse_positionen(const QString& text);

} // namespace zelvo
