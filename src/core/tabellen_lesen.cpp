/*
 * Parses CSV bytes into a header and rows. lies_csv decodes the whole input first, then walks it
 * once, character by character, with in_anfuehrung telling whether separators count as text.
 * Finished rows collect in one list, whose first entry becomes the column names; spalte then turns
 * a name into an index into each row's fields.
 */
#include "tabellen_lesen.h"

#include "text.h"

#include <QStringDecoder>

namespace zelvo {

// Where two columns share a name, the first one wins.
std::optional<int> Tabelle::spalte(const QString& name) const {
    for (int i = 0; i < spalten.size(); ++i)
        if (getrimmt_ansicht(spalten[i]).compare(getrimmt_ansicht(name), Qt::CaseInsensitive) == 0)
            return i;
    return std::nullopt;
}

std::optional<Tabelle> lies_csv(const QByteArray& inhalt, QString& fehler) {
    // Stateless makes a character cut off at the end of the input an error instead of waiting for
    // more bytes.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(inhalt);
    if (utf8.hasError()) {
        fehler = QStringLiteral("Die Datei ist nicht in UTF-8 gespeichert. Bitte in der "
                                "Tabellenkalkulation als „CSV UTF-8“ speichern.");
        return std::nullopt;
    }
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    QList<Tabelle::Zeile> zeilen;
    Tabelle::Zeile zeile;
    QString feld;
    bool in_anfuehrung = false;
    bool feld_begonnen = false; // whether the row has any field yet
    int nummer = 1;
    zeile.nummer = 1;
    int anfuehrung_ab = 0;
    const auto zeile_fertig = [&] {
        zeile.felder << feld;
        feld.clear();
        bool leer = true;
        for (const QString& f : zeile.felder)
            if (!getrimmt_ansicht(f).isEmpty())
                leer = false;
        if (!leer)
            zeilen << zeile;
        // This also clears the number, so the caller sets it for the next row.
        zeile = {};
        feld_begonnen = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (in_anfuehrung) {
            if (c == u'"') {
                if (i + 1 < text.size() && text.at(i + 1) == u'"') {
                    feld += u'"';
                    ++i;
                } else {
                    in_anfuehrung = false;
                }
            } else {
                if (c == u'\n')
                    ++nummer;
                feld += c;
            }
            continue;
        }
        if (c == u'"' && getrimmt_ansicht(feld).isEmpty()) {
            // A quote opens a field only at its start; spaces before it go.
            feld.clear();
            in_anfuehrung = true;
            anfuehrung_ab = nummer;
            feld_begonnen = true;
        } else if (c == u';') {
            zeile.felder << feld;
            feld.clear();
            feld_begonnen = true;
        } else if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
            // A CR without an LF after it stays in the field as text.
            continue; // the LF ends the row
        } else if (c == u'\n') {
            zeile_fertig();
            zeile.nummer = ++nummer;
        } else {
            feld += c;
            feld_begonnen = true;
        }
    }
    if (in_anfuehrung) {
        fehler = QStringLiteral("Zeile %1: Ein Anführungszeichen wird nicht geschlossen.")
                     .arg(anfuehrung_ab);
        return std::nullopt;
    }
    if (feld_begonnen || !feld.isEmpty())
        zeile_fertig();
    // Blank rows are already gone, so the header is the first row with text.
    if (zeilen.isEmpty()) {
        fehler = QStringLiteral("Die Datei ist leer: Die erste Zeile muss die Spalten nennen.");
        return std::nullopt;
    }
    Tabelle tabelle;
    for (const QString& name : zeilen.front().felder)
        tabelle.spalten << getrimmt(name);
    zeilen.removeFirst();
    // Padding lets an index from spalte be used on short rows; surplus fields of longer rows stay.
    for (Tabelle::Zeile& z : zeilen)
        while (z.felder.size() < tabelle.spalten.size())
            z.felder << QString();
    tabelle.zeilen = std::move(zeilen);
    return tabelle;
}

} // namespace zelvo
