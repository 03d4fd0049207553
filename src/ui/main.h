#pragma once

#include "ressourcen.h"

#include <QString>

namespace zelvo {

// The application's entry: the switches of the command line (kommandozeile.h) when one is
// among the arguments, otherwise the store, the Qt application and the main window.
// Returns the exit status.
int main(int argc, char* argv[]);

// Puts Qt's own texts (dialog buttons, the file dialog) in German whatever the system's
// language, since the whole interface is German. False when the translations are missing
// (package qt6-translations-l10n); the texts then stay English.
bool lade_deutsche_qt_texte();

} // namespace zelvo
