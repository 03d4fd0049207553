/*
 * Turns sets of allergens and additives, kept as bits of a quint16, into text and back. The
 * writing functions walk the tables of the header, so their output follows the tables whatever
 * order was typed. The reading functions cut the text with teile and refuse all of it at the first
 * piece they do not know. A set with only bits the tables name survives being written and read
 * again.
 */
#include "kennzeichnung.h"

#include <QRegularExpression>
#include <QStringList>
#include <iterator>

namespace zelvo {

namespace {

QStringList teile(QStringView text) {
    // Most ingredients have none: no pattern to run for them.
    if (text.isEmpty())
        return {};
    static const QRegularExpression trenner(QStringLiteral("[,\\s]+"));
    // Skipping empty parts lets a leading or trailing comma pass and gives the readers no empty
    // piece.
    return text.toString().split(trenner, Qt::SkipEmptyParts);
}

} // namespace

QString allergene_text(quint16 allergene) {
    QStringList teile;
    for (std::size_t i = 0; i < std::size(ALLERGENE); ++i)
        if (allergene & (1u << i))
            teile << QString(QChar(ALLERGENE[i].buchstabe));
    return teile.join(QStringLiteral(", "));
}

QString zusatzstoffe_text(quint16 zusatzstoffe) {
    QStringList teile;
    for (const Zusatzstoff& z : ZUSATZSTOFFE)
        if (zusatzstoffe & (1u << (z.nummer - 1)))
            teile << QString::number(z.nummer);
    return teile.join(QStringLiteral(", "));
}

QString kennzeichen_text(const Kennzeichen& kennzeichen) {
    QStringList teile;
    if (kennzeichen.allergene)
        teile << allergene_text(kennzeichen.allergene);
    if (kennzeichen.zusatzstoffe)
        teile << zusatzstoffe_text(kennzeichen.zusatzstoffe);
    return teile.join(QStringLiteral(" · "));
}

QString kennzeichen_namen(const Kennzeichen& kennzeichen) {
    QStringList zeilen;
    for (std::size_t i = 0; i < std::size(ALLERGENE); ++i)
        if (kennzeichen.allergene & (1u << i))
            zeilen << QString(QChar(ALLERGENE[i].buchstabe)) + QLatin1Char(' ') +
                          ALLERGENE[i].name.toString();
    for (const Zusatzstoff& z : ZUSATZSTOFFE)
        if (kennzeichen.zusatzstoffe & (1u << (z.nummer - 1)))
            zeilen << QString::number(z.nummer) + QLatin1Char(' ') + z.name.toString();
    return zeilen.join(QLatin1Char('\n'));
}

std::optional<quint16> lies_allergene(QStringView text) {
    quint16 menge = 0;
    for (const QString& teil : teile(text)) {
        // Letters need a separator: "AC" is one piece of two characters and is refused.
        if (teil.size() != 1)
            return std::nullopt;
        const char16_t buchstabe = teil.at(0).toUpper().unicode();
        bool bekannt = false;
        for (std::size_t i = 0; i < std::size(ALLERGENE); ++i)
            if (ALLERGENE[i].buchstabe == buchstabe) {
                // "a,c g" sets bits 0, 2 and 6, which makes 69; a repeated letter sets its bit
                // again.
                menge |= static_cast<quint16>(1u << i);
                bekannt = true;
            }
        if (!bekannt)
            return std::nullopt;
    }
    return menge;
}

std::optional<quint16> lies_zusatzstoffe(QStringView text) {
    quint16 menge = 0;
    for (const QString& teil : teile(text)) {
        bool zahl = false;
        const int nummer = teil.toInt(&zahl);
        // toInt takes "+5" as 5, so signs are refused here. The range test keeps the shift inside
        // the table: "1, 5" gives 1 | 16 = 17.
        if (!zahl || nummer < 1 || nummer > static_cast<int>(std::size(ZUSATZSTOFFE)) ||
            teil.front() == QLatin1Char('+') || teil.front() == QLatin1Char('-'))
            return std::nullopt;
        menge |= static_cast<quint16>(1u << (nummer - 1));
    }
    return menge;
}

} // namespace zelvo
