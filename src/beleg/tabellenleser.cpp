#include "tabellenleser.h"

#include "einheiten.h"
#include "zahlen.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace zelvo {

namespace {

// A heading word without case, dots, dashes, slashes and the like: "Art.-Nr." is "artnr",
// "Preis/Einh." "preiseinh".
QString kopfwort(const QString& wort) {
    QString klein;
    for (const QChar c : wort.toLower())
        if (c.isLetterOrNumber() || c == u'\u00E0')
            klein.append(c);
    return klein;
}

bool eines_von(const QString& wort, std::initializer_list<const char16_t*> woerter) {
    return std::any_of(woerter.begin(), woerter.end(),
                       [&](const char16_t* w) { return wort == QStringView(w); });
}

// What a heading word names. "Artikel" is the goods unless the row has another word for
// them, and then the article number: told by the caller.
enum class Kopfwort { Nummer, Ware, Artikel, Menge, Einheit, Einzelpreis, Betrag, Zusatz, Keines };

Kopfwort art_genau(const QString& w) {
    if (w.isEmpty())
        return Kopfwort::Keines;
    if (eines_von(w, {u"artnr", u"artikelnr", u"artikelnummer", u"nr", u"nummer", u"artno",
                      u"sachnr", u"bestellnr", u"pzn", u"ean"}))
        return Kopfwort::Nummer;
    if (w == u"artikel")
        return Kopfwort::Artikel;
    if (w.endsWith(u"bezeichnung") || w.endsWith(u"beschreibung") ||
        eines_von(w, {u"produkt", u"ware", u"waren", u"text", u"leistung", u"artikeltext", u"sorte",
                      u"bez"}))
        return Kopfwort::Ware;
    if (w.endsWith(u"menge") ||
        eines_von(w, {u"anzahl", u"anz", u"mng", u"qty", u"stückzahl", u"stueckzahl"}))
        return Kopfwort::Menge;
    if (eines_von(w,
                  {u"einheit", u"einh", u"me", u"ve", u"eh", u"vpe", u"mengeneinheit", u"gebinde"}))
        return Kopfwort::Einheit;
    if (w.startsWith(u"gesamt") || w.startsWith(u"betrag") ||
        eines_von(w, {u"summe", u"wert", u"endpreis", u"total", u"positionswert", u"nettobetrag",
                      u"nettowert", u"zeilenbetrag", u"warenwert"}))
        return Kopfwort::Betrag;
    if (w.contains(u"preis") || eines_von(w, {u"ep", u"\u00E0", u"je", u"vk", u"ek"}))
        return Kopfwort::Einzelpreis;
    if (eines_von(w, {u"eur", u"euro", u"netto", u"brutto", u"\u20AC", u"in", u"pro", u"je"}))
        return Kopfwort::Zusatz;
    return Kopfwort::Keines;
}

// Whether two words are one but for a letter read otherwise, one too many or one missing.
bool bis_auf_einen_buchstaben(const QString& a, const QString& b) {
    if (std::abs(a.size() - b.size()) > 1)
        return false;
    qsizetype i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    qsizetype ja = a.size();
    qsizetype jb = b.size();
    while (ja > i && jb > i && a[ja - 1] == b[jb - 1]) {
        --ja;
        --jb;
    }
    return ja - i <= 1 && jb - i <= 1;
}

Kopfwort art_von(const QString& roh) {
    // The "à" heading the unit prices alone, as recognition reads it in a row's cells too.
    if (eines_von(roh.trimmed(), {u"a", u"ä", u"&", u"@"}))
        return Kopfwort::Einzelpreis;
    const QString w = kopfwort(roh);
    const Kopfwort art = art_genau(w);
    if (art != Kopfwort::Keines || w.size() < 5)
        return art;
    // Recognition reads a heading's letter otherwise now and then ("Bereichnung", "Nenge");
    // headings of five letters and more are told apart by more than one letter.
    static const char16_t* const LANGE[] = {
        u"bezeichnung",      u"beschreibung",  u"artikelbezeichnung",
        u"warenbezeichnung", u"artikelnummer", u"einzelpreis",
        u"liefermenge",      u"gesamtpreis",   u"einheit",
        u"anzahl",           u"betrag",        u"gesamt",
        u"produkt",          u"menge"};
    for (const char16_t* lang : LANGE)
        if (bis_auf_einen_buchstaben(w, QString::fromUtf16(lang)))
            return art_genau(QString::fromUtf16(lang));
    return Kopfwort::Keines;
}

double rechts_von(const WortBox& w) {
    return double(w.x) + double(w.breite);
}

// A figure as a cell prints it: decimal comma, maybe thousands points, maybe "à" in front
// and a currency after. A full stop followed by other than three digits is a decimal point,
// as recognition reads a comma now and then.
std::optional<double> zahl_der_zelle(QString text) {
    text.remove(QChar(u'\u20AC'));
    text.remove(QStringLiteral("EUR"), Qt::CaseInsensitive);
    text = text.trimmed();
    if (text.startsWith(u'\u00E0') || text.startsWith(u'@'))
        text = text.mid(1).trimmed();
    text.remove(QLatin1Char(' '));
    static const QRegularExpression DEUTSCH(
        QStringLiteral(R"(^-?\d{1,3}(\.\d{3})*(,\d+)?$|^-?\d+(,\d+)?$)"));
    static const QRegularExpression PUNKT(QStringLiteral(R"(^-?\d+\.(\d{1,2}|\d{4,})$)"));
    if (DEUTSCH.match(text).hasMatch()) {
        text.remove(QLatin1Char('.'));
        text.replace(QLatin1Char(','), QLatin1Char('.'));
        return text.toDouble();
    }
    if (PUNKT.match(text).hasMatch())
        return text.toDouble();
    return std::nullopt;
}

// The word of a unit as a position keeps it: the table's label for the words it knows
// ("Stk" is "Stück"), the word itself for others ("Bund", "Kiste").
struct Einheitswort {
    QString einheit;
    bool in_tausendsteln = false;
};

Einheitswort einheit_der_zelle(const QString& wort) {
    QString w = wort.trimmed();
    if (const Einheit* e = einheit_aus_wort(w))
        return {e->grundeinheit.toString(), e->teiler == 1000 && e->vielfaches == 1};
    while (w.endsWith(u'.'))
        w.chop(1);
    if (const Einheit* e = einheit_aus_wort(w))
        return {e->grundeinheit.toString(), e->teiler == 1000 && e->vielfaches == 1};
    return {wort.trimmed(), false};
}

// The cells of one row: the words that stand under each column, joined by spaces.
struct Zellen {
    QString text[6];
    const QString& von(Spaltenart art) const { return text[int(art)]; }
    bool zahlen_leer() const {
        return von(Spaltenart::Menge).isEmpty() && von(Spaltenart::Einzelpreis).isEmpty() &&
               von(Spaltenart::Betrag).isEmpty();
    }
};

bool sieht_wie_zahl_aus(const QString& wort) {
    return zahl_der_zelle(wort).has_value() || wort == QStringLiteral("\u00E0") ||
           wort == QStringLiteral("\u20AC") ||
           wort.compare(QStringLiteral("EUR"), Qt::CaseInsensitive) == 0;
}

// The column a word stands under: the one its box overlaps most, else the nearest. A word
// that is no figure under a figure's column is the end of a long name, when the name's
// column is to its left; a word after the quantity in its column is its unit ("3 Bund").
Spaltenart spalte_von(const WortBox& w, const std::vector<Tabellenspalte>& spalten,
                      bool nach_menge) {
    const double a = double(w.x);
    const double b = rechts_von(w);
    std::size_t beste = 0;
    double beste_ueberdeckung = -1;
    double naechste = 1e300;
    std::size_t naechster = 0;
    for (std::size_t i = 0; i < spalten.size(); ++i) {
        const double ueberdeckung = std::min(b, spalten[i].rechts) - std::max(a, spalten[i].links);
        if (ueberdeckung > beste_ueberdeckung) {
            beste_ueberdeckung = ueberdeckung;
            beste = i;
        }
        const double abstand = std::max({0.0, spalten[i].links - b, a - spalten[i].rechts});
        if (abstand < naechste) {
            naechste = abstand;
            naechster = i;
        }
    }
    const Spaltenart art = beste_ueberdeckung > 0 ? spalten[beste].art : spalten[naechster].art;
    const bool zahlenspalte =
        art == Spaltenart::Menge || art == Spaltenart::Einzelpreis || art == Spaltenart::Betrag;
    // A unit price read with a glyph for its last digit, as one word ("1,3 g").
    static const QRegularExpression PREIS_MIT_ZEICHEN(QStringLiteral(R"(^\d+,\d ?[gqlI|oOsS]$)"));
    if (art == Spaltenart::Einzelpreis && PREIS_MIT_ZEICHEN.match(w.text).hasMatch())
        return art;
    if (zahlenspalte && !sieht_wie_zahl_aus(w.text)) {
        if (art == Spaltenart::Menge && (nach_menge || einheit_aus_wort(w.text)))
            return art;
        // The nearest text column to its left: the name, else the unit.
        for (std::size_t i = spalten.size(); i-- > 0;)
            if (spalten[i].rechts <= a + 1 && (spalten[i].art == Spaltenart::Bezeichnung ||
                                               spalten[i].art == Spaltenart::Einheit))
                return spalten[i].art;
    }
    return art;
}

// Where the header's unit price heading was not read, its figures stand under none of the
// headings left, between the quantity's or unit's and the amount's: they are the unit
// prices still, not the end of the unit ("kg 2,10") nor a second amount.
bool einzelpreis_ohne_kopf(const WortBox& w, const std::vector<Tabellenspalte>& spalten) {
    if (!zahl_der_zelle(w.text) || !w.text.contains(u','))
        return false;
    double davor = -1;
    for (const Tabellenspalte& s : spalten) {
        if (s.art == Spaltenart::Einzelpreis || (s.rechts > double(w.x) && s.links < rechts_von(w)))
            return false;
        if (s.art == Spaltenart::Menge || s.art == Spaltenart::Einheit)
            davor = std::max(davor, s.rechts);
        if (s.art == Spaltenart::Betrag)
            return davor >= 0 && davor < double(w.x) && rechts_von(w) < s.links;
    }
    return false;
}

// A glyph under the unit price's heading right after its figure, of those a digit is read
// as ("1,3 g" for 1,39), is a digit of it, not the unit nor the end of the name. An amount
// keeps its own column: a tax code may follow it ("12,50 A").
bool rest_des_preises(const WortBox& w, std::optional<Spaltenart> davor,
                      const std::vector<Tabellenspalte>& spalten) {
    if (w.text.size() != 1 || !QStringLiteral("gqlI|oOsS").contains(w.text) ||
        davor != Spaltenart::Einzelpreis)
        return false;
    return std::any_of(spalten.begin(), spalten.end(), [&](const Tabellenspalte& s) {
        return s.art == Spaltenart::Einzelpreis && s.rechts > double(w.x) &&
               s.links < rechts_von(w);
    });
}

Zellen zellen_von(const std::vector<WortBox>& reihe, const std::vector<Tabellenspalte>& spalten) {
    Zellen zellen;
    std::optional<Spaltenart> davor;
    for (const WortBox& w : reihe) {
        const bool nach_menge = zahl_der_zelle(zellen.von(Spaltenart::Menge)).has_value();
        const Spaltenart art = einzelpreis_ohne_kopf(w, spalten) ? Spaltenart::Einzelpreis
                               : rest_des_preises(w, davor, spalten)
                                   ? *davor
                                   : spalte_von(w, spalten, nach_menge);
        davor = art;
        QString& zelle = zellen.text[int(art)];
        if (!zelle.isEmpty())
            zelle += QLatin1Char(' ');
        zelle += w.text;
    }
    return zellen;
}

QString zeilentext(const std::vector<WortBox>& reihe) {
    QStringList woerter;
    for (const WortBox& w : reihe)
        woerter << w.text;
    return woerter.join(QLatin1Char(' '));
}

// The quantity of a cell, with the unit written in it ("2,5 kg", "12Stk") where it has one.
struct Mengenzelle {
    std::optional<double> menge;
    QString einheit;
};

Mengenzelle menge_der_zelle(const QString& text) {
    static const QRegularExpression MIT_EINHEIT(
        QStringLiteral(R"(^\s*(-?[\d.,]+)\s*([^\d\s].*?)?\s*$)"));
    const auto treffer = MIT_EINHEIT.match(text);
    if (!treffer.hasMatch())
        return {};
    return {zahl_der_zelle(treffer.captured(1)), treffer.captured(2)};
}

// A quantity with a unit the unit table knows at the end of a name ("Olivenöl 8 l"), taken
// off it; none where the name ends otherwise ("Mehl Type 550").
std::optional<Mengenzelle> menge_am_namensende(QString& name) {
    static const QRegularExpression AM_ENDE(
        QStringLiteral(R"(\s(\d+(?:,\d+)?)\s*([^\d\s]{1,8})$)"));
    const auto treffer = AM_ENDE.match(name);
    if (!treffer.hasMatch() || !einheit_aus_wort(treffer.captured(2)))
        return std::nullopt;
    Mengenzelle menge{zahl_der_zelle(treffer.captured(1)), treffer.captured(2)};
    name.truncate(treffer.capturedStart());
    return menge;
}

// A unit price recognition read with a digit too few, a glyph otherwise or without its
// comma ("1,3 g" for 1,39, "249" for 2,49): the one reading of its digits that makes the
// quantity times it the amount to the cent. None where no reading or more than one does.
std::optional<double> einzelpreis_nachgerechnet(const QString& zelle, double menge, double betrag) {
    QString ziffern;
    qsizetype komma = -1;
    for (const QChar c : zelle) {
        if (c.isDigit())
            ziffern.append(c);
        else if ((c == u',' || c == u'.') && komma < 0 && !ziffern.isEmpty())
            komma = ziffern.size();
    }
    if (ziffern.size() < 2 || ziffern.size() > 6)
        return std::nullopt;
    QStringList lesarten;
    const qsizetype stellen = komma < 0 ? -1 : ziffern.size() - komma;
    if (stellen == 1)
        for (char d = '0'; d <= '9'; ++d)
            lesarten << ziffern + QLatin1Char(d);
    else if (stellen < 0 || stellen == 2)
        lesarten << ziffern;
    std::optional<double> gefunden;
    for (const QString& l : std::as_const(lesarten)) {
        const double preis = l.toDouble() / 100;
        if (std::abs(menge * preis - betrag) > 0.0051)
            continue;
        if (gefunden)
            return std::nullopt;
        gefunden = preis;
    }
    return gefunden;
}

bool ist_pfand(const QString& name) {
    const QString klein = name.toLower();
    return klein.startsWith(QStringLiteral("pfand")) || klein.startsWith(QStringLiteral("leergut"));
}

std::optional<double> letzte_zahl(const std::vector<WortBox>& reihe) {
    for (auto w = reihe.rbegin(); w != reihe.rend(); ++w)
        if (const auto zahl = zahl_der_zelle(w->text); zahl && w->text.contains(u','))
            return zahl;
    return std::nullopt;
}

QString betragstext(double euro) {
    return QString::number(euro, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

std::optional<std::vector<Tabellenspalte>> tabellenkopf(const std::vector<WortBox>& reihe) {
    struct Gelesen {
        Kopfwort art;
        const WortBox* wort;
    };
    std::vector<Gelesen> woerter;
    // Headings set close together may come as one word ("MengeEinheit"): each part where
    // a capital follows a small letter gets its share of the box by its letters.
    std::vector<WortBox> teile;
    teile.reserve(reihe.size() * 2);
    static const QRegularExpression FUGE(QStringLiteral(R"((?<=[a-zäöß.])(?=[A-ZÄÖÜ]))"));
    for (const WortBox& w : reihe) {
        const QStringList stuecke = w.text.split(FUGE, Qt::SkipEmptyParts);
        const bool zerlegbar = art_von(w.text) == Kopfwort::Keines && stuecke.size() > 1 &&
                               std::all_of(stuecke.begin(), stuecke.end(), [](const QString& t) {
                                   return art_von(t) != Kopfwort::Keines;
                               });
        if (!zerlegbar) {
            teile.push_back(w);
            continue;
        }
        const double je_zeichen = double(w.breite) / double(std::max<qsizetype>(1, w.text.size()));
        double x = double(w.x);
        for (const QString& t : stuecke) {
            const double breite = je_zeichen * double(t.size());
            teile.push_back({float(x), w.y, float(breite), w.hoehe, t});
            x += breite;
        }
    }
    bool ware = false;
    for (const WortBox& w : teile) {
        const Kopfwort art = art_von(w.text);
        ware = ware || art == Kopfwort::Ware;
        woerter.push_back({art, &w});
    }
    std::vector<Tabellenspalte> spalten;
    int unbekannt = 0;
    for (const Gelesen& g : woerter) {
        std::optional<Spaltenart> art;
        switch (g.art) {
        case Kopfwort::Nummer:
            art = Spaltenart::Artikelnummer;
            break;
        case Kopfwort::Artikel:
            art = ware ? Spaltenart::Artikelnummer : Spaltenart::Bezeichnung;
            break;
        case Kopfwort::Ware:
            art = Spaltenart::Bezeichnung;
            break;
        case Kopfwort::Menge:
            art = Spaltenart::Menge;
            break;
        case Kopfwort::Einheit:
            art = Spaltenart::Einheit;
            break;
        case Kopfwort::Einzelpreis:
            art = Spaltenart::Einzelpreis;
            break;
        case Kopfwort::Betrag:
            art = Spaltenart::Betrag;
            break;
        case Kopfwort::Zusatz:
            // "Betrag EUR", "Preis netto": the heading goes on.
            if (!spalten.empty())
                spalten.back().rechts = std::max(spalten.back().rechts, rechts_von(*g.wort));
            continue;
        case Kopfwort::Keines:
            ++unbekannt;
            continue;
        }
        // Two words for one column ("Art. Nr.", "Menge Einheit" stays two).
        if (!spalten.empty() && spalten.back().art == *art) {
            spalten.back().rechts = std::max(spalten.back().rechts, rechts_von(*g.wort));
            continue;
        }
        spalten.push_back({*art, double(g.wort->x), rechts_von(*g.wort)});
    }
    const auto hat = [&](Spaltenart art) {
        return std::any_of(spalten.begin(), spalten.end(),
                           [art](const Tabellenspalte& s) { return s.art == art; });
    };
    const int zahlen = int(hat(Spaltenart::Menge)) + int(hat(Spaltenart::Einzelpreis)) +
                       int(hat(Spaltenart::Betrag));
    // Tables end with the amount: a header naming the goods and two figures that ends in a
    // heading not read ("Cersnt"), right of every column, has the amount there.
    if (!hat(Spaltenart::Betrag) && hat(Spaltenart::Bezeichnung) && zahlen >= 2 &&
        !woerter.empty() && woerter.back().art == Kopfwort::Keines &&
        kopfwort(woerter.back().wort->text).size() >= 4 &&
        double(woerter.back().wort->x) > spalten.back().rechts) {
        spalten.push_back(
            {Spaltenart::Betrag, double(woerter.back().wort->x), rechts_von(*woerter.back().wort)});
        --unbekannt;
    }
    // A sentence that happens to name a price is no header: its other words outnumber the
    // headings.
    if (!hat(Spaltenart::Bezeichnung) || zahlen < 2 ||
        !(hat(Spaltenart::Betrag) || hat(Spaltenart::Einzelpreis)) ||
        unbekannt > int(spalten.size()))
        return std::nullopt;
    return spalten;
}

std::optional<Tabellenseite> lies_tabelle(const std::vector<std::vector<WortBox>>& reihen) {
    std::size_t kopf_reihe = 0;
    std::optional<std::vector<Tabellenspalte>> spalten;
    for (; kopf_reihe < reihen.size() && !spalten; ++kopf_reihe)
        spalten = tabellenkopf(reihen[kopf_reihe]);
    if (!spalten)
        return std::nullopt;
    const auto hat = [&](Spaltenart art) {
        return std::any_of(spalten->begin(), spalten->end(),
                           [art](const Tabellenspalte& s) { return s.art == art; });
    };

    Tabellenseite seite;
    std::optional<double> netto;
    // A row with no figures joins the position above it only while it stays close.
    bool letzte_offen = false;
    for (std::size_t r = kopf_reihe; r < reihen.size(); ++r) {
        const std::vector<WortBox>& reihe = reihen[r];
        if (reihe.empty())
            continue;
        const QString text = zeilentext(reihe);
        if (ist_summenzeile(text.toLower())) {
            // The first total ends the table; it is the net total where it is the only one
            // or says so.
            netto = letzte_zahl(reihe);
            break;
        }
        const Zellen zellen = zellen_von(reihe, *spalten);
        const QString name = zellen.von(Spaltenart::Bezeichnung).simplified();
        if (zellen.zahlen_leer()) {
            if (letzte_offen && !name.isEmpty() &&
                zellen.von(Spaltenart::Artikelnummer).isEmpty()) {
                Position& p = seite.positionen.last();
                p.name += QLatin1Char(' ') + name;
                p.rohtext += QLatin1Char('\n') + text;
            } else {
                letzte_offen = false;
            }
            continue;
        }
        if (ist_pfand(name)) {
            // The deposit of the row above: no goods of its own.
            continue;
        }
        const QString betrag_zelle = hat(Spaltenart::Betrag) ? zellen.von(Spaltenart::Betrag)
                                                             : zellen.von(Spaltenart::Einzelpreis);
        const std::optional<double> betrag = zahl_der_zelle(betrag_zelle);
        if (!betrag || !(*betrag > 0) || name.size() < 2) {
            letzte_offen = false;
            continue;
        }
        Position p;
        p.rohtext = text;
        p.name = name;
        p.preis = *betrag;
        p.artikelnummer = zellen.von(Spaltenart::Artikelnummer).simplified();
        // An article number's last one read as a letter set apart ("4013 l").
        static const QRegularExpression EINS_AM_ENDE(QStringLiteral(R"(^(\d{3,}) ?[lI|]$)"));
        if (const auto eins = EINS_AM_ENDE.match(p.artikelnummer); eins.hasMatch())
            p.artikelnummer = eins.captured(1) + QLatin1Char('1');
        Mengenzelle menge = menge_der_zelle(zellen.von(Spaltenart::Menge));
        QString einheitstext = zellen.von(Spaltenart::Einheit).trimmed();
        if (!menge.menge && !einheitstext.isEmpty()) {
            // The quantity read into the unit's column ("7 l" under "Einheit").
            const Mengenzelle in_der_einheit = menge_der_zelle(einheitstext);
            if (in_der_einheit.menge && !in_der_einheit.einheit.isEmpty()) {
                menge = in_der_einheit;
                einheitstext = in_der_einheit.einheit;
            }
        }
        if (!menge.menge)
            if (auto aus_dem_namen = menge_am_namensende(p.name)) {
                // Read a little to the left, the quantity ran into the name's column.
                menge = *aus_dem_namen;
                if (einheitstext.isEmpty() || !einheit_aus_wort(einheitstext))
                    einheitstext = menge.einheit;
            }
        if (einheitstext.isEmpty())
            einheitstext = menge.einheit;
        double teiler = 1;
        if (!einheitstext.isEmpty()) {
            const Einheitswort einheit = einheit_der_zelle(einheitstext);
            p.einheit = einheit.einheit;
            teiler = einheit.in_tausendsteln ? 1000 : 1;
        }
        if (menge.menge)
            p.menge = *menge.menge / teiler;
        std::optional<double> einzel = zahl_der_zelle(zellen.von(Spaltenart::Einzelpreis));
        if (teiler == 1 && p.menge && *p.menge > 0 &&
            !zellen.von(Spaltenart::Einzelpreis).isEmpty() &&
            (!einzel || !betrag_stimmt(*p.menge, *einzel, p.preis)))
            if (const auto nachgerechnet = einzelpreis_nachgerechnet(
                    zellen.von(Spaltenart::Einzelpreis), *p.menge, p.preis))
                einzel = nachgerechnet;
        if (hat(Spaltenart::Betrag))
            if (einzel && *einzel > 0) {
                // Beside grams or millilitres a wholesaler prints the price per kilogram or
                // litre, and some the price per gram: the one that makes the amount is it.
                const bool je_kilo = teiler != 1 && p.menge &&
                                     betrag_stimmt(*p.menge, *einzel, p.preis) &&
                                     !betrag_stimmt(*p.menge, *einzel * teiler, p.preis);
                p.gedruckter_einzelpreis = runde(je_kilo ? *einzel : *einzel * teiler, 4);
                p.unstimmig =
                    p.menge && !betrag_stimmt(*p.menge, *p.gedruckter_einzelpreis, p.preis);
            }
        if (p.artikelnummer.isEmpty())
            kuechengerecht(p);
        seite.positionen.append(p);
        letzte_offen = true;
    }
    if (seite.positionen.isEmpty())
        return std::nullopt;
    if (netto) {
        double summe = 0;
        for (const Position& p : seite.positionen)
            summe += p.preis;
        if (std::abs(summe - *netto) > 0.005)
            seite.hinweise << QStringLiteral("Die Positionen ergeben %1 €, die Seite nennt %2 €.")
                                  .arg(betragstext(summe), betragstext(*netto));
    }
    return seite;
}

} // namespace zelvo
