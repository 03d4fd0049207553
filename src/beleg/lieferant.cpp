#include "lieferant.h"

#include "beleg_parser.h"

#include <QRegularExpression>

namespace zelvo {

namespace {

// Lines of the letterhead looked at: the address block and the title come after it.
constexpr int KOPFZEILEN = 12;

QString vergleichbar(const QString& name) {
    return name.simplified().toCaseFolded();
}

bool hat_ziffer(const QString& text) {
    for (const QChar c : text)
        if (c.isDigit())
            return true;
    return false;
}

// A compared name without its legal form: "müller & co. kg" is "müller".
QString ohne_rechtsform(const QString& vergleichbar) {
    static const QRegularExpression FORM(QStringLiteral(
        R"((?:\s*(?:&\s*co\.?|gmbh|mbh|kgaa|kg|ag|ohg|gbr|ug|se|e\.\s?k\.|e\.\s?kfm\.|e\.\s?v\.))+\s*$)"));
    QString name = vergleichbar;
    name.remove(FORM);
    return name.trimmed();
}

int buchstaben(const QString& text) {
    int n = 0;
    for (const QChar c : text)
        n += c.isLetter() ? 1 : 0;
    return n;
}

} // namespace

QString lieferant_aus_kopf(const QString& text, bool briefkopf) {
    static const QRegularExpression RECHTSFORM(QStringLiteral(
        R"((?<!\w)(GmbH|mbH|KGaA|KG|AG|OHG|GbR|UG|SE|e\.\s?K\.|e\.\s?Kfm\.|e\.\s?V\.)(?!\w))"));
    // Where a letterhead line goes on with the address or the contact.
    static const QRegularExpression TRENNER(QStringLiteral(R"(\s+[·•|–—]\s+|\s{3,}|,\s+|\t)"));
    const QStringList zeilen =
        text.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
    int gelesen = 0;
    QString erste;
    for (const QString& roh : zeilen) {
        const QString zeile = roh.trimmed();
        if (zeile.isEmpty())
            continue;
        if (++gelesen > KOPFZEILEN)
            break;
        for (const QString& teil : zeile.split(TRENNER, Qt::SkipEmptyParts)) {
            const QRegularExpressionMatch form = RECHTSFORM.match(teil);
            if (!form.hasMatch())
                continue;
            // "Müller & Söhne GmbH & Co. KG": the name runs to its last legal form.
            qsizetype ende = form.capturedEnd();
            for (auto weitere = RECHTSFORM.globalMatch(teil, ende); weitere.hasNext();)
                ende = weitere.next().capturedEnd();
            const QString name = teil.left(ende).trimmed();
            if (buchstaben(name) > form.capturedLength() + 1)
                return name;
        }
        if (gelesen == 1)
            erste = zeile;
    }
    if (briefkopf && !erste.isEmpty() && !hat_ziffer(erste) && buchstaben(erste) >= 3 &&
        erste.size() <= 60 && !ist_summenzeile(erste.toLower()))
        return erste.simplified();
    return {};
}

QString bekannter_lieferant(const QString& gelesen, const QStringList& bekannte) {
    const QString g = vergleichbar(gelesen);
    if (g.isEmpty())
        return gelesen;
    const QString g_ohne = ohne_rechtsform(g);
    QString bester;
    for (const QString& bekannt : bekannte) {
        const QString b = vergleichbar(bekannt);
        if (b == g)
            return bekannt;
        // "Frischdienst Nord" is "Frischdienst Nord GmbH"; "Großmarkt" is not "Großmarkt Süd".
        if (bester.isEmpty() && !b.isEmpty() && ohne_rechtsform(b) == g_ohne)
            bester = bekannt;
    }
    return bester.isEmpty() ? gelesen : bester;
}

} // namespace zelvo
