#include "beleg_lesen.h"

#include "beleg_parser.h"
#include "e_rechnung.h"
#include "ocr.h"
#include "ocr_intern.h"
#include "pdf_anhang.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace zelvo {

namespace {

// Larger than any real e-invoice; reading it whole stays within memory.
constexpr qint64 GROESSTE_XML_DATEI = 200LL * 1024 * 1024;

QByteArray lies_xml_datei(const QString& pfad) {
    const QFileInfo info(pfad);
    if (!info.exists())
        throw OcrFehler(QStringLiteral("Datei nicht gefunden: %1").arg(pfad));
    // A FIFO or a device would block or never end.
    if (!info.isFile())
        throw OcrFehler(QStringLiteral("%1 ist keine normale Datei.").arg(info.fileName()));
    if (info.size() > GROESSTE_XML_DATEI)
        throw OcrFehler(QStringLiteral("%1 ist zu groß für eine E-Rechnung.").arg(info.fileName()));
    QFile datei(pfad);
    if (!datei.open(QIODevice::ReadOnly))
        throw OcrFehler(QStringLiteral("%1 kann nicht gelesen werden.").arg(info.fileName()));
    return datei.readAll();
}

Belegergebnis aus_e_rechnung(const ERechnung& rechnung) {
    Belegergebnis ergebnis;
    ergebnis.positionen.reserve(rechnung.positionen.size());
    for (const ERechnungsposition& p : rechnung.positionen)
        ergebnis.positionen.append({p.rohtext, p.name,
                                    p.einheit.isEmpty() ? std::nullopt : std::optional(p.einheit),
                                    p.menge, p.einzelpreis, Quelle::ERechnung});
    ergebnis.dokument = rechnung.nummer;
    ergebnis.lieferant = rechnung.lieferant;
    ergebnis.e_rechnung = ERechnungskopf{rechnung.nummer, rechnung.datum, rechnung.gutschrift};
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

Belegergebnis aus_text(const QString& text, Quelle quelle) {
    Belegergebnis ergebnis;
    const QList<Position> positionen = parse_positionen(text);
    ergebnis.positionen.reserve(positionen.size());
    for (const Position& p : positionen)
        ergebnis.positionen.append(
            {p.rohtext, p.name, p.einheit, p.menge, p.einzelpreis(), quelle});
    return ergebnis;
}

bool ist_xml_pfad(const QString& pfad) {
    return pfad.endsWith(QStringLiteral(".xml"), Qt::CaseInsensitive);
}

Belegergebnis lies_beleg(const QString& pfad) {
    const QString name = QFileInfo(pfad).fileName();
    if (ist_xml_pfad(pfad)) {
        const QByteArray xml = lies_xml_datei(pfad);
        if (!ist_e_rechnung(xml))
            throw OcrFehler(
                QStringLiteral("%1 ist keine E-Rechnung (XRechnung oder ZUGFeRD).").arg(name));
        Belegergebnis ergebnis =
            aus_e_rechnung(als_lesefehler([&] { return lies_e_rechnung(xml); }));
        if (ergebnis.dokument.isEmpty())
            ergebnis.dokument = name;
        return ergebnis;
    }

    QStringList hinweise;
    if (_ist_pdf_pfad(pfad)) {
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
    Belegergebnis ergebnis = aus_text(recognize_text(pfad), Quelle::Texterkennung);
    ergebnis.dokument = name;
    ergebnis.hinweise = hinweise;
    return ergebnis;
}

} // namespace zelvo
