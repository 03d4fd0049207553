#pragma once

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

} // namespace zelvo
