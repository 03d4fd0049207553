#pragma once

#include "serverziel.h"

#include <QDialog>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSettings;
class QSpinBox;

namespace zelvo {

class Datenbankverbindung;
class Verbindung;
struct Umzugsbilanz;

// The one setting of where the kitchen lives: "datenbank/server", the server's address as
// Serverziel::url() writes it, which holds no password; absent for the local file. An
// address that cannot be read (edited by hand) is none, with the reason in `fehler`.
std::optional<Serverziel> gespeicherter_server(const QSettings& einstellungen,
                                               QString* fehler = nullptr);
void speichere_server(QSettings& einstellungen, const std::optional<Serverziel>& server);

// What a run opens: the local file, or the kitchen on a server.
struct Datenbankwahl {
    std::optional<Serverziel> server;
    // Written into the address given on the command line: used for this run, never saved.
    QString passwort;
    // Why the address given or saved cannot be used; the start says it and ends.
    QString fehler;
};

// "--datenbank ADRESSE" among the arguments chooses for this run, over the saved choice,
// which it leaves as it is; without it the saved choice holds.
Datenbankwahl waehle_datenbank(const QStringList& argumente, const QSettings& einstellungen);

// The server this run works on, with the password it was given for this run (empty where
// ~/.pgpass or PGPASSWORD gave it), for whatever else must reach it (pg_dump).
struct Serverzugang {
    Serverziel ziel;
    QString passwort;
};

// Asks for the server's password, saying why (the server's answer to the last try);
// nothing when the user gives none.
using Passwortfrage =
    std::function<std::optional<QString>(const Serverziel& ziel, const QString& grund)>;

// Opens the kitchen on the server, asking for the password for as long as the server wants
// one it was not given or refuses the one given, and the user answers. `passwort` is the one
// tried first, and afterwards the one that worked, kept by the caller for this run only
// (pg_dump needs it too). Throws the last failure otherwise: the server cannot be reached,
// or wants a password the user did not give.
std::unique_ptr<Datenbankverbindung> melde_an(const Serverziel& ziel, QString& passwort,
                                              const Passwortfrage& frage);

// The password field of a start or a check: a small dialog, the typed text hidden.
std::optional<QString> frage_passwort(QWidget* eltern, const Serverziel& ziel,
                                      const QString& grund);

// What a move copied, for the user: "5 Zutaten, 1 Gerichte und Grundrezepte, …".
QString umzugsbericht(const Umzugsbilanz& bilanz);

// Why the kitchen on the server cannot be opened, with the server's own answer: "Der
// Datenbankserver … ist nicht erreichbar.\n\nDer Server antwortet: …".
QString server_nicht_offen(const Serverziel& ziel, const std::exception& fehler);

// At a start on a server that cannot be reached or opened (or that wants a password the
// user did not give): says so with the server's own reason and offers the local file.
// QMessageBox::Open to open the local file instead, anything else to end.
QMessageBox::StandardButton frage_bei_unerreichbarem_server(const Serverziel& ziel,
                                                            const std::exception& fehler);

// The values of the dialog's fields, as typed: read by the rule of every address.
struct Datenbankangaben {
    bool server = false;
    QString host;
    int port = 5432;
    QString datenbank;
    QString benutzer;
    QString tls = QString::fromLatin1(TLS_MODI[0]);

    static Datenbankangaben aus(const std::optional<Serverziel>& server);
    // The server the fields name; none with a German reason in `fehler` where they name
    // none (and for the local file, without a reason).
    std::optional<Serverziel> serverziel(QString* fehler = nullptr) const;
    friend bool operator==(const Datenbankangaben&, const Datenbankangaben&) = default;
};

// "Datenbank…": the local file or a server, checked on request, saved for the next start.
// The kitchen of the local file can be moved into a server's empty database from here.
// No password is saved: the field holds it for this dialog only.
class DatenbankDialog final : public QDialog {
    Q_OBJECT

public:
    // The fields show the saved choice, which a start that fell back to the file does not
    // share. `laufend`: what this run uses, so that saving another choice offers a restart.
    // `datei`: the connection to the local file where this run has it open, else none (it is
    // opened for a move); `dateipfad` the file's path.
    DatenbankDialog(std::optional<Serverziel> laufend, Verbindung* datei, QString dateipfad,
                    QWidget* eltern = nullptr);
    ~DatenbankDialog() override;

    const Datenbankangaben& angaben() const { return werte; }
    // Fills the fields from `neu`.
    void zeige(const Datenbankangaben& neu);
    // What the last check, move or refused save said, as the dialog shows it.
    QString meldung() const;
    // The user saved another choice and asked to start again now.
    bool neustart_gewuenscht() const { return neustart; }
    // Where the server wants a password the field does not hold: frage_passwort.
    Passwortfrage passwortfrage;

    QRadioButton* datei_knopf = nullptr;
    QRadioButton* server_knopf = nullptr;
    QLineEdit* host_feld = nullptr;
    QSpinBox* port_feld = nullptr;
    QLineEdit* datenbank_feld = nullptr;
    QLineEdit* benutzer_feld = nullptr;
    QComboBox* tls_feld = nullptr;
    QLineEdit* passwort_feld = nullptr;
    QPushButton* pruefen_knopf = nullptr;
    QPushButton* uebertragen_knopf = nullptr;
    QPushButton* speichern_knopf = nullptr;

public slots:
    // "Verbindung prüfen": connects and says what the server answered and holds.
    void pruefen();
    // "Küche auf den Server übertragen".
    void uebertragen();
    // "Speichern": the choice for the next start, after which a restart is offered.
    void speichern();

private:
    void zeige_freigaben();
    void sage(const QString& text, bool fehler);
    // The password typed, else the one of the last successful connection of this dialog.
    QString passwort() const;

    Datenbankangaben werte;
    std::optional<Serverziel> laufend;
    Verbindung* datei;
    QString dateipfad;
    QLabel* meldezeile = nullptr;
    QString gemerktes_passwort;
    bool neustart = false;
};

} // namespace zelvo
