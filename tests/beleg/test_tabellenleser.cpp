/*
 * Feeds made-up word boxes to the reader of printed invoice tables and checks the columns,
 * positions and notes that come back. reihe() sets text on a grid of 6 pixels a character, and the
 * two wholesale helpers use it to build pages whose figures line up under their headings. A
 * heading line goes through tabellenkopf() alone, a whole page through lies_tabelle(); the results
 * are flattened to text so that each case can state its expectation in one string. The last test
 * takes the longer way, from an image file through lies_beleg(), with an engine that returns
 * prepared rows.
 */
#include "beleg_lesen.h"
#include "engine_attrappe.h"
#include "ocr.h"
#include "tabellenleser.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace zelvo;

namespace {

// Words of one printed row: each at its left edge, 6 pixels a character, 12 high. A cell
// given as "> text" is set flush right at its x, as figures are.
struct Zelle {
    double x;
    const char16_t* text;
};

// All words of a row share y and the height 12, so rows differ in height on the page by y alone.
// An empty cell gives no box at all, which is how a line without an article number is made.
std::vector<WortBox> reihe(std::initializer_list<Zelle> zellen, double y) {
    std::vector<WortBox> woerter;
    for (const Zelle& z : zellen) {
        QString text = QString::fromUtf16(z.text);
        double x = z.x;
        // The marker is cut off before the width is measured, or it would push the text two
        // characters to the left. "> 1,3 g" at 450 leaves five characters, so it starts at 450 -
        // 30 = 420; its words stand at 420 and 444, and the last ends at 450.
        if (text.startsWith(u"> ")) {
            text = text.mid(2);
            x -= 6.0 * double(text.size());
        }
        for (const QString& wort : text.split(u' ', Qt::SkipEmptyParts)) {
            woerter.push_back({float(x), float(y), float(6 * wort.size()), 12, wort});
            // The extra character is the space that split() took away.
            x += 6.0 * double(wort.size() + 1);
        }
    }
    return woerter;
}

// The header row of a wholesaler's invoice; each column's figures stand flush right under
// the right end of its heading.
std::vector<WortBox> grosshandelskopf(double y) {
    // At 6 pixels a character the headings cover 10 to 58, 80 to 146, 270 to 300, 310 to 352, 384
    // to 450 and 504 to 540. Rows laid out by hand in the cases below use the same x values, so a
    // heading moved here has to be moved there too.
    return reihe({{10, u"Art.-Nr."},
                  {80, u"Bezeichnung"},
                  {300, u"> Menge"},
                  {310, u"Einheit"},
                  {450, u"> Einzelpreis"},
                  {540, u"> Gesamt"}},
                 y);
}

std::vector<WortBox> grosshandelszeile(const char16_t* nummer, const char16_t* name,
                                       const char16_t* menge, const char16_t* einheit,
                                       const char16_t* einzelpreis, const char16_t* betrag,
                                       double y) {
    // The three strings need names: utf16() points into the string's own buffer, which must live
    // until reihe() has copied the text. The cast is there because utf16() hands out a pointer to
    // ushort, not to char16_t.
    const QString m = u"> "_qs + QString::fromUtf16(menge);
    const QString e = u"> "_qs + QString::fromUtf16(einzelpreis);
    const QString b = u"> "_qs + QString::fromUtf16(betrag);
    return reihe({{10, nummer},
                  {80, name},
                  {300, reinterpret_cast<const char16_t*>(m.utf16())},
                  {310, einheit},
                  {450, reinterpret_cast<const char16_t*>(e.utf16())},
                  {540, reinterpret_cast<const char16_t*>(b.utf16())}},
                 y);
}

// Keeps the order of the columns as the reader returned them, so a case checks their sequence
// along with their kinds.
QString arten(const std::vector<Tabellenspalte>& spalten) {
    // Indexed by the enum's number: the labels must stand in the order of the enumerators, and a
    // new kind of column needs its label here.
    static const char* const NAMEN[] = {"Nr", "Ware", "Menge", "Einheit", "EP", "Betrag"};
    QStringList aus;
    for (const Tabellenspalte& s : spalten)
        aus << QString::fromLatin1(NAMEN[int(s.art)]);
    return aus.join(u' ');
}

using Seite = std::vector<std::vector<WortBox>>;

// Ten significant digits hide the rounding noise of a computed double, and the format drops
// trailing zeros: a price printed as 1,20 is expected as 1.2, and 7,00 as 7.
QString zahl(double x) {
    return QString::number(x, 'g', 10);
}

// An engine that reads every picture as the same rows.
class Tabellenattrappe final : public test::EngineAttrappe {
public:
    Erkennungsergebnis gelesen;
    // Ignores all its arguments, so the caller gets exactly what the test has put into gelesen
    // beforehand, whatever the picture shows.
    Erkennungsergebnis erkennen(PlattformEngine&, const QImage&, const AbbruchFrage&) override {
        return gelesen;
    }
};

} // namespace

