#include "ocr_woerter.h"

#include "beleg_parser.h"

#include <QRegularExpression>
#include <QString>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace zelvo {

namespace {

bool ist_menge(const QString& wort) {
    static const QRegularExpression menge(QStringLiteral("^\\d+(,\\d+)?$"));
    return menge.match(wort).hasMatch();
}

bool ist_betrag(const QString& wort) {
    static const QRegularExpression betrag(QStringLiteral("^-?\\d[\\d.]*,\\d\\d$"));
    return betrag.match(wort).hasMatch();
}

// What the litre's "l" of a quantity column comes out as: a stroke, read as a one, a
// capital I, a bar or a dotless i. (A gram's "g" read as a nine did not occur in the
// measurement.)
QString als_einheit(const QString& wort) {
    if (wort == QStringLiteral("1") || wort == QStringLiteral("I") || wort == QStringLiteral("|") ||
        wort == QStringLiteral("l") || wort == QStringLiteral("ı"))
        return QStringLiteral("l");
    return {};
}

// Pieces written, or read, as "Stck." — a spelling the parser's unit words lack, so that
// the row's quantity would end up in its name.
const QRegularExpression& stueck_geschrieben() {
    static const QRegularExpression muster(QStringLiteral("^(?:Stck|STCK|stck)\\.?$"));
    return muster;
}

// A last glyph set apart from the quantity's digits by a space: the engine reads a litre's
// "l" with a hooked foot, as monospaced fonts draw it, as a seven, a "T", a "t" or a
// bracket. No digit of a number stands a space apart from the one before it.
QString als_abgesetzte_einheit(const QString& zeichen) {
    if (const QString l = als_einheit(zeichen); !l.isEmpty())
        return l;
    // A gram's "g" with its tail closed or dropped.
    if (zeichen == QStringLiteral("9") || zeichen == QStringLiteral("q"))
        return QStringLiteral("g");
    if (zeichen == QStringLiteral("7") || zeichen == QStringLiteral("T") ||
        zeichen == QStringLiteral("t") || zeichen == QStringLiteral("]") ||
        zeichen == QStringLiteral(")"))
        return QStringLiteral("l");
    return {};
}

// On photos the gap between a quantity and its "l" often holds a fleck the engine reads as
// a full stop or a colon: "13.1", "13:1", "7.l". German quantities never take a decimal
// point.
const QRegularExpression& menge_punkt_einheit() {
    static const QRegularExpression muster(QStringLiteral("^(\\d+(?:,\\d+)?)[.:]([1Il|ı])$"));
    return muster;
}

// A reading of a quantity column's word, and what it stands for.
struct Lesefehler {
    QRegularExpression muster;
    QString ersatz;
};

// Misreadings of the quantity in front of an amount, as the measurement shows them on
// photos and small print: a fleck after the number read as a full stop or comma ("13,5.",
// "17.Stk"), "15,5 l" as "15.51", the one of "14kg" or "1kg" as an l or an i, a stray
// letter glued to "9kg" ("Y9kg", "9Kkg"). Amounts are put right before, so a unit price
// "15.51" is one no more.
const std::vector<Lesefehler>& mengenfehler() {
    static const std::vector<Lesefehler> fehler = {
        {QRegularExpression(QStringLiteral("^(\\d+(?:,\\d+)?)[.,:]$")), QStringLiteral("\\1")},
        {QRegularExpression(QStringLiteral("^(\\d+(?:,\\d+)?)\\.(Stk|Stck|STK|STCK|kg|Kg|Bund)$")),
         QStringLiteral("\\1 \\2")},
        {QRegularExpression(QStringLiteral("^(\\d+)\\.(\\d)[1Il|]$")), QStringLiteral("\\1,\\2 l")},
        {QRegularExpression(QStringLiteral("^[lI](\\d(?:,\\d+)?(?:kg|Kg|g|l)?)$")),
         QStringLiteral("1\\1")},
        {QRegularExpression(QStringLiteral("^[lIi|](kg|Kg|g|Stk)$")), QStringLiteral("1\\1")},
        {QRegularExpression(QStringLiteral("^[A-Za-z](\\d+(?:,\\d+)?kg)$")), QStringLiteral("\\1")},
        {QRegularExpression(QStringLiteral("^(\\d+(?:,\\d+)?)Kkg$")), QStringLiteral("\\1kg")},
    };
    return fehler;
}

// An amount read with a full stop for its comma: "14.24" where the row's amount stands.
const QRegularExpression& betrag_mit_punkt() {
    static const QRegularExpression muster(QStringLiteral("^(-?\\d{1,3})\\.(\\d\\d)$"));
    return muster;
}

// A digit's box is at most about four fifths as wide as it is high, in the fonts of
// invoices and on photos alike; a quantity's box wider than 1.15 times its height a digit
// holds a glyph more than its text.
constexpr float ZIFFER_BREITE = 0.8f;
constexpr float VERSCHLUCKT = 1.15f;

// The engine sometimes drops the thin "l" after a whole quantity ("8 l" comes out as "8")
// but keeps it inside the word's box, which is then far wider than its digits.
bool verschluckte_einheit(const WortBox& wort) {
    static const QRegularExpression ganz(QStringLiteral("^\\d{1,3}$"));
    return ganz.match(wort.text).hasMatch() && wort.hoehe > 0 &&
           wort.breite > VERSCHLUCKT * wort.hoehe * float(wort.text.size());
}

bool ist_einheitswort(const QString& wort);

} // namespace

