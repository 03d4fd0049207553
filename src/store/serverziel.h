#pragma once

#include <QString>
#include <optional>

namespace zelvo {

// Where a kitchen on a server lives. Holds no password: that comes from ~/.pgpass, from
// PGPASSWORD, or is asked for at each start, and is never stored.
struct Serverziel {
    QString host;
    int port = 5432;
    QString datenbank;
    QString benutzer;
    // libpq's sslmode; the server's certificate and its name are checked unless a user
    // chooses otherwise.
    QString tls = QStringLiteral("verify-full");

    // "postgresql://koch@db.example.org:5432/kueche?sslmode=verify-full"
    QString url() const;
    // As the user is shown it: "koch@db.example.org:5432/kueche".
    QString anzeige() const;
    friend bool operator==(const Serverziel&, const Serverziel&) = default;
};

// What the user typed or passed with --datenbank, read: "postgresql://user@host:port/db"
// (also "postgres://", a port left out, "?sslmode=…"). A password written into the address
// is handed out separately in `passwort` (where given) so that it is used once and never
// stored. nullopt with a German reason in `fehler` for anything else.
std::optional<Serverziel> lies_serveradresse(const QString& adresse, QString* fehler = nullptr,
                                             QString* passwort = nullptr);

// The TLS modes a user may choose, strongest first.
inline constexpr const char* TLS_MODI[] = {"verify-full", "verify-ca", "require", "prefer",
                                           "disable"};

} // namespace zelvo
