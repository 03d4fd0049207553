#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace zelvo {
class Verbindung;
}

namespace zelvo {

// What invoices' positions were assigned to, in the table `zuordnung`. Holds nothing but
// the connection.
// What a pack of a remembered article holds in its ingredient's unit, and when that was said.
struct Gemerkterfaktor {
    double faktor = 1;
    QString am; // UTC, as SQLite's datetime('now') writes it
};

class ZuordnungStore final {
public:
    explicit ZuordnungStore(Verbindung& con)
        : con(con) {}

    // Remembers that the position `name` (normalised already) of `lieferant` ('' for a
    // document naming none) went to the ingredient; the last assignment wins.
    // With `faktor` what one pack of the row's unit held in the ingredient's unit; nothing
    // where the row needed no conversion.
    void merke(const QString& name, const QString& lieferant, qint64 zutat_id,
               std::optional<double> faktor = std::nullopt);
    // Every remembered name of that supplier with its ingredient.
    QHash<QString, qint64> von(const QString& lieferant) const;
    // The remembered pack contents of that supplier's articles, by name as `von` keys them.
    QHash<QString, Gemerkterfaktor> faktoren_von(const QString& lieferant) const;
    // Remembers that documents with this VAT number or IBAN are the supplier's.
    void merke_kennung(const QString& kennung, const QString& lieferant);
    // The supplier the first known of these identifiers belongs to; empty for none.
    QString lieferant_mit(const QStringList& kennungen) const;
    // Every supplier the kitchen has met: of an ingredient, a price or an assignment, in
    // alphabetical order, none empty.
    QStringList lieferanten() const;

private:
    Verbindung& con;
};

} // namespace zelvo
