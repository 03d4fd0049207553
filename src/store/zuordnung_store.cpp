#include "zuordnung_store.h"

#include "spalten.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace zelvo {

void ZuordnungStore::merke(const QString& name, const QString& lieferant, qint64 zutat_id,
                           std::optional<double> faktor) {
    SQLite::Statement merken(
        con, "INSERT INTO zuordnung (name, lieferant, zutat_id, faktor) VALUES (?, ?, ?, ?) "
             "ON CONFLICT (name, lieferant) DO UPDATE SET zutat_id = excluded.zutat_id, "
             "faktor = excluded.faktor, zugeordnet_am = datetime('now')");
    merken.bind(1, name.toStdString());
    merken.bind(2, lieferant.toStdString());
    merken.bind(3, spalten::id(zutat_id));
    if (faktor)
        merken.bind(4, *faktor);
    else
        merken.bind(4);
    merken.exec();
}

QHash<QString, Gemerkterfaktor> ZuordnungStore::faktoren_von(const QString& lieferant) const {
    QHash<QString, Gemerkterfaktor> gemerkt;
    SQLite::Statement abfrage(con, "SELECT name, faktor, zugeordnet_am FROM zuordnung "
                                   "WHERE lieferant = ? AND faktor IS NOT NULL");
    abfrage.bind(1, lieferant.toStdString());
    while (abfrage.executeStep())
        gemerkt.insert(spalten::text(abfrage, "name"),
                       {abfrage.getColumn("faktor").getDouble(),
                        spalten::text(abfrage, "zugeordnet_am")});
    return gemerkt;
}

QHash<QString, qint64> ZuordnungStore::von(const QString& lieferant) const {
    QHash<QString, qint64> gemerkt;
    SQLite::Statement abfrage(con, "SELECT name, zutat_id FROM zuordnung WHERE lieferant = ?");
    abfrage.bind(1, lieferant.toStdString());
    while (abfrage.executeStep())
        gemerkt.insert(spalten::text(abfrage, "name"), abfrage.getColumn("zutat_id").getInt64());
    return gemerkt;
}

void ZuordnungStore::merke_kennung(const QString& kennung, const QString& lieferant) {
    SQLite::Statement merken(con, "INSERT INTO lieferant_kennung (kennung, lieferant) VALUES (?, ?) "
                                  "ON CONFLICT (kennung) DO UPDATE SET lieferant = excluded.lieferant");
    merken.bind(1, kennung.toStdString());
    merken.bind(2, lieferant.toStdString());
    merken.exec();
}

QString ZuordnungStore::lieferant_mit(const QStringList& kennungen) const {
    SQLite::Statement abfrage(con, "SELECT lieferant FROM lieferant_kennung WHERE kennung = ?");
    for (const QString& kennung : kennungen) {
        abfrage.reset();
        abfrage.bind(1, kennung.toStdString());
        if (abfrage.executeStep())
            return spalten::text(abfrage.getColumn(0));
    }
    return QString();
}

QStringList ZuordnungStore::lieferanten() const {
    QStringList alle;
    SQLite::Statement abfrage(con,
                              "SELECT lieferant FROM zutat WHERE lieferant <> '' "
                              "UNION SELECT lieferant FROM preis_historie WHERE lieferant <> '' "
                              "UNION SELECT lieferant FROM zuordnung WHERE lieferant <> '' "
                              "ORDER BY 1");
    while (abfrage.executeStep())
        alle.append(spalten::text(abfrage.getColumn(0)));
    return alle;
}

} // namespace zelvo
