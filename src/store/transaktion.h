#pragma once

#include "verbindung.h"

#include <exception>
#include <utility>

namespace zelvo {

// How a transaction is to keep out what others write at the same time. A take-over and its
// undo read prices and write them back, so they must see a world no one else changed in
// between; everything else writes what the user typed.
enum class Transaktionsart { Schreiben, Serialisierbar };

// One write transaction, taken at once: another instance cannot make it fail half-way,
// and unless commit() is reached nothing of it stays.
class Schreibtransaktion final {
public:
    explicit Schreibtransaktion(Verbindung& con);
    Schreibtransaktion(Verbindung& con, Transaktionsart art);
    ~Schreibtransaktion();
    Schreibtransaktion(const Schreibtransaktion&) = delete;
    Schreibtransaktion& operator=(const Schreibtransaktion&) = delete;

    void commit();

private:
    Verbindung& con;
    bool offen = true;
};

// Whether a failure was a transaction that lost against another workstation's at the same
// time (the server could not order the two), so that running it again may succeed.
bool ist_konflikt(const std::exception& fehler);

// Runs `schritt` (which opens and commits its own transaction) again when it lost against
// another workstation's transaction, a few times, then lets the failure through.
template <class Schritt> decltype(auto) mit_wiederholung(Schritt&& schritt) {
    for (int versuch = 1;; ++versuch) {
        try {
            return std::forward<Schritt>(schritt)();
        } catch (const std::exception& fehler) {
            if (versuch >= 5 || !ist_konflikt(fehler))
                throw;
        }
    }
}

} // namespace zelvo
