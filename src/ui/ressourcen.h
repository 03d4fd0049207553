#pragma once

#include <QString>

// Where the program and its data lie: the installed build below its prefix, the development
// build in its source tree.

namespace zelvo {

// The running program's own file, known without a QCoreApplication (the self-test has none).
// Empty where the system does not tell.
QString programmdatei();

// True for the installed build: the program lies in <prefix>/bin and its data in
// <prefix>/share/zelvo. A build run from its build tree is the development build.
bool ist_installiert();

// Absolute path of a file below the resource base: <prefix>/share/zelvo for the
// installed build, the project root (symbolic links resolved) for the development
// build. Independent of the working directory; does not check that the file exists.
QString ressourcenpfad(const QString& relativ);

} // namespace zelvo
