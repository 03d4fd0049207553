#include "ocr_woerter.h"

#include <QRegularExpression>
#include <QString>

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
// "17.Stk"), "15,5 l" as "15.51", the one of "14kg" as an l, a stray letter glued to "9kg"
// ("Y9kg", "9Kkg"). Amounts are put right before, so a unit price "15.51" is one no more.
const std::vector<Lesefehler>& mengenfehler() {
    static const std::vector<Lesefehler> fehler = {
        {QRegularExpression(QStringLiteral("^(\\d+(?:,\\d+)?)[.,:]$")), QStringLiteral("\\1")},
        {QRegularExpression(QStringLiteral("^(\\d+(?:,\\d+)?)\\.(Stk|Stck|STK|STCK|kg|Kg|Bund)$")),
         QStringLiteral("\\1 \\2")},
        {QRegularExpression(QStringLiteral("^(\\d+)\\.(\\d)[1Il|]$")), QStringLiteral("\\1,\\2 l")},
        {QRegularExpression(QStringLiteral("^[lI](\\d(?:,\\d+)?(?:kg|Kg|g|l)?)$")),
         QStringLiteral("1\\1")},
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
    return ganz.match(wort.Text).hasMatch() && wort.Height > 0 &&
           wort.Width > VERSCHLUCKT * wort.Height * float(wort.Text.size());
}

} // namespace

std::vector<GelesenesWort> mengen_berichtigt(const std::vector<GelesenesWort>& zeile) {
    std::vector<GelesenesWort> aus = zeile;
    const auto betrag = [&](size_t i) { return i < aus.size() && ist_betrag(aus[i].box.Text); };
    // Amounts first: the quantity is told by the amount after it. Only behind a quantity
    // ("16", "9kg"), so that a date's "21.12" at the end of a line stays a date.
    static const QRegularExpression mengenartig(QStringLiteral("^\\d+(,\\d+)?\\p{L}{0,4}$"));
    bool menge_davor = false;
    for (size_t i = 1; i < aus.size(); ++i) {
        menge_davor = menge_davor || mengenartig.match(aus[i - 1].box.Text).hasMatch();
        const bool letztes = i + 1 == aus.size();
        if (menge_davor && (letztes || betrag(i + 1)) &&
            betrag_mit_punkt().match(aus[i].box.Text).hasMatch())
            aus[i].box.Text.replace(QLatin1Char('.'), QLatin1Char(','));
    }
    for (size_t i = 1; i < aus.size(); ++i) {
        // Right before the amount, or before the unit word before it.
        if (!betrag(i + 1) && !(betrag(i + 2) && !ist_menge(aus[i + 1].box.Text)))
            continue;
        QString& text = aus[i].box.Text;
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
    return einheiten_berichtigt(mengen_berichtigt(zeile));
}

std::vector<WortBox> einheiten_berichtigt(const std::vector<GelesenesWort>& zeile) {
    std::vector<WortBox> aus;
    for (size_t i = 0; i < zeile.size(); ++i) {
        const GelesenesWort& w = zeile[i];
        const bool betrag_danach = i + 1 < zeile.size() && ist_betrag(zeile[i + 1].box.Text);
        const QString& text = w.box.Text;
        if (betrag_danach && !aus.empty() && ist_menge(aus.back().Text) &&
            !ist_betrag(aus.back().Text)) {
            if (const QString einheit = als_einheit(text); !einheit.isEmpty()) {
                WortBox b = w.box;
                b.Text = einheit;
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
                        : w.box.X + w.box.Width * float(zahl.size()) / float(text.size());
                WortBox menge = w.box;
                menge.Text = zahl;
                menge.Width = teilung - menge.X;
                WortBox einheit = w.box;
                einheit.Text = QStringLiteral("l");
                einheit.X = n == size_t(text.size()) ? float(w.zeichen_links[n - 1]) : teilung;
                einheit.Width = w.box.X + w.box.Width - einheit.X;
                aus.push_back(menge);
                aus.push_back(einheit);
                continue;
            }
        }
        if (betrag_danach && verschluckte_einheit(w.box)) {
            WortBox menge = w.box;
            menge.Width = menge.Height * ZIFFER_BREITE * float(text.size());
            WortBox einheit = w.box;
            einheit.Text = QStringLiteral("l");
            einheit.X = menge.X + menge.Width;
            einheit.Width = w.box.X + w.box.Width - einheit.X;
            aus.push_back(menge);
            aus.push_back(einheit);
            continue;
        }
        const size_t n = w.zeichen_links.size();
        if (betrag_danach && n >= 2 && size_t(text.size()) == n &&
            ist_menge(text.left(int(n) - 1)) && !als_einheit(text.right(1)).isEmpty()) {
            const int luecke = w.zeichen_links[n - 1] - w.zeichen_rechts[n - 2];
            const int zeichenbreite = w.zeichen_rechts[n - 2] - w.zeichen_links[n - 2];
            if (luecke * 2 > zeichenbreite) {
                WortBox menge = w.box;
                menge.Text = text.left(int(n) - 1);
                menge.Width = float(w.zeichen_rechts[n - 2]) - menge.X;
                WortBox einheit = w.box;
                einheit.Text = als_einheit(text.right(1));
                einheit.X = float(w.zeichen_links[n - 1]);
                einheit.Width = w.box.X + w.box.Width - einheit.X;
                aus.push_back(menge);
                aus.push_back(einheit);
                continue;
            }
        }
        aus.push_back(w.box);
    }
    return aus;
}

} // namespace zelvo
