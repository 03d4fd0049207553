#pragma once

// Reading columns the same way in every store; private to the store library.

#include <QString>
#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>
#include <cstdint>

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

} // namespace zelvo::spalten
