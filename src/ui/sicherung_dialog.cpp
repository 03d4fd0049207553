/*
 * Lets the user restore a local backup from a list, write a dump of a kitchen on a database
 * server, or put a backup in place of a database that cannot be opened, and shows a failed daily
 * backup in the status bar. Both restore paths label the backups with datum_text and pass on the
 * chosen one's path and the backup folder. The dialog works through the open connection, the offer
 * for a damaged database through the file's path alone. A failed restore or dump ends in a
 * message, and the result tells the caller whether it succeeded.
 */
#include "sicherung_dialog.h"

#include "pages/datenbankfehler.h"
#include "sicherung.h"

#include "db.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QVBoxLayout>
#include <vector>

namespace zelvo {

namespace {

// A time of day marks the copy made before a restore, so the note is added with it; the seconds
// help to tell apart copies of the same day. Other backups show their date alone.
QString datum_text(const Sicherung& sicherung) {
    const QString tag = sicherung.datum.toString(QStringLiteral("dd.MM.yyyy"));
    if (!sicherung.uhrzeit)
        return tag;
    return QStringLiteral("%1, %2 Uhr – Stand vor einer Wiederherstellung")
        .arg(tag, sicherung.uhrzeit->toString(QStringLiteral("HH:mm:ss")));
}

} // namespace

SicherungDialog::SicherungDialog(Verbindung& con, QWidget* parent)
    : QDialog(parent)
    , con(con) {
    setWindowTitle(QStringLiteral("Sicherung wiederherstellen"));
    resize(460, 420);
    auto* layout = new QVBoxLayout(this);
    auto* erklaerung = new QLabel(
        QStringLiteral("Zelvo sichert die Datenbank einmal am Tag beim Start und behält die "
                       "letzten %1 Sicherungen. Vor dem Wiederherstellen wird der jetzige Stand "
                       "ebenfalls gesichert und %2 Tage lang aufbewahrt.")
            .arg(SICHERUNGEN_BEHALTEN)
            .arg(VORHER_BEHALTEN_TAGE),
        this);
    erklaerung->setWordWrap(true);
    erklaerung->setTextFormat(Qt::PlainText);
    layout->addWidget(erklaerung);

    liste = new QListWidget(this);
    layout->addWidget(liste, 1);

    auto* knoepfe = new QHBoxLayout();
    knoepfe->addStretch(1);
    wiederherstellen_btn = new QPushButton(QStringLiteral("Wiederherstellen"), this);
    wiederherstellen_btn->setObjectName(QStringLiteral("primary"));
    wiederherstellen_btn->setToolTip(
        QStringLiteral("Die Daten auf den Stand der gewählten Sicherung zurücksetzen"));
    auto* schliessen = new QPushButton(QStringLiteral("Schließen"), this);
    schliessen->setToolTip(QStringLiteral("Ohne Änderung schließen"));
    knoepfe->addWidget(wiederherstellen_btn);
    knoepfe->addWidget(schliessen);
    layout->addLayout(knoepfe);

    // Declared outside so that it stays empty when finding or reading the folder fails. The user
    // then gets the error message and a dialog with the placeholder entry and a disabled button.
    std::vector<Sicherung> vorhanden;
    mit_fehlermeldung(this, [&] {
        ordner = sicherungsordner(con);
        vorhanden = sicherungen(ordner);
    });
    for (const Sicherung& sicherung : vorhanden) {
        auto* eintrag = new QListWidgetItem(datum_text(sicherung), liste);
        // wiederherstellen takes the path from here, not from the visible text; the placeholder
        // entry below has none.
        eintrag->setData(Qt::UserRole, sicherung.pfad);
        eintrag->setToolTip(QDir::toNativeSeparators(sicherung.pfad));
    }
    if (vorhanden.empty()) {
        auto* leer = new QListWidgetItem(QStringLiteral("Noch keine Sicherung vorhanden."), liste);
        leer->setFlags(Qt::NoItemFlags);
    } else {
        liste->setCurrentRow(0);
    }
    wiederherstellen_btn->setEnabled(!vorhanden.empty());

    connect(wiederherstellen_btn, &QPushButton::clicked, this, &SicherungDialog::wiederherstellen);
    connect(liste, &QListWidget::itemActivated, this, &SicherungDialog::wiederherstellen);
    connect(schliessen, &QPushButton::clicked, this, &QDialog::reject);
}

// Serves the button and the activation of a list entry alike. Nothing happens without a current
// entry or on one without a path. No is the default answer, so a stray Enter does not replace the
// data.
void SicherungDialog::wiederherstellen() {
    const QListWidgetItem* eintrag = liste->currentItem();
    if (!eintrag || eintrag->data(Qt::UserRole).toString().isEmpty())
        return;
    const QString pfad = eintrag->data(Qt::UserRole).toString();
    const auto antwort = zeige_meldung(
        this, QMessageBox::Question, QStringLiteral("Sicherung wiederherstellen"),
        QStringLiteral("Die Datenbank auf den Stand dieser Sicherung zurücksetzen?\n\n%1\n\n"
                       "Der jetzige Stand wird vorher als eigene Sicherung aufbewahrt.")
            .arg(eintrag->text()),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (antwort != QMessageBox::Yes)
        return;
    // The dialog closes as accepted only after the restore succeeded; after an error it stays open
    // for another choice.
    if (mit_fehlermeldung(this, [&] { stelle_wieder_her(con, pfad, ordner); }))
        accept();
}

// Both arguments are moved into the members, so the body has to read this->ziel and not the
// parameter of the same name.
ServersicherungDialog::ServersicherungDialog(Serverziel ziel, QString passwort, QWidget* parent)
    : QDialog(parent)
    , ziel(std::move(ziel))
    , passwort(std::move(passwort)) {
    setWindowTitle(QStringLiteral("Sicherungen"));
    // Room for the explanation's lines, which a wrapped label does not ask for itself.
    resize(480, 240);
    auto* layout = new QVBoxLayout(this);
    // Asked once, so that explanation and button agree: either the text describes the dump and the
    // button exists, or it names the missing package and no button is made.
    const bool mit_abzug = kann_serverabzug();
    erklaerung = new QLabel(
        QStringLiteral("Die Küche liegt auf dem Datenbankserver %1. Für ihre Sicherung sorgen "
                       "die Sicherungen des Servers (pg_dump, durch den Betreiber des Servers); "
                       "die täglichen Sicherungen von Zelvo gelten nur für die lokale Datei.\n\n%2")
            .arg(this->ziel.anzeige(),
                 mit_abzug ? QStringLiteral("Einen Abzug der Küche für sich selbst schreibt "
                                            "„Abzug schreiben…“: eine SQL-Datei, die psql in "
                                            "eine leere Datenbank einliest.")
                           : QStringLiteral("Für einen eigenen Abzug der Küche fehlt hier "
                                            "pg_dump (Paket postgresql-client).")),
        this);
    erklaerung->setWordWrap(true);
    erklaerung->setTextFormat(Qt::PlainText);
    layout->addWidget(erklaerung);

    auto* knoepfe = new QHBoxLayout();
    knoepfe->addStretch(1);
    if (mit_abzug) {
        abzug_knopf = new QPushButton(QStringLiteral("Abzug schreiben…"), this);
        abzug_knopf->setObjectName(QStringLiteral("primary"));
        knoepfe->addWidget(abzug_knopf);
        connect(abzug_knopf, &QPushButton::clicked, this, &ServersicherungDialog::schreibe_abzug);
    }
    auto* schliessen = new QPushButton(QStringLiteral("Schließen"), this);
    knoepfe->addWidget(schliessen);
    layout->addLayout(knoepfe);
    connect(schliessen, &QPushButton::clicked, this, &QDialog::reject);

    // Returns an empty path when the user cancels. The suggested name is put together at each
    // call, so a dialog left open past midnight offers the new day; for a database named kueche it
    // begins with zelvo-kueche-.
    waehle_ziel = [this] {
        const QString name = QStringLiteral("zelvo-%1-%2.sql")
                                 .arg(this->ziel.datenbank,
                                      QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
        return QFileDialog::getSaveFileName(this, QStringLiteral("Abzug speichern"),
                                            QDir::home().filePath(name),
                                            QStringLiteral("SQL-Dateien (*.sql)"));
    };
}

// True only when the dump was written. A cancelled file choice gives false without a message, a
// failure gives false after one.
bool ServersicherungDialog::schreibe_abzug() {
    const QString pfad = waehle_ziel();
    if (pfad.isEmpty())
        return false;
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Bound to the try block: an exception destroys the guard before the handler runs, so the
        // wait cursor is already gone when the error box appears. A plain restore after the call
        // would be skipped in that case.
        const auto zurueck = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        schreibe_serverabzug(ziel, passwort, pfad);
    } catch (const std::exception& fehler) {
        zeige_meldung(this, QMessageBox::Critical, QStringLiteral("Abzug"),
                      QStringLiteral("Der Abzug von %1 wurde nicht geschrieben.\n\n%2")
                          .arg(ziel.anzeige(), QString::fromUtf8(fehler.what()).trimmed()));
        return false;
    }
    zeige_meldung(this, QMessageBox::Information, QStringLiteral("Abzug"),
                  QStringLiteral("Der Abzug von %1 steht in %2.")
                      .arg(ziel.anzeige(), QDir::toNativeSeparators(pfad)));
    return true;
}

namespace {

// What the user can do when the day's backup fails, by the kind of failure.
QString sicherungsfehler_satz(const std::exception& fehler) {
    const QString anfang = QStringLiteral("Die heutige Sicherung wurde nicht geschrieben: ");
    // The default takes the kinds of failure without a sentence of their own and gives the general
    // advice to check the folder and the space.
    switch (fehlerart(fehler)) {
    case Datenbankfehlerart::Voll:
        return anfang + QStringLiteral("der Speicherplatz ist voll. Bitte Platz auf dem "
                                       "Datenträger freigeben; Zelvo sichert beim nächsten "
                                       "Start.");
    case Datenbankfehlerart::Beschaedigt:
        return anfang + QStringLiteral("die Datenbank ist beschädigt. Bitte über "
                                       "„Sicherungen…“ die letzte gute Sicherung "
                                       "wiederherstellen.");
    case Datenbankfehlerart::EinAusgabe:
        return anfang + QStringLiteral("der Datenträger ließ sich nicht lesen oder beschreiben. "
                                       "Bitte den Datenträger prüfen; Zelvo sichert beim "
                                       "nächsten Start.");
    default:
        return anfang + QStringLiteral("Bitte prüfen, ob der Ordner „Sicherungen“ neben der "
                                       "Datenbank beschreibbar ist und Platz hat; Zelvo sichert "
                                       "beim nächsten Start.");
    }
}

} // namespace

// Reports the failure without a box, so it does not hold up work. A permanent widget is not
// covered by the status bar's passing messages. The sentence says what to do, the tooltip keeps
// the error's own text, and the window owns the label.
void zeige_sicherungsfehler(QMainWindow& fenster, const std::exception& fehler) {
    auto* zeile = new QLabel(sicherungsfehler_satz(fehler), &fenster);
    zeile->setObjectName(QStringLiteral("sicherungsfehler"));
    zeile->setTextFormat(Qt::PlainText);
    zeile->setWordWrap(true);
    zeile->setStyleSheet(QStringLiteral("color: #b3261e;"));
    zeile->setToolTip(QString::fromUtf8(fehler.what()));
    fenster.statusBar()->addPermanentWidget(zeile, 1);
}

// True only when a backup has taken the database's place; a failure other than damage, a missing
// backup, a refusal and a failed replacement give false. The boxes have no parent window, and the
// database is named by its path alone, as it could not be opened.
bool biete_wiederherstellung_an(const QString& datenbankpfad, const std::exception& fehler) {
    const QString ordner = sicherungsordner(datenbankpfad);
    const std::vector<Sicherung> vorhanden = sicherungen(ordner);
    QString text = QStringLiteral("Die Datenbank %1 kann nicht geöffnet werden.\n\n%2")
                       .arg(QDir::toNativeSeparators(datenbankpfad), datenbankfehler_satz(fehler));
    const bool beschaedigt = fehlerart(fehler) == Datenbankfehlerart::Beschaedigt;
    // Only damage leads on to a restore. Other failures, such as a full disk, show their message
    // and end here, as does damage without a backup to offer.
    if (!beschaedigt || vorhanden.empty()) {
        if (beschaedigt)
            text += QStringLiteral("\n\nEs gibt noch keine Sicherung in %1.")
                        .arg(QDir::toNativeSeparators(ordner));
        zeige_meldung(nullptr, QMessageBox::Critical, QStringLiteral("Zelvo"), text,
                      QMessageBox::Ok, QMessageBox::NoButton, datenbankfehler_details(fehler));
        return false;
    }
    // The sentence of a damaged file points to the sidebar, which is not there yet.
    text = QStringLiteral("Die Datenbank %1 kann nicht geöffnet werden: sie ist beschädigt.\n\n"
                          "Die letzte Sicherung ist vom %2. Soll eine Sicherung an ihre Stelle "
                          "treten? Die beschädigte Datei wird im Ordner „Sicherungen“ "
                          "aufbewahrt.")
               .arg(QDir::toNativeSeparators(datenbankpfad), datum_text(vorhanden.front()));
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Zelvo"), text);
    box.setTextFormat(Qt::PlainText);
    box.setDetailedText(datenbankfehler_details(fehler));
    QPushButton* zurueck =
        box.addButton(QStringLiteral("Sicherung wiederherstellen…"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("Beenden"), QMessageBox::RejectRole);
    box.setDefaultButton(zurueck);
    box.exec();
    // Dismissing the box does not report this button as clicked, so only the restore button itself
    // leads on to the choice.
    if (box.clickedButton() != zurueck)
        return false;

    QStringList eintraege;
    for (const Sicherung& s : vorhanden)
        eintraege << datum_text(s);
    // The flag decides, not the text: on cancel getItem still returns the preselected entry, which
    // would pass for a choice.
    bool gewaehlt = false;
    const QString wahl =
        QInputDialog::getItem(nullptr, QStringLiteral("Sicherung wiederherstellen"),
                              QStringLiteral("Diese Sicherung an die Stelle der Datenbank setzen:"),
                              eintraege, 0, false, &gewaehlt);
    // eintraege was filled in the order of vorhanden, so a position in one holds for the other:
    // the third label has index 2 and stands for vorhanden[2].
    const qsizetype index = eintraege.indexOf(wahl);
    if (!gewaehlt || index < 0)
        return false;
    try {
        ersetze_durch_sicherung(datenbankpfad, vorhanden[std::size_t(index)].pfad, ordner);
    } catch (const std::exception& f) {
        zeige_meldung(nullptr, QMessageBox::Critical, QStringLiteral("Zelvo"),
                      datenbankfehler_satz(f), QMessageBox::Ok, QMessageBox::NoButton,
                      datenbankfehler_details(f));
        return false;
    }
    return true;
}

} // namespace zelvo