// Lets a whole page travel as a column of test data. The macro specialises a Qt template and
// therefore has to stand outside every namespace.
Q_DECLARE_METATYPE(Seite)

class TestTabellenleser : public QObject {
    Q_OBJECT

private slots:
    void kopfzeilen_data();
    void kopfzeilen();
    void zeilen_data();
    void zeilen();
    void summe_der_seite_data();
    void summe_der_seite();
    void ohne_kopf_keine_tabelle();
    void erkannte_seite_durch_denselben_leser();
};

void TestTabellenleser::kopfzeilen_data() {
    QTest::addColumn<QString>("kopf");
    QTest::addColumn<QString>("spalten"); // empty: no header

    QTest::newRow("wholesale wording")
        << u"Art.-Nr. Bezeichnung Menge Einheit Einzelpreis Gesamt"_qs
        << u"Nr Ware Menge Einheit EP Betrag"_qs;
    // The same word names two different columns, depending on its neighbours. Here Beschreibung
    // takes the goods and leaves the number to Artikel; in the next case Art.Nr. already is the
    // number, so Artikel names the goods.
    QTest::newRow("Artikel beside a word for the goods is the number")
        << u"Artikel Beschreibung Menge ME EP Betrag"_qs << u"Nr Ware Menge Einheit EP Betrag"_qs;
    QTest::newRow("Artikel alone is the goods") << u"Art.Nr. Artikel Liefermenge Einheit à Wert"_qs
                                                << u"Nr Ware Menge Einheit EP Betrag"_qs;
    // Recognition reads the "à" over the unit prices as it reads the one in the rows.
    QTest::newRow("the à read as a") << u"Art.-Nr. Bezeichnung Menge Einheit a Gesamt"_qs
                                     << u"Nr Ware Menge Einheit EP Betrag"_qs;
    QTest::newRow("the à read as ä") << u"Artikel Menge ä Betrag"_qs << u"Ware Menge EP Betrag"_qs;
    QTest::newRow("the à read as @") << u"Ware Menge @ Summe"_qs << u"Ware Menge EP Betrag"_qs;
    QTest::newRow("the à read as &") << u"Produkt Anzahl & Wert"_qs << u"Ware Menge EP Betrag"_qs;
    QTest::newRow("a long heading with a letter read otherwise, one too many or missing")
        << u"Art.-Nr. Bereichnung Nenge Einheit Einzelpre1s Betraq"_qs
        << u"Nr Ware Menge Einheit EP Betrag"_qs;
    // Wirt is one letter away from Wert, just as Nenge is from Menge in the case above, but in so
    // short a word that is not accepted. Menge is then the only figure left, and the whole header
    // falls with it.
    QTest::newRow("a heading of four letters with a letter read otherwise is none")
        << u"Artikel Menge Wirt"_qs << QString();
    // Four of the six letters differ from Gesamt, too many for a match by spelling; the place to
    // the right of all known headings decides.
    QTest::newRow("the last heading not read, right of the others, is the amount")
        << u"Art.-Nr. Bezeichnung Menge Einheit Einzelpreis Cersnt"_qs
        << u"Nr Ware Menge Einheit EP Betrag"_qs;
    QTest::newRow("short wording, no unit column")
        << u"Artikel Menge Betrag"_qs << u"Ware Menge Betrag"_qs;
    // Seven words give four columns: Pos. opens none, and netto and EUR belong to the heading
    // before them.
    QTest::newRow("currency and net words join their heading")
        << u"Pos. Artikelbezeichnung Anz. Preis netto Betrag EUR"_qs << u"Ware Menge EP Betrag"_qs;
    QTest::newRow("two words for the number")
        << u"Art. Nr. Produkt Menge VE E-Preis Summe"_qs << u"Nr Ware Menge Einheit EP Betrag"_qs;
    QTest::newRow("slash and dots inside a heading")
        << u"Artikelnr. Warenbezeichnung Anzahl VE Preis/Einh. Gesamtpreis"_qs
        << u"Nr Ware Menge Einheit EP Betrag"_qs;
    QTest::newRow("upper case") << u"ART-NR BEZEICHNUNG MENGE EINZELPREIS BETRAG"_qs
                                << u"Nr Ware Menge EP Betrag"_qs;
    // One box has to yield two columns, so words and columns do not pair off one to one.
    QTest::newRow("two headings read as one word")
        << u"Art.-Nr. Bezeichnung MengeEinheit Einzelpreis Gesamt"_qs
        << u"Nr Ware Menge Einheit EP Betrag"_qs;
    QTest::newRow("a heading of two words of one kind is one column")
        << u"Artikel Text Menge Preis Betrag"_qs << u"Nr Ware Menge EP Betrag"_qs;
    // This case and the next two mark the least a header needs: a column for the goods and more
    // than one figure. A unit beside the quantity does not count as the second figure.
    QTest::newRow("no goods column") << u"Menge Einzelpreis Betrag"_qs << QString();
    QTest::newRow("one figure only") << u"Bezeichnung Betrag"_qs << QString();
    QTest::newRow("quantity and unit but no price") << u"Artikel Menge Einheit"_qs << QString();
    // Preise, Ware and Menge all occur in this sentence, so finding heading words somewhere in a
    // line is not enough to make it a header.
    QTest::newRow("a sentence naming goods and prices")
        << u"Die Preise der Ware gelten ab Menge zehn je Karton zuzüglich Pfand"_qs << QString();
    QTest::newRow("total line") << u"Summe netto 123,45"_qs << QString();
}

