#include "main.h"

#include "archiv.h"
#include "datenbank_dialog.h"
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
#include <QProcess>
#include <QSettings>
#include <QTranslator>
#include <exception>
#include <memory>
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

namespace {

// The window's run on the database chosen; true in `neu_starten` when the user saved another
// choice and asked for it now.
int zeige_fenster(const QIcon& icon, bool& neu_starten) {
    Datenbankwahl wahl = waehle_datenbank(QCoreApplication::arguments(), QSettings());
    if (!wahl.fehler.isEmpty()) {
        zeige_meldung(nullptr, QMessageBox::Critical, QStringLiteral("Zelvo"), wahl.fehler);
        return 1;
    }

    std::unique_ptr<Datenbankverbindung> verbindung;
    if (wahl.server) {
        try {
            verbindung = melde_an(*wahl.server, wahl.passwort,
                                  [](const Serverziel& ziel, const QString& grund) {
                                      return frage_passwort(nullptr, ziel, grund);
                                  });
        } catch (const std::exception& fehler) {
            // Never the file without a word: its kitchen is not the one on the server.
            if (frage_bei_unerreichbarem_server(*wahl.server, fehler) != QMessageBox::Open)
                return 1;
            wahl = {};
        }
    }

    // Only a file can be written over by a second copy of the program; a server keeps its
    // writers apart itself, and many windows work on it at once.
    std::optional<Startsperre> sperre;
    std::optional<Einzelstart> einzelstart;
    if (!wahl.server) {
        // Before the file is opened: a second copy would write back what it read long ago
        // over the first one's changes.
        sperre.emplace();
        if (!sperre->hindernis().isEmpty()) {
            zeige_meldung(nullptr, QMessageBox::Critical, QStringLiteral("Zelvo"),
                          sperre->hindernis());
            return 1;
        }
        einzelstart.emplace(einzelstart_name(DB_PATH));
        if (sperre->laeuft_bereits()) {
            // The running window comes to the front; only where it cannot be asked is it said.
            if (einzelstart->wecke_den_laufenden())
                return 0;
            zeige_meldung(nullptr, QMessageBox::Information, QStringLiteral("Zelvo"),
                          QStringLiteral("Zelvo läuft bereits."));
            return 1;
        }
        while (!verbindung) {
            try {
                verbindung = std::make_unique<Datenbankverbindung>();
            } catch (const std::exception& fehler) {
                // Nothing of the application can work without its file: say which and why,
                // and for a damaged one offer a backup in its place; otherwise end.
                if (!biete_wiederherstellung_an(DB_PATH, fehler))
                    return 1;
            }
        }
    }

    // Said now, not at the first edit that fails.
    if (ist_schreibgeschuetzt(verbindung->con()))
        zeige_meldung(nullptr, QMessageBox::Warning, QStringLiteral("Zelvo"),
                      QStringLiteral("Die Datenbank ist schreibgeschützt: Änderungen werden "
                                     "nicht gespeichert."));

    // A failing backup must not keep the kitchen from working; the window says so, and the
    // next start tries again. A server's backups are its operator's (pg_dump).
    std::exception_ptr sicherungsfehler;
    if (!wahl.server) {
        try {
            sichere_taeglich(verbindung->con(), sicherungsordner(DB_PATH));
        } catch (const std::exception& fehler) {
            qWarning("Zelvo: Sicherung nicht geschrieben: %s", fehler.what());
            sicherungsfehler = std::current_exception();
        }
        // The folder of documents after a crash or a restore: see gleiche_archiv_ab. On a
        // server the records are every workstation's and the folder this one's, and a file
        // without a record here is no sign of a restore.
        try {
            const Archivabgleich abgleich = gleiche_archiv_ab(verbindung->con());
            for (const QString& datei : abgleich.fehlend)
                qWarning("Zelvo: Beleg fehlt im Belegordner: %s", qPrintable(datei));
        } catch (const std::exception& fehler) {
            qWarning("Zelvo: Belegordner nicht abgeglichen: %s", fehler.what());
        }
    }

    // Documents are read by this very program in a process of its own, which a hanging
    // or crashing document library cannot take the window with.
    setze_leseprogramm(programmdatei());
    raeume_lesereste_auf();

    std::optional<Serverzugang> zugang;
    if (wahl.server)
        zugang = Serverzugang{*wahl.server, wahl.passwort};
    MainWindow fenster(verbindung->con(), zugang);
    fenster.setWindowIcon(icon);
    fenster.resize(1040, 680);
    if (sicherungsfehler) {
        try {
            std::rethrow_exception(sicherungsfehler);
        } catch (const std::exception& fehler) {
            zeige_sicherungsfehler(fenster, fehler);
        }
    }
    QObject::connect(&fenster, &MainWindow::neustart_verlangt, &fenster, [&] {
        neu_starten = true;
        fenster.close();
    });
    fenster.showNormal();
    if (einzelstart)
        einzelstart->lausche([&fenster] {
            fenster.showNormal();
            fenster.raise();
            fenster.activateWindow();
        });
    return QApplication::exec();
}

} // namespace

int main(int argc, char* argv[]) {
    if (const std::optional<int> status = kommandozeile_ausfuehren(argc, argv))
        return *status;

    setze_taskleisten_identitaet();

    QApplication app(argc, argv);
    lade_deutsche_qt_texte();
    kurzinfos_als_reiner_text(app);
    // The settings kept: the folder of the last invoice, the page last shown, and where the
    // kitchen lives (QSettings).
    QCoreApplication::setOrganizationName(QStringLiteral("Morvalden"));
    QCoreApplication::setApplicationName(QStringLiteral("Zelvo"));
    QGuiApplication::setDesktopFileName(QStringLiteral(ZELVO_DESKTOP_ID));
    const QIcon icon(ressourcenpfad(QStringLiteral("assets/zelvo.ico")));
    QApplication::setWindowIcon(icon);
    app.setStyleSheet(STYLE());
    QApplication::setFont(QFont(QStringLiteral("Segoe UI"), 10));

    bool neu_starten = false;
    const int status = zeige_fenster(icon, neu_starten);
    // Once the file's lock is given up, or the new copy would find this one still running.
    if (neu_starten) {
        const QString programm = programmdatei();
        QProcess::startDetached(
            programm.isEmpty() ? QCoreApplication::applicationFilePath() : programm, {});
    }
    return status;
}

} // namespace zelvo
