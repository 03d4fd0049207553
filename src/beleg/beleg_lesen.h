#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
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
};

// What reading one document gave.
struct Belegergebnis {
    QList<Belegposition> positionen;
    // The document's name for the price history: its file name; empty for pasted text.
    QString dokument;
    // The supplier the document names, where it names one.
    QString lieferant;
};

// The positions of an invoice text, as the parser finds them.
Belegergebnis aus_text(const QString& text, Quelle quelle = Quelle::Eingefuegt);

// Reads an invoice file: a picture or PDF through text recognition. Blocks; meant for a
// worker thread. Throws OcrFehler (or another std::exception) with the user's message.
Belegergebnis lies_beleg(const QString& pfad);

} // namespace zelvo

Q_DECLARE_METATYPE(zelvo::Belegergebnis)