void TestTabellenleser::kopfzeilen() {
    QFETCH(QString, kopf);
    QFETCH(QString, spalten);
    std::vector<WortBox> woerter;
    double x = 10;
    for (const QString& wort : kopf.split(u' ')) {
        woerter.push_back({float(x), 100, float(6 * wort.size()), 12, wort});
        // The gap is 20 pixels everywhere, between the two words of one heading as between two
        // columns. Art. and Nr., or Preis and netto, can thus be joined by their wording only; the
        // distance gives no hint.
        x += 6.0 * double(wort.size()) + 20;
    }
    const auto gelesen = tabellenkopf(woerter);
    // A line refused as a header compares as an empty string, which is what the cases without
    // columns expect.
    QCOMPARE(gelesen ? arten(*gelesen) : QString(), spalten);
}

void TestTabellenleser::zeilen_data() {
    QTest::addColumn<Seite>("seite");
    // A position a line: name | article number | unit | quantity | unit price | amount | flag
    QTest::addColumn<QStringList>("positionen");

    QTest::newRow("wholesale row: number, goods, quantity, unit, printed unit price")
        << Seite{grosshandelskopf(100),
                 grosshandelszeile(u"600499", u"Brötchen", u"16", u"Stk", u"0,38", u"6,08", 120)}
        << QStringList{u"Brötchen|600499|Stück|16|0.38|6.08|"_qs};
    QTest::newRow("a unit the unit table does not know is kept as printed")
        << Seite{grosshandelskopf(100), grosshandelszeile(u"40555", u"Basilikum frisch", u"3",
                                                          u"Bund", u"1,20", u"3,60", 120)}
        << QStringList{u"Basilikum frisch|40555|Bund|3|1.2|3.6|"_qs};
    // 2 g become 0.002 kg, and 3,50 a gram becomes 3500 a kilogram, so that quantity times price
    // still makes the amount: 0.002 × 3500 = 7. Converting the quantity without the price would
    // break that.
    QTest::newRow("grams counted in kilograms, the price per gram per kilogram")
        << Seite{grosshandelskopf(100),
                 grosshandelszeile(u"40600", u"Safran", u"2", u"g", u"3,50", u"7,00", 120)}
        << QStringList{u"Safran|40600|kg|0.002|3500|7|"_qs};
    // The amount decides which unit the price belongs to. Per gram, 800 × 34,00 would be 27200;
    // per kilogram, 0.8 × 34,00 is the printed 27,20, so the price stays as it is.
    QTest::newRow("grams priced per kilogram as printed")
        << Seite{grosshandelskopf(100),
                 grosshandelszeile(u"40914", u"Pinienkerne", u"800", u"g", u"34,00", u"27,20", 120)}
        << QStringList{u"Pinienkerne|40914|kg|0.8|34|27.2|"_qs};
    QTest::newRow("millilitres priced per litre as printed")
        << Seite{grosshandelskopf(100), grosshandelszeile(u"40951", u"Vanilleextrakt", u"850",
                                                          u"ml", u"89,00", u"75,65", 120)}
        << QStringList{u"Vanilleextrakt|40951|l|0.85|89|75.65|"_qs};
    // Neither 800 × 34,00 nor 0.8 × 34,00 makes 30,00. With nothing to decide by, the price counts
    // for the printed unit, the gram, which is 34000 a kilogram, and the position is flagged.
    QTest::newRow("grams whose price makes the amount neither way: per gram, flagged")
        << Seite{grosshandelskopf(100),
                 grosshandelszeile(u"40914", u"Pinienkerne", u"800", u"g", u"34,00", u"30,00", 120)}
        << QStringList{u"Pinienkerne|40914|kg|0.8|34000|30|unstimmig"_qs};
    // The name's 33 characters reach from 80 to 278, past the left edge of Menge at 270. Its last
    // word must still go to the goods, while 17, from 288 to 300, is the quantity.
    QTest::newRow("a long name running under the quantity's heading")
        << Seite{grosshandelskopf(100), reihe({{10, u"40433"},
                                               {80, u"Kartoffeln festkochend vorwiegend"},
                                               {300, u"> 17"},
                                               {310, u"kg"},
                                               {450, u"> 0,95"},
                                               {540, u"> 16,15"}},
                                              120)}
        << QStringList{u"Kartoffeln festkochend vorwiegend|40433|kg|17|0.95|16.15|"_qs};
    // Nothing stands under Menge or Einheit, and the name ends in a number with a unit. 8 × 8,45 =
    // 67,60 agrees with the amount once the two are taken out.
    QTest::newRow("a quantity read into the name's column comes out of the name")
        << Seite{grosshandelskopf(100), reihe({{10, u"40433"},
                                               {80, u"Olivenöl extra 8 l"},
                                               {450, u"> 8,45"},
                                               {540, u"> 67,60"}},
                                              120)}
        << QStringList{u"Olivenöl extra|40433|l|8|8.45|67.6|"_qs};
    // The 30% at the end of the name must not be mistaken for the missing quantity; that is the 7
    // in the unit's column, as 7 × 3,98 = 27,86.
    QTest::newRow("a quantity read into the unit's column")
        << Seite{grosshandelskopf(100), reihe({{10, u"40433"},
                                               {80, u"Schlagsahne 30%"},
                                               {310, u"7 l"},
                                               {450, u"> 3,98"},
                                               {540, u"> 27,86"}},
                                              120)}
        << QStringList{u"Schlagsahne 30%|40433|l|7|3.98|27.86|"_qs};
    // The counterpart to the oil above: 550 also ends a name, but no unit follows it and the
    // quantity's column is filled, so it belongs to the goods.
    QTest::newRow("a number ending the name without a unit stays")
        << Seite{grosshandelskopf(100), reihe({{10, u"40396"},
                                               {80, u"Mehl Type 550"},
                                               {300, u"> 16"},
                                               {310, u"kg"},
                                               {450, u"> 0,89"},
                                               {540, u"> 14,24"}},
                                              120)}
        << QStringList{u"Mehl Type 550|40396|kg|16|0.89|14.24|"_qs};
    // The table has no column for unit prices, so the price is worked out from the amount: 3,60 /
    // 3 = 1.2. The heading starts at 250 like the cell below it, so this quantity is set flush
    // left.
    QTest::newRow("quantity and unit in one cell")
        << Seite{reihe({{10, u"Artikel"}, {250, u"Menge"}, {540, u"> Betrag"}}, 100),
                 reihe({{10, u"Basilikum frisch"}, {250, u"3 Bund"}, {540, u"> 3,60"}}, 120)}
        << QStringList{u"Basilikum frisch||Bund|3|1.2|3.6|"_qs};
    // 8,90 stands from 426 to 450, between the unit and the amount, where no heading was
    // recognised. It must neither be lost nor be taken for the amount; 2,5 × 8,90 = 22,25 bears it
    // out.
    QTest::newRow("unit prices under a heading not read stay unit prices")
        << Seite{reihe({{10, u"Art.-Nr."},
                        {80, u"Bezeichnung"},
                        {300, u"> Menge"},
                        {310, u"Einheit"},
                        {540, u"> Gesamt"}},
                       100),
                 grosshandelszeile(u"40100", u"Rinderhack", u"2,5", u"kg", u"8,90", u"22,25", 120)}
        << QStringList{u"Rinderhack|40100|kg|2.5|8.9|22.25|"_qs};
    // Recognition's misreadings of a unit price, put right by the row's figures where one
    // reading alone makes the amount.
    QTest::newRow("unit price with a glyph for its last digit")
        << Seite{grosshandelskopf(100), reihe({{10, u"40210"},
                                               {80, u"Zwiebeln rot"},
                                               {300, u"> 14"},
                                               {310, u"kg"},
                                               {450, u"> 1,3 g"},
                                               {540, u"> 19,46"}},
                                              120)}
        << QStringList{u"Zwiebeln rot|40210|kg|14|1.39|19.46|"_qs};
    {
        std::vector<WortBox> zeile =
            grosshandelszeile(u"40210", u"Zwiebeln rot", u"14", u"kg", u"1,39", u"19,46", 120);
        // 1,39 and 1,3g both have four characters, so the box keeps a fitting width of 24 pixels
        // when the text is swapped. Read as a 9, the last glyph gives 14 × 1,39 = 19,46.
        for (WortBox& w : zeile)
            if (w.text == u"1,39")
                w.text = u"1,3g"_qs;
        QTest::newRow("unit price with a glyph for its last digit, in one word")
            << Seite{grosshandelskopf(100), zeile}
            << QStringList{u"Zwiebeln rot|40210|kg|14|1.39|19.46|"_qs};
    }
    // The letter is a word of its own, six pixels after 4013, and still within the number's
    // column. The two are joined and the l is read as 1, giving 40131.
    QTest::newRow("an article number's last one read as a letter")
        << Seite{grosshandelskopf(100), grosshandelszeile(u"4013 l", u"Cheddar gerieben", u"9,5",
                                                          u"kg", u"11,50", u"109,25", 120)}
        << QStringList{u"Cheddar gerieben|40131|kg|9.5|11.5|109.25|"_qs};
    // 10 × 249 would be 2490, a hundred times the amount. With two decimals put back, 10 × 2,49 =
    // 24,90 fits.
    QTest::newRow("unit price without its comma")
        << Seite{grosshandelskopf(100),
                 grosshandelszeile(u"40174", u"Tomaten rispe", u"10", u"kg", u"249", u"24,90", 120)}
        << QStringList{u"Tomaten rispe|40174|kg|10|2.49|24.9|"_qs};
    QTest::newRow("unit price a digit short that two readings fit: printed, flagged")
        << Seite{grosshandelskopf(100), reihe({{10, u"40359"},
                                               {80, u"Butter"},
                                               {300, u"> 1"},
                                               {310, u"kg"},
                                               {450, u"> 7,8"},
                                               {540, u"> 7,84"}},
                                              120)}
        << QStringList{u"Butter|40359|kg|1|7.84|7.84|"_qs};
    // Rows are 12 high, so the run-on line at 132 begins right where the row at 120 ends, while
    // the next row at 150 follows it after a gap of 6. The run-on line also has no figures; its
    // text is appended to the name.
    QTest::newRow("a run-on line joins its row, the next row stands apart")
        << Seite{grosshandelskopf(100),
                 grosshandelszeile(u"40100", u"Rinderhack", u"2,5", u"kg", u"8,90", u"22,25", 120),
                 reihe({{80, u"Herkunft Deutschland"}}, 132),
                 grosshandelszeile(u"40137", u"Lachsfilet", u"1", u"kg", u"24,90", u"24,90", 150)}
        << QStringList{u"Rinderhack Herkunft Deutschland|40100|kg|2.5|8.9|22.25|"_qs,
                       u"Lachsfilet|40137|kg|1|24.9|24.9|"_qs};
    // The line has a quantity, a unit, a price and an amount that agree, so only its wording can
    // tell it from goods. Its empty article number leaves no box in the first column.
    QTest::newRow("a deposit line is no goods of its own")
        << Seite{grosshandelskopf(100),
                 grosshandelszeile(u"40200", u"Mineralwasser", u"12", u"Fl.", u"0,45", u"5,40",
                                   120),
                 grosshandelszeile(u"", u"Pfand", u"12", u"Stk", u"0,15", u"1,80", 135)}
        << QStringList{u"Mineralwasser|40200|Flasche|12|0.45|5.4|"_qs};
    // 2,5 × 8,90 is 22,25, not 24,25. No price is invented to make the figures fit: the printed
    // values are kept and the flag tells of the conflict.
    QTest::newRow("quantity times unit price missing the amount: printed price, flagged")
        << Seite{grosshandelskopf(100),
                 grosshandelszeile(u"40100", u"Rinderhack", u"2,5", u"kg", u"8,90", u"24,25", 120)}
        << QStringList{u"Rinderhack|40100|kg|2.5|8.9|24.25|unstimmig"_qs};
    // 14,5 × 9,95 is 144.275, printed as 144,28. The comparison has to allow for rounding, or such
    // rows would be flagged.
    QTest::newRow("rounded to the cent agrees")
        << Seite{grosshandelskopf(100), grosshandelszeile(u"40100", u"Hähnchenbrust", u"14,5",
                                                          u"kg", u"9,95", u"144,28", 120)}
        << QStringList{u"Hähnchenbrust|40100|kg|14.5|9.95|144.28|"_qs};
    // Both stray lines carry a figure that could pass for a price. The header opens the table and
    // the first total closes it, so the tip of 2,00 under the total is not taken for goods.
    QTest::newRow("rows above the header and after the first total are left out")
        << Seite{reihe({{10, u"Kunden-Nr. 4711 Lieferung 12,50"}}, 50), grosshandelskopf(100),
                 grosshandelszeile(u"40100", u"Rinderhack", u"1", u"kg", u"8,90", u"8,90", 120),
                 reihe({{10, u"Summe"}, {540, u"> 8,90"}}, 150),
                 reihe({{10, u"Trinkgeld"}, {540, u"> 2,00"}}, 170)}
        << QStringList{u"Rinderhack|40100|kg|1|8.9|8.9|"_qs};
    // There is no unit column either, so the unit stays empty between its bars; it is not filled
    // with a default.
    QTest::newRow("without a number column the line's own number comes out of the name")
        << Seite{reihe(
                     {{10, u"Bezeichnung"}, {300, u"> Menge"}, {450, u"> EP"}, {540, u"> Betrag"}},
                     100),
                 reihe(
                     {{10, u"600499 Brötchen"}, {300, u"> 16"}, {450, u"> 0,38"}, {540, u"> 6,08"}},
                     120)}
        << QStringList{u"Brötchen|600499||16|0.38|6.08|"_qs};
}

