/*
 * Answers questions about units by scanning the constant table EINHEITEN from the top, so the
 * first matching entry wins. Words and codes share the table but are looked up apart. Results
 * point into it, so they stay valid throughout and are not to be freed.
 */
#include "einheiten.h"

#include "text.h"

namespace zelvo {

namespace {

const Einheit* suche(QStringView schreibweise, Schreibart schreibart) {
    for (const Einheit& e : EINHEITEN)
        if (e.schreibart == schreibart &&
            schreibweise.compare(e.schreibweise, Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}

} // namespace

const Einheit* einheit_aus_wort(QStringView wort) {
    return suche(getrimmt_ansicht(wort), Schreibart::Wort);
}

const Einheit* einheit_aus_code(QStringView code) {
    return suche(code, Schreibart::Code);
}

bool gleiche_einheit(QStringView a, QStringView b) {
    return getrimmt_ansicht(a).compare(getrimmt_ansicht(b), Qt::CaseInsensitive) == 0;
}

QString tausendstel_einheit(QStringView einheit) {
    const Einheit* e = einheit_aus_wort(einheit);
    // "g" counts in "kg" and stops here; "kg" goes on to the word with teiler 1000, "g".
    if (!e || e->schreibweise != e->grundeinheit ||
        (e->art != Einheitsart::Masse && e->art != Einheitsart::Volumen))
        return QString();
    for (const Einheit& klein : EINHEITEN)
        if (klein.schreibart == Schreibart::Wort && klein.grundeinheit == e->grundeinheit &&
            klein.teiler == 1000 && klein.vielfaches == 1)
            return klein.schreibweise.toString();
    return QString();
}

bool ist_gebinde(QStringView einheit) {
    const Einheit* e = einheit_aus_wort(einheit);
    // "KTN" is found as a word, "XBX" only here; einheit_aus_code does not trim.
    if (!e)
        e = einheit_aus_code(getrimmt_ansicht(einheit));
    return e && e->art == Einheitsart::Gebinde;
}

} // namespace zelvo
