#pragma once

// Reading columns the same way in every store; private to the store library.

#include <QString>
#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <cstdint>
#include <string>

namespace zelvo::spalten {

// The stored bytes as UTF-8, with their length, so that a name holding a NUL stays whole.
inline QString text(const SQLite::Column& spalte) {
    return QString::fromUtf8(static_cast<const char*>(spalte.getBlob()), spalte.getBytes());
}

inline QString text(SQLite::Statement& abfrage, const char* name) {
    return text(abfrage.getColumn(name));
}

// qint64 is long long, SQLite's binding takes int64_t, which is long here.
inline std::int64_t id(qint64 wert) {
    return static_cast<std::int64_t>(wert);
}

// A savepoint: nested inside a caller's transaction, or a transaction of its own outside
// one. Unless released, what was written since is rolled back and the savepoint released,
// so that no transaction stays open behind a failure (SQLiteCpp's own leaves it open).
class Sicherungspunkt final {
public:
    Sicherungspunkt(SQLite::Database& con, const char* name)
        : con(con)
        , name(name) {
        con.exec("SAVEPOINT " + this->name);
    }
    ~Sicherungspunkt() {
        if (freigegeben)
            return;
        try {
            con.exec("ROLLBACK TO SAVEPOINT " + name);
            con.exec("RELEASE SAVEPOINT " + name);
        } catch (...) {
            // Nothing more can be done; the failure that led here is on its way already.
        }
    }
    Sicherungspunkt(const Sicherungspunkt&) = delete;
    Sicherungspunkt& operator=(const Sicherungspunkt&) = delete;

    void freigeben() {
        con.exec("RELEASE SAVEPOINT " + name);
        freigegeben = true;
    }

private:
    SQLite::Database& con;
    const std::string name;
    bool freigegeben = false;
};

} // namespace zelvo::spalten
