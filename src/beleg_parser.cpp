#include "beleg_parser.h"

namespace zelvo {

double Position::einzelpreis() const {
    return preis;
}

QList<Position> parse_positionen(const QString&) {
    return {};
}

} // namespace zelvo
