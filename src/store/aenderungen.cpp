#include "aenderungen.h"

#include "motor.h"

#include <QSocketNotifier>
#include <QTimer>

namespace zelvo {

Aenderungswaechter::Aenderungswaechter(Verbindung& con, QObject* eltern)
    : QObject(eltern)
    , con(con) {
    const int socket = con.motor().meldungssocket();
    if (socket < 0)
        return;
    melder = std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Read);
    connect(melder.get(), &QSocketNotifier::activated, this, &Aenderungswaechter::pruefen);
    // A notice that came in with the answer to one of this connection's own statements has
    // been read off the socket already, which then tells nothing more; asked after once a
    // second anyway, which costs no round trip to the server.
    nachfragen = std::make_unique<QTimer>();
    nachfragen->setInterval(1000);
    connect(nachfragen.get(), &QTimer::timeout, this, &Aenderungswaechter::pruefen);
    nachfragen->start();
}

Aenderungswaechter::~Aenderungswaechter() = default;

void Aenderungswaechter::pruefen() {
    QStringList tabellen;
    try {
        for (const std::string& t : con.motor().neue_meldungen())
            tabellen << QString::fromStdString(t);
    } catch (const std::exception&) {
        // A broken connection shows at the next statement, with a message; the watch has
        // nothing to add to it, and its socket, gone, would only wake it again and again.
        if (melder)
            melder->setEnabled(false);
        if (nachfragen)
            nachfragen->stop();
        return;
    }
    if (!tabellen.isEmpty())
        emit geaendert(tabellen);
}

} // namespace zelvo
