#include "belegpruefung.h"

#include "lieferant.h"
#include "pruefung.h"
#include "text.h"
#include "wortschatz.h"
#include "zahlen.h"
#include "zuordnung_store.h"
#include "zutaten_abgleich.h"
#include "zutaten_store.h"

#include <utility>

namespace zelvo {

namespace {
const QString ZWEIMAL = QStringLiteral("Zutat zweimal auf dem Beleg");
} // namespace

Belegpruefung::Belegpruefung(const Belegergebnis& ergebnis, const std::vector<Zutat>& zutaten,
                             const QHash<QString, qint64>& gemerkt)
    : gelesen(ergebnis) {
    QList<ZutatZeile> zeilen_der_liste;
    zeilen_der_liste.reserve(static_cast<qsizetype>(zutaten.size()));
    QHash<qint64, std::size_t> platz_von;
    platz_von.reserve(static_cast<qsizetype>(zutaten.size()));
    for (std::size_t i = 0; i < zutaten.size(); ++i) {
        zeilen_der_liste.append({zutaten[i].id, zutaten[i].name});
        platz_von.insert(zutaten[i].id, i);
    }
    const Zutatenliste liste(std::move(zeilen_der_liste));

    // A credit note's price is no purchase price: none of its rows starts checked.
    const bool gutschrift = gelesen.e_rechnung && gelesen.e_rechnung->gutschrift;
    reihe.reserve(static_cast<std::size_t>(gelesen.positionen.size()));
    for (const Belegposition& p : gelesen.positionen) {
        Belegzeile zeile;
        zeile.position = p;
        zeile.name = p.name;
        zeile.preis = p.einzelpreis;
        // What this article, else this name, went to last time comes before the
        // word-overlap suggestion; an ingredient deleted since is forgotten.
        auto erinnert =
            platz_von.constFind(gemerkt.value(zuordnungsschluessel(p.artikelnummer, p.name), 0));
        if (erinnert == platz_von.constEnd() && !p.artikelnummer.isEmpty())
            erinnert = platz_von.constFind(gemerkt.value(zuordnungsname(p.name), 0));
        if (erinnert != platz_von.constEnd()) {
            zeile.zutat = zutaten[*erinnert];
            zeile.herkunft = Wahlherkunft::Gedaechtnis;
        } else if (const std::optional<qsizetype> treffer = liste.bester_index(p.name)) {
            zeile.zutat = zutaten[static_cast<std::size_t>(*treffer)];
            zeile.herkunft = Wahlherkunft::Vorschlag;
        }
        pruefe(zeile);
        // A row that looks wrong is not taken over unless the user says so.
        zeile.angehakt = zeile.hinweise.isEmpty() && !gutschrift;
        reihe.push_back(std::move(zeile));
    }
    doppelte_markieren();
}

Belegpruefung Belegpruefung::lade(SQLite::Database& con, const Belegergebnis& gelesen_roh) {
    // Nothing to match: a text without positions empties the table at once.
    if (gelesen_roh.positionen.isEmpty())
        return Belegpruefung(gelesen_roh, {}, {});
    const std::vector<Zutat> zutaten = ZutatenStore(con).alle();
    const ZuordnungStore gedaechtnis(con);
    // The supplier as the kitchen knows it, so that its memory and its history are one.
    Belegergebnis gelesen = gelesen_roh;
    const QStringList lieferanten = gedaechtnis.lieferanten();
    if (!gelesen.lieferant.isEmpty())
        gelesen.lieferant = bekannter_lieferant(gelesen.lieferant, lieferanten);
    QHash<QString, qint64> gemerkt = gedaechtnis.von(gelesen.lieferant);
    // A supplier's own memory first, then what was assigned without a supplier.
    if (!gelesen.lieferant.isEmpty())
        for (auto [name, id] : gedaechtnis.von(QString()).asKeyValueRange())
            if (!gemerkt.contains(name))
                gemerkt.insert(name, id);
    if (!gelesen.aus_texterkennung()) {
        Belegpruefung pruefung(gelesen, zutaten, gemerkt);
        pruefung.lieferanten = lieferanten;
        return pruefung;
    }
    // A recognised name a letter or two from the kitchen's own words is read as those.
    QStringList bekannte_namen;
    bekannte_namen.reserve(static_cast<qsizetype>(zutaten.size()) + gemerkt.size());
    for (const Zutat& z : zutaten)
        bekannte_namen.append(z.name);
    for (const QString& schluessel : gemerkt.keys())
        if (!ist_nummernschluessel(schluessel))
            bekannte_namen.append(schluessel);
    Belegpruefung pruefung(mit_wortschatz(gelesen, Wortschatz(bekannte_namen)), zutaten, gemerkt);
    pruefung.lieferanten = lieferanten;
    return pruefung;
}

Preisherkunft Belegpruefung::herkunft() const {
    return {gelesen.e_rechnung ? Preisquelle::ERechnung : Preisquelle::Beleg, gelesen.dokument,
            gelesen.lieferant};
}

void Belegpruefung::pruefe(Belegzeile& zeile) const {
    zeile.hinweise = zeile.preis
                         ? pruefe_position(zeile.position.einheit, *zeile.preis, zeile.zutat)
                         : QStringList{QStringLiteral("Preis unlesbar")};
    // The printed unit price is the one read; a typed one is the user's answer to this.
    if (zeile.position.unstimmig && !zeile.preis_getippt)
        zeile.hinweise << QStringLiteral("Menge × Einzelpreis ergibt nicht den Betrag");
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
    // Another row may have named the same ingredient until now.
    for (Belegzeile& z : reihe)
        pruefe(z);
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
        // A negative or enormous unit price is no price to keep, like an unreadable one.
        if (!zeile.preis || !ist_gueltiger_preis(*zeile.preis)) {
            if (ungueltig)
                ++*ungueltig;
            continue;
        }
        // The name as the row shows it: the user may have corrected what was read.
        const QString name = ist_leer(zeile.name) ? zeile.position.name : getrimmt(zeile.name);
        const std::optional<QString>& einheit = zeile.position.einheit;
        gewaehlt.append({zeile.zutat_id(), name,
                         einheit && !einheit->isEmpty() ? *einheit : STANDARDEINHEIT, *zeile.preis,
                         zeile.position.artikelnummer.isEmpty()
                             ? zeile.position.name
                             : zuordnungsschluessel(zeile.position.artikelnummer, QString())});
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
