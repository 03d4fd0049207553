#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace zelvo {

// One line item of an e-invoice, with its price already per one unit of `einheit`.
struct ERechnungsposition {
    QString name;
    // The seller's number of the article (its own identifier of the item); empty where the
    // line gives none.
    QString artikelnummer;
    // Billed quantity in `einheit`: grams and millilitres arrive as kg and l.
    std::optional<double> menge;
    // "kg", "l", "Stück", a German unit name ("Std.", "Tag", "m", "Karton", ...), the
    // unit code itself when it has no German name here, or empty when the line gave none.
    QString einheit;
    // Net price divided by the price base quantity, per one `einheit` (per kg for a price
    // in grams). Not rounded: rounding is for display only.
    double einzelpreis = 0;
    // One readable German line with name, quantity, unit and price, for a tooltip.
    QString rohtext;
    // The currency of the line's price where it names one ("USD"); else the invoice's.
    QString waehrung;
    // Why the line is no purchase at its price: "kostenlos", "Rücknahme", "Nachlass".
    QStringList hinweise;
};

struct ERechnung {
    QString nummer;
    QDate datum; // invalid when the invoice gives no date in a form read here
    QString lieferant;
    bool gutschrift = false;
    // ISO 4217, as the invoice names it ("EUR", "CHF"); empty where it names none.
    QString waehrung;
    QList<ERechnungsposition> positionen;
    // German notes, one per line item that was skipped, e.g.
    // "Position 3 („Pfand“) übersprungen: kein Preis."
    QStringList hinweise;
};

class ERechnungFehler : public std::runtime_error {
public:
    // what() is `meldung` in UTF-8.
    explicit ERechnungFehler(const QString& meldung);
    QString meldung() const;
};

// Whether these bytes start like an e-invoice: the root element is a UBL Invoice or
// CreditNote, a CII CrossIndustryInvoice or a ZUGFeRD 1.0 CrossIndustryDocument. Other
// versions of those namespaces count too, and so does such a root behind a DOCTYPE, so
// that lies_e_rechnung can say what is wrong with the file. Looks at the first 64 KiB
// only, so the start of a file is enough.
bool ist_e_rechnung(const QByteArray& xml);

// Reads a whole e-invoice. Throws ERechnungFehler with a German message for empty,
// malformed or truncated XML, an XML that is no e-invoice, a namespace version not read
// here, any DOCTYPE and nesting deeper than any invoice needs. A line item that cannot
// give a trustworthy unit price is skipped with a note in `hinweise`; an invoice without
// line items is no error.
ERechnung lies_e_rechnung(const QByteArray& xml);

} // namespace zelvo

// Qt strings, doubles and optionals of them may be moved in memory as bytes.
Q_DECLARE_TYPEINFO(zelvo::ERechnungsposition, Q_RELOCATABLE_TYPE);
