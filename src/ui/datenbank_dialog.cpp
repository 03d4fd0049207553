/*
 * Keeps the choice between the local file and a PostgreSQL server, opens the server with a
 * password loop, and offers the dialog that checks, moves and saves. The dialog's fields write
 * through signals into one value struct; checking, moving and saving each turn that struct into a
 * server target first and stop with a message when it names none. A password that worked is
 * remembered in the dialog, so a move after a check does not ask again. Saving alone changes the
 * stored setting, and it takes effect at the next start.
 */
#include "datenbank_dialog.h"

#include "db.h"
#include "gerichte_store.h"
#include "pages/datenbankfehler.h"
#include "umzug.h"
#include "zutaten_store.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>
#include <iterator>

namespace zelvo {

namespace {

// Reading, saving and removing the choice share this key, so a changed value would leave choices
// already saved unread.
const QString SCHLUESSEL = QStringLiteral("datenbank/server");

// Shown only inside the message about a missing address; it is never used as a default.
const QString BEISPIEL = QStringLiteral("postgresql://benutzer@server:5432/datenbank");

} // namespace

// Two cases return no server: nothing saved, which leaves `fehler` untouched and means the local
// file, and an unreadable address, which fills `fehler`. A caller that must tell them apart has to
// pass `fehler` and look at it.
std::optional<Serverziel> gespeicherter_server(const QSettings& einstellungen, QString* fehler) {
    const QString adresse = einstellungen.value(SCHLUESSEL).toString();
    if (adresse.isEmpty())
        return std::nullopt;
    QString grund;
    std::optional<Serverziel> ziel = lies_serveradresse(adresse, &grund);
    if (!ziel && fehler)
        *fehler =
            QStringLiteral("Die gespeicherte Serveradresse lässt sich nicht lesen: %1").arg(grund);
    return ziel;
}

// Choosing the local file removes the key instead of storing a marker, because the reader takes an
// absent value as the local file.
void speichere_server(QSettings& einstellungen, const std::optional<Serverziel>& server) {
    if (server)
        einstellungen.setValue(SCHLUESSEL, server->url());
    else
        einstellungen.remove(SCHLUESSEL);
}

// The result has three readings: `server` set, `fehler` set, or both empty for the local file.
// Settings are only read here, so an address on the command line cannot replace the saved one.
Datenbankwahl waehle_datenbank(const QStringList& argumente, const QSettings& einstellungen) {
    Datenbankwahl wahl;
    const qsizetype stelle = argumente.indexOf(QStringLiteral("--datenbank"));
    if (stelle < 0) {
        wahl.server = gespeicherter_server(einstellungen, &wahl.fehler);
        return wahl;
    }
    // The size is tested first, so the next argument is only looked at when it exists. With the
    // arguments "zelvo --datenbank --x" the option is at 1 and argument 2 begins with a dash, so
    // it counts as another option and the address as missing.
    if (stelle + 1 >= argumente.size() || argumente[stelle + 1].startsWith(u'-')) {
        wahl.fehler = QStringLiteral("--datenbank braucht eine Serveradresse: %1.").arg(BEISPIEL);
        return wahl;
    }
    // The password goes to its own field because the target itself does not carry one; melde_an
    // takes it separately.
    wahl.server = lies_serveradresse(argumente[stelle + 1], &wahl.fehler, &wahl.passwort);
    return wahl;
}

// Each pass builds a new connection, and returning it is the only way out besides an exception. An
// empty `frage` means a single try without asking.
std::unique_ptr<Datenbankverbindung> melde_an(const Serverziel& ziel, QString& passwort,
                                              const Passwortfrage& frage) {
    for (;;) {
        try {
            return std::make_unique<Datenbankverbindung>(ziel, passwort);
        } catch (const std::exception& fehler) {
            // Only a missing or refused password is worth another try; an unreachable server would
            // fail the same way whatever is typed. The bare throw passes on the original exception
            // with its type, which callers need to tell the kinds of failure apart.
            if (!braucht_passwort(fehler) || !frage)
                throw;
            const std::optional<QString> neu = frage(ziel, QString::fromUtf8(fehler.what()));
            if (!neu)
                throw;
            // Written to the caller's variable, so after success it holds the password that
            // worked. If the user gives up after a refused try, it still holds the refused one, so
            // callers should keep it only after a normal return.
            passwort = *neu;
        }
    }
}

// Cancelling gives no value, while confirming an empty field gives an empty text. melde_an ends on
// the first and tries again with the second.
std::optional<QString> frage_passwort(QWidget* eltern, const Serverziel& ziel,
                                      const QString& grund) {
    QInputDialog dialog(eltern);
    dialog.setWindowTitle(QStringLiteral("Passwort für den Datenbankserver"));
    dialog.setLabelText(
        QStringLiteral("Der Server %1 verlangt ein Passwort.\n\nEr antwortet: %2\n\n"
                       "Das Passwort gilt nur, solange Zelvo läuft; es wird nicht gespeichert.")
            .arg(ziel.anzeige(), grund.simplified()));
    dialog.setTextEchoMode(QLineEdit::Password);
    dialog.setOkButtonText(QStringLiteral("Anmelden"));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

// Lists the tables in the order of the balance, with their row counts. For "zutat" with 5 and
// "gericht" with 1 it gives "5 Zutaten, 1 Gerichte und Grundrezepte"; a balance without tables
// gives an empty text.
QString umzugsbericht(const Umzugsbilanz& bilanz) {
    // The kitchen's tables in the user's words; one added to the move shows by its name.
    static const std::pair<const char*, const char*> NAMEN[] = {
        {"zutat", "Zutaten"},
        {"gericht", "Gerichte und Grundrezepte"},
        {"rezeptzeile", "Rezeptzeilen"},
        {"rezeptzeile_grundrezept", "Rezeptzeilen mit Grundrezept"},
        {"preis_historie", "Preiseinträge"},
        {"zuordnung", "Zuordnungen"},
        {"archivbeleg", "Belege"},
        {"beleguebernahme", "Übernahmen"},
        {"belegposition", "Belegpositionen"},
        {"belegpreis", "übernommene Preise"},
        {"lieferant_kennung", "Lieferantenkennungen"},
    };
    QStringList teile;
    for (const auto& [tabelle, zeilen] : bilanz.tabellen) {
        // The internal name is the fallback and is replaced only when the list has an entry for
        // it, so a table missing there still appears in the report.
        QString name = tabelle;
        for (const auto& [intern, deutsch] : NAMEN)
            if (tabelle == QLatin1String(intern))
                name = QString::fromUtf8(deutsch);
        teile << QStringLiteral("%1 %2").arg(zeilen).arg(name);
    }
    return teile.join(QStringLiteral(", "));
}

// The password case is tested before the kind of failure, so a refused login gets its own sentence
// instead of the general one at the end.
QString server_nicht_offen(const Serverziel& ziel, const std::exception& fehler) {
    QString was;
    if (braucht_passwort(fehler))
        was = QStringLiteral("Der Datenbankserver %1 nimmt die Anmeldung nicht an: das Passwort "
                             "fehlt oder stimmt nicht.");
    else if (fehlerart(fehler) == Datenbankfehlerart::NichtErreichbar)
        was = QStringLiteral("Der Datenbankserver %1 ist nicht erreichbar.");
    else
        was = QStringLiteral("Die Datenbank %1 auf dem Server lässt sich nicht öffnen.");
    // libpq breaks its answers into lines of its own, indented by tabs.
    return QStringLiteral("%1\n\nDer Server antwortet: %2")
        .arg(was.arg(ziel.anzeige()), QString::fromUtf8(fehler.what()).simplified());
}

// Returns Open or Close, whatever the buttons are labelled: new texts do not change what a
// standard button returns.
QMessageBox::StandardButton frage_bei_unerreichbarem_server(const Serverziel& ziel,
                                                            const std::exception& fehler) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Zelvo"),
                    QStringLiteral("%1\n\nZelvo kann stattdessen die lokale Datei auf diesem "
                                   "Rechner öffnen; sie hält nicht, was auf dem Server steht.")
                        .arg(server_nicht_offen(ziel, fehler)),
                    QMessageBox::Open | QMessageBox::Close);
    // The text contains the server's own answer, which must appear literally; with automatic
    // detection, something in it that looks like markup could be rendered.
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Open)->setText(QStringLiteral("Lokale Datei öffnen"));
    box.button(QMessageBox::Close)->setText(QStringLiteral("Beenden"));
    // Pressing Enter without reading ends the program instead of opening a file that lacks the
    // server's data.
    box.setDefaultButton(QMessageBox::Close);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

