// The invoice parser on arbitrary input, under the sanitizers. Besides not crashing, its
// result must equal that of a plain reference built on a backtracking regular-expression
// engine (the patterns with every class written out), and the three hand-written
// matchers must find exactly the matches of that engine.
//
// The first byte chooses how the rest is read: as UTF-8, or as a sequence of tokens
// (digits of several scripts, separators, unit words and their case variants, skip
// words, line breaks), which reaches the interesting shapes far sooner.

#include "../tests/beleg/beleg_muster_orakel.h"
#include "beleg_parser.h"
#include "beleg_parser_muster.h"
#include "text.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace zelvo;

namespace {

// An input byte is masked with 63 to pick an entry, so the table must hold 64 of them: bytes 26,
// 90, 154 and 218 all give "kg". Moving an entry changes what stored inputs mean.
const char* const TOKENS[64] = {
    "0",       "1",     "5",     "9",        "１",      "𝟏",       "٣",      ",",
    ",",       ".",     ":",     "-",        "|",       "x",       "×",      "*",
    " ",       "  ",    "\t",    "\u00A0",   "\u3000",  "\n",      "\r\n",   "\r",
    "\u2028",  "\x1f",  "kg",    "g",        "l",       "ml",      "stk",    "Stück",
    "STUECK",  "st",    "ſt",    "Portion",  "PORTİON", "dose",    "Pkg",    "packung",
    "\u212Ag", "summe", "MwSt",  "Kunde",    "İBAN",    "Tomaten", "Öl",     "🍅",
    "𝐀",       "²",     "①",     "⑩",        "_",       "é",       "\u0301", "€",
    "/",       "EUR",   "12,50", "1.234,56", "0,00",    "2 ",      ",99",    "0,5"};

bool in_satz(QChar c, bool mit_tab_und_strich) {
    return QStringView(u" .:-x×*").contains(c) || (mit_tab_und_strich && (c == u'\t' || c == u'|'));
}

// Strips separators from both ends and leaves those inside alone, so "- Tomaten :" becomes
// "Tomaten". Text made of separators alone comes back empty, which the length check in referenz
// then drops.
QString getrimmt_um(QString s, bool mit_tab_und_strich) {
    while (!s.isEmpty() && in_satz(s.front(), mit_tab_und_strich))
        s.remove(0, 1);
    while (!s.isEmpty() && in_satz(s.back(), mit_tab_und_strich))
        s.chop(1);
    return s;
}

// Digits of any script as ASCII, the decimal comma as a point.
double als_zahl(const QString& s, int exponent) {
    // Goes by code point, because a digit such as "𝟏" takes two QChars. The exponent is written
    // into the text instead of multiplied in afterwards, so the value is rounded once: "250" with
    // -3 is read as "250e-3", that is 0.25.
    QString ascii;
    for (const char32_t c : s.toUcs4())
        ascii += c == U',' ? QChar(u'.') : QChar(u'0' + QChar::digitValue(c));
    if (exponent)
        ascii += QStringLiteral("e%1").arg(exponent);
    bool ok = false;
    const double wert = ascii.toDouble(&ok);
    return ok ? wert : std::strtod(ascii.toLatin1().constData(), nullptr); // beyond range
}

QList<Position> referenz(const QString& text) {
    // CR LF stands first among the alternatives so that the pair counts as one break.
    static const QRegularExpression umbruch(
        QStringLiteral("\\r\\n|[\\n\\x{B}\\f\\r\\x{1C}-\\x{1E}\\x{85}\\x{2028}\\x{2029}]"));
    static const QRegularExpression leerlauf(orakel::LEER + QStringLiteral("{2,}"));
    QStringList zeilen = text.split(umbruch);
    if (!zeilen.isEmpty() && zeilen.back().isEmpty())
        zeilen.removeLast();
    QList<Position> aus;
    for (const QString& zeile : zeilen) {
        const QString l = getrimmt(zeile);
        if (zeichen_anzahl(l) < 3)
            continue;
        const QString low = l.toLower(); // Qt's full mapping: İ becomes i and a dot
        bool summenzeile = false;
        // A substring is enough: a summary word inside a longer word drops the line too.
        for (const std::u32string_view wort : SUMMENWOERTER)
            summenzeile = summenzeile || low.contains(QString::fromUcs4(wort.data(), wort.size()));
        if (summenzeile)
            continue;
        QRegularExpressionMatch betrag;
        // The loop keeps the last match, so where a unit price stands before the line's amount,
        // the amount further right is the one taken.
        for (auto it = orakel::betrag().globalMatch(l); it.hasNext();)
            betrag = it.next();
        if (!betrag.hasMatch())
            continue;
        // Points in the whole part only group thousands: "1.234" and "56" become "1234,56" and
        // then 1234.56.
        const double preis =
            als_zahl(betrag.captured(1).remove(u'.') + u',' + betrag.captured(2), 0);
        // Written as a negation so that NaN is turned away along with zero.
        if (!(preis > 0))
            continue;
        const QString p = l.left(betrag.capturedStart());
        QString name = getrimmt_um(p, true);
        // Taking out the quantities can leave double spaces and a bare separator at the end, hence
        // the second trim: "Tomaten - 2 kg" goes through "Tomaten - " to "Tomaten". Tab and bar
        // are stripped in the first trim only.
        name.replace(orakel::menge(), QString());
        name.replace(leerlauf, QStringLiteral(" "));
        name = getrimmt_um(name, false);
        if (zeichen_anzahl(name) < 2)
            continue;
        // Ends false at the first character that is no digit, so "12 345" is dropped as a name and
        // "12er Eier" is kept.
        bool nur_ziffern = false;
        for (const char32_t c : QString(name).remove(u' ').toUcs4()) {
            nur_ziffern = QChar::digitValue(c) != -1;
            if (!nur_ziffern)
                break;
        }
        if (nur_ziffern)
            continue;
        Position position{l, name, preis, {}, {}, {}, {}, false};
        // Gives null for a word the table does not hold; the position then keeps an empty unit.
        auto einheit_von = [](const QString& wort) -> const EinheitZuordnung* {
            const QString klein = wort.toLower();
            for (const EinheitZuordnung& e : EINHEIT_MAP)
                if (klein == QString::fromUcs4(e.wort.data(), e.wort.size()))
                    return &e;
            return nullptr;
        };
        // The quantity is looked for only left of the amount, so the amount cannot be taken for
        // one. Only when there is none is a bare unit word looked for, and then in the whole line,
        // behind the amount as well.
        if (const auto m = orakel::menge().match(p); m.hasMatch()) {
            const EinheitZuordnung* e = einheit_von(m.captured(2));
            const bool tausendstel = e && e->in_tausendsteln;
            position.menge = als_zahl(m.captured(1), tausendstel ? -3 : 0);
            if (e)
                position.einheit = e->einheit.toString();
        } else if (const auto m = orakel::einheit().match(l); m.hasMatch()) {
            if (const EinheitZuordnung* e = einheit_von(m.captured(1)))
                position.einheit = e->einheit.toString();
        }
        // The kitchen's reading of the name is one step after the patterns, the same here.
        kuechengerecht(position);
        aus << position;
    }
    return aus;
}

// No tolerance: both sides must round to the same double. NaN counts as equal to NaN, which ==
// alone would report as a difference.
bool gleich(double a, double b) {
    return a == b || (a != a && b != b);
}

// 17 significant digits tell any two different doubles apart, so a difference in the last bit
// shows in the report.
QString beschreibe(const Position& p) {
    return QStringLiteral("[%1|%2|%3|%4|%5]")
        .arg(p.rohtext, p.name, QString::number(p.preis, 'g', 17),
             p.menge ? QString::number(*p.menge, 'g', 17) : QStringLiteral("-"),
             p.einheit.value_or(QStringLiteral("-")));
}

// Percent-encoding keeps control characters and unusual line breaks visible on one line. The abort
// is what makes the fuzzer count the input as a failure and keep it.
[[noreturn]] void abweichung(const char* was, const QString& text, const QString& hand,
                             const QString& engine) {
    std::fprintf(stderr, "%s differs on %s\nhand:   %s\nengine: %s\n", was,
                 text.toUtf8().toPercentEncoding(" ").constData(), qPrintable(hand),
                 qPrintable(engine));
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    if (groesse == 0)
        return 0;
    QString text;
    // An odd first byte selects the tokens: the bytes 1, 2, 16, 26 give "5 kg".
    if (daten[0] & 1) {
        for (std::size_t i = 1; i < groesse; ++i)
            text += QString::fromUtf8(TOKENS[daten[i] & 63]);
    } else {
        // Malformed UTF-8 becomes replacement characters here and does not reach the parser as raw
        // bytes.
        text = QString::fromUtf8(reinterpret_cast<const char*>(daten + 1),
                                 static_cast<qsizetype>(groesse - 1));
    }

    const QList<Position> hand = parse_positionen(text);

    // The matchers get the whole text, not single lines, so line breaks inside a possible match
    // are tried as well. They are compared before the parsed positions, so that a difference in
    // one of them is reported under its own name.
    const QStringList b = orakel::alle(BETRAG, text, 2), bo = orakel::alle(orakel::betrag(), text);
    if (b != bo)
        abweichung("BETRAG", text, b.join(u' '), bo.join(u' '));
    const QStringList e = orakel::alle(EINHEIT, text, 1),
                      eo = orakel::alle(orakel::einheit(), text);
    if (e != eo)
        abweichung("EINHEIT", text, e.join(u' '), eo.join(u' '));
    const QStringList m = orakel::alle(MENGE, text, 2), mo = orakel::alle(orakel::menge(), text);
    if (m != mo)
        abweichung("MENGE", text, m.join(u' '), mo.join(u' '));

    const QList<Position> engine = referenz(text);
    QStringList h, r;
    for (const Position& p : hand)
        h << beschreibe(p);
    for (const Position& p : engine)
        r << beschreibe(p);
    // The sizes are compared first, and the loop runs only while ok holds, so neither list is
    // indexed past its end. Likewise both quantities are known to be present or absent together
    // before they are dereferenced.
    bool ok = hand.size() == engine.size();
    for (qsizetype i = 0; ok && i < hand.size(); ++i)
        ok = hand[i].rohtext == engine[i].rohtext && hand[i].name == engine[i].name &&
             gleich(hand[i].preis, engine[i].preis) && hand[i].einheit == engine[i].einheit &&
             hand[i].menge.has_value() == engine[i].menge.has_value() &&
             (!hand[i].menge || gleich(*hand[i].menge, *engine[i].menge));
    if (!ok)
        abweichung("parse_positionen", text, h.join(u' '), r.join(u' '));

    // These hold whatever the reference says: agreement alone would let through a price both sides
    // got wrong.
    for (const Position& p : hand)
        if (!(p.preis > 0) || p.einzelpreis() < 0)
            abweichung("price", text, beschreibe(p), QString());
    return 0;
}
