/*
 * Files each document under a name made of date, supplier and content hash, and keeps that file in
 * step with its database record. Belegablage leads a take-over: lege_ab writes a note and then the
 * file, vermerke adds the rows, and abschliessen removes the note after the commit. If it is
 * destroyed before that, it takes a newly written file back. After an interruption
 * gleiche_archiv_ab compares folder and database, and the notes tell it which files belong to no
 * committed take-over. exportiere_belege packs the recorded files and a directory of them into a
 * ZIP.
 */
#include "archiv.h"

#include "lieferant.h"
#include "tabellen_export.h"
#include "transaktion.h"
#include "uebernahme.h"
#include "zutaten_store.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>
#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <unistd.h>

namespace zelvo {

namespace {

// The folder of notes, inside the document folder: one empty file for each open take-over, named
// by the document's full hash.
const QString OFFEN = QStringLiteral(".offen");
// The ending of a document still being written; gleiche_archiv_ab deletes what it finds under it.
const QString TEIL = QStringLiteral(".teil");

[[noreturn]] void scheitern(const QString& text) {
    throw std::runtime_error(text.toStdString());
}

// Reads errno, so it must be called before another system call can overwrite the cause.
QString systemfehler() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// A rename or a new name is durable only once the folder holding it is synced as well.
void synchronisiere_ordner(const QString& ordner) {
    const int fd = ::open(QFile::encodeName(ordner).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        scheitern(QStringLiteral("Der Belegordner %1 kann nicht geöffnet werden: %2")
                      .arg(QDir::toNativeSeparators(ordner), systemfehler()));
    // The result is kept so that the descriptor is closed on success and failure alike.
    const int ergebnis = ::fsync(fd);
    ::close(fd);
    if (ergebnis != 0)
        scheitern(QStringLiteral("Der Belegordner %1 kann nicht gesichert werden: %2")
                      .arg(QDir::toNativeSeparators(ordner), systemfehler()));
}

// Writes a new file (never one already there) and syncs it to the disk.
void schreibe_neu(const QString& pfad, const QByteArray& inhalt) {
    QFile datei(pfad);
    if (!datei.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        scheitern(QStringLiteral("%1 kann nicht angelegt werden: %2")
                      .arg(QDir::toNativeSeparators(pfad), datei.errorString()));
    // The order matters: write may leave bytes in QFile's buffer, flush hands them to the system,
    // and fsync brings them to the disk. An fsync before the flush would miss the buffered part.
    if (datei.write(inhalt) != inhalt.size() || !datei.flush() || ::fsync(datei.handle()) != 0) {
        // The message is fetched before close, which may reset it. The partial file then goes,
        // since it would block the next attempt with NewOnly.
        const QString fehler = datei.errorString();
        datei.close();
        QFile::remove(pfad);
        scheitern(QStringLiteral("%1 kann nicht geschrieben werden: %2")
                      .arg(QDir::toNativeSeparators(pfad), fehler));
    }
}

QString notiz(const QString& ordner, const QString& sha256) {
    return QDir(ordner).filePath(OFFEN + u'/' + sha256);
}

// An empty result means the file could not be read. lege_datei_ab then takes it for a different
// file, and gleiche_archiv_ab leaves it alone.
QString sha256_der_datei(const QString& pfad) {
    QFile datei(pfad);
    if (!datei.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&datei))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

// A supplier as a file name holds it: letters and digits, a hyphen for anything else.
QString namensteil(const QString& lieferant) {
    // "Obst & Gemüse" becomes "Obst-Gemüse": the blank gives a hyphen, and the sign and the second
    // blank add no other. A slash cannot open a subfolder, and an underscore cannot be mistaken
    // for the one that separates the parts of the file name.
    QString teil;
    for (const QChar c : lieferant.trimmed()) {
        if (c.isLetterOrNumber())
            teil += c;
        else if (!teil.isEmpty() && !teil.endsWith(u'-'))
            teil += u'-';
    }
    while (teil.endsWith(u'-'))
        teil.chop(1);
    teil = teil.left(40);
    // gleiche_archiv_ab turns this placeholder back into an empty supplier, so the two spellings
    // must stay the same.
    return teil.isEmpty() ? QStringLiteral("ohne-Lieferant") : teil;
}

// Expects the ending in lower case; whatever is not listed, an empty ending included, counts as a
// picture.
QString art_der_endung(const QString& endung) {
    if (endung == u"xml")
        return QStringLiteral("E-Rechnung");
    if (endung == u"pdf")
        return QStringLiteral("PDF");
    if (endung == u"txt")
        return QStringLiteral("Text");
    return QStringLiteral("Bild");
}

// "Rechnungs-Nr.: RE 2026-114", "Rechnungsnummer 4711", "Beleg-Nr. 12/26".
std::optional<QString> nummer_im_text(const QString& text) {
    // The last group lets the number run on over one space if a digit follows, so "RE 2026-114" is
    // captured whole, while "4711 vom" stops at 4711.
    static const QRegularExpression muster(
        QStringLiteral(R"((?:Rechnungs?|Beleg|Rg\.?)[- ]?(?:nummer|nr\.?|no\.?)\s*[:.#]?\s*)"
                       R"(([A-Za-z0-9][A-Za-z0-9/._-]*(?: ?[0-9][A-Za-z0-9/._-]*)?))"),
        QRegularExpression::CaseInsensitiveOption);
    // "Rechnungsnummer bitte bei Zahlung angeben" names none: a number has a digit.
    static const QRegularExpression ziffer(QStringLiteral("[0-9]"));
    QRegularExpressionMatchIterator treffer = muster.globalMatch(text);
    while (treffer.hasNext()) {
        const QString nummer = treffer.next().captured(1);
        if (nummer.contains(ziffer))
            return nummer;
    }
    return std::nullopt;
}

// The stored text is UTC without saying so. setTimeSpec only labels it, and toLocalTime does the
// shift: 23:30 in winter is 00:30 of the next day in Germany, which changes the day dublettenfrage
// shows.
QDateTime ortszeit(const QString& utc) {
    QDateTime zeit = QDateTime::fromString(utc, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    zeit.setTimeSpec(Qt::UTC);
    return zeit.toLocalTime();
}

} // namespace

QString belegordner() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
        .filePath(QStringLiteral("Zelvo/Belege"));
}

Belegquelle datei_als_quelle(const QString& pfad) {
    QFile datei(pfad);
    if (!datei.open(QIODevice::ReadOnly))
        scheitern(QStringLiteral("Der Beleg %1 kann nicht gelesen werden: %2")
                      .arg(QDir::toNativeSeparators(pfad), datei.errorString()));
    const QFileInfo info(pfad);
    // The lower-case ending is what art_der_endung and the name pattern in gleiche_archiv_ab
    // expect.
    return {datei.readAll(), info.fileName(), info.suffix().toLower()};
}

// The empty original name marks a pasted text; belegangaben goes by it when it decides whether to
// search the contents for a number.
Belegquelle text_als_quelle(const QString& text) {
    return {text.toUtf8(), QString(), QStringLiteral("txt")};
}

QString sha256_von(const QByteArray& inhalt) {
    return QString::fromLatin1(
        QCryptographicHash::hash(inhalt, QCryptographicHash::Sha256).toHex());
}

// The date comes from the reading, else from the head of a pasted text, else from `heute`, which
// must be valid because archivname builds folder and file name from it. The number stays empty for
// a file that is no e-invoice.
Belegangaben belegangaben(const Belegquelle& quelle, const Belegergebnis& gelesen,
                          const QString& lieferant, const QDate& heute) {
    Belegangaben angaben;
    angaben.lieferant = lieferant.trimmed();
    // The reading goes before the ending: a PDF that carries an e-invoice is filed as
    // "E-Rechnung".
    angaben.art = gelesen.e_rechnung ? QStringLiteral("E-Rechnung") : art_der_endung(quelle.endung);
    // The date the reading found: an e-invoice's, or the one a page or a pasted text gives.
    angaben.datum = gelesen.e_rechnung ? gelesen.e_rechnung->datum : gelesen.datum;
    if (gelesen.e_rechnung) {
        angaben.nummer = gelesen.e_rechnung->nummer.trimmed();
    } else if (quelle.originalname.isEmpty()) {
        // Only the head of a pasted text: a position may hold a number of its own.
        const QString kopf = QString::fromUtf8(quelle.inhalt).left(2000);
        angaben.nummer = nummer_im_text(kopf).value_or(QString());
        if (!angaben.datum.isValid())
            angaben.datum = belegdatum_aus_text(kopf);
    }
    if (!angaben.datum.isValid())
        angaben.datum = heute;
    return angaben;
}

// Gives yyyy/MM/yyyy-MM-dd_Supplier_hash.pdf, with the first 16 hex digits of the hash.
// gleiche_archiv_ab takes this form apart again, so both must change together. The shortened hash
// need not be unique, which is why lege_datei_ab compares the full one.
QString archivname(const Belegangaben& angaben, const QString& sha256, const QString& endung) {
    return angaben.datum.toString(QStringLiteral("yyyy/MM/yyyy-MM-dd")) + u'_' +
           namensteil(angaben.lieferant) + u'_' + sha256.left(16) + u'.' +
           (endung.isEmpty() ? QStringLiteral("bin") : endung);
}

Ablage lege_datei_ab(const QString& ordner, const Belegquelle& quelle, const QString& datei) {
    const QString sha256 = sha256_von(quelle.inhalt);
    const QString ziel = QDir(ordner).filePath(datei);
    // A file already under the target name is accepted only with the same contents and is not
    // overwritten.
    const bool da = QFileInfo::exists(ziel);
    if (da && sha256_der_datei(ziel) != sha256)
        scheitern(QStringLiteral("Im Belegordner liegt schon eine andere Datei %1.")
                      .arg(QDir::toNativeSeparators(ziel)));
    const QString monat = QFileInfo(ziel).absolutePath();
    const QString offen = QDir(ordner).filePath(OFFEN);
    if (!QDir().mkpath(monat) || !QDir().mkpath(offen))
        scheitern(QStringLiteral("Der Belegordner %1 kann nicht angelegt werden.")
                      .arg(QDir::toNativeSeparators(monat)));
    // The note first: a file found at the next start with its note still there belongs to a
    // take-over that never committed.
    const QString vermerk = notiz(ordner, sha256);
    // An interrupted take-over may have left its note; it is reused, since schreibe_neu refuses a
    // file that exists.
    if (!QFileInfo::exists(vermerk))
        schreibe_neu(vermerk, {});
    // The note must be on the disk before the document appears. After a power failure a document
    // with neither note nor record would look like a kept one, and gleiche_archiv_ab would add it
    // to the archive.
    synchronisiere_ordner(offen);
    // The same contents under that name, yet no record: left by a take-over that failed.
    // This one answers for it now, note and all.
    if (da)
        return {datei, sha256, true};
    // The partial file lies in the target's own folder because a hard link cannot cross file
    // systems.
    const QString teil =
        QFileInfo(ziel).absoluteDir().filePath(u'.' + QFileInfo(ziel).fileName() + TEIL);
    // A leftover from an interrupted run would make schreibe_neu fail.
    QFile::remove(teil);
    try {
        // The contents are synced before the link gives them their final name, so that name does
        // not stand for a half-written file.
        schreibe_neu(teil, quelle.inhalt);
        // Both names lead to the same file, so the read-only mode set here holds for the final
        // name too.
        QFile::setPermissions(teil, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        // A link, unlike a rename, never replaces a file that is there.
        if (::link(QFile::encodeName(teil).constData(), QFile::encodeName(ziel).constData()) != 0)
            scheitern(QStringLiteral("%1 kann nicht angelegt werden: %2")
                          .arg(QDir::toNativeSeparators(ziel), systemfehler()));
        QFile::remove(teil);
        // Makes the new name and the removal of the temporary one durable.
        synchronisiere_ordner(monat);
    } catch (...) {
        QFile::remove(teil);
        QFile::remove(ziel);
        QFile::remove(vermerk);
        throw;
    }
    return {datei, sha256, true};
}

// To be called only after the commit: without its note, a document that has no record would be
// taken into the archive by gleiche_archiv_ab. For a document kept before there is no note to
// remove.
void schliesse_ab(const QString& ordner, const Ablage& ablage) {
    if (ablage.neu)
        QFile::remove(notiz(ordner, ablage.sha256));
}

// The file goes before the note. Stopped in between, this leaves a note without a file, which
// gleiche_archiv_ab clears away; the other order could leave a file it would adopt. With `neu`
// false the file belongs to an earlier take-over and stays.
void verwirf(const QString& ordner, const Ablage& ablage) {
    if (!ablage.neu)
        return;
    QFile::remove(QDir(ordner).filePath(ablage.datei));
    QFile::remove(notiz(ordner, ablage.sha256));
}

// The parameters share the members' names and have been moved from, hence this->quelle. The hash
// is computed from the member, so quelle must be declared before sha256 in the class.
Belegablage::Belegablage(Belegquelle quelle, Belegergebnis gelesen, QString lieferant,
                         QString ordner)
    : quelle(std::move(quelle))
    , gelesen(std::move(gelesen))
    , ordner(std::move(ordner))
    , sha256(sha256_von(this->quelle.inhalt)) {
    angaben = belegangaben(this->quelle, this->gelesen, lieferant);
}

// Covers every way out without abschliessen, an exception included.
Belegablage::~Belegablage() {
    if (ablage && !abgeschlossen)
        verwirf(ordner, *ablage);
}

void Belegablage::lege_ab(Verbindung& con) {
    // A document kept before is not copied again; its file is written anew only where it
    // went missing.
    const std::optional<Archivbeleg> bekannt = ArchivStore(con).mit_hash(sha256);
    // 0 stands for a document without a record; vermerke then creates one.
    beleg_id = bekannt ? bekannt->id : 0;
    // Marked as not new, so that a failed take-over does not delete a file an earlier one relies
    // on. Where the record exists but the file is gone, it is written under the recorded name, and
    // the record stays right.
    if (bekannt && QFileInfo::exists(QDir(ordner).filePath(bekannt->datei)))
        ablage = Ablage{bekannt->datei, sha256, false};
    else
        ablage = lege_datei_ab(
            ordner, quelle, bekannt ? bekannt->datei : archivname(angaben, sha256, quelle.endung));
}

// Needs lege_ab first, since a new record takes its file name from `ablage`. It must also run
// after the prices are written, because it reads names, units and prices back from the ingredients
// as they then stand.
qint64 Belegablage::vermerke(Verbindung& con, const Uebernahmebilanz& bilanz) {
    ArchivStore archiv(con);
    // Kept apart until the take-over has committed: a pass run again after losing against
    // another workstation must not take the document's row of the pass rolled back.
    vermerkter_beleg = beleg_id;
    if (vermerkter_beleg == 0) {
        Archivbeleg beleg;
        beleg.sha256 = sha256;
        beleg.datei = ablage->datei;
        beleg.originalname = quelle.originalname;
        beleg.groesse = quelle.inhalt.size();
        beleg.art = angaben.art;
        beleg.lieferant = angaben.lieferant;
        beleg.nummer = angaben.nummer;
        beleg.datum = angaben.datum;
        vermerkter_beleg = archiv.lege_an(beleg);
    }
    std::vector<Archivposition> positionen;
    for (const Belegposition& p : gelesen.positionen)
        positionen.push_back(
            {p.rohtext, p.name, p.einheit, p.menge, p.einzelpreis, p.artikelnummer});
    // The ids are gathered first so that the ingredients are fetched in one call instead of one by
    // one.
    ZutatenStore zutaten(con);
    QList<qint64> ids;
    for (const Uebernahmebilanz::Preisaenderung& a : bilanz.geaendert)
        ids << a.zutat_id;
    for (const qint64 id : bilanz.neue_zutaten)
        ids << id;
    const QHash<qint64, Zutat> stand = zutaten.zutaten(ids);
    // Only new ingredients need this lookup; for a changed one `bilanz` already brings the history
    // entry.
    const QHash<qint64, qint64> eintraege = zutaten.letzte_preiseintraege(
        QList<qint64>(bilanz.neue_zutaten.begin(), bilanz.neue_zutaten.end()));
    std::vector<Archivpreis> preise;
    // An id for which no ingredient was found is passed over without an error. An entry of 0 means
    // that this take-over wrote no history entry for the price.
    const auto preis_von = [&](qint64 id, bool neu, qint64 eintrag) {
        const auto z = stand.constFind(id);
        if (z != stand.constEnd())
            preise.push_back({id, z->name, z->einheit, z->preis_pro_einheit, eintrag, neu});
    };
    // A price that stayed as it was wrote no history entry; the one before is another's.
    for (const Uebernahmebilanz::Preisaenderung& a : bilanz.geaendert)
        preis_von(a.zutat_id, false, a.vorher != a.nachher ? a.letzter_eintrag : 0);
    for (const qint64 id : bilanz.neue_zutaten)
        preis_von(id, true, eintraege.value(id));
    return archiv.vermerke_uebernahme(vermerkter_beleg, positionen, preise);
}

// To be called once the transaction has committed. From here on the destructor leaves the file in
// place, and the id vermerke kept apart becomes the document's own.
void Belegablage::abschliessen() {
    abgeschlossen = true;
    beleg_id = vermerkter_beleg;
    if (ablage)
        schliesse_ab(ordner, *ablage);
}

std::optional<FruehereUebernahme> fruehere_uebernahme(Verbindung& con, const Belegquelle& quelle,
                                                      const Belegangaben& angaben) {
    const ArchivStore archiv(con);
    // Equal bytes are looked for first, as the surest sign. Supplier and number then find the same
    // invoice in another form, such as a second scan; the last field tells the two cases apart.
    if (const std::optional<Archivtreffer> t = archiv.frueher_mit_hash(sha256_von(quelle.inhalt)))
        return FruehereUebernahme{t->beleg_id, ortszeit(t->am), true};
    if (const std::optional<Archivtreffer> t =
            archiv.frueher_mit_nummer(angaben.lieferant, angaben.nummer))
        return FruehereUebernahme{t->beleg_id, ortszeit(t->am), false};
    return std::nullopt;
}

QString dublettenfrage(const FruehereUebernahme& frueher) {
    return QStringLiteral("Diese Rechnung wurde am %1 schon übernommen.")
        .arg(frueher.am.date().toString(QStringLiteral("dd.MM.yyyy")));
}

// Puts the folder and the database back in step: leftovers of failed take-overs are deleted,
// documents without a record get one, and records without a file are reported but not changed.
Archivabgleich gleiche_archiv_ab(Verbindung& con, const QString& ordner) {
    Archivabgleich abgleich;
    const QDir wurzel(ordner);
    if (!wurzel.exists())
        return abgleich;
    ArchivStore archiv(con);
    // Eight years of invoices are thousands of files; each is looked up once.
    const QStringList dateiliste = archiv.dateien();
    const QSet<QString> bekannt(dateiliste.cbegin(), dateiliste.cend());
    static const QRegularExpression zelvo_name(QStringLiteral(
        R"(^(\d{4})/(\d{2})/(\d{4}-\d{2}-\d{2})_(.+)_([0-9a-f]{16})\.([a-z0-9]+)$)"));

    Schreibtransaktion transaktion(con);
    // Hidden files must be listed, because the partial files begin with a dot. This brings up the
    // notes as well, which are skipped below.
    QDirIterator dateien(ordner, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (dateien.hasNext()) {
        const QString pfad = dateien.next();
        // Records hold paths relative to the document folder, so the comparison needs the same
        // form.
        const QString datei = wurzel.relativeFilePath(pfad);
        if (datei.startsWith(OFFEN + u'/') || bekannt.contains(datei))
            continue;
        if (datei.endsWith(TEIL)) {
            QFile::remove(pfad);
            ++abgleich.entfernt;
            continue;
        }
        const QString sha256 = sha256_der_datei(pfad);
        if (sha256.isEmpty())
            continue;
        // A note without a record means the take-over did not commit, so the file goes. If there
        // is a record, the commit was reached and only the note was left behind.
        if (QFileInfo::exists(notiz(ordner, sha256)) && !archiv.mit_hash(sha256)) {
            QFile::remove(pfad);
            ++abgleich.entfernt;
            continue;
        }
        // The groups are year, month, full date, supplier, start of the hash and ending. Without a
        // match they are empty and the date is invalid.
        const QRegularExpressionMatch name = zelvo_name.match(datei);
        const QDate datum = QDate::fromString(name.captured(3), Qt::ISODate);
        // The name must agree with itself and with the contents: the folder with the date, and the
        // hash in the name with the one just computed. A file edited after it was filed therefore
        // gets no record.
        if (!name.hasMatch() || !sha256.startsWith(name.captured(5)) || !datum.isValid() ||
            datum.toString(QStringLiteral("yyyy/MM")) !=
                name.captured(1) + u'/' + name.captured(2) ||
            archiv.mit_hash(sha256))
            continue; // not Zelvo's, or a copy of a document kept under its own name
        Archivbeleg beleg;
        beleg.sha256 = sha256;
        beleg.datei = datei;
        beleg.groesse = QFileInfo(pfad).size();
        // Only the ending is left to go by here, so an e-invoice inside a PDF is recorded as
        // "PDF".
        beleg.art = art_der_endung(name.captured(6));
        // The name holds the supplier with hyphens for spaces and signs; a pasted text
        // still tells its number.
        beleg.lieferant = name.captured(4) == u"ohne-Lieferant"
                              ? QString()
                              : QString(name.captured(4)).replace(u'-', u' ');
        beleg.datum = datum;
        if (beleg.art == u"Text") {
            // Searches the same 2000 characters as belegangaben. One UTF-16 unit takes at most
            // three bytes in UTF-8, so 8000 bytes are enough, and a character cut at the end lies
            // beyond the part searched.
            QFile text(pfad);
            if (text.open(QIODevice::ReadOnly))
                beleg.nummer = nummer_im_text(QString::fromUtf8(text.read(8000)).left(2000))
                                   .value_or(QString());
        }
        // The file's last change stands in for the time of filing, in the UTC form that ortszeit
        // reads.
        beleg.abgelegt_am =
            QFileInfo(pfad).lastModified().toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        archiv.lege_an(beleg);
        ++abgleich.aufgenommen;
    }
    transaktion.commit();
    // Every note has done its work now: its take-over committed, or its file is gone.
    QDir(wurzel.filePath(OFFEN)).removeRecursively();
    // Goes by the list from before the scan; the records added since came from files just seen.
    for (const QString& datei : dateiliste)
        if (!QFileInfo::exists(wurzel.filePath(datei)))
            abgleich.fehlend << datei;
    return abgleich;
}

namespace {

// QSaveFile writes beside the target and replaces it only on commit, so a failed export leaves an
// earlier ZIP as it was.
struct ZipSchreiber {
    QSaveFile ziel;
    explicit ZipSchreiber(const QString& pfad)
        : ziel(pfad) {}

    // libarchive hands back the pointer given to archive_write_open as `selbst`. A failed write
    // returns -1, which it takes as an error.
    static la_ssize_t schreibe(struct archive*, void* selbst, const void* daten, size_t laenge) {
        auto* s = static_cast<ZipSchreiber*>(selbst);
        return s->ziel.write(static_cast<const char*>(daten), static_cast<qint64>(laenge));
    }
};

struct ArchivLoeschen {
    void operator()(struct archive* a) const { archive_write_free(a); }
};

} // namespace

Belegexport exportiere_belege(Verbindung& con, const Archivfilter& filter, const QString& ziel,
                              const QString& ordner) {
    const std::vector<Archiveintrag> eintraege = ArchivStore(con).liste(filter);
    ZipSchreiber schreiber(ziel);
    if (!schreiber.ziel.open(QIODevice::WriteOnly))
        scheitern(QStringLiteral("%1 kann nicht geschrieben werden: %2")
                      .arg(QDir::toNativeSeparators(ziel), schreiber.ziel.errorString()));
    // Declared after `schreiber` so that it is destroyed first: freeing an archive still open may
    // call the write callback once more.
    std::unique_ptr<struct archive, ArchivLoeschen> zip(archive_write_new());
    // libarchive's codes fall with severity, so warnings pass and anything worse throws with its
    // message.
    const auto pruefe = [&](int ergebnis) {
        if (ergebnis < ARCHIVE_WARN)
            scheitern(QStringLiteral("Das ZIP-Archiv kann nicht geschrieben werden: %1")
                          .arg(QString::fromLocal8Bit(archive_error_string(zip.get()))));
    };
    pruefe(archive_write_set_format_zip(zip.get()));
    // A ZIP ends where its directory ends, without padding to a tape's block.
    pruefe(archive_write_set_bytes_in_last_block(zip.get(), 1));
    // Names as UTF-8, flagged so, whatever the program's locale.
    pruefe(archive_write_set_options(zip.get(), "zip:hdrcharset=UTF-8"));
    // The format and its options have to be set before the archive is opened.
    pruefe(archive_write_open(zip.get(), &schreiber, nullptr, &ZipSchreiber::schreibe, nullptr));
    const QDateTime jetzt = QDateTime::currentDateTime();
    const auto eintragen = [&](const QString& name, const QByteArray& inhalt,
                               const QDateTime& zeit) {
        // The deleter frees the entry also when pruefe throws.
        std::unique_ptr<struct archive_entry, void (*)(struct archive_entry*)> eintrag(
            archive_entry_new(), archive_entry_free);
        archive_entry_set_pathname_utf8(eintrag.get(), name.toUtf8().constData());
        // The size goes into the entry's header and so has to be known before the data is written.
        archive_entry_set_size(eintrag.get(), inhalt.size());
        archive_entry_set_filetype(eintrag.get(), AE_IFREG);
        archive_entry_set_perm(eintrag.get(), 0444);
        archive_entry_set_mtime(eintrag.get(), zeit.toSecsSinceEpoch(), 0);
        pruefe(archive_write_header(zip.get(), eintrag.get()));
        // A short write sets no error code of its own, so it is passed on as fatal.
        if (archive_write_data(zip.get(), inhalt.constData(), static_cast<size_t>(inhalt.size())) !=
            inhalt.size())
            pruefe(ARCHIVE_FATAL);
    };

    Belegexport ergebnis;
    QList<QStringList> verzeichnis{{QStringLiteral("Datum"), QStringLiteral("Lieferant"),
                                    QStringLiteral("Nummer"), QStringLiteral("Datei"),
                                    QStringLiteral("SHA-256")}};
    // Oldest first, as an adviser files them.
    for (auto it = eintraege.rbegin(); it != eintraege.rend(); ++it) {
        const Archivbeleg& b = it->beleg;
        QFile datei(QDir(ordner).filePath(b.datei));
        // A missing or unreadable file does not stop the export: it is reported in `fehlend` and
        // left out of both the ZIP and the directory.
        if (!datei.open(QIODevice::ReadOnly)) {
            ergebnis.fehlend << b.datei;
            continue;
        }
        eintragen(b.datei, datei.readAll(), QFileInfo(datei).lastModified());
        verzeichnis << QStringList{b.datum.toString(QStringLiteral("dd.MM.yyyy")), b.lieferant,
                                   b.nummer, b.datei, b.sha256};
        ++ergebnis.belege;
    }
    // Comes last because its rows are complete only once each file has been tried.
    eintragen(QStringLiteral("Belegverzeichnis.csv"), als_csv(verzeichnis), jetzt);
    // Closing writes the ZIP's central directory through the callback, so it must come before the
    // commit.
    pruefe(archive_write_close(zip.get()));
    if (!schreiber.ziel.commit())
        scheitern(QStringLiteral("%1 kann nicht geschrieben werden: %2")
                      .arg(QDir::toNativeSeparators(ziel), schreiber.ziel.errorString()));
    return ergebnis;
}

} // namespace zelvo
