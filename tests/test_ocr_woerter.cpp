// The corrections on a recognised line's words before the parser sees them: what each known
// misreading of a quantity, its unit or an amount is turned back into, and what is left alone.

#include "ocr_woerter.h"

#include <QTest>

using namespace zelvo;

namespace {

// Glyph edges of a word, left and right, as pairs.
using Kanten = QList<QPair<int, int>>;

struct Eingabe {
    QString text;
    Kanten kanten; // empty: the engine gave none (single glyphs, long words)
    float breite;  // 0: 14 pixels a character
};

constexpr float HOEHE = 20;

// The words of a line, laid out left to right with a gap of 12 pixels, at the height of
// 200-dpi print. Glyph edges are relative to the word's left edge.
std::vector<GelesenesWort> zeile_aus(const QList<Eingabe>& woerter) {
    std::vector<GelesenesWort> zeile;
    float x = 100;
    for (const Eingabe& e : woerter) {
        const float breite = e.breite > 0 ? e.breite : 14 * float(e.text.size());
        GelesenesWort w{WortBox{x, 500, breite, HOEHE, e.text}, {}, {}};
        for (const auto& [links, rechts] : e.kanten) {
            w.zeichen_links.push_back(int(x) + links);
            w.zeichen_rechts.push_back(int(x) + rechts);
        }
        zeile.push_back(w);
        x += breite + 12;
    }
    return zeile;
}

QList<Eingabe> einfach(const QStringList& woerter) {
    QList<Eingabe> aus;
    for (const QString& w : woerter)
        aus.append({w, {}, 0});
    return aus;
}

} // namespace

Q_DECLARE_METATYPE(QList<Eingabe>)

class TestOcrWoerter : public QObject {
    Q_OBJECT

private slots:
    void zeile_berichtigt_data();
    void zeile_berichtigt();
    void geteilte_woerter_bleiben_in_ihrem_rahmen();
};

void TestOcrWoerter::zeile_berichtigt_data() {
    QTest::addColumn<QList<Eingabe>>("woerter");
    QTest::addColumn<QString>("erwartet");

    // The litre's "l" read as something else between a quantity and the amount.
    QTest::addRow("litre read as a one")
        << einfach({"Schlagsahne", "30%", "3", "1", "11,94"}) << "Schlagsahne 30% 3 l 11,94";
    QTest::addRow("litre read as a bar")
        << einfach({"Milch", "12", "|", "13,80"}) << "Milch 12 l 13,80";
    QTest::addRow("litre read as a dotless i")
        << einfach({"Sahne", "7", "ı", "27,86"}) << "Sahne 7 l 27,86";
    QTest::addRow("litre behind a fleck read as a full stop")
        << einfach({"Vollmilch", "3,5%", "13.1", "14,95"}) << "Vollmilch 3,5% 13 l 14,95";
    QTest::addRow("litre behind a fleck after a decimal quantity")
        << einfach({"Sahne", "15,5.l", "61,69"}) << "Sahne 15,5 l 61,69";
    QTest::addRow("decimal quantity with a full stop and the litre run into it")
        << einfach({"Schlagsahne", "30%", "15.51", "61,69"}) << "Schlagsahne 30% 15,5 l 61,69";
    QTest::addRow("unit price with a full stop is no quantity")
        << einfach({"Sahne", "4", "l", "15.51", "62,04"}) << "Sahne 4 l 15,51 62,04";
    QTest::addRow("litre run into the quantity with a gap before it")
        << QList<Eingabe>{{"Olivenöl", {}, 0}, {"31", {{0, 10}, {22, 26}}, 26}, {"60,36", {}, 0}}
        << "Olivenöl 3 l 60,36";
    QTest::addRow("litre dropped inside a wide box")
        << QList<Eingabe>{{"Olivenöl", {}, 0}, {"8", {}, 29}, {"67,60", {}, 0}}
        << "Olivenöl 8 l 67,60";

    // Misread quantities in front of their unit or amount.
    QTest::addRow("full stop after a quantity before its unit")
        << einfach({"Mehl", "Type", "550", "13,5.", "Kg", "12,02"})
        << "Mehl Type 550 13,5 Kg 12,02";
    QTest::addRow("comma after a quantity before the amount")
        << einfach({"Vollmilch", "13,", "14,95"}) << "Vollmilch 13 14,95";
    QTest::addRow("full stop between quantity and unit")
        << einfach({"Eier", "17.Stk", "4,93"}) << "Eier 17 Stk 4,93";
    QTest::addRow("one of a quantity read as an l")
        << einfach({"Zwiebeln", "rot", "l4kg", "19,46"}) << "Zwiebeln rot 14kg 19,46";
    QTest::addRow("stray letter before a quantity in kilograms")
        << einfach({"Lachsfilet", "Y9kg", "224,10"}) << "Lachsfilet 9kg 224,10";
    QTest::addRow("kilogram with a doubled k")
        << einfach({"Lachsfilet", "9Kkg", "224,10"}) << "Lachsfilet 9kg 224,10";
    QTest::addRow("amount with a full stop for its comma")
        << einfach({"Mehl", "16", "kg", "14.24"}) << "Mehl 16 kg 14,24";
    QTest::addRow("unit price with a full stop before the amount")
        << einfach({"Vollmilch", "13", "l", "1.15", "14,95"}) << "Vollmilch 13 l 1,15 14,95";

    // What is right already, or no quantity at all, stays as it was read.
    QTest::addRow("a whole row read right")
        << einfach({"Mehl", "Type", "550", "16", "kg", "14,24"}) << "Mehl Type 550 16 kg 14,24";
    QTest::addRow("quantity of one piece before its unit")
        << einfach({"Kiste", "1", "Stk", "8,50"}) << "Kiste 1 Stk 8,50";
    QTest::addRow("quantity run together without a gap")
        << QList<Eingabe>{{"Eier", {}, 0}, {"31", {{0, 10}, {12, 22}}, 22}, {"8,70", {}, 0}}
        << "Eier 31 8,70";
    QTest::addRow("quantity in a box as narrow as its digits")
        << QList<Eingabe>{{"Brötchen", {}, 0}, {"4", {}, 13}, {"1,68", {}, 0}} << "Brötchen 4 1,68";
    QTest::addRow("one without an amount after it")
        << einfach({"Seite", "1", "von", "2"}) << "Seite 1 von 2";
    QTest::addRow("date at the end of a line")
        << einfach({"Lieferung", "vom", "21.12"}) << "Lieferung vom 21.12";
    QTest::addRow("full stop in a name") << einfach({"Nr.", "4.", "Sorte"}) << "Nr. 4. Sorte";
    QTest::addRow("empty line") << QList<Eingabe>{} << "";
}

