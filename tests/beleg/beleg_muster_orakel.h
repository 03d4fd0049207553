#pragma once

// The three invoice patterns once more, for a backtracking regular-expression engine
// (PCRE2 behind QRegularExpression) with every class written out, so that the
// hand-written matchers can be compared with an independent engine. Slow on purpose:
// only for tests and the fuzz target.

#include "beleg_parser_muster.h"

#include <QList>
#include <QRegularExpression>
#include <QString>

#include <string>
#include <vector>

namespace zelvo::orakel {

inline QString einheiten_ohne_gross_klein() {
    // Each letter with everything that equals it after simple case folding, and i with
    // ı and İ.
    auto buchstabe = [](QChar c) -> QString {
        switch (c.unicode()) {
        case u'k':
            return QStringLiteral("[kK\\x{212A}]");
        case u's':
            return QStringLiteral("[sS\\x{17F}]");
        case u'i':
            return QStringLiteral("[iI\\x{130}\\x{131}]");
        case u'ü':
            return QStringLiteral("[\\x{FC}\\x{DC}]");
        default:
            return QStringLiteral("[%1%2]").arg(QString(c), QString(c.toUpper()));
        }
    };
    QStringList alternativen;
    for (const EinheitZuordnung& eintrag : EINHEIT_MAP) {
        QString muster;
        for (const QChar c : als_qstring(eintrag.wort))
            muster += buchstabe(c);
        alternativen << muster;
    }
    return QStringLiteral("(") + alternativen.join(u'|') + QStringLiteral(")");
}

inline const QString WORT = QStringLiteral("[\\p{L}\\p{N}_]");
inline const QString LEER = QStringLiteral("[\\x{9}-\\x{D}\\x{1C}-\\x{20}\\x{85}\\x{A0}\\x{1680}"
                                           "\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}"
                                           "\\x{205F}\\x{3000}]");

inline const QRegularExpression& betrag() {
    static const QRegularExpression re(QStringLiteral(
        "(?<!\\p{Nd})(\\p{Nd}{1,3}(?:\\.\\p{Nd}{3})*|\\p{Nd}+),(\\p{Nd}{2})(?!\\p{Nd})"));
    return re;
}

inline const QRegularExpression& einheit() {
    // \b in front of a unit word, whose first letter is a word character, is no word
    // character before it.
    static const QRegularExpression re(
        QStringLiteral("(?<!%1)%2(?!%1)").arg(WORT, einheiten_ohne_gross_klein()));
    return re;
}

inline const QRegularExpression& menge() {
    static const QRegularExpression re(QStringLiteral("(\\p{Nd}+(?:,\\p{Nd}+)?)%1*%2(?!%3)")
                                           .arg(LEER, einheiten_ohne_gross_klein(), WORT));
    return re;
}

// All non-overlapping matches as "start:end/g1start:g1end/g2start:g2end" in UTF-16 units.
inline QStringList alle(const QRegularExpression& re, const QString& text) {
    QStringList aus;
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        QString eintrag = QStringLiteral("%1:%2").arg(m.capturedStart()).arg(m.capturedEnd());
        for (int g = 1; g <= re.captureCount(); ++g)
            eintrag += QStringLiteral("/%1:%2").arg(m.capturedStart(g)).arg(m.capturedEnd(g));
        aus << eintrag;
    }
    return aus;
}

// The same from a hand-written matcher, its code-point offsets turned into UTF-16 units.
// A text without surrogates is also searched as UTF-16, which must give the same.
template <typename Muster>
QStringList alle(const Muster& muster, const QString& text, int gruppen) {
    const std::u32string codes = codepunkte(text);
    std::vector<qsizetype> einheit16(codes.size() + 1, 0);
    for (std::size_t i = 0; i < codes.size(); ++i)
        einheit16[i + 1] = einheit16[i] + (QChar::requiresSurrogates(codes[i]) ? 2 : 1);
    auto sammle = [&](auto ansicht) {
        QStringList aus;
        std::size_t ab = 0;
        while (const auto t = muster.suche(ansicht, ab)) {
            QString eintrag =
                QStringLiteral("%1:%2").arg(einheit16[t->anfang]).arg(einheit16[t->ende]);
            eintrag +=
                QStringLiteral("/%1:%2").arg(einheit16[t->g1_anfang]).arg(einheit16[t->g1_ende]);
            if (gruppen == 2)
                eintrag += QStringLiteral("/%1:%2")
                               .arg(einheit16[t->g2_anfang])
                               .arg(einheit16[t->g2_ende]);
            aus << eintrag;
            ab = t->ende;
        }
        return aus;
    };
    QStringList aus = sammle(std::u32string_view(codes));
    if (codes.size() == static_cast<std::size_t>(text.size())) {
        const std::u16string_view einheiten(QStringView(text).utf16(),
                                            static_cast<std::size_t>(text.size()));
        if (sammle(einheiten) != aus)
            aus << QStringLiteral("(UTF-16 search differs)");
    }
    return aus;
}

} // namespace zelvo::orakel
