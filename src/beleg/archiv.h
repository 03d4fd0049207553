#pragma once

#include "archiv_store.h"
#include "beleg_lesen.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace zelvo {
class Verbindung;
}

namespace zelvo {

struct Uebernahmebilanz;

// Where the documents taken over are kept, month by month ("JJJJ/MM/"): "Zelvo/Belege" in
// the user's documents folder. Zelvo never prunes it.
QString belegordner();

// A document as it was received: the bytes of its file, or the text that was pasted.
struct Belegquelle {
    QByteArray inhalt;
    QString originalname; // the file's name; empty for pasted text
    QString endung;       // lower case, without the dot: "pdf", "xml", "png", "txt"
};
// Throws std::runtime_error (German) when the file cannot be read.
Belegquelle datei_als_quelle(const QString& pfad);
Belegquelle text_als_quelle(const QString& text);

QString sha256_von(const QByteArray& inhalt);

// What is kept of a document beside its file.
struct Belegangaben {
    QString lieferant;
    QString nummer;
    // The document's own date, else `heute`.
    QDate datum;
    QString art; // "E-Rechnung", "PDF", "Bild", "Text"
};
// From the reading and the supplier the take-over names; a pasted text's number and date
// are read from its head ("Rechnungs-Nr.: …", "Rechnungsdatum: …").
Belegangaben belegangaben(const Belegquelle& quelle, const Belegergebnis& gelesen,
                          const QString& lieferant, const QDate& heute = QDate::currentDate());

// The path a document is kept under, below the folder of documents:
// "2026/11/2026-11-12_Großmarkt_3f2a9c0d1e2b4a5f.pdf" (date, supplier, the first 16 digits
// of its SHA-256, its own extension).
QString archivname(const Belegangaben& angaben, const QString& sha256, const QString& endung);

// One file laid down under `ordner`.
struct Ablage {
    QString datei; // below `ordner`
    QString sha256;
    // This take-over answers for the file: it goes if the take-over does not commit. False
    // for the file of a document recorded before.
    bool neu = false;
};
// Writes the document to `ordner`/`datei`, never over another file: first a note that it
// is pending (".offen/<SHA-256>"), then the file under a temporary name, synced to the disk,
// made read-only and given its name, and the folder synced. A file of that name with the
// same contents (left by a take-over that failed) is taken as it is, under a note of its
// own. Throws std::runtime_error (German) on failure, leaving
// nothing behind.
Ablage lege_datei_ab(const QString& ordner, const Belegquelle& quelle, const QString& datei);
// After the take-over committed: the note that it is pending goes.
void schliesse_ab(const QString& ordner, const Ablage& ablage);
// After the take-over failed: a file written for it goes, with its note.
void verwirf(const QString& ordner, const Ablage& ablage);

// The document's file and record for one take-over. lege_ab before the take-over's
// transaction, vermerke inside it, abschliessen after its commit; a file written for a
// take-over that did not commit is removed when the object goes.
class Belegablage final {
public:
    Belegablage(Belegquelle quelle, Belegergebnis gelesen, QString lieferant,
                QString ordner = belegordner());
    ~Belegablage();
    Belegablage(const Belegablage&) = delete;
    Belegablage& operator=(const Belegablage&) = delete;

    void lege_ab(Verbindung& con);
    // Returns the take-over's id in the archive.
    qint64 vermerke(Verbindung& con, const Uebernahmebilanz& bilanz);
    void abschliessen();

private:
    Belegquelle quelle;
    Belegergebnis gelesen;
    Belegangaben angaben;
    QString ordner;
    QString sha256;
    std::optional<Ablage> ablage;
    qint64 beleg_id = 0;         // the record there was before, 0 for none
    qint64 vermerkter_beleg = 0; // the record the take-over writes to, until it commits
    bool abgeschlossen = false;
};

// The earlier take-over a document meets, by its contents or its supplier and number.
struct FruehereUebernahme {
    qint64 beleg_id = 0;
    QDateTime am; // local time
    bool gleiche_datei = false;
};
std::optional<FruehereUebernahme> fruehere_uebernahme(Verbindung& con, const Belegquelle& quelle,
                                                      const Belegangaben& angaben);
// "Diese Rechnung wurde am 12.11.2026 schon übernommen."
QString dublettenfrage(const FruehereUebernahme& frueher);

// What a start found in the folder of documents.
struct Archivabgleich {
    int entfernt = 0;    // files of take-overs that never committed
    int aufgenommen = 0; // files of committed take-overs the database no longer knew
    QStringList fehlend; // recorded files missing from the folder
};
// Brings the folder and the records together after a crash or a restore. A file whose
// pending note is still there belongs to a take-over that never committed (the record
// commits with the prices, the note goes only after that): it is removed. A file of
// Zelvo's naming whose contents match its name, with no note and no record, was recorded
// once and lost its record to a restore of an earlier database: it is taken back into the
// list, with the date, supplier and kind its name tells. Half-written files go, notes left
// behind go, other files stay untouched.
Archivabgleich gleiche_archiv_ab(Verbindung& con, const QString& ordner = belegordner());

// What an export wrote.
struct Belegexport {
    int belege = 0;
    QStringList fehlend; // recorded files missing from the folder, left out
};
// Writes the documents of `filter` as a ZIP archive to `ziel`: each file under its path
// below the folder of documents, and "Belegverzeichnis.csv" (Datum, Lieferant, Nummer,
// Datei, SHA-256; as a German spreadsheet opens it). Written in one step: a failure leaves
// `ziel` as it was. Throws std::runtime_error (German) on failure.
Belegexport exportiere_belege(Verbindung& con, const Archivfilter& filter, const QString& ziel,
                              const QString& ordner = belegordner());

} // namespace zelvo
