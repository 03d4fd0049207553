#include "motor.h"

namespace zelvo {

std::unique_ptr<Motor> postgresql_motor(const std::string&) {
    throw Serverfehler("08000", "Diese Ausgabe von Zelvo kann keinen Server ansprechen.");
}

Datenbankfehlerart serverfehlerart(const Serverfehler& fehler) {
    const std::string& z = fehler.zustand();
    if (z.rfind("08", 0) == 0)
        return Datenbankfehlerart::NichtErreichbar;
    return Datenbankfehlerart::Sonstiger;
}

void richte_server_ein(Verbindung&) {
    throw Serverfehler("08000", "Diese Ausgabe von Zelvo kann keinen Server ansprechen.");
}

} // namespace zelvo
