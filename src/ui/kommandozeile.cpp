#include "kommandozeile.h"

#include "beleg_lesen.h"
#include "datenbank_dialog.h"
#include "db.h"
#include "gerichte_store.h"
#include "kuechentabellen.h"
#include "ocr.h"
#include "ocr_worker.h"
#include "pages/datenbankfehler.h"
#include "ressourcen.h"
#include "sicherung.h"
#include "umzug.h"
#include "zahlen.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QTextStream>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>

#ifdef Q_OS_LINUX
#include <csignal>
#include <cstdlib>
#include <sys/prctl.h>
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

// A reading started by the window ends with it: killed, the window cannot end its reader,
// which would otherwise read on, at full speed, for as long as the document takes.
void endet_mit_dem_fenster() {
#ifdef Q_OS_LINUX
    const char* fenster = std::getenv(LESEPROZESS_FENSTER);
    if (!fenster)
        return;
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The window may have gone before the line above; the reader then has a new parent.
    if (::getppid() != static_cast<pid_t>(std::atoll(fenster)))
        std::_Exit(1);
#endif
}

// The window gives a document LESEZEIT_MS; the command gives it as long, or as many seconds
// as "--zeitlimit" says, and then ends with the window's message: a document that makes a
// library loop must not keep a script waiting for ever.
void gib_auf_nach(const QString& pfad, int sekunden) {
    const QString meldung = QStringLiteral("%1 konnte nicht in %2 Sekunden gelesen werden und "
                                           "wurde aufgegeben.\n")
                                .arg(QFileInfo(pfad).fileName())
                                .arg(sekunden);
    std::thread([text = meldung.toUtf8(), sekunden] {
        std::this_thread::sleep_for(std::chrono::seconds(sekunden));
        std::fwrite(text.constData(), 1, std::size_t(text.size()), stderr);
        std::fflush(stderr);
        std::_Exit(1);
    }).detach();
}

int beleg_ausgeben(const QString& pfad, bool als_daten, int zeitlimit_s) {
    if (als_daten)
        endet_mit_dem_fenster();
    else
        gib_auf_nach(pfad, zeitlimit_s);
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
        // Tabs and line breaks inside a field would break the line's fields.
        const auto feld = [](QString text) {
            for (QChar& c : text)
                if (c == u'\t' || c == u'\n' || c == u'\r')
                    c = u' ';
            return text;
        };
        for (const Belegposition& p : ergebnis.positionen)
            aus << feld(p.name) << '\t' << p.einheit.value_or(QString()) << '\t'
                << (p.menge ? mengentext(*p.menge) : QString()) << '\t'
                << QString::fromStdString(dezimaltext(p.einzelpreis, 4)) << '\t'
                << feld(p.artikelnummer) << '\t' << feld(ergebnis.lieferant) << '\n';
        aus.flush();
        return 0;
    } catch (const std::exception& fehler) {
        if (als_daten) {
            aus << QString::fromUtf8(fehler_als_json(QString::fromUtf8(fehler.what())));
            aus.flush();
            return 1;
        }
        QTextStream err(stderr);
        err.setEncoding(QStringConverter::Utf8);
        err << QString::fromUtf8(fehler.what()) << '\n';
        return 1;
    }
}

QTextStream& fehlerausgabe() {
    static QTextStream err(stderr);
    err.setEncoding(QStringConverter::Utf8);
    return err;
}

// The program's own application object for a command, with the window's settings, where
// the saved choice of database is.
struct Befehlsanwendung {
    int argc = 1;
    char name[6] = "zelvo";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    Befehlsanwendung() {
        QCoreApplication::setOrganizationName(QStringLiteral("Morvalden"));
        QCoreApplication::setApplicationName(QStringLiteral("Zelvo"));
    }
};

// The server of a command, opened with the password that ~/.pgpass, PGPASSWORD or the
// address gives: a command asks nobody. None after its reason on standard error.
std::unique_ptr<Datenbankverbindung> oeffne_server(const Serverziel& ziel, QString passwort) {
    try {
        return melde_an(ziel, passwort, {});
    } catch (const std::exception& fehler) {
        fehlerausgabe() << server_nicht_offen(ziel, fehler) << '\n';
        if (braucht_passwort(fehler))
            fehlerausgabe() << QStringLiteral("Das Passwort kommt aus ~/.pgpass, PGPASSWORD oder "
                                              "der Adresse (postgresql://benutzer:passwort@…).")
                            << '\n';
        return nullptr;
    }
}

// Held while a command reads or writes the local file, as a window holds it: the lock that
// keeps a second copy off it. False, after its reason on standard error, when it is taken.
bool sperre_frei(const Startsperre& sperre) {
    if (!sperre.hindernis().isEmpty()) {
        fehlerausgabe() << sperre.hindernis() << '\n';
        return false;
    }
    if (sperre.laeuft_bereits()) {
        fehlerausgabe() << QStringLiteral("Zelvo läuft bereits.") << '\n';
        return false;
    }
    return true;
}

