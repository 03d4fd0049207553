/*
 * Builds electronic invoices in four XML syntaxes, some of them wrapped in PDFs, and checks what
 * the reader makes of them. Data flows from a Zeile and a Kopf through rechnung() to XML bytes,
 * then either straight into lies_e_rechnung() or through baue_pdf() and eingebettete_e_rechnung().
 * The tests are table driven: a slot ending in _data supplies rows, and the slot of the same name
 * runs once for each row. Sample files supply realistic input beside the generated documents. The
 * last two tests follow a document further, through lies_beleg() and the receipts page into the
 * database. A temporary directory renewed for each row is the state the tests share.
 */
#include "beleg_lesen.h"
#include "e_rechnung.h"
#include "modelle/belegzeilen_modell.h"
#include "ocr.h"
#include "pages/belege_page.h"
#include "pdf_anhang.h"
#include "test_support.h"
#include "zutaten_store.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

// qpdf's C interface builds the test PDFs: it writes the attachment's objects exactly as a
// ZUGFeRD program would, independently of the helpers the reader uses, and its header
// compiles in any C++ mode (qpdf 11.3's C++ headers do not as C++20 with clang).
#include <qpdf/qpdf-c.h>

#include <memory>
#include <optional>
#include <type_traits>

using namespace zelvo;

