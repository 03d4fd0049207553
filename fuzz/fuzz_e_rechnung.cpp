// The e-invoice reader on arbitrary bytes, under the sanitizers: it never crashes or hangs,
// refuses only with a German message of its own, and what it reads is a price and a
// quantity that can be shown and costed. Seeded with the sample invoices of the tests.

#include "e_rechnung.h"

#include <QByteArray>
#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace zelvo;

namespace {

[[noreturn]] void fehler(const char* was) {
    std::fprintf(stderr, "%s\n", was);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    const QByteArray xml(reinterpret_cast<const char*>(daten), static_cast<qsizetype>(groesse));
    // Only the start is looked at; it must answer for any bytes.
    (void)ist_e_rechnung(xml);
    try {
        const ERechnung rechnung = lies_e_rechnung(xml);
        for (const ERechnungsposition& p : rechnung.positionen) {
            if (!std::isfinite(p.einzelpreis))
                fehler("a line item's unit price is not finite");
            if (p.menge && !std::isfinite(*p.menge))
                fehler("a line item's quantity is not finite");
        }
    } catch (const ERechnungFehler& f) {
        if (f.meldung().trimmed().isEmpty())
            fehler("a refusal without a message");
    }
    return 0;
}
