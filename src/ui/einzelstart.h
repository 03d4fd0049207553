#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;

namespace zelvo {

// The copy of the program that runs answers a second start of it, beside the start lock
// that keeps the second one off the file: the running window comes to the front, where
// a second start used to say only that one runs already.
class Einzelstart final : public QObject {
    Q_OBJECT

public:
    // `name` tells the copies of one database apart (einzelstart_name).
    explicit Einzelstart(QString name, QObject* parent = nullptr);
    ~Einzelstart() override;

    // In the running copy: `zeigen` is called for every second start. False when it
    // cannot listen, and a second start then says only that it runs.
    bool lausche(std::function<void()> zeigen);
    // In a second copy: asks the running one to show its window; false when none answers
    // within `wartezeit_ms`.
    bool wecke_den_laufenden(int wartezeit_ms = 2000) const;

private:
    QString name;
    QLocalServer* server = nullptr;
    std::function<void()> zeigen;
};

// The name the copies of the program on the database at `datenbankpfad` meet under; the
// same for the same file, another for another.
QString einzelstart_name(const QString& datenbankpfad);

} // namespace zelvo
