#include "e_rechnung_positionen.h"

#include "einheiten.h"
#include "zahlen.h"

#include <algorithm>
#include <iterator>

namespace zelvo::erechnung {

namespace {

// A unit as a line item gives it: the table's, or a code the table does not know, which
// stands for itself; no code at all leaves the unit empty.
struct Einheitsangabe {
    QStringView code;
    QStringView name;    // the unit of the position
    QStringView zeichen; // the invoice's own unit, as the tooltip shows it
    double teiler = 1;
    double vielfaches = 1;
};

Einheitsangabe einheit_von(QStringView code) {
    if (const Einheit* e = einheit_aus_code(code))
        return {e->schreibweise, e->grundeinheit, e->zeichen, e->teiler, e->vielfaches};
    return {code, code, code};
}

// A value from the file as a note quotes it: short, as the file may hold anything there.
QString zitat(const QString& wert) {
    constexpr qsizetype MAX_ZEICHEN = 40;
    const QString t = wert.simplified();
    return t.size() <= MAX_ZEICHEN ? t : t.left(MAX_ZEICHEN) + u'…';
}

// "Mehl – 500 g à 2,50 € je 100 g (= 0,5 kg à 25,00 € je kg)"; the bracketed tail
// only when the invoice's own figures differ from the position's.
QString rohtext(const ERechnungsposition& p, double menge, const Einheitsangabe& e_menge,
                double preis, double basis, const Einheitsangabe& e_basis) {
    const auto mit_einheit = [](QString zahl, QStringView einheit) {
        if (!einheit.isEmpty())
            zahl.append(u' ').append(einheit);
        return zahl;
    };
    const bool eigene_basis = basis != 1 || e_basis.code != e_menge.code;
    QString t = p.name;
    t.append(u" – ").append(mit_einheit(zahltext(menge, 0, 6), e_menge.zeichen));
    t.append(u" à ").append(zahltext(preis, 2, 6)).append(u" €");
    if (eigene_basis)
        t.append(u" je ").append(mit_einheit(zahltext(basis, 0, 6), e_basis.zeichen));
    if (eigene_basis || e_menge.zeichen != e_menge.name) {
        t.append(u" (= ").append(mit_einheit(zahltext(*p.menge, 0, 6), p.einheit));
        t.append(u" à ").append(zahltext(p.einzelpreis, 2, 6)).append(u" €");
        if (!p.einheit.isEmpty())
            t.append(u" je ").append(p.einheit);
        t.append(u')');
    }
    return t;
}

std::optional<ERechnungsposition> bewerte(const Rohzeile& z, QString& grund) {
    if (!z.preis) {
        grund = QStringLiteral("kein Preis");
        return std::nullopt;
    }
    const auto preis = lies_zahl(*z.preis, XML_DEZIMALZAHL);
    if (!preis) {
        grund = QStringLiteral("Preis „%1“ ist keine Zahl").arg(zitat(*z.preis));
        return std::nullopt;
    }
    if (!z.menge) {
        grund = QStringLiteral("keine Menge");
        return std::nullopt;
    }
    const auto menge = lies_zahl(*z.menge, XML_DEZIMALZAHL);
    if (!menge) {
        grund = QStringLiteral("Menge „%1“ ist keine Zahl").arg(zitat(*z.menge));
        return std::nullopt;
    }
    double basis = 1;
    if (z.basis) {
        const auto b = lies_zahl(*z.basis, XML_DEZIMALZAHL);
        if (!b) {
            grund = QStringLiteral("Basismenge „%1“ ist keine Zahl").arg(zitat(*z.basis));
            return std::nullopt;
        }
        if (*b <= 0) {
            grund = *b == 0 ? QStringLiteral("Basismenge ist 0")
                            : QStringLiteral("negative Basismenge");
            return std::nullopt;
        }
        basis = *b;
    }
    // The base quantity's unit is normally the billed one; either may be missing.
    const QString mengen_code = z.mengen_code.isEmpty() ? z.basis_code : z.mengen_code;
    const QString basis_code = z.basis_code.isEmpty() ? mengen_code : z.basis_code;
    const Einheitsangabe e_menge = einheit_von(mengen_code);
    const Einheitsangabe e_basis = einheit_von(basis_code);
    if (e_menge.name != e_basis.name) {
        grund = QStringLiteral("Preis gilt je %1, die Menge ist in %2")
                    .arg(e_basis.zeichen, e_menge.zeichen);
        return std::nullopt;
    }
    const QString name = z.name ? z.name->simplified() : QString();
    if (name.isEmpty()) {
        grund = QStringLiteral("kein Artikelname");
        return std::nullopt;
    }

    ERechnungsposition p;
    p.name = name;
    p.artikelnummer = z.artikelnummer.value_or(QString()).simplified();
    p.einheit = e_menge.name.toString();
    p.menge = *menge * e_menge.vielfaches / e_menge.teiler;
    p.einzelpreis = *preis * e_basis.teiler / (basis * e_basis.vielfaches);
    p.rohtext = rohtext(p, *menge, e_menge, *preis, basis, e_basis);
    p.waehrung = z.waehrung;
    // Shown, so that the invoice is seen whole, but no purchase price: an allowance, free
    // goods (whose 0 would overwrite what the ingredient costs), a return or deposit refund.
    if (*preis < 0)
        p.hinweise << QStringLiteral("Nachlass");
    else if (*preis == 0)
        p.hinweise << QStringLiteral("kostenlos");
    if (*menge < 0)
        p.hinweise << QStringLiteral("Rücknahme");
    return p;
}

} // namespace

// Document type codes of credit notes (UNTDID 1001) that the invoice formats allow.
bool ist_gutschrift_code(QStringView code) {
    static constexpr QStringView CODES[] = {u"81",  u"83",  u"261", u"262", u"296", u"308",
                                            u"381", u"396", u"420", u"458", u"532"};
    return std::find(std::begin(CODES), std::end(CODES), code) != std::end(CODES);
}

void Positionen::aufnehmen(const Rohzeile& z) {
    ++nummer;
    QString grund;
    auto position = bewerte(z, grund);
    if (position) {
        rechnung.positionen.append(std::move(*position));
        return;
    }
    const QString name = z.name ? zitat(*z.name) : QString();
    rechnung.hinweise.append(
        name.isEmpty()
            ? QStringLiteral("Position %1 übersprungen: %2.").arg(QString::number(nummer), grund)
            : QStringLiteral("Position %1 („%2“) übersprungen: %3.")
                  .arg(QString::number(nummer), name, grund));
}

} // namespace zelvo::erechnung
