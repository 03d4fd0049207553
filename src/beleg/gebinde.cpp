/*
 * Works out from an article's name how much a package holds, and converts units and contents into
 * a target unit. gebinde_aus_name() tries four patterns in a fixed order, and the first with a
 * usable hit decides. Its result can go to gebindefaktor(), which, like umrechnungsfaktor() for a
 * bare unit, leaves the arithmetic to rechne_um() and lets only finite values above zero through.
 * gebindetext() puts such a factor into words.
 */
#include "gebinde.h"

#include "rezeptur.h"
#include "text.h"
#include "zahlen.h"

#include <QRegularExpression>
#include <cmath>

namespace zelvo {

namespace {

// The sizes an article's name gives its contents in; a piece count is read apart.
constexpr auto GROESSE = R"((\d+(?:[.,]\d+)?)\s*(kg|g|l|ml|cl)(?![\p{L}\d]))";

std::optional<double> zahl(const QString& text) {
    return lies_tabellenzahl(text);
}

// cl is in no table of the kitchen: a tenth of a decilitre, a hundredth of a litre.
std::optional<Gebindeinhalt> groesse(double anzahl, const QString& zahltext, QString einheit,
                                     const QString& gelesen) {
    std::optional<double> wert = zahl(zahltext);
    // Written as !(x > 0) so that NaN is refused along with zero and negative values.
    if (!wert || !(*wert > 0) || !(anzahl > 0))
        return std::nullopt;
    einheit = einheit.toLower();
    // "6 x 75 cl" becomes 0.75 l here and 4.5 l in the result.
    if (einheit == u"cl") {
        *wert /= 100;
        einheit = QStringLiteral("l");
    }
    return Gebindeinhalt{anzahl * *wert, einheit, gelesen};
}

} // namespace

std::optional<Gebindeinhalt> gebinde_aus_name(const QString& name) {
    // "10 × 1 kg", "12x1l", "6 x 0,5 l", "4*2,5kg"
    static const QRegularExpression produkt(
        QStringLiteral(R"((?<![\d.,])(\d{1,4})\s*[x×*]\s*)") + QLatin1String(GROESSE),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    // Drinks wholesale: "20/0500" is twenty of 0.500 l, "24/0330" of 0.33 l. A size grade
    // such as "16/20" has two digits after the stroke.
    static const QRegularExpression getraenk(QStringLiteral(R"((?<![\d.,/])(\d{1,3})/([01]\d{3})(?![\d.,/]))"));
    // The lookbehind keeps a match from starting inside a number or after a stroke or times sign:
    // "10/20g" yields nothing, as 20 follows a stroke and 0 a digit.
    static const QRegularExpression einzeln(
        QStringLiteral(R"((?<![\d.,/x×*]))") + QLatin1String(GROESSE),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    // "st" counts only with its dot, "stk" with or without.
    static const QRegularExpression stueck(
        QStringLiteral(R"((?<![\d.,])(\d{1,5})\s*(?:stück|stueck|stk\.?|st\.)(?![\p{L}]))"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);

    std::optional<Gebindeinhalt> letzter;
    // The last usable hit wins, here and in the loops below: "2x1kg 4 x 500 g" gives 2000 g.
    for (auto it = produkt.globalMatch(name); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (auto g = groesse(m.captured(1).toDouble(), m.captured(2), m.captured(3), m.captured(0)))
            letzter = g;
    }
    if (letzter)
        return letzter;
    // The four digits are millilitres, at most 1999, so "20/0500" gives 20 * 0.5 = 10 l.
    for (auto it = getraenk.globalMatch(name); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const double anzahl = m.captured(1).toDouble();
        const double liter = m.captured(2).toDouble() / 1000;
        if (anzahl > 0 && liter > 0)
            letzter = Gebindeinhalt{anzahl * liter, QStringLiteral("l"), m.captured(0)};
    }
    if (letzter)
        return letzter;
    for (auto it = einzeln.globalMatch(name); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (auto g = groesse(1, m.captured(1), m.captured(2), m.captured(0)))
            letzter = g;
    }
    if (letzter)
        return letzter;
    // Reached only when no size was found, so a weight or volume goes before a piece count.
    for (auto it = stueck.globalMatch(name); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const double anzahl = m.captured(1).toDouble();
        if (anzahl > 0)
            letzter = Gebindeinhalt{anzahl, QStringLiteral("Stück"), m.captured(0)};
    }
    return letzter;
}

std::optional<double> umrechnungsfaktor(const QString& einheit, const QString& zieleinheit,
                                        double stueckgewicht) {
    const Umrechnung u = rechne_um(1, einheit, zieleinheit, stueckgewicht);
    // Infinity would pass the test for above zero, hence the separate isfinite().
    if (!u.menge || !(*u.menge > 0) || !std::isfinite(*u.menge))
        return std::nullopt;
    return u.menge;
}

std::optional<double> gebindefaktor(const Gebindeinhalt& inhalt, const QString& zieleinheit,
                                    double stueckgewicht) {
    // Converts the whole contents, so the factor is for one package, not for one unit of it.
    const Umrechnung u = rechne_um(inhalt.menge, inhalt.einheit, zieleinheit, stueckgewicht);
    if (!u.menge || !(*u.menge > 0) || !std::isfinite(*u.menge))
        return std::nullopt;
    return u.menge;
}

QString gebindetext(const QString& einheit, std::optional<double> faktor,
                    const QString& zieleinheit) {
    // With a blank unit and no factor the text reads "1 Gebinde = ? kg" for the target kg.
    const QString von = ist_leer(einheit) ? QStringLiteral("Gebinde") : getrimmt(einheit);
    // One arg() call takes all three texts, since chained calls would also replace a "%2" inside
    // the unit's own text.
    return QStringLiteral("1 %1 = %2 %3")
        .arg(von, faktor ? kurztext_ohne_exponent(*faktor, u',') : QStringLiteral("?"),
             zieleinheit);
}

} // namespace zelvo
