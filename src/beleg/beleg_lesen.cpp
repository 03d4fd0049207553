#include "beleg_lesen.h"

#include "beleg_parser.h"
#include "ocr.h"

#include <QFileInfo>

namespace zelvo {

Belegergebnis aus_text(const QString& text, Quelle quelle) {
    Belegergebnis ergebnis;
    const QList<Position> positionen = parse_positionen(text);
    ergebnis.positionen.reserve(positionen.size());
    for (const Position& p : positionen)
        ergebnis.positionen.append(
            {p.rohtext, p.name, p.einheit, p.menge, p.einzelpreis(), quelle});
    return ergebnis;
}

Belegergebnis lies_beleg(const QString& pfad) {
    Belegergebnis ergebnis = aus_text(recognize_text(pfad), Quelle::Texterkennung);
    ergebnis.dokument = QFileInfo(pfad).fileName();
    return ergebnis;
}

} // namespace zelvo
