/*
 * Reads a ZUGFeRD 1.0 invoice by running lies_cii() with this format's namespaces and element
 * names.
 */
#include "e_rechnung_zugferd1.h"

namespace zelvo::erechnung {

namespace {

// The values are matched by position, so their order must stay the one CiiNamen expects; swapped
// strings would still compile.
constexpr CiiNamen ZUGFERD1{ZF1_RSM,
                            ZF1_RAM,
                            ZF1_UDT,
                            u"HeaderExchangedDocument",
                            u"SpecifiedSupplyChainTradeTransaction",
                            u"ApplicableSupplyChainTradeAgreement",
                            u"ApplicableSupplyChainTradeSettlement",
                            u"SpecifiedSupplyChainTradeAgreement",
                            u"SpecifiedSupplyChainTradeDelivery"};

} // namespace

void lies_zugferd1(Leser& l, ERechnung& r) {
    lies_cii(l, ZUGFERD1, r);
}

} // namespace zelvo::erechnung