namespace {

// The stem of every UBL 2 namespace name, joined to string literals below.
#define UBL_XSD "urn:oasis:names:specification:ubl:schema:xsd:"

// UblGutschrift is a syntax of its own here because a UBL credit note has another root element and
// other line element names, not just another type code. A new value needs a case in both switches
// of rechnung(): one picks the line builder, the other the envelope.
enum class Format { Ubl, UblGutschrift, Cii, Zugferd1 };

// One line item as a supplier's program would write it; a missing member is left out of
// the XML altogether.
struct Zeile {
    // The order of the members matters. Two tests fill a Zeile by position (name, quantity, code,
    // price, base quantity, its code), and designated initialisers must follow the declaration
    // order too. A new member belongs at the end.
    std::optional<QString> name = std::nullopt;
    std::optional<QString> menge = std::nullopt;
    std::optional<QString> code = std::nullopt;
    std::optional<QString> preis = std::nullopt;
    std::optional<QString> basis = std::nullopt;
    std::optional<QString> basis_code = std::nullopt;
    // CII and ZUGFeRD 1.0 only: a gross price beside the net one, as in most real files.
    std::optional<QString> brutto = std::nullopt;
    // Written only together with brutto. Its unit is taken from code, since the gross price has no
    // unit member of its own.
    std::optional<QString> brutto_basis = std::nullopt;
};

// The defaults are also expected values: kopf(), ohne_positionen(), als_beleg_gelesen() and
// auf_der_belegseite() compare number and supplier with these very texts. Changing one here means
// changing it there.
struct Kopf {
    QString nummer = QStringLiteral("R-2025-0042");
    QString datum = {}; // in the syntax's own form; empty: 1 March 2025
    // Goes into the format attribute of the CII and ZUGFeRD 1.0 date; the UBL envelope has no such
    // attribute and ignores it.
    QString datum_format = QStringLiteral("102");
    // Not used for Format::UblGutschrift, where rechnung() writes 381 whatever stands here.
    QString typ = QStringLiteral("380");
    QString lieferant = QStringLiteral("Großmarkt Süd GmbH");
};

// Writes one element, with a unitCode attribute if a unit is given. With tag "cbc:BaseQuantity",
// text "100" and unit "GRM" the result is <cbc:BaseQuantity unitCode="GRM">100</cbc:BaseQuantity>.
QString element(const QString& tag, const std::optional<QString>& text,
                const std::optional<QString>& einheit = std::nullopt) {
    // No value means no element at all, and the unit is dropped with it. An empty string is a
    // value and gives an empty element, which is a different input for the reader.
    if (!text)
        return {};
    // The attribute brings its own leading space, so that the tag stays well formed when there is
    // no unit.
    const QString attribut =
        einheit ? QStringLiteral(" unitCode=\"%1\"").arg(einheit->toHtmlEscaped()) : QString();
    // All three values go into a single arg() call, which fills the places in one pass. Text with
    // a percent sign, such as "Sahne 30 %", is therefore not searched for further places. Escaping
    // happens here, so callers pass plain text.
    return QStringLiteral("<%1%2>%3</%1>").arg(tag, attribut, text->toHtmlEscaped());
}

// Invoice and credit note lines share their structure and differ in two names: InvoiceLine with
// InvoicedQuantity becomes CreditNoteLine with CreditedQuantity.
QString ubl_zeile(const Zeile& z, bool gutschrift) {
    const QString art = gutschrift ? QStringLiteral("CreditNote") : QStringLiteral("Invoice");
    const QString mengenart =
        gutschrift ? QStringLiteral("CreditedQuantity") : QStringLiteral("InvoicedQuantity");
    // The pieces are joined with + rather than through one template, so the line's values never
    // pass through arg() a second time. The line amount stays 1.00 whatever quantity times price
    // gives: 2.5 at 8.90 would be 22.25. An expected price can thus not come from the amount. The
    // description stands before the name and must not be taken for it.
    return QStringLiteral("<cac:%1Line><cbc:ID>1</cbc:ID>").arg(art) +
           element(QStringLiteral("cbc:") + mengenart, z.menge, z.code) +
           QStringLiteral(
               "<cbc:LineExtensionAmount currencyID=\"EUR\">1.00</cbc:LineExtensionAmount>"
               "<cac:Item><cbc:Description>Beschreibung</cbc:Description>") +
           element(QStringLiteral("cbc:Name"), z.name) +
           QStringLiteral(
               "<cac:ClassifiedTaxCategory><cbc:ID>S</cbc:ID><cbc:Percent>7</cbc:Percent>"
               "</cac:ClassifiedTaxCategory></cac:Item><cac:Price>") +
           element(QStringLiteral("cbc:PriceAmount"), z.preis) +
           element(QStringLiteral("cbc:BaseQuantity"), z.basis, z.basis_code) +
           QStringLiteral("</cac:Price></cac:%1Line>").arg(art);
}

// Serves CII and ZUGFeRD 1.0, whose price elements have the same names. The gross price comes
// first, so a reader that took the first ChargeAmount it met would fail the rows with both prices.
QString cii_preise(const Zeile& z) {
    QString t;
    if (z.brutto)
        t += QStringLiteral("<ram:GrossPriceProductTradePrice>") +
             element(QStringLiteral("ram:ChargeAmount"), z.brutto) +
             element(QStringLiteral("ram:BasisQuantity"), z.brutto_basis, z.code) +
             QStringLiteral("</ram:GrossPriceProductTradePrice>");
    // The net price block is written even when preis is empty. A row without a price therefore
    // gives a block with no amount in it, not a line without the block.
    t += QStringLiteral("<ram:NetPriceProductTradePrice>") +
         element(QStringLiteral("ram:ChargeAmount"), z.preis) +
         element(QStringLiteral("ram:BasisQuantity"), z.basis, z.basis_code) +
         QStringLiteral("</ram:NetPriceProductTradePrice>");
    return t;
}

// The order is product, prices, quantity, settlement, so the name is known before the figures. As
// in the UBL line, the total is a constant 1.00 unrelated to quantity and price.
QString cii_zeile(const Zeile& z) {
    return QStringLiteral(
               "<ram:IncludedSupplyChainTradeLineItem><ram:AssociatedDocumentLineDocument>"
               "<ram:LineID>1</ram:LineID></ram:AssociatedDocumentLineDocument>"
               "<ram:SpecifiedTradeProduct><ram:SellerAssignedID>4711</ram:SellerAssignedID>") +
           element(QStringLiteral("ram:Name"), z.name) +
           QStringLiteral("</ram:SpecifiedTradeProduct><ram:SpecifiedLineTradeAgreement>") +
           cii_preise(z) +
           QStringLiteral("</ram:SpecifiedLineTradeAgreement><ram:SpecifiedLineTradeDelivery>") +
           element(QStringLiteral("ram:BilledQuantity"), z.menge, z.code) +
           QStringLiteral(
               "</ram:SpecifiedLineTradeDelivery><ram:SpecifiedLineTradeSettlement>"
               "<ram:SpecifiedTradeSettlementLineMonetarySummation><ram:LineTotalAmount>"
               "1.00</ram:LineTotalAmount></ram:SpecifiedTradeSettlementLineMonetarySummation>"
               "</ram:SpecifiedLineTradeSettlement></ram:IncludedSupplyChainTradeLineItem>");
}

// ZUGFeRD 1.0 puts the product after the prices and the quantity.
QString zf1_zeile(const Zeile& z) {
    // With this order the reader meets price and quantity before it knows the name, so it cannot
    // rely on the name when it comes across a bad figure. No line total is written in this syntax.
    return QStringLiteral(
               "<ram:IncludedSupplyChainTradeLineItem><ram:AssociatedDocumentLineDocument>"
               "<ram:LineID>1</ram:LineID></ram:AssociatedDocumentLineDocument>"
               "<ram:SpecifiedSupplyChainTradeAgreement>") +
           cii_preise(z) +
           QStringLiteral("</ram:SpecifiedSupplyChainTradeAgreement>"
                          "<ram:SpecifiedSupplyChainTradeDelivery>") +
           element(QStringLiteral("ram:BilledQuantity"), z.menge, z.code) +
           QStringLiteral("</ram:SpecifiedSupplyChainTradeDelivery><ram:SpecifiedTradeProduct>") +
           element(QStringLiteral("ram:Name"), z.name) +
           QStringLiteral("</ram:SpecifiedTradeProduct></ram:IncludedSupplyChainTradeLineItem>");
}

// Puts the lines together first and then sets them into the envelope of the chosen syntax. The
// result is UTF-8, as the XML declaration in each envelope says. An empty list of lines gives a
// valid header without positions, which ohne_positionen() uses.
QByteArray rechnung(Format format, const QList<Zeile>& zeilen, const Kopf& kopf = {}) {
    QString positionen;
    // The lines keep the order of the list, but each of them carries the line ID 1. The "Position
    // 2" that uebersprungen() expects in a hint must therefore come from counting, not from the
    // ID.
    for (const Zeile& z : zeilen) {
        switch (format) {
        case Format::Ubl:
        case Format::UblGutschrift:
            positionen += ubl_zeile(z, format == Format::UblGutschrift);
            break;
        case Format::Cii:
            positionen += cii_zeile(z);
            break;
        case Format::Zugferd1:
            positionen += zf1_zeile(z);
            break;
        }
    }
    // The supplier is escaped here because the envelopes insert it as it is. Number, date and type
    // go in unescaped, so a Kopf may not hold markup characters in them; the lines were already
    // escaped by element().
    const QString lieferant = kopf.lieferant.toHtmlEscaped();
    QString xml;
    switch (format) {
    case Format::Ubl:
    case Format::UblGutschrift: {
        // This one word makes the root element, the root's namespace and the type code element:
        // CreditNote leads to CreditNote-2 and CreditNoteTypeCode.
        const QString art =
            format == Format::Ubl ? QStringLiteral("Invoice") : QStringLiteral("CreditNote");
        // The envelope holds three names: the seller's trading name, the seller's registered name
        // and the buyer's. Only the registered one comes from the Kopf, so a reader that picks the
        // wrong element gives a different supplier and kopf() notices.
        xml = QStringLiteral(
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<%1 xmlns=\"" UBL_XSD "%1-2\"\n"
                  "  xmlns:cac=\"" UBL_XSD "CommonAggregateComponents-2\"\n"
                  "  xmlns:cbc=\"" UBL_XSD "CommonBasicComponents-2\">\n"
                  "<cbc:CustomizationID>urn:cen.eu:en16931:2017</cbc:CustomizationID>"
                  "<cbc:ID>%2</cbc:ID><cbc:IssueDate>%3</cbc:IssueDate>"
                  "<cbc:%1TypeCode>%4</cbc:%1TypeCode>"
                  "<cbc:Note>Lieferung frei Haus</cbc:Note>"
                  "<cac:AccountingSupplierParty><cac:Party><cac:PartyName><cbc:Name>Großmarkt"
                  "</cbc:Name></cac:PartyName><cac:PartyLegalEntity><cbc:RegistrationName>%5"
                  "</cbc:RegistrationName></cac:PartyLegalEntity></cac:Party>"
                  "</cac:AccountingSupplierParty>"
                  "<cac:AccountingCustomerParty><cac:Party><cac:PartyLegalEntity>"
                  "<cbc:RegistrationName>Gasthaus Zur Linde</cbc:RegistrationName>"
                  "</cac:PartyLegalEntity></cac:Party></cac:AccountingCustomerParty>\n"
                  "%6\n</%1>\n")
                  .arg(art, kopf.nummer,
                       kopf.datum.isEmpty() ? QStringLiteral("2025-03-01") : kopf.datum,
                       format == Format::Ubl ? kopf.typ : QStringLiteral("381"), lieferant,
                       positionen);
        break;
    }
    case Format::Cii:
        // The lines stand before the seller here, so the supplier is still unknown while they are
        // read. Place 5 takes the lines and place 6 the supplier.
        xml = QStringLiteral(
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<rsm:CrossIndustryInvoice "
                  "xmlns:rsm=\"urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100\"\n"
                  "  xmlns:ram=\"urn:un:unece:uncefact:data:standard:"
                  "ReusableAggregateBusinessInformationEntity:100\"\n"
                  "  xmlns:udt=\"urn:un:unece:uncefact:data:standard:UnqualifiedDataType:100\">\n"
                  "<rsm:ExchangedDocumentContext><ram:GuidelineSpecifiedDocumentContextParameter>"
                  "<ram:ID>urn:cen.eu:en16931:2017</ram:ID>"
                  "</ram:GuidelineSpecifiedDocumentContextParameter></rsm:ExchangedDocumentContext>"
                  "<rsm:ExchangedDocument><ram:ID>%1</ram:ID><ram:TypeCode>%2</ram:TypeCode>"
                  "<ram:IssueDateTime><udt:DateTimeString format=\"%3\">%4</udt:DateTimeString>"
                  "</ram:IssueDateTime></rsm:ExchangedDocument>\n"
                  "<rsm:SupplyChainTradeTransaction>\n%5\n"
                  "<ram:ApplicableHeaderTradeAgreement><ram:SellerTradeParty><ram:Name>%6"
                  "</ram:Name></ram:SellerTradeParty><ram:BuyerTradeParty><ram:Name>Gasthaus Zur "
                  "Linde</ram:Name></ram:BuyerTradeParty></ram:ApplicableHeaderTradeAgreement>"
                  "<ram:ApplicableHeaderTradeDelivery/><ram:ApplicableHeaderTradeSettlement>"
                  "<ram:InvoiceCurrencyCode>EUR</ram:InvoiceCurrencyCode>"
                  "</ram:ApplicableHeaderTradeSettlement>"
                  "</rsm:SupplyChainTradeTransaction>\n</rsm:CrossIndustryInvoice>\n")
                  .arg(kopf.nummer, kopf.typ, kopf.datum_format,
                       kopf.datum.isEmpty() ? QStringLiteral("20250301") : kopf.datum, positionen,
                       lieferant);
        break;
    case Format::Zugferd1:
        // In this syntax the seller comes before the lines, so places 5 and 6 have changed roles
        // compared with the CII envelope, and the arguments of arg() are swapped to match. The
        // ram:Name in the document header is the kind of document, not the supplier.
        xml = QStringLiteral(
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<rsm:CrossIndustryDocument "
                  "xmlns:rsm=\"urn:ferd:CrossIndustryDocument:invoice:1p0\"\n"
                  "  xmlns:ram=\"urn:un:unece:uncefact:data:standard:"
                  "ReusableAggregateBusinessInformationEntity:12\"\n"
                  "  xmlns:udt=\"urn:un:unece:uncefact:data:standard:UnqualifiedDataType:15\">\n"
                  "<rsm:SpecifiedExchangedDocumentContext>"
                  "<ram:GuidelineSpecifiedDocumentContextParameter><ram:ID>"
                  "urn:ferd:CrossIndustryDocument:invoice:1p0:comfort</ram:ID>"
                  "</ram:GuidelineSpecifiedDocumentContextParameter>"
                  "</rsm:SpecifiedExchangedDocumentContext>"
                  "<rsm:HeaderExchangedDocument><ram:ID>%1</ram:ID><ram:Name>RECHNUNG</ram:Name>"
                  "<ram:TypeCode>%2</ram:TypeCode><ram:IssueDateTime>"
                  "<udt:DateTimeString format=\"%3\">%4</udt:DateTimeString></ram:IssueDateTime>"
                  "</rsm:HeaderExchangedDocument>\n<rsm:SpecifiedSupplyChainTradeTransaction>"
                  "<ram:ApplicableSupplyChainTradeAgreement><ram:SellerTradeParty><ram:Name>%5"
                  "</ram:Name></ram:SellerTradeParty><ram:BuyerTradeParty><ram:Name>Gasthaus Zur "
                  "Linde</ram:Name></ram:BuyerTradeParty></ram:ApplicableSupplyChainTradeAgreement>"
                  "<ram:ApplicableSupplyChainTradeSettlement><ram:InvoiceCurrencyCode>EUR"
                  "</ram:InvoiceCurrencyCode></ram:ApplicableSupplyChainTradeSettlement>\n%6\n"
                  "</rsm:SpecifiedSupplyChainTradeTransaction>\n</rsm:CrossIndustryDocument>\n")
                  .arg(kopf.nummer, kopf.typ, kopf.datum_format,
                       kopf.datum.isEmpty() ? QStringLiteral("20250301") : kopf.datum, lieferant,
                       positionen);
        break;
    }
    return xml.toUtf8();
}

// Reads a sample file from the test data directory. ZELVO_TESTDATEN has to be a string literal,
// because it is joined to one at compile time.
QByteArray beispiel(const QString& datei) {
    QFile f(QStringLiteral(ZELVO_TESTDATEN "/e-rechnung/") + datei);
    // qFatal ends the whole run. QVERIFY is no choice in a function that returns a value, and an
    // empty result would show up later as a puzzling parser error.
    if (!f.open(QIODevice::ReadOnly))
        qFatal("Beispiel fehlt: %s", qPrintable(f.fileName()));
    return f.readAll();
}

// A bare UBL envelope around `innen`, with the namespace versions to choose, for inputs
// that only make sense as raw text.
QByteArray ubl_roh(const QByteArray& innen, const QByteArray& wurzel_ns = "Invoice-2",
                   const QByteArray& cac_ns = "CommonAggregateComponents-2") {
    // The first line, declaration and newline, is exactly 22 bytes long. Several rows in
    // fehler_data() cut it off with mid(22) to put a DOCTYPE in front, so a change to it must be
    // carried over there.
    return "<?xml version=\"1.0\"?>\n<Invoice "
           "xmlns=\"" UBL_XSD +
           wurzel_ns + "\" xmlns:cac=\"" UBL_XSD + cac_ns +
           "\" "
           "xmlns:cbc=\"" UBL_XSD "CommonBasicComponents-2\">" +
           innen + "</Invoice>\n";
}

// Recodes UTF-8 text as UTF-16 in the chosen byte order. It works on code units, so a surrogate
// pair comes out as its two units in sequence. The encoding named in the XML declaration is not
// touched; the caller has to write a fitting one.
QByteArray utf16(const QByteArray& utf8, bool big_endian, bool bom) {
    const QString text = QString::fromUtf8(utf8);
    QByteArray daten;
    if (bom)
        daten += big_endian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (const QChar c : text) {
        const char hoch = char(c.unicode() >> 8);
        const char tief = char(c.unicode() & 0xFF);
        // The length 1 is needed because one of the two bytes is zero for ASCII, and a constructor
        // that looks for the end of a string would stop at it. The letter A becomes 00 41 in big
        // endian and 41 00 in little endian.
        daten += big_endian ? QByteArray{&hoch, 1} + QByteArray{&tief, 1}
                            : QByteArray{&tief, 1} + QByteArray{&hoch, 1};
    }
    return daten;
}

// Little endian with byte order mark.
QByteArray utf32(const QByteArray& utf8) {
    // The byte order mark holds two zero bytes, hence the explicit length. Each code point follows
    // as four bytes, lowest first: "<" becomes 3C 00 00 00.
    QByteArray daten("\xFF\xFE\0\0", 4);
    for (const uint c : QString::fromUtf8(utf8).toUcs4())
        for (int i = 0; i < 4; ++i)
            daten += char((c >> (8 * i)) & 0xFF);
    return daten;
}

// Turns the outcome into one string, where an empty one means that the XML was read without an
// ERechnungFehler. Exceptions of other types pass through, so they are not mistaken for the
// expected refusal.
QString fehlertext_von(const QByteArray& xml) {
    try {
        lies_e_rechnung(xml);
    } catch (const ERechnungFehler& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

// How the PDF of a row is put together.
enum class Aufbau {
    // Valid PDF with nothing attached. This is the only value for which baue_pdf() skips the
    // attachment and merely rewrites the template.
    OhneAnhang,
    MitAnhang,
    // The stream claims to be /FlateDecode, but its bytes are plain text.
    KaputterStrom,
    // The XML is stored as it is, under a filter name that no PDF library knows.
    UnbekannterFilter,
    // A small, valid stream that unpacks to 65 MiB, one more than the limit named in the row.
    Kompressionsbombe,
    // The file entry has its name but no /EF, so it points to no content.
    OhneDatenstrom,
    // The file is encrypted with an empty user password, which lets it open without one being
    // entered.
    NurBesitzerkennwort,
    Benutzerkennwort,
    // This value and the next never reach baue_pdf(). pdf() writes a text file for this one and
    // leaves the path empty for the other.
    KeinPdf,
    FehlendeDatei,
};

// The three ways a call to eingebettete_e_rechnung() can end: the XML bytes, an empty optional, or
// an ERechnungFehler. The middle one means there is no invoice to be had from the file, and that
// is not an error.
enum class Ergebnis { Xml, Nichts, Fehler };

// A one-page PDF as an invoicing program would print it.
void schreibe_pdf(const QString& pfad) {
    // The order of the two objects matters: the painter is declared second and so destroyed first,
    // which ends the painting before the writer closes the file. When the function returns, the
    // PDF is complete and qpdf can read it.
    QPdfWriter pdf(pfad);
    pdf.setTitle(QStringLiteral("Rechnung R-2025-0042"));
    QPainter maler(&pdf);
    maler.drawText(QPointF(300, 300), QStringLiteral("Rechnung R-2025-0042 – Großmarkt Süd"));
    maler.drawRect(QRectF(300, 500, 2000, 800));
}

struct QpdfFreigabe {
    // qpdf_cleanup() wants the address of the handle because it also sets it to null. Here that is
    // the address of the local copy, which is enough, as the unique_ptr gives up its own pointer
    // anyway. The handle is thus released on every early return of baue_pdf().
    void operator()(qpdf_data q) const { qpdf_cleanup(&q); }
};
using Qpdf = std::unique_ptr<std::remove_pointer_t<qpdf_data>, QpdfFreigabe>;

// The zlib stream that /FlateDecode expects; qCompress puts the length before it.
QByteArray deflate(const QByteArray& daten) {
    // The length in front takes four bytes; what is left starts with the zlib header.
    return qCompress(daten, 9).mid(4);
}

// Attaches `inhalt` as `name` to the PDF `vorlage` the way Factur-X asks for it: a file
// entry (/Filespec) in the catalog's /Names /EmbeddedFiles tree and in /AF. Returns qpdf's
// error text, or nothing.
QString baue_pdf(const QString& vorlage, const QString& ziel, Aufbau aufbau, const QString& name,
                 const QByteArray& inhalt) {
    // The calls have a fixed order: read the template, change the objects, qpdf_init_write(), set
    // the write options, qpdf_write(). Object handles belong to this qpdf_data and are of no use
    // after it is gone.
    const Qpdf pdf(qpdf_init());
    qpdf_data q = pdf.get();
    // Keeps qpdf from printing errors in the object calls to stderr. They stay recorded in the
    // handle, where qpdf_has_error() finds them below.
    qpdf_silence_errors(q);
    qpdf_set_suppress_warnings(q, QPDF_TRUE);
    // Fetching the error also clears it in the handle, so this may be called once per failure,
    // straight before returning.
    const auto fehler = [&] {
        return QString::fromUtf8(qpdf_get_error_full_text(q, qpdf_get_error(q)));
    };
    // The result is a set of bits. Testing only the error bit lets a file with mere warnings
    // through. The null pointer stands for no password.
    if (qpdf_read(q, QFile::encodeName(vorlage).constData(), nullptr) & QPDF_ERRORS)
        return fehler();

    if (aufbau != Aufbau::OhneAnhang) {
        // The sound case is prepared first; the special cases below replace the data, the filter
        // or both.
        QByteArray daten = deflate(inhalt);
        const char* filter = "/FlateDecode";
        // The filter stays /FlateDecode, so the name promises something the bytes do not keep.
        if (aufbau == Aufbau::KaputterStrom)
            daten = "das ist kein Deflate-Strom";
        // The comma joins both assignments into the one statement that the if governs. A semicolon
        // in its place would set the unknown filter for all the other cases as well.
        if (aufbau == Aufbau::UnbekannterFilter)
            daten = inhalt, filter = "/ZelvoDecode";
        // The content passed in is ignored here. 65 * 1024 * 1024 is 68,157,440 spaces, 1 MiB
        // above the 67,108,864 bytes of 64 MiB. Spaces compress so well that the file itself stays
        // small.
        if (aufbau == Aufbau::Kompressionsbombe)
            daten = deflate(QByteArray(65 * 1024 * 1024, ' '));
        // A variable of its own keeps the UTF-8 bytes alive for the three calls below that take a
        // pointer to them.
        const QByteArray name_utf8 = name.toUtf8();

        const qpdf_oh strom = qpdf_oh_new_stream(q);
        // The size is passed along because compressed data contains zero bytes. The null object at
        // the end says that the filter has no parameters.
        qpdf_oh_replace_stream_data(
            q, strom, reinterpret_cast<const unsigned char*>(daten.constData()),
            size_t(daten.size()), qpdf_oh_new_name(q, filter), qpdf_oh_new_null(q));
        const qpdf_oh strom_dict = qpdf_oh_get_dict(q, strom);
        qpdf_oh_replace_key(q, strom_dict, "/Type", qpdf_oh_new_name(q, "/EmbeddedFile"));
        qpdf_oh_replace_key(q, strom_dict, "/Subtype", qpdf_oh_new_name(q, "/text#2Fxml"));

        // Made indirect because two places refer to it, the name tree and /AF. As a direct object
        // it would be written out in full at each of them.
        const qpdf_oh eintrag = qpdf_make_indirect_object(q, qpdf_oh_new_dictionary(q));
        qpdf_oh_replace_key(q, eintrag, "/Type", qpdf_oh_new_name(q, "/Filespec"));
        qpdf_oh_replace_key(q, eintrag, "/F", qpdf_oh_new_string(q, name_utf8.constData()));
        // /F holds the name as a plain byte string, /UF as a PDF text string that can represent
        // Unicode. Both carry the same name, so it makes no difference here which of them a reader
        // prefers.
        qpdf_oh_replace_key(q, eintrag, "/UF",
                            qpdf_oh_new_unicode_string(q, name_utf8.constData()));
        qpdf_oh_replace_key(q, eintrag, "/AFRelationship", qpdf_oh_new_name(q, "/Alternative"));
        // Without this block the entry keeps its name and type but leads nowhere. The stream
        // object has been created by then, yet nothing in the document refers to it.
        if (aufbau != Aufbau::OhneDatenstrom) {
            const qpdf_oh ef = qpdf_oh_new_dictionary(q);
            qpdf_oh_replace_key(q, ef, "/F", strom);
            qpdf_oh_replace_key(q, ef, "/UF", strom);
            qpdf_oh_replace_key(q, eintrag, "/EF", ef);
        }

        // A name tree lists key and value in turn, here a single pair. A second attachment would
        // need its pair placed so that the keys stay sorted.
        const qpdf_oh liste = qpdf_oh_new_array(q);
        qpdf_oh_append_item(q, liste, qpdf_oh_new_string(q, name_utf8.constData()));
        qpdf_oh_append_item(q, liste, eintrag);
        // The path from the catalog is /Names, /EmbeddedFiles, /Names and then the list. The same
        // key appears on two levels with different meanings: first the catalog's directory of
        // trees, then the entries of this one tree.
        const qpdf_oh baum = qpdf_oh_new_dictionary(q);
        qpdf_oh_replace_key(q, baum, "/Names", liste);
        const qpdf_oh namen = qpdf_oh_new_dictionary(q);
        qpdf_oh_replace_key(q, namen, "/EmbeddedFiles", baum);
        const qpdf_oh katalog = qpdf_get_root(q);
        // Replaces the catalog's whole /Names entry, as the /AF line below does for that key.
        // Anything a template already had there would be lost.
        qpdf_oh_replace_key(q, katalog, "/Names", namen);
        const qpdf_oh af = qpdf_oh_new_array(q);
        qpdf_oh_append_item(q, af, eintrag);
        qpdf_oh_replace_key(q, katalog, "/AF", af);
        // The object calls above report no status of their own; a failure is kept in the handle.
        // One check after the last of them covers the whole block.
        if (qpdf_has_error(q))
            return fehler();
    }

    // qpdf keeps the pointer to the file name until it writes.
    const QByteArray ziel_name = QFile::encodeName(ziel);
    // Has to come before the options below, since they apply to the writer that this call creates.
    if (qpdf_init_write(q, ziel_name.constData()) & QPDF_ERRORS)
        return fehler();
    // The streams go out byte for byte as built above, broken ones included.
    qpdf_set_decode_level(q, qpdf_dl_none);
    qpdf_set_stream_data_mode(q, qpdf_s_preserve);
    // The two encrypted cases differ in the user password alone. With "geheim" the file cannot be
    // opened without it; with the empty one any reader can open it, although it is encrypted all
    // the same. The owner password is set in both.
    if (aufbau == Aufbau::NurBesitzerkennwort || aufbau == Aufbau::Benutzerkennwort)
        qpdf_set_r6_encryption_parameters2(q, aufbau == Aufbau::Benutzerkennwort ? "geheim" : "",
                                           "besitzer", QPDF_TRUE, QPDF_TRUE, QPDF_TRUE, QPDF_TRUE,
                                           QPDF_TRUE, QPDF_TRUE, qpdf_r3p_full, QPDF_TRUE);
    // Nothing is written to disk under the target name until this call, so errors in the output
    // path or the streams can surface here.
    if (qpdf_write(q) & QPDF_ERRORS)
        return fehler();
    // An empty string is success. Callers compare with QString(), so that a failure shows qpdf's
    // own text in the test log.
    return {};
}

} // namespace

// These let the types be stored in a QVariant, which is how columns and QFETCH carry them. The
// macro has to stand at global scope, hence outside the unnamed namespaces around it.
Q_DECLARE_METATYPE(Format)
Q_DECLARE_METATYPE(Zeile)
Q_DECLARE_METATYPE(Aufbau)
Q_DECLARE_METATYPE(Ergebnis)

class TestERechnung : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> ordner;

private slots:
    // Qt Test calls this before each row, not just before each function. The rows of pdf() rely on
    // that: they use the same file names, and the row for a file that does not exist needs a
    // directory without the previous row's rechnung.pdf.
    void init() {
        // The assignment destroys the previous QTemporaryDir, which deletes its directory together
        // with the files in it.
        ordner = std::make_unique<QTemporaryDir>();
        QVERIFY(ordner->isValid());
    }

    // Qt Test pairs the slots by name: x_data() fills the table, then x() runs for each row. A
    // function has to be declared among these private slots to be run at all.
    void beispiel_kopf_data();
    void beispiel_kopf();
    void beispiel_positionen_data();
    void beispiel_positionen();
    void positionen_data();
    void positionen();
    void uebersprungen_data();
    void uebersprungen();
    void kein_einkauf_data();
    void kein_einkauf();
    void waehrung_data();
    void waehrung();
    void kopf_data();
    void kopf();
    void ohne_positionen_data();
    void ohne_positionen();
    void fehler_data();
    void fehler();
    void erkennung_data();
    void erkennung();
    void zahlen_unabhaengig_vom_gebietsschema();
    void pdf_data();
    void pdf();
    void als_beleg_gelesen();
    void auf_der_belegseite();
};

namespace {

// What a sample file says in its header. The same expectations serve both syntaxes, because the
// UBL and the CII file of a case describe the same invoice.
struct Beispielkopf {
    const char* fall;
    const char* nummer;
    QDate datum;
    int positionen;
};

// Six cases in two syntaxes give twelve rows. The position counts add up to 17, which is also the
// number of entries in BEISPIEL_POSITIONEN, so no line of the samples goes unchecked.
const Beispielkopf BEISPIEL_KOEPFE[] = {
    {"01.01a", "123456XX", QDate(2016, 4, 4), 2},
    {"01.02a", "123456", QDate(2016, 6, 21), 1},
    {"01.03a", "RR123456", QDate(2016, 6, 24), 2},
    {"01.04a", "1234/78/901", QDate(2016, 6, 16), 1},
    {"01.05a", "PRG1502112", QDate(2015, 4, 24), 4},
    {"01.06a", "R123456789", QDate(2016, 7, 6), 7},
};

// One expected line of a sample. The texts are char16_t because names and units contain umlauts;
// index counts from 0, while the row's label shows it from 1.
struct Beispielposition {
    const char* fall;
    int index;
    const char16_t* name;
    double menge;
    const char16_t* einheit;
    double einzelpreis;
    // The seller's item identifier, where the line gives one.
    const char16_t* artikelnummer = u"";
};

// Entries that leave out the last value expect an empty item number. That is checked like any
// other value, so an identifier picked up from the wrong place fails the row.
const Beispielposition BEISPIEL_POSITIONEN[] = {
    {"01.01a", 0, u"Zeitschrift [...]", 1, u"Stück", 288.79, u"246"},
    {"01.01a", 1, u"Porto + Versandkosten", 1, u"Stück", 26.07},
    {"01.02a", 0, u"Denk doch, wie du willst", 1, u"Stück", 11.78, u"SZ300540"},
    {"01.03a", 0, u"Deutsches Verwaltungsblatt", 1, u"Stück", 152.34, u"55849000"},
    {"01.03a", 1, u"Versandkosten", 1, u"Stück", 17.94},
    {"01.04a", 0, u"Teilnahmegebühr", 1, u"Stück", 120},
    {"01.05a", 0, u"Seminar", 5, u"Tag", 1340},
    {"01.05a", 1, u"Raumkosten", 5, u"Tag", 300},
    {"01.05a", 2, u"Reisekostenpauschale", 5, u"Stück", 90},
    {"01.05a", 3, u"Seminarunterlagen", 11, u"Stück", 20},
    {"01.06a", 0, u"Servicegebühren A", 1, u"Monat", 17.24},
    {"01.06a", 1, u"Servicegebühren B", 1, u"Monat", 16704.07},
    {"01.06a", 2, u"Servicegebühren C", 1, u"Monat", 5.21},
    {"01.06a", 3, u"Servicegebühren D", 1, u"Monat", 282.36},
    {"01.06a", 4, u"Servicegebühren E", 1, u"Monat", 386.68},
    {"01.06a", 5, u"Servicegebühren F", 1, u"Monat", 535.11},
    {"01.06a", 6, u"Servicegebühren G", 1, u"Monat", 306.05},
};

// The label for the row and the end of the file name. Both tables of samples are run against each
// entry here, so one more syntax doubles as one more full set of rows.
struct Syntaxdatei {
    const char* anzeige;
    const char* endung;
};
const Syntaxdatei SYNTAXEN[] = {{"UBL", "_ubl.xml"}, {"CII", "_uncefact.xml"}};

// Puts the name together from case and syntax: "01.01a" and "_ubl.xml" give
// 01.01a-INVOICE_ubl.xml.
QString beispieldatei(const char* fall, const Syntaxdatei& s) {
    return QString::fromLatin1(fall) + QStringLiteral("-INVOICE") + QString::fromLatin1(s.endung);
}

} // namespace

void TestERechnung::beispiel_kopf_data() {
    // The columns are filled by << in the order in which they are declared here; a value of the
    // wrong type stops the test at run time, not at compile time.
    QTest::addColumn<QString>("datei");
    QTest::addColumn<QString>("nummer");
    QTest::addColumn<QDate>("datum");
    QTest::addColumn<int>("positionen");
    for (const Syntaxdatei& s : SYNTAXEN)
        for (const Beispielkopf& k : BEISPIEL_KOEPFE)
            QTest::addRow("%s %s", k.fall, s.anzeige)
                << beispieldatei(k.fall, s) << QString::fromLatin1(k.nummer) << k.datum
                << k.positionen;
}

void TestERechnung::beispiel_kopf() {
    QFETCH(QString, datei);
    QFETCH(QString, nummer);
    QFETCH(QDate, datum);
    QFETCH(int, positionen);

    const QByteArray xml = beispiel(datei);
    // Recognition and reading are separate functions, and the samples have to pass both. A file
    // that can be read but is not recognised would fail here.
    QVERIFY(ist_e_rechnung(xml));
    const ERechnung r = lies_e_rechnung(xml);
    QCOMPARE(r.nummer, nummer);
    QCOMPARE(r.datum, datum);
    // BT-27, not the trading name, the buyer or the delivery party.
    QCOMPARE(r.lieferant, QStringLiteral("[Seller name]"));
    QVERIFY(!r.gutschrift);
    QCOMPARE(r.positionen.size(), positionen);
    // An empty list means that no line was skipped, so the count above is that of the whole
    // invoice.
    QCOMPARE(r.hinweise, QStringList());
}

void TestERechnung::beispiel_positionen_data() {
    QTest::addColumn<QString>("datei");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("menge");
    QTest::addColumn<QString>("einheit");
    QTest::addColumn<double>("einzelpreis");
    QTest::addColumn<QString>("artikelnummer");
    for (const Syntaxdatei& s : SYNTAXEN)
        for (const Beispielposition& p : BEISPIEL_POSITIONEN) {
            // Converted once, because both the label and the column need it.
            const QString name = QString::fromUtf16(p.name);
            QTest::addRow("%s %s Pos. %d %s", p.fall, s.anzeige, p.index + 1, qPrintable(name))
                << beispieldatei(p.fall, s) << p.index << name << p.menge
                << QString::fromUtf16(p.einheit) << p.einzelpreis
                << QString::fromUtf16(p.artikelnummer);
        }
}

void TestERechnung::beispiel_positionen() {
    QFETCH(QString, datei);
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(double, menge);
    QFETCH(QString, einheit);
    QFETCH(double, einzelpreis);
    QFETCH(QString, artikelnummer);

    const ERechnung r = lies_e_rechnung(beispiel(datei));
    // Ends the row before the access below if the reader found too few lines; an index out of
    // range would take down the whole run.
    QVERIFY(index < r.positionen.size());
    const ERechnungsposition& p = r.positionen[index];
    QCOMPARE(p.name, name);
    QCOMPARE(p.artikelnummer, artikelnummer);
    // Has to come before the value is taken, as the quantity is optional.
    QVERIFY(p.menge.has_value());
    QCOMPARE(*p.menge, menge);
    QCOMPARE(p.einheit, einheit);
    // QCOMPARE treats doubles as equal when they differ by a tiny relative amount, so rounding
    // from a division or a unit conversion does no harm.
    QCOMPARE(p.einzelpreis, einzelpreis);
    QVERIFY2(p.rohtext.startsWith(name), qPrintable(p.rohtext));
}

void TestERechnung::positionen_data() {
    QTest::addColumn<Format>("format");
    QTest::addColumn<Zeile>("zeile");
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("menge");
    QTest::addColumn<QString>("einheit");
    QTest::addColumn<double>("einzelpreis");
    // Pieces of the tooltip: what the invoice said and, where converted, what it became.
    QTest::addColumn<QStringList>("im_rohtext");

    QTest::newRow("UBL KGM bleibt kg")
        << Format::Ubl
        << Zeile{.name = "Rinderhack", .menge = "2.5", .code = "KGM", .preis = "8.90"}
        << "Rinderhack" << 2.5 << "kg" << 8.9 << QStringList{"Rinderhack", "2,5 kg", "8,90 €"};
    // A price without a base quantity applies to one unit of the quantity. 500 g become 500 / 1000
    // = 0.5 kg and 0.029 per g becomes 0.029 * 1000 = 29.00 per kg. The line's value is unchanged:
    // 500 * 0.029 and 0.5 * 29 are both 14.50.
    QTest::newRow("CII GRM: Menge in kg, Preis je g wird je kg")
        << Format::Cii << Zeile{.name = "Parmesan", .menge = "500", .code = "GRM", .preis = "0.029"}
        << "Parmesan" << 0.5 << "kg" << 29.0
        << QStringList{"500 g", "0,029 €", "0,5 kg", "29,00 € je kg"};
    // The base quantity is divided out before the unit changes: 0.12 / 100 is 0.0012 per g, times
    // 1000 gives 1.20 per kg. The tooltip has to show both the invoice's figures and the converted
    // ones.
    QTest::newRow("UBL GRM mit Basismenge 100 g")
        << Format::Ubl
        << Zeile{.name = "Mehl Type 405",
                 .menge = "2000",
                 .code = "GRM",
                 .preis = "0.12",
                 .basis = "100",
                 .basis_code = "GRM"}
        << "Mehl Type 405" << 2.0 << "kg" << 1.2
        << QStringList{"2000 g", "0,12 € je 100 g", "2 kg", "1,20 € je kg"};
    QTest::newRow("CII MLT: Menge in l, Preis je ml wird je l")
        << Format::Cii
        << Zeile{.name = "Sahne 30 %", .menge = "500", .code = "MLT", .preis = "0.0045"}
        << "Sahne 30 %" << 0.5 << "l" << 4.5 << QStringList{"500 ml", "0,5 l", "4,50 € je l"};
    // The base quantity happens to be one litre, so the price figure stays 9.60 while its unit
    // changes from 1000 ml to l.
    QTest::newRow("UBL MLT mit Basismenge 1000 ml")
        << Format::Ubl
        << Zeile{.name = "Olivenöl",
                 .menge = "750",
                 .code = "MLT",
                 .preis = "9.60",
                 .basis = "1000",
                 .basis_code = "MLT"}
        << "Olivenöl" << 0.75 << "l" << 9.6 << QStringList{"9,60 € je 1000 ml", "9,60 € je l"};
    // A base quantity without a unit is taken in the unit of the quantity: 4.50 for 5 kg is 0.90
    // per kg.
    QTest::newRow("CII Basismenge 5 kg ohne eigene Einheit")
        << Format::Cii
        << Zeile{.name = "Kartoffeln", .menge = "25", .code = "KGM", .preis = "4.50", .basis = "5"}
        << "Kartoffeln" << 25.0 << "kg" << 0.9 << QStringList{"4,50 € je 5 kg", "0,90 € je kg"};
    // The price has a smaller unit than the quantity. 100 g are 0.1 kg, so 1.80 / 0.1 gives 18.00
    // per kg, while the 3 kg stay as they are.
    QTest::newRow("UBL Preis je 100 g bei Menge in kg")
        << Format::Ubl
        << Zeile{.name = "Bergkäse",
                 .menge = "3",
                 .code = "KGM",
                 .preis = "1.80",
                 .basis = "100",
                 .basis_code = "GRM"}
        << "Bergkäse" << 3.0 << "kg" << 18.0 << QStringList{"1,80 € je 100 g", "18,00 € je kg"};
    // The reverse case: the price is already per kg and must not be multiplied by 1000 along with
    // the quantity, which becomes 250 / 1000 = 0.25 kg.
    QTest::newRow("CII Preis je kg bei Menge in g")
        << Format::Cii
        << Zeile{.name = "Pfeffer",
                 .menge = "250",
                 .code = "GRM",
                 .preis = "30",
                 .basis = "1",
                 .basis_code = "KGM"}
        << "Pfeffer" << 0.25 << "kg" << 30.0 << QStringList{"30,00 € je kg"};
    // Two mistakes would show here. Taking the gross price gives 2.50 / 0.5 = 5.00, and applying
    // its base quantity to the net price gives 2.10 / 0.5 = 4.20. The net price has no base
    // quantity, so 2.10 stands.
    QTest::newRow("CII Bruttopreis mit eigener Basismenge wird nicht genommen")
        << Format::Cii
        << Zeile{.name = "Tomaten",
                 .menge = "6",
                 .code = "KGM",
                 .preis = "2.10",
                 .brutto = "2.50",
                 .brutto_basis = "0.5"}
        << "Tomaten" << 6.0 << "kg" << 2.1 << QStringList{"2,10 €"};
    QTest::newRow("ZUGFeRD 1.0 Netto- neben Bruttopreis")
        << Format::Zugferd1
        << Zeile{.name = "Eier Bodenhaltung",
                 .menge = "30",
                 .code = "C62",
                 .preis = "0.25",
                 .basis = "1",
                 .basis_code = "C62",
                 .brutto = "0.30",
                 .brutto_basis = "1"}
        << "Eier Bodenhaltung" << 30.0 << "Stück" << 0.25 << QStringList{"30 Stück", "0,25 €"};
    // 3.50 for 10 pieces is 0.35 each. The division also applies to units that are not converted.
    QTest::newRow("ZUGFeRD 1.0 Basismenge 10 Stück")
        << Format::Zugferd1
        << Zeile{.name = "Brötchen", .menge = "40", .code = "H87", .preis = "3.50", .basis = "10"}
        << "Brötchen" << 40.0 << "Stück" << 0.35 << QStringList{"3,50 € je 10 Stück"};
    // The quantity of a credit note line stays positive. That the document is a credit note is
    // said once, in its header, not by turning signs in the lines.
    QTest::newRow("UBL Gutschriftzeile")
        << Format::UblGutschrift
        << Zeile{.name = "Rinderfilet", .menge = "1.2", .code = "KGM", .preis = "39.90"}
        << "Rinderfilet" << 1.2 << "kg" << 39.9 << QStringList{"1,2 kg", "39,90 €"};
    // This code and PCE, EA and C62 in other rows are all read as the same unit, so that one
    // ingredient does not appear under several names for a piece.
    QTest::newRow("UBL H87 ist Stück")
        << Format::Ubl << Zeile{.name = "Zitronen", .menge = "12", .code = "H87", .preis = "0.40"}
        << "Zitronen" << 12.0 << "Stück" << 0.4 << QStringList{"12 Stück"};
    // An empty list at the end means that the tooltip is not checked for this row.
    QTest::newRow("CII PCE ist Stück")
        << Format::Cii << Zeile{.name = "Ananas", .menge = "2", .code = "PCE", .preis = "2.99"}
        << "Ananas" << 2.0 << "Stück" << 2.99 << QStringList{};
    QTest::newRow("UBL EA ist Stück")
        << Format::Ubl << Zeile{.name = "Kopfsalat", .menge = "8", .code = "EA", .preis = "0.89"}
        << "Kopfsalat" << 8.0 << "Stück" << 0.89 << QStringList{};
    QTest::newRow("CII LTR bleibt l")
        << Format::Cii << Zeile{.name = "Vollmilch", .menge = "10", .code = "LTR", .preis = "1.19"}
        << "Vollmilch" << 10.0 << "l" << 1.19 << QStringList{"10 l"};
    QTest::newRow("UBL HUR ist Std.")
        << Format::Ubl
        << Zeile{.name = "Reinigung Dunstabzug", .menge = "3", .code = "HUR", .preis = "45"}
        << "Reinigung Dunstabzug" << 3.0 << "Std." << 45.0 << QStringList{"3 Std.", "45,00 €"};
    QTest::newRow("CII XBO ist Flasche")
        << Format::Cii
        << Zeile{.name = "Riesling trocken", .menge = "6", .code = "XBO", .preis = "8.99"}
        << "Riesling trocken" << 6.0 << "Flasche" << 8.99 << QStringList{};
    // An unknown code is no reason to skip the line; it appears as the unit, unchanged.
    QTest::newRow("UBL unbekannter Code bleibt stehen")
        << Format::Ubl << Zeile{.name = "Propangas", .menge = "2", .code = "ZZZ", .preis = "31.50"}
        << "Propangas" << 2.0 << "ZZZ" << 31.5 << QStringList{"2 ZZZ"};
    // Without a unit the quantity still counts, and the tooltip has no gap where the unit would
    // stand.
    QTest::newRow("CII ohne unitCode bleibt die Einheit leer")
        << Format::Cii << Zeile{.name = "Gewürzmischung", .menge = "2", .preis = "3.50"}
        << "Gewürzmischung" << 2.0 << "" << 3.5 << QStringList{"Gewürzmischung – 2 à 3,50 €"};
    // Whitespace and a plus sign are allowed in an XML decimal: "\n  +4 " is 4 and " 6.20\t" is
    // 6.2. element() leaves the whitespace alone, so it does reach the reader.
    QTest::newRow("UBL Zahlen mit Leerraum und Vorzeichen")
        << Format::Ubl
        << Zeile{.name = "Butter", .menge = "\n  +4 ", .code = "KGM", .preis = " 6.20\t"}
        << "Butter" << 4.0 << "kg" << 6.2 << QStringList{};
    // Digits may be left out on either side of the point: "5." is 5 and ".5" is 0.5.
    QTest::newRow("CII Preis ohne führende Null")
        << Format::Cii << Zeile{.name = "Petersilie", .menge = "5.", .code = "XBE", .preis = ".5"}
        << "Petersilie" << 5.0 << "Bund" << 0.5 << QStringList{};
    // The quantity is zero, so the price must not be worked out by dividing anything by it. The
    // line is kept, without a hint at the invoice.
    QTest::newRow("UBL Menge 0 behält den Preis je Stück")
        << Format::Ubl << Zeile{.name = "Baguette", .menge = "0", .code = "H87", .preis = "2.40"}
        << "Baguette" << 0.0 << "Stück" << 2.4 << QStringList{};
    // Runs of whitespace shrink to one space and those at the ends go, which turns the two-line
    // name into "Salz & Pfeffer". The ampersand is written as an entity and has to come back as a
    // character.
    QTest::newRow("CII Name mit Zeilenumbruch und &")
        << Format::Cii
        << Zeile{.name = "  Salz &\n   Pfeffer ", .menge = "1", .code = "XPK", .preis = "4.10"}
        << "Salz & Pfeffer" << 1.0 << "Packung" << 4.1 << QStringList{"Salz & Pfeffer"};
}

void TestERechnung::positionen() {
    QFETCH(Format, format);
    QFETCH(Zeile, zeile);
    QFETCH(QString, name);
    QFETCH(double, menge);
    QFETCH(QString, einheit);
    QFETCH(double, einzelpreis);
    QFETCH(QStringList, im_rohtext);

    const ERechnung r = lies_e_rechnung(rechnung(format, {zeile}));
    // Stands before the count on purpose: if the line was skipped, the failure shows the reason
    // and not just 0 instead of 1.
    QCOMPARE(r.hinweise, QStringList());
    QCOMPARE(r.positionen.size(), 1);
    const ERechnungsposition& p = r.positionen.first();
    QCOMPARE(p.name, name);
    QVERIFY(p.menge.has_value());
    // Also right for a quantity of 0, since an exact zero equals zero in the approximate
    // comparison; a tiny remainder would not.
    QCOMPARE(*p.menge, menge);
    QCOMPARE(p.einheit, einheit);
    QCOMPARE(p.einzelpreis, einzelpreis);
    for (const QString& teil : im_rohtext)
        QVERIFY2(p.rohtext.contains(teil), qPrintable(p.rohtext + QStringLiteral(" ohne ") + teil));
}

void TestERechnung::uebersprungen_data() {
    QTest::addColumn<Format>("format");
    QTest::addColumn<Zeile>("zeile");
    QTest::addColumn<QString>("grund");

    // A line that would be accepted as it stands. Each row changes it to bring in one defect, so
    // the expected reason can come only from that change.
    const Zeile pfand{.name = "Pfand", .menge = "1", .code = "H87", .preis = "3.00"};
    // Copies the line and hands the copy to a small function that spoils it. The original is const
    // and stays sound for the next row.
    const auto mit = [&](auto aendern) {
        Zeile z = pfand;
        aendern(z);
        return z;
    };
    QTest::newRow("UBL ohne Preis")
        << Format::Ubl << mit([](Zeile& z) { z.preis.reset(); }) << "kein Preis";
    // The order counts: the price is copied to the gross price before it is cleared. The other way
    // round an empty optional would be read.
    QTest::newRow("CII nur Bruttopreis")
        << Format::Cii << mit([](Zeile& z) { z.brutto = *z.preis, z.preis.reset(); })
        << "kein Preis";
    QTest::newRow("ZUGFeRD 1.0 ohne Preis")
        << Format::Zugferd1 << mit([](Zeile& z) { z.preis.reset(); }) << "kein Preis";
    QTest::newRow("UBL ohne Menge")
        << Format::Ubl << mit([](Zeile& z) { z.menge.reset(); }) << "keine Menge";
    QTest::newRow("CII ohne Menge")
        << Format::Cii << mit([](Zeile& z) { z.menge.reset(), z.code.reset(); }) << "keine Menge";
    // Dividing by this would give infinity; the line has to be skipped with a reason.
    QTest::newRow("CII Basismenge 0")
        << Format::Cii << mit([](Zeile& z) { z.basis = "0"; }) << "Basismenge ist 0";
    // Written differently but the same number, so the check has to look at the value and not at
    // the text.
    QTest::newRow("UBL Basismenge 0.000")
        << Format::Ubl << mit([](Zeile& z) { z.basis = "0.000"; }) << "Basismenge ist 0";
    QTest::newRow("UBL negative Basismenge")
        << Format::Ubl << mit([](Zeile& z) { z.basis = "-1"; }) << "negative Basismenge";
    // Neither point may be taken for a thousands separator; the text is refused as a whole rather
    // than read up to the second point.
    QTest::newRow("CII Preis mit zwei Punkten")
        << Format::Cii << mit([](Zeile& z) { z.preis = "1.234.50"; }) << "keine Zahl";
    // A 1 with 400 zeros is well-formed as a decimal but exceeds the largest double, about
    // 1.8e308. It must not get through as infinity.
    QTest::newRow("UBL Preis jenseits von double")
        << Format::Ubl << mit([](Zeile& z) { z.preis = "1" + QString(400, u'0'); }) << "keine Zahl";
    QTest::newRow("CII Menge als Wort")
        << Format::Cii << mit([](Zeile& z) { z.menge = "zwei"; }) << "Menge „zwei“ ist keine Zahl";
    QTest::newRow("UBL Basismenge als Wort")
        << Format::Ubl << mit([](Zeile& z) { z.basis = "ein"; }) << "Basismenge „ein“";
    // Grams and kilograms can be converted into each other, pieces and kilograms cannot. There is
    // no price per piece to be had from this line, so it is skipped.
    QTest::newRow("CII Preis je kg, Menge in Stück")
        << Format::Cii << mit([](Zeile& z) { z.basis = "1", z.basis_code = "KGM"; })
        << "Preis gilt je kg";
    // The UBL line still has its description, which must not step in for the name.
    QTest::newRow("UBL ohne Artikelname")
        << Format::Ubl << mit([](Zeile& z) { z.name.reset(); }) << "kein Artikelname";
}

void TestERechnung::uebersprungen() {
    QFETCH(Format, format);
    QFETCH(Zeile, zeile);
    QFETCH(QString, grund);

    // Sound lines before and after the bad one. They show that reading goes on after a skipped
    // line and that nothing from it, such as its price or unit, leaks into the next.
    const Zeile butter{.name = "Butter", .menge = "10", .code = "KGM", .preis = "6.20"};
    const Zeile zucker{.name = "Zucker", .menge = "5", .code = "KGM", .preis = "1.10"};
    const ERechnung r = lies_e_rechnung(rechnung(format, {butter, zeile, zucker}));

    QCOMPARE(r.positionen.size(), 2);
    QCOMPARE(r.positionen[0].name, QStringLiteral("Butter"));
    QCOMPARE(r.positionen[0].einzelpreis, 6.2);
    QCOMPARE(r.positionen[1].name, QStringLiteral("Zucker"));
    QCOMPARE(r.positionen[1].einzelpreis, 1.1);
    // One defect gives one hint, and the two sound lines give none.
    QCOMPARE(r.hinweise.size(), 1);
    const QString& hinweis = r.hinweise.first();
    // The space after the number matters: without it "Position 20" would match as well.
    QVERIFY2(hinweis.startsWith(u"Position 2 "), qPrintable(hinweis));
    QVERIFY2(hinweis.contains(u"übersprungen"), qPrintable(hinweis));
    QVERIFY2(hinweis.contains(grund), qPrintable(hinweis));
    // Where the line has a name, the hint has to quote it. The row without a name is left out of
    // this check.
    if (zeile.name)
        QVERIFY2(hinweis.contains(u"„Pfand“"), qPrintable(hinweis));
}

void TestERechnung::kein_einkauf_data() {
    QTest::addColumn<Format>("format");
    QTest::addColumn<Zeile>("zeile");
    QTest::addColumn<QStringList>("hinweise");
    QTest::addColumn<std::optional<double>>("menge");

    // Unlike the helper in uebersprungen_data(), this one creates its line inside, so it needs
    // nothing captured. The line is two pieces at 1.50.
    const auto mit = [](auto aendern) {
        Zeile z{.name = "Pfand", .menge = "2", .code = "H87", .preis = "1.50"};
        aendern(z);
        return z;
    };
    // The quantity stays 2, as the minus sign belongs to the price alone.
    QTest::newRow("CII negativer Preis (Nachlass)")
        << Format::Cii << mit([](Zeile& z) { z.preis = "-3.00"; }) << QStringList{"Nachlass"}
        << std::optional<double>(2);
    QTest::newRow("UBL Preis 0: kostenlos")
        << Format::Ubl << mit([](Zeile& z) { z.preis = "0.00"; }) << QStringList{"kostenlos"}
        << std::optional<double>(2);
    // The sign of the quantity is kept, not dropped: -12 is expected back together with the hint.
    QTest::newRow("UBL negative Menge (Rückgabe)")
        << Format::Ubl << mit([](Zeile& z) { z.menge = "-12"; }) << QStringList{"Rücknahme"}
        << std::optional<double>(-12);
    // Both conditions hold for this line, so both hints are expected. The lists are compared in
    // order, the one about the price first.
    QTest::newRow("CII nichts als Rückgaben, zum Preis 0")
        << Format::Cii << mit([](Zeile& z) { z.menge = "-1", z.preis = "0"; })
        << QStringList{"kostenlos", "Rücknahme"} << std::optional<double>(-1);
}

// Free goods, returns and allowances are lines of the invoice like any other: shown with
// what they are, never taken for a purchase price.
void TestERechnung::kein_einkauf() {
    QFETCH(Format, format);
    QFETCH(Zeile, zeile);
    const ERechnung r = lies_e_rechnung(rechnung(format, {zeile}));
    QCOMPARE(r.positionen.size(), 1);
    // The notes about such a line belong to the position. The invoice's own list is for lines that
    // were skipped and has to stay empty.
    QVERIFY(r.hinweise.isEmpty());
    // QTEST compares with the named column of the current row. It compares the whole list, so a
    // surplus hint fails the row too.
    QTEST(r.positionen[0].hinweise, "hinweise");
    QTEST(r.positionen[0].menge, "menge");
}

// The rows take a sample file and swap one piece of text. An empty search text leaves the file as
// it is. The currency is expected twice, for the document and for its first line.
void TestERechnung::waehrung_data() {
    QTest::addColumn<QString>("datei");
    QTest::addColumn<QByteArray>("von");
    QTest::addColumn<QByteArray>("nach");
    QTest::addColumn<QString>("dokument");
    QTest::addColumn<QString>("zeile");

    QTest::newRow("UBL in euros") << "01.01a-INVOICE_ubl.xml" << QByteArray() << QByteArray()
                                  << "EUR" << "EUR";
    // Replaces every occurrence in the file, so the document's currency and those of the amounts
    // change together.
    QTest::newRow("UBL in Swiss francs") << "01.01a-INVOICE_ubl.xml" << QByteArray("EUR")
                                         << QByteArray("CHF") << "CHF" << "CHF";
    // Touches only the attribute of the prices. Document and line then disagree, and the reader
    // has to report both instead of letting one override the other.
    QTest::newRow("UBL line priced in dollars")
        << "01.01a-INVOICE_ubl.xml" << QByteArray("<cbc:PriceAmount currencyID=\"EUR\"")
        << QByteArray("<cbc:PriceAmount currencyID=\"USD\"") << "EUR" << "USD";
    // In the CII sample the line names no currency. The expected value is empty and not the
    // document's, so that a caller can tell "not stated" from "stated and equal".
    QTest::newRow("CII in Swiss francs")
        << "01.01a-INVOICE_uncefact.xml" << QByteArray("<ram:InvoiceCurrencyCode>EUR")
        << QByteArray("<ram:InvoiceCurrencyCode>CHF") << "CHF" << "";
}

void TestERechnung::waehrung() {
    QFETCH(QString, datei);
    QFETCH(QByteArray, von);
    QFETCH(QByteArray, nach);
    QByteArray xml = beispiel(datei);
    if (!von.isEmpty()) {
        // Without this check a sample file that no longer contains the text would go through
        // unchanged, and the row would test something other than its name says.
        QVERIFY2(xml.contains(von), von.constData());
        xml.replace(von, nach);
    }
    const ERechnung r = lies_e_rechnung(xml);
    QTEST(r.waehrung, "dokument");
    // Guards the access to the first element in the next line.
    QVERIFY(!r.positionen.isEmpty());
    QTEST(r.positionen[0].waehrung, "zeile");
}

void TestERechnung::kopf_data() {
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("nummer");
    QTest::addColumn<QDate>("datum");
    QTest::addColumn<QString>("lieferant");
    QTest::addColumn<bool>("gutschrift");

    const Zeile brot{.name = "Brot", .menge = "1", .code = "H87", .preis = "2.00"};
    const QDate maerz(2025, 3, 1);
    QTest::newRow("UBL Rechnung") << rechnung(Format::Ubl, {brot}) << "R-2025-0042" << maerz
                                  << "Großmarkt Süd GmbH" << false;
    // The root element alone makes this a credit note.
    QTest::newRow("UBL CreditNote ist Gutschrift")
        << rechnung(Format::UblGutschrift, {brot}) << "R-2025-0042" << maerz << "Großmarkt Süd GmbH"
        << true;
    // The same meaning by another route: the root is Invoice and only the type code says credit
    // note. Both ways have to set the flag.
    QTest::newRow("UBL Invoice mit Typ 381 ist Gutschrift")
        << rechnung(Format::Ubl, {brot}, Kopf{.typ = "381"}) << "R-2025-0042" << maerz
        << "Großmarkt Süd GmbH" << true;
    QTest::newRow("CII Typ 380") << rechnung(Format::Cii, {brot}) << "R-2025-0042" << maerz
                                 << "Großmarkt Süd GmbH" << false;
    QTest::newRow("CII Typ 381 ist Gutschrift")
        << rechnung(Format::Cii, {brot}, Kopf{.typ = "381"}) << "R-2025-0042" << maerz
        << "Großmarkt Süd GmbH" << true;
    // Number and date differ from the defaults here, so the row shows that they are read from this
    // syntax's own header element.
    QTest::newRow("ZUGFeRD 1.0") << rechnung(Format::Zugferd1, {brot},
                                             Kopf{.nummer = "471102", .datum = "20130305"})
                                 << "471102" << QDate(2013, 3, 5) << "Großmarkt Süd GmbH" << false;
    // The offset after the date is allowed in XML and is dropped without moving the day.
    QTest::newRow("UBL Datum mit Zeitzone")
        << rechnung(Format::Ubl, {brot}, Kopf{.datum = "2025-03-01+01:00"}) << "R-2025-0042"
        << maerz << "Großmarkt Süd GmbH" << false;
    // The day does not exist, and the expected date is a null QDate. An unusable date does not
    // stop the rest of the invoice from being read.
    QTest::newRow("UBL Datum 30. Februar")
        << rechnung(Format::Ubl, {brot}, Kopf{.datum = "2025-02-30"}) << "R-2025-0042" << QDate()
        << "Großmarkt Süd GmbH" << false;
    // The format gives year and month only. No day is made up for it; the date stays null.
    QTest::newRow("CII Datum im Monatsformat 610")
        << rechnung(Format::Cii, {brot}, Kopf{.datum = "202503", .datum_format = "610"})
        << "R-2025-0042" << QDate() << "Großmarkt Süd GmbH" << false;
    // rechnung() writes the registered name in every UBL document, so the fallback to the trading
    // name needs raw XML. There is no issue date either, hence the null date.
    QTest::newRow("UBL Handelsname, wo der Name fehlt")
        << ubl_roh("<cbc:ID>7</cbc:ID><cac:AccountingSupplierParty><cac:Party><cac:PartyName>"
                   "<cbc:Name>Fischhaus Nord</cbc:Name></cac:PartyName></cac:Party>"
                   "</cac:AccountingSupplierParty>")
        << "7" << QDate() << "Fischhaus Nord" << false;
    // The same document with prefixes of its own and the basic components as the default
    // namespace: only the namespaces count.
    QTest::newRow("UBL mit eigenen Präfixen")
        << QByteArray("<?xml version=\"1.0\"?>\n"
                      "<r:Invoice xmlns:r=\"" UBL_XSD "Invoice-2\""
                      " xmlns=\"" UBL_XSD "CommonBasicComponents-2\""
                      " xmlns:a=\"" UBL_XSD "CommonAggregateComponents-2\">"
                      "<ID>X-1</ID><IssueDate>2025-03-01</IssueDate>"
                      "<a:AccountingSupplierParty><a:Party><a:PartyLegalEntity><RegistrationName>"
                      "Hofladen</RegistrationName></a:PartyLegalEntity></a:Party>"
                      "</a:AccountingSupplierParty></r:Invoice>")
        << "X-1" << maerz << "Hofladen" << false;
    // An element of the right name in a foreign namespace is not the invoice's.
    QTest::newRow("UBL ID aus fremdem Namensraum zählt nicht")
        << ubl_roh("<x:ID xmlns:x=\"urn:beispiel:erweiterung\">falsch</x:ID><cbc:ID>8</cbc:ID>")
        << "8" << QDate() << "" << false;
}

void TestERechnung::kopf() {
    QFETCH(QByteArray, xml);
    QFETCH(QString, nummer);
    QFETCH(QDate, datum);
    QFETCH(QString, lieferant);
    QFETCH(bool, gutschrift);

    // A header with defects in its date is still returned, so an exception here is a failure in
    // each row.
    const ERechnung r = lies_e_rechnung(xml);
    QCOMPARE(r.nummer, nummer);
    QCOMPARE(r.datum, datum);
    QCOMPARE(r.lieferant, lieferant);
    QCOMPARE(r.gutschrift, gutschrift);
}

// Invoices that carry just header data are legitimate in both syntaxes. They must come back with
// number and supplier and an empty list, not as an error.
void TestERechnung::ohne_positionen_data() {
    QTest::addColumn<QByteArray>("xml");
    QTest::newRow("CII MINIMUM") << rechnung(Format::Cii, {});
    QTest::newRow("ZUGFeRD 1.0 BASIC ohne Zeilen") << rechnung(Format::Zugferd1, {});
}

void TestERechnung::ohne_positionen() {
    QFETCH(QByteArray, xml);
    const ERechnung r = lies_e_rechnung(xml);
    QCOMPARE(r.nummer, QStringLiteral("R-2025-0042"));
    QCOMPARE(r.lieferant, QStringLiteral("Großmarkt Süd GmbH"));
    QVERIFY(r.positionen.isEmpty());
    // No hint either: nothing was skipped, there was nothing to read.
    QVERIFY(r.hinweise.isEmpty());
}

// Each row is refused as a whole, in contrast to a single bad line, which is merely skipped. The
// keyword is a piece of the message, so that the rows also tell the kinds of refusal apart.
void TestERechnung::fehler_data() {
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("stichwort");

    const QByteArray probe = beispiel(QStringLiteral("01.05a-INVOICE_ubl.xml"));
    const QByteArray cii = beispiel(QStringLiteral("01.05a-INVOICE_uncefact.xml"));
    const QByteArray xml_kopf = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

    QTest::newRow("leer") << QByteArray() << "leer";
    QTest::newRow("nur Leerraum") << QByteArray(" \r\n\t ") << "leer";
    QTest::newRow("PDF statt XML")
        << QByteArray("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n1 0 obj") << "wohlgeformt";
    // Input that simply ends gets a message of its own, different from the one for malformed XML,
    // because the remedy is to fetch the file again.
    QTest::newRow("mitten im Element abgeschnitten")
        << probe.left(probe.size() / 2) << "unvollständig";
    // Everything but the closing tag of the root is there. All lines could be read by then, yet
    // the document must not pass as complete.
    QTest::newRow("letztes Tag fehlt") << cii.left(cii.lastIndexOf('<')) << "unvollständig";
    QTest::newRow("Tags überkreuzt")
        << ubl_roh("<cbc:ID>1<cbc:Note></cbc:ID></cbc:Note>") << "wohlgeformt";
    QTest::newRow("Entity ohne Deklaration") << ubl_roh("<cbc:ID>&xxe;</cbc:ID>") << "wohlgeformt";
    QTest::newRow("Präfix ohne Namensraum") << ubl_roh("<foo:ID>1</foo:ID>") << "wohlgeformt";
    // The first root element is complete and valid, so the reader has to look at what follows it
    // as well.
    QTest::newRow("zweites Wurzelelement") << ubl_roh("") + "<Invoice/>"
                                           << "wohlgeformt";
    // The namespace has the right stem, but the document is an order. Belonging to UBL is not
    // enough.
    QTest::newRow("Bestellung statt Rechnung") << xml_kopf + "<Order xmlns=\"" UBL_XSD "Order-2\"/>"
                                               << "keine E-Rechnung";
    QTest::newRow("HTML") << QByteArray("<html><body>Rechnung</body></html>") << "keine E-Rechnung";
    // The right element name without a namespace does not make an invoice.
    QTest::newRow("Invoice ohne Namensraum")
        << QByteArray("<Invoice><ID>1</ID></Invoice>") << "keine E-Rechnung";
    QTest::newRow("UBL Invoice-3") << ubl_roh("", "Invoice-3") << "unbekannte Version";
    // The root is in order and only the namespace of the line has another version. Without a check
    // the line would match nothing and the invoice would seem to have no positions.
    QTest::newRow("UBL mit cac-Version 3")
        << ubl_roh("<cac:InvoiceLine/>", "Invoice-2", "CommonAggregateComponents-3")
        << "unbekannte Version";
    // replace() works on a copy, because the sample is used again in the next row.
    QTest::newRow("CII Version 99")
        << QByteArray(cii).replace("CrossIndustryInvoice:100", "CrossIndustryInvoice:99")
        << "unbekannte Version";
    // Version 12 is the one ZUGFeRD 1.0 uses with its own root element. Under the CII root it is a
    // mixture and is refused.
    QTest::newRow("CII mit ram-Version 12")
        << QByteArray(cii).replace("ReusableAggregateBusinessInformationEntity:100",
                                   "ReusableAggregateBusinessInformationEntity:12")
        << "unbekannte Version";
    // Keeps the sample from its root element on and puts a new start in front, since the XML
    // declaration has to remain the first thing in the file.
    QTest::newRow("DOCTYPE") << xml_kopf + "<!DOCTYPE Invoice>\n" +
                                    probe.mid(probe.indexOf("<ubl:Invoice"))
                             << "DOCTYPE";
    // Each level repeats the one below eight times: 8 * 8 * 8 * 8 * 3 letters make 12,288
    // characters. That is little enough to be parsed, so the keyword makes sure that the document
    // is refused for its DOCTYPE and not for its size.
    QTest::newRow("Billion Laughs")
        << xml_kopf +
               "<!DOCTYPE Invoice [<!ENTITY a \"lol\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
               "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d "
               "\"&c;&c;&c;&c;&c;&c;&c;&c;\">]>" +
               ubl_roh("<cbc:ID>&d;&d;&d;&d;&d;&d;&d;&d;</cbc:ID>").mid(22)
        << "DOCTYPE";
    // The entity names a local file. The keyword requires the refusal to come from the DOCTYPE,
    // before the question arises what the entity stands for.
    QTest::newRow("externes Entity")
        << "<!DOCTYPE Invoice [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>" +
               ubl_roh("<cbc:ID>&x;</cbc:ID>").mid(22)
        << "DOCTYPE";
    // A comment that contains the text, then a processing instruction, then the real DOCTYPE. The
    // search has to step over the first two to find the third.
    QTest::newRow("DOCTYPE hinter Kommentar und Verarbeitungsanweisung")
        << xml_kopf +
               "<!-- <!DOCTYPE steht hier nur im Kommentar --> <?style x?>\n"
               "<!DOCTYPE Invoice>" +
               ubl_roh("").mid(22)
        << "DOCTYPE";
    // In this encoding a zero byte follows each ASCII character, so a search for the plain bytes
    // of "<!DOCTYPE" finds nothing. The declaration has to be looked for in decoded text.
    QTest::newRow("DOCTYPE in UTF-16LE mit BOM")
        << utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?><!DOCTYPE Invoice>" +
                     ubl_roh("").mid(22),
                 false, true)
        << "DOCTYPE";
    QTest::newRow("DOCTYPE in UTF-16BE")
        << utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?><!DOCTYPE Invoice>" +
                     ubl_roh("").mid(22),
                 true, true)
        << "DOCTYPE";
    QTest::newRow("DOCTYPE in UTF-32")
        << utf32("<?xml version=\"1.0\" encoding=\"UTF-32\"?><!DOCTYPE Invoice>" +
                 ubl_roh("").mid(22))
        << "DOCTYPE";
    // Refused for what it is, before anything in it is parsed.
    QTest::newRow("DOCTYPE mit abgebrochener Deklaration")
        << xml_kopf + "<!DOCTYPE Invoice [<!ENTITY a \"" + QByteArray(100000, 'x') << "DOCTYPE";
    // The XML is well formed, 5000 elements deep, so depth is the only reason to refuse it. A
    // reader that calls itself for each level could exhaust the stack.
    QTest::newRow("zu tief verschachtelt in einer Position")
        << ubl_roh("<cac:InvoiceLine>" + QByteArray("<cbc:Note>").repeated(5000) + "x" +
                   QByteArray("</cbc:Note>").repeated(5000) + "</cac:InvoiceLine>")
        << "verschachtelt";
    // The same depth inside an element the reader has no use for. The limit has to hold for
    // content that is skipped as well as for content that is read.
    QTest::newRow("zu tief verschachtelt in übergangenem Element")
        << ubl_roh("<ext:UBLExtensions xmlns:ext=\"urn:beispiel\">" +
                   QByteArray("<ext:a>").repeated(5000) + QByteArray("</ext:a>").repeated(5000) +
                   "</ext:UBLExtensions>")
        << "verschachtelt";
}

