#include "gerichte_store.h"

#include "spalten.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

namespace zelvo {

namespace {

GerichtKopf kopf_aus(SQLite::Statement& abfrage) {
    return {abfrage.getColumn("id").getInt64(), spalten::text(abfrage, "name"),
            abfrage.getColumn("verkaufspreis").getDouble(),
            static_cast<int>(abfrage.getColumn("mwst_satz").getInt64())};
}

std::vector<Rezeptzeile> zeilen_aus(SQLite::Statement& abfrage) {
    std::vector<Rezeptzeile> zeilen;
    while (abfrage.executeStep())
        zeilen.push_back(
            {abfrage.getColumn("id").getInt64(), abfrage.getColumn("gericht_id").getInt64(),
             abfrage.getColumn("zutat_id").getInt64(), abfrage.getColumn("menge").getDouble(),
             abfrage.getColumn("preis_pro_einheit").getDouble()});
    return zeilen;
}

} // namespace

std::vector<GerichtKopf> GerichteStore::alle() const {
    std::vector<GerichtKopf> koepfe;
    SQLite::Statement abfrage(
        con, "SELECT id, name, verkaufspreis, mwst_satz FROM gericht ORDER BY name");
    while (abfrage.executeStep())
        koepfe.push_back(kopf_aus(abfrage));
    return koepfe;
}

std::optional<GerichtKopf> GerichteStore::kopf(qint64 gericht_id) const {
    SQLite::Statement abfrage(
        con, "SELECT id, name, verkaufspreis, mwst_satz FROM gericht WHERE id = ?");
    abfrage.bind(1, spalten::id(gericht_id));
    if (!abfrage.executeStep())
        return std::nullopt;
    return kopf_aus(abfrage);
}

std::vector<Rezeptzeile> GerichteStore::zeilen(qint64 gericht_id) const {
    SQLite::Statement abfrage(con, "SELECT r.id, r.gericht_id, r.zutat_id, r.menge, "
                                   "z.preis_pro_einheit "
                                   "FROM rezeptzeile r JOIN zutat z ON z.id = r.zutat_id "
                                   "WHERE r.gericht_id = ? ORDER BY z.name");
    abfrage.bind(1, spalten::id(gericht_id));
    return zeilen_aus(abfrage);
}

std::vector<Rezeptzeile> GerichteStore::alle_zeilen() const {
    SQLite::Statement abfrage(con, "SELECT r.id, r.gericht_id, r.zutat_id, r.menge, "
                                   "z.preis_pro_einheit "
                                   "FROM rezeptzeile r JOIN zutat z ON z.id = r.zutat_id "
                                   "ORDER BY r.gericht_id, r.id");
    return zeilen_aus(abfrage);
}

std::vector<GerichtKopf> GerichteStore::mit_zutat(qint64 zutat_id) const {
    std::vector<GerichtKopf> koepfe;
    SQLite::Statement abfrage(con, "SELECT id, name, verkaufspreis, mwst_satz FROM gericht "
                                   "WHERE id IN (SELECT gericht_id FROM rezeptzeile "
                                   "WHERE zutat_id = ?) ORDER BY name");
    abfrage.bind(1, spalten::id(zutat_id));
    while (abfrage.executeStep())
        koepfe.push_back(kopf_aus(abfrage));
    return koepfe;
}

qint64 GerichteStore::anlegen(const QString& name, double verkaufspreis) {
    SQLite::Statement einfuegen(con, "INSERT INTO gericht (name, verkaufspreis) VALUES (?, ?)");
    einfuegen.bind(1, name.toStdString());
    einfuegen.bind(2, verkaufspreis);
    einfuegen.exec();
    return con.getLastInsertRowid();
}

qint64 GerichteStore::duplizieren(qint64 gericht_id, const QString& name) {
    SQLite::Transaction transaktion(con, SQLite::TransactionBehavior::IMMEDIATE);
    SQLite::Statement kopieren(con, "INSERT INTO gericht (name, verkaufspreis, mwst_satz) "
                                    "SELECT ?, verkaufspreis, mwst_satz FROM gericht WHERE id = ?");
    kopieren.bind(1, name.toStdString());
    kopieren.bind(2, spalten::id(gericht_id));
    kopieren.exec();
    const qint64 neu = con.getLastInsertRowid();
    SQLite::Statement zeilen(con, "INSERT INTO rezeptzeile (gericht_id, zutat_id, menge) "
                                  "SELECT ?, zutat_id, menge FROM rezeptzeile WHERE gericht_id = ? "
                                  "ORDER BY id");
    zeilen.bind(1, spalten::id(neu));
    zeilen.bind(2, spalten::id(gericht_id));
    zeilen.exec();
    transaktion.commit();
    return neu;
}

void GerichteStore::entfernen(qint64 gericht_id) {
    SQLite::Statement loeschen(con, "DELETE FROM gericht WHERE id = ?");
    loeschen.bind(1, spalten::id(gericht_id));
    loeschen.exec();
}

void GerichteStore::speichere_kopf(const GerichtKopf& kopf) {
    SQLite::Statement aendern(con, "UPDATE gericht SET name = ?, verkaufspreis = ?, "
                                   "mwst_satz = ?, aktualisiert_am = datetime('now') "
                                   "WHERE id = ?");
    aendern.bind(1, kopf.name.toStdString());
    aendern.bind(2, kopf.verkaufspreis);
    aendern.bind(3, kopf.mwst_satz);
    aendern.bind(4, spalten::id(kopf.id));
    aendern.exec();
}

void GerichteStore::setze_name(qint64 gericht_id, const QString& name) {
    // Outside a transaction every statement commits as it completes.
    SQLite::Statement aendern(
        con, "UPDATE gericht SET name = ?, aktualisiert_am = datetime('now') WHERE id = ?");
    aendern.bind(1, name.toStdString());
    aendern.bind(2, spalten::id(gericht_id));
    aendern.exec();
}

void GerichteStore::setze_verkaufspreis(qint64 gericht_id, double verkaufspreis) {
    SQLite::Statement aendern(con, "UPDATE gericht SET verkaufspreis = ?, "
                                   "aktualisiert_am = datetime('now') WHERE id = ?");
    aendern.bind(1, verkaufspreis);
    aendern.bind(2, spalten::id(gericht_id));
    aendern.exec();
}

void GerichteStore::setze_mwst_satz(qint64 gericht_id, int mwst_satz) {
    SQLite::Statement aendern(
        con, "UPDATE gericht SET mwst_satz = ?, aktualisiert_am = datetime('now') WHERE id = ?");
    aendern.bind(1, mwst_satz);
    aendern.bind(2, spalten::id(gericht_id));
    aendern.exec();
}

qint64 GerichteStore::zeile_anlegen(qint64 gericht_id, qint64 zutat_id, double menge) {
    SQLite::Statement einfuegen(
        con, "INSERT INTO rezeptzeile (gericht_id, zutat_id, menge) VALUES (?, ?, ?)");
    einfuegen.bind(1, spalten::id(gericht_id));
    einfuegen.bind(2, spalten::id(zutat_id));
    einfuegen.bind(3, menge);
    einfuegen.exec();
    return con.getLastInsertRowid();
}

void GerichteStore::setze_menge(qint64 zeile_id, double menge) {
    SQLite::Statement aendern(con, "UPDATE rezeptzeile SET menge = ? WHERE id = ?");
    aendern.bind(1, menge);
    aendern.bind(2, spalten::id(zeile_id));
    aendern.exec();
}

void GerichteStore::setze_zutat(qint64 zeile_id, qint64 zutat_id) {
    SQLite::Statement aendern(con, "UPDATE rezeptzeile SET zutat_id = ? WHERE id = ?");
    aendern.bind(1, spalten::id(zutat_id));
    aendern.bind(2, spalten::id(zeile_id));
    aendern.exec();
}

void GerichteStore::zeile_entfernen(qint64 zeile_id) {
    SQLite::Statement loeschen(con, "DELETE FROM rezeptzeile WHERE id = ?");
    loeschen.bind(1, spalten::id(zeile_id));
    loeschen.exec();
}

} // namespace zelvo
