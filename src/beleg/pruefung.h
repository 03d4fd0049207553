#pragma once

#include "datensaetze.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace zelvo {

// Above this a unit price is taken for a misreading.
inline constexpr double HOECHSTER_EINZELPREIS = 1000.0;
// A new price this many times the current one, up or down, is worth a second look.
inline constexpr double AUFFAELLIGER_FAKTOR = 1.5;

// What a cook would notice about a position before taking its price over, as short German
// notes; none when nothing is odd. `zutat` is the chosen ingredient, nothing for a new one,
// which has no price to compare with.
QStringList pruefe_position(const std::optional<QString>& einheit, double einzelpreis,
                            const std::optional<Zutat>& zutat);

// A position's name as the memory of assignments keys it: trimmed, white-space runs
// collapsed to one space, case-folded.
QString zuordnungsname(const QString& name);

// What the memory keys a position under: its article number where the document prints one
// ("nr:600499"), which stays the same whatever the price or spelling of the next invoice;
// else its name as zuordnungsname keys it.
QString zuordnungsschluessel(const QString& artikelnummer, const QString& name);

// Whether a key of the memory is an article number's rather than a name.
bool ist_nummernschluessel(const QString& schluessel);

} // namespace zelvo
