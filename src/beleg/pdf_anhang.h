#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace zelvo {

// The XML of an e-invoice that a ZUGFeRD / Factur-X PDF carries as an attachment named
// factur-x.xml, zugferd-invoice.xml, ZUGFeRD-invoice.xml or xrechnung.xml (in any case),
// when it starts like an e-invoice (ist_e_rechnung). Nothing for a PDF without such an
// attachment, for an attachment of another kind, and for a file that is no PDF, is
// damaged beyond repair or needs a password: the caller then reads the PDF as usual and
// reports its own errors. Throws ERechnungFehler only when such an attachment exists but
// its data cannot be read, or unpacks to more than 64 MiB.
std::optional<QByteArray> eingebettete_e_rechnung(const QString& pdf_pfad);

// What qpdf finds broken in the structure of a PDF at once, as a German sentence: no
// document catalog (/Root), or a page tree that holds itself, on which a renderer may walk
// for ever. Nothing for a sound PDF, and nothing for a file that is no PDF at all or needs a
// password: the reading of its pages says what is wrong with those.
std::optional<QString> pdf_aufbaufehler(const QString& pdf_pfad);

} // namespace zelvo
