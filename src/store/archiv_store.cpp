#include "archiv_store.h"

#include "spalten.h"

#include <QHash>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <string>

namespace zelvo {

namespace {

constexpr const char* BELEG_SPALTEN = "b.id, b.sha256, b.datei, b.originalname, b.groesse, b.art, "
                                      "b.lieferant, b.nummer, b.belegdatum, b.abgelegt_am";

Archivbeleg beleg_aus(SQLite::Statement& abfrage) {
    Archivbeleg b;
    b.id = abfrage.getColumn(0).getInt64();
    b.sha256 = spalten::text(abfrage.getColumn(1));
    b.datei = spalten::text(abfrage.getColumn(2));
    b.originalname = spalten::text(abfrage.getColumn(3));
    b.groesse = abfrage.getColumn(4).getInt64();
    b.art = spalten::text(abfrage.getColumn(5));
    b.lieferant = spalten::text(abfrage.getColumn(6));
    b.nummer = spalten::text(abfrage.getColumn(7));
    b.datum = QDate::fromString(spalten::text(abfrage.getColumn(8)), Qt::ISODate);
    b.abgelegt_am = spalten::text(abfrage.getColumn(9));
    return b;
}

std::optional<Archivbeleg> ein_beleg(SQLite::Database& con, const std::string& bedingung,
                                     const QString& wert) {
    SQLite::Statement abfrage(con, std::string("SELECT ") + BELEG_SPALTEN +
                                       " FROM archivbeleg b WHERE " + bedingung);
    abfrage.bind(1, wert.toStdString());
    if (!abfrage.executeStep())
        return std::nullopt;
    return beleg_aus(abfrage);
}

// When a document was first taken over and the take-over still stands; a document with no
// take-over at all was taken back into the list and counts from its filing.
constexpr const char* FRUEHESTE_UEBERNAHME =
    "COALESCE((SELECT MIN(u.uebernommen_am) FROM beleguebernahme u "
    "          WHERE u.beleg_id = b.id AND u.zurueckgenommen_am IS NULL), "
    "         CASE WHEN NOT EXISTS (SELECT 1 FROM beleguebernahme u WHERE u.beleg_id = b.id) "
    "              THEN b.abgelegt_am END)";

} // namespace

std::optional<Archivbeleg> ArchivStore::beleg(qint64 id) const {
    SQLite::Statement abfrage(con, std::string("SELECT ") + BELEG_SPALTEN +
                                       " FROM archivbeleg b WHERE b.id = ?");
    abfrage.bind(1, spalten::id(id));
    if (!abfrage.executeStep())
        return std::nullopt;
    return beleg_aus(abfrage);
}

std::optional<Archivbeleg> ArchivStore::mit_hash(const QString& sha256) const {
    return ein_beleg(con, "b.sha256 = ?", sha256);
}

std::optional<Archivbeleg> ArchivStore::mit_datei(const QString& datei) const {
    return ein_beleg(con, "b.datei = ?", datei);
}

std::optional<Archivtreffer> ArchivStore::frueher_mit_hash(const QString& sha256) const {
    SQLite::Statement abfrage(con, std::string("SELECT b.id, ") + FRUEHESTE_UEBERNAHME +
                                       " FROM archivbeleg b WHERE b.sha256 = ?");
    abfrage.bind(1, sha256.toStdString());
    if (!abfrage.executeStep() || abfrage.getColumn(1).isNull())
        return std::nullopt;
    return Archivtreffer{abfrage.getColumn(0).getInt64(), spalten::text(abfrage.getColumn(1))};
}

std::optional<Archivtreffer> ArchivStore::frueher_mit_nummer(const QString& lieferant,
                                                             const QString& nummer) const {
    const QString n = nummer.trimmed();
    if (n.isEmpty())
        return std::nullopt;
    // SQLite folds the case of ASCII letters only; a supplier's umlauts are compared here.
    SQLite::Statement abfrage(con, std::string("SELECT b.id, b.lieferant, ") +
                                       FRUEHESTE_UEBERNAHME +
                                       " AS am FROM archivbeleg b WHERE lower(trim(b.nummer)) = "
                                       "lower(?) AND am IS NOT NULL ORDER BY am");
    abfrage.bind(1, n.toStdString());
    while (abfrage.executeStep())
        if (spalten::text(abfrage.getColumn(1))
                .trimmed()
                .compare(lieferant.trimmed(), Qt::CaseInsensitive) == 0)
            return Archivtreffer{abfrage.getColumn(0).getInt64(),
                                 spalten::text(abfrage.getColumn(2))};
    return std::nullopt;
}

qint64 ArchivStore::lege_an(const Archivbeleg& b) {
    SQLite::Statement anlegen(
        con, "INSERT INTO archivbeleg (sha256, datei, originalname, groesse, art, lieferant, "
             "nummer, belegdatum, abgelegt_am) "
             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, COALESCE(?, datetime('now')))");
    anlegen.bind(1, b.sha256.toStdString());
    anlegen.bind(2, b.datei.toStdString());
    anlegen.bind(3, b.originalname.toStdString());
    anlegen.bind(4, spalten::id(b.groesse));
    anlegen.bind(5, b.art.toStdString());
    anlegen.bind(6, b.lieferant.trimmed().toStdString());
    anlegen.bind(7, b.nummer.trimmed().toStdString());
    anlegen.bind(8, b.datum.toString(Qt::ISODate).toStdString());
    if (b.abgelegt_am.isEmpty())
        anlegen.bind(9);
    else
        anlegen.bind(9, b.abgelegt_am.toStdString());
    anlegen.exec();
    return con.getLastInsertRowid();
}

qint64 ArchivStore::vermerke_uebernahme(qint64 beleg_id,
                                        const std::vector<Archivposition>& positionen,
                                        const std::vector<Archivpreis>& preise) {
    SQLite::Statement uebernahme(con, "INSERT INTO beleguebernahme (beleg_id) VALUES (?)");
    uebernahme.bind(1, spalten::id(beleg_id));
    uebernahme.exec();
    const qint64 id = con.getLastInsertRowid();

    SQLite::Statement position(
        con, "INSERT INTO belegposition (uebernahme_id, rohtext, name, einheit, menge, "
             "einzelpreis, artikelnummer) VALUES (?, ?, ?, ?, ?, ?, ?)");
    for (const Archivposition& p : positionen) {
        position.bind(1, spalten::id(id));
        position.bind(2, p.rohtext.toStdString());
        position.bind(3, p.name.toStdString());
        if (p.einheit)
            position.bind(4, p.einheit->toStdString());
        else
            position.bind(4);
        if (p.menge)
            position.bind(5, *p.menge);
        else
            position.bind(5);
        position.bind(6, p.einzelpreis);
        position.bind(7, p.artikelnummer.toStdString());
        position.exec();
        position.reset();
    }
    SQLite::Statement preis(
        con, "INSERT INTO belegpreis (uebernahme_id, zutat_id, zutat, einheit, preis, "
             "preiseintrag_id, neu) VALUES (?, ?, ?, ?, ?, ?, ?)");
    for (const Archivpreis& p : preise) {
        preis.bind(1, spalten::id(id));
        preis.bind(2, spalten::id(p.zutat_id));
        preis.bind(3, p.zutat.toStdString());
        preis.bind(4, p.einheit.toStdString());
        preis.bind(5, p.preis);
        if (p.preiseintrag_id > 0)
            preis.bind(6, spalten::id(p.preiseintrag_id));
        else
            preis.bind(6);
        preis.bind(7, p.neu ? 1 : 0);
        preis.exec();
        preis.reset();
    }
    return id;
}

void ArchivStore::vermerke_ruecknahme(qint64 uebernahme_id) {
    SQLite::Statement ruecknahme(con,
                                 "UPDATE beleguebernahme SET zurueckgenommen_am = "
                                 "datetime('now') WHERE id = ? AND zurueckgenommen_am IS NULL");
    ruecknahme.bind(1, spalten::id(uebernahme_id));
    ruecknahme.exec();
}

std::vector<Archiveintrag> ArchivStore::liste(const Archivfilter& filter) const {
    std::vector<Archiveintrag> eintraege;
    std::string sql =
        std::string("SELECT ") + BELEG_SPALTEN + ", " +
        "(SELECT MIN(u.uebernommen_am) FROM beleguebernahme u WHERE u.beleg_id = b.id "
        " AND u.zurueckgenommen_am IS NULL), "
        "(SELECT COUNT(*) FROM beleguebernahme u WHERE u.beleg_id = b.id), "
        "(SELECT COUNT(*) FROM beleguebernahme u WHERE u.beleg_id = b.id "
        " AND u.zurueckgenommen_am IS NULL), "
        "(SELECT COUNT(*) FROM belegposition p WHERE p.uebernahme_id = "
        " (SELECT MAX(u.id) FROM beleguebernahme u WHERE u.beleg_id = b.id)), "
        "(SELECT COALESCE(SUM(COALESCE(p.menge, 1) * p.einzelpreis), 0) FROM belegposition p "
        " WHERE p.uebernahme_id = (SELECT MAX(u.id) FROM beleguebernahme u "
        " WHERE u.beleg_id = b.id)) "
        "FROM archivbeleg b WHERE (?1 = '' OR b.lieferant = ?1) "
        "AND (?2 = '' OR b.belegdatum >= ?2) AND (?3 = '' OR b.belegdatum <= ?3) "
        "ORDER BY b.belegdatum DESC, b.id DESC";
    SQLite::Statement abfrage(con, sql);
    abfrage.bind(1, filter.lieferant.trimmed().toStdString());
    abfrage.bind(2, filter.von.isValid() ? filter.von.toString(Qt::ISODate).toStdString() : "");
    abfrage.bind(3, filter.bis.isValid() ? filter.bis.toString(Qt::ISODate).toStdString() : "");
    QHash<qint64, std::size_t> platz;
    while (abfrage.executeStep()) {
        Archiveintrag e;
        e.beleg = beleg_aus(abfrage);
        e.uebernommen_am = spalten::text(abfrage.getColumn(10));
        const qint64 alle = abfrage.getColumn(11).getInt64();
        e.zurueckgenommen = alle > 0 && abfrage.getColumn(12).getInt64() == 0;
        e.positionen = abfrage.getColumn(13).getInt();
        e.summe = abfrage.getColumn(14).getDouble();
        platz.insert(e.beleg.id, eintraege.size());
        eintraege.push_back(std::move(e));
    }
    if (eintraege.empty())
        return eintraege;
    SQLite::Statement zutaten(
        con, "SELECT DISTINCT u.beleg_id, COALESCE(z.name, p.zutat) FROM belegpreis p "
             "JOIN beleguebernahme u ON u.id = p.uebernahme_id "
             "LEFT JOIN zutat z ON z.id = p.zutat_id "
             "WHERE u.zurueckgenommen_am IS NULL ORDER BY u.beleg_id, p.id");
    while (zutaten.executeStep()) {
        const auto it = platz.constFind(zutaten.getColumn(0).getInt64());
        if (it == platz.constEnd())
            continue;
        QStringList& namen = eintraege[*it].zutaten;
        const QString name = spalten::text(zutaten.getColumn(1));
        if (!namen.contains(name))
            namen << name;
    }
    return eintraege;
}

QStringList ArchivStore::lieferanten() const {
    QStringList namen;
    SQLite::Statement abfrage(con, "SELECT DISTINCT lieferant FROM archivbeleg "
                                   "WHERE lieferant <> '' ORDER BY lieferant");
    while (abfrage.executeStep())
        namen << spalten::text(abfrage.getColumn(0));
    return namen;
}

QStringList ArchivStore::dateien() const {
    QStringList dateien;
    SQLite::Statement abfrage(con, "SELECT datei FROM archivbeleg ORDER BY id");
    while (abfrage.executeStep())
        dateien << spalten::text(abfrage.getColumn(0));
    return dateien;
}

std::optional<Archivbeleg> ArchivStore::zum_preiseintrag(qint64 eintrag_id) const {
    SQLite::Statement abfrage(con, std::string("SELECT ") + BELEG_SPALTEN +
                                       " FROM belegpreis p JOIN beleguebernahme u "
                                       "ON u.id = p.uebernahme_id JOIN archivbeleg b "
                                       "ON b.id = u.beleg_id WHERE p.preiseintrag_id = ?");
    abfrage.bind(1, spalten::id(eintrag_id));
    if (!abfrage.executeStep())
        return std::nullopt;
    return beleg_aus(abfrage);
}

} // namespace zelvo
