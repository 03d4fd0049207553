#pragma once

// UN/CEFACT Cross Industry Invoice, the XRechnung's second syntax and the one of ZUGFeRD 2
// and Factur-X.

#include "e_rechnung.h"
#include "e_rechnung_xml.h"

#include <QStringView>

namespace zelvo::erechnung {

inline constexpr QStringView CII_RSM =
    u"urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100";
inline constexpr QStringView CII_RAM =
    u"urn:un:unece:uncefact:data:standard:ReusableAggregateBusinessInformationEntity:100";
inline constexpr QStringView CII_UDT =
    u"urn:un:unece:uncefact:data:standard:UnqualifiedDataType:100";

inline constexpr QStringView STAMM_CII =
    u"urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:";
// The stems of the aggregate and data type vocabularies, which ZUGFeRD 1.0 shares in older
// versions.
inline constexpr QStringView STAMM_RAM =
    u"urn:un:unece:uncefact:data:standard:ReusableAggregateBusinessInformationEntity:";
inline constexpr QStringView STAMM_UDT =
    u"urn:un:unece:uncefact:data:standard:UnqualifiedDataType:";

inline constexpr Namensraum CII_NAMENSRAEUME[] = {
    {STAMM_CII, CII_RSM}, {STAMM_RAM, CII_RAM}, {STAMM_UDT, CII_UDT}};

// The element names a CII reading goes by. ZUGFeRD 1.0 is the older draft of CII: the same
// line items and prices under other element names.
struct CiiNamen {
    QStringView rsm;
    QStringView ram;
    QStringView udt;
    QStringView dokument;
    QStringView vorgang;
    QStringView kopf_vereinbarung;
    QStringView kopf_abrechnung;
    QStringView zeilen_vereinbarung;
    QStringView zeilen_lieferung;
};

inline constexpr CiiNamen CII{CII_RSM,
                              CII_RAM,
                              CII_UDT,
                              u"ExchangedDocument",
                              u"SupplyChainTradeTransaction",
                              u"ApplicableHeaderTradeAgreement",
                              u"ApplicableHeaderTradeSettlement",
                              u"SpecifiedLineTradeAgreement",
                              u"SpecifiedLineTradeDelivery"};

// Reads the root element's content, on which `l` stands, into `r`, with the element names `n`.
void lies_cii(Leser& l, const CiiNamen& n, ERechnung& r);

} // namespace zelvo::erechnung
