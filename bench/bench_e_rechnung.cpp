/*
 * Measures how fast electronic invoices are read in their two XML forms, CII and UBL, and whether
 * the time grows in step with the number of line items. One builder writes either form as a single
 * byte array in memory, and one shared routine reads it repeatedly and checks that no item was
 * lost. The two benchmarks differ only in the form they ask for, so their figures can be set side
 * by side at equal item counts.
 */
#include "e_rechnung.h"

#include <benchmark/benchmark.h>

#include <QString>

namespace {

// The stem of every UBL 2 namespace name, joined to string literals below.
#define UBL_XSD "urn:oasis:names:specification:ubl:schema:xsd:"

// A wholesaler's monthly invoice in CII or UBL with `zeilen` line items, each with a gross
// and a net price, a tax category and a line total, as real files carry them.
QByteArray rechnung(int zeilen, bool ubl) {
    // The text is put together from raw bytes and declares itself as UTF-8, so the umlauts in the
    // literals need this source to be compiled as UTF-8.
    QByteArray xml;
    // Reserves by estimate, about 120 MB for 100,000 items, to spare copying while the text grows.
    // A longer text still fits, since the array grows by itself.
    xml.reserve(qsizetype(zeilen) * 1200 + 2000);
    if (ubl) {
        xml += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<ubl:Invoice xmlns:ubl=\"" UBL_XSD "Invoice-2\"\n"
               "  xmlns:cac=\"" UBL_XSD "CommonAggregateComponents-2\"\n"
               "  xmlns:cbc=\"" UBL_XSD "CommonBasicComponents-2\">\n"
               "  <cbc:ID>R-2025-0042</cbc:ID>\n  <cbc:IssueDate>2025-03-01</cbc:IssueDate>\n"
               "  <cbc:InvoiceTypeCode>380</cbc:InvoiceTypeCode>\n"
               "  <cac:AccountingSupplierParty><cac:Party><cac:PartyLegalEntity>"
               "<cbc:RegistrationName>Großmarkt Süd GmbH</cbc:RegistrationName>"
               "</cac:PartyLegalEntity></cac:Party></cac:AccountingSupplierParty>\n";
        for (int i = 0; i < zeilen; ++i) {
            // Counts from 1 and goes into the line number, the article name and the seller's
            // article number, so that no two items are alike.
            const QByteArray n = QByteArray::number(i + 1);
            // The quantity runs from 250 to 1249 and starts over at item 1001. Price and line
            // total are constants, not worked out from it: 0.45 for each 100 and 12.34, whatever
            // the quantity.
            xml += "  <cac:InvoiceLine>\n    <cbc:ID>" + n +
                   "</cbc:ID>\n    <cbc:InvoicedQuantity unitCode=\"GRM\">" +
                   QByteArray::number(250 + i % 1000) +
                   "</cbc:InvoicedQuantity>\n    <cbc:LineExtensionAmount "
                   "currencyID=\"EUR\">12.34</cbc:LineExtensionAmount>\n    <cac:Item>\n"
                   "      <cbc:Description>Ware aus dem Frischelager</cbc:Description>\n"
                   "      <cbc:Name>Artikel " +
                   n + " Bio-Tomaten</cbc:Name>\n      <cac:SellersItemIdentification><cbc:ID>" +
                   n +
                   "</cbc:ID></cac:SellersItemIdentification>\n      <cac:ClassifiedTaxCategory>"
                   "<cbc:ID>S</cbc:ID><cbc:Percent>7</cbc:Percent><cac:TaxScheme><cbc:ID>VAT"
                   "</cbc:ID></cac:TaxScheme></cac:ClassifiedTaxCategory>\n    </cac:Item>\n"
                   "    <cac:Price>\n      <cbc:PriceAmount "
                   "currencyID=\"EUR\">0.45</cbc:PriceAmount>\n"
                   "      <cbc:BaseQuantity unitCode=\"GRM\">100</cbc:BaseQuantity>\n"
                   "    </cac:Price>\n  </cac:InvoiceLine>\n";
        }
        xml += "</ubl:Invoice>\n";
        // The UBL text is complete here; everything below writes CII.
        return xml;
    }
    // Number, date and seller are the same as in the UBL text, but the date is written without
    // dashes, 20250301 for 2025-03-01. The transaction element opened at the end stays open around
    // all the items.
    xml += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<rsm:CrossIndustryInvoice "
           "xmlns:rsm=\"urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100\"\n"
           "  xmlns:ram=\"urn:un:unece:uncefact:data:standard:"
           "ReusableAggregateBusinessInformationEntity:100\"\n"
           "  xmlns:udt=\"urn:un:unece:uncefact:data:standard:UnqualifiedDataType:100\">\n"
           "  <rsm:ExchangedDocument><ram:ID>R-2025-0042</ram:ID><ram:TypeCode>380</ram:TypeCode>"
           "<ram:IssueDateTime><udt:DateTimeString format=\"102\">20250301</udt:DateTimeString>"
           "</ram:IssueDateTime></rsm:ExchangedDocument>\n  <rsm:SupplyChainTradeTransaction>\n";
    for (int i = 0; i < zeilen; ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        // Carries two prices, gross 0.50 and net 0.45, where the UBL item has the one of 0.45.
        // Quantities follow the same cycle as there, so item n has the same quantity in both
        // forms.
        xml += "    <ram:IncludedSupplyChainTradeLineItem>\n"
               "      <ram:AssociatedDocumentLineDocument><ram:LineID>" +
               n +
               "</ram:LineID></ram:AssociatedDocumentLineDocument>\n"
               "      <ram:SpecifiedTradeProduct><ram:SellerAssignedID>" +
               n + "</ram:SellerAssignedID><ram:Name>Artikel " + n +
               " Bio-Tomaten</ram:Name></ram:SpecifiedTradeProduct>\n"
               "      <ram:SpecifiedLineTradeAgreement>\n"
               "        <ram:GrossPriceProductTradePrice><ram:ChargeAmount>0.50</ram:ChargeAmount>"
               "<ram:BasisQuantity unitCode=\"GRM\">100</ram:BasisQuantity>"
               "</ram:GrossPriceProductTradePrice>\n"
               "        <ram:NetPriceProductTradePrice><ram:ChargeAmount>0.45</ram:ChargeAmount>"
               "<ram:BasisQuantity unitCode=\"GRM\">100</ram:BasisQuantity>"
               "</ram:NetPriceProductTradePrice>\n      </ram:SpecifiedLineTradeAgreement>\n"
               "      <ram:SpecifiedLineTradeDelivery><ram:BilledQuantity unitCode=\"GRM\">" +
               QByteArray::number(250 + i % 1000) +
               "</ram:BilledQuantity></ram:SpecifiedLineTradeDelivery>\n"
               "      <ram:SpecifiedLineTradeSettlement><ram:ApplicableTradeTax><ram:TypeCode>VAT"
               "</ram:TypeCode><ram:CategoryCode>S</ram:CategoryCode><ram:RateApplicablePercent>7"
               "</ram:RateApplicablePercent></ram:ApplicableTradeTax>"
               "<ram:SpecifiedTradeSettlementLineMonetarySummation><ram:LineTotalAmount>12.34"
               "</ram:LineTotalAmount></ram:SpecifiedTradeSettlementLineMonetarySummation>"
               "</ram:SpecifiedLineTradeSettlement>\n"
               "    </ram:IncludedSupplyChainTradeLineItem>\n";
    }
    // The seller follows the items here, while UBL names it ahead of them, so a reader going from
    // top to bottom meets it only after the last item. The transaction and the invoice are closed
    // afterwards.
    xml += "    <ram:ApplicableHeaderTradeAgreement><ram:SellerTradeParty><ram:Name>Großmarkt Süd "
           "GmbH</ram:Name></ram:SellerTradeParty></ram:ApplicableHeaderTradeAgreement>\n"
           "  </rsm:SupplyChainTradeTransaction>\n</rsm:CrossIndustryInvoice>\n";
    return xml;
}

// Builds the invoice once, outside the timing, and reads the same bytes in every round. The result
// lives inside the loop body, so freeing its positions is timed along with the reading.
void lesen(benchmark::State& state, bool ubl) {
    const int zeilen = int(state.range(0));
    const QByteArray xml = rechnung(zeilen, ubl);
    for (auto _ : state) {
        const zelvo::ERechnung r = zelvo::lies_e_rechnung(xml);
        // A reader that dropped items would look fast, so a wrong count ends the run as an error.
        // SkipWithError does not leave the loop by itself, hence the break.
        if (r.positionen.size() != zeilen) {
            state.SkipWithError("Positionen fehlen");
            break;
        }
        benchmark::DoNotOptimize(r.positionen.constData());
    }
    // Tells the complexity fit requested at registration which n this run stands for; without it
    // the fit has no size to go by.
    state.SetComplexityN(zeilen);
    // Gives the throughput in bytes per second, which makes the two forms comparable although
    // their texts differ in length for the same number of items.
    state.SetBytesProcessed(state.iterations() * xml.size());
    // Size of one invoice in millions of bytes, not in MiB.
    state.counters["MB"] = double(xml.size()) / 1e6;
}

void BM_cii_lesen(benchmark::State& state) {
    lesen(state, false);
}
void BM_ubl_lesen(benchmark::State& state) {
    lesen(state, true);
}

// Runs 100, 1,000, 10,000 and 100,000 items and fits the times to a straight line. A high RMS in
// the report means that the reading does not grow linearly.
BENCHMARK(BM_cii_lesen)
    ->RangeMultiplier(10)
    ->Range(100, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
// Keeps the same sizes as for CII, so that each UBL run has a counterpart.
BENCHMARK(BM_ubl_lesen)
    ->RangeMultiplier(10)
    ->Range(100, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace
