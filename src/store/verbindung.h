#pragma once

#include <memory>

namespace zelvo {

class Motor;

// Where a kitchen's data lives: its own file on this computer, or a database on a server
// that several workstations share.
enum class Datenbankart { Datei, Server };

// An open connection to the kitchen's data. The code above the store holds one and passes
// it on; only the stores look inside, so nothing above them depends on which kind of
// database is behind it.
class Verbindung final {
public:
    explicit Verbindung(std::unique_ptr<Motor> motor);
    Verbindung(Verbindung&&) noexcept;
    Verbindung& operator=(Verbindung&&) noexcept;
    ~Verbindung();

    Datenbankart art() const;
    Motor& motor() const { return *antrieb; }

private:
    std::unique_ptr<Motor> antrieb;
};

} // namespace zelvo
