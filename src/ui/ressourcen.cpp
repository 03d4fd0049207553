/*
 * Finds where the program lies and derives from it the base folder of its data. An assets folder
 * at the installed place decides for the installed build; without it the source tree fixed at
 * build time is used. Both the query and the path lookup rest on that one test.
 */
#include "ressourcen.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <iterator>
#include <optional>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace zelvo {

namespace {

// <prefix>/share/zelvo when the program runs from an installed <prefix>/bin.
std::optional<QString> installierte_daten() {
    const QString datei = programmdatei();
    if (datei.isEmpty())
        return std::nullopt;
    const QDir bin = QFileInfo(datei).dir();
    const QString daten =
        QDir::cleanPath(bin.filePath(QStringLiteral("../") + QStringLiteral(ZELVO_DATA_SUBDIR)));
    if (QFileInfo(QDir(daten).filePath(QStringLiteral("assets"))).isDir())
        return daten;
    return std::nullopt;
}

} // namespace

QString programmdatei() {
#if defined(Q_OS_LINUX)
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
#elif defined(Q_OS_WIN)
    wchar_t puffer[32768];
    const DWORD n = GetModuleFileNameW(nullptr, puffer, DWORD(std::size(puffer)));
    return QFileInfo(QString::fromWCharArray(puffer, int(n))).canonicalFilePath();
#else
    return QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
#endif
}

bool ist_installiert() {
    return installierte_daten().has_value();
}

QString ressourcenpfad(const QString& relativ) {
    // Determined on the first call and kept for the whole run, so data appearing or vanishing
    // later does not change the base.
    static const QString basis = installierte_daten().value_or(QStringLiteral(ZELVO_SOURCE_ROOT));
    return QDir::toNativeSeparators(QDir(basis).filePath(relativ));
}

} // namespace zelvo