std::vector<GelesenesWort> mengen_berichtigt(const std::vector<GelesenesWort>& zeile) {
    std::vector<GelesenesWort> aus = zeile;
    const auto betrag = [&](size_t i) { return i < aus.size() && ist_betrag(aus[i].box.text); };
    // Amounts first: the quantity is told by the amount after it. Only behind a quantity
    // ("16", "9kg"), so that a date's "21.12" at the end of a line stays a date.
    static const QRegularExpression mengenartig(QStringLiteral("^\\d+(,\\d+)?\\p{L}{0,4}$"));
    bool menge_davor = false;
    for (size_t i = 1; i < aus.size(); ++i) {
        menge_davor = menge_davor || mengenartig.match(aus[i - 1].box.text).hasMatch();
        const bool letztes = i + 1 == aus.size();
        if (menge_davor && (letztes || betrag(i + 1)) &&
            betrag_mit_punkt().match(aus[i].box.text).hasMatch())
            aus[i].box.text.replace(QLatin1Char('.'), QLatin1Char(','));
    }
    for (size_t i = 1; i < aus.size(); ++i) {
        // Right before the amount, or before the unit word before it.
        if (!betrag(i + 1) && !(betrag(i + 2) && !ist_menge(aus[i + 1].box.text)))
            continue;
        QString& text = aus[i].box.text;
        for (const Lesefehler& f : mengenfehler()) {
            if (!f.muster.match(text).hasMatch())
                continue;
            text.replace(f.muster, f.ersatz);
            // The glyph edges no longer belong to the characters.
            aus[i].zeichen_links.clear();
            aus[i].zeichen_rechts.clear();
            break;
        }
    }
    return aus;
}

std::vector<WortBox> zeile_berichtigt(const std::vector<GelesenesWort>& zeile) {
    return zeilenanfang_berichtigt(preise_nachgerechnet(preiszeichen_berichtigt(
        einheit_nach_zahl_berichtigt(einheiten_berichtigt(mengen_berichtigt(zeile))))));
}

std::vector<WortBox> einheiten_berichtigt(const std::vector<GelesenesWort>& zeile) {
    std::vector<WortBox> aus;
    for (size_t i = 0; i < zeile.size(); ++i) {
        const GelesenesWort& w = zeile[i];
        const bool betrag_danach = i + 1 < zeile.size() && ist_betrag(zeile[i + 1].box.text);
        const QString& text = w.box.text;
        if (betrag_danach && !aus.empty() && ist_menge(aus.back().text) &&
            !ist_betrag(aus.back().text)) {
            if (const QString einheit = als_einheit(text); !einheit.isEmpty()) {
                WortBox b = w.box;
                b.text = einheit;
                aus.push_back(b);
                continue;
            }
            if (stueck_geschrieben().match(text).hasMatch()) {
                WortBox b = w.box;
                b.text = QStringLiteral("Stk");
                aus.push_back(b);
                continue;
            }
        }
        if (betrag_danach) {
            if (const auto treffer = menge_punkt_einheit().match(text); treffer.hasMatch()) {
                const QString zahl = treffer.captured(1);
                const size_t n = w.zeichen_links.size();
                // Split where the glyphs say when they are known, else by the share of the
                // characters.
                const float teilung =
                    n == size_t(text.size())
                        ? float(w.zeichen_rechts[size_t(zahl.size()) - 1])
                        : w.box.x + w.box.breite * float(zahl.size()) / float(text.size());
                WortBox menge = w.box;
                menge.text = zahl;
                menge.breite = teilung - menge.x;
                WortBox einheit = w.box;
                einheit.text = QStringLiteral("l");
                einheit.x = n == size_t(text.size()) ? float(w.zeichen_links[n - 1]) : teilung;
                einheit.breite = w.box.x + w.box.breite - einheit.x;
                aus.push_back(menge);
                aus.push_back(einheit);
                continue;
            }
        }
        if (betrag_danach && verschluckte_einheit(w.box)) {
            WortBox menge = w.box;
            menge.breite = menge.hoehe * ZIFFER_BREITE * float(text.size());
            WortBox einheit = w.box;
            einheit.text = QStringLiteral("l");
            einheit.x = menge.x + menge.breite;
            einheit.breite = w.box.x + w.box.breite - einheit.x;
            aus.push_back(menge);
            aus.push_back(einheit);
            continue;
        }
        const size_t n = w.zeichen_links.size();
        // A row that starts with its quantity has the goods' name after it.
        const bool name_danach =
            i == 0 && i + 1 < zeile.size() && !zeile[i + 1].box.text.isEmpty() &&
            zeile[i + 1].box.text[0].isLetter() && !ist_einheitswort(zeile[i + 1].box.text);
        if ((betrag_danach || name_danach) && n >= 2 && size_t(text.size()) == n &&
            ist_menge(text.left(int(n) - 1)) && !als_abgesetzte_einheit(text.right(1)).isEmpty()) {
            const int luecke = w.zeichen_links[n - 1] - w.zeichen_rechts[n - 2];
            const int zeichenbreite = w.zeichen_rechts[n - 2] - w.zeichen_links[n - 2];
            if (luecke * 2 > zeichenbreite) {
                WortBox menge = w.box;
                menge.text = text.left(int(n) - 1);
                menge.breite = float(w.zeichen_rechts[n - 2]) - menge.x;
                WortBox einheit = w.box;
                einheit.text = als_abgesetzte_einheit(text.right(1));
                einheit.x = float(w.zeichen_links[n - 1]);
                einheit.breite = w.box.x + w.box.breite - einheit.x;
                aus.push_back(menge);
                aus.push_back(einheit);
                continue;
            }
        }
        aus.push_back(w.box);
    }
    return aus;
}

