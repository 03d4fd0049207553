#include "zutaten_store.h"

#include "spalten.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace zelvo {

bool schreibe_preis(SQLite::Database& con, qint64 zutat_id, double preis) {
    SQLite::Statement aendern(con, "UPDATE zutat SET preis_pro_einheit = ?, "
                                   "aktualisiert_am = datetime('now') WHERE id = ?");
    aendern.bind(1, preis);
    aendern.bind(2, spalten::id(zutat_id));
    return aendern.exec() > 0;
}

std::vector<Zutat> ZutatenStore::alle() const {
    std::vector<Zutat> zutaten;
    SQLite::Statement abfrage(con, "SELECT id, name, einheit, preis_pro_einheit, lieferant "
                                   "FROM zutat ORDER BY name");
    while (abfrage.executeStep())
        zutaten.push_back({abfrage.getColumn("id").getInt64(), spalten::text(abfrage, "name"),
                           spalten::text(abfrage, "einheit"),
                           abfrage.getColumn("preis_pro_einheit").getDouble(),
                           spalten::text(abfrage, "lieferant")});
    return zutaten;
}

std::optional<qint64> ZutatenStore::erste_id() const {
    SQLite::Statement erste(con, "SELECT id FROM zutat ORDER BY name LIMIT 1");
    if (!erste.executeStep())
        return std::nullopt;
    return erste.getColumn("id").getInt64();
}

qint64 ZutatenStore::anlegen(const QString& name, const QString& einheit, double preis,
                             const QString& lieferant) {
    SQLite::Statement einfuegen(con,
                                "INSERT INTO zutat (name, einheit, lieferant) VALUES (?, ?, ?)");
    einfuegen.bind(1, name.toStdString());
    einfuegen.bind(2, einheit.toStdString());
    einfuegen.bind(3, lieferant.toStdString());
    einfuegen.exec();
    const qint64 id = con.getLastInsertRowid();
    if (preis != 0)
        schreibe_preis(con, id, preis);
    return id;
}

void ZutatenStore::aendere(qint64 id, Zutatenfeld feld, const QString& text) {
    static constexpr const char* UPDATE_SQL[] = {
        "UPDATE zutat SET name = ?, aktualisiert_am = datetime('now') WHERE id = ?",
        "UPDATE zutat SET einheit = ?, aktualisiert_am = datetime('now') WHERE id = ?",
        "UPDATE zutat SET lieferant = ?, aktualisiert_am = datetime('now') WHERE id = ?",
    };
    SQLite::Statement aendern(con, UPDATE_SQL[static_cast<int>(feld)]);
    aendern.bind(1, text.toStdString());
    aendern.bind(2, spalten::id(id));
    aendern.exec();
}

void ZutatenStore::entfernen(qint64 id) {
    SQLite::Statement loeschen(con, "DELETE FROM zutat WHERE id = ?");
    loeschen.bind(1, spalten::id(id));
    loeschen.exec();
}

} // namespace zelvo