// Without a server the defaults stay, so the fields start with port 5432 and the first TLS mode
// should the user switch to a server later.
Datenbankangaben Datenbankangaben::aus(const std::optional<Serverziel>& server) {
    Datenbankangaben angaben;
    if (!server)
        return angaben;
    angaben.server = true;
    angaben.host = server->host;
    angaben.port = server->port;
    angaben.datenbank = server->datenbank;
    angaben.benutzer = server->benutzer;
    angaben.tls = server->tls;
    return angaben;
}

// Returns what lies_serveradresse makes of the assembled address, not the struct filled here.
// Outer spaces are dropped, so " db.example.org " passes, while "db server" is refused for the
// space inside. An empty name passes the loop and is left to lies_serveradresse to judge.
std::optional<Serverziel> Datenbankangaben::serverziel(QString* fehler) const {
    if (!server)
        return std::nullopt;
    const QString name = host.trimmed();
    // What would end the server's part of an address, or is no name at all.
    for (const QChar c : name)
        if (c.isSpace() || c == u'/' || c == u'@' || c == u'?' || c == u'#') {
            if (fehler)
                *fehler = QStringLiteral("„%1“ ist kein Servername.").arg(name);
            return std::nullopt;
        }
    // The fields are read as the same address would be, so that one rule judges both.
    Serverziel ziel;
    ziel.host = name;
    ziel.port = port;
    ziel.datenbank = datenbank.trimmed();
    ziel.benutzer = benutzer.trimmed();
    ziel.tls = tls;
    return lies_serveradresse(ziel.url(), fehler);
}