void TestTabellenleser::zeilen() {
    QFETCH(Seite, seite);
    QFETCH(QStringList, positionen);
    const std::optional<Tabellenseite> gelesen = lies_tabelle(seite);
    // QVERIFY leaves the function when it fails, so the page is dereferenced below only if there
    // is one.
    QVERIFY(gelesen);
    // Unit and quantity are optional and come out empty when not set. The unit price is asked for
    // by a call, since it may be computed rather than printed, as in the case with 3 Bund.
    QStringList ist;
    for (const Position& p : gelesen->positionen)
        ist << QStringList{p.name,
                           p.artikelnummer,
                           p.einheit.value_or(QString()),
                           p.menge ? zahl(*p.menge) : QString(),
                           zahl(p.einzelpreis()),
                           zahl(p.preis),
                           p.unstimmig ? u"unstimmig"_qs : QString()}
                   .join(u'|');
    QCOMPARE(ist, positionen);
}

// The two positions below make 22,25 + 8,90 = 31,15. A single cent of difference already brings
// the note, which names both sums.
void TestTabellenleser::summe_der_seite_data() {
    QTest::addColumn<QString>("summe");
    QTest::addColumn<QStringList>("hinweise");
    QTest::newRow("positions add up") << u"31,15"_qs << QStringList();
    QTest::newRow("a cent missing")
        << u"31,16"_qs
        << QStringList{u"Die Positionen ergeben 31,15 €, die Seite nennt 31,16 €."_qs};
    QTest::newRow("net total with its words and currency")
        << u"Netto: 31,15 EUR"_qs << QStringList();
}