namespace {

const QRegularExpression& einheit_am_ende() {
    static const QRegularExpression muster([] {
        QStringList woerter;
        for (const EinheitZuordnung& e : EINHEIT_MAP)
            woerter.append(QRegularExpression::escape(
                QString::fromUcs4(e.wort.data(), qsizetype(e.wort.size()))));
        // Longest first, so that "stück" is not cut to "st".
        std::sort(woerter.begin(), woerter.end(),
                  [](const QString& a, const QString& b) { return a.size() > b.size(); });
        return QRegularExpression(QStringLiteral("^\\d+(,\\d+)? ?(%1)$").arg(woerter.join('|')),
                                  QRegularExpression::CaseInsensitiveOption);
    }());
    return muster;
}

bool ist_einheitswort(const QString& wort) {
    for (const EinheitZuordnung& e : EINHEIT_MAP)
        if (wort.compare(QString::fromUcs4(e.wort.data(), qsizetype(e.wort.size())),
                         Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A column's gap is wider than the line's tallest word is high; the space between two
// words of a name is a third of that.
constexpr float SPALTENABSTAND = 0.8f;

} // namespace

bool menge_mit_einheit(const QString& text) {
    return einheit_am_ende().match(text.simplified()).hasMatch();
}

QString nachgelesene_menge(const std::vector<GelesenesWort>& woerter) {
    if (woerter.empty())
        return {};
    // Read as the quantity in front of an amount, which is where the words stood.
    std::vector<GelesenesWort> zeile = woerter;
    GelesenesWort betrag = zeile.back();
    betrag.box.x += betrag.box.breite + betrag.box.hoehe;
    betrag.box.text = QStringLiteral("0,00");
    betrag.zeichen_links.clear();
    betrag.zeichen_rechts.clear();
    zeile.push_back(betrag);
    std::vector<WortBox> berichtigt = einheiten_berichtigt(zeile);
    berichtigt.pop_back();
    QStringList texte;
    for (const WortBox& w : berichtigt)
        texte.append(w.text);
    const QString text = texte.join(QLatin1Char(' '));
    return menge_mit_einheit(text) ? text : QString();
}

std::optional<Wortfolge> unklare_menge(const std::vector<GelesenesWort>& zeile) {
    size_t betraege = 0;
    while (betraege < 2 && betraege < zeile.size() &&
           ist_betrag(zeile[zeile.size() - 1 - betraege].box.text))
        ++betraege;
    if (betraege == 0 || zeile.size() < betraege + 2)
        return std::nullopt;
    float hoehe = 0;
    for (const GelesenesWort& w : zeile)
        hoehe = std::max(hoehe, w.box.hoehe);
    const auto spalte_davor = [&](size_t i) {
        const WortBox& davor = zeile[i - 1].box;
        return zeile[i].box.x - (davor.x + davor.breite) >= SPALTENABSTAND * hoehe;
    };
    // The cell: up to three words after the column's gap, as the engine may split a
    // garbled quantity ("a3 1").
    const size_t letztes = zeile.size() - betraege - 1;
    size_t erstes = letztes;
    while (erstes > 1 && letztes - erstes < 2 && !spalte_davor(erstes))
        --erstes;
    if (!spalte_davor(erstes))
        return std::nullopt;
    QStringList woerter;
    for (size_t i = erstes; i <= letztes; ++i)
        woerter.append(zeile[i].box.text);
    const QString text = woerter.join(QLatin1Char(' '));
    if (text.size() > 8 || menge_mit_einheit(text) || ist_betrag(woerter.last()) ||
        (woerter.size() == 1 && ist_einheitswort(text)))
        return std::nullopt;
    return Wortfolge{erstes, letztes};
}

namespace {

// Cents of an amount as printed ("1.234,50", "-3,98"), or none.
std::optional<qint64> cent(const QString& betrag) {
    if (!ist_betrag(betrag))
        return std::nullopt;
    QString ziffern = betrag;
    ziffern.remove(QLatin1Char('.')).remove(QLatin1Char(','));
    bool ok = false;
    const qint64 wert = ziffern.toLongLong(&ok);
    return ok ? std::optional(wert) : std::nullopt;
}

// The quantity in thousandths, from "2", "2,5", "2kg", "2,5l".
std::optional<qint64> tausendstel(const QString& menge) {
    static const QRegularExpression zahl(QStringLiteral("^(\\d{1,5})(?:,(\\d{1,3}))?\\p{L}*$"));
    const auto treffer = zahl.match(menge);
    if (!treffer.hasMatch())
        return std::nullopt;
    const QString bruch = treffer.captured(2).leftJustified(3, QLatin1Char('0'));
    return treffer.captured(1).toLongLong() * 1000 + bruch.toLongLong();
}

// Whether quantity × unit price gives the amount: within half a cent, since suppliers
// round a tie up or to even.
bool geht_auf(qint64 menge_tausendstel, qint64 preis_cent, qint64 betrag_cent) {
    return std::abs(menge_tausendstel * preis_cent - betrag_cent * 1000) <= 500;
}

// Whether `b` is `a` with one digit changed, added or left out.
bool eine_ziffer_anders(const QString& a, const QString& b) {
    if (a == b || std::abs(a.size() - b.size()) > 1)
        return false;
    if (a.size() == b.size()) {
        int anders = 0;
        for (qsizetype i = 0; i < a.size(); ++i)
            anders += a[i] != b[i] ? 1 : 0;
        return anders == 1;
    }
    const QString& lang = a.size() > b.size() ? a : b;
    const QString& kurz = a.size() > b.size() ? b : a;
    for (qsizetype i = 0; i < lang.size(); ++i)
        if (QString(lang).remove(i, 1) == kurz)
            return true;
    return false;
}

QString als_betrag(qint64 cent) {
    return QStringLiteral("%1,%2").arg(cent / 100).arg(cent % 100, 2, 10, QLatin1Char('0'));
}

} // namespace

std::optional<qint64> betrag_in_cent(const QString& betrag) {
    // Amounts with a thousands point are left alone, and so are sums no kitchen pays: they
    // keep the products of quantity and price below what 64 bits hold.
    constexpr qint64 HOECHSTENS = 100'000'000; // cents
    const auto wert = cent(betrag);
    if (!wert || *wert <= 0 || *wert > HOECHSTENS || betrag.contains(QLatin1Char('.')))
        return std::nullopt;
    return wert;
}

std::vector<WortBox> preise_nachgerechnet(const std::vector<WortBox>& zeile) {
    std::vector<WortBox> aus = zeile;
    const size_t n = aus.size();
    if (n < 3)
        return aus;
    const auto preis = betrag_in_cent(aus[n - 2].text);
    const auto betrag = betrag_in_cent(aus[n - 1].text);
    if (!preis || !betrag)
        return aus;
    // The quantity with its unit glued on, or the quantity before a unit word.
    std::optional<qint64> menge = tausendstel(aus[n - 3].text);
    if (menge && ist_menge(aus[n - 3].text) && n >= 4 && tausendstel(aus[n - 4].text))
        return aus; // two numbers in a row: which is the quantity is not clear
    if (!menge && n >= 4 && ist_einheitswort(aus[n - 3].text) && ist_menge(aus[n - 4].text))
        menge = tausendstel(aus[n - 4].text);
    if (!menge || *menge <= 0 || geht_auf(*menge, *preis, *betrag))
        return aus;
    // Every unit price, and every amount, that makes the row come out with one digit read
    // otherwise; put right only where there is exactly one of them all.
    std::vector<std::pair<size_t, qint64>> moeglich;
    const qint64 mitte = *betrag * 1000 / *menge;
    for (qint64 p = std::max<qint64>(1, mitte - 1); p <= mitte + 1; ++p)
        if (geht_auf(*menge, p, *betrag) &&
            eine_ziffer_anders(QString::number(*preis), QString::number(p)))
            moeglich.emplace_back(n - 2, p);
    const qint64 produkt = *menge * *preis;
    for (const qint64 a : {produkt / 1000, produkt / 1000 + 1})
        if (geht_auf(*menge, *preis, a) &&
            eine_ziffer_anders(QString::number(*betrag), QString::number(a)))
            moeglich.emplace_back(n - 1, a);
    if (moeglich.size() == 1)
        aus[moeglich[0].first].text = als_betrag(moeglich[0].second);
    return aus;
}

namespace {

bool nur_punkte(const QString& wort) {
    return !wort.isEmpty() && std::all_of(wort.begin(), wort.end(), [](QChar c) {
        return c == QLatin1Char('.') || c == QChar(0x2026);
    });
}

} // namespace

std::optional<qint64> menge_in_tausendsteln(const QString& menge) {
    const auto treffer = einheit_am_ende().match(menge.simplified());
    if (!treffer.hasMatch())
        return std::nullopt;
    const QString einheit = treffer.captured(2).toLower();
    for (const EinheitZuordnung& e : EINHEIT_MAP)
        if (einheit == QString::fromUcs4(e.wort.data(), qsizetype(e.wort.size())) &&
            e.in_tausendsteln)
            return std::nullopt;
    QString zahl = menge.simplified();
    zahl.chop(treffer.captured(2).size());
    const auto wert = tausendstel(zahl.trimmed());
    return wert && *wert > 0 ? wert : std::nullopt;
}

bool zahlen_stimmen(qint64 menge, std::optional<qint64> einzelpreis, qint64 betrag) {
    if (einzelpreis)
        return geht_auf(menge, *einzelpreis, betrag);
    // The two whole-cent prices around amount ÷ quantity are the only ones that can fit.
    const qint64 unten = betrag * 1000 / menge;
    return geht_auf(menge, unten, betrag) || geht_auf(menge, unten + 1, betrag);
}

std::optional<Mengenzeile> unstimmige_zeile(const std::vector<WortBox>& zeile) {
    const size_t n = zeile.size();
    const auto betrag = n >= 2 ? betrag_in_cent(zeile[n - 1].text) : std::nullopt;
    if (!betrag)
        return std::nullopt;
    Mengenzeile stelle;
    stelle.betrag = n - 1;
    std::optional<qint64> einzelpreis;
    size_t ende = n - 1; // one past the quantity's cell
    if (ist_betrag(zeile[n - 2].text)) {
        // Only where it can be told: a unit price with a thousands point is left alone.
        einzelpreis = betrag_in_cent(zeile[n - 2].text);
        if (!einzelpreis)
            return std::nullopt;
        stelle.einzelpreis = n - 2;
        ende = n - 2;
    }
    while (ende > 0 && nur_punkte(zeile[ende - 1].text))
        --ende;
    // The quantity and its unit in the last one or two words before, with at least one
    // name word in front.
    const size_t woerter = ende >= 1 && ist_einheitswort(zeile[ende - 1].text) ? 2 : 1;
    if (ende < woerter + 1)
        return std::nullopt;
    QStringList texte;
    for (size_t i = ende - woerter; i < ende; ++i)
        texte.append(zeile[i].text);
    const auto menge = menge_in_tausendsteln(texte.join(QLatin1Char(' ')));
    if (!menge || zahlen_stimmen(*menge, einzelpreis, *betrag))
        return std::nullopt;
    stelle.menge = Wortfolge{ende - woerter, ende - 1};
    return stelle;
}

std::optional<Mengenzeile> unlesbare_menge(const std::vector<WortBox>& zeile) {
    std::vector<GelesenesWort> woerter;
    for (const WortBox& w : zeile)
        woerter.push_back({w, {}, {}});
    const auto zelle = unklare_menge(woerter);
    if (!zelle)
        return std::nullopt;
    Mengenzeile stelle{*zelle, std::nullopt, zeile.size() - 1};
    if (zelle->letztes + 3 == zeile.size())
        stelle.einzelpreis = zelle->letztes + 1;
    return stelle;
}

std::vector<WortBox> zeilenanfang_berichtigt(const std::vector<WortBox>& zeile) {
    std::vector<WortBox> aus = zeile;
    if (aus.empty() || aus[0].text.size() < 2 || !aus[0].text[1].isLetter())
        return aus;
    static const QString STRICHE = QStringLiteral("[|‚'`");
    static const QString ANFUEHRUNG = QStringLiteral("\"„“‘’");
    const QChar erstes = aus[0].text[0];
    if (ANFUEHRUNG.contains(erstes)) {
        for (size_t i = 0; i < aus.size(); ++i)
            for (qsizetype k = i == 0 ? 1 : 0; k < aus[i].text.size(); ++k)
                if (ANFUEHRUNG.contains(aus[i].text[k]) || aus[i].text[k] == QLatin1Char('\''))
                    return aus;
    } else if (!STRICHE.contains(erstes)) {
        return aus;
    }
    WortBox& wort = aus[0];
    const float zeichen = wort.breite / float(wort.text.size());
    wort.text.remove(0, 1);
    wort.x += zeichen;
    wort.breite -= zeichen;
    return aus;
}

namespace {

// The words a total's row is told by, wherever they occur in it lower-cased.
const std::array<QLatin1StringView, 7> SUMMENWOERTER = {
    QLatin1StringView("summe"),     QLatin1StringView("gesamt"),
    QLatin1StringView("netto"),     QLatin1StringView("warenwert"),
    QLatin1StringView("endbetrag"), QLatin1StringView("rechnungsbetrag"),
    QLatin1StringView("zahlbetrag")};

QString zeilentext(const std::vector<WortBox>& zeile) {
    QStringList texte;
    for (const WortBox& w : zeile)
        texte.append(w.text);
    return texte.join(QLatin1Char(' '));
}

// A row's closing figure: its last word, or the one before a currency.
std::optional<qint64> schlussbetrag(const std::vector<WortBox>& zeile) {
    size_t n = zeile.size();
    if (n >= 2 && (zeile[n - 1].text == QStringLiteral("€") ||
                   zeile[n - 1].text.compare(QStringLiteral("EUR"), Qt::CaseInsensitive) == 0))
        --n;
    if (n < 2)
        return std::nullopt;
    const auto wert = cent(zeile[n - 1].text);
    return wert && *wert > 0 ? wert : std::nullopt;
}

bool nennt_summe(const QString& klein) {
    return std::any_of(SUMMENWOERTER.begin(), SUMMENWOERTER.end(),
                       [&](QLatin1StringView w) { return klein.contains(w); });
}

bool nennt_steuer(const QString& klein) {
    static const QRegularExpression steuer(
        QStringLiteral("\\b(mwst|ust|umsatzsteuer|mehrwertsteuer)\\b"));
    return steuer.match(klein).hasMatch();
}

// Whether `b` is `a` with one or two characters read otherwise, or one digit more or fewer.
bool nah_genug(const QString& a, const QString& b) {
    if (a.size() != b.size())
        return eine_ziffer_anders(a, b);
    qsizetype anders = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        anders += a[i] != b[i] ? 1 : 0;
    return anders >= 1 && anders <= 2;
}

} // namespace

bool Seitensumme::stimmt() const {
    return std::find(summen.begin(), summen.end(), positionen) != summen.end();
}

std::optional<Seitensumme> seitensumme(const std::vector<std::vector<WortBox>>& zeilen) {
    Seitensumme summe;
    bool positionen = false;
    qint64 steuer = 0;
    for (size_t i = 0; i < zeilen.size(); ++i) {
        const auto& zeile = zeilen[i];
        const QString klein = zeilentext(zeile).toLower();
        if (nennt_summe(klein)) {
            if (const auto wert = schlussbetrag(zeile))
                summe.summen.push_back(*wert);
            continue;
        }
        if (nennt_steuer(klein)) {
            steuer += schlussbetrag(zeile).value_or(0);
            continue;
        }
        const QList<Position> gelesen = parse_positionen(zeilentext(zeile));
        if (gelesen.size() != 1)
            continue;
        positionen = true;
        const qint64 wert = std::llround(gelesen.front().preis * 100);
        summe.positionen += wert;
        if (betrag_in_cent(zeile.back().text) == wert)
            summe.zeilen.push_back(i);
    }
    if (summe.summen.empty() || !positionen)
        return std::nullopt;
    // A total with the tax in it is the positions' total and the tax rows'.
    if (steuer > 0)
        for (size_t i = 0, n = summe.summen.size(); i < n; ++i)
            if (summe.summen[i] > steuer)
                summe.summen.push_back(summe.summen[i] - steuer);
    return summe;
}

std::vector<size_t> summe_verdaechtig(const std::vector<std::vector<WortBox>>& zeilen,
                                      const Seitensumme& summe) {
    std::vector<size_t> aus;
    const auto& summen = summe.summen;
    if (summe.stimmt())
        return aus;
    for (const size_t z : summe.zeilen) {
        const QString& text = zeilen[z].back().text;
        const qint64 betrag = *betrag_in_cent(text);
        if (std::any_of(summen.begin(), summen.end(), [&](qint64 s) {
                const qint64 soll = betrag + s - summe.positionen;
                return soll > 0 && nah_genug(text, als_betrag(soll));
            }))
            aus.push_back(z);
    }
    return aus;
}

std::vector<Summenberichtigung>
summe_berichtigt(const std::vector<std::vector<WortBox>>& zeilen, const Seitensumme& summe,
                 const std::vector<std::pair<size_t, std::vector<Lesart>>>& lesarten) {
    const auto& summen = summe.summen;
    const auto passt = [&](qint64 aenderung) {
        return std::find(summen.begin(), summen.end(), summe.positionen + aenderung) !=
               summen.end();
    };
    if (summe.stimmt())
        return {};
    // Each row's readings of another figure that keep its own figures agreeing, and whether
    // the row is in doubt: read afresh, it came out as another figure at some size.
    struct Moeglich {
        Summenberichtigung berichtigung;
        qint64 aenderung;
        int andere;
    };
    struct Zeile {
        std::vector<Moeglich> moeglich;
        bool zweifel = false;
    };
    std::vector<Zeile> reihen;
    for (const auto& [zeile_nr, gelesen] : lesarten) {
        const size_t z = zeile_nr;
        const auto alt = betrag_in_cent(zeilen[z].back().text);
        if (!alt)
            continue;
        Zeile reihe;
        for (const Lesart& l : gelesen) {
            if (!l.wert || *l.wert == *alt)
                continue;
            reihe.zweifel = reihe.zweifel || l.andere == 0;
            std::vector<WortBox> zeile = zeilen[z];
            zeile.back().text = l.text;
            if (!unstimmige_zeile(zeile))
                reihe.moeglich.push_back({{z, l.text}, *l.wert - *alt, l.andere});
        }
        reihen.push_back(std::move(reihe));
    }
    // The fewest second thoughts win; a figure read in two ways is one.
    struct Wahl {
        std::vector<const Moeglich*> teile;
        int andere;
    };
    const auto einzige = [](const std::vector<Wahl>& wahlen) -> std::vector<Summenberichtigung> {
        int wenigste = std::numeric_limits<int>::max();
        for (const Wahl& w : wahlen)
            wenigste = std::min(wenigste, w.andere);
        std::vector<const Wahl*> beste;
        for (const Wahl& w : wahlen) {
            const auto gleich = [&](const Wahl* b) {
                return std::equal(w.teile.begin(), w.teile.end(), b->teile.begin(), b->teile.end(),
                                  [](const Moeglich* x, const Moeglich* y) {
                                      return x->berichtigung.zeile == y->berichtigung.zeile &&
                                             x->aenderung == y->aenderung;
                                  });
            };
            if (w.andere == wenigste && std::none_of(beste.begin(), beste.end(), gleich))
                beste.push_back(&w);
        }
        if (beste.size() != 1)
            return {};
        std::vector<Summenberichtigung> aus;
        for (const Moeglich* m : beste.front()->teile)
            aus.push_back(m->berichtigung);
        return aus;
    };
    std::vector<Wahl> wahlen;
    for (const Zeile& reihe : reihen)
        for (const Moeglich& m : reihe.moeglich)
            if (passt(m.aenderung))
                wahlen.push_back({{&m}, m.andere});
    if (!wahlen.empty())
        return einzige(wahlen);
    // Two amounts misread on one page: only rows in doubt, as two changes find a fit far
    // more often by chance than one.
    for (size_t i = 0; i < reihen.size(); ++i)
        for (size_t k = i + 1; k < reihen.size(); ++k) {
            if (!reihen[i].zweifel || !reihen[k].zweifel)
                continue;
            for (const Moeglich& a : reihen[i].moeglich)
                for (const Moeglich& b : reihen[k].moeglich)
                    if (passt(a.aenderung + b.aenderung))
                        wahlen.push_back({{&a, &b}, a.andere + b.andere});
        }
    return einzige(wahlen);
}

namespace {

// What a gram's "g", a kilogram's "kg" and a millilitre's "ml" come out as on blurred
// print: the g's open tail closes into a nine or an o or drops into a q, the l of "ml"
// loses its height.
QString als_kleine_einheit(const QString& wort) {
    static const QStringList GRAMM = {QStringLiteral("9"),  QStringLiteral("q"),
                                      QStringLiteral("qg"), QStringLiteral("gq"),
                                      QStringLiteral("g9"), QStringLiteral("9g")};
    static const QStringList KILOGRAMM = {QStringLiteral("ko"), QStringLiteral("kq"),
                                          QStringLiteral("k9"), QStringLiteral("kgq")};
    if (KILOGRAMM.contains(wort))
        return QStringLiteral("kg");
    static const QStringList MILLILITER = {QStringLiteral("mi"),  QStringLiteral("mI"),
                                           QStringLiteral("m1"),  QStringLiteral("rnl"),
                                           QStringLiteral("rni"), QStringLiteral("m|")};
    if (GRAMM.contains(wort))
        return QStringLiteral("g");
    if (MILLILITER.contains(wort))
        return QStringLiteral("ml");
    return {};
}

bool ist_name(const QString& wort) {
    return !wort.isEmpty() && wort[0].isLetter() && !ist_einheitswort(wort);
}

// A whole quantity in grams or millilitres and its amount at a price per kilogram or litre:
// the grams are the thousandths.
bool gramm_stimmen(const QString& menge, const QString& preis, const QString& betrag) {
    bool ok = false;
    const qint64 gramm = menge.toLongLong(&ok);
    const auto p = betrag_in_cent(preis);
    const auto b = betrag_in_cent(betrag);
    return ok && p && b && zahlen_stimmen(gramm, p, *b);
}

} // namespace

std::vector<WortBox> einheit_nach_zahl_berichtigt(const std::vector<WortBox>& zeile) {
    std::vector<WortBox> aus = zeile;
    // A row that starts with its quantity: a litre's "l" between it and the goods' name, read
    // as any stroke; nothing else stands there.
    static const QStringList STRICHE = {
        QStringLiteral("1"),  QStringLiteral("I"), QStringLiteral("|"), QStringLiteral("ı"),
        QStringLiteral("i"),  QStringLiteral("t"), QStringLiteral("T"), QStringLiteral("tl"),
        QStringLiteral("TL"), QStringLiteral("]"), QStringLiteral(")")};
    if (aus.size() >= 3 && ist_menge(aus[0].text) && STRICHE.contains(aus[1].text) &&
        ist_name(aus[2].text))
        aus[1].text = QStringLiteral("l");
    for (size_t i = 1; i + 1 < aus.size(); ++i) {
        const QString einheit = als_kleine_einheit(aus[i].text);
        if (einheit.isEmpty() || !ist_menge(aus[i - 1].text) || ist_betrag(aus[i - 1].text))
            continue;
        const QString& danach = aus[i + 1].text;
        // A nine between two figures is a unit only where the grams make the amount.
        const bool preis_und_betrag = i + 2 < aus.size() && ist_betrag(danach) &&
                                      ist_betrag(aus[i + 2].text) && i + 3 == aus.size();
        if (preis_und_betrag && aus[i].text == QStringLiteral("9") && einheit == u"g" &&
            !gramm_stimmen(aus[i - 1].text, danach, aus[i + 2].text))
            continue;
        if (ist_name(danach) || ist_betrag(danach))
            aus[i].text = einheit;
    }
    return aus;
}

namespace {

// A quantity in thousandths of its unit from the first words of a row that starts with it
// ("22,5 kg", "800 g", "6 Stk", "12"): grams and millilitres as thousandths of a kilogram
// and litre, so that a price per kilogram or litre makes the amount.
std::optional<qint64> menge_am_anfang(const std::vector<WortBox>& zeile) {
    if (zeile.empty() || !ist_menge(zeile[0].text))
        return std::nullopt;
    const QString zahl = zeile[0].text;
    const QString einheit = zeile.size() > 1 ? zeile[1].text.toLower() : QString();
    if (einheit == u"g" || einheit == u"ml") {
        bool ok = false;
        const qint64 ganz = zahl.toLongLong(&ok);
        return ok ? std::optional(ganz) : std::nullopt;
    }
    return tausendstel(zahl);
}

} // namespace

std::vector<WortBox> preiszeichen_berichtigt(const std::vector<WortBox>& zeile) {
    std::vector<WortBox> aus = zeile;
    // The unit price and the amount end the row; the name stands before them.
    if (aus.size() < 3 || !ist_betrag(aus.back().text))
        return aus;
    const size_t preis = aus.size() - 2;
    const QString& text = aus[preis].text;
    static const QString ZEICHEN = QStringLiteral("aä&@áÄ");
    if (ist_betrag(text) && aus[preis - 1].text.size() == 1 &&
        ZEICHEN.contains(aus[preis - 1].text[0]) && preis >= 2 && !ist_menge(aus[preis - 2].text)) {
        aus[preis - 1].text = QStringLiteral("à");
        return aus;
    }
    // Glued to the price: the sign's share of the box goes to a word of its own.
    // Its first digit a one read as an l ("al,15"), as the glued sign makes it look.
    QString zahl = text.mid(1);
    if (!zahl.isEmpty() && (zahl[0] == QLatin1Char('l') || zahl[0] == QLatin1Char('I')))
        zahl[0] = QLatin1Char('1');
    const bool angeklebt = text.size() >= 5 && ZEICHEN.contains(text[0]) && ist_betrag(zahl) &&
                           !ist_menge(aus[preis - 1].text);
    const auto menge = menge_am_anfang(aus);
    const auto betrag = betrag_in_cent(aus.back().text);
    const bool ziffer = !angeklebt && text.size() >= 5 && text[0].isDigit() && ist_betrag(text) &&
                        ist_betrag(text.mid(1)) && menge && betrag &&
                        ist_name(aus[preis - 1].text) &&
                        zahlen_stimmen(*menge, betrag_in_cent(text.mid(1)), *betrag) &&
                        !zahlen_stimmen(*menge, betrag_in_cent(text), *betrag);
    if (!angeklebt && !ziffer)
        return aus;
    const float zeichen = aus[preis].breite / float(text.size());
    WortBox vorn = aus[preis];
    vorn.text = QStringLiteral("à");
    vorn.breite = zeichen;
    WortBox hinten = aus[preis];
    hinten.text = angeklebt ? zahl : text.mid(1);
    hinten.x += zeichen;
    hinten.breite -= zeichen;
    aus[preis] = hinten;
    aus.insert(aus.begin() + std::ptrdiff_t(preis), vorn);
    return aus;
}

} // namespace zelvo
