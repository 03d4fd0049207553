#include "main.h"

#include "beleg_lesen.h"
#include "db.h"
#include "main_window.h"
#include "ocr.h"
#include "ocr_worker.h"
#include "pages/datenbankfehler.h"
#include "sicherung.h"
#include "theme.h"
#include "zahlen.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QStringList>
#include <QTextStream>
#include <QTranslator>
#include <charconv>
#include <cstring>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

#ifdef Q_OS_WIN
#include <QLibrary>
#include <windows.h>
#endif
#ifdef Q_OS_LINUX
#include <cstdlib>
#include <unistd.h>
#endif

namespace zelvo {

namespace {

// The running program's own file, known without a QCoreApplication (the self-test has none).
QString programm_datei() {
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

// <prefix>/share/zelvo when the program runs from an installed <prefix>/bin.
std::optional<QString> installierte_daten() {
    const QString datei = programm_datei();
    if (datei.isEmpty())
        return std::nullopt;
    const QDir bin = QFileInfo(datei).dir();
    const QString daten =
        QDir::cleanPath(bin.filePath(QStringLiteral("../") + QStringLiteral(ZELVO_DATA_SUBDIR)));
    if (QFileInfo(QDir(daten).filePath(QStringLiteral("assets"))).isDir())
        return daten;
    return std::nullopt;
}

void setze_taskleisten_identitaet() {
#ifdef Q_OS_WIN
    // Looked up at run time: an older shell32 without it is simply ignored.
    using Setter = HRESULT(WINAPI*)(PCWSTR);
    if (auto setter = reinterpret_cast<Setter>(QLibrary::resolve(
            QStringLiteral("shell32"), "SetCurrentProcessExplicitAppUserModelID")))
        setter(L"Morvalden.ZelvoGastro-Kalkulation");
#endif
}

// A quantity as short as it is exact: "2.5", "1000", "0.25".
std::string dezimaltext_kurz(double wert) {
    char puffer[64];
    const auto [ende, fehler] = std::to_chars(puffer, puffer + sizeof puffer, wert);
    if (fehler != std::errc())
        return {};
    return std::string(puffer, ende);
}

// Tesseract's OpenMP threads cost two to three times the CPU for at most a tenth of the
// time (measured on ten pages), and the window reads with one thread already
// (ocr_worker.cpp). libgomp reads its limit only as the process starts, so a reading
// started from a shell starts the program once more with the limit set. A limit already
// set, the program's own included, is left as it is; so nothing starts twice.
void lies_mit_einem_thread(char* argv[]) {
#ifdef Q_OS_LINUX
    if (std::getenv("OMP_THREAD_LIMIT"))
        return;
    setenv("OMP_THREAD_LIMIT", "1", 1);
    execv("/proc/self/exe", argv);
    // Not started again: read with the threads there are.
    unsetenv("OMP_THREAD_LIMIT");
#else
    Q_UNUSED(argv);
#endif
}

} // namespace

bool ist_installiert() {
    return installierte_daten().has_value();
}

QString resource_path(const QString& rel) {
    static const QString basis = installierte_daten().value_or(QStringLiteral(ZELVO_SOURCE_ROOT));
    return QDir::toNativeSeparators(QDir(basis).filePath(rel));
}

int _selftest() {
    const QString pfad = QDir(QDir::tempPath()).filePath(QStringLiteral("zelvo_selftest.txt"));
#ifdef Q_OS_WIN
    const QString umbruch = QStringLiteral("\r\n");
#else
    const QString umbruch = QStringLiteral("\n");
#endif
    const QStringList zeilen = {
        QStringLiteral("qt=") + QString::fromLatin1(qVersion()),
        QStringLiteral("frozen=") + QLatin1String(ist_installiert() ? "True" : "False"),
        QStringLiteral("ocr_available=") + QLatin1String(ocr_available() ? "True" : "False"),
    };
    QFile datei(pfad);
    if (!datei.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("Selbsttest-Bericht nicht schreibbar: " +
                                 datei.errorString().toStdString());
    const QByteArray inhalt = zeilen.join(umbruch).toUtf8();
    if (datei.write(inhalt) != inhalt.size() || !datei.flush())
        throw std::runtime_error("Selbsttest-Bericht nicht schreibbar: " +
                                 datei.errorString().toStdString());
    return 0;
}

bool lade_deutsche_qt_texte() {
    static QTranslator qt_deutsch;
    if (!qt_deutsch.load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    return QCoreApplication::installTranslator(&qt_deutsch);
}

int _lies_beleg(const QString& pfad, bool als_daten) {
    // Image plugins are found through an application object; no display is needed.
    int argc = 1;
    char name[] = "zelvo";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    QTextStream aus(stdout);
    aus.setEncoding(QStringConverter::Utf8);
    try {
        const Belegergebnis ergebnis = lies_beleg(pfad);
        if (als_daten) {
            // For the window, which reads documents through this program.
            aus << QString::fromUtf8(als_json(ergebnis));
            aus.flush();
            return 0;
        }
        for (const Belegposition& p : ergebnis.positionen) {
            // Tabs and line breaks inside a name would break the line's fields.
            QString name = p.name;
            for (QChar& c : name)
                if (c == u'\t' || c == u'\n' || c == u'\r')
                    c = u' ';
            aus << name << '\t' << p.einheit.value_or(QString()) << '\t'
                << (p.menge ? QString::fromStdString(dezimaltext_kurz(*p.menge)) : QString())
                << '\t' << QString::fromStdString(dezimaltext(p.einzelpreis, 4)) << '\n';
        }
        aus.flush();
        return 0;
    } catch (const std::exception& fehler) {
        QTextStream err(stderr);
        err.setEncoding(QStringConverter::Utf8);
        err << QString::fromUtf8(fehler.what()) << '\n';
        return 1;
    }
}

int main(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--selftest") == 0)
            return _selftest();
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--lies-beleg") == 0 ||
            std::strcmp(argv[i], "--lies-beleg-json") == 0) {
            lies_mit_einem_thread(argv);
            break;
        }
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--lies-beleg") == 0)
            return _lies_beleg(QString::fromLocal8Bit(argv[i + 1]), false);
        if (std::strcmp(argv[i], "--lies-beleg-json") == 0)
            return _lies_beleg(QString::fromLocal8Bit(argv[i + 1]), true);
    }

    setze_taskleisten_identitaet();

    QApplication app(argc, argv);
    lade_deutsche_qt_texte();
    // The one setting kept: the folder of the last invoice (QSettings).
    QCoreApplication::setOrganizationName(QStringLiteral("Morvalden"));
    QCoreApplication::setApplicationName(QStringLiteral("Zelvo"));
    QGuiApplication::setDesktopFileName(QStringLiteral(ZELVO_DESKTOP_ID));
    const QIcon icon(resource_path(QStringLiteral("assets/zelvo.ico")));
    QApplication::setWindowIcon(icon);
    app.setStyleSheet(STYLE());
    QApplication::setFont(QFont(QStringLiteral("Segoe UI"), 10));

    // Before the file is opened: a second copy would write back what it read long ago over
    // the first one's changes.
    const Startsperre sperre;
    if (sperre.laeuft_bereits()) {
        zeige_meldung(nullptr, QMessageBox::Information, QStringLiteral("Zelvo"),
                      QStringLiteral("Zelvo läuft bereits."));
        return 1;
    }

    std::optional<Datenbankverbindung> verbindung;
    try {
        verbindung.emplace();
    } catch (const std::exception& fehler) {
        // Nothing of the application can work without its file: say which and why, then end.
        zeige_meldung(nullptr, QMessageBox::Critical, QStringLiteral("Zelvo"),
                      QStringLiteral("Die Datenbank %1 kann nicht geöffnet werden:\n\n%2")
                          .arg(QDir::toNativeSeparators(DB_PATH), datenbankfehler_text(fehler)));
        return 1;
    }

    // Said now, not at the first edit that fails.
    if (ist_schreibgeschuetzt(verbindung->con()))
        zeige_meldung(nullptr, QMessageBox::Warning, QStringLiteral("Zelvo"),
                      QStringLiteral("Die Datenbank ist schreibgeschützt: Änderungen werden "
                                     "nicht gespeichert."));

    try {
        sichere_taeglich(verbindung->con(), sicherungsordner(DB_PATH));
    } catch (const std::exception& fehler) {
        // A failing backup must not keep the kitchen from working; the next start tries again.
        qWarning("Zelvo: Sicherung nicht geschrieben: %s", fehler.what());
    }

    // Documents are read by this very program in a process of its own, which a hanging
    // or crashing document library cannot take the window with.
    setze_leseprogramm(programm_datei());

    MainWindow fenster(verbindung->con());
    fenster.setWindowIcon(icon);
    fenster.resize(1040, 680);
    fenster.showNormal();
    return app.exec();
}

} // namespace zelvo
