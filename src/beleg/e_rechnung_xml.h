#pragma once

// The guard every e-invoice is read through: a DOCTYPE is refused before the XML reader
// sees it, nesting is limited, and an element of another version of a namespace read here
// stops the reading.

#include "e_rechnung.h"

#include <QBuffer>
#include <QByteArray>
#include <QStringView>
#include <QXmlStreamReader>

#include <optional>
#include <span>

namespace zelvo::erechnung {

// A namespace read here, with the stem that its other versions share: an element of another
// version must stop the reading, as its prices would otherwise silently go missing, while
// an element of a foreign vocabulary (extensions, signatures) is simply passed over.
struct Namensraum {
    QStringView stamm;
    QStringView uri;
};

// Throws ERechnungFehler when a DOCTYPE stands before the root element.
void pruefe_vorspann(const QByteArray& xml);

// The file's bytes as the reader takes them: UTF-8 (a byte order mark kept) or UTF-16 as
// they are, ISO-8859-1, ISO-8859-15 and Windows-1252 where the XML declaration names them,
// turned into UTF-8 with the declaration's name changed to match. Throws ERechnungFehler
// that says what is wrong with the encoding: bytes that are no UTF-8 where the declaration
// names no other encoding (a file saved as Latin-1 without saying so), a second byte order
// mark, an encoding not read here.
QByteArray als_utf8(const QByteArray& xml);

// How much of a file's start is enough for the XML declaration, comments and the root's
// start tag.
inline constexpr qsizetype VORSPANN_GRENZE = 64 * 1024;

// Throws ERechnungFehler when nothing but the prologue (declaration, comments, processing
// instructions) stands in the first `vorschau` bytes: so large a prologue is no invoice's.
void pruefe_vorspann_laenge(const QByteArray& xml, qsizetype vorschau = VORSPANN_GRENZE);

// QXmlStreamReader over a buffer, which it then reads in small blocks instead of decoding
// the whole file into one string first. Every step goes through weiter(), which turns
// reader errors, a DTD and too deep nesting into ERechnungFehler.
class Leser final {
public:
    explicit Leser(const QByteArray& daten) {
        puffer.setData(daten);
        puffer.open(QIODevice::ReadOnly);
        xml.setDevice(&puffer);
    }

    void zur_wurzel() {
        while (weiter() != QXmlStreamReader::StartElement) {
        }
    }

    // Reads to the end of the document, so that a file cut off or with more after the
    // root is an error even when everything needed has been read.
    void bis_zum_ende() {
        while (weiter() != QXmlStreamReader::EndDocument) {
        }
    }

    void setze_namensraeume(std::span<const Namensraum> n) { namensraeume = n; }

    // Moves to the next child element of the current one; false at the current one's end.
    bool naechstes_kind() {
        for (;;) {
            switch (weiter()) {
            case QXmlStreamReader::StartElement:
                pruefe_version();
                return true;
            case QXmlStreamReader::EndElement:
            case QXmlStreamReader::EndDocument:
                return false;
            default:
                break;
            }
        }
    }

    bool ist(QStringView ns, QStringView name) const {
        return xml.name() == name && xml.namespaceUri() == ns;
    }

    QString attribut(QLatin1StringView name) const {
        return xml.attributes().value(name).trimmed().toString();
    }

    // The text of the current element up to its end; child elements are passed over.
    QString text() {
        QString ergebnis;
        for (;;) {
            switch (weiter()) {
            case QXmlStreamReader::Characters:
                ergebnis += xml.text();
                break;
            case QXmlStreamReader::StartElement:
                ueberspringen();
                break;
            case QXmlStreamReader::EndElement:
                return ergebnis;
            default:
                break;
            }
        }
    }

    // The first occurrence counts; a repeated element is passed over.
    void nimm(std::optional<QString>& ziel) {
        if (ziel)
            ueberspringen();
        else
            ziel = text();
    }

    void ueberspringen() {
        int offen = 1;
        while (offen > 0) {
            const auto typ = weiter();
            if (typ == QXmlStreamReader::StartElement)
                ++offen;
            else if (typ == QXmlStreamReader::EndElement)
                --offen;
        }
    }

    QStringView namensraum() const { return xml.namespaceUri(); }
    QStringView name() const { return xml.name(); }
    QStringView qualifizierter_name() const { return xml.qualifiedName(); }

private:
    QXmlStreamReader::TokenType weiter();
    ERechnungFehler lesefehler() const;
    void pruefe_version() const;

    QBuffer puffer;
    QXmlStreamReader xml;
    int tiefe = 0;
    std::span<const Namensraum> namensraeume;
};

} // namespace zelvo::erechnung
