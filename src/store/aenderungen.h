#pragma once

#include <QObject>
#include <QStringList>
#include <memory>

class QSocketNotifier;
class QTimer;

namespace zelvo {

class Verbindung;

// Tells what other workstations changed in the kitchen's database, as soon as the server
// says so: the names of the tables ("zutat", "gericht", …), each once per message. A
// kitchen in a file of its own has no other writers, and nothing is ever told.
class Aenderungswaechter final : public QObject {
    Q_OBJECT
public:
    explicit Aenderungswaechter(Verbindung& con, QObject* eltern = nullptr);
    ~Aenderungswaechter() override;

    // Asks the connection at once (the socket is watched anyway; for a test or a caller
    // that has just been busy).
    void pruefen();

signals:
    void geaendert(const QStringList& tabellen);

private:
    Verbindung& con;
    std::unique_ptr<QSocketNotifier> melder;
    std::unique_ptr<QTimer> nachfragen;
};

} // namespace zelvo
