#pragma once

#include <QString>
#include <utility>
#include <vector>

namespace zelvo {

class Verbindung;

// What a move copied: each table with its rows, in the order they were copied.
struct Umzugsbilanz {
    std::vector<std::pair<QString, qint64>> tabellen;
    qint64 zeilen() const;
};

// Copies a kitchen from its file into an empty database on a server, all of it in one
// transaction, with every id kept, and counts each table on both sides afterwards. Refuses
// (throws, with a German reason) when the server's database holds a row already, so that no
// kitchen is ever mixed into another; nothing is written then, nor when the counts differ.
Umzugsbilanz ziehe_um(Verbindung& datei, Verbindung& server);

} // namespace zelvo
