#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace SQLite {
class Database;
}

namespace zelvo {

// What invoices' positions were assigned to, in the table `zuordnung`. Holds nothing but
// the connection.
class ZuordnungStore final {
public:
    explicit ZuordnungStore(SQLite::Database& con)
        : con(con) {}

    // Remembers that the position `name` (normalised already) of `lieferant` ('' for a
    // document naming none) went to the ingredient; the last assignment wins.
    void merke(const QString& name, const QString& lieferant, qint64 zutat_id);
    // Every remembered name of that supplier with its ingredient.
    QHash<QString, qint64> von(const QString& lieferant) const;
    // Every supplier the kitchen has met: of an ingredient, a price or an assignment, in
    // alphabetical order, none empty.
    QStringList lieferanten() const;

private:
    SQLite::Database& con;
};

} // namespace zelvo
