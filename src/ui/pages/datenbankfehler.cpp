/*
 * Turns an exception from the store into text a user can act on, and shows it in a message box.
 * fehlerart sorts the exception into a kind: a database failure gets a fixed German sentence for
 * that kind, with the database's own message kept apart as details, while another exception speaks
 * through its what() text. Sentence and details come from two functions, so that the box can show
 * them in separate places and datenbankfehler_text can join them for plain output. No state is
 * kept between calls.
 */
#include "pages/datenbankfehler.h"

#include "db.h"

namespace zelvo {

namespace {

// What the user can do about it, by the kind of failure the database reported.
QString was_zu_tun_ist(Datenbankfehlerart art) {
    switch (art) {
    case Datenbankfehlerart::Gesperrt:
        return QStringLiteral("Die Datenbank ist gerade von einem anderen Programm gesperrt. "
                              "Bitte das andere Programm schließen und es dann noch einmal "
                              "versuchen.");
    case Datenbankfehlerart::Schreibgeschuetzt:
        return QStringLiteral("Die Datenbank ist schreibgeschützt: die Änderung wurde nicht "
                              "gespeichert. Bitte prüfen, ob die Datei und ihr Ordner "
                              "beschreibbar sind.");
    case Datenbankfehlerart::Voll:
        return QStringLiteral("Der Speicherplatz ist voll: die Änderung wurde nicht "
                              "gespeichert. Bitte Platz auf dem Datenträger freigeben und es "
                              "dann noch einmal versuchen.");
    case Datenbankfehlerart::Beschaedigt:
        return QStringLiteral("Die Datenbank ist beschädigt. Bitte über „Sicherung "
                              "wiederherstellen…“ eine Sicherung zurückholen.");
    case Datenbankfehlerart::NichtZuOeffnen:
        return QStringLiteral("Die Datenbankdatei lässt sich nicht öffnen. Bitte prüfen, ob "
                              "ihr Ordner vorhanden und beschreibbar ist.");
    case Datenbankfehlerart::EinAusgabe:
        return QStringLiteral("Die Datenbank ließ sich nicht lesen oder schreiben. Bitte den "
                              "Datenträger prüfen und es dann noch einmal versuchen.");
    case Datenbankfehlerart::Konflikt:
        return QStringLiteral("Ein anderer Arbeitsplatz hat zur selben Zeit dieselben Daten "
                              "geändert; es wurde nichts gespeichert. Bitte noch einmal "
                              "versuchen.");
    case Datenbankfehlerart::NichtErreichbar:
        // Every write is one transaction: a connection that broke off leaves it whole or not
        // there at all.
        return QStringLiteral("Der Datenbankserver ist nicht erreichbar, oder die Verbindung "
                              "zu ihm ist abgebrochen. Halb gespeichert wurde nichts: jede "
                              "Änderung kommt ganz an oder gar nicht. Bitte die Verbindung zum "
                              "Server prüfen und es dann noch einmal versuchen.");
    // Both kinds leave the switch for the general sentence below. datenbankfehler_satz returns
    // before calling this for KeinDatenbankfehler, so that case is listed for completeness; with
    // no default label, a compiler that checks switches can report a new enumerator without a
    // case.
    case Datenbankfehlerart::Sonstiger:
    case Datenbankfehlerart::KeinDatenbankfehler:
        break;
    }
    return QStringLiteral("Die Datenbank hat den Vorgang abgelehnt; es wurde nichts "
                          "geändert.");
}

} // namespace

// exec blocks in an event loop of its own until the box is closed, so timers and other events can
// still reach the parent in the meantime.
QMessageBox::StandardButton zeige_meldung(QWidget* parent, QMessageBox::Icon art,
                                          const QString& titel, const QString& text,
                                          QMessageBox::StandardButtons knoepfe,
                                          QMessageBox::StandardButton vorgabe,
                                          const QString& details) {
    QMessageBox box(art, titel, text, knoepfe, parent);
    box.setTextFormat(Qt::PlainText);
    // Shown in a plain text field of its own.
    if (!details.isEmpty())
        box.setDetailedText(details);
    // With NoButton the choice of the default button is left to QMessageBox.
    if (vorgabe != QMessageBox::NoButton)
        box.setDefaultButton(vorgabe);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QString datenbankfehler_satz(const std::exception& fehler) {
    const Datenbankfehlerart art = fehlerart(fehler);
    // Our own failures are written in German already.
    if (art == Datenbankfehlerart::KeinDatenbankfehler)
        return QString::fromUtf8(fehler.what());
    return was_zu_tun_ist(art);
}

// An empty result tells the callers that the sentence already is the exception's text; returning
// what() here as well would show it twice.
QString datenbankfehler_details(const std::exception& fehler) {
    if (fehlerart(fehler) == Datenbankfehlerart::KeinDatenbankfehler)
        return QString();
    return QString::fromUtf8(fehler.what());
}

// For a locked database this gives the sentence for Gesperrt, a blank line and the database's
// message; for a failure of the program's own just its text, with no blank line after it.
QString datenbankfehler_text(const std::exception& fehler) {
    const QString details = datenbankfehler_details(fehler);
    if (details.isEmpty())
        return datenbankfehler_satz(fehler);
    return datenbankfehler_satz(fehler) + QStringLiteral("\n\n") + details;
}

void zeige_datenbankfehler(QWidget* parent, const std::exception& fehler) {
    zeige_meldung(parent, QMessageBox::Critical, QStringLiteral("Datenbankfehler"),
                  datenbankfehler_satz(fehler), QMessageBox::Ok, QMessageBox::NoButton,
                  datenbankfehler_details(fehler));
}

} // namespace zelvo