// Runs `arbeit` on the user's database as the window opens it: the saved choice or the one
// "--datenbank" gives; the file held against a second copy by the same lock and upgraded,
// with the window's messages on standard error.
template <typename Arbeit> int mit_datenbank(const QStringList& argumente, Arbeit&& arbeit) {
    const Befehlsanwendung anwendung;
    const Datenbankwahl wahl = waehle_datenbank(argumente, QSettings());
    if (!wahl.fehler.isEmpty()) {
        fehlerausgabe() << wahl.fehler << '\n';
        return 1;
    }
    std::optional<Startsperre> sperre;
    std::unique_ptr<Datenbankverbindung> verbindung;
    if (wahl.server) {
        verbindung = oeffne_server(*wahl.server, wahl.passwort);
        if (!verbindung)
            return 1;
    } else {
        sperre.emplace();
        if (!sperre_frei(*sperre))
            return 1;
        try {
            verbindung = std::make_unique<Datenbankverbindung>();
        } catch (const std::exception& fehler) {
            fehlerausgabe() << QStringLiteral("Die Datenbank %1 kann nicht geöffnet werden:\n\n%2")
                                   .arg(QDir::toNativeSeparators(DB_PATH),
                                        datenbankfehler_text(fehler))
                            << '\n';
            return 1;
        }
    }
    try {
        return arbeit(verbindung->con());
    } catch (const std::exception& fehler) {
        fehlerausgabe() << datenbankfehler_text(fehler) << '\n';
        return 1;
    }
}

// Copies the local file into a server's empty database, and prints what it copied.
int nach_postgresql(const QString& adresse) {
    const Befehlsanwendung anwendung;
    QString grund;
    QString passwort;
    const std::optional<Serverziel> ziel = lies_serveradresse(adresse, &grund, &passwort);
    if (!ziel) {
        fehlerausgabe() << grund << '\n';
        return 1;
    }
    // Nothing is to be written to the file while it moves, and nothing after it (it would
    // stay behind).
    const Startsperre sperre;
    if (!sperre_frei(sperre))
        return 1;
    if (!QFileInfo::exists(DB_PATH)) {
        fehlerausgabe() << QStringLiteral("Es gibt keine lokale Datei %1, die übertragen werden "
                                          "könnte.")
                               .arg(QDir::toNativeSeparators(DB_PATH))
                        << '\n';
        return 1;
    }
    try {
        // The file as it is: an empty one is not filled with the sample kitchen first.
        Verbindung datei = connect(DB_PATH);
        ensure_schema(datei);
        const std::unique_ptr<Datenbankverbindung> server = oeffne_server(*ziel, passwort);
        if (!server)
            return 1;
        const Umzugsbilanz bilanz = ziehe_um(datei, server->con());
        QTextStream aus(stdout);
        aus.setEncoding(QStringConverter::Utf8);
        aus << QStringLiteral("Übertragen nach %1: %2.").arg(ziel->anzeige(), umzugsbericht(bilanz))
            << '\n';
        return 0;
    } catch (const std::exception& fehler) {
        fehlerausgabe() << QStringLiteral("Nicht übertragen: %1").arg(datenbankfehler_text(fehler))
                        << '\n';
        return 1;
    }
}

int hilfe() {
    QTextStream aus(stdout);
    aus.setEncoding(QStringConverter::Utf8);
    const QString text = QStringLiteral(
        "Aufruf: zelvo [--datenbank ADRESSE]\n"
        "        zelvo --kalkulation [--datenbank ADRESSE]\n"
        "        zelvo --importiere DATEI… [--datenbank ADRESSE]\n"
        "        zelvo --nach-postgresql ADRESSE\n"
        "        zelvo --lies-beleg DATEI [--zeitlimit SEKUNDEN]\n"
        "        zelvo --selftest\n"
        "\n"
        "Ohne Befehl öffnet Zelvo sein Fenster, auf der lokalen Datei oder dem Server, den\n"
        "„Datenbank…“ gespeichert hat.\n"
        "\n"
        "  --datenbank ADRESSE        die Küche auf einem PostgreSQL-Server, für diesen Lauf\n"
        "                             statt der gespeicherten Wahl:\n"
        "                             postgresql://benutzer@server:5432/datenbank\n"
        "                             (TLS verify-full; anders mit ?sslmode=require usw.).\n"
        "                             Das Passwort kommt aus ~/.pgpass, PGPASSWORD oder der\n"
        "                             Adresse; das Fenster fragt danach. Gespeichert wird es nie.\n"
        "  --kalkulation              die Kalkulation jedes Gerichts als CSV auf die\n"
        "                             Standardausgabe\n"
        "  --importiere DATEI…        Zutaten.csv und/oder Rezepte.csv importieren, ganz oder\n"
        "                             gar nicht\n"
        "  --nach-postgresql ADRESSE  die lokale Datei in die leere Datenbank eines Servers\n"
        "                             übertragen, in einem Schritt, mit Zählung danach\n"
        "  --lies-beleg DATEI         eine Rechnung lesen und ihre Positionen ausgeben, eine je\n"
        "                             Zeile, durch Tabulatoren getrennt\n"
        "  --zeitlimit SEKUNDEN       so lange darf das Lesen dauern (Vorgabe %1)\n"
        "  --selftest                 zelvo_selftest.txt in den temporären Ordner schreiben\n"
        "  --help                     diese Hilfe\n");
    aus << text.arg(LESEZEIT_MS / 1000);
    return 0;
}

