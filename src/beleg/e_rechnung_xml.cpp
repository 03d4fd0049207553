#include "e_rechnung_xml.h"

#include <string_view>

namespace zelvo::erechnung {

namespace {

// Far deeper than any invoice goes (signatures included), and shallow enough that a file
// of nothing but opening tags cannot make the reader's tag stack outgrow the file.
constexpr int MAX_TIEFE = 256;

ERechnungFehler dtd_fehler() {
    return ERechnungFehler(QStringLiteral(
        "Die Datei enthält eine Dokumenttyp-Deklaration (DOCTYPE). E-Rechnungen haben keine; "
        "solche Dateien werden aus Sicherheitsgründen nicht gelesen."));
}

} // namespace

// A DOCTYPE is refused before QXmlStreamReader sees it, since the reader takes in the whole
// internal subset, entity declarations and all, before it reports the declaration. Only
// what may stand before the root is looked at: white space, processing instructions and
// comments, in UTF-8 or UTF-16 of either byte order.
void pruefe_vorspann(const QByteArray& xml) {
    qsizetype anfang = 0;
    qsizetype breite = 1;
    qsizetype ascii_byte = 0; // which byte of a UTF-16 code unit holds an ASCII character
    const auto beginnt_mit = [&](std::string_view bytes) {
        return xml.startsWith(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    };
    if (beginnt_mit("\xEF\xBB\xBF")) {
        anfang = 3;
    } else if (beginnt_mit("\xFE\xFF")) {
        anfang = 2, breite = 2, ascii_byte = 1;
    } else if (beginnt_mit("\xFF\xFE")) {
        anfang = 2, breite = 2;
    } else if (beginnt_mit(std::string_view("\0<", 2))) {
        breite = 2, ascii_byte = 1;
    } else if (beginnt_mit(std::string_view("<\0", 2))) {
        breite = 2;
    }
    const qsizetype einheiten = (xml.size() - anfang) / breite;
    // Code unit `i` as an ASCII character; '\x7f' for any other character, '\0' past the end.
    const auto zeichen = [&](qsizetype i) -> char {
        if (i >= einheiten)
            return '\0';
        const qsizetype b = anfang + i * breite;
        if (breite == 2 && xml[b + 1 - ascii_byte] != '\0')
            return '\x7f';
        return xml[b + ascii_byte];
    };
    const auto steht = [&](qsizetype i, std::string_view text) {
        for (size_t k = 0; k < text.size(); ++k)
            if (zeichen(i + qsizetype(k)) != text[k])
                return false;
        return true;
    };
    const auto hinter = [&](qsizetype i, std::string_view ende) -> qsizetype {
        for (; i < einheiten; ++i)
            if (steht(i, ende))
                return i + qsizetype(ende.size());
        return -1;
    };
    qsizetype i = 0;
    while (i >= 0 && i < einheiten) {
        const char c = zeichen(i);
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            ++i;
        else if (steht(i, "<?"))
            i = hinter(i + 2, "?>");
        else if (steht(i, "<!--"))
            i = hinter(i + 4, "-->");
        else if (steht(i, "<!DOCTYPE"))
            throw dtd_fehler();
        else
            return;
    }
}

QXmlStreamReader::TokenType Leser::weiter() {
    const auto typ = xml.readNext();
    switch (typ) {
    case QXmlStreamReader::StartElement:
        if (++tiefe > MAX_TIEFE)
            throw ERechnungFehler(
                QStringLiteral("Die E-Rechnung ist zu tief verschachtelt (mehr als %1 Ebenen).")
                    .arg(MAX_TIEFE));
        break;
    case QXmlStreamReader::EndElement:
        --tiefe;
        break;
    case QXmlStreamReader::DTD:
        throw dtd_fehler();
    case QXmlStreamReader::Invalid:
        throw lesefehler();
    default:
        break;
    }
    return typ;
}

ERechnungFehler Leser::lesefehler() const {
    if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
        return ERechnungFehler(
            QStringLiteral("Die E-Rechnung ist unvollständig: die Datei endet mitten im XML "
                           "(Zeile %1).")
                .arg(xml.lineNumber()));
    return ERechnungFehler(
        QStringLiteral("Die E-Rechnung ist kein wohlgeformtes XML (Zeile %1, Spalte %2).")
            .arg(xml.lineNumber())
            .arg(xml.columnNumber()));
}

void Leser::pruefe_version() const {
    const QStringView ns = xml.namespaceUri();
    bool fremde_version = false;
    for (const Namensraum& n : namensraeume) {
        if (ns == n.uri)
            return;
        fremde_version = fremde_version || ns.startsWith(n.stamm);
    }
    if (fremde_version)
        throw ERechnungFehler(
            QStringLiteral("Die E-Rechnung hat eine unbekannte Version: der Namensraum „%1“ "
                           "wird nicht unterstützt.")
                .arg(ns));
}

} // namespace zelvo::erechnung