void TestOcrWoerter::zeile_berichtigt() {
    QFETCH(QList<Eingabe>, woerter);
    QFETCH(QString, erwartet);
    QStringList texte;
    for (const WortBox& w : zelvo::zeile_berichtigt(zeile_aus(woerter)))
        texte.append(w.Text);
    QCOMPARE(texte.join(QLatin1Char(' ')), erwartet);
}

// A word split into quantity and unit gives two boxes side by side within the old one, so
// that the regrouping into rows keeps them in their order.
void TestOcrWoerter::geteilte_woerter_bleiben_in_ihrem_rahmen() {
    const QList<QList<Eingabe>> zeilen = {
        einfach({"Vollmilch", "13.1", "14,95"}),
        {{"Olivenöl", {}, 0}, {"31", {{0, 10}, {22, 26}}, 26}, {"60,36", {}, 0}},
        {{"Olivenöl", {}, 0}, {"8", {}, 29}, {"67,60", {}, 0}},
    };
    for (const QList<Eingabe>& eingabe : zeilen) {
        const std::vector<GelesenesWort> zeile = zeile_aus(eingabe);
        const WortBox& alt = zeile[1].box;
        const std::vector<WortBox> aus = zelvo::zeile_berichtigt(zeile);
        QCOMPARE(aus.size(), zeile.size() + 1);
        const WortBox& menge = aus[1];
        const WortBox& einheit = aus[2];
        QCOMPARE(einheit.Text, QStringLiteral("l"));
        QCOMPARE(menge.X, alt.X);
        QVERIFY2(menge.Width > 0 && menge.X + menge.Width <= einheit.X,
                 qPrintable(QStringLiteral("%1: Menge endet bei %2, Einheit beginnt bei %3")
                                .arg(alt.Text)
                                .arg(menge.X + menge.Width)
                                .arg(einheit.X)));
        QVERIFY(einheit.Width > 0);
        QCOMPARE(einheit.X + einheit.Width, alt.X + alt.Width);
        QCOMPARE(einheit.Y, alt.Y);
        QCOMPARE(einheit.Height, alt.Height);
    }
}

QTEST_GUILESS_MAIN(TestOcrWoerter)
#include "test_ocr_woerter.moc"
