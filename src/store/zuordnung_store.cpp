/*
 * Keeps what the user's assignments taught: which ingredient a supplier's article went to, how
 * much a pack held, and which identifiers belong to which supplier. Writing is an upsert, so a key
 * has one row and the latest call replaces the earlier one. Reading collects the rows of one
 * supplier into a hash keyed by article name. Each method prepares its own statement, and none
 * opens a transaction.
 */
#include "zuordnung_store.h"

#include "spalten.h"

namespace zelvo {

void ZuordnungStore::merke(const QString& name, const QString& lieferant, qint64 zutat_id,
                           std::optional<double> faktor) {
    // The update replaces `faktor` as well: after a call with 6 and a second one without a factor,
    // the column is NULL and faktoren_von no longer lists the article.
    Anweisung merken(
        con, "INSERT INTO zuordnung (name, lieferant, zutat_id, faktor) VALUES (?, ?, ?, ?) "
             "ON CONFLICT (name, lieferant) DO UPDATE SET zutat_id = excluded.zutat_id, "
             "faktor = excluded.faktor, zugeordnet_am = datetime('now')");
    merken.binde(1, name.toStdString());
    merken.binde(2, lieferant.toStdString());
    merken.binde(3, spalten::id(zutat_id));
    // A missing factor is stored as NULL, not as 1, because faktoren_von tells the two apart.
    if (faktor)
        merken.binde(4, *faktor);
    else
        merken.binde(4);
    merken.ausfuehren();
}

QHash<QString, Gemerkterfaktor> ZuordnungStore::faktoren_von(const QString& lieferant) const {
    QHash<QString, Gemerkterfaktor> gemerkt;
    Anweisung abfrage(con, "SELECT name, faktor, zugeordnet_am FROM zuordnung "
                           "WHERE lieferant = ? AND faktor IS NOT NULL");
    abfrage.binde(1, lieferant.toStdString());
    while (abfrage.schritt())
        gemerkt.insert(spalten::text(abfrage, "name"), {abfrage.spalte("faktor").kommazahl(),
                                                        spalten::text(abfrage, "zugeordnet_am")});
    return gemerkt;
}

// Passing '' finds the assignments of documents that named no supplier. Name and supplier together
// are unique, so no insert below overwrites another.
QHash<QString, qint64> ZuordnungStore::von(const QString& lieferant) const {
    QHash<QString, qint64> gemerkt;
    Anweisung abfrage(con, "SELECT name, zutat_id FROM zuordnung WHERE lieferant = ?");
    abfrage.binde(1, lieferant.toStdString());
    while (abfrage.schritt())
        gemerkt.insert(spalten::text(abfrage, "name"), abfrage.spalte("zutat_id").ganzzahl());
    return gemerkt;
}

// The identifier alone is the key, so it belongs to one supplier at a time; naming another one
// moves it.
void ZuordnungStore::merke_kennung(const QString& kennung, const QString& lieferant) {
    Anweisung merken(con, "INSERT INTO lieferant_kennung (kennung, lieferant) VALUES (?, ?) "
                          "ON CONFLICT (kennung) DO UPDATE SET lieferant = excluded.lieferant");
    merken.binde(1, kennung.toStdString());
    merken.binde(2, lieferant.toStdString());
    merken.ausfuehren();
}

// The order of the list decides: if both identifiers of a document are known, the first one's
// supplier is returned, and the second counts only when the first is unknown.
QString ZuordnungStore::lieferant_mit(const QStringList& kennungen) const {
    Anweisung abfrage(con, "SELECT lieferant FROM lieferant_kennung WHERE kennung = ?");
    for (const QString& kennung : kennungen) {
        // The previous round has stepped the statement, so it is reset before it takes the next
        // value.
        abfrage.zuruecksetzen();
        abfrage.binde(1, kennung.toStdString());
        if (abfrage.schritt())
            return spalten::text(abfrage.spalte(0));
    }
    return QString();
}

QStringList ZuordnungStore::lieferanten() const {
    QStringList alle;
    // UNION drops duplicates across the three tables, and the comparison with '' also leaves out
    // NULL.
    Anweisung abfrage(con, "SELECT lieferant FROM zutat WHERE lieferant <> '' "
                           "UNION SELECT lieferant FROM preis_historie WHERE lieferant <> '' "
                           "UNION SELECT lieferant FROM zuordnung WHERE lieferant <> '' "
                           "ORDER BY 1");
    while (abfrage.schritt())
        alle.append(spalten::text(abfrage.spalte(0)));
    return alle;
}

} // namespace zelvo