void TestERechnung::fehler() {
    QFETCH(QByteArray, xml);
    QFETCH(QString, stichwort);
    const QString meldung = fehlertext_von(xml);
    // Keeps two failures apart: the document was accepted, or it was refused with another message.
    QVERIFY2(!meldung.isEmpty(), "kein ERechnungFehler");
    QVERIFY2(meldung.contains(stichwort), qPrintable(meldung));
}

void TestERechnung::erkennung_data() {
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<bool>("erwartet");

    const Zeile brot{.name = "Brot", .menge = "1", .code = "H87", .preis = "2.00"};
    // The first 600 bytes are no complete document, yet they must be enough: recognition may look
    // at the start only and may not demand a proper end.
    QTest::newRow("Anfang einer UBL-Datei")
        << beispiel(QStringLiteral("01.01a-INVOICE_ubl.xml")).left(600) << true;
    QTest::newRow("Anfang einer CII-Datei")
        << beispiel(QStringLiteral("01.01a-INVOICE_uncefact.xml")).left(600) << true;
    QTest::newRow("UBL CreditNote") << rechnung(Format::UblGutschrift, {brot}) << true;
    QTest::newRow("ZUGFeRD 1.0") << rechnung(Format::Zugferd1, {brot}) << true;
    // Recognition is meant to be wider than reading. fehler() expects the same document to be
    // refused with a message about its version, and that message is only reached if the document
    // counts as an invoice first.
    QTest::newRow("andere Version: der Leser sagt, welche") << ubl_roh("", "Invoice-3") << true;
    // Cuts 39 bytes, the length of an XML declaration with encoding and newline as in xml_kopf, so
    // that the DOCTYPE does not end up in front of a declaration.
    QTest::newRow("DOCTYPE vor einer Rechnung: der Leser lehnt sie ab")
        << "<!DOCTYPE ubl:Invoice>" + beispiel(QStringLiteral("01.01a-INVOICE_ubl.xml")).mid(39)
        << true;
    // A DOCTYPE alone decides nothing; what counts is the root element behind it.
    QTest::newRow("DOCTYPE vor HTML") << QByteArray("<!DOCTYPE html><html></html>") << false;
    QTest::newRow("leer") << QByteArray() << false;
    QTest::newRow("PDF") << QByteArray("%PDF-1.7\n1 0 obj") << false;
    QTest::newRow("Text") << QByteArray("Rechnung Nr. 118\nMehl 1 kg 0,89") << false;
    QTest::newRow("UBL-Bestellung") << QByteArray("<Order xmlns=\"" UBL_XSD "Order-2\"/>") << false;
    QTest::newRow("Invoice ohne Namensraum") << QByteArray("<Invoice/>") << false;
}

