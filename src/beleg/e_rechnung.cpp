#include "e_rechnung.h"

#include "einheiten.h"
#include "zahlen.h"

#include <QBuffer>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <new>
#include <span>
#include <string_view>

namespace zelvo {

ERechnungFehler::ERechnungFehler(const QString& meldung)
    : std::runtime_error(meldung.toStdString()) {}

QString ERechnungFehler::meldung() const {
    return QString::fromUtf8(what());
}

namespace {

// Every UBL 2 namespace name is its document or component name under OASIS's one stem,
// spelled out once here and joined at compile time.
#define ZELVO_UBL_XSD u"urn:oasis:names:specification:ubl:schema:xsd:"
constexpr QStringView UBL_RECHNUNG = ZELVO_UBL_XSD u"Invoice-2";
constexpr QStringView UBL_GUTSCHRIFT = ZELVO_UBL_XSD u"CreditNote-2";
constexpr QStringView CAC = ZELVO_UBL_XSD u"CommonAggregateComponents-2";
constexpr QStringView CBC = ZELVO_UBL_XSD u"CommonBasicComponents-2";
constexpr QStringView CII_RSM = u"urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100";
constexpr QStringView CII_RAM =
    u"urn:un:unece:uncefact:data:standard:ReusableAggregateBusinessInformationEntity:100";
constexpr QStringView CII_UDT = u"urn:un:unece:uncefact:data:standard:UnqualifiedDataType:100";
constexpr QStringView ZF1_RSM = u"urn:ferd:CrossIndustryDocument:invoice:1p0";
constexpr QStringView ZF1_RAM =
    u"urn:un:unece:uncefact:data:standard:ReusableAggregateBusinessInformationEntity:12";
constexpr QStringView ZF1_UDT = u"urn:un:unece:uncefact:data:standard:UnqualifiedDataType:15";

constexpr QStringView STAMM_UBL_RECHNUNG = ZELVO_UBL_XSD u"Invoice-";
constexpr QStringView STAMM_UBL_GUTSCHRIFT = ZELVO_UBL_XSD u"CreditNote-";
constexpr QStringView STAMM_CII = u"urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:";
constexpr QStringView STAMM_ZF1 = u"urn:ferd:CrossIndustryDocument:";
constexpr QStringView STAMM_RAM =
    u"urn:un:unece:uncefact:data:standard:ReusableAggregateBusinessInformationEntity:";
constexpr QStringView STAMM_UDT = u"urn:un:unece:uncefact:data:standard:UnqualifiedDataType:";

// A namespace read here, with the stem that its other versions share: an element of another
// version must stop the reading, as its prices would otherwise silently go missing, while
// an element of a foreign vocabulary (extensions, signatures) is simply passed over.
struct Namensraum {
    QStringView stamm;
    QStringView uri;
};

constexpr Namensraum UBL_NAMENSRAEUME[] = {
    {STAMM_UBL_RECHNUNG, UBL_RECHNUNG},
    {STAMM_UBL_GUTSCHRIFT, UBL_GUTSCHRIFT},
    {ZELVO_UBL_XSD u"CommonAggregateComponents-", CAC},
    {ZELVO_UBL_XSD u"CommonBasicComponents-", CBC},
};
#undef ZELVO_UBL_XSD
constexpr Namensraum CII_NAMENSRAEUME[] = {
    {STAMM_CII, CII_RSM}, {STAMM_RAM, CII_RAM}, {STAMM_UDT, CII_UDT}};
constexpr Namensraum ZF1_NAMENSRAEUME[] = {
    {STAMM_ZF1, ZF1_RSM}, {STAMM_RAM, ZF1_RAM}, {STAMM_UDT, ZF1_UDT}};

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

// Far deeper than any invoice goes (signatures included), and shallow enough that a file
// of nothing but opening tags cannot make the reader's tag stack outgrow the file.
constexpr int MAX_TIEFE = 256;

// Enough of a file's start for the XML declaration, comments and the root's start tag.
constexpr qsizetype VORSCHAU = 64 * 1024;

ERechnungFehler dtd_fehler() {
    return ERechnungFehler(QStringLiteral(
        "Die Datei enthält eine Dokumenttyp-Deklaration (DOCTYPE). E-Rechnungen haben keine; "
        "solche Dateien werden aus Sicherheitsgründen nicht gelesen."));
}

// A DOCTYPE is refused before QXmlStreamReader sees it, since the reader takes in the whole
// internal subset, entity declarations and all, before it reports the declaration. Only
// what may stand before the root is looked at: white space, processing instructions and
// comments, in UTF-8 or UTF-16 of either byte order.
void pruefe_vorspann(const QByteArray& xml) {
    qsizetype anfang = 0;
    qsizetype breite = 1;
    qsizetype ascii_byte = 0; // which byte of a UTF-16 code unit holds an ASCII character
    const auto beginnt_mit = [&](std::string_view bytes) {
        return xml.startsWith(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    };
    if (beginnt_mit("\xEF\xBB\xBF")) {
        anfang = 3;
    } else if (beginnt_mit("\xFE\xFF")) {
        anfang = 2, breite = 2, ascii_byte = 1;
    } else if (beginnt_mit("\xFF\xFE")) {
        anfang = 2, breite = 2;
    } else if (beginnt_mit(std::string_view("\0<", 2))) {
        breite = 2, ascii_byte = 1;
    } else if (beginnt_mit(std::string_view("<\0", 2))) {
        breite = 2;
    }
    const qsizetype einheiten = (xml.size() - anfang) / breite;
    // Code unit `i` as an ASCII character; '\x7f' for any other character, '\0' past the end.
    const auto zeichen = [&](qsizetype i) -> char {
        if (i >= einheiten)
            return '\0';
        const qsizetype b = anfang + i * breite;
        if (breite == 2 && xml[b + 1 - ascii_byte] != '\0')
            return '\x7f';
        return xml[b + ascii_byte];
    };
    const auto steht = [&](qsizetype i, std::string_view text) {
        for (size_t k = 0; k < text.size(); ++k)
            if (zeichen(i + qsizetype(k)) != text[k])
                return false;
        return true;
    };
    const auto hinter = [&](qsizetype i, std::string_view ende) -> qsizetype {
        for (; i < einheiten; ++i)
            if (steht(i, ende))
                return i + qsizetype(ende.size());
        return -1;
    };
    qsizetype i = 0;
    while (i >= 0 && i < einheiten) {
        const char c = zeichen(i);
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            ++i;
        else if (steht(i, "<?"))
            i = hinter(i + 2, "?>");
        else if (steht(i, "<!--"))
            i = hinter(i + 4, "-->");
        else if (steht(i, "<!DOCTYPE"))
            throw dtd_fehler();
        else
            return;
    }
}

// QXmlStreamReader over a buffer, which it then reads in small blocks instead of decoding
// the whole file into one string first. Every step goes through weiter(), which turns
// reader errors, a DTD and too deep nesting into ERechnungFehler.
class Leser {
public:
    explicit Leser(const QByteArray& daten) {
        puffer.setData(daten);
        puffer.open(QIODevice::ReadOnly);
        xml.setDevice(&puffer);
    }

    void zur_wurzel() {
        while (weiter() != QXmlStreamReader::StartElement) {
        }
    }

    // Reads to the end of the document, so that a file cut off or with more after the
    // root is an error even when everything needed has been read.
    void bis_zum_ende() {
        while (weiter() != QXmlStreamReader::EndDocument) {
        }
    }

    void setze_namensraeume(std::span<const Namensraum> n) { namensraeume = n; }

    // Moves to the next child element of the current one; false at the current one's end.
    bool naechstes_kind() {
        for (;;) {
            switch (weiter()) {
            case QXmlStreamReader::StartElement:
                pruefe_version();
                return true;
            case QXmlStreamReader::EndElement:
            case QXmlStreamReader::EndDocument:
                return false;
            default:
                break;
            }
        }
    }

    bool ist(QStringView ns, QStringView name) const {
        return xml.name() == name && xml.namespaceUri() == ns;
    }

    QString attribut(QLatin1StringView name) const {
        return xml.attributes().value(name).trimmed().toString();
    }

    // The text of the current element up to its end; child elements are passed over.
    QString text() {
        QString ergebnis;
        for (;;) {
            switch (weiter()) {
            case QXmlStreamReader::Characters:
                ergebnis += xml.text();
                break;
            case QXmlStreamReader::StartElement:
                ueberspringen();
                break;
            case QXmlStreamReader::EndElement:
                return ergebnis;
            default:
                break;
            }
        }
    }

    // The first occurrence counts; a repeated element is passed over.
    void nimm(std::optional<QString>& ziel) {
        if (ziel)
            ueberspringen();
        else
            ziel = text();
    }

    void ueberspringen() {
        int offen = 1;
        while (offen > 0) {
            const auto typ = weiter();
            if (typ == QXmlStreamReader::StartElement)
                ++offen;
            else if (typ == QXmlStreamReader::EndElement)
                --offen;
        }
    }

    QStringView namensraum() const { return xml.namespaceUri(); }
    QStringView name() const { return xml.name(); }
    QStringView qualifizierter_name() const { return xml.qualifiedName(); }

private:
    QXmlStreamReader::TokenType weiter() {
        const auto typ = xml.readNext();
        switch (typ) {
        case QXmlStreamReader::StartElement:
            if (++tiefe > MAX_TIEFE)
                throw ERechnungFehler(
                    QStringLiteral("Die E-Rechnung ist zu tief verschachtelt (mehr als %1 Ebenen).")
                        .arg(MAX_TIEFE));
            break;
        case QXmlStreamReader::EndElement:
            --tiefe;
            break;
        case QXmlStreamReader::DTD:
            throw dtd_fehler();
        case QXmlStreamReader::Invalid:
            throw lesefehler();
        default:
            break;
        }
        return typ;
    }

    ERechnungFehler lesefehler() const {
        if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
            return ERechnungFehler(
                QStringLiteral("Die E-Rechnung ist unvollständig: die Datei endet mitten im XML "
                               "(Zeile %1).")
                    .arg(xml.lineNumber()));
        return ERechnungFehler(
            QStringLiteral("Die E-Rechnung ist kein wohlgeformtes XML (Zeile %1, Spalte %2).")
                .arg(xml.lineNumber())
                .arg(xml.columnNumber()));
    }

    void pruefe_version() const {
        const QStringView ns = xml.namespaceUri();
        bool fremde_version = false;
        for (const Namensraum& n : namensraeume) {
            if (ns == n.uri)
                return;
            fremde_version = fremde_version || ns.startsWith(n.stamm);
        }
        if (fremde_version)
            throw ERechnungFehler(
                QStringLiteral("Die E-Rechnung hat eine unbekannte Version: der Namensraum „%1“ "
                               "wird nicht unterstützt.")
                    .arg(ns));
    }

    QBuffer puffer;
    QXmlStreamReader xml;
    int tiefe = 0;
    std::span<const Namensraum> namensraeume;
};

// A unit as a line item gives it: the table's, or a code the table does not know, which
// stands for itself; no code at all leaves the unit empty.
struct Einheitsangabe {
    QStringView code;
    QStringView name;    // the unit of the position
    QStringView zeichen; // the invoice's own unit, as the tooltip shows it
    double teiler = 1;
    double vielfaches = 1;
};

Einheitsangabe einheit_von(QStringView code) {
    if (const Einheit* e = einheit_aus_code(code))
        return {e->schreibweise, e->grundeinheit, e->zeichen, e->teiler, e->vielfaches};
    return {code, code, code};
}

// Document type codes of credit notes (UNTDID 1001) that the invoice formats allow.
bool ist_gutschrift_code(QStringView code) {
    static constexpr QStringView CODES[] = {u"81",  u"83",  u"261", u"262", u"296", u"308",
                                            u"381", u"396", u"420", u"458", u"532"};
    return std::find(std::begin(CODES), std::end(CODES), code) != std::end(CODES);
}

// UBL: xs:date, yyyy-MM-dd with an optional time zone that does not change the day.
QDate ubl_datum(const QString& text) {
    const QString t = text.trimmed();
    const QStringView zone = QStringView(t).mid(std::min<qsizetype>(10, t.size()));
    const bool zone_ok =
        zone.isEmpty() || zone == u"Z" ||
        (zone.size() == 6 && (zone[0] == u'+' || zone[0] == u'-') && zone[3] == u':');
    if (!zone_ok)
        return {};
    return QDate::fromString(t.left(10), u"yyyy-MM-dd");
}

// CII: format 102 is yyyyMMdd; the other formats (months, weeks) name no day.
QDate cii_datum(const QString& text, const QString& format) {
    const QString t = text.trimmed();
    if ((!format.isEmpty() && format != u"102") || t.size() != 8)
        return {};
    return QDate::fromString(t, u"yyyyMMdd");
}

// A value from the file as a note quotes it: short, as the file may hold anything there.
QString zitat(const QString& wert) {
    constexpr qsizetype MAX_ZEICHEN = 40;
    const QString t = wert.simplified();
    return t.size() <= MAX_ZEICHEN ? t : t.left(MAX_ZEICHEN) + u'…';
}

// A line item as the XML gives it, before anything is checked or converted.
struct Rohzeile {
    std::optional<QString> name;
    std::optional<QString> menge;
    QString mengen_code;
    std::optional<QString> preis;
    std::optional<QString> basis;
    QString basis_code;
};

// Turns line items into positions, or into a note when one cannot give a unit price that
// can be trusted: a wrong price written to an ingredient costs more than a missing one.
class Positionen {
public:
    explicit Positionen(ERechnung& r)
        : rechnung(r) {}

    void aufnehmen(const Rohzeile& z) {
        ++nummer;
        QString grund;
        auto position = bewerte(z, grund);
        if (position) {
            rechnung.positionen.append(std::move(*position));
            return;
        }
        const QString name = z.name ? zitat(*z.name) : QString();
        rechnung.hinweise.append(name.isEmpty()
                                     ? QStringLiteral("Position %1 übersprungen: %2.")
                                           .arg(QString::number(nummer), grund)
                                     : QStringLiteral("Position %1 („%2“) übersprungen: %3.")
                                           .arg(QString::number(nummer), name, grund));
    }

private:
    static std::optional<ERechnungsposition> bewerte(const Rohzeile& z, QString& grund) {
        if (!z.preis) {
            grund = QStringLiteral("kein Preis");
            return std::nullopt;
        }
        const auto preis = lies_zahl(*z.preis, XML_DEZIMALZAHL);
        if (!preis) {
            grund = QStringLiteral("Preis „%1“ ist keine Zahl").arg(zitat(*z.preis));
            return std::nullopt;
        }
        // Allowances come as negative prices; as an ingredient's price they would be wrong.
        if (*preis < 0) {
            grund = QStringLiteral("negativer Preis (Nachlass)");
            return std::nullopt;
        }
        // Free goods: a price of 0 would overwrite what the ingredient really costs.
        if (*preis == 0) {
            grund = QStringLiteral("Preis ist 0");
            return std::nullopt;
        }
        if (!z.menge) {
            grund = QStringLiteral("keine Menge");
            return std::nullopt;
        }
        const auto menge = lies_zahl(*z.menge, XML_DEZIMALZAHL);
        if (!menge) {
            grund = QStringLiteral("Menge „%1“ ist keine Zahl").arg(zitat(*z.menge));
            return std::nullopt;
        }
        // Returns and deposit refunds: no purchase, and often a deposit rather than a price.
        if (*menge < 0) {
            grund = QStringLiteral("negative Menge (Rückgabe oder Nachlass)");
            return std::nullopt;
        }
        double basis = 1;
        if (z.basis) {
            const auto b = lies_zahl(*z.basis, XML_DEZIMALZAHL);
            if (!b) {
                grund = QStringLiteral("Basismenge „%1“ ist keine Zahl").arg(zitat(*z.basis));
                return std::nullopt;
            }
            if (*b <= 0) {
                grund = *b == 0 ? QStringLiteral("Basismenge ist 0")
                                : QStringLiteral("negative Basismenge");
                return std::nullopt;
            }
            basis = *b;
        }
        // The base quantity's unit is normally the billed one; either may be missing.
        const QString mengen_code = z.mengen_code.isEmpty() ? z.basis_code : z.mengen_code;
        const QString basis_code = z.basis_code.isEmpty() ? mengen_code : z.basis_code;
        const Einheitsangabe e_menge = einheit_von(mengen_code);
        const Einheitsangabe e_basis = einheit_von(basis_code);
        if (e_menge.name != e_basis.name) {
            grund = QStringLiteral("Preis gilt je %1, die Menge ist in %2")
                        .arg(e_basis.zeichen, e_menge.zeichen);
            return std::nullopt;
        }
        const QString name = z.name ? z.name->simplified() : QString();
        if (name.isEmpty()) {
            grund = QStringLiteral("kein Artikelname");
            return std::nullopt;
        }

        ERechnungsposition p;
        p.name = name;
        p.einheit = e_menge.name.toString();
        p.menge = *menge * e_menge.vielfaches / e_menge.teiler;
        p.einzelpreis = *preis * e_basis.teiler / (basis * e_basis.vielfaches);
        p.rohtext = rohtext(p, *menge, e_menge, *preis, basis, e_basis);
        return p;
    }

    // "Mehl – 500 g à 2,50 € je 100 g (= 0,5 kg à 25,00 € je kg)"; the bracketed tail
    // only when the invoice's own figures differ from the position's.
    static QString rohtext(const ERechnungsposition& p, double menge, const Einheitsangabe& e_menge,
                           double preis, double basis, const Einheitsangabe& e_basis) {
        const auto mit_einheit = [](QString zahl, QStringView einheit) {
            if (!einheit.isEmpty())
                zahl.append(u' ').append(einheit);
            return zahl;
        };
        const bool eigene_basis = basis != 1 || e_basis.code != e_menge.code;
        QString t = p.name;
        t.append(u" – ").append(mit_einheit(zahltext(menge, 0, 6), e_menge.zeichen));
        t.append(u" à ").append(zahltext(preis, 2, 6)).append(u" €");
        if (eigene_basis)
            t.append(u" je ").append(mit_einheit(zahltext(basis, 0, 6), e_basis.zeichen));
        if (eigene_basis || e_menge.zeichen != e_menge.name) {
            t.append(u" (= ").append(mit_einheit(zahltext(*p.menge, 0, 6), p.einheit));
            t.append(u" à ").append(zahltext(p.einzelpreis, 2, 6)).append(u" €");
            if (!p.einheit.isEmpty())
                t.append(u" je ").append(p.einheit);
            t.append(u')');
        }
        return t;
    }

    ERechnung& rechnung;
    int nummer = 0;
};

// --- UBL -------------------------------------------------------------------------------

void lies_ubl_preis(Leser& l, Rohzeile& z) {
    while (l.naechstes_kind()) {
        if (l.ist(CBC, u"PriceAmount")) {
            l.nimm(z.preis);
        } else if (l.ist(CBC, u"BaseQuantity") && !z.basis) {
            z.basis_code = l.attribut(QLatin1StringView("unitCode"));
            z.basis = l.text();
        } else {
            l.ueberspringen();
        }
    }
}

Rohzeile lies_ubl_zeile(Leser& l) {
    Rohzeile z;
    while (l.naechstes_kind()) {
        if ((l.ist(CBC, u"InvoicedQuantity") || l.ist(CBC, u"CreditedQuantity")) && !z.menge) {
            z.mengen_code = l.attribut(QLatin1StringView("unitCode"));
            z.menge = l.text();
        } else if (l.ist(CAC, u"Item")) {
            while (l.naechstes_kind()) {
                if (l.ist(CBC, u"Name"))
                    l.nimm(z.name);
                else
                    l.ueberspringen();
            }
        } else if (l.ist(CAC, u"Price")) {
            lies_ubl_preis(l, z);
        } else {
            // Sub-lines, allowances and the line total are not the article's unit price.
            l.ueberspringen();
        }
    }
    return z;
}

// BT-27, the seller's legal name; the trading name only where that is missing.
void lies_ubl_lieferant(Leser& l, std::optional<QString>& name, std::optional<QString>& handel) {
    while (l.naechstes_kind()) {
        if (!l.ist(CAC, u"Party")) {
            l.ueberspringen();
            continue;
        }
        while (l.naechstes_kind()) {
            const bool rechtlich = l.ist(CAC, u"PartyLegalEntity");
            if (!rechtlich && !l.ist(CAC, u"PartyName")) {
                l.ueberspringen();
                continue;
            }
            while (l.naechstes_kind()) {
                if (rechtlich && l.ist(CBC, u"RegistrationName"))
                    l.nimm(name);
                else if (!rechtlich && l.ist(CBC, u"Name"))
                    l.nimm(handel);
                else
                    l.ueberspringen();
            }
        }
    }
}

void lies_ubl(Leser& l, ERechnung& r) {
    Positionen positionen(r);
    std::optional<QString> nummer, datum, typ, lieferant, handelsname;
    while (l.naechstes_kind()) {
        if (l.ist(CBC, u"ID"))
            l.nimm(nummer);
        else if (l.ist(CBC, u"IssueDate"))
            l.nimm(datum);
        else if (l.ist(CBC, u"InvoiceTypeCode") || l.ist(CBC, u"CreditNoteTypeCode"))
            l.nimm(typ);
        else if (l.ist(CAC, u"AccountingSupplierParty"))
            lies_ubl_lieferant(l, lieferant, handelsname);
        else if (l.ist(CAC, u"InvoiceLine") || l.ist(CAC, u"CreditNoteLine"))
            positionen.aufnehmen(lies_ubl_zeile(l));
        else
            l.ueberspringen();
    }
    r.nummer = nummer.value_or(QString()).trimmed();
    r.datum = ubl_datum(datum.value_or(QString()));
    r.gutschrift = r.gutschrift || ist_gutschrift_code(typ.value_or(QString()).trimmed());
    r.lieferant = lieferant.value_or(QString()).simplified();
    if (r.lieferant.isEmpty())
        r.lieferant = handelsname.value_or(QString()).simplified();
}

// --- CII and ZUGFeRD 1.0 ---------------------------------------------------------------

// ZUGFeRD 1.0 is the older draft of CII: the same line items and prices under other
// element names.
struct CiiNamen {
    QStringView rsm;
    QStringView ram;
    QStringView udt;
    QStringView dokument;
    QStringView vorgang;
    QStringView kopf_vereinbarung;
    QStringView zeilen_vereinbarung;
    QStringView zeilen_lieferung;
};

constexpr CiiNamen CII{CII_RSM,
                       CII_RAM,
                       CII_UDT,
                       u"ExchangedDocument",
                       u"SupplyChainTradeTransaction",
                       u"ApplicableHeaderTradeAgreement",
                       u"SpecifiedLineTradeAgreement",
                       u"SpecifiedLineTradeDelivery"};
constexpr CiiNamen ZUGFERD1{ZF1_RSM,
                            ZF1_RAM,
                            ZF1_UDT,
                            u"HeaderExchangedDocument",
                            u"SpecifiedSupplyChainTradeTransaction",
                            u"ApplicableSupplyChainTradeAgreement",
                            u"SpecifiedSupplyChainTradeAgreement",
                            u"SpecifiedSupplyChainTradeDelivery"};

// Only the net price: the gross price beside it has ChargeAmount and BasisQuantity too.
void lies_cii_nettopreis(Leser& l, const CiiNamen& n, Rohzeile& z) {
    while (l.naechstes_kind()) {
        if (l.ist(n.ram, u"ChargeAmount")) {
            l.nimm(z.preis);
        } else if (l.ist(n.ram, u"BasisQuantity") && !z.basis) {
            z.basis_code = l.attribut(QLatin1StringView("unitCode"));
            z.basis = l.text();
        } else {
            l.ueberspringen();
        }
    }
}

Rohzeile lies_cii_zeile(Leser& l, const CiiNamen& n) {
    Rohzeile z;
    while (l.naechstes_kind()) {
        if (l.ist(n.ram, u"SpecifiedTradeProduct")) {
            while (l.naechstes_kind()) {
                if (l.ist(n.ram, u"Name"))
                    l.nimm(z.name);
                else
                    l.ueberspringen();
            }
        } else if (l.ist(n.ram, n.zeilen_vereinbarung)) {
            while (l.naechstes_kind()) {
                if (l.ist(n.ram, u"NetPriceProductTradePrice") && !z.preis)
                    lies_cii_nettopreis(l, n, z);
                else
                    l.ueberspringen();
            }
        } else if (l.ist(n.ram, n.zeilen_lieferung)) {
            while (l.naechstes_kind()) {
                if (l.ist(n.ram, u"BilledQuantity") && !z.menge) {
                    z.mengen_code = l.attribut(QLatin1StringView("unitCode"));
                    z.menge = l.text();
                } else {
                    l.ueberspringen();
                }
            }
        } else {
            l.ueberspringen();
        }
    }
    return z;
}

void lies_cii_dokument(Leser& l, const CiiNamen& n, std::optional<QString>& nummer,
                       std::optional<QString>& typ, QDate& datum) {
    bool datum_gelesen = false;
    while (l.naechstes_kind()) {
        if (l.ist(n.ram, u"ID")) {
            l.nimm(nummer);
        } else if (l.ist(n.ram, u"TypeCode")) {
            l.nimm(typ);
        } else if (l.ist(n.ram, u"IssueDateTime") && !datum_gelesen) {
            datum_gelesen = true;
            while (l.naechstes_kind()) {
                if (l.ist(n.udt, u"DateTimeString")) {
                    const QString format = l.attribut(QLatin1StringView("format"));
                    datum = cii_datum(l.text(), format);
                } else {
                    l.ueberspringen();
                }
            }
        } else {
            l.ueberspringen();
        }
    }
}

void lies_cii_verkaeufer(Leser& l, const CiiNamen& n, std::optional<QString>& lieferant) {
    while (l.naechstes_kind()) {
        if (!l.ist(n.ram, u"SellerTradeParty")) {
            l.ueberspringen();
            continue;
        }
        while (l.naechstes_kind()) {
            if (l.ist(n.ram, u"Name"))
                l.nimm(lieferant);
            else
                l.ueberspringen();
        }
    }
}

void lies_cii(Leser& l, const CiiNamen& n, ERechnung& r) {
    Positionen positionen(r);
    std::optional<QString> nummer, typ, lieferant;
    while (l.naechstes_kind()) {
        if (l.ist(n.rsm, n.dokument)) {
            lies_cii_dokument(l, n, nummer, typ, r.datum);
        } else if (l.ist(n.rsm, n.vorgang)) {
            while (l.naechstes_kind()) {
                if (l.ist(n.ram, u"IncludedSupplyChainTradeLineItem"))
                    positionen.aufnehmen(lies_cii_zeile(l, n));
                else if (l.ist(n.ram, n.kopf_vereinbarung))
                    lies_cii_verkaeufer(l, n, lieferant);
                else
                    l.ueberspringen();
            }
        } else {
            l.ueberspringen();
        }
    }
    r.nummer = nummer.value_or(QString()).trimmed();
    r.gutschrift = r.gutschrift || ist_gutschrift_code(typ.value_or(QString()).trimmed());
    r.lieferant = lieferant.value_or(QString()).simplified();
}

} // namespace

bool ist_e_rechnung(const QByteArray& xml) {
    QXmlStreamReader leser(xml.left(VORSCHAU));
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

ERechnung lies(const QByteArray& xml) {
    const bool leer = std::all_of(xml.begin(), xml.end(), [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n';
    });
    if (leer)
        throw ERechnungFehler(QStringLiteral("Die E-Rechnung ist leer."));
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
        lies_cii(leser, ZUGFERD1, rechnung);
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
