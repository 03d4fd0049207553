#include "e_rechnung_xml.h"

#include <QRegularExpression>

#include <array>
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

// Where the bytes stop being UTF-8: the offset of the first byte that starts no valid
// sequence (overlong forms, surrogates and code points past U+10FFFF included); -1 for
// UTF-8 throughout.
qsizetype erstes_falsches_utf8(QByteArrayView bytes) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = b[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int laenge = 0;
        unsigned char min2 = 0x80, max2 = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            laenge = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            laenge = 3;
            if (c == 0xE0)
                min2 = 0xA0;
            if (c == 0xED)
                max2 = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            laenge = 4;
            if (c == 0xF0)
                min2 = 0x90;
            if (c == 0xF4)
                max2 = 0x8F;
        } else {
            return i;
        }
        if (i + laenge > n || b[i + 1] < min2 || b[i + 1] > max2)
            return i;
        for (int k = 2; k < laenge; ++k)
            if (b[i + k] < 0x80 || b[i + k] > 0xBF)
                return i;
        i += laenge;
    }
    return -1;
}

// The characters Windows-1252 puts at 0x80 to 0x9F, where ISO-8859-1 has control codes;
// 0 where it has none.
constexpr std::array<char16_t, 32> CP1252 = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// ISO-8859-15 differs from ISO-8859-1 in eight places.
char16_t latin9(unsigned char c) {
    switch (c) {
    case 0xA4:
        return 0x20AC;
    case 0xA6:
        return 0x0160;
    case 0xA8:
        return 0x0161;
    case 0xB4:
        return 0x017D;
    case 0xB8:
        return 0x017E;
    case 0xBC:
        return 0x0152;
    case 0xBD:
        return 0x0153;
    case 0xBE:
        return 0x0178;
    default:
        return c;
    }
}

enum class Einbyte { Latin1, Latin9, Windows1252 };

std::optional<Einbyte> einbyte_kodierung(const QString& name) {
    const QString n = name.toLower();
    if (n == u"iso-8859-1" || n == u"iso8859-1" || n == u"latin1" || n == u"latin-1" ||
        n == u"iso_8859-1" || n == u"l1")
        return Einbyte::Latin1;
    if (n == u"iso-8859-15" || n == u"iso8859-15" || n == u"latin-9" || n == u"latin9")
        return Einbyte::Latin9;
    if (n == u"windows-1252" || n == u"cp1252" || n == u"x-cp1252")
        return Einbyte::Windows1252;
    return std::nullopt;
}

qsizetype zeile_an(QByteArrayView bytes, qsizetype stelle) {
    return bytes.first(stelle).count('\n') + 1;
}

} // namespace

