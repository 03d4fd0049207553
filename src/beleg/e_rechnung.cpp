#include "e_rechnung.h"

#include "e_rechnung_cii.h"
#include "e_rechnung_ubl.h"
#include "e_rechnung_xml.h"
#include "e_rechnung_zugferd1.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <iterator>
#include <new>
#include <span>

namespace zelvo {

ERechnungFehler::ERechnungFehler(const QString& meldung)
    : std::runtime_error(meldung.toStdString()) {}

QString ERechnungFehler::meldung() const {
    return QString::fromUtf8(what());
}

namespace {

using namespace erechnung;

enum class Syntax { Ubl, Cii, Zugferd1 };

struct Wurzel {
    QStringView name;
    QStringView stamm;
    QStringView uri;
    Syntax syntax;
    bool gutschrift;
    std::span<const Namensraum> namensraeume;
};

constexpr Wurzel WURZELN[] = {
    {u"Invoice", STAMM_UBL_RECHNUNG, UBL_RECHNUNG, Syntax::Ubl, false, UBL_NAMENSRAEUME},
    {u"CreditNote", STAMM_UBL_GUTSCHRIFT, UBL_GUTSCHRIFT, Syntax::Ubl, true, UBL_NAMENSRAEUME},
    {u"CrossIndustryInvoice", STAMM_CII, CII_RSM, Syntax::Cii, false, CII_NAMENSRAEUME},
    {u"CrossIndustryDocument", STAMM_ZF1, ZF1_RSM, Syntax::Zugferd1, false, ZF1_NAMENSRAEUME},
};

// The e-invoice root that an element is, in any version; nullptr for any other element.
const Wurzel* wurzel_mit_stamm(QStringView ns, QStringView name) {
    for (const Wurzel& w : WURZELN)
        if (name == w.name && ns.startsWith(w.stamm))
            return &w;
    return nullptr;
}

// Enough of a file's start for the XML declaration, comments and the root's start tag.
constexpr qsizetype VORSCHAU = VORSPANN_GRENZE;

} // namespace

bool ist_e_rechnung(const QByteArray& xml) {
    // An encoding the reader does not know (Windows-1252) read as it is declared; bytes cut
    // off at the end of the start do not count against it.
    QByteArray anfang = xml.left(VORSCHAU);
    try {
        anfang = als_utf8(anfang);
    } catch (const ERechnungFehler&) {
    }
    QXmlStreamReader leser(anfang);
    while (!leser.atEnd()) {
        switch (leser.readNext()) {
        case QXmlStreamReader::StartElement:
            return wurzel_mit_stamm(leser.namespaceUri(), leser.name()) != nullptr;
        case QXmlStreamReader::DTD: {
            // Stopping here keeps the reader from expanding anything the DTD declares;
            // lies_e_rechnung will refuse the file with a message that says why.
            const QStringView name = leser.dtdName();
            const QStringView lokal = name.mid(name.indexOf(u':') + 1);
            return std::any_of(std::begin(WURZELN), std::end(WURZELN),
                               [&](const Wurzel& w) { return w.name == lokal; });
        }
        case QXmlStreamReader::Invalid:
            return false;
        default:
            break;
        }
    }
    return false;
}

namespace {

ERechnung lies(const QByteArray& datei) {
    const bool leer = std::all_of(datei.begin(), datei.end(), [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n';
    });
    if (leer)
        throw ERechnungFehler(QStringLiteral("Die E-Rechnung ist leer."));
    const QByteArray xml = als_utf8(datei);
    pruefe_vorspann(xml);

    Leser leser(xml);
    leser.zur_wurzel();
    const Wurzel* wurzel = wurzel_mit_stamm(leser.namensraum(), leser.name());
    if (!wurzel)
        throw ERechnungFehler(
            QStringLiteral("Die Datei ist keine E-Rechnung: das Wurzelelement „%1“ ist weder "
                           "eine XRechnung (UBL oder CII) noch eine ZUGFeRD-Rechnung.")
                .arg(leser.qualifizierter_name()));
    if (leser.namensraum() != wurzel->uri)
        throw ERechnungFehler(
            QStringLiteral("Die E-Rechnung hat eine unbekannte Version: der Namensraum „%1“ "
                           "wird nicht unterstützt.")
                .arg(leser.namensraum()));
    leser.setze_namensraeume(wurzel->namensraeume);

    ERechnung rechnung;
    rechnung.gutschrift = wurzel->gutschrift;
    switch (wurzel->syntax) {
    case Syntax::Ubl:
        lies_ubl(leser, rechnung);
        break;
    case Syntax::Cii:
        lies_cii(leser, CII, rechnung);
        break;
    case Syntax::Zugferd1:
        lies_zugferd1(leser, rechnung);
        break;
    }
    leser.bis_zum_ende();
    return rechnung;
}

} // namespace

ERechnung lies_e_rechnung(const QByteArray& xml) {
    try {
        return lies(xml);
    } catch (const std::bad_alloc&) {
        // Memory grows with the file only (Qt holds long texts as UTF-16), so this is a
        // file far too large for the machine, and the caller can say so like any other.
        throw ERechnungFehler(QStringLiteral("Die E-Rechnung ist zu groß, um sie zu lesen."));
    }
}

} // namespace zelvo
