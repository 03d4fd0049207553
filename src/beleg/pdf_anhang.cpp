#include "pdf_anhang.h"

#include "e_rechnung.h"

#include <QFile>
#include <QFileInfo>

// qpdf 11 warns unless told that this code uses std::shared_ptr, not its old PointerHolder.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/DLL.h>

// Up to 11.3, qpdf's JSON.hh keeps a std::vector<JSON> inside class JSON. Clang as C++20
// instantiates that vector's constexpr destructor while JSON is still incomplete and fails
// deep in the standard library, so this file keeps to C++17 and is built as such there.
#if defined(__clang__) && __cplusplus > 201703L && QPDF_MAJOR_VERSION == 11 &&                     \
    QPDF_MINOR_VERSION <= 3
#error "pdf_anhang.cpp: build with -std=c++17 when clang meets qpdf <= 11.3 (qpdf/JSON.hh)"
#endif

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFEmbeddedFileDocumentHelper.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFFileSpecObjectHelper.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zelvo {
namespace {

// In the order they are tried when a PDF carries more than one. ZUGFeRD 1.0 wrote the
// second as "ZUGFeRD-invoice.xml", ZUGFeRD 2.0 in lower case; comparing without case
// covers both.
constexpr std::string_view NAMEN[] = {"factur-x.xml", "zugferd-invoice.xml", "xrechnung.xml"};

// Invoices of many thousand lines stay far below this; a stream that unpacks to more is a
// compression bomb rather than an invoice.
constexpr qsizetype MAX_GROESSE = qsizetype(64) * 1024 * 1024;

int rang(std::string_view name) {
    const auto gleich = [](char a, char b) {
        const auto klein = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        return klein(a) == klein(b);
    };
    for (size_t i = 0; i < std::size(NAMEN); ++i)
        if (std::equal(name.begin(), name.end(), NAMEN[i].begin(), NAMEN[i].end(), gleich))
            return int(i);
    return -1;
}

// Collects the unpacked data and stops the unpacking once it grows past MAX_GROESSE.
class Ablage final : public Pipeline {
public:
    explicit Ablage(QByteArray& ziel)
        : Pipeline("e-rechnung", nullptr)
        , ziel(ziel) {}

    using Pipeline::write;
    void write(unsigned char const* daten, size_t laenge) override {
        if (laenge > size_t(MAX_GROESSE - ziel.size())) {
            zu_gross = true;
            throw std::length_error("e-rechnung: Anhang zu groß");
        }
        ziel.append(reinterpret_cast<const char*>(daten), qsizetype(laenge));
    }
    void finish() override {}

    bool zu_gross = false;

private:
    QByteArray& ziel;
};

struct Anhang {
    int rang;
    std::string name;
    std::shared_ptr<QPDFFileSpecObjectHelper> eintrag;
};

QByteArray lies_anhang(const Anhang& anhang) {
    const QString name = QString::fromStdString(anhang.name);
    const auto nicht_lesbar = [&] {
        return ERechnungFehler(
            QStringLiteral(
                "Die E-Rechnung „%1“ im PDF ist beschädigt und kann nicht gelesen werden.")
                .arg(name));
    };
    const auto zu_gross = [&] {
        return ERechnungFehler(
            QStringLiteral("Die E-Rechnung „%1“ im PDF ist größer als %2 MiB und wird nicht "
                           "gelesen.")
                .arg(name)
                .arg(MAX_GROESSE / (1024 * 1024)));
    };
    QByteArray daten;
    Ablage ablage(daten);
    try {
        QPDFObjectHandle strom = anhang.eintrag->getEmbeddedFileStream();
        if (!strom.isStream())
            throw nicht_lesbar();
        bool entpackt = false;
        const bool ok = strom.pipeStreamData(&ablage, &entpackt, 0, qpdf_dl_specialized, true);
        if (ablage.zu_gross)
            throw zu_gross();
        // With a filter qpdf cannot undo, it hands over the packed bytes and says so only
        // through `entpackt`.
        QPDFObjectHandle filter = strom.getDict().getKey("/Filter");
        const bool gepackt =
            !filter.isNull() && !(filter.isArray() && filter.getArrayNItems() == 0);
        if (!ok || (gepackt && !entpackt))
            throw nicht_lesbar();
    } catch (const ERechnungFehler&) {
        throw;
    } catch (const std::exception&) {
        if (ablage.zu_gross)
            throw zu_gross();
        throw nicht_lesbar();
    }
    return daten;
}

} // namespace

std::optional<QByteArray> eingebettete_e_rechnung(const QString& pdf_pfad) {
    QPDF pdf;
    std::vector<Anhang> anhaenge;
    try {
        pdf.setSuppressWarnings(true);
        pdf.processFile(QFile::encodeName(pdf_pfad).constData());
        QPDFEmbeddedFileDocumentHelper dateien(pdf);
        if (!dateien.hasEmbeddedFiles())
            return std::nullopt;
        for (const auto& [schluessel, eintrag] : dateien.getEmbeddedFiles()) {
            // The name tree's key is what viewers list; the file name in the /Filespec entry
            // is what the writing program meant. Either may be the known one.
            std::string name = schluessel;
            int r = rang(name);
            if (r < 0) {
                name = eintrag->getFilename();
                r = rang(name);
            }
            if (r >= 0)
                anhaenge.push_back({r, std::move(name), eintrag});
        }
    } catch (const std::exception&) {
        // Not a PDF, damaged, or locked with a password.
        return std::nullopt;
    }
    std::stable_sort(anhaenge.begin(), anhaenge.end(),
                     [](const Anhang& a, const Anhang& b) { return a.rang < b.rang; });

    std::optional<ERechnungFehler> erster_fehler;
    for (const Anhang& anhang : anhaenge) {
        try {
            QByteArray xml = lies_anhang(anhang);
            if (ist_e_rechnung(xml))
                return xml;
        } catch (const ERechnungFehler& fehler) {
            if (!erster_fehler)
                erster_fehler = fehler;
        }
    }
    if (erster_fehler)
        throw *erster_fehler;
    return std::nullopt;
}

std::optional<QString> pdf_aufbaufehler(const QString& pdf_pfad) {
    const QString name = QFileInfo(pdf_pfad).fileName();
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processFile(QFile::encodeName(pdf_pfad).constData());
        // Walks the whole page tree, and stops at the first node met twice.
        pdf.getAllPages();
    } catch (const QPDFExc& fehler) {
        if (fehler.getErrorCode() == qpdf_e_pages)
            return QStringLiteral("%1 ist beschädigt: der Seitenbaum des PDFs enthält sich "
                                  "selbst. Die Datei wird nicht gelesen.")
                .arg(name);
        // Even after rebuilding its cross-references qpdf finds no catalog.
        if (fehler.getErrorCode() == qpdf_e_damaged_pdf &&
            std::string_view(fehler.getMessageDetail()).find("/Root") != std::string_view::npos)
            return QStringLiteral("%1 ist beschädigt: dem PDF fehlt sein Dokumentkatalog "
                                  "(/Root). Die Datei wird nicht gelesen.")
                .arg(name);
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

} // namespace zelvo
