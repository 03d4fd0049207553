#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <optional>

namespace zelvo {

// Where the positions of a document were read from.
enum class Quelle {
    Eingefuegt,    // text the user pasted
    Texterkennung, // recognised on a picture of the page
    Textlage,      // taken from the text a PDF carries
    ERechnung,     // an electronic invoice's line items
};

// One position as a document yields it, ready to be shown, matched and taken over.
struct Belegposition {
    QString rohtext;
    QString name;
    std::optional<QString> einheit;
    std::optional<double> menge;
    // Per one unit of `einheit`; exact where the document states it, otherwise as the
    // parser derives it from price and quantity.
    double einzelpreis = 0;
    Quelle quelle = Quelle::Eingefuegt;
    // The supplier's number of the article, where the document prints one.
    QString artikelnummer;
    // The unit price printed times the quantity is not the amount printed.
    bool unstimmig = false;
    // The currency of its price where the document names one for it ("CHF"); else the
    // document's.
    QString waehrung;
    // What the reader saw that makes it no purchase at its price ("kostenlos", "Rücknahme").
    QStringList hinweise;
};

// The head of an e-invoice, for telling the user what was read.
struct ERechnungskopf {
    QString nummer;
    QDate datum; // invalid when the invoice gives none
    bool gutschrift = false;
};

// What reading one document gave.
struct Belegergebnis {
    QList<Belegposition> positionen;
    // The document's name for the price history: its file name, or an e-invoice's number;
    // empty for pasted text.
    QString dokument;
    // The supplier the document names, where it names one.
    QString lieferant;
    // The document's date, invalid where none was read.
    QDate datum;
    // The supplier's VAT number and IBAN as the document prints them (see
    // lieferantenkennungen), by which a supplier is known again.
    QStringList lieferantenkennungen;
    // The currency its amounts are in (ISO 4217: "EUR", "CHF"); empty where it names none,
    // which a German kitchen's invoice means as euros.
    QString waehrung;
    // Set when the positions are an e-invoice's line items.
    std::optional<ERechnungskopf> e_rechnung;
    // German notes on what was left out or fell back, for the status line.
    QStringList hinweise;

    bool aus_texterkennung() const;
    bool aus_textlage() const;
};

// The positions of an invoice text, as the parser finds them.
Belegergebnis aus_text(const QString& text, Quelle quelle = Quelle::Eingefuegt);

// Reads an invoice file: an e-invoice (XML, or a PDF carrying one) from its line items, a
// picture or PDF through text recognition. Blocks; meant for a worker thread. Throws
// OcrFehler (or another std::exception) with the user's message.
Belegergebnis lies_beleg(const QString& pfad);

// A reading result as text and back, for handing it from a reading process to the window:
// every field survives, and a double comes back as the very same double.
QByteArray als_json(const Belegergebnis& ergebnis);
// Throws std::runtime_error when the text is no such result, and OcrFehler with its
// message when the text is a failure (fehler_als_json).
Belegergebnis aus_json(const QByteArray& json);
// A failure of the reading as the same kind of text: the user's German message as data, so
// that whatever else the reading process writes (the libraries' warnings on its standard
// error) never becomes the message.
QByteArray fehler_als_json(const QString& meldung);

// Whether a path names an XML file by its extension.
bool ist_xml_pfad(const QString& pfad);

} // namespace zelvo

Q_DECLARE_METATYPE(zelvo::Belegergebnis)
