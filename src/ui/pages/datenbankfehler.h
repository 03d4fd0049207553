#pragma once

#include <exception>
#include <utility>

class QWidget;

namespace zelvo {

// A failing statement (a read-only file, a lock held too long by another instance)
// is shown to the user as a critical box carrying SQLite's message.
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
