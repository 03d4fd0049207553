#include "aenderungen.h"

#include "motor.h"

#include <QSocketNotifier>

namespace zelvo {

Aenderungswaechter::Aenderungswaechter(Verbindung& con, QObject* eltern)
    : QObject(eltern)
    , con(con) {
    const int socket = con.motor().meldungssocket();
    if (socket < 0)
        return;
    melder = std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Read);
    connect(melder.get(), &QSocketNotifier::activated, this, &Aenderungswaechter::pruefen);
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
        return;
    }
    if (!tabellen.isEmpty())
        emit geaendert(tabellen);
}

} // namespace zelvo
