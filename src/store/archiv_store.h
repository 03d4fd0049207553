#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace zelvo {
class Verbindung;
}

namespace zelvo {

// One document kept in the folder of documents, as the database knows it.
struct Archivbeleg {
    qint64 id = 0;
    QString sha256; // 64 hexadecimal digits, lower case
    // Below the folder of documents: "JJJJ/MM/JJJJ-MM-TT_Lieferant_Hash.pdf".
    QString datei;
    QString originalname; // empty for pasted text
    qint64 groesse = 0;
    QString art; // "E-Rechnung", "PDF", "Bild", "Text"
    QString lieferant;
    QString nummer;
    // The document's own date, else the day it was taken over.
    QDate datum;
    QString abgelegt_am; // UTC, "JJJJ-MM-TT hh:mm:ss"
};

// A position as the document gave it.
struct Archivposition {
    QString rohtext;
    QString name;
    std::optional<QString> einheit;
    std::optional<double> menge;
    double einzelpreis = 0;
    QString artikelnummer;
};

// A price as one take-over wrote it.
struct Archivpreis {
    qint64 zutat_id = 0;
    QString zutat; // its name then
    QString einheit;
    double preis = 0;
    qint64 preiseintrag_id = 0; // 0 when the price wrote no entry (it was the same)
    bool neu = false;           // the ingredient was created by the take-over
};

// The earlier take-over a document meets: when (UTC, "JJJJ-MM-TT hh:mm:ss") and of which
// kept document.
struct Archivtreffer {
    qint64 beleg_id = 0;
    QString am;
};

// A line of the list of kept documents.
struct Archiveintrag {
    Archivbeleg beleg;
    // The first take-over that stands, empty when every one was undone or none is known
    // (a file taken back into the list).
    QString uebernommen_am;
    int positionen = 0;           // of the last take-over, as read
    double summe = 0;             // quantity times unit price of those positions
    QStringList zutaten;          // whose prices its standing take-overs wrote, by name
    bool zurueckgenommen = false; // it had take-overs, and every one was undone
};

struct Archivfilter {
    QString lieferant; // empty for every supplier
    QDate von;         // invalid for no bound
    QDate bis;
};

// The tables of kept documents. Holds nothing but the connection; writes join a caller's
// transaction, so that a document's record commits with the prices it brought.
class ArchivStore final {
public:
    explicit ArchivStore(Verbindung& con)
        : con(con) {}

    std::optional<Archivbeleg> beleg(qint64 id) const;
    std::optional<Archivbeleg> mit_hash(const QString& sha256) const;
    std::optional<Archivbeleg> mit_datei(const QString& datei) const;
    // The earliest take-over still standing of the document with that hash, or of a
    // document of that supplier and number (both compared without regard to case or the
    // spaces around them; an empty number finds nothing). A document taken back into the
    // list without a take-over counts from when it was filed.
    std::optional<Archivtreffer> frueher_mit_hash(const QString& sha256) const;
    std::optional<Archivtreffer> frueher_mit_nummer(const QString& lieferant,
                                                    const QString& nummer) const;

    // Returns the new record's id; throws when the hash or the file is recorded already.
    qint64 lege_an(const Archivbeleg& beleg);
    // One take-over of a kept document; returns its id.
    qint64 vermerke_uebernahme(qint64 beleg_id, const std::vector<Archivposition>& positionen,
                               const std::vector<Archivpreis>& preise);
    void vermerke_ruecknahme(qint64 uebernahme_id);

    // Newest document first.
    std::vector<Archiveintrag> liste(const Archivfilter& filter = {}) const;
    // Every supplier a kept document names, in name order.
    QStringList lieferanten() const;
    // Every file recorded, as stored in `datei`.
    QStringList dateien() const;
    // The document a price history entry came from.
    std::optional<Archivbeleg> zum_preiseintrag(qint64 eintrag_id) const;

private:
    Verbindung& con;
};

} // namespace zelvo
