#pragma once

// UBL 2.1 invoices and credit notes, the XRechnung's first syntax.

#include "e_rechnung.h"
#include "e_rechnung_xml.h"

#include <QStringView>

namespace zelvo::erechnung {

// Every UBL 2 namespace name is its document or component name under OASIS's one stem,
// spelled out once here and joined at compile time.
#define ZELVO_UBL_XSD u"urn:oasis:names:specification:ubl:schema:xsd:"
inline constexpr QStringView UBL_RECHNUNG = ZELVO_UBL_XSD u"Invoice-2";
inline constexpr QStringView UBL_GUTSCHRIFT = ZELVO_UBL_XSD u"CreditNote-2";
inline constexpr QStringView CAC = ZELVO_UBL_XSD u"CommonAggregateComponents-2";
inline constexpr QStringView CBC = ZELVO_UBL_XSD u"CommonBasicComponents-2";
inline constexpr QStringView STAMM_UBL_RECHNUNG = ZELVO_UBL_XSD u"Invoice-";
inline constexpr QStringView STAMM_UBL_GUTSCHRIFT = ZELVO_UBL_XSD u"CreditNote-";

inline constexpr Namensraum UBL_NAMENSRAEUME[] = {
    {STAMM_UBL_RECHNUNG, UBL_RECHNUNG},
    {STAMM_UBL_GUTSCHRIFT, UBL_GUTSCHRIFT},
    {ZELVO_UBL_XSD u"CommonAggregateComponents-", CAC},
    {ZELVO_UBL_XSD u"CommonBasicComponents-", CBC},
};
#undef ZELVO_UBL_XSD

// Reads the root element's content, on which `l` stands, into `r`.
void lies_ubl(Leser& l, ERechnung& r);

} // namespace zelvo::erechnung
