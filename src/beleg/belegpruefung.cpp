#include "belegpruefung.h"

#include "einheiten.h"
#include "gebinde.h"
#include "lieferant.h"
#include "pruefung.h"
#include "text.h"
#include "wortschatz.h"
#include "zahlen.h"
#include "zuordnung_store.h"
#include "zutaten_abgleich.h"
#include "zutaten_store.h"

#include <QRegularExpression>
#include <cmath>
#include <memory>
#include <utility>

namespace zelvo {

namespace {

const QString ZWEIMAL = QStringLiteral("Zutat zweimal auf dem Beleg");

// What a review keeps and shows of any text a document brings: a name of millions of
// characters would take the window's text layout down.
constexpr qsizetype LAENGSTER_NAME = 500;
constexpr qsizetype LAENGSTER_HINWEIS = 300;

QString gekappt(const QString& text, qsizetype hoechstens, bool* gekuerzt = nullptr) {
    if (text.size() <= hoechstens)
        return text;
    if (gekuerzt)
        *gekuerzt = true;
    qsizetype ende = hoechstens;
    // Never between the two halves of a character outside the first plane.
    if (text[ende - 1].isHighSurrogate())
        --ende;
    return text.left(ende) + u'…';
}

// Lines of an invoice that are no goods: what they cost is no ingredient's price.
bool ist_keine_ware(const QString& name) {
    static const QRegularExpression KEINE_WARE(
        QStringLiteral(R"((?<!\p{L})(porto|versand\w*|fracht\w*|pfand\w*|leergut|rabatt\w*|)"
                       R"(skonto|gutschrift|mindermengen\w*|transport\w*|lieferpauschale|)"
                       R"(verpackungspauschale|maut)(?!\p{L}))"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return KEINE_WARE.match(name).hasMatch();
}

bool ist_gleicher_lieferant(const QString& a, const QString& b) {
    return a.simplified().compare(b.simplified(), Qt::CaseInsensitive) == 0;
}

QString tag_text(const QDate& tag) {
    return tag.toString(QStringLiteral("dd.MM."));
}

} // namespace

std::optional<double> Belegzeile::wirksamer_preis() const {
    if (!preis || preis_getippt || !faktor)
        return preis;
    return *preis / *faktor;
}

bool Belegzeile::braucht_faktor() const {
    const std::optional<QString>& einheit = position.einheit;
    return zutat && einheit && !ist_leer(*einheit) && !gleiche_einheit(*einheit, zutat->einheit);
}

Belegpruefung::Belegpruefung(const Belegergebnis& ergebnis, std::vector<Zutat> zutaten_,
                             Vorwissen vorwissen)
    : gelesen(ergebnis)
    , zutaten(std::move(zutaten_))
    , wissen(std::move(vorwissen)) {
    QList<ZutatZeile> zeilen_der_liste;
    zeilen_der_liste.reserve(static_cast<qsizetype>(zutaten.size()));
    platz_von.reserve(static_cast<qsizetype>(zutaten.size()));
    for (std::size_t i = 0; i < zutaten.size(); ++i) {
        zeilen_der_liste.append({zutaten[i].id, zutaten[i].name});
        platz_von.insert(zutaten[i].id, i);
    }
    liste = std::make_shared<const Zutatenliste>(std::move(zeilen_der_liste));

    for (QString& hinweis : gelesen.hinweise)
        hinweis = gekappt(hinweis, LAENGSTER_HINWEIS);
    gelesen.dokument = gekappt(gelesen.dokument, LAENGSTER_NAME);
    gelesen.lieferant = gekappt(gelesen.lieferant, LAENGSTER_NAME);
    reihe.reserve(static_cast<std::size_t>(gelesen.positionen.size()));
    for (Belegposition& p : gelesen.positionen) {
        bool gekuerzt = false;
        p.name = gekappt(p.name, LAENGSTER_NAME, &gekuerzt);
        p.rohtext = gekappt(p.rohtext, LAENGSTER_NAME * 2);
        p.artikelnummer = gekappt(p.artikelnummer, LAENGSTER_HINWEIS);
        for (QString& hinweis : p.hinweise)
            hinweis = gekappt(hinweis, LAENGSTER_HINWEIS);
        if (gekuerzt)
            p.hinweise << QStringLiteral("Name gekürzt (über %1 Zeichen)").arg(LAENGSTER_NAME);
        Belegzeile zeile;
        zeile.position = p;
        zeile.name = p.name;
        zeile.preis = p.einzelpreis;
        beginne(zeile);
        reihe.push_back(std::move(zeile));
    }
    alle_pruefen();
}

void Belegpruefung::beginne(Belegzeile& zeile) const {
    const Belegposition& p = zeile.position;
    const QString schluessel = zuordnungsschluessel(p.artikelnummer, p.name);
    // What this article, else this name, went to last time comes before the word-overlap
    // suggestion; an ingredient deleted since is forgotten.
    QString erinnert_unter = schluessel;
    auto erinnert = platz_von.constFind(wissen.gemerkt.value(schluessel, 0));
    if (erinnert == platz_von.constEnd() && !p.artikelnummer.isEmpty()) {
        erinnert_unter = zuordnungsname(p.name);
        erinnert = platz_von.constFind(wissen.gemerkt.value(erinnert_unter, 0));
    }
    zeile.zutat.reset();
    zeile.herkunft = Wahlherkunft::Keine;
    if (erinnert != platz_von.constEnd()) {
        zeile.zutat = zutaten[*erinnert];
        zeile.herkunft = Wahlherkunft::Gedaechtnis;
    } else if (ist_keine_ware(p.name)) {
        // Postage is not an ingredient however many words it shares with one.
    } else if (const std::optional<qsizetype> treffer = liste->bester_index(p.name)) {
        zeile.zutat = zutaten[static_cast<std::size_t>(*treffer)];
        zeile.herkunft = Wahlherkunft::Vorschlag;
    }

    // What was said for this article before wins: the cook knows what the supplier packs.
    if (zeile.herkunft == Wahlherkunft::Gedaechtnis && zeile.braucht_faktor()) {
        const auto gemerkt = wissen.faktoren.constFind(erinnert_unter);
        if (gemerkt != wissen.faktoren.constEnd() && gemerkt->faktor > 0) {
            zeile.faktor = gemerkt->faktor;
            zeile.faktor_herkunft = Faktorherkunft::Gedaechtnis;
            const QDate am = QDate::fromString(gemerkt->am.left(10), Qt::ISODate);
            zeile.faktor_quelle =
                am.isValid() ? QStringLiteral("Gemerkt vom %1").arg(am.toString(u"dd.MM.yyyy"))
                             : QStringLiteral("Gemerkt");
            return;
        }
    }
    faktor_ohne_gedaechtnis(zeile);
}

void Belegpruefung::faktor_ohne_gedaechtnis(Belegzeile& zeile) {
    zeile.faktor.reset();
    zeile.faktor_herkunft = Faktorherkunft::Keine;
    zeile.faktor_quelle.clear();
    if (!zeile.braucht_faktor())
        return;
    const Zutat& zutat = *zeile.zutat;
    const Belegposition& p = zeile.position;
    if (const std::optional<double> f =
            umrechnungsfaktor(*p.einheit, zutat.einheit, zutat.stueckgewicht)) {
        zeile.faktor = f;
        zeile.faktor_herkunft = Faktorherkunft::Einheit;
        return;
    }
    if (const std::optional<Gebindeinhalt> inhalt = gebinde_aus_name(p.name))
        if (const std::optional<double> f =
                gebindefaktor(*inhalt, zutat.einheit, zutat.stueckgewicht)) {
            zeile.faktor = f;
            zeile.faktor_herkunft = Faktorherkunft::Name;
            zeile.faktor_quelle = QStringLiteral("Aus dem Namen: „%1“").arg(inhalt->gelesen);
        }
}

void Belegpruefung::alle_pruefen() {
    // A credit note's price is no purchase price: none of its rows starts checked.
    const bool gutschrift = gelesen.e_rechnung && gelesen.e_rechnung->gutschrift;
    for (Belegzeile& zeile : reihe)
        pruefe(zeile);
    doppelte_markieren();
    // A row that looks wrong is not taken over unless the user says so, and neither is a
    // new ingredient: creating one is a deliberate act, not a click on the whole list.
    for (Belegzeile& zeile : reihe)
        zeile.angehakt = zeile.hinweise.isEmpty() && !gutschrift && zeile.zutat.has_value();
}

Belegpruefung Belegpruefung::lade(Verbindung& con, const Belegergebnis& gelesen_roh) {
    // Nothing to match: a text without positions empties the table at once.
    if (gelesen_roh.positionen.isEmpty())
        return Belegpruefung(gelesen_roh, {}, Vorwissen{});
    std::vector<Zutat> zutaten = ZutatenStore(con).alle();
    // The supplier as the kitchen knows it, so that its memory and its history are one.
    Belegergebnis gelesen = gelesen_roh;
    const ZuordnungStore gedaechtnis(con);
    const QStringList lieferanten = gedaechtnis.lieferanten();
    // A VAT number or IBAN met before names the supplier however its letterhead reads.
    if (const QString bekannt = gedaechtnis.lieferant_mit(gelesen.lieferantenkennungen);
        !bekannt.isEmpty())
        gelesen.lieferant = bekannt;
    else if (!gelesen.lieferant.isEmpty())
        gelesen.lieferant = bekannter_lieferant(gelesen.lieferant, lieferanten);
    Vorwissen vorwissen = lade_vorwissen(con, gelesen.lieferant);
    // The prices of the ingredients the rows start on, not of the whole kitchen.
    const auto mit_preislagen = [&con](Belegpruefung pruefung) {
        pruefung.kenne_preislagen(ZutatenStore(con).preislagen(pruefung.ohne_preislage()));
        const bool gutschrift =
            pruefung.gelesen.e_rechnung && pruefung.gelesen.e_rechnung->gutschrift;
        for (Belegzeile& zeile : pruefung.reihe)
            zeile.angehakt = zeile.hinweise.isEmpty() && !gutschrift && zeile.zutat.has_value();
        return pruefung;
    };
    if (!gelesen.aus_texterkennung()) {
        Belegpruefung pruefung(gelesen, std::move(zutaten), std::move(vorwissen));
        pruefung.lieferanten = lieferanten;
        return mit_preislagen(std::move(pruefung));
    }
    // A recognised name a letter or two from the kitchen's own words is read as those.
    QStringList bekannte_namen;
    bekannte_namen.reserve(static_cast<qsizetype>(zutaten.size()) + vorwissen.gemerkt.size());
    for (const Zutat& z : zutaten)
        bekannte_namen.append(z.name);
    for (const QString& schluessel : vorwissen.gemerkt.keys())
        if (!ist_nummernschluessel(schluessel))
            bekannte_namen.append(schluessel);
    Belegpruefung pruefung(mit_wortschatz(gelesen, Wortschatz(bekannte_namen)), std::move(zutaten),
                           std::move(vorwissen));
    pruefung.lieferanten = lieferanten;
    return mit_preislagen(std::move(pruefung));
}

Vorwissen Belegpruefung::lade_vorwissen(Verbindung& con, const QString& lieferant) {
    const ZuordnungStore gedaechtnis(con);
    Vorwissen v;
    v.gemerkt = gedaechtnis.von(lieferant);
    v.faktoren = gedaechtnis.faktoren_von(lieferant);
    // A supplier's own memory first, then what was assigned without a supplier.
    if (!lieferant.isEmpty()) {
        const QHash<QString, Gemerkterfaktor> ohne = gedaechtnis.faktoren_von(QString());
        for (auto [name, id] : gedaechtnis.von(QString()).asKeyValueRange())
            if (!v.gemerkt.contains(name)) {
                v.gemerkt.insert(name, id);
                if (const auto f = ohne.constFind(name); f != ohne.constEnd())
                    v.faktoren.insert(name, *f);
            }
    }
    return v;
}

Preisherkunft Belegpruefung::herkunft() const {
    return {gelesen.e_rechnung ? Preisquelle::ERechnung : Preisquelle::Beleg, gelesen.dokument,
            gelesen.lieferant, gelesen.datum};
}

void Belegpruefung::pruefe(Belegzeile& zeile) const {
    const Belegposition& p = zeile.position;
    const std::optional<double> preis = zeile.wirksamer_preis();
    // Through its pack factor the price is one of the ingredient's unit.
    const std::optional<QString> einheit =
        zeile.faktor && zeile.zutat ? std::optional<QString>(zeile.zutat->einheit) : p.einheit;
    zeile.hinweise = preis ? pruefe_position(einheit, *preis, zeile.zutat)
                           : QStringList{QStringLiteral("Preis unlesbar")};
    zeile.auskuenfte.clear();
    // The printed unit price is the one read; a typed one is the user's answer to this.
    if (p.unstimmig && !zeile.preis_getippt)
        zeile.hinweise << QStringLiteral("Menge × Einzelpreis ergibt nicht den Betrag");
    if (zeile.faktor_herkunft == Faktorherkunft::Name && !zeile.preis_getippt)
        zeile.hinweise << QStringLiteral("Gebinde laut Name: %1 – bitte prüfen")
                              .arg(gebindetext(p.einheit.value_or(QString()), zeile.faktor,
                                               zeile.zutat->einheit));
    zeile.hinweise += p.hinweise;
    const QString waehrung = p.waehrung.isEmpty() ? gelesen.waehrung : p.waehrung;
    if (!waehrung.isEmpty() && waehrung.compare(u"EUR", Qt::CaseInsensitive) != 0 &&
        !zeile.preis_getippt)
        zeile.hinweise << QStringLiteral("Währung %1 – nicht in Euro").arg(waehrung);
    if (ist_keine_ware(p.name))
        zeile.hinweise << QStringLiteral("keine Ware");
    // Recognition's junk often has a name and a figure and nothing else; a pasted line of
    // name and price is the simplest form a kitchen types.
    if (!p.menge && (!p.einheit || ist_leer(*p.einheit)) &&
        (p.quelle == Quelle::Texterkennung || p.quelle == Quelle::Textlage))
        zeile.hinweise << QStringLiteral("ohne Menge und Einheit");
    if (!zeile.zutat)
        return;
    const auto lage = wissen.preislagen.constFind(zeile.zutat->id);
    if (lage == wissen.preislagen.constEnd())
        return;
    // An older invoice, or the same one again, would roll the price back.
    const QDate belegtag = gelesen.datum.isValid() ? gelesen.datum : QDate::currentDate();
    if (lage->stand.isValid() && belegtag < lage->stand)
        zeile.hinweise
            << QStringLiteral("Älter als der aktuelle Preis (%1)").arg(tag_text(lage->stand));
    // The cheapest other supplier whose last price in this unit is below this one.
    if (!preis)
        return;
    const Lieferantenpreis* guenstiger = nullptr;
    for (const Lieferantenpreis& l : lage->lieferanten)
        if (!ist_gleicher_lieferant(l.lieferant, gelesen.lieferant) &&
            gleiche_einheit(l.einheit, zeile.zutat->einheit) &&
            runde(l.preis, 2) < runde(*preis, 2) && (!guenstiger || l.preis < guenstiger->preis))
            guenstiger = &l;
    if (guenstiger)
        zeile.auskuenfte << QStringLiteral("%1 zuletzt %2/%3 (%4)")
                                .arg(guenstiger->lieferant, euro(guenstiger->preis),
                                     guenstiger->einheit, tag_text(guenstiger->datum));
}

void Belegpruefung::hake(int r, bool an) {
    reihe.at(static_cast<std::size_t>(r)).angehakt = an;
}

void Belegpruefung::hake_alle(bool an) {
    for (Belegzeile& zeile : reihe)
        zeile.angehakt = an;
}

void Belegpruefung::waehle(int r, std::optional<Zutat> zutat) {
    Belegzeile& zeile = reihe.at(static_cast<std::size_t>(r));
    zeile.zutat = std::move(zutat);
    zeile.herkunft = Wahlherkunft::Hand;
    // Another ingredient may count in another unit: what the factor was is no longer it.
    faktor_ohne_gedaechtnis(zeile);
    // Another row may have named the same ingredient until now.
    for (Belegzeile& z : reihe)
        pruefe(z);
    doppelte_markieren();
    // Choosing an ingredient for a row is saying it is to be taken over; a note still asks
    // for a look first.
    if (zeile.zutat && zeile.hinweise.isEmpty())
        zeile.angehakt = true;
}

void Belegpruefung::setze_faktor(int r, std::optional<double> faktor) {
    Belegzeile& zeile = reihe.at(static_cast<std::size_t>(r));
    if (faktor && !(*faktor > 0 && std::isfinite(*faktor) && *faktor <= HOECHSTER_WERT))
        faktor.reset();
    zeile.faktor = faktor;
    zeile.faktor_herkunft = faktor ? Faktorherkunft::Hand : Faktorherkunft::Keine;
    zeile.faktor_quelle.clear();
    pruefe(zeile);
    doppelte_markieren();
}

void Belegpruefung::wechsle_lieferant(const QString& lieferant, Vorwissen vorwissen) {
    setze_lieferant(lieferant);
    wissen = std::move(vorwissen);
    const bool gutschrift = gelesen.e_rechnung && gelesen.e_rechnung->gutschrift;
    for (Belegzeile& zeile : reihe)
        if (zeile.herkunft != Wahlherkunft::Hand)
            beginne(zeile);
    for (Belegzeile& zeile : reihe)
        pruefe(zeile);
    doppelte_markieren();
    // A row the new memory answers starts as it would have; a choice of the user's stays
    // as the user left it.
    for (Belegzeile& zeile : reihe)
        if (zeile.herkunft != Wahlherkunft::Hand)
            zeile.angehakt = zeile.hinweise.isEmpty() && !gutschrift && zeile.zutat.has_value();
}

QList<qint64> Belegpruefung::ohne_preislage() const {
    QList<qint64> ids;
    for (const Belegzeile& zeile : reihe)
        if (zeile.zutat && !wissen.preislagen.contains(zeile.zutat->id) &&
            !ids.contains(zeile.zutat->id))
            ids << zeile.zutat->id;
    return ids;
}

void Belegpruefung::kenne_preislagen(const QHash<qint64, Preislage>& lagen) {
    if (lagen.isEmpty())
        return;
    for (auto [id, lage] : lagen.asKeyValueRange())
        wissen.preislagen.insert(id, lage);
    for (Belegzeile& zeile : reihe) {
        const bool ohne_hinweis = zeile.hinweise.isEmpty();
        pruefe(zeile);
        if (ohne_hinweis && !zeile.hinweise.isEmpty() && zeile.herkunft != Wahlherkunft::Hand)
            zeile.angehakt = false;
    }
    doppelte_markieren();
}

void Belegpruefung::setze_lieferant(const QString& lieferant) {
    gelesen.lieferant = getrimmt(lieferant);
}

void Belegpruefung::doppelte_markieren() {
    // An ingredient remembered or chosen for two rows; a suggestion is only the best overlap
    // of words, which many names of a long paste may share.
    const auto gewollt = [](const Belegzeile& zeile) {
        return zeile.zutat && (zeile.herkunft == Wahlherkunft::Gedaechtnis ||
                               zeile.herkunft == Wahlherkunft::Hand);
    };
    QHash<qint64, int> anzahl;
    for (const Belegzeile& zeile : reihe)
        if (gewollt(zeile))
            ++anzahl[zeile.zutat->id];
    for (Belegzeile& zeile : reihe)
        if (gewollt(zeile) && anzahl.value(zeile.zutat->id) > 1 &&
            !zeile.hinweise.contains(ZWEIMAL))
            zeile.hinweise << ZWEIMAL;
}

void Belegpruefung::setze_preis(int r, std::optional<double> preis) {
    Belegzeile& zeile = reihe.at(static_cast<std::size_t>(r));
    zeile.preis = preis;
    zeile.preis_getippt = true;
    pruefe(zeile);
    doppelte_markieren();
}

void Belegpruefung::benenne(int r, const QString& name) {
    reihe.at(static_cast<std::size_t>(r)).name = name;
}

QList<Uebernahmezeile> Belegpruefung::uebernahme(int* ungueltig) const {
    QList<Uebernahmezeile> gewaehlt;
    if (ungueltig)
        *ungueltig = 0;
    for (const Belegzeile& zeile : reihe) {
        if (!zeile.angehakt)
            continue;
        // A negative or enormous unit price is no price to keep, like an unreadable one; nor
        // is a price in another currency, unless the user typed a euro price.
        const std::optional<double> preis = zeile.wirksamer_preis();
        const QString waehrung =
            zeile.position.waehrung.isEmpty() ? gelesen.waehrung : zeile.position.waehrung;
        const bool fremd = !waehrung.isEmpty() &&
                           waehrung.compare(u"EUR", Qt::CaseInsensitive) != 0 &&
                           !zeile.preis_getippt;
        if (!preis || !ist_gueltiger_preis(*preis) || fremd) {
            if (ungueltig)
                ++*ungueltig;
            continue;
        }
        // The name as the row shows it: the user may have corrected what was read.
        const QString name = ist_leer(zeile.name) ? zeile.position.name : getrimmt(zeile.name);
        const std::optional<QString>& einheit = zeile.position.einheit;
        // A factor the unit table gives needs no remembering; one the cook said does.
        const bool faktor_merken = zeile.faktor && zeile.faktor_herkunft != Faktorherkunft::Einheit;
        gewaehlt.append({zeile.zutat_id(), name,
                         einheit && !einheit->isEmpty() ? *einheit : STANDARDEINHEIT, *preis,
                         zeile.position.artikelnummer.isEmpty()
                             ? zeile.position.name
                             : zuordnungsschluessel(zeile.position.artikelnummer, QString()),
                         faktor_merken ? zeile.faktor : std::nullopt});
    }
    return gewaehlt;
}

QHash<qint64, double> Belegpruefung::neue_preise() const {
    QHash<qint64, double> preise;
    for (const Uebernahmezeile& z : uebernahme())
        if (z.zutat_id != NEU)
            preise.insert(z.zutat_id, z.preis);
    return preise;
}

} // namespace zelvo
