#pragma once

#include "calc.h"

#include <QString>

namespace zelvo {

// The palette that the style sheet and the dish costing page share.
inline constexpr char BG[] = "#FAFAF8";
inline constexpr char SIDEBAR[] = "#1F211E";
inline constexpr char TEXT[] = "#1C1C1A";
inline constexpr char MUTED[] = "#8A8A82";
inline constexpr char LINE[] = "#E6E5E0";
inline constexpr char ACCENT[] = "#2F6B4F";

// Traffic-light colours, looked up by the light Kalkulation::ampel() gives.
struct AmpelPalette final {
    const char* gruen = "#2F6B4F";
    const char* gelb = "#C9922B";
    const char* rot = "#B4432E";
    const char* grau = "#B8B8B0";

    QString operator[](Ampel ampel) const;
};
inline constexpr AmpelPalette AMPEL{};

// The application's one style sheet, assembled from the palette on first use.
const QString& STYLE();

} // namespace zelvo
