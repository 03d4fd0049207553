/*
 * Reads and writes the records of kept documents through statements on the caller's connection. A
 * document is one row of archivbeleg; below it stand its take-overs, and below each of those its
 * positions and prices, so lege_an() must come before vermerke_uebernahme(), which needs the
 * document's id. Undoing a take-over deletes nothing but stamps zurueckgenommen_am, and the
 * lookups decide by that column what still stands. No method here opens a transaction, so a caller
 * that writes several records must hold one around them.
 */
#include "archiv_store.h"

#include "spalten.h"

#include <QHash>
#include <string>

namespace zelvo {

namespace {

// The order is a contract with beleg_aus(), which reads these columns by position 0 to 9. A query
// must name the table b, and may add columns of its own only behind them, as liste() does from 10
// on.
constexpr const char* BELEG_SPALTEN = "b.id, b.sha256, b.datei, b.originalname, b.groesse, b.art, "
                                      "b.lieferant, b.nummer, b.belegdatum, b.abgelegt_am";

// The statement must already stand on a row, so schritt() has to have returned true.
Archivbeleg beleg_aus(Anweisung& abfrage) {
    Archivbeleg b;
    b.id = abfrage.spalte(0).ganzzahl();
    b.sha256 = spalten::text(abfrage.spalte(1));
    b.datei = spalten::text(abfrage.spalte(2));
    b.originalname = spalten::text(abfrage.spalte(3));
    b.groesse = abfrage.spalte(4).ganzzahl();
    b.art = spalten::text(abfrage.spalte(5));
    b.lieferant = spalten::text(abfrage.spalte(6));
    b.nummer = spalten::text(abfrage.spalte(7));
    // Text that is no ISO date gives an invalid QDate rather than an error.
    b.datum = QDate::fromString(spalten::text(abfrage.spalte(8)), Qt::ISODate);
    b.abgelegt_am = spalten::text(abfrage.spalte(9));
    return b;
}

// The condition goes into the SQL as it stands and must hold exactly one "?", to which the value
// is bound. Both callers compare a column declared UNIQUE, so the first row is the only one.
std::optional<Archivbeleg> ein_beleg(Verbindung& con, const std::string& bedingung,
                                     const QString& wert) {
    Anweisung abfrage(con, std::string("SELECT ") + BELEG_SPALTEN + " FROM archivbeleg b WHERE " +
                               bedingung);
    abfrage.binde(1, wert.toStdString());
    if (!abfrage.schritt())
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
    Anweisung abfrage(con, std::string("SELECT ") + BELEG_SPALTEN +
                               " FROM archivbeleg b WHERE b.id = ?");
    abfrage.binde(1, spalten::id(id));
    if (!abfrage.schritt())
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
    Anweisung abfrage(con, std::string("SELECT b.id, ") + FRUEHESTE_UEBERNAHME +
                               " FROM archivbeleg b WHERE b.sha256 = ?");
    abfrage.binde(1, sha256.toStdString());
    // The moment is NULL when the document had take-overs and all were undone: MIN over no rows
    // gives NULL, and the CASE has no ELSE. With two take-overs, the first undone, the moment of
    // the second is returned.
    if (!abfrage.schritt() || abfrage.spalte(1).ist_null())
        return std::nullopt;
    return Archivtreffer{abfrage.spalte(0).ganzzahl(), spalten::text(abfrage.spalte(1))};
}

std::optional<Archivtreffer> ArchivStore::frueher_mit_nummer(const QString& lieferant,
                                                             const QString& nummer) const {
    const QString n = nummer.trimmed();
    if (n.isEmpty())
        return std::nullopt;
    // SQLite folds the case of ASCII letters only; a supplier's umlauts are compared here.
    // The moment is named in a query of its own: a condition may not use a column's name.
    Anweisung abfrage(con, std::string("SELECT id, lieferant, am FROM (SELECT b.id, "
                                       "b.lieferant, ") +
                               FRUEHESTE_UEBERNAHME +
                               " AS am FROM archivbeleg b WHERE lower(trim(b.nummer)) = "
                               "lower(?)) t WHERE am IS NOT NULL ORDER BY am");
    abfrage.binde(1, n.toStdString());
    // The rows come earliest first, so the first one whose supplier matches is the earliest
    // take-over.
    while (abfrage.schritt())
        if (spalten::text(abfrage.spalte(1))
                .trimmed()
                .compare(lieferant.trimmed(), Qt::CaseInsensitive) == 0)
            return Archivtreffer{abfrage.spalte(0).ganzzahl(), spalten::text(abfrage.spalte(2))};
    return std::nullopt;
}

// The UNIQUE columns sha256 and datei make a second record of the same document fail here.
qint64 ArchivStore::lege_an(const Archivbeleg& b) {
    Anweisung anlegen(
        con, "INSERT INTO archivbeleg (sha256, datei, originalname, groesse, art, lieferant, "
             "nummer, belegdatum, abgelegt_am) "
             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, COALESCE(?, datetime('now'))) RETURNING id");
    anlegen.binde(1, b.sha256.toStdString());
    anlegen.binde(2, b.datei.toStdString());
    anlegen.binde(3, b.originalname.toStdString());
    anlegen.binde(4, spalten::id(b.groesse));
    anlegen.binde(5, b.art.toStdString());
    // Stored without outer spaces, because liste() compares the supplier exactly with a trimmed
    // filter value.
    anlegen.binde(6, b.lieferant.trimmed().toStdString());
    anlegen.binde(7, b.nummer.trimmed().toStdString());
    anlegen.binde(8, b.datum.toString(Qt::ISODate).toStdString());
    // An empty moment is bound as NULL, which the COALESCE above turns into the current time; an
    // empty string would be stored as it is.
    if (b.abgelegt_am.isEmpty())
        anlegen.binde(9);
    else
        anlegen.binde(9, b.abgelegt_am.toStdString());
    return anlegen.neue_id();
}

qint64 ArchivStore::vermerke_uebernahme(qint64 beleg_id,
                                        const std::vector<Archivposition>& positionen,
                                        const std::vector<Archivpreis>& preise) {
    // Written first, since each position and price below refers to its id. The moment comes from
    // the column's default, and zurueckgenommen_am stays NULL, which marks the take-over as
    // standing.
    Anweisung uebernahme(con, "INSERT INTO beleguebernahme (beleg_id) VALUES (?) RETURNING id");
    uebernahme.binde(1, spalten::id(beleg_id));
    const qint64 id = uebernahme.neue_id();

    Anweisung position(con,
                       "INSERT INTO belegposition (uebernahme_id, rohtext, name, einheit, menge, "
                       "einzelpreis, artikelnummer) VALUES (?, ?, ?, ?, ?, ?, ?)");
    for (const Archivposition& p : positionen) {
        position.binde(1, spalten::id(id));
        position.binde(2, p.rohtext.toStdString());
        position.binde(3, p.name.toStdString());
        // A unit or quantity the document did not give stays NULL, so it can be told from an empty
        // text or a 0.
        if (p.einheit)
            position.binde(4, p.einheit->toStdString());
        else
            position.binde(4);
        if (p.menge)
            position.binde(5, *p.menge);
        else
            position.binde(5);
        position.binde(6, p.einzelpreis);
        position.binde(7, p.artikelnummer.toStdString());
        position.ausfuehren();
        // The statement is prepared once and must be reset before it runs with the next row's
        // values.
        position.zuruecksetzen();
    }
    Anweisung preis(con, "INSERT INTO belegpreis (uebernahme_id, zutat_id, zutat, einheit, preis, "
                         "preiseintrag_id, neu) VALUES (?, ?, ?, ?, ?, ?, ?)");
    for (const Archivpreis& p : preise) {
        preis.binde(1, spalten::id(id));
        preis.binde(2, spalten::id(p.zutat_id));
        preis.binde(3, p.zutat.toStdString());
        preis.binde(4, p.einheit.toStdString());
        preis.binde(5, p.preis);
        // The column references preis_historie, where no entry has the id 0; NULL says that there
        // is none.
        if (p.preiseintrag_id > 0)
            preis.binde(6, spalten::id(p.preiseintrag_id));
        else
            preis.binde(6);
        preis.binde(7, p.neu ? 1 : 0);
        preis.ausfuehren();
        preis.zuruecksetzen();
    }
    return id;
}

// A take-over already undone keeps its first moment, as the condition then matches no row. An
// unknown id likewise changes nothing and raises no error here.
void ArchivStore::vermerke_ruecknahme(qint64 uebernahme_id) {
    Anweisung ruecknahme(con, "UPDATE beleguebernahme SET zurueckgenommen_am = "
                              "datetime('now') WHERE id = ? AND zurueckgenommen_am IS NULL");
    ruecknahme.binde(1, spalten::id(uebernahme_id));
    ruecknahme.ausfuehren();
}

std::vector<Archiveintrag> ArchivStore::liste(const Archivfilter& filter) const {
    std::vector<Archiveintrag> eintraege;
    // Positions and sum belong to the take-over with the highest id, even if it was undone. A
    // missing quantity counts as 1 in the sum: 2 at 3.50 and one without quantity at 4.00 give
    // 11.00. Each numbered parameter stands twice but is bound once, and an empty string switches
    // its condition off. The date bounds include their own day and work on text because ISO dates
    // sort like the days they name.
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
    Anweisung abfrage(con, sql);
    abfrage.binde(1, filter.lieferant.trimmed().toStdString());
    abfrage.binde(2, filter.von.isValid() ? filter.von.toString(Qt::ISODate).toStdString() : "");
    abfrage.binde(3, filter.bis.isValid() ? filter.bis.toString(Qt::ISODate).toStdString() : "");
    // From a document's id to its index in eintraege. An index stays valid while the vector grows;
    // a pointer would not.
    QHash<qint64, std::size_t> platz;
    while (abfrage.schritt()) {
        Archiveintrag e;
        e.beleg = beleg_aus(abfrage);
        e.uebernommen_am = spalten::text(abfrage.spalte(10));
        const qint64 alle = abfrage.spalte(11).ganzzahl();
        // A document without any take-over is not marked as undone, hence the check for more than
        // none.
        e.zurueckgenommen = alle > 0 && abfrage.spalte(12).ganzzahl() == 0;
        e.positionen = abfrage.spalte(13).ganzzahl();
        e.summe = abfrage.spalte(14).kommazahl();
        // Must come before the push_back: size() is still the index the entry will get, and e has
        // not been moved from yet.
        platz.insert(e.beleg.id, eintraege.size());
        eintraege.push_back(std::move(e));
    }
    if (eintraege.empty())
        return eintraege;
    // Each name once below, in the order the take-over wrote them.
    Anweisung zutaten(con,
                      "SELECT u.beleg_id, COALESCE(z.name, p.zutat) FROM belegpreis p "
                      "JOIN beleguebernahme u ON u.id = p.uebernahme_id "
                      "LEFT JOIN zutat z ON z.id = p.zutat_id "
                      "WHERE u.zurueckgenommen_am IS NULL ORDER BY u.beleg_id, p.id");
    // The name is the ingredient's present one; once the ingredient is deleted, zutat_id is NULL
    // and the name noted at the take-over serves instead. The query covers all documents, so those
    // the filter left out are skipped here.
    while (zutaten.schritt()) {
        const auto it = platz.constFind(zutaten.spalte(0).ganzzahl());
        if (it == platz.constEnd())
            continue;
        QStringList& namen = eintraege[*it].zutaten;
        const QString name = spalten::text(zutaten.spalte(1));
        if (!namen.contains(name))
            namen << name;
    }
    return eintraege;
}

// Names that differ only in case are listed separately, which fits the exact comparison in
// liste().
QStringList ArchivStore::lieferanten() const {
    QStringList namen;
    Anweisung abfrage(con, "SELECT DISTINCT lieferant FROM archivbeleg "
                           "WHERE lieferant <> '' ORDER BY lieferant");
    while (abfrage.schritt())
        namen << spalten::text(abfrage.spalte(0));
    return namen;
}

QStringList ArchivStore::dateien() const {
    QStringList dateien;
    Anweisung abfrage(con, "SELECT datei FROM archivbeleg ORDER BY id");
    while (abfrage.schritt())
        dateien << spalten::text(abfrage.spalte(0));
    return dateien;
}

// A take-over that was undone still leads to its document, as zurueckgenommen_am is not looked at.
// Deleting a history entry sets preiseintrag_id to NULL, and its id then finds nothing.
std::optional<Archivbeleg> ArchivStore::zum_preiseintrag(qint64 eintrag_id) const {
    Anweisung abfrage(con, std::string("SELECT ") + BELEG_SPALTEN +
                               " FROM belegpreis p JOIN beleguebernahme u "
                               "ON u.id = p.uebernahme_id JOIN archivbeleg b "
                               "ON b.id = u.beleg_id WHERE p.preiseintrag_id = ?");
    abfrage.binde(1, spalten::id(eintrag_id));
    if (!abfrage.schritt())
        return std::nullopt;
    return beleg_aus(abfrage);
}

} // namespace zelvo
