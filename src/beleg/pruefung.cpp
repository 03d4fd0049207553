/*
 * Judges a read position by its unit price, first on its own and then against the chosen
 * ingredient, and builds the keys under which positions are remembered. The check gathers its
 * notes in one list, so several can apply at once. Both kinds of key pass through the same
 * normalising, and a shared prefix marks those made from article numbers.
 */
#include "pruefung.h"

#include "einheiten.h"
#include "text.h"
#include "zahlen.h"

#include <cmath>

namespace zelvo {

namespace {

// The bounds are exclusive and scale with the target: for 1000 they are about 667 and 1500.
bool nahe(double faktor, double ziel) {
    return faktor > ziel / AUFFAELLIGER_FAKTOR && faktor < ziel * AUFFAELLIGER_FAKTOR;
}

} // namespace

QStringList pruefe_position(const std::optional<QString>& einheit, double einzelpreis,
                            const std::optional<Zutat>& zutat) {
    QStringList hinweise;
    // Negated rather than written as <= 0, so that a NaN price is noted here too.
    if (!(einzelpreis > 0))
        hinweise << (einzelpreis < 0 ? QStringLiteral("Preis negativ") : QStringLiteral("Preis 0"));
    else if (einzelpreis > HOECHSTER_EINZELPREIS)
        hinweise << QStringLiteral("Preis über %1").arg(euro(HOECHSTER_EINZELPREIS));
    // Shown to the cent it would read as nothing; as a price it is a misreading or a price
    // per gram taken for one per kilogram.
    else if (einzelpreis < 0.01)
        hinweise << QStringLiteral("Preis unter 1 Cent");
    if (!zutat)
        return hinweise;

    // A differing unit doesn't end the check: the price is still compared below.
    if (einheit && !ist_leer(*einheit) && !gleiche_einheit(*einheit, zutat->einheit))
        hinweise << QStringLiteral("Einheit %1, Zutat in %2").arg(*einheit, zutat->einheit);

    const double bisher = zutat->preis_pro_einheit;
    // Both prices must be positive, which also keeps the division from a zero current price.
    if (einzelpreis > 0 && bisher > 0) {
        const double faktor = einzelpreis / bisher;
        // The limits are symmetric as ratios, not as percentages: a rise must exceed 50 %, a fall
        // about 33 %. From 2.00 to 3.20 is a factor of 1.6, noted as +60.
        if (faktor > AUFFAELLIGER_FAKTOR || faktor < 1 / AUFFAELLIGER_FAKTOR) {
            const double prozent = std::round((faktor - 1) * 100);
            QString hinweis = QStringLiteral("%1%2 % gegenüber %3")
                                  .arg(prozent > 0 ? QStringLiteral("+") : QString())
                                  .arg(QString::fromStdString(dezimaltext(prozent, 0)))
                                  .arg(euro(bisher));
            const QString klein = tausendstel_einheit(zutat->einheit);
            if (!klein.isEmpty() && nahe(faktor, 1000))
                hinweis += QStringLiteral(" – Preis je %1 statt je %2?").arg(klein, zutat->einheit);
            else if (!klein.isEmpty() && nahe(faktor, 0.001))
                hinweis += QStringLiteral(" – Preis je %1 statt je %2?").arg(zutat->einheit, klein);
            hinweise << hinweis;
        }
    }
    return hinweise;
}

QString zuordnungsname(const QString& name) {
    QString aus;
    aus.reserve(name.size());
    bool leer_davor = false;
    for (const QChar c : getrimmt(name)) {
        if (ist_leerraum(c.unicode())) {
            leer_davor = true;
            continue;
        }
        // A space is written only once another character follows, so a run gives one and a name of
        // nothing but white space comes out empty.
        if (leer_davor)
            aus.append(u' ');
        leer_davor = false;
        aus.append(c);
    }
    return aus.toCaseFolded();
}

namespace {
const QString NUMMER_VORSATZ = QStringLiteral("nr:");
} // namespace

QString zuordnungsschluessel(const QString& artikelnummer, const QString& name) {
    const QString nummer = zuordnungsname(artikelnummer);
    // A number that is blank after normalising counts as none, so the name becomes the key.
    if (nummer.isEmpty())
        return zuordnungsname(name);
    return NUMMER_VORSATZ + nummer;
}

bool ist_nummernschluessel(const QString& schluessel) {
    return schluessel.startsWith(NUMMER_VORSATZ);
}

} // namespace zelvo