void TestTabellenleser::summe_der_seite() {
    QFETCH(QString, summe);
    QFETCH(QStringList, hinweise);
    Seite seite{grosshandelskopf(100),
                grosshandelszeile(u"40100", u"Rinderhack", u"2,5", u"kg", u"8,90", u"22,25", 120),
                grosshandelszeile(u"40137", u"Zwiebeln rot", u"2", u"kg", u"4,45", u"8,90", 140)};
    std::vector<WortBox> zeile;
    double x = 10;
    // The total's words follow one another like running text from x = 10, so 31,15 in the plain
    // case starts at 46, far from the amount column that ends at 540. It has to be found by the
    // line's wording, not by its column.
    const QStringList woerter = (u"Summe "_qs + summe).split(u' ');
    for (const QString& wort : woerter) {
        zeile.push_back({float(x), 170, float(6 * wort.size()), 12, wort});
        x += 6.0 * double(wort.size()) + 6;
    }
    seite.push_back(zeile);
    const std::optional<Tabellenseite> gelesen = lies_tabelle(seite);
    QVERIFY(gelesen);
    QCOMPARE(gelesen->positionen.size(), qsizetype(2));
    QCOMPARE(gelesen->hinweise, hinweise);
}

// All three pages must give no value at all, not a page without positions: only so can the caller
// tell that there was no table.
void TestTabellenleser::ohne_kopf_keine_tabelle() {
    // Lines the line grammar reads: without a header they are no table.
    QVERIFY(!lies_tabelle({reihe({{10, u"Rinderhack 2,5 kg"}, {540, u"> 22,25"}}, 100)}));
    // A header with nothing under it leaves the page to the line grammar too.
    QVERIFY(!lies_tabelle({grosshandelskopf(100), reihe({{10, u"Vielen Dank!"}}, 120)}));
    QVERIFY(!lies_tabelle({}));
}

