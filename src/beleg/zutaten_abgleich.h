#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <optional>
#include <vector>

namespace zelvo {

// One ingredient as a chooser offers it.
struct ZutatZeile {
    qint64 id = 0;
    QString name;
};

// The ingredients of one matching pass, in name order, with their names split into
// words once: every position of an invoice is matched against the same list, and
// splitting thousands of names for each of them would dominate the rebuild.
class Zutatenliste {
public:
    explicit Zutatenliste(QList<ZutatZeile> zutaten);

    const QList<ZutatZeile>& zeilen() const { return zutaten; }

    // Index into zeilen() of the ingredient sharing the most words with `name`, the
    // earliest on a tie. Where no word is shared whole, words of one stem count instead:
    // a plural or singular of the other ("Burger-Buns", "Tomate"), or a compound ending in
    // an ingredient's word ("Schlagsahne" for "Sahne"). Nothing when neither is found.
    // Counts in a table the list keeps between calls, so one list is asked from one thread
    // at a time.
    std::optional<qsizetype> bester_index(const QString& name) const;

private:
    // For each of a name's words that shares a stem with some ingredient's, the indices of
    // those ingredients, ascending.
    std::vector<QList<qsizetype>> stammverwandte(const QList<QString>& eigene) const;

    QList<ZutatZeile> zutaten;
    // word -> indices of the ingredients whose name has it, ascending
    QHash<QString, QList<qsizetype>> wort_index;
    // A score for every ingredient, all nought between calls: clearing the whole table for
    // each position was most of matching a long paste against a long list.
    mutable std::vector<int> punkte;
};

// The suggested ingredient for a position name: its id, or nothing. Words are the
// lower-cased pieces between runs of white space that have at least three characters,
// punctuation included ('pommes', '(tk)', 'burger-bun'); only whole words count.
std::optional<qint64> _match_zutat(const QString& name, const Zutatenliste& zutaten);

} // namespace zelvo
