#include "zutaten_abgleich.h"

#include "text.h"

#include <QVarLengthArray>

#include <algorithm>
#include <utility>

namespace zelvo {

namespace {

// The words of a text that matching compares: lower-cased, split at runs of white
// space, at least three characters long; each word once.
QList<QString> woerter(const QString& text) {
    const QString klein = text.toLower();
    QList<QString> ergebnis;
    qsizetype anfang = 0;
    // Surrogates are never white space, so splitting by UTF-16 units keeps every
    // character outside the Basic Multilingual Plane whole.
    for (qsizetype i = 0; i <= klein.size(); ++i) {
        if (i < klein.size() && !ist_leerraum(klein[i].unicode()))
            continue;
        if (i > anfang) {
            QString wort = klein.mid(anfang, i - anfang);
            // A name has a handful of words; a linear look beats hashing them.
            if (zeichen_anzahl(wort) >= 3 && !ergebnis.contains(wort))
                ergebnis.append(std::move(wort));
        }
        anfang = i + 1;
    }
    return ergebnis;
}

using Lauf = std::pair<QList<qsizetype>::const_iterator, QList<qsizetype>::const_iterator>;

// The smallest index that every run holds; the runs ascend, the shortest comes first.
std::optional<qsizetype> erster_mit_allen(const QVarLengthArray<Lauf, 8>& laeufe) {
    QVarLengthArray<QList<qsizetype>::const_iterator, 8> stand;
    for (const Lauf& lauf : laeufe)
        stand.append(lauf.first);
    for (auto kandidat = laeufe[0].first; kandidat != laeufe[0].second; ++kandidat) {
        bool ueberall = true;
        for (qsizetype k = 1; k < laeufe.size() && ueberall; ++k) {
            stand[k] = std::lower_bound(stand[k], laeufe[k].second, *kandidat);
            // A run used up holds nothing later either.
            if (stand[k] == laeufe[k].second)
                return std::nullopt;
            ueberall = *stand[k] == *kandidat;
        }
        if (ueberall)
            return *kandidat;
    }
    return std::nullopt;
}

} // namespace

Zutatenliste::Zutatenliste(QList<ZutatZeile> zutaten)
    : zutaten(std::move(zutaten)) {
    for (qsizetype i = 0; i < this->zutaten.size(); ++i)
        for (const QString& wort : woerter(this->zutaten[i].name))
            wort_index[wort].append(i);
}

std::optional<qsizetype> Zutatenliste::bester_index(const QString& name) const {
    // Only ingredients that share a word can score, and the index lists them, ascending, for
    // each of the position's few words; the rest of a long list is never looked at.
    QVarLengthArray<Lauf, 8> laeufe;
    qsizetype treffer_gesamt = 0;
    const QList<QString> eigene = woerter(name);
    for (const QString& wort : eigene) {
        const auto treffer = wort_index.constFind(wort);
        if (treffer == wort_index.constEnd())
            continue;
        laeufe.append({treffer->constBegin(), treffer->constEnd()});
        treffer_gesamt += treffer->size();
    }
    // Only where no word is shared whole: a stem's hits then stand for the word, one run
    // for each of the position's words.
    std::vector<QList<qsizetype>> stammtreffer;
    if (laeufe.isEmpty()) {
        stammtreffer = stammverwandte(eigene);
        for (const QList<qsizetype>& t : stammtreffer) {
            laeufe.append({t.constBegin(), t.constEnd()});
            treffer_gesamt += t.size();
        }
    }
    if (laeufe.isEmpty())
        return std::nullopt;

    // Most positions name an ingredient with all of their words, and the earliest such one
    // wins outright: no score can be higher, and a tie goes to the earlier. Walking the
    // shortest list against the others finds it without counting the hits of a long list.
    std::sort(laeufe.begin(), laeufe.end(),
              [](const Lauf& a, const Lauf& b) { return a.second - a.first < b.second - b.first; });
    if (const std::optional<qsizetype> alle_woerter = erster_mit_allen(laeufe))
        return alle_woerter;

    std::optional<qsizetype> bester;
    int beste_punkte = 0;
    // Where the words are shared by a good part of the list, a score for every ingredient
    // costs no more than the hits themselves and is the quicker way to count them.
    if (treffer_gesamt * 16 >= zutaten.size()) {
        punkte.resize(static_cast<std::size_t>(zutaten.size()), 0);
        for (auto [anfang, ende] : laeufe) {
            for (; anfang != ende; ++anfang) {
                // Scores only grow, so the leader after the last word is the leader of
                // the final scores; on a tie the earlier ingredient stays ahead.
                const qsizetype i = *anfang;
                const int p = ++punkte[static_cast<std::size_t>(i)];
                if (p > beste_punkte || (p == beste_punkte && i < *bester)) {
                    bester = i;
                    beste_punkte = p;
                }
            }
        }
        // Only what was counted is cleared again.
        for (auto [anfang, ende] : laeufe)
            for (; anfang != ende; ++anfang)
                punkte[static_cast<std::size_t>(*anfang)] = 0;
        return bester;
    }

    // Otherwise the lists are merged: every ingredient that shares a word comes up once, in
    // list order, and its score is the number of lists it is in.
    const int hoechste_punkte = static_cast<int>(laeufe.size());
    while (beste_punkte < hoechste_punkte) {
        qsizetype naechster = -1;
        for (const auto& [anfang, ende] : laeufe)
            if (anfang != ende && (naechster < 0 || *anfang < naechster))
                naechster = *anfang;
        if (naechster < 0)
            break;
        int punkte = 0;
        for (auto& [anfang, ende] : laeufe) {
            if (anfang != ende && *anfang == naechster) {
                ++punkte;
                ++anfang;
            }
        }
        // In list order, only a higher score takes the lead: on a tie the earlier stays.
        if (punkte > beste_punkte) {
            bester = naechster;
            beste_punkte = punkte;
        }
    }
    return bester;
}

std::vector<QList<qsizetype>> Zutatenliste::stammverwandte(const QList<QString>& eigene) const {
    // German plurals and their singulars: Bun/Buns, Tomate/Tomaten, Zwiebel/Zwiebeln.
    static const QString ENDUNGEN[] = {QStringLiteral("s"), QStringLiteral("n"),
                                       QStringLiteral("en"), QStringLiteral("e")};
    // A compound is read from an ingredient's word of this many letters on; shorter ones
    // ("Eis", "Öl") end too many words by chance.
    constexpr qsizetype KLEINSTER_WORTTEIL = 4;
    std::vector<QList<qsizetype>> laeufe;
    for (const QString& wort : eigene) {
        QList<QString> formen;
        for (const QString& endung : ENDUNGEN) {
            formen.append(wort + endung);
            if (wort.endsWith(endung) && zeichen_anzahl(wort) - endung.size() >= 3)
                formen.append(wort.left(wort.size() - endung.size()));
        }
        QList<qsizetype> treffer;
        for (const QString& form : formen)
            if (const auto t = wort_index.constFind(form); t != wort_index.constEnd())
                treffer += *t;
        // Each ending of the word, and of the word without a plural's ending, looked up as
        // a whole word of the list: a handful of lookups, however long the list.
        QList<QString> staemme{wort};
        for (const QString& endung : ENDUNGEN)
            if (wort.endsWith(endung))
                staemme.append(wort.chopped(endung.size()));
        for (const QString& stamm : staemme)
            for (qsizetype ab = 1; stamm.size() - ab >= KLEINSTER_WORTTEIL; ++ab) {
                // Never from the middle of a character outside the first plane.
                if (stamm[ab].isLowSurrogate())
                    continue;
                if (const auto t = wort_index.constFind(stamm.mid(ab)); t != wort_index.constEnd())
                    treffer += *t;
            }
        if (treffer.isEmpty())
            continue;
        std::sort(treffer.begin(), treffer.end());
        treffer.erase(std::unique(treffer.begin(), treffer.end()), treffer.end());
        laeufe.push_back(std::move(treffer));
    }
    return laeufe;
}

std::optional<qint64> _match_zutat(const QString& name, const Zutatenliste& zutaten) {
    const std::optional<qsizetype> i = zutaten.bester_index(name);
    if (!i)
        return std::nullopt;
    return zutaten.zeilen()[*i].id;
}

} // namespace zelvo