// The fields start from the saved choice, not from `laufend`; a saved address that cannot be read
// shows as the local file. `datei` is borrowed and must outlive the dialog.
DatenbankDialog::DatenbankDialog(std::optional<Serverziel> laufend, Verbindung* datei,
                                 QString dateipfad, QWidget* eltern)
    : QDialog(eltern)
    , passwortfrage([this](const Serverziel& ziel, const QString& grund) {
        return frage_passwort(this, ziel, grund);
    })
    , werte(Datenbankangaben::aus(gespeicherter_server(QSettings())))
    , laufend(std::move(laufend))
    , datei(datei)
    , dateipfad(std::move(dateipfad)) {
    setWindowTitle(QStringLiteral("Datenbank"));
    // Room below the fields for what a check or a move says, a few lines of the server's.
    resize(560, 480);
    auto* layout = new QVBoxLayout(this);

    datei_knopf = new QRadioButton(QStringLiteral("Lokale Datei"), this);
    // The parameter `dateipfad` was moved from in the initializer list, so the member must be
    // named with `this->` here and below; the plain name would mean the emptied parameter.
    datei_knopf->setToolTip(QDir::toNativeSeparators(this->dateipfad));
    auto* datei_zeile = new QLabel(QStringLiteral("%1 – nur auf diesem Rechner")
                                       .arg(QDir::toNativeSeparators(this->dateipfad)),
                                   this);
    datei_zeile->setTextFormat(Qt::PlainText);
    datei_zeile->setContentsMargins(22, 0, 0, 6);
    server_knopf = new QRadioButton(QStringLiteral("Server (PostgreSQL), für mehrere "
                                                   "Arbeitsplätze und Standorte"),
                                    this);
    layout->addWidget(datei_knopf);
    layout->addWidget(datei_zeile);
    layout->addWidget(server_knopf);

    auto* formular = new QFormLayout();
    formular->setContentsMargins(22, 0, 0, 0);
    host_feld = new QLineEdit(this);
    host_feld->setPlaceholderText(QStringLiteral("db.example.org"));
    port_feld = new QSpinBox(this);
    port_feld->setRange(1, 65535);
    port_feld->setGroupSeparatorShown(false);
    datenbank_feld = new QLineEdit(this);
    datenbank_feld->setPlaceholderText(QStringLiteral("kueche"));
    benutzer_feld = new QLineEdit(this);
    benutzer_feld->setPlaceholderText(QStringLiteral("koch"));
    tls_feld = new QComboBox(this);
    // Each mode is stored as the item's data as well as its text; the lookup in zeige and the
    // change handler both work on the data.
    for (const char* modus : TLS_MODI)
        tls_feld->addItem(QString::fromLatin1(modus), QString::fromLatin1(modus));
    tls_feld->setToolTip(QStringLiteral("verify-full prüft das Zertifikat des Servers und seinen "
                                        "Namen; die schwächeren Modi nur, wo der Server keines "
                                        "hat, das sich prüfen lässt."));
    passwort_feld = new QLineEdit(this);
    passwort_feld->setEchoMode(QLineEdit::Password);
    passwort_feld->setPlaceholderText(QStringLiteral("aus ~/.pgpass oder PGPASSWORD"));
    passwort_feld->setToolTip(QStringLiteral("Nur für „Verbindung prüfen“ und das Übertragen; "
                                             "Zelvo speichert kein Passwort. Beim Start kommt es "
                                             "aus ~/.pgpass oder PGPASSWORD oder wird erfragt."));
    formular->addRow(QStringLiteral("Server:"), host_feld);
    formular->addRow(QStringLiteral("Port:"), port_feld);
    formular->addRow(QStringLiteral("Datenbank:"), datenbank_feld);
    formular->addRow(QStringLiteral("Benutzer:"), benutzer_feld);
    formular->addRow(QStringLiteral("TLS:"), tls_feld);
    formular->addRow(QStringLiteral("Passwort:"), passwort_feld);
    layout->addLayout(formular);

    auto* serverknoepfe = new QHBoxLayout();
    serverknoepfe->setContentsMargins(22, 0, 0, 0);
    pruefen_knopf = new QPushButton(QStringLiteral("Verbindung prüfen"), this);
    uebertragen_knopf = new QPushButton(QStringLiteral("Küche auf den Server übertragen"), this);
    uebertragen_knopf->setToolTip(
        QStringLiteral("Kopiert die lokale Datei in die leere Datenbank des Servers"));
    serverknoepfe->addWidget(pruefen_knopf);
    serverknoepfe->addWidget(uebertragen_knopf);
    serverknoepfe->addStretch(1);
    layout->addLayout(serverknoepfe);

    meldezeile = new QLabel(this);
    meldezeile->setObjectName(QStringLiteral("datenbankmeldung"));
    // Messages quote the server, so they are shown literally, and the text can be selected to copy
    // it into a question to an administrator.
    meldezeile->setTextFormat(Qt::PlainText);
    meldezeile->setWordWrap(true);
    meldezeile->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(meldezeile);
    layout->addStretch(1);

    auto* hinweis =
        new QLabel(QStringLiteral("Die Wahl gilt ab dem nächsten Start von Zelvo."), this);
    hinweis->setTextFormat(Qt::PlainText);
    layout->addWidget(hinweis);

    auto* knoepfe = new QDialogButtonBox(this);
    speichern_knopf = knoepfe->addButton(QStringLiteral("Speichern"), QDialogButtonBox::AcceptRole);
    speichern_knopf->setObjectName(QStringLiteral("primary"));
    knoepfe->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    layout->addWidget(knoepfe);

    // Runs before the signals are connected, so filling the fields triggers no handler; `werte` is
    // set directly instead.
    zeige(werte);

    // Each field writes its value into `werte` as it changes; nothing is read back later.
    connect(server_knopf, &QRadioButton::toggled, this, [this](bool an) {
        werte.server = an;
        zeige_freigaben();
    });
    connect(host_feld, &QLineEdit::textChanged, this, [this](const QString& t) { werte.host = t; });
    connect(port_feld, &QSpinBox::valueChanged, this, [this](int p) { werte.port = p; });
    connect(datenbank_feld, &QLineEdit::textChanged, this,
            [this](const QString& t) { werte.datenbank = t; });
    connect(benutzer_feld, &QLineEdit::textChanged, this,
            [this](const QString& t) { werte.benutzer = t; });
    connect(tls_feld, &QComboBox::currentIndexChanged, this,
            [this] { werte.tls = tls_feld->currentData().toString(); });
    connect(pruefen_knopf, &QPushButton::clicked, this, &DatenbankDialog::pruefen);
    connect(uebertragen_knopf, &QPushButton::clicked, this, &DatenbankDialog::uebertragen);
    // The click is connected rather than the box's accepted signal, because a save may be refused:
    // the dialog closes only when speichern itself calls accept.
    connect(speichern_knopf, &QPushButton::clicked, this, &DatenbankDialog::speichern);
    connect(knoepfe, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

DatenbankDialog::~DatenbankDialog() = default;

void DatenbankDialog::zeige(const Datenbankangaben& neu) {
    // Copied first because `neu` may refer to `werte` itself, as in the constructor, and once
    // connected the setters below write into `werte` through their signals.
    const Datenbankangaben angaben = neu;
    (angaben.server ? server_knopf : datei_knopf)->setChecked(true);
    host_feld->setText(angaben.host);
    port_feld->setValue(angaben.port);
    datenbank_feld->setText(angaben.datenbank);
    benutzer_feld->setText(angaben.benutzer);
    // findData gives -1 for a mode that is not in the list; max turns that into 0, so the first
    // mode is shown rather than an empty box.
    tls_feld->setCurrentIndex(std::max(0, tls_feld->findData(angaben.tls)));
    werte = angaben;
    // Needed besides the toggled handler, which does not fire when the button already had this
    // state or is not connected yet.
    zeige_freigaben();
}

QString DatenbankDialog::meldung() const {
    return meldezeile->text();
}

// Only enabling changes; the typed values stay in the fields and in `werte`, so switching to the
// local file and back loses nothing.
void DatenbankDialog::zeige_freigaben() {
    for (QWidget* feld :
         std::initializer_list<QWidget*>{host_feld, port_feld, datenbank_feld, benutzer_feld,
                                         tls_feld, passwort_feld, pruefen_knopf, uebertragen_knopf})
        feld->setEnabled(werte.server);
}

// Replaces the previous message; the empty style sheet takes back the red of an earlier error.
void DatenbankDialog::sage(const QString& text, bool fehler) {
    meldezeile->setStyleSheet(fehler ? QStringLiteral("color: #b3261e;") : QString());
    meldezeile->setText(text);
}

// A typed password wins over the remembered one. Both may be empty, and then the first try goes
// out without one, leaving it to ~/.pgpass or PGPASSWORD.
QString DatenbankDialog::passwort() const {
    const QString getippt = passwort_feld->text();
    return getippt.isEmpty() ? gemerktes_passwort : getippt;
}

// Connects with the values as typed, whether saved or not, and drops the connection on return. It
// runs on the interface thread, so the window does not react until the server answers.
void DatenbankDialog::pruefen() {
    QString grund;
    const std::optional<Serverziel> ziel = werte.serverziel(&grund);
    if (!ziel) {
        sage(grund, true);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto zurueck = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    try {
        QString kennwort = passwort();
        const std::unique_ptr<Datenbankverbindung> server =
            melde_an(*ziel, kennwort, passwortfrage);
        // Reached only after a successful login, and `kennwort` may by now be one typed in the
        // prompt; remembering it spares the question at the next check or move.
        gemerktes_passwort = kennwort;
        const std::size_t zutaten = ZutatenStore(server->con()).alle().size();
        const std::size_t rezepte = GerichteStore(server->con()).alle().size();
        // Override cursors are stacked, so each set needs exactly one restore. The guard is
        // dismissed because the restore happens here; when something above throws, the guard does
        // it on return.
        zurueck.dismiss();
        QApplication::restoreOverrideCursor();
        // Both counts must be zero: a server with 12 ingredients and no dishes gets the sentence
        // with the counts.
        if (zutaten == 0 && rezepte == 0)
            sage(QStringLiteral("Verbunden mit %1. Die Datenbank dort ist leer: die Küche kann "
                                "übertragen werden.")
                     .arg(ziel->anzeige()),
                 false);
        else
            sage(QStringLiteral("Verbunden mit %1. Dort stehen %2 Zutaten und %3 Gerichte und "
                                "Grundrezepte.")
                     .arg(ziel->anzeige())
                     .arg(zutaten)
                     .arg(rezepte),
                 false);
    } catch (const std::exception& fehler) {
        sage(server_nicht_offen(*ziel, fehler), true);
    }
}

// Works in the order target, source, consent, login, copy, so the user is not asked about a move
// that cannot start. The saved choice stays as it is; the success message therefore points to
// "Speichern".
void DatenbankDialog::uebertragen() {
    QString grund;
    const std::optional<Serverziel> ziel = werte.serverziel(&grund);
    if (!ziel) {
        sage(grund, true);
        return;
    }
    // A connection that is already open counts as a source by itself; the path is only checked
    // when the file would have to be opened here.
    if (!datei && !QFileInfo::exists(dateipfad)) {
        sage(QStringLiteral("Es gibt keine lokale Datei %1, die übertragen werden könnte.")
                 .arg(QDir::toNativeSeparators(dateipfad)),
             true);
        return;
    }
    const auto antwort = zeige_meldung(
        this, QMessageBox::Question, QStringLiteral("Küche übertragen"),
        QStringLiteral("Die Küche aus %1 in die Datenbank %2 übertragen?\n\nDie Datenbank auf "
                       "dem Server muss leer sein. Die lokale Datei bleibt, wie sie ist.")
            .arg(QDir::toNativeSeparators(dateipfad), ziel->anzeige()),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (antwort != QMessageBox::Yes)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto zurueck = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    try {
        // The file this run has open, else the file itself, as it is: an empty one is not
        // filled with the sample kitchen on its way to the server.
        std::optional<Verbindung> eigene;
        // A file opened here belongs to this function and closes when the block ends; the run's
        // own connection is only borrowed. ensure_schema comes before the copy, which reads from
        // this connection.
        if (!datei) {
            eigene.emplace(zelvo::connect(dateipfad));
            ensure_schema(*eigene);
        }
        QString kennwort = passwort();
        std::unique_ptr<Datenbankverbindung> server;
        // A failed login has its own handler so that it is explained with the server's answer;
        // errors from the local file or the copy go to the outer one. The early return still
        // restores the cursor through the guard.
        try {
            server = melde_an(*ziel, kennwort, passwortfrage);
        } catch (const std::exception& fehler) {
            sage(QStringLiteral("Nicht übertragen: %1").arg(server_nicht_offen(*ziel, fehler)),
                 true);
            return;
        }
        gemerktes_passwort = kennwort;
        // Source first, destination second. Both branches of the choice are existing connections,
        // so a reference is passed on and nothing is copied.
        const Umzugsbilanz bilanz = ziehe_um(datei ? *datei : *eigene, server->con());
        sage(QStringLiteral("Übertragen nach %1: %2. Mit „Speichern“ arbeitet Zelvo ab dem "
                            "nächsten Start auf dem Server.")
                 .arg(ziel->anzeige(), umzugsbericht(bilanz)),
             false);
    } catch (const std::exception& fehler) {
        const QString details = datenbankfehler_details(fehler);
        sage(QStringLiteral("Nicht übertragen: %1%2")
                 .arg(datenbankfehler_satz(fehler),
                      details.isEmpty() ? QString() : QStringLiteral("\n\n") + details),
             true);
    }
}

// A refused address leaves the stored setting alone and the dialog open. For the local file `neu`
// stays empty, which makes speichere_server remove the key.
void DatenbankDialog::speichern() {
    std::optional<Serverziel> neu;
    if (werte.server) {
        QString grund;
        neu = werte.serverziel(&grund);
        if (!neu) {
            sage(grund, true);
            return;
        }
    }
    QSettings einstellungen;
    speichere_server(einstellungen, neu);
    // Writes the setting out now, so that a restart right after this dialog finds the new choice.
    einstellungen.sync();
    // Compared with what this run uses, not with what was saved before. After a start that fell
    // back to the file `laufend` is empty, so saving the same server again still offers a restart;
    // saving the one in use asks nothing.
    if (neu != laufend) {
        const auto antwort = zeige_meldung(
            this, QMessageBox::Question, QStringLiteral("Datenbank"),
            QStringLiteral("Gespeichert. Zelvo öffnet %1 ab dem nächsten Start.\n\nJetzt neu "
                           "starten?")
                .arg(neu ? QStringLiteral("die Datenbank %1 auf dem Server").arg(neu->anzeige())
                         : QStringLiteral("die lokale Datei")),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        // Only noted here; the caller asks neustart_gewuenscht after the dialog and does the
        // restart. Answering No keeps the saved choice and closes the dialog all the same.
        neustart = antwort == QMessageBox::Yes;
    }
    accept();
}

} // namespace zelvo
