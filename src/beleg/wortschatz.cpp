#include "wortschatz.h"

#include <QRegularExpression>
#include <algorithm>
#include <cstdlib>
#include <vector>

namespace zelvo {

namespace {

// Letters only: a word with digits in it is a figure, a type or an article number, which
// one digit apart is another article.
bool nur_buchstaben(const QString& wort) {
    return !wort.isEmpty() &&
           std::all_of(wort.begin(), wort.end(), [](QChar c) { return c.isLetter(); });
}

// Edits between two words, in code points; more than `hoechstens` is reported as one more.
int abstand(const std::u32string& a, const std::u32string& b, int hoechstens) {
    const int n = int(a.size());
    const int m = int(b.size());
    if (std::abs(n - m) > hoechstens)
        return hoechstens + 1;
    std::vector<int> davor(size_t(m) + 1), jetzt(size_t(m) + 1);
    for (int k = 0; k <= m; ++k)
        davor[size_t(k)] = k;
    for (int i = 1; i <= n; ++i) {
        jetzt[0] = i;
        int kleinste = jetzt[0];
        for (int k = 1; k <= m; ++k) {
            const int ersetzt =
                davor[size_t(k - 1)] + (a[size_t(i - 1)] == b[size_t(k - 1)] ? 0 : 1);
            jetzt[size_t(k)] = std::min({ersetzt, davor[size_t(k)] + 1, jetzt[size_t(k - 1)] + 1});
            kleinste = std::min(kleinste, jetzt[size_t(k)]);
        }
        if (kleinste > hoechstens)
            return hoechstens + 1;
        std::swap(davor, jetzt);
    }
    return std::min(davor[size_t(m)], hoechstens + 1);
}

// Three letters and fewer are too short to tell a misreading from another word.
constexpr qsizetype KUERZESTES_WORT = 4;

} // namespace

Wortschatz::Wortschatz(const QStringList& namen) {
    static const QRegularExpression trenner(QStringLiteral("[^\\p{L}\\p{N}]+"));
    for (const QString& name : namen)
        for (const QString& wort : name.split(trenner, Qt::SkipEmptyParts))
            if (wort.size() >= KUERZESTES_WORT && nur_buchstaben(wort)) {
                // Folded, as the memory of assignments keeps its names ("ß" as "ss"); a
                // spelling with capitals wins over a folded memory of it.
                const QString klein = wort.toCaseFolded();
                if (!woerter.contains(klein) || woerter.value(klein) == klein)
                    woerter.insert(klein, wort);
            }
}

QString Wortschatz::berichtigt(const QString& wort) const {
    if (wort.size() < KUERZESTES_WORT || !nur_buchstaben(wort))
        return wort;
    const QString klein = wort.toCaseFolded();
    if (woerter.contains(klein))
        return wort;
    const std::u32string gelesen = klein.toStdU32String();
    const int hoechstens = gelesen.size() >= 7 ? 2 : 1;
    int naechste = hoechstens + 1;
    const QString* bester = nullptr;
    bool eindeutig = false;
    for (auto it = woerter.cbegin(); it != woerter.cend(); ++it) {
        const std::u32string bekannt = it.key().toStdU32String();
        int d = abstand(gelesen, bekannt, hoechstens);
        // Two glyphs misread keep a word's length; two more or fewer make another word
        // ("Mangold" is no "Mango").
        if (d == 2 && bekannt.size() != gelesen.size())
            d = hoechstens + 1;
        if (d < naechste) {
            naechste = d;
            bester = &it.value();
            eindeutig = true;
        } else if (d == naechste && d <= hoechstens) {
            eindeutig = false;
        }
    }
    if (!bester || !eindeutig)
        return wort;
    if (wort == wort.toUpper() && wort != wort.toLower())
        return bester->toUpper();
    QString aus = *bester;
    aus[0] = wort[0].isUpper() ? aus[0].toUpper() : aus[0].toLower();
    return aus;
}

QString mit_wortschatz(const QString& text, const Wortschatz& wortschatz) {
    if (wortschatz.leer())
        return text;
    static const QRegularExpression wort(QStringLiteral("\\p{L}+"));
    QString aus;
    aus.reserve(text.size());
    qsizetype bis = 0;
    for (auto treffer = wort.globalMatch(text); treffer.hasNext();) {
        const auto t = treffer.next();
        // Only a word standing alone: "Type550" or "2kg" is no word of a name.
        const qsizetype anfang = t.capturedStart();
        const qsizetype ende = t.capturedEnd();
        const bool allein = (anfang == 0 || !text[anfang - 1].isLetterOrNumber()) &&
                            (ende == text.size() || !text[ende].isLetterOrNumber());
        aus += QStringView(text).mid(bis, anfang - bis);
        aus += allein ? wortschatz.berichtigt(t.captured()) : t.captured();
        bis = ende;
    }
    aus += QStringView(text).mid(bis);
    return aus;
}

Belegergebnis mit_wortschatz(const Belegergebnis& ergebnis, const Wortschatz& wortschatz) {
    Belegergebnis aus = ergebnis;
    if (wortschatz.leer())
        return aus;
    for (Belegposition& p : aus.positionen) {
        if (p.quelle != Quelle::Texterkennung)
            continue;
        const QString zeile = mit_wortschatz(p.rohtext, wortschatz);
        if (zeile == p.rohtext)
            continue;
        const QList<Belegposition> neu = aus_text(zeile, Quelle::Texterkennung).positionen;
        if (neu.size() == 1)
            p = neu.front();
    }
    return aus;
}

} // namespace zelvo
