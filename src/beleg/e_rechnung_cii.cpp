/*
 * Walks a CII invoice once, front to back, and fills an ERechnung from it. lies_cii hands each
 * part of the tree to a helper, and every loop either reads the child it stands on or skips it
 * whole, so that the next call finds a sibling. Line items are kept as raw text and go to
 * Positionen, which does the arithmetic and notes what it leaves out. Elements whose names differ
 * between drafts are matched through CiiNamen, the others by literals.
 */
#include "e_rechnung_cii.h"

#include "e_rechnung_positionen.h"

#include <QDate>

#include <optional>

namespace zelvo::erechnung {

namespace {

// CII: format 102 is yyyyMMdd; the other formats (months, weeks) name no day.
QDate cii_datum(const QString& text, const QString& format) {
    const QString t = text.trimmed();
    // A missing format counts as 102. The length check turns away longer forms such as
    // "2024-03-15", and eight digits that name no day, such as "20240230", still give an invalid
    // date.
    if ((!format.isEmpty() && format != u"102") || t.size() != 8)
        return {};
    return QDate::fromString(t, u"yyyyMMdd");
}

// Only the net price: the gross price beside it has ChargeAmount and BasisQuantity too.
void lies_cii_nettopreis(Leser& l, const CiiNamen& n, Rohzeile& z) {
    while (l.naechstes_kind()) {
        if (l.ist(n.ram, u"ChargeAmount")) {
            z.waehrung = l.attribut(QLatin1StringView("currencyID"));
            l.nimm(z.preis);
        } else if (l.ist(n.ram, u"BasisQuantity") && !z.basis) {
            // The unit code is taken before the text, because reading the text moves the reader
            // past the start tag that carries the attribute.
            z.basis_code = l.attribut(QLatin1StringView("unitCode"));
            z.basis = l.text();
        } else {
            l.ueberspringen();
        }
    }
}

// Checks nothing itself: what the line lacks stays unset, and bewerte later turns a missing price
// into the note "kein Preis".
Rohzeile lies_cii_zeile(Leser& l, const CiiNamen& n) {
    Rohzeile z;
    while (l.naechstes_kind()) {
        if (l.ist(n.ram, u"SpecifiedTradeProduct")) {
            while (l.naechstes_kind()) {
                if (l.ist(n.ram, u"Name"))
                    l.nimm(z.name);
                else if (l.ist(n.ram, u"SellerAssignedID"))
                    l.nimm(z.artikelnummer);
                else
                    l.ueberspringen();
            }
        } else if (l.ist(n.ram, n.zeilen_vereinbarung)) {
            while (l.naechstes_kind()) {
                // Once an amount is held, a further net price is skipped whole, so its base
                // quantity cannot end up beside the first amount.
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
            // Set before the content is read, so the first IssueDateTime counts even when its date
            // is unreadable.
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
        // Other parties in the agreement, such as the buyer, have a Name too; only one directly
        // below the seller is taken.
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

void lies_cii_waehrung(Leser& l, const CiiNamen& n, std::optional<QString>& waehrung) {
    while (l.naechstes_kind()) {
        if (l.ist(n.ram, u"InvoiceCurrencyCode"))
            l.nimm(waehrung);
        else
            l.ueberspringen();
    }
}

} // namespace

void lies_cii(Leser& l, const CiiNamen& n, ERechnung& r) {
    Positionen positionen(r);
    std::optional<QString> nummer, typ, lieferant, waehrung;
    while (l.naechstes_kind()) {
        if (l.ist(n.rsm, n.dokument)) {
            lies_cii_dokument(l, n, nummer, typ, r.datum);
        } else if (l.ist(n.rsm, n.vorgang)) {
            while (l.naechstes_kind()) {
                // Unusable lines are passed on as well, since aufnehmen counts each call and its
                // notes quote that number.
                if (l.ist(n.ram, u"IncludedSupplyChainTradeLineItem"))
                    positionen.aufnehmen(lies_cii_zeile(l, n));
                else if (l.ist(n.ram, n.kopf_vereinbarung))
                    lies_cii_verkaeufer(l, n, lieferant);
                else if (l.ist(n.ram, n.kopf_abrechnung))
                    lies_cii_waehrung(l, n, waehrung);
                else
                    l.ueberspringen();
            }
        } else {
            l.ueberspringen();
        }
    }
    r.nummer = nummer.value_or(QString()).trimmed();
    // The caller may have set the flag already, so a type code can only add to it: 381 makes a
    // credit note, 380 changes nothing.
    r.gutschrift = r.gutschrift || ist_gutschrift_code(typ.value_or(QString()).trimmed());
    r.lieferant = lieferant.value_or(QString()).simplified();
    r.waehrung = waehrung.value_or(QString()).trimmed().toUpper();
}

} // namespace zelvo::erechnung
