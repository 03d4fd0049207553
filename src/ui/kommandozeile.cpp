#include "kommandozeile.h"

#include "beleg_lesen.h"
#include "ocr.h"
#include "ressourcen.h"
#include "zahlen.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTextStream>
#include <cstring>
#include <exception>
#include <stdexcept>

#ifdef Q_OS_LINUX
#include <cstdlib>
#include <unistd.h>
#endif

namespace zelvo {

namespace {

int selbsttest() {
    const QString pfad = QDir(QDir::tempPath()).filePath(QStringLiteral("zelvo_selftest.txt"));
#ifdef Q_OS_WIN
    const QString umbruch = QStringLiteral("\r\n");
#else
    const QString umbruch = QStringLiteral("\n");
#endif
    const QStringList zeilen = {
        QStringLiteral("qt=") + QString::fromLatin1(qVersion()),
        QStringLiteral("frozen=") + QLatin1String(ist_installiert() ? "True" : "False"),
        QStringLiteral("ocr_available=") + QLatin1String(ocr_verfuegbar() ? "True" : "False"),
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

// A quantity as short as it is exact: "2.5", "1000", "0.25". Invoices give quantities to
// the thousandth at most; six places keep every one of them.
QString mengentext(double menge) {
    QString text = QString::fromStdString(dezimaltext(menge, 6));
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

int beleg_ausgeben(const QString& pfad, bool als_daten) {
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
                << (p.menge ? mengentext(*p.menge) : QString()) << '\t'
                << QString::fromStdString(dezimaltext(p.einzelpreis, 4)) << '\n';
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

bool ist_lesebefehl(const char* argument) {
    return std::strcmp(argument, "--lies-beleg") == 0 ||
           std::strcmp(argument, "--lies-beleg-json") == 0;
}

} // namespace

std::optional<int> kommandozeile_ausfuehren(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--selftest") == 0)
            return selbsttest();
    for (int i = 1; i + 1 < argc; ++i)
        if (ist_lesebefehl(argv[i])) {
            lies_mit_einem_thread(argv);
            break;
        }
    for (int i = 1; i + 1 < argc; ++i)
        if (ist_lesebefehl(argv[i]))
            return beleg_ausgeben(QString::fromLocal8Bit(argv[i + 1]),
                                  std::strcmp(argv[i], "--lies-beleg-json") == 0);
    return std::nullopt;
}

} // namespace zelvo
