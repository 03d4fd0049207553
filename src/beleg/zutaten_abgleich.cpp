#include "zutaten_abgleich.h"

#include "text.h"

#include <utility>
#include <vector>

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

} // namespace

Zutatenliste::Zutatenliste(QList<ZutatZeile> zutaten)
    : zutaten(std::move(zutaten)) {
    for (qsizetype i = 0; i < this->zutaten.size(); ++i)
        for (const QString& wort : woerter(this->zutaten[i].name))
            wort_index[wort].append(i);
}

std::optional<qsizetype> Zutatenliste::bester_index(const QString& name) const {
    // Only ingredients that share a word can score, and the index lists them for each
    // of the position's few words; the rest of a long list is never looked at.
    std::vector<int> punkte;
    std::optional<qsizetype> bester;
    int beste_punkte = 0;
    for (const QString& wort : woerter(name)) {
        const auto treffer = wort_index.constFind(wort);
        if (treffer == wort_index.constEnd())
            continue;
        if (punkte.empty())
            punkte.assign(static_cast<std::size_t>(zutaten.size()), 0);
        for (qsizetype i : *treffer) {
            // Scores only grow, so the leader after the last word is the leader of
            // the final scores; on a tie the earlier ingredient stays ahead.
            const int p = ++punkte[static_cast<std::size_t>(i)];
            if (p > beste_punkte || (p == beste_punkte && i < *bester)) {
                bester = i;
                beste_punkte = p;
            }
        }
    }
    return bester;
}

std::optional<qint64> _match_zutat(const QString& name, const Zutatenliste& zutaten) {
    const std::optional<qsizetype> i = zutaten.bester_index(name);
    if (!i)
        return std::nullopt;
    return zutaten.zeilen()[*i].id;
}

} // namespace zelvo
