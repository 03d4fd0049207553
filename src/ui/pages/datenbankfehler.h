#pragma once

#include <QMessageBox>
#include <QString>
#include <exception>
#include <utility>

class QWidget;

namespace zelvo {

// Every message box of the application: its text is shown as plain text, never as rich
// text, so that a file name such as "<b>fett.png" reads as it is spelled; `details`, where
// given, behind the box's "Details" button. Returns the button that closed it.
QMessageBox::StandardButton
zeige_meldung(QWidget* parent, QMessageBox::Icon art, const QString& titel, const QString& text,
              QMessageBox::StandardButtons knoepfe = QMessageBox::Ok,
              QMessageBox::StandardButton vorgabe = QMessageBox::NoButton,
              const QString& details = QString());

// What a failure of the store means to the user: for a failure of the database (the file's
// or the server's) a German sentence that says what to do, with the database's own text
// below it; any other failure's text as it is. For standard error, where there are no
// "Details".
QString datenbankfehler_text(const std::exception& fehler);
// The same in two parts, for a box: the German sentence alone, and the database's text (empty
// for a failure of the program's own, whose text is the sentence).
QString datenbankfehler_satz(const std::exception& fehler);
QString datenbankfehler_details(const std::exception& fehler);

// A failing statement (a read-only file, a lock held too long by another instance)
// is shown to the user as a critical box with datenbankfehler_satz, SQLite's text in its
// "Details".
void zeige_datenbankfehler(QWidget* parent, const std::exception& fehler);

// Runs a handler's body and turns any failure into that box, so nothing escapes into
// the event loop. Returns whether the body ran through.
template <class Body> bool mit_fehlermeldung(QWidget* parent, Body&& body) {
    try {
        std::forward<Body>(body)();
        return true;
    } catch (const std::exception& fehler) {
        zeige_datenbankfehler(parent, fehler);
        return false;
    }
}

} // namespace zelvo
