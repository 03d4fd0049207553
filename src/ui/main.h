#pragma once

#include <QString>

namespace zelvo {

// The application's entry: the self-test when "--selftest" is among the arguments,
// reading one invoice with "--lies-beleg DATEI", otherwise the store, the Qt application and the
// main window. Returns the exit status.
int main(int argc, char* argv[]);

// True for the installed build: the program lies in <prefix>/bin and its data in
// <prefix>/share/zelvo. A build run from its build tree is the development build.
bool ist_installiert();

// Absolute path of a file below the resource base: <prefix>/share/zelvo for the
// installed build, the project root (symbolic links resolved) for the development
// build. Independent of the working directory; does not check that the file exists.
QString resource_path(const QString& rel);

// Reads an invoice file as the receipts page does and prints its positions to standard
// output, one a line, as tab-separated name, unit, quantity and unit price (4 places);
// returns 0. A failure prints the page's message to standard error and returns 1. Needs no
// display and touches no database.
// With `als_daten` it prints the whole result as JSON instead, for the window's reading
// process ("--lies-beleg-json DATEI").
int _lies_beleg(const QString& pfad, bool als_daten = false);

// Puts Qt's own texts (dialog buttons, the file dialog) in German whatever the system's
// language, since the whole interface is German. False when the translations are missing
// (package qt6-translations-l10n); the texts then stay English.
bool lade_deutsche_qt_texte();

// Writes zelvo_selftest.txt into the temporary directory and returns 0. Touches no
// database and creates no Qt application.
int _selftest();

} // namespace zelvo