// Recognised words go through the same reader as the text layer's: the rows come from the
// engine's boxes, however it ordered its lines.
void TestTabellenleser::erkannte_seite_durch_denselben_leser() {
    Tabellenattrappe plattform;
    // Declared after plattform, so it is destroyed first and the engine it was given outlives it.
    const PlattformErsatz ersatz(plattform);
    plattform.gelesen.zeilen = {
        grosshandelszeile(u"40137", u"Lachsfilet", u"1", u"kg", u"24,90", u"24,90", 150),
        grosshandelskopf(100),
        grosshandelszeile(u"600499", u"Brötchen", u"16", u"Stk", u"0,38", u"6,08", 120),
    };
    QTemporaryDir dir;
    const QString pfad = dir.filePath(QStringLiteral("beleg.png"));
    // The picture only has to exist as a file that can be loaded. It is far smaller than the
    // coordinates of the rows above, which does not matter because the fake engine never looks at
    // it.
    QImage bild(60, 40, QImage::Format_Grayscale8);
    bild.fill(Qt::white);
    QVERIFY(bild.save(pfad));
    const Belegergebnis ergebnis = lies_beleg(pfad);
    // The engine listed the row at 150 first and the header second. Brötchen, at 120, must
    // nevertheless come before Lachsfilet, and the header above them must be found.
    QCOMPARE(ergebnis.positionen.size(), qsizetype(2));
    QCOMPARE(ergebnis.positionen[0].name, u"Brötchen"_qs);
    QCOMPARE(ergebnis.positionen[0].artikelnummer, u"600499"_qs);
    QCOMPARE(ergebnis.positionen[0].einzelpreis, 0.38);
    QCOMPARE(ergebnis.positionen[0].quelle, Quelle::Texterkennung);
    QCOMPARE(ergebnis.positionen[1].name, u"Lachsfilet"_qs);
}

// Runs with a core application and no GUI, which suffices for QImage. The moc file must be
// included after the class because a Q_OBJECT class defined in a .cpp has no header to generate it
// from.
QTEST_GUILESS_MAIN(TestTabellenleser)
#include "test_tabellenleser.moc"
