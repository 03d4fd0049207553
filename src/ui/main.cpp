#include "main.h"

#include "archiv.h"
#include "db.h"
#include "einzelstart.h"
#include "kommandozeile.h"
#include "kurzinfo.h"
#include "main_window.h"
#include "ocr_worker.h"
#include "pages/datenbankfehler.h"
#include "ressourcen.h"
#include "sicherung.h"
#include "sicherung_dialog.h"
#include "theme.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>
#include <exception>
#include <optional>

#ifdef Q_OS_WIN
#include <QLibrary>
#include <windows.h>
#endif

namespace zelvo {

namespace {

void setze_taskleisten_identitaet() {
#ifdef Q_OS_WIN
    // Looked up at run time: an older shell32 without it is simply ignored.
    using Setter = HRESULT(WINAPI*)(PCWSTR);
    if (auto setter = reinterpret_cast<Setter>(QLibrary::resolve(
            QStringLiteral("shell32"), "SetCurrentProcessExplicitAppUserModelID")))
        setter(L"Morvalden.ZelvoGastro-Kalkulation");
#endif
}

} // namespace

bool lade_deutsche_qt_texte() {
    static QTranslator qt_deutsch;
    if (!qt_deutsch.load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    return QCoreApplication::installTranslator(&qt_deutsch);
}

int main(int argc, char* argv[]) {
    if (const std::optional<int> status = kommandozeile_ausfuehren(argc, argv))
        return *status;

    setze_taskleisten_identitaet();

    QApplication app(argc, argv);
    lade_deutsche_qt_texte();
    kurzinfos_als_reiner_text(app);
    // The one setting kept: the folder of the last invoice (QSettings).
    QCoreApplication::setOrganizationName(QStringLiteral("Morvalden"));
    QCoreApplication::setApplicationName(QStringLiteral("Zelvo"));
    QGuiApplication::setDesktopFileName(QStringLiteral(ZELVO_DESKTOP_ID));
    const QIcon icon(ressourcenpfad(QStringLiteral("assets/zelvo.ico")));
    QApplication::setWindowIcon(icon);
    app.setStyleSheet(STYLE());
    QApplication::setFont(QFont(QStringLiteral("Segoe UI"), 10));

    // Before the file is opened: a second copy would write back what it read long ago over
    // the first one's changes.
    const Startsperre sperre;
    if (!sperre.hindernis().isEmpty()) {
        zeige_meldung(nullptr, QMessageBox::Critical, QStringLiteral("Zelvo"), sperre.hindernis());
        return 1;
    }
    Einzelstart einzelstart(einzelstart_name(DB_PATH));
    if (sperre.laeuft_bereits()) {
        // The running window comes to the front; only where it cannot be asked is it said.
        if (einzelstart.wecke_den_laufenden())
            return 0;
        zeige_meldung(nullptr, QMessageBox::Information, QStringLiteral("Zelvo"),
                      QStringLiteral("Zelvo läuft bereits."));
        return 1;
    }

    std::optional<Datenbankverbindung> verbindung;
    while (!verbindung) {
        try {
            verbindung.emplace();
        } catch (const std::exception& fehler) {
            // Nothing of the application can work without its file: say which and why, and
            // for a damaged one offer a backup in its place; otherwise end.
            if (!biete_wiederherstellung_an(DB_PATH, fehler))
                return 1;
        }
    }

    // Said now, not at the first edit that fails.
    if (ist_schreibgeschuetzt(verbindung->con()))
        zeige_meldung(nullptr, QMessageBox::Warning, QStringLiteral("Zelvo"),
                      QStringLiteral("Die Datenbank ist schreibgeschützt: Änderungen werden "
                                     "nicht gespeichert."));

    // A failing backup must not keep the kitchen from working; the window says so, and the
    // next start tries again.
    std::exception_ptr sicherungsfehler;
    try {
        sichere_taeglich(verbindung->con(), sicherungsordner(DB_PATH));
    } catch (const std::exception& fehler) {
        qWarning("Zelvo: Sicherung nicht geschrieben: %s", fehler.what());
        sicherungsfehler = std::current_exception();
    }
    try {
        // The folder of documents after a crash or a restore: see gleiche_archiv_ab.
        const Archivabgleich abgleich = gleiche_archiv_ab(verbindung->con());
        for (const QString& datei : abgleich.fehlend)
            qWarning("Zelvo: Beleg fehlt im Belegordner: %s", qPrintable(datei));
    } catch (const std::exception& fehler) {
        qWarning("Zelvo: Belegordner nicht abgeglichen: %s", fehler.what());
    }

    // Documents are read by this very program in a process of its own, which a hanging
    // or crashing document library cannot take the window with.
    setze_leseprogramm(programmdatei());
    raeume_lesereste_auf();

    MainWindow fenster(verbindung->con());
    fenster.setWindowIcon(icon);
    fenster.resize(1040, 680);
    if (sicherungsfehler) {
        try {
            std::rethrow_exception(sicherungsfehler);
        } catch (const std::exception& fehler) {
            zeige_sicherungsfehler(fenster, fehler);
        }
    }
    fenster.showNormal();
    einzelstart.lausche([&fenster] {
        fenster.showNormal();
        fenster.raise();
        fenster.activateWindow();
    });
    return app.exec();
}

} // namespace zelvo