QByteArray als_utf8(const QByteArray& xml) {
    static constexpr std::string_view BOM = "\xEF\xBB\xBF";
    const QByteArrayView bom(BOM.data(), qsizetype(BOM.size()));
    // UTF-16 of either byte order, with or without its mark: the reader decodes it itself.
    if (xml.startsWith("\xFE\xFF") || xml.startsWith("\xFF\xFE") ||
        xml.startsWith(QByteArrayView("\0<", 2)) || xml.startsWith(QByteArrayView("<\0", 2)))
        return xml;
    const qsizetype anfang = xml.startsWith(bom) ? bom.size() : 0;
    if (anfang && xml.sliced(anfang).startsWith(bom))
        throw ERechnungFehler(QStringLiteral(
            "Die E-Rechnung beginnt mit zwei Byte-Order-Marken (BOM) statt einer: die Datei "
            "wurde doppelt als UTF-8 gespeichert. Bitte die Rechnung beim Lieferanten neu "
            "anfordern oder die zweite Marke entfernen."));

    // The declaration, if any, is the very first thing after the mark.
    static const QRegularExpression deklaration(QStringLiteral(
        "^<\\?xml[ \t\r\n][^?]*?encoding[ \t\r\n]*=[ \t\r\n]*([\"'])([A-Za-z0-9._-]+)\\1"));
    const qsizetype ende = xml.indexOf("?>", anfang);
    const QString kopf =
        ende < 0
            ? QString()
            : QString::fromLatin1(xml.sliced(anfang, std::min<qsizetype>(ende - anfang, 1024)));
    const QRegularExpressionMatch treffer = deklaration.match(kopf);
    const QString kodierung = treffer.hasMatch() ? treffer.captured(2) : QString();

    if (kodierung.isEmpty() || kodierung.compare(u"utf-8", Qt::CaseInsensitive) == 0 ||
        kodierung.compare(u"utf8", Qt::CaseInsensitive) == 0) {
        // A file that does not start like XML at all (a PDF named .xml) is not XML in the
        // wrong encoding: the reader says what it is.
        qsizetype erstes = anfang;
        while (erstes < xml.size() && QByteArrayView(" \t\r\n").contains(xml[erstes]))
            ++erstes;
        if (erstes >= xml.size() || xml[erstes] != '<')
            return xml;
        const qsizetype falsch = erstes_falsches_utf8(QByteArrayView(xml).sliced(anfang));
        if (falsch >= 0)
            throw ERechnungFehler(
                QStringLiteral("Die E-Rechnung ist nicht in UTF-8 kodiert: Zeile %1 enthält ein "
                               "Zeichen, das in UTF-8 nicht vorkommt (Byte 0x%2). Die Datei ist "
                               "wohl als ISO-8859-1 oder Windows-1252 gespeichert, ohne dass "
                               "ihre XML-Deklaration das sagt.")
                    .arg(zeile_an(xml, anfang + falsch))
                    .arg(uchar(xml[anfang + falsch]), 2, 16, QLatin1Char('0')));
        return xml;
    }
    if (kodierung.startsWith(u"utf-16", Qt::CaseInsensitive))
        return xml;
    const std::optional<Einbyte> einbyte = einbyte_kodierung(kodierung);
    if (!einbyte)
        throw ERechnungFehler(
            QStringLiteral("Die E-Rechnung ist in der Kodierung „%1“ geschrieben, die hier nicht "
                           "gelesen wird (gelesen werden UTF-8, UTF-16, ISO-8859-1, ISO-8859-15 "
                           "und Windows-1252).")
                .arg(kodierung));

    QString text;
    text.reserve(xml.size() - anfang);
    for (qsizetype i = anfang; i < xml.size(); ++i) {
        const unsigned char c = uchar(xml[i]);
        char16_t z = c;
        if (*einbyte == Einbyte::Latin9)
            z = latin9(c);
        else if (*einbyte == Einbyte::Windows1252 && c >= 0x80 && c <= 0x9F)
            z = CP1252[c - 0x80];
        if (z == 0)
            throw ERechnungFehler(
                QStringLiteral("Die E-Rechnung ist nicht in %1 kodiert, wie ihre XML-Deklaration "
                               "sagt: Zeile %2 enthält das Byte 0x%3, das dort kein Zeichen ist.")
                    .arg(kodierung)
                    .arg(zeile_an(xml, i))
                    .arg(c, 2, 16, QLatin1Char('0')));
        text += QChar(z);
    }
    // The declaration now says what the bytes are.
    text.replace(treffer.capturedStart(2), treffer.capturedLength(2), QStringLiteral("UTF-8"));
    return text.toUtf8();
}

void pruefe_vorspann_laenge(const QByteArray& xml, qsizetype vorschau) {
    if (xml.size() <= vorschau)
        return;
    QXmlStreamReader leser(xml.left(vorschau));
    while (!leser.atEnd()) {
        switch (leser.readNext()) {
        case QXmlStreamReader::StartElement:
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::Invalid:
            // Not only prologue, or no XML at all: the reading will say what it is.
            if (leser.tokenType() != QXmlStreamReader::Invalid ||
                leser.error() != QXmlStreamReader::PrematureEndOfDocumentError)
                return;
            break;
        default:
            break;
        }
    }
    throw ERechnungFehler(
        QStringLiteral("Vor dem Wurzelelement der E-Rechnung stehen mehr als %1 KiB an "
                       "Kommentaren oder Verarbeitungsanweisungen; so beginnt keine Rechnung, "
                       "die Datei wird nicht gelesen.")
            .arg(vorschau / 1024));
}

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