void TestERechnung::erkennung() {
    QFETCH(QByteArray, xml);
    QFETCH(bool, erwartet);
    QCOMPARE(ist_e_rechnung(xml), erwartet);
}

void TestERechnung::zahlen_unabhaengig_vom_gebietsschema() {
    // Restores the default locale in its destructor. QCOMPARE leaves the function when it fails,
    // so a plain call at the end would be skipped and the tests that follow would run with the
    // German locale.
    struct Zuruecksetzen {
        QLocale vorher;
        ~Zuruecksetzen() { QLocale::setDefault(vorher); }
    } zuruecksetzen{QLocale()};
    // German writes a decimal comma and groups with points: "1.234" must not become 1234.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    // Both numbers use a point as the decimal sign. 1.234 g are 0.001234 kg; 1234.5 for 100 g is
    // 12.345 per g and 12345 per kg. Read with German rules, the quantity would be 1234 g, that is
    // 1.234 kg.
    const ERechnung r = lies_e_rechnung(rechnung(Format::Cii, {Zeile{.name = "Safran",
                                                                     .menge = "1.234",
                                                                     .code = "GRM",
                                                                     .preis = "1234.5",
                                                                     .basis = "100",
                                                                     .basis_code = "GRM"}}));
    QCOMPARE(r.positionen.size(), 1);
    QCOMPARE(*r.positionen[0].menge, 0.001234);
    QCOMPARE(r.positionen[0].einzelpreis, 12345.0);
}

