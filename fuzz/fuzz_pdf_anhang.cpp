// The lookup of the e-invoice a PDF carries and the check of a PDF's structure, on
// arbitrary files, under the sanitizers: they never crash or hang, the lookup gives back only
// what starts like an e-invoice, and both refuse only with a German message of their own.
//
// The first byte chooses what the rest is: the PDF itself, or the attachment's data inside
// a small sound PDF, under one of the known names or another one, packed with one of the
// filters qpdf undoes or left as it is, so that the attachment's reading is reached at once.

#include "e_rechnung.h"
#include "pdf_anhang.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

using namespace zelvo;

namespace {

[[noreturn]] void fehler(const char* was) {
    std::fprintf(stderr, "%s\n", was);
    std::abort();
}

const char* const NAMEN[] = {"factur-x.xml", "ZUGFeRD-invoice.xml", "xrechnung.xml",
                             "rechnung.xml"};

QByteArray zlib(const QByteArray& daten) {
    // qCompress puts the length in four bytes before the zlib stream that /FlateDecode is.
    return qCompress(daten).sliced(4);
}

QByteArray pdf_mit_anhang(const char* name, const QByteArray& daten, int filter) {
    QByteArray strom = daten;
    QByteArray filtername;
    if (filter == 1) {
        strom = zlib(daten);
        filtername = " /Filter /FlateDecode";
    } else if (filter == 2) {
        strom = daten.toHex() + '>';
        filtername = " /Filter /ASCIIHexDecode";
    } else if (filter == 3) {
        filtername = " /Filter /FlateDecode"; // bytes that claim to be packed and are not
    }
    const QByteArray n(name);
    const QByteArray objekte[] = {
        "<< /Type /Catalog /Pages 2 0 R /Names << /EmbeddedFiles << /Names [(" + n +
            ") 4 0 R] >> >> /AF [4 0 R] >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>",
        "<< /Type /Filespec /F (" + n + ") /UF (" + n + ") /EF << /F 5 0 R >> >>",
        "<< /Type /EmbeddedFile /Subtype /text#2Fxml /Length " + QByteArray::number(strom.size()) +
            filtername + " >>\nstream\n" + strom + "\nendstream",
    };
    QByteArray pdf = "%PDF-1.7\n";
    QList<qsizetype> stellen;
    for (int i = 0; i < 5; ++i) {
        stellen << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objekte[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 6\n0000000000 65535 f \n";
    for (const qsizetype s : stellen)
        pdf += QByteArray::number(s).rightJustified(10, '0') + " 00000 n \n";
    pdf +=
        "trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

const QString& datei() {
    static const QString pfad =
        QDir(QDir::tempPath()).filePath(QStringLiteral("fuzz_pdf_anhang-%1.pdf").arg(getpid()));
    return pfad;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    if (groesse < 2)
        return 0;
    const QByteArray rest(reinterpret_cast<const char*>(daten + 2),
                          static_cast<qsizetype>(groesse - 2));
    QByteArray pdf;
    if (daten[0] & 1)
        pdf = pdf_mit_anhang(NAMEN[daten[1] % 4], rest, (daten[0] >> 1) % 4);
    else
        pdf = QByteArray(reinterpret_cast<const char*>(daten + 1),
                         static_cast<qsizetype>(groesse - 1));
    {
        QFile f(datei());
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(pdf) != pdf.size())
            fehler("the fuzz input could not be written");
    }
    if (const std::optional<QString> fehler_im_aufbau = pdf_aufbaufehler(datei()))
        if (fehler_im_aufbau->trimmed().isEmpty())
            fehler("a broken structure without a message");
    try {
        if (const std::optional<QByteArray> xml = eingebettete_e_rechnung(datei()))
            if (!ist_e_rechnung(*xml))
                fehler("an attachment given back that does not start like an e-invoice");
    } catch (const ERechnungFehler& f) {
        if (f.meldung().trimmed().isEmpty())
            fehler("a refusal without a message");
    }
    return 0;
}