int kalkulation_ausgeben(const QStringList& argumente) {
    return mit_datenbank(argumente, [](Verbindung& con) {
        const QByteArray tabelle = kalkulation_csv(GerichteStore(con).rezepturen());
        QFile aus;
        if (!aus.open(stdout, QIODevice::WriteOnly) || aus.write(tabelle) != tabelle.size() ||
            !aus.flush())
            throw std::runtime_error("Die Tabelle ließ sich nicht ausgeben.");
        return 0;
    });
}

int importieren(const QStringList& argumente, const QStringList& pfade) {
    return mit_datenbank(argumente, [&](Verbindung& con) {
        QList<Tabellendatei> dateien;
        for (const QString& pfad : pfade) {
            QFile datei(pfad);
            if (!datei.open(QIODevice::ReadOnly)) {
                fehlerausgabe() << QStringLiteral("%1 lässt sich nicht lesen: %2")
                                       .arg(QDir::toNativeSeparators(pfad), datei.errorString())
                                << '\n';
                return 1;
            }
            dateien.append({QFileInfo(pfad).fileName(), datei.readAll()});
        }
        const Kuechenimport import(GerichteStore(con).rezepturen(), dateien);
        if (!import.gueltig()) {
            fehlerausgabe() << import.fehlertext() << '\n'
                            << QStringLiteral("Nichts wurde importiert.") << '\n';
            return 1;
        }
        // What the kitchen held before, should the import not be what was meant; a server's
        // backups are its operator's.
        if (con.art() == Datenbankart::Datei) {
            try {
                sichere_taeglich(con, sicherungsordner(DB_PATH));
            } catch (const std::exception& fehler) {
                qWarning("Zelvo: Sicherung nicht geschrieben: %s", fehler.what());
            }
        }
        import.ausfuehren(con);
        QTextStream aus(stdout);
        aus.setEncoding(QStringConverter::Utf8);
        aus << import.zusammenfassung().text() << '\n';
        return 0;
    });
}

bool ist_lesebefehl(const char* argument) {
    return std::strcmp(argument, "--lies-beleg") == 0 ||
           std::strcmp(argument, "--lies-beleg-json") == 0;
}

} // namespace

std::optional<int> kommandozeile_ausfuehren(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return hilfe();
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--selftest") == 0)
            return selbsttest();
    for (int i = 1; i + 1 < argc; ++i)
        if (ist_lesebefehl(argv[i])) {
            lies_mit_einem_thread(argv);
            break;
        }
    int zeitlimit_s = LESEZEIT_MS / 1000;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--zeitlimit") == 0) {
            const int sekunden = std::atoi(argv[i + 1]);
            if (sekunden <= 0) {
                fehlerausgabe() << QStringLiteral("--zeitlimit braucht eine Zahl von Sekunden "
                                                  "über 0.")
                                << '\n';
                return 1;
            }
            zeitlimit_s = sekunden;
        }
    for (int i = 1; i + 1 < argc; ++i)
        if (ist_lesebefehl(argv[i]))
            return beleg_ausgeben(QString::fromLocal8Bit(argv[i + 1]),
                                  std::strcmp(argv[i], "--lies-beleg-json") == 0, zeitlimit_s);
    QStringList argumente;
    for (int i = 1; i < argc; ++i)
        argumente << QString::fromLocal8Bit(argv[i]);
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--nach-postgresql") == 0) {
            if (i + 1 >= argc) {
                fehlerausgabe() << QStringLiteral("--nach-postgresql braucht die Adresse des "
                                                  "Servers: postgresql://benutzer@server:5432/"
                                                  "datenbank.")
                                << '\n';
                return 1;
            }
            return nach_postgresql(QString::fromLocal8Bit(argv[i + 1]));
        }
        if (std::strcmp(argv[i], "--kalkulation") == 0)
            return kalkulation_ausgeben(argumente);
        if (std::strcmp(argv[i], "--importiere") == 0) {
            QStringList pfade;
            for (int k = i + 1; k < argc && std::strncmp(argv[k], "--", 2) != 0; ++k)
                pfade << QString::fromLocal8Bit(argv[k]);
            if (pfade.isEmpty()) {
                fehlerausgabe() << QStringLiteral("--importiere braucht eine oder zwei Dateien: "
                                                  "Zutaten.csv und/oder Rezepte.csv.")
                                << '\n';
                return 1;
            }
            return importieren(argumente, pfade);
        }
    }
    return std::nullopt;
}

} // namespace zelvo