void TestERechnung::pdf_data() {
    QTest::addColumn<Aufbau>("aufbau");
    QTest::addColumn<QString>("anhang");
    QTest::addColumn<QByteArray>("inhalt");
    QTest::addColumn<Ergebnis>("ergebnis");
    QTest::addColumn<QString>("nummer");

    const Zeile brot{.name = "Brot", .menge = "1", .code = "H87", .preis = "2.00"};
    // Each syntax gets a number of its own, so the row can check that the XML found in the PDF is
    // the one put in.
    const QByteArray cii = rechnung(Format::Cii, {brot}, Kopf{.nummer = "FX-1"});
    const QByteArray zf1 = rechnung(Format::Zugferd1, {brot}, Kopf{.nummer = "ZF-1"});
    const QByteArray ubl = rechnung(Format::Ubl, {brot}, Kopf{.nummer = "XR-1"});
    // The length is given because the bytes contain zeros: eight for the signature, four for a
    // length and four for the chunk name make 16.
    const QByteArray png("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16);

    QTest::newRow("Factur-X") << Aufbau::MitAnhang << "factur-x.xml" << cii << Ergebnis::Xml
                              << "FX-1";
    QTest::newRow("ZUGFeRD 2") << Aufbau::MitAnhang << "zugferd-invoice.xml" << cii << Ergebnis::Xml
                               << "FX-1";
    QTest::newRow("ZUGFeRD 1.0") << Aufbau::MitAnhang << "ZUGFeRD-invoice.xml" << zf1
                                 << Ergebnis::Xml << "ZF-1";
    // The content is UBL, not CII. The attachment's name leads to the XML, and the syntax is then
    // determined from the XML itself.
    QTest::newRow("XRechnung UBL als Anhang")
        << Aufbau::MitAnhang << "xrechnung.xml" << ubl << Ergebnis::Xml << "XR-1";
    // Names are compared without regard to case.
    QTest::newRow("Name in Großbuchstaben")
        << Aufbau::MitAnhang << "FACTUR-X.XML" << cii << Ergebnis::Xml << "FX-1";
    QTest::newRow("nur Besitzerkennwort: ohne Eingabe lesbar")
        << Aufbau::NurBesitzerkennwort << "factur-x.xml" << cii << Ergebnis::Xml << "FX-1";
    QTest::newRow("kein Anhang") << Aufbau::OhneAnhang << "" << QByteArray() << Ergebnis::Nichts
                                 << "";
    // The content is a valid invoice, but the name is not one of those used for invoices, so the
    // attachment is passed over.
    QTest::newRow("Anhang mit fremdem Namen")
        << Aufbau::MitAnhang << "lieferschein.xml" << cii << Ergebnis::Nichts << "";
    // The name fits but the content does not. That counts as no invoice, not as a damaged one.
    QTest::newRow("Anhang ist kein XML")
        << Aufbau::MitAnhang << "factur-x.xml" << png << Ergebnis::Nichts << "";
    // The file cannot be opened without the password. The result is the same as for a PDF with no
    // invoice, and no exception.
    QTest::newRow("Benutzerkennwort")
        << Aufbau::Benutzerkennwort << "factur-x.xml" << cii << Ergebnis::Nichts << "";
    QTest::newRow("keine PDF-Datei")
        << Aufbau::KeinPdf << "" << QByteArray() << Ergebnis::Nichts << "";
    QTest::newRow("Datei fehlt") << Aufbau::FehlendeDatei << "" << QByteArray() << Ergebnis::Nichts
                                 << "";
    // In this row and the next three the PDF does announce an invoice, but its content cannot be
    // had. That has to be reported: an empty result would look as if there were no invoice in the
    // file.
    QTest::newRow("Anhang mit kaputtem Deflate-Strom")
        << Aufbau::KaputterStrom << "factur-x.xml" << cii << Ergebnis::Fehler << "";
    QTest::newRow("Anhang mit unbekanntem Filter")
        << Aufbau::UnbekannterFilter << "factur-x.xml" << cii << Ergebnis::Fehler << "";
    QTest::newRow("Anhang entpackt über 64 MiB")
        << Aufbau::Kompressionsbombe << "factur-x.xml" << cii << Ergebnis::Fehler << "";
    QTest::newRow("Dateieintrag ohne Datenstrom")
        << Aufbau::OhneDatenstrom << "factur-x.xml" << cii << Ergebnis::Fehler << "";
}

void TestERechnung::pdf() {
    QFETCH(Aufbau, aufbau);
    QFETCH(QString, anhang);
    QFETCH(QByteArray, inhalt);
    QFETCH(Ergebnis, ergebnis);
    QFETCH(QString, nummer);

    // Two files, because qpdf reads from the template while it writes the result.
    const QString vorlage = ordner->filePath(QStringLiteral("vorlage.pdf"));
    const QString pfad = ordner->filePath(QStringLiteral("rechnung.pdf"));
    schreibe_pdf(vorlage);
    if (aufbau == Aufbau::KeinPdf) {
        QFile datei(pfad);
        QVERIFY(datei.open(QIODevice::WriteOnly));
        // The file is closed when datei leaves this block, so the text is on disk before the
        // reader opens it.
        datei.write("Rechnung 4711\nMehl 1 kg 0,89\n");
    } else if (aufbau != Aufbau::FehlendeDatei) {
        QCOMPARE(baue_pdf(vorlage, pfad, aufbau, anhang, inhalt), QString());
    }

    // Result and message are kept apart so that the switch can tell all three outcomes from each
    // other: a value, neither of the two, or a message.
    std::optional<QByteArray> xml;
    QString meldung;
    try {
        xml = eingebettete_e_rechnung(pfad);
    } catch (const ERechnungFehler& e) {
        meldung = QString::fromUtf8(e.what());
    }
    switch (ergebnis) {
    case Ergebnis::Xml:
        QVERIFY2(xml.has_value(), qPrintable(meldung));
        // The attachment has to come out byte for byte, before any parsing.
        QCOMPARE(*xml, inhalt);
        // The extracted bytes are also read as an invoice, which shows that both steps work
        // together.
        QCOMPARE(lies_e_rechnung(*xml).nummer, nummer);
        break;
    case Ergebnis::Nichts:
        QVERIFY2(meldung.isEmpty(), qPrintable(meldung));
        QVERIFY(!xml.has_value());
        break;
    case Ergebnis::Fehler:
        QVERIFY2(!xml.has_value(), xml ? xml->left(80).constData() : "");
        // The message has to name the attachment and say that it is in the PDF, since the user
        // knows only the PDF's file name.
        QVERIFY2(meldung.contains(anhang) && meldung.contains(u"im PDF"), qPrintable(meldung));
        break;
    }
}

// Writes one invoice both as an XML file and as an attachment and expects the same position from
// each. The quantity of 2500 g becomes 2.5 kg; the price of 1.10 applies to 1000 g and is
// therefore 1.10 per kg.
void TestERechnung::als_beleg_gelesen() {
    // An XML file and a ZUGFeRD PDF come out as the same exact positions.
    const QByteArray xml =
        rechnung(Format::Cii, {{QStringLiteral("Weizenmehl Type 550"), QStringLiteral("2500"),
                                QStringLiteral("GRM"), QStringLiteral("1.10"),
                                QStringLiteral("1000"), QStringLiteral("GRM")}});
    const QString xml_pfad = ordner->filePath(QStringLiteral("rechnung.xml"));
    QFile datei(xml_pfad);
    QVERIFY(datei.open(QIODevice::WriteOnly));
    datei.write(xml);
    // Closed by hand because datei lives until the end of the function, and its buffer might not
    // be on disk when lies_beleg() opens the path.
    datei.close();
    const QString vorlage = ordner->filePath(QStringLiteral("vorlage.pdf"));
    const QString pdf_pfad = ordner->filePath(QStringLiteral("zugferd.pdf"));
    schreibe_pdf(vorlage);
    QCOMPARE(baue_pdf(vorlage, pdf_pfad, Aufbau::MitAnhang, QStringLiteral("factur-x.xml"), xml),
             QString());

    for (const QString& pfad : {xml_pfad, pdf_pfad}) {
        const Belegergebnis ergebnis = lies_beleg(pfad);
        QCOMPARE(ergebnis.positionen.size(), 1);
        const Belegposition& p = ergebnis.positionen[0];
        QCOMPARE(p.name, QStringLiteral("Weizenmehl Type 550"));
        // The expected values are wrapped in std::optional because QCOMPARE needs the same type on
        // both sides. An empty one fails the comparison, so no separate check is needed.
        QCOMPARE(p.einheit, std::optional(QStringLiteral("kg")));
        QCOMPARE(p.menge, std::optional(2.5));
        QCOMPARE(p.einzelpreis, 1.1);
        // Marks the position as read from structured data, so that it can be told from one
        // recognised in an image or text.
        QCOMPARE(p.quelle, Quelle::ERechnung);
        QCOMPARE(ergebnis.dokument, QStringLiteral("R-2025-0042"));
        QCOMPARE(ergebnis.lieferant, QStringLiteral("Großmarkt Süd GmbH"));
        QVERIFY(ergebnis.e_rechnung && !ergebnis.e_rechnung->gutschrift);
    }

    // An XML that is no invoice is said so, not read as text.
    QFile fremd(ordner->filePath(QStringLiteral("fremd.xml")));
    QVERIFY(fremd.open(QIODevice::WriteOnly));
    fremd.write("<?xml version=\"1.0\"?><note><to>Küche</to></note>");
    fremd.close();
    try {
        lies_beleg(fremd.fileName());
        // Reached only if nothing was thrown. QFAIL records the failure and returns; it throws
        // nothing that the handler below could catch.
        QFAIL("read an XML that is no invoice");
    } catch (const OcrFehler& fehler) {
        // On this level the error is an OcrFehler, not an ERechnungFehler. The whole message is
        // compared, which also fixes that it gives the file name without its directory.
        QCOMPARE(QString::fromUtf8(fehler.what()),
                 QStringLiteral("fremd.xml ist keine E-Rechnung (XRechnung oder ZUGFeRD)."));
    }
}

void TestERechnung::auf_der_belegseite() {
    test::TestDatenbank db;
    // Filled by position: name, quantity, unit code, price. The base quantity is left empty, so
    // 2.35 is the price of one piece.
    const Zeile brot{QStringLiteral("Roggenbrot"), QStringLiteral("4"), QStringLiteral("H87"),
                     QStringLiteral("2.35")};
    // The page works on the test database through db.con, the same connection the stores below use
    // to look at the result.
    BelegePage page(db.con, {[] { return false; }, {}});
    const QString pfad = ordner->filePath(QStringLiteral("gutschrift.xml"));
    for (const Format format : {Format::Ubl, Format::UblGutschrift}) {
        QFile datei(pfad);
        QVERIFY(datei.open(QIODevice::WriteOnly | QIODevice::Truncate));
        datei.write(rechnung(format, {brot}));
        datei.close();
        // Hands over the finished result directly, so no file dialog and no background reading is
        // involved.
        page.ergebnis_gelesen(lies_beleg(pfad));
        const bool gutschrift = format == Format::UblGutschrift;
        QCOMPARE(page.meldezeile->text(),
                 gutschrift
                     ? QStringLiteral("Gutschrift R-2025-0042 vom 01.03.2025, Großmarkt Süd "
                                      "GmbH: 1 Position(en). Eine Gutschrift – nur angehakte "
                                      "Zeilen werden übernommen.")
                     : QStringLiteral("E-Rechnung R-2025-0042 vom 01.03.2025, Großmarkt Süd "
                                      "GmbH: 1 Position(en)."));
        // A new ingredient is created only when ticked, from an invoice as from a credit note.
        const QModelIndex haken = page.zeilen->index(0, BelegzeilenModell::Uebernehmen);
        // The row has to be unticked after both documents. For the credit note this is what the
        // message above promises: only ticked lines are taken over.
        QCOMPARE(haken.data(Qt::CheckStateRole) == Qt::Checked, false);
    }
    // A new ingredient from an e-invoice has the seller as its supplier, and its price's
    // history names the invoice.
    page.zeilen->setData(page.zeilen->index(0, BelegzeilenModell::Uebernehmen), Qt::Checked,
                         Qt::CheckStateRole);
    // Saves the ticked row. The page was last given the credit note, but both documents carry the
    // same number, seller and line, so the checks below hold for either.
    page.uebernehmen_knopf->click();
    // Read back through a new store, so the checks see what is in the database and not what the
    // page still holds in memory.
    const std::vector<Zutat> zutaten = ZutatenStore(db.con).alle();
    // Searched by name, because nothing here says which place the new ingredient takes in the
    // list.
    const auto brot_zutat = std::find_if(zutaten.begin(), zutaten.end(), [](const Zutat& z) {
        return z.name == QStringLiteral("Roggenbrot");
    });
    // Has to come before the iterator is used; at the end of the list there is nothing to look at.
    QVERIFY(brot_zutat != zutaten.end());
    QCOMPARE(brot_zutat->lieferant, QStringLiteral("Großmarkt Süd GmbH"));
    QCOMPARE(brot_zutat->einheit, QStringLiteral("Stück"));
    QCOMPARE(brot_zutat->preis_pro_einheit, 2.35);
    // Takes the first entry of the price history, which requires that saving the ingredient has
    // created one.
    const Preiseintrag erster = ZutatenStore(db.con).preisverlauf(brot_zutat->id).front();
    QCOMPARE(erster.quelle, QStringLiteral("E-Rechnung"));
    QCOMPARE(erster.beleg, QStringLiteral("R-2025-0042"));
}

// Supplies main() with an application object, which the widgets of the receipts page need. The moc
// file is included below because the class with Q_OBJECT is defined in a source file and not in a
// header.
QTEST_MAIN(TestERechnung)
#include "test_e_rechnung.moc"
