#include "beleg_lesen.h"

#include "beleg_parser.h"
#include "e_rechnung.h"
#include "e_rechnung_xml.h"
#include "lieferant.h"
#include "ocr.h"
#include "ocr_intern.h"
#include "ocr_plattform.h"
#include "pdf_anhang.h"
#include "tabellenleser.h"
#include "zahlen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace zelvo {

namespace {

// Larger than any real e-invoice; reading it whole stays within memory.
constexpr qint64 GROESSTE_XML_DATEI = 200LL * 1024 * 1024;

// Before anything opens the file, for every kind: opening a FIFO (say one named f.pdf) for
// reading blocks until someone writes to it, and a device (/dev/zero linked as x.pdf) never
// ends.
void pruefe_normale_datei(const QString& pfad) {
    // Worded as the reading of pages and pictures words it, which checks the same again.
    const QFileInfo info(pfad);
    const QString anzeige = QDir::toNativeSeparators(pfad);
    if (!info.exists())
        throw OcrFehler(QStringLiteral("Die Datei „%1“ wurde nicht gefunden.").arg(anzeige));
    if (info.isDir())
        throw OcrFehler(QStringLiteral("„%1“ ist ein Ordner, keine Datei.").arg(anzeige));
    if (!info.isFile())
        throw OcrFehler(QStringLiteral("„%1“ ist keine normale Datei.").arg(anzeige));
    if (!info.isReadable())
        throw OcrFehler(QStringLiteral("Die Datei „%1“ darf nicht gelesen werden.").arg(anzeige));
}

QByteArray lies_xml_datei(const QString& pfad) {
    const QFileInfo info(pfad);
    if (info.size() > GROESSTE_XML_DATEI)
        throw OcrFehler(QStringLiteral("%1 ist zu groß für eine E-Rechnung.").arg(info.fileName()));
    QFile datei(pfad);
    if (!datei.open(QIODevice::ReadOnly))
        throw OcrFehler(QStringLiteral("%1 kann nicht gelesen werden.").arg(info.fileName()));
    return datei.readAll();
}

// As many pages as a PDF's are read of any document.
constexpr int GELESENE_SEITEN = 10;

// Decoding one page may take this much memory, as for a single picture: an A4 page scanned
// at 600 dpi is decoded whole before it is scaled down.
constexpr int DEKODIER_GRENZE_MB = 512;

// A TIFF of several pages (a scanner's multi-page scan): the number of its pages, else 0.
int tiff_seitenzahl(const QString& pfad) {
    QImageReader leser(pfad);
    if (leser.format() != "tiff")
        return 0;
    const int seiten = leser.imageCount();
    return seiten > 1 ? seiten : 0;
}

// Every page of such a TIFF (up to GELESENE_SEITEN) read as a picture of its own, as the
// pages of a PDF are: each is decoded upright, scaled down as a picture is, and handed to
// the reading of pictures through a file in a folder of its own.
Dokumenttext lies_tiff_seiten(const QString& pfad, int seiten) {
    Dokumenttext dokument;
    dokument.seiten_gesamt = seiten;
    QTemporaryDir ordner;
    if (!ordner.isValid())
        throw OcrFehler(QStringLiteral("Für die Seiten von %1 ist kein temporärer Ordner da.")
                            .arg(QFileInfo(pfad).fileName()));
    QImageReader leser(pfad);
    leser.setAutoTransform(true);
    leser.setAllocationLimit(DEKODIER_GRENZE_MB);
    for (int i = 0; i < std::min(seiten, GELESENE_SEITEN); ++i) {
        QImage seite;
        if (leser.jumpToImage(i))
            seite = leser.read();
        if (seite.isNull())
            throw OcrFehler(QStringLiteral("Seite %1 von %2 ist kein lesbares Bild.")
                                .arg(i + 1)
                                .arg(QFileInfo(pfad).fileName()));
        const qint64 pixel = qint64(seite.width()) * seite.height();
        if (pixel > MAX_BILDPIXEL) {
            const double faktor = std::sqrt(double(MAX_BILDPIXEL) / double(pixel));
            seite = seite.scaled(int(seite.width() * faktor), int(seite.height() * faktor),
                                 Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
        const QString bild = ordner.filePath(QStringLiteral("seite-%1.png").arg(i + 1));
        if (!seite.save(bild, "PNG"))
            throw OcrFehler(QStringLiteral("Seite %1 von %2 kann nicht gelesen werden.")
                                .arg(i + 1)
                                .arg(QFileInfo(pfad).fileName()));
        Dokumenttext gelesen = lies_dokument(bild);
        QFile::remove(bild);
        for (Seitentext& s : gelesen.seiten)
            dokument.seiten.push_back(std::move(s));
    }
    return dokument;
}

Belegergebnis aus_e_rechnung(const ERechnung& rechnung) {
    Belegergebnis ergebnis;
    ergebnis.positionen.reserve(rechnung.positionen.size());
    for (const ERechnungsposition& p : rechnung.positionen)
        ergebnis.positionen.append({p.rohtext, p.name,
                                    p.einheit.isEmpty() ? std::nullopt : std::optional(p.einheit),
                                    p.menge, p.einzelpreis, Quelle::ERechnung, p.artikelnummer,
                                    false, p.waehrung, p.hinweise});
    ergebnis.dokument = rechnung.nummer;
    ergebnis.lieferant = rechnung.lieferant;
    ergebnis.e_rechnung = ERechnungskopf{rechnung.nummer, rechnung.datum, rechnung.gutschrift};
    ergebnis.datum = rechnung.datum;
    ergebnis.waehrung = rechnung.waehrung;
    ergebnis.hinweise = rechnung.hinweise;
    return ergebnis;
}

// What an ERechnungFehler says, as the failure the page shows.
template <class Lesen> auto als_lesefehler(Lesen&& lesen) {
    try {
        return lesen();
    } catch (const ERechnungFehler& fehler) {
        throw OcrFehler(fehler.meldung());
    }
}

} // namespace

bool Belegergebnis::aus_texterkennung() const {
    return std::any_of(positionen.begin(), positionen.end(),
                       [](const Belegposition& p) { return p.quelle == Quelle::Texterkennung; });
}

bool Belegergebnis::aus_textlage() const {
    return std::any_of(positionen.begin(), positionen.end(),
                       [](const Belegposition& p) { return p.quelle == Quelle::Textlage; });
}

namespace {

QList<Belegposition> belegpositionen(const QList<Position>& positionen, Quelle quelle) {
    QList<Belegposition> aus;
    aus.reserve(positionen.size());
    for (const Position& p : positionen)
        aus.append({p.rohtext, p.name, p.einheit, p.menge, p.einzelpreis(), quelle, p.artikelnummer,
                    p.unstimmig, {}, {}});
    return aus;
}

} // namespace

Belegergebnis aus_text(const QString& text, Quelle quelle) {
    Belegergebnis ergebnis;
    ergebnis.positionen = belegpositionen(parse_positionen(text), quelle);
    ergebnis.lieferant = lieferant_aus_kopf(text, quelle != Quelle::Eingefuegt);
    ergebnis.datum = belegdatum_aus_text(text);
    ergebnis.waehrung = waehrung_aus_text(text);
    ergebnis.lieferantenkennungen = lieferantenkennungen(text);
    return ergebnis;
}

namespace {

// Doubles travel as their shortest exact text, which JSON numbers would not promise.
double zahl_aus(const QJsonValue& wert) {
    const std::optional<double> zahl = lies_zahl(wert.toString(), KURZTEXT);
    if (!zahl)
        throw std::runtime_error("Das Leseergebnis ist beschädigt.");
    return *zahl;
}

} // namespace

QByteArray als_json(const Belegergebnis& ergebnis) {
    QJsonArray positionen;
    for (const Belegposition& p : ergebnis.positionen) {
        QJsonObject o{{QStringLiteral("rohtext"), p.rohtext},
                      {QStringLiteral("name"), p.name},
                      {QStringLiteral("einzelpreis"), kurztext(p.einzelpreis)},
                      {QStringLiteral("quelle"), static_cast<int>(p.quelle)}};
        if (p.einheit)
            o.insert(QStringLiteral("einheit"), *p.einheit);
        if (p.menge)
            o.insert(QStringLiteral("menge"), kurztext(*p.menge));
        if (!p.artikelnummer.isEmpty())
            o.insert(QStringLiteral("artikelnummer"), p.artikelnummer);
        if (p.unstimmig)
            o.insert(QStringLiteral("unstimmig"), true);
        if (!p.waehrung.isEmpty())
            o.insert(QStringLiteral("waehrung"), p.waehrung);
        if (!p.hinweise.isEmpty())
            o.insert(QStringLiteral("hinweise"), QJsonArray::fromStringList(p.hinweise));
        positionen.append(o);
    }
    QJsonObject wurzel{{QStringLiteral("positionen"), positionen},
                       {QStringLiteral("dokument"), ergebnis.dokument},
                       {QStringLiteral("lieferant"), ergebnis.lieferant},
                       {QStringLiteral("hinweise"), QJsonArray::fromStringList(ergebnis.hinweise)}};
    if (ergebnis.datum.isValid())
        wurzel.insert(QStringLiteral("datum"), ergebnis.datum.toString(Qt::ISODate));
    if (!ergebnis.waehrung.isEmpty())
        wurzel.insert(QStringLiteral("waehrung"), ergebnis.waehrung);
    if (!ergebnis.lieferantenkennungen.isEmpty())
        wurzel.insert(QStringLiteral("kennungen"),
                      QJsonArray::fromStringList(ergebnis.lieferantenkennungen));
    if (const auto& kopf = ergebnis.e_rechnung)
        wurzel.insert(QStringLiteral("e_rechnung"),
                      QJsonObject{{QStringLiteral("nummer"), kopf->nummer},
                                  {QStringLiteral("datum"), kopf->datum.toString(Qt::ISODate)},
                                  {QStringLiteral("gutschrift"), kopf->gutschrift}});
    return QJsonDocument(wurzel).toJson(QJsonDocument::Compact);
}

Belegergebnis aus_json(const QByteArray& json) {
    QJsonParseError fehler;
    const QJsonDocument dokument = QJsonDocument::fromJson(json, &fehler);
    if (fehler.error != QJsonParseError::NoError || !dokument.isObject())
        throw std::runtime_error("Das Leseergebnis ist beschädigt.");
    const QJsonObject wurzel = dokument.object();
    if (const QJsonValue fehler = wurzel.value(QStringLiteral("fehler")); fehler.isString())
        throw OcrFehler(fehler.toString());
    Belegergebnis ergebnis;
    for (const QJsonValue& wert : wurzel.value(QStringLiteral("positionen")).toArray()) {
        const QJsonObject o = wert.toObject();
        Belegposition p;
        p.rohtext = o.value(QStringLiteral("rohtext")).toString();
        p.name = o.value(QStringLiteral("name")).toString();
        if (o.contains(QStringLiteral("einheit")))
            p.einheit = o.value(QStringLiteral("einheit")).toString();
        if (o.contains(QStringLiteral("menge")))
            p.menge = zahl_aus(o.value(QStringLiteral("menge")));
        p.einzelpreis = zahl_aus(o.value(QStringLiteral("einzelpreis")));
        const int quelle = o.value(QStringLiteral("quelle")).toInt();
        if (quelle < 0 || quelle > static_cast<int>(Quelle::ERechnung))
            throw std::runtime_error("Das Leseergebnis ist beschädigt.");
        p.quelle = static_cast<Quelle>(quelle);
        p.artikelnummer = o.value(QStringLiteral("artikelnummer")).toString();
        p.unstimmig = o.value(QStringLiteral("unstimmig")).toBool();
        p.waehrung = o.value(QStringLiteral("waehrung")).toString();
        for (const QJsonValue& h : o.value(QStringLiteral("hinweise")).toArray())
            p.hinweise << h.toString();
        ergebnis.positionen.append(std::move(p));
    }
    ergebnis.dokument = wurzel.value(QStringLiteral("dokument")).toString();
    ergebnis.lieferant = wurzel.value(QStringLiteral("lieferant")).toString();
    ergebnis.datum =
        QDate::fromString(wurzel.value(QStringLiteral("datum")).toString(), Qt::ISODate);
    ergebnis.waehrung = wurzel.value(QStringLiteral("waehrung")).toString();
    for (const QJsonValue& k : wurzel.value(QStringLiteral("kennungen")).toArray())
        ergebnis.lieferantenkennungen << k.toString();
    for (const QJsonValue& h : wurzel.value(QStringLiteral("hinweise")).toArray())
        ergebnis.hinweise << h.toString();
    if (wurzel.contains(QStringLiteral("e_rechnung"))) {
        const QJsonObject kopf = wurzel.value(QStringLiteral("e_rechnung")).toObject();
        ergebnis.e_rechnung = ERechnungskopf{
            kopf.value(QStringLiteral("nummer")).toString(),
            QDate::fromString(kopf.value(QStringLiteral("datum")).toString(), Qt::ISODate),
            kopf.value(QStringLiteral("gutschrift")).toBool()};
    }
    return ergebnis;
}

QByteArray fehler_als_json(const QString& meldung) {
    return QJsonDocument(QJsonObject{{QStringLiteral("fehler"), meldung}})
        .toJson(QJsonDocument::Compact);
}

bool ist_xml_pfad(const QString& pfad) {
    return pfad.endsWith(QStringLiteral(".xml"), Qt::CaseInsensitive);
}

Belegergebnis lies_beleg(const QString& pfad) {
    const QString name = QFileInfo(pfad).fileName();
    pruefe_normale_datei(pfad);
    if (ist_xml_pfad(pfad)) {
        const QByteArray xml = lies_xml_datei(pfad);
        if (!ist_e_rechnung(xml)) {
            // Where the encoding or a prologue too long for any invoice hides what the file
            // is, that is what is wrong with it.
            als_lesefehler([&] {
                erechnung::pruefe_vorspann_laenge(erechnung::als_utf8(xml));
                return 0;
            });
            throw OcrFehler(
                QStringLiteral("%1 ist keine E-Rechnung (XRechnung oder ZUGFeRD).").arg(name));
        }
        Belegergebnis ergebnis =
            aus_e_rechnung(als_lesefehler([&] { return lies_e_rechnung(xml); }));
        if (ergebnis.dokument.isEmpty())
            ergebnis.dokument = name;
        return ergebnis;
    }

    QStringList hinweise;
    if (ist_pdf_pfad(pfad)) {
        if (const std::optional<QString> fehler = pdf_aufbaufehler(pfad))
            throw OcrFehler(*fehler);
        // A ZUGFeRD / Factur-X PDF is read from the invoice it carries, not from its pages.
        if (const std::optional<QByteArray> xml =
                als_lesefehler([&] { return eingebettete_e_rechnung(pfad); })) {
            const ERechnung rechnung = als_lesefehler([&] { return lies_e_rechnung(*xml); });
            if (!rechnung.positionen.isEmpty()) {
                Belegergebnis ergebnis = aus_e_rechnung(rechnung);
                if (ergebnis.dokument.isEmpty())
                    ergebnis.dokument = name;
                return ergebnis;
            }
            hinweise << QStringLiteral("Die eingebettete E-Rechnung enthält keine Positionen; "
                                       "die Seiten wurden gelesen.");
        }
    }
    // Page by page: a PDF's pages may come from its text or from recognition, and each
    // position says which. The parser reads line by line, so this is the same as parsing
    // the joined text.
    const int tiff_seiten = ist_pdf_pfad(pfad) ? 0 : tiff_seitenzahl(pfad);
    const Dokumenttext dokument =
        tiff_seiten > 0 ? lies_tiff_seiten(pfad, tiff_seiten) : lies_dokument(pfad);
    Belegergebnis ergebnis;
    for (const Seitentext& seite : dokument.seiten) {
        const Quelle quelle = seite.aus_textlage ? Quelle::Textlage : Quelle::Texterkennung;
        // A page with a table under a header row is read by its columns; any other by lines.
        if (const std::optional<Tabellenseite> tabelle = lies_tabelle(seite.reihen)) {
            ergebnis.positionen.append(belegpositionen(tabelle->positionen, quelle));
            hinweise += tabelle->hinweise;
        } else {
            ergebnis.positionen.append(aus_text(seite.text, quelle).positionen);
        }
    }
    if (dokument.seiten_gesamt > GELESENE_SEITEN)
        hinweise << QStringLiteral("Nur die ersten %1 von %2 Seiten wurden gelesen.")
                        .arg(GELESENE_SEITEN)
                        .arg(dokument.seiten_gesamt);
    ergebnis.dokument = name;
    ergebnis.hinweise = hinweise;
    // The letterhead is on the first page.
    if (!dokument.seiten.empty()) {
        ergebnis.lieferant = lieferant_aus_kopf(dokument.seiten.front().text, true);
        ergebnis.datum = belegdatum_aus_text(dokument.seiten.front().text);
        ergebnis.lieferantenkennungen = lieferantenkennungen(dokument.seiten.front().text);
        QString alles;
        for (const Seitentext& seite : dokument.seiten)
            alles += seite.text + u'\n';
        ergebnis.waehrung = waehrung_aus_text(alles);
    }
    return ergebnis;
}

} // namespace zelvo
