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

namespace {

QDate datum_aus(const QRegularExpressionMatch& m) {
    if (!m.captured(QStringLiteral("jahr4")).isEmpty())
        return QDate(m.captured(QStringLiteral("jahr4")).toInt(),
                     m.captured(QStringLiteral("monat4")).toInt(),
                     m.captured(QStringLiteral("tag4")).toInt());
    int jahr = m.captured(QStringLiteral("jahr")).toInt();
    if (m.captured(QStringLiteral("jahr")).size() == 2)
        jahr += 2000;
    return QDate(jahr, m.captured(QStringLiteral("monat")).toInt(),
                 m.captured(QStringLiteral("tag")).toInt());
}

} // namespace

QDate belegdatum_aus_text(const QString& text) {
    static const QString DATUM = QStringLiteral(
        R"((?:(?<tag>\d{1,2})\.\s?(?<monat>\d{1,2})\.\s?(?<jahr>\d{4}|\d{2})(?!\d)|)"
        R"((?<jahr4>\d{4})-(?<monat4>\d{2})-(?<tag4>\d{2})))");
    static const QRegularExpression BENANNT(
        QStringLiteral(R"((?:(?:rechnungs|beleg|liefer)?datum|date\b|vom\b))") +
            QStringLiteral(R"([^\d\n]{0,20}?(?<!\d))") + DATUM,
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression IRGENDEIN(QStringLiteral(R"((?<![\d.]))") + DATUM);
    // A named date first: "Rechnungsdatum" before a "Lieferdatum" that may come earlier.
    QDate liefer;
    for (auto it = BENANNT.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QDate d = datum_aus(m);
        if (!d.isValid())
            continue;
        if (m.captured(0).startsWith(QStringLiteral("liefer"), Qt::CaseInsensitive)) {
            if (!liefer.isValid())
                liefer = d;
            continue;
        }
        return d;
    }
    if (liefer.isValid())
        return liefer;
    const QStringList zeilen =
        text.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < zeilen.size() && i < KOPFZEILEN * 2; ++i)
        if (const QRegularExpressionMatch m = IRGENDEIN.match(zeilen[i]); m.hasMatch())
            if (const QDate d = datum_aus(m); d.isValid())
                return d;
    return {};
}

QString waehrung_aus_text(const QString& text) {
    struct Zeichen {
        QRegularExpression muster;
        QString code;
    };
    // Symbols and the Swiss "Fr." count only beside an amount: "Fr. Müller" is a contact.
    static const Zeichen ZEICHEN[] = {
        {QRegularExpression(QStringLiteral(R"((?<!\w)(?:EUR|Euro)(?!\w)|€)"),
                            QRegularExpression::CaseInsensitiveOption),
         QString()},
        {QRegularExpression(
             QStringLiteral(R"((?<!\w)(?:CHF|SFr\.?)(?!\w)|Fr\.\s?\d|\d\s?Fr\.)")),
         QStringLiteral("CHF")},
        {QRegularExpression(QStringLiteral(R"((?<!\w)(?:USD|US\$)(?!\w)|\$\s?\d|\d\s?\$)")),
         QStringLiteral("USD")},
        {QRegularExpression(QStringLiteral(R"((?<!\w)GBP(?!\w)|£)")), QStringLiteral("GBP")},
    };
    // The mark the amounts carry most, and more than once: a stray sign of a misreading
    // does not make a German invoice foreign.
    qsizetype meiste = 1;
    QString code;
    for (const Zeichen& z : ZEICHEN) {
        qsizetype n = 0;
        for (auto it = z.muster.globalMatch(text); it.hasNext(); it.next())
            ++n;
        if (n > meiste || (n == meiste && z.code.isEmpty())) {
            meiste = n;
            code = z.code;
        }
    }
    return code;
}

QStringList lieferantenkennungen(const QString& text) {
    // A German VAT number; the IBAN of any country, its groups of four as printed.
    static const QRegularExpression UST(QStringLiteral(R"((?<![A-Z0-9])DE\s?(\d{3})\s?(\d{3})\s?(\d{3})(?!\d))"));
    static const QRegularExpression IBAN(
        QStringLiteral(R"((?<![A-Z0-9])([A-Z]{2}\d{2}(?:\s?[A-Z0-9]{4}){3,7}(?:\s?[A-Z0-9]{1,4})?)(?![A-Z0-9]))"));
    QStringList kennungen;
    const auto nimm = [&](QString k) {
        k.remove(u' ');
        if (!kennungen.contains(k))
            kennungen << k;
    };
    for (auto it = UST.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        nimm(QStringLiteral("DE") + m.captured(1) + m.captured(2) + m.captured(3));
    }
    for (auto it = IBAN.globalMatch(text); it.hasNext();) {
        QString iban = it.next().captured(1);
        iban.remove(u' ');
        // A VAT number is no IBAN; an IBAN is at least 15 and at most 34 characters.
        if (iban.size() >= 15 && iban.size() <= 34)
            nimm(iban);
    }
    return kennungen;
}

} // namespace zelvo
