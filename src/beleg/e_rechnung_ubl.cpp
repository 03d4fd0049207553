/*
 * Walks a UBL invoice or credit note once, front to back, and fills an ERechnung from it. The
 * functions share one forward-only Leser, so every loop over naechstes_kind() has to use up each
 * child it gets, by reading its text, descending to its end or skipping it; otherwise the next
 * call would land inside that child. Lines go to Positionen as they are met, while header values
 * wait as raw optionals and reach the result only after the root's end.
 */
#include "e_rechnung_ubl.h"

#include "e_rechnung_positionen.h"

#include <QDate>

#include <algorithm>
#include <optional>

namespace zelvo::erechnung {

namespace {

// UBL: xs:date, yyyy-MM-dd with an optional time zone that does not change the day.
QDate ubl_datum(const QString& text) {
    const QString t = text.trimmed();
    const QStringView zone = QStringView(t).mid(std::min<qsizetype>(10, t.size()));
    // What follows the ten date characters decides: "2024-03-01+01:00" leaves "+01:00" and passes,
    // "2024-03-01T10:00" leaves "T10:00" and gives an invalid date.
    const bool zone_ok =
        zone.isEmpty() || zone == u"Z" ||
        (zone.size() == 6 && (zone[0] == u'+' || zone[0] == u'-') && zone[3] == u':');
    if (!zone_ok)
        return {};
    return QDate::fromString(t.left(10), u"yyyy-MM-dd");
}

void lies_ubl_preis(Leser& l, Rohzeile& z) {
    while (l.naechstes_kind()) {
        if (l.ist(CBC, u"PriceAmount")) {
            z.waehrung = l.attribut(QLatin1StringView("currencyID"));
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
            // The attribute has to be read before text(), which moves the reader to the end tag,
            // where the start tag's attributes are gone. The check on z.menge sends a repeated
            // quantity to the skipping branch, so code and number come from the same element.
            z.mengen_code = l.attribut(QLatin1StringView("unitCode"));
            z.menge = l.text();
        } else if (l.ist(CAC, u"Item")) {
            while (l.naechstes_kind()) {
                if (l.ist(CBC, u"Name")) {
                    l.nimm(z.name);
                } else if (l.ist(CAC, u"SellersItemIdentification")) {
                    while (l.naechstes_kind()) {
                        if (l.ist(CBC, u"ID"))
                            l.nimm(z.artikelnummer);
                        else
                            l.ueberspringen();
                    }
                } else {
                    l.ueberspringen();
                }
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
            // Remembered here because ist() tests the element the reader is on, and the loop below
            // moves it on to the children.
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

} // namespace

void lies_ubl(Leser& l, ERechnung& r) {
    Positionen positionen(r);
    std::optional<QString> nummer, datum, typ, lieferant, handelsname, waehrung;
    while (l.naechstes_kind()) {
        if (l.ist(CBC, u"ID"))
            l.nimm(nummer);
        else if (l.ist(CBC, u"IssueDate"))
            l.nimm(datum);
        else if (l.ist(CBC, u"DocumentCurrencyCode"))
            l.nimm(waehrung);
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
    // A missing date becomes an empty string, which parses to an invalid QDate.
    r.datum = ubl_datum(datum.value_or(QString()));
    // The or keeps a true that was set before this call, whatever the type code says.
    r.gutschrift = r.gutschrift || ist_gutschrift_code(typ.value_or(QString()).trimmed());
    r.waehrung = waehrung.value_or(QString()).trimmed().toUpper();
    r.lieferant = lieferant.value_or(QString()).simplified();
    // simplified() turns a name of nothing but white space into an empty one, so that also falls
    // back to the trading name.
    if (r.lieferant.isEmpty())
        r.lieferant = handelsname.value_or(QString()).simplified();
}

} // namespace zelvo::erechnung
