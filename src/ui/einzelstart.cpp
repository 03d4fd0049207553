/*
 * Lets a second start of the program reach the copy already running, over a local socket. Both
 * must be given the same name, which einzelstart_name derives from the database path. The running
 * copy listens; the second connects, writes one word and waits for the other to hang up.
 */
#include "einzelstart.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <utility>

namespace zelvo {

namespace {

constexpr char ZEIGEN[] = "zeigen\n";

} // namespace

QString einzelstart_name(const QString& datenbankpfad) {
    // Made absolute first, so that a relative and a full spelling of one path give the same name.
    const QByteArray pfad = QFileInfo(datenbankpfad).absoluteFilePath().toUtf8();
    return QStringLiteral("zelvo-") +
           QString::fromLatin1(
               QCryptographicHash::hash(pfad, QCryptographicHash::Sha1).toHex().left(16));
}

Einzelstart::Einzelstart(QString name, QObject* parent)
    : QObject(parent)
    , name(std::move(name)) {}

Einzelstart::~Einzelstart() = default;

bool Einzelstart::lausche(std::function<void()> neu) {
    zeigen = std::move(neu);
    server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    // The start lock says no other copy runs: a socket left by one that crashed is stale.
    QLocalServer::removeServer(name);
    if (!server->listen(name))
        return false;
    connect(server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* anruf = server->nextPendingConnection()) {
            connect(anruf, &QLocalSocket::readyRead, this, [this, anruf] {
                if (anruf->readAll().contains("zeigen") && zeigen)
                    zeigen();
                anruf->disconnectFromServer();
            });
            connect(anruf, &QLocalSocket::disconnected, anruf, &QObject::deleteLater);
        }
    });
    return true;
}

// Each of the three waits may take the whole `wartezeit_ms`, so 2000 can add up to six seconds.
// Once the word is written the answer is true, even if the last wait runs out.
bool Einzelstart::wecke_den_laufenden(int wartezeit_ms) const {
    QLocalSocket anruf;
    anruf.connectToServer(name);
    if (!anruf.waitForConnected(wartezeit_ms))
        return false;
    anruf.write(ZEIGEN);
    if (!anruf.waitForBytesWritten(wartezeit_ms))
        return false;
    // Gone once the running copy has read it.
    anruf.waitForDisconnected(wartezeit_ms);
    return true;
}

} // namespace zelvo
