#pragma once

// ZUGFeRD 1.0, the older draft of CII: the same line items and prices under other element
// names and namespaces.

#include "e_rechnung.h"
#include "e_rechnung_cii.h"
#include "e_rechnung_xml.h"

#include <QStringView>

namespace zelvo::erechnung {

inline constexpr QStringView ZF1_RSM = u"urn:ferd:CrossIndustryDocument:invoice:1p0";
inline constexpr QStringView ZF1_RAM =
    u"urn:un:unece:uncefact:data:standard:ReusableAggregateBusinessInformationEntity:12";
inline constexpr QStringView ZF1_UDT =
    u"urn:un:unece:uncefact:data:standard:UnqualifiedDataType:15";
inline constexpr QStringView STAMM_ZF1 = u"urn:ferd:CrossIndustryDocument:";

inline constexpr Namensraum ZF1_NAMENSRAEUME[] = {
    {STAMM_ZF1, ZF1_RSM}, {STAMM_RAM, ZF1_RAM}, {STAMM_UDT, ZF1_UDT}};

// Reads the root element's content, on which `l` stands, into `r`.
void lies_zugferd1(Leser& l, ERechnung& r);

} // namespace zelvo::erechnung
