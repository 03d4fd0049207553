#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// Whose invoice it is: the supplier as the letterhead names it, and as the kitchen already
// knows it.

namespace zelvo {

// The supplier a document's text names in its first lines: the company with its legal form
// (GmbH, KG, AG, e.K., OHG, UG, GbR, SE, mbH), cut out of a line that goes on with its
// address ("Frischdienst Nord GmbH · Hafenstr. 3"). A letterhead (`briefkopf`: the page of
// a PDF or picture, not pasted lines) may name it without a legal form in its first line,
// which then has letters and no figure and is no line of totals or title ("Metzgerei
// Huber"). Empty when none is found.
QString lieferant_aus_kopf(const QString& text, bool briefkopf);

// The known supplier a read one is: the same name but for case and spaces, else the first
// known name that is the same without its legal form ("Frischdienst Nord" for "Frischdienst
// Nord GmbH"). The read name itself where none is.
QString bekannter_lieferant(const QString& gelesen, const QStringList& bekannte);

// What identifies a supplier whatever its letterhead says: its VAT number ("DE" and nine
// digits, after "USt-IdNr." or standing alone) and its IBAN, each without spaces and in
// capitals, in the order the text gives them, each once.
QStringList lieferantenkennungen(const QString& text);

// The date a document's text gives itself: the one after "Rechnungsdatum", "Belegdatum",
// "Datum" (and their like), else the first date of its head; "19.12.2026", "19.12.26" and
// "2026-12-19" are read. Invalid where there is none.
QDate belegdatum_aus_text(const QString& text);

// The currency a document's amounts are marked in, where that is not the euro: "CHF" for
// "CHF" or "Fr.", "USD" for "USD" or "$", "GBP" for "GBP" or "£". Empty for euros and for
// a text that marks none, which a German kitchen's invoice means as euros.
QString waehrung_aus_text(const QString& text);

} // namespace zelvo
