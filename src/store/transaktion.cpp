#include "transaktion.h"

#include "motor.h"

namespace zelvo {

Schreibtransaktion::Schreibtransaktion(Verbindung& con)
    : Schreibtransaktion(con, Transaktionsart::Schreiben) {}

Schreibtransaktion::Schreibtransaktion(Verbindung& con, Transaktionsart art)
    : con(con) {
    con.motor().beginne(art);
}

Schreibtransaktion::~Schreibtransaktion() {
    if (!offen)
        return;
    try {
        con.motor().verwirf();
    } catch (...) {
        // The failure that led here is on its way already; a broken connection has
        // rolled back by itself.
    }
}

void Schreibtransaktion::commit() {
    con.motor().bestaetige();
    offen = false;
}

bool ist_konflikt(const std::exception& fehler) {
    const auto* server = dynamic_cast<const Serverfehler*>(&fehler);
    // Serialisation failure and deadlock: the two a server asks to retry.
    return server && (server->zustand() == "40001" || server->zustand() == "40P01");
}

} // namespace zelvo
