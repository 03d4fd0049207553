// The corrections on a recognised line's words before the parser sees them: what each known
// misreading of a quantity, its unit or an amount is turned back into, and what is left alone.

#include "ocr_woerter.h"

#include <QTest>

using namespace zelvo;

namespace {

// Glyph edges of a word, left and right, as pairs.
using Kanten = QList<QPair<int, int>>;

// Test rows fill this by position, as in {"31", {{0, 10}, {22, 26}}, 26}, so the order of the
// three fields is part of every such row.
struct Eingabe {
    QString text;
    Kanten kanten; // empty: the engine gave none (single glyphs, long words)
    // A width of its own lets a box be wider or narrower than its text suggests: "8" at 29 pixels
    // leaves room for a lost unit, while "4" at 13 does not.
    float breite;  // 0: 14 pixels a character
};

// Together with the fixed y of 500 this puts all words of a line on the same level, so only x
// tells them apart.
constexpr float HOEHE = 20;

// The words of a line, laid out left to right with a gap of 12 pixels, at the height of
// 200-dpi print. Glyph edges are relative to the word's left edge.
std::vector<GelesenesWort> zeile_aus(const QList<Eingabe>& woerter) {
    std::vector<GelesenesWort> zeile;
    // The start away from zero keeps positions on the page distinct from glyph edges, which the
    // test rows count from the word's own left edge.
    float x = 100;
    for (const Eingabe& e : woerter) {
        // "Mehl" without a width gets 4 × 14 = 56 pixels, so it spans 100 to 156 and the next word
        // starts at 168.
        const float breite = e.breite > 0 ? e.breite : 14 * float(e.text.size());
        // Both edge lists start empty and stay so for a word without edges, which is how "the
        // engine gave none" reaches the corrections.
        GelesenesWort w{WortBox{x, 500, breite, HOEHE, e.text}, {}, {}};
        for (const auto& [links, rechts] : e.kanten) {
            // The cast loses nothing as long as the widths are whole numbers, since x is then
            // whole too. Left and right edges are pushed in step and share an index.
            w.zeichen_links.push_back(int(x) + links);
            w.zeichen_rechts.push_back(int(x) + rechts);
        }
        zeile.push_back(w);
        x += breite + 12;
    }
    return zeile;
}

// For rows where the text alone decides: no glyph edges and the default width, so nothing hints at
// a gap inside a word.
QList<Eingabe> einfach(const QStringList& woerter) {
    QList<Eingabe> aus;
    for (const QString& w : woerter)
        aus.append({w, {}, 0});
    return aus;
}

} // namespace

// addColumn and QFETCH pass values through Qt's meta-type system. The macro belongs at global
// scope, behind the complete type and before its first use in a test.
Q_DECLARE_METATYPE(QList<Eingabe>)

class TestOcrWoerter : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs the private slots and fills each test from the slot of the same name with _data
    // appended. Renaming one of a pair alone cuts the test off from its rows.
    void zeile_berichtigt_data();
    void zeile_berichtigt();
    void geteilte_woerter_bleiben_in_ihrem_rahmen();
    void unklare_menge_data();
    void unklare_menge();
    void nachgelesene_menge_data();
    void nachgelesene_menge();
    void unstimmige_zeile_data();
    void unstimmige_zeile();
    void unlesbare_menge_data();
    void unlesbare_menge();
    void seitensumme_data();
    void seitensumme();
    void summe_berichtigt_data();
    void summe_berichtigt();
};

void TestOcrWoerter::zeile_berichtigt_data() {
    // The column names have to match the variable names in QFETCH, which looks them up by name at
    // run time.
    QTest::addColumn<QList<Eingabe>>("woerter");
    QTest::addColumn<QString>("erwartet");

    // The litre's "l" read as something else between a quantity and the amount.
    QTest::addRow("litre read as a one")
        << einfach({"Schlagsahne", "30%", "3", "1", "11,94"}) << "Schlagsahne 30% 3 l 11,94";
    QTest::addRow("litre read as a bar")
        << einfach({"Milch", "12", "|", "13,80"}) << "Milch 12 l 13,80";
    QTest::addRow("litre read as a dotless i")
        << einfach({"Sahne", "7", "ı", "27,86"}) << "Sahne 7 l 27,86";
    // The stop is dropped and the last 1 becomes the litre: 13 l at 1,15 make the 14,95 that
    // follows.
    QTest::addRow("litre behind a fleck read as a full stop")
        << einfach({"Vollmilch", "3,5%", "13.1", "14,95"}) << "Vollmilch 3,5% 13 l 14,95";
    QTest::addRow("litre behind a fleck after a decimal quantity")
        << einfach({"Sahne", "15,5.l", "61,69"}) << "Sahne 15,5 l 61,69";
    // Here the stop stands for the decimal comma and only the closing 1 is the litre: 15,5 l at
    // 3,98 make 61,69.
    QTest::addRow("decimal quantity with a full stop and the litre run into it")
        << einfach({"Schlagsahne", "30%", "15.51", "61,69"}) << "Schlagsahne 30% 15,5 l 61,69";
    // The same "15.51" as in the row before, but a quantity with its unit already stands in front.
    // It is therefore the price, 4 × 15,51 = 62,04, and only its stop is changed.
    QTest::addRow("unit price with a full stop is no quantity")
        << einfach({"Sahne", "4", "l", "15.51", "62,04"}) << "Sahne 4 l 15,51 62,04";
    // The glyphs end at 10 and resume at 22, a gap of 12 pixels where digits of one number lie 2
    // apart in these rows. That gap shows the 1 to be a separate litre.
    QTest::addRow("litre run into the quantity with a gap before it")
        << QList<Eingabe>{{"Olivenöl", {}, 0}, {"31", {{0, 10}, {22, 26}}, 26}, {"60,36", {}, 0}}
        << "Olivenöl 3 l 60,36";
    // One character would take 14 pixels by default, yet the box is 29 wide. The unit is put back
    // from the width alone, as no glyph of it was read.
    QTest::addRow("litre dropped inside a wide box")
        << QList<Eingabe>{{"Olivenöl", {}, 0}, {"8", {}, 29}, {"67,60", {}, 0}}
        << "Olivenöl 8 l 67,60";
    // The gaps are 2 and then 14 pixels, so "13" belongs together and the 7 stands apart. 13 l at
    // 1,15 make 14,95.
    QTest::addRow("hooked litre read as a seven a space apart")
        << QList<Eingabe>{{"Vollmilch", {}, 0},
                          {"137", {{0, 10}, {12, 22}, {36, 46}}, 46},
                          {"14,95", {}, 0}}
        << "Vollmilch 13 l 14,95";
    QTest::addRow("hooked litre read as a capital T a space apart")
        << QList<Eingabe>{{"Sahne", {}, 0}, {"7T", {{0, 10}, {24, 34}}, 34}, {"27,86", {}, 0}}
        << "Sahne 7 l 27,86";
    QTest::addRow("pieces written Stck")
        << einfach({"Eier", "17", "Stck", "4,93"}) << "Eier 17 Stk 4,93";
    QTest::addRow("pieces written Stck. before the unit price")
        << einfach({"Eier", "17", "Stck.", "0,29", "4,93"}) << "Eier 17 Stk 0,29 4,93";

    // A gram's or a millilitre's unit misread right after its quantity, with the goods'
    // name or the amount after it.
    QTest::addRow("gram read as a nine, quantity first")
        << einfach({"300", "9", "Parmesan", "à", "21,50", "6,45"}) << "300 g Parmesan à 21,50 6,45";
    // No unit price is given here, so the row is decided by the 9 standing between a quantity and
    // the amount.
    QTest::addRow("gram read as a nine before the amount")
        << einfach({"Pinienkerne", "800", "9", "27,20"}) << "Pinienkerne 800 g 27,20";
    // With two amounts behind it the 9 is backed by the figures: 800 g at 34,00 a kilogram make
    // 27,20.
    QTest::addRow("gram read as a nine where the grams make the amount")
        << einfach({"Pinienkerne", "800", "9", "34,00", "27,20"})
        << "Pinienkerne 800 g 34,00 27,20";
    QTest::addRow("gram read as a q")
        << einfach({"250", "q", "Butter", "à", "9,96", "2,49"}) << "250 g Butter à 9,96 2,49";
    QTest::addRow("gram read as qg")
        << einfach({"Walnüsse", "150", "qg", "2,84"}) << "Walnüsse 150 g 2,84";
    QTest::addRow("gram read as gq")
        << einfach({"Walnüsse", "150", "gq", "2,84"}) << "Walnüsse 150 g 2,84";
    QTest::addRow("kilogram read as ko")
        << einfach({"Mehl", "Type", "550", "8", "ko", "7,12"}) << "Mehl Type 550 8 kg 7,12";
    QTest::addRow("millilitre read as mi")
        << einfach({"850", "mi", "Vanilleextrakt", "à", "89,00", "75,65"})
        << "850 ml Vanilleextrakt à 89,00 75,65";
    QTest::addRow("millilitre read as m1")
        << einfach({"Sojasauce", "400", "m1", "2,56"}) << "Sojasauce 400 ml 2,56";
    // Gaps of 2, 2 and 14 pixels set the last glyph apart, so "8009" becomes two words even at the
    // start of the line.
    QTest::addRow("gram run into the quantity with a gap before it, quantity first")
        << QList<Eingabe>{{"8009", {{0, 10}, {12, 22}, {24, 34}, {48, 58}}, 58},
                          {"Pinienkerne", {}, 0},
                          {"à", {}, 0},
                          {"34,00", {}, 0},
                          {"27,20", {}, 0}}
        << "800 g Pinienkerne à 34,00 27,20";
    QTest::addRow("gram run into the quantity with a gap before the amount")
        << QList<Eingabe>{{"Pinienkerne", {}, 0},
                          {"800q", {{0, 10}, {12, 22}, {24, 34}, {48, 58}}, 58},
                          {"27,20", {}, 0}}
        << "Pinienkerne 800 g 27,20";
    // The gaps are 2 pixels throughout, so the 9 is a digit like the others and no gram is split
    // off. Cutting it would leave 200 and change the figure.
    QTest::addRow("a nine that closes a number without a gap stays")
        << QList<Eingabe>{{"2009", {{0, 10}, {12, 22}, {24, 34}, {36, 46}}, 46},
                          {"Rotwein", {}, 0},
                          {"à", {}, 0},
                          {"8,90", {}, 0},
                          {"17,88", {}, 0}}
        << "2009 Rotwein à 8,90 17,88";
    // 15,5 × 1,15 is 17,825, which is printed as 17,83. Checks on such a row have to allow for the
    // half cent.
    QTest::addRow("litre read as a bar, quantity first")
        << einfach({"15,5", "|", "Vollmilch", "3,5%", "à", "1,15", "17,83"})
        << "15,5 l Vollmilch 3,5% à 1,15 17,83";
    QTest::addRow("litre read as tl, quantity first")
        << einfach({"17,5", "tl", "Vollmilch", "3,5%", "à", "1,15", "20,13"})
        << "17,5 l Vollmilch 3,5% à 1,15 20,13";
    QTest::addRow("litre read as a one, quantity first")
        << einfach({"8", "1", "Olivenöl", "à", "8,45", "67,60"}) << "8 l Olivenöl à 8,45 67,60";
    // The unit word after the 1 already supplies the unit, so the 1 cannot be a litre as well.
    QTest::addRow("a one before a unit word at the start stays")
        << einfach({"2", "1", "kg", "Mehl", "1,78"}) << "2 1 kg Mehl 1,78";
    // As grams, 12 g at 1,50 a kilogram would make about 0,02, far from 18,00, which is 12 × 1,50.
    // The 9 is therefore not taken for a unit.
    QTest::addRow("a nine where the grams do not make the amount stays")
        << einfach({"Kiste", "12", "9", "1,50", "18,00"}) << "Kiste 12 9 1,50 18,00";
    // The 9 is the count itself here: 9 pieces at 0,29 make 2,61, and "Stk" is their unit.
    QTest::addRow("a nine before a unit word stays")
        << einfach({"Eier", "30", "9", "Stk", "2,61"}) << "Eier 30 9 Stk 2,61";
    // A number with two decimals in front reads as an amount and not as a quantity, so the 9
    // behind it has nothing to be the unit of.
    QTest::addRow("a nine after an amount stays")
        << einfach({"Pfand", "1,50", "9", "Kisten"}) << "Pfand 1,50 9 Kisten";
    QTest::addRow("a q without a quantity before it stays")
        << einfach({"Tee", "q", "Sorte", "3,20"}) << "Tee q Sorte 3,20";

    // The "à" between the goods' name and the unit price.
    QTest::addRow("à read as a") << einfach({"6", "Stk", "Kabeljaufilet", "a", "9,61", "57,66"})
                                 << "6 Stk Kabeljaufilet à 9,61 57,66";
    QTest::addRow("à read as ä") << einfach({"2", "kg", "Mozzarella", "ä", "6,70", "13,40"})
                                 << "2 kg Mozzarella à 6,70 13,40";
    QTest::addRow("à read as an ampersand")
        << einfach({"4", "Stk", "Eisbergsalat", "&", "0,89", "3,56"})
        << "4 Stk Eisbergsalat à 0,89 3,56";
    QTest::addRow("à glued to the price")
        << einfach({"2", "kg", "Mozzarella", "a6,70", "13,40"}) << "2 kg Mozzarella à 6,70 13,40";
    // Two corrections in one word: the "a" is split off as "à", and the "l" before the comma
    // becomes the 1 of 1,15.
    QTest::addRow("à glued to a price whose one was read as an l")
        << einfach({"15,5", "l", "Vollmilch", "3,5%", "al,15", "17,83"})
        << "15,5 l Vollmilch 3,5% à 1,15 17,83";
    // The figures decide that the 8 is no digit: 18,5 × 86,70 would be 1603,95, while 18,5 × 6,70
    // is the 123,95 in the row.
    QTest::addRow("à read as an eight in front of the price")
        << einfach({"18,5", "kg", "Mozzarella", "86,70", "123,95"})
        << "18,5 kg Mozzarella à 6,70 123,95";
    // 22,5 × 4,60 = 103,50 settles the split, just as for the eight.
    QTest::addRow("à read as a five in front of the price")
        << einfach({"22,5", "kg", "Champignons", "braun", "54,60", "103,50"})
        << "22,5 kg Champignons braun à 4,60 103,50";
    // The check has to divide by 1000 for grams: 800 g at 34,00 make 27,20, whereas 834,00 would
    // make 667,20.
    QTest::addRow("à read as an eight before a price per kilogram of grams")
        << einfach({"800", "g", "Pinienkerne", "834,00", "27,20"})
        << "800 g Pinienkerne à 34,00 27,20";
    // Guards the split above: 2 × 82,50 is already 165,00, so the leading 8 belongs to the price.
    QTest::addRow("a price starting with an eight that makes the amount stays")
        << einfach({"2", "kg", "Lachsfilet", "82,50", "165,00"}) << "2 kg Lachsfilet 82,50 165,00";
    // The "à" follows a name. Behind a bare quantity the letter could be something else, so it
    // stays even though 2 × 1,79 = 3,58 comes out.
    QTest::addRow("an a after a quantity stays")
        << einfach({"Sahne", "2", "a", "1,79", "3,58"}) << "Sahne 2 a 1,79 3,58";
    // With one amount there is no unit price for an "à" to introduce.
    QTest::addRow("an a before a single amount stays")
        << einfach({"Pasta", "a", "3,20"}) << "Pasta a 3,20";

    // A unit price or an amount that does not come out of the row's figures.
    QTest::addRow("unit price with one digit misread")
        << einfach({"Hähnchenbrust", "2", "kg", "9,35", "19,90"})
        << "Hähnchenbrust 2 kg 9,95 19,90";
    // 3 × 11,50 = 34,50 is one digit from 34,58. No price in cents makes 34,58 from 3 kg, so the
    // amount is the one to change.
    QTest::addRow("amount with one digit misread")
        << einfach({"Cheddar", "3", "kg", "11,50", "34,58"}) << "Cheddar 3 kg 11,50 34,50";
    // A missing digit counts as one misreading too: 34,50 without its 4 is 3,50.
    QTest::addRow("amount with a digit left out")
        << einfach({"Cheddar", "3", "kg", "11,50", "3,50"}) << "Cheddar 3 kg 11,50 34,50";
    // The quantity is read out of "38Bund", and the word itself stays whole. 45,60 / 38 = 1,20 is
    // one digit from 1,28, while 38 × 1,28 = 48,64 is three digits from the amount.
    QTest::addRow("unit price misread with the unit run into the quantity")
        << einfach({"Basilikum", "38Bund", "1,28", "45,60"}) << "Basilikum 38Bund 1,20 45,60";
    // 15,5 × 3,98 = 61,69 is exact in cents, so the 5 in 61,59 is the single wrong digit.
    QTest::addRow("quantity in a tenth of a litre")
        << einfach({"Sahne", "15,5", "l", "3,98", "61,59"}) << "Sahne 15,5 l 3,98 61,69";

    // Lines starting with what a table's rule left of the first column came out as.
    QTest::addRow("bracket before the name")
        << einfach({"[Rucola", "2", "kg", "25,60"}) << "Rucola 2 kg 25,60";
    QTest::addRow("low comma before the name")
        << einfach({"‚Zwiebeln", "rot", "14", "kg", "19,46"}) << "Zwiebeln rot 14 kg 19,46";
    // Goes only because no closing mark follows. The row with the name in closed quotation marks
    // further down keeps both of its marks.
    QTest::addRow("quotation mark that nothing closes")
        << einfach({"\"Basilikum", "frisch", "34,80"}) << "Basilikum frisch 34,80";

    // Misread quantities in front of their unit or amount.
    QTest::addRow("full stop after a quantity before its unit")
        << einfach({"Mehl", "Type", "550", "13,5.", "Kg", "12,02"})
        << "Mehl Type 550 13,5 Kg 12,02";
    // A comma with no digit behind it is no decimal comma, so it goes and leaves a whole number.
    QTest::addRow("comma after a quantity before the amount")
        << einfach({"Vollmilch", "13,", "14,95"}) << "Vollmilch 13 14,95";
    QTest::addRow("full stop between quantity and unit")
        << einfach({"Eier", "17.Stk", "4,93"}) << "Eier 17 Stk 4,93";
    QTest::addRow("one of a quantity read as an l")
        << einfach({"Zwiebeln", "rot", "l4kg", "19,46"}) << "Zwiebeln rot 14kg 19,46";
    // There is no digit in the word at all. The unit right behind the letter makes it a quantity,
    // and so the "l" a 1.
    QTest::addRow("a kilogram's one read as an l")
        << einfach({"Mehl", "lkg", "0,89"}) << "Mehl 1kg 0,89";
    QTest::addRow("a kilogram's one read as an i")
        << einfach({"Mehl", "Type", "550", "ikg", "0,89", "0,89"}) << "Mehl Type 550 1kg 0,89 0,89";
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
    // Same text as the litre run into the oil's quantity, but its glyphs are 2 pixels apart
    // instead of 12, so it stays thirty-one.
    QTest::addRow("quantity run together without a gap")
        << QList<Eingabe>{{"Eier", {}, 0}, {"31", {{0, 10}, {12, 22}}, 22}, {"8,70", {}, 0}}
        << "Eier 31 8,70";
    QTest::addRow("quantity in a box as narrow as its digits")
        << QList<Eingabe>{{"Brötchen", {}, 0}, {"4", {}, 13}, {"1,68", {}, 0}} << "Brötchen 4 1,68";
    // The 1 is followed by a word and not by an amount, so it is not turned into a litre.
    QTest::addRow("one without an amount after it")
        << einfach({"Seite", "1", "von", "2"}) << "Seite 1 von 2";
    // Looks like an amount with a stop for its comma, but no quantity stands before it to make it
    // one.
    QTest::addRow("date at the end of a line")
        << einfach({"Lieferung", "vom", "21.12"}) << "Lieferung vom 21.12";
    QTest::addRow("full stop in a name") << einfach({"Nr.", "4.", "Sorte"}) << "Nr. 4. Sorte";
    QTest::addRow("empty line") << QList<Eingabe>{} << "";
    QTest::addRow("seven run into a quantity without a gap")
        << QList<Eingabe>{{"Eier", {}, 0}, {"17", {{0, 10}, {12, 22}}, 22}, {"4,93", {}, 0}}
        << "Eier 17 4,93";
    QTest::addRow("a row whose figures come out")
        << einfach({"Mehl", "16", "kg", "0,89", "14,24"}) << "Mehl 16 kg 0,89 14,24";
    // 16 × 0,89 = 14,24 differs from 15,34 in two digits. That is beyond a single misreading, so
    // neither figure is touched.
    QTest::addRow("unit price and amount two digits apart")
        << einfach({"Mehl", "16", "kg", "0,89", "15,34"}) << "Mehl 16 kg 0,89 15,34";
    // 0,5 × 3,17 is 1,585. This row and the next keep both 1,59 and 1,58, so either way of
    // rounding a half cent counts as agreeing.
    QTest::addRow("a tie rounded up")
        << einfach({"Safran", "0,5", "kg", "3,17", "1,59"}) << "Safran 0,5 kg 3,17 1,59";
    QTest::addRow("a tie rounded to even")
        << einfach({"Safran", "0,5", "kg", "3,17", "1,58"}) << "Safran 0,5 kg 3,17 1,58";
    // Two repairs fit equally well: 13 × 1,15 = 14,95 with its 4 lost, or 13 × 0,15 = 1,95 with
    // one digit of the price wrong. An ambiguous row is left alone.
    QTest::addRow("a digit dropped from either figure")
        << einfach({"Vollmilch", "13", "l", "1,15", "1,95"}) << "Vollmilch 13 l 1,15 1,95";
    // With a quantity of 1 price and amount must be equal, and the row does not tell which of the
    // two is right.
    QTest::addRow("one piece: either figure could be the misread one")
        << einfach({"Kiste", "1", "Stk", "8,50", "8,60"}) << "Kiste 1 Stk 8,50 8,60";
    // Multiplied straight out the row would look wrong, but 500 g at 12,00 a kilogram are 6,00.
    QTest::addRow("grams priced by the kilogram")
        << einfach({"Pfeffer", "500", "g", "12,00", "6,00"}) << "Pfeffer 500 g 12,00 6,00";
    // 100 × 12,90 would be 1290,00, so the figures do not come out, and the row still stays as
    // read, point included.
    QTest::addRow("amounts with a thousands point")
        << einfach({"Rind", "100", "kg", "12,90", "1.209,00"}) << "Rind 100 kg 12,90 1.209,00";
    QTest::addRow("quotation marks around a name")
        << einfach({"„Bio“", "Eier", "10", "Stk", "2,90"}) << "„Bio“ Eier 10 Stk 2,90";
    QTest::addRow("bracket around a number") << einfach({"(Pfand)", "0,25"}) << "(Pfand) 0,25";
}

void TestOcrWoerter::zeile_berichtigt() {
    QFETCH(QList<Eingabe>, woerter);
    QFETCH(QString, erwartet);
    QStringList texte;
    // The namespace has to be written out: inside the class the bare name finds the slot, which
    // takes no arguments. The same holds for the other tests named after their function.
    for (const WortBox& w : zelvo::zeile_berichtigt(zeile_aus(woerter)))
        texte.append(w.text);
    // Joining with spaces shows a split word as one more gap in the text. It cannot tell two boxes
    // from one box with a space in it, which is why the boxes have a test of their own.
    QCOMPARE(texte.join(QLatin1Char(' ')), erwartet);
}

// A word split into quantity and unit gives two boxes side by side within the old one, so
// that the regrouping into rows keeps them in their order.
void TestOcrWoerter::geteilte_woerter_bleiben_in_ihrem_rahmen() {
    // In each line the word to be split is the second one, since the checks take index 1 as the
    // old box. The three cover a split by text, by glyph gap and by box width.
    const QList<QList<Eingabe>> zeilen = {
        einfach({"Vollmilch", "13.1", "14,95"}),
        {{"Olivenöl", {}, 0}, {"31", {{0, 10}, {22, 26}}, 26}, {"60,36", {}, 0}},
        {{"Olivenöl", {}, 0}, {"8", {}, 29}, {"67,60", {}, 0}},
    };
    for (const QList<Eingabe>& eingabe : zeilen) {
        const std::vector<GelesenesWort> zeile = zeile_aus(eingabe);
        const WortBox& alt = zeile[1].box;
        const std::vector<WortBox> aus = zelvo::zeile_berichtigt(zeile);
        // Has to come before the boxes are indexed: a failing QCOMPARE leaves the function, so
        // aus[2] is not reached when nothing was split.
        QCOMPARE(aus.size(), zeile.size() + 1);
        const WortBox& menge = aus[1];
        const WortBox& einheit = aus[2];
        QCOMPARE(einheit.text, QStringLiteral("l"));
        QCOMPARE(menge.x, alt.x);
        // The boxes may touch but not overlap. An overlap could let a sort by position put the
        // unit before its quantity.
        QVERIFY2(menge.breite > 0 && menge.x + menge.breite <= einheit.x,
                 qPrintable(QStringLiteral("%1: Menge endet bei %2, Einheit beginnt bei %3")
                                .arg(alt.text)
                                .arg(menge.x + menge.breite)
                                .arg(einheit.x)));
        QVERIFY(einheit.breite > 0);
        // With the left edge checked above, the two boxes together span exactly the old one:
        // "13.1" lies from 238 to 294, so the quantity starts at 238 and the unit ends at 294.
        QCOMPARE(einheit.x + einheit.breite, alt.x + alt.breite);
        QCOMPARE(einheit.y, alt.y);
        QCOMPARE(einheit.hoehe, alt.hoehe);
    }
}

// A row with a column's gap of 200 pixels before the word at `spalte`.
std::vector<GelesenesWort> zeile_mit_spalte(const QStringList& woerter, int spalte) {
    // Only the boxes are moved. That is enough because these words carry no glyph edges, which
    // would otherwise be left behind. The shift comes on top of the usual 12 pixels, and words
    // behind the gap keep their distance.
    std::vector<GelesenesWort> zeile = zeile_aus(einfach(woerter));
    if (spalte >= 0)
        for (size_t i = size_t(spalte); i < zeile.size(); ++i)
            zeile[i].box.x += 200;
    return zeile;
}

void TestOcrWoerter::unklare_menge_data() {
    QTest::addColumn<QStringList>("woerter");
    QTest::addColumn<int>("spalte");       // the first word after the column's gap, -1 for none
    QTest::addColumn<QString>("erwartet"); // first and last word, empty for none

    QTest::addRow("garbled quantity before the amount")
        << QStringList{"Vollmilch", "3,5%", "a3", "14,95"} << 2 << "2-2";
    QTest::addRow("garbled quantity before unit price and amount")
        << QStringList{"Schlagsahne", "30%", "ya", "3,98", "27,86"} << 2 << "2-2";
    // Both words between the gap and the amount belong to the quantity, so the range is 2-3 and
    // not just the first word.
    QTest::addRow("garbled quantity read as two words")
        << QStringList{"Vollmilch", "3,5%", "a3", "1", "14,95"} << 2 << "2-3";
    // A clean number is still reported, because without a unit it may have lost one.
    QTest::addRow("quantity that lost its unit")
        << QStringList{"Vollmilch", "3,5%", "13", "14,95"} << 2 << "2-2";
    QTest::addRow("quantity with its unit") << QStringList{"Sahne", "7l", "27,86"} << 1 << "";
    QTest::addRow("unit word after the quantity")
        << QStringList{"Mehl", "16", "kg", "14,24"} << 1 << "";
    // Without the column's gap the word before the amount is part of the name, however little it
    // looks like a quantity.
    QTest::addRow("last word of a name, a space apart")
        << QStringList{"Zwiebeln", "rot", "1,39"} << -1 << "";
    // The gap alone is not enough: a word as long as this is taken for goods and not for a garbled
    // quantity.
    QTest::addRow("long word in the column")
        << QStringList{"Kartoffeln", "festkochend", "16,15"} << 1 << "";
    QTest::addRow("no amount") << QStringList{"Seite", "1", "von", "2"} << 2 << "";
    // The gap is asked for before the first word, so the whole row moves and no name is left in
    // front of the quantity.
    QTest::addRow("nothing before the quantity") << QStringList{"a3", "14,95"} << 0 << "";
}

void TestOcrWoerter::unklare_menge() {
    QFETCH(QStringList, woerter);
    QFETCH(int, spalte);
    QFETCH(QString, erwartet);
    const auto stelle = zelvo::unklare_menge(zeile_mit_spalte(woerter, spalte));
    // A null QString and an empty one compare equal, so a missing result matches the "" in the
    // test rows.
    QCOMPARE(stelle ? QStringLiteral("%1-%2").arg(stelle->erstes).arg(stelle->letztes) : QString(),
             erwartet);
}

void TestOcrWoerter::nachgelesene_menge_data() {
    QTest::addColumn<QList<Eingabe>>("woerter");
    QTest::addColumn<QString>("erwartet");

    QTest::addRow("quantity and unit") << einfach({"13", "l"}) << "13 l";
    // The text comes back as read, without a space put in: a unit attached to its number is good
    // enough here.
    QTest::addRow("unit run into the quantity") << einfach({"15,5l"}) << "15,5l";
    QTest::addRow("pieces") << einfach({"2", "Stk"}) << "2 Stk";
    // The edges are checked on a second reading as well: 14 pixels before the 7 against 2 between
    // the digits.
    QTest::addRow("hooked litre read as a seven a space apart")
        << QList<Eingabe>{{"137", {{0, 10}, {12, 22}, {36, 46}}, 46}} << "13 l";
    QTest::addRow("seven run into the quantity is no unit")
        << QList<Eingabe>{{"137", {{0, 10}, {12, 22}, {24, 34}}, 34}} << "";
    // A quantity without a unit gives an empty string, the same as no reading at all.
    QTest::addRow("a number alone") << einfach({"13"}) << "";
    QTest::addRow("letters alone") << einfach({"ya"}) << "";
    QTest::addRow("nothing read") << QList<Eingabe>{} << "";
}

void TestOcrWoerter::nachgelesene_menge() {
    QFETCH(QList<Eingabe>, woerter);
    QFETCH(QString, erwartet);
    QCOMPARE(zelvo::nachgelesene_menge(zeile_aus(woerter)), erwartet);
}

// "2-3 4 5": the quantity's first and last word, the unit price's ("-" for none) and the
// amount's; empty for none.
QString stellen(const std::optional<Mengenzeile>& stelle) {
    // Gives the empty string that the test rows use for "no such row", so one comparison covers
    // both outcomes.
    if (!stelle)
        return {};
    return QStringLiteral("%1-%2 %3 %4")
        .arg(stelle->menge.erstes)
        .arg(stelle->menge.letztes)
        .arg(stelle->einzelpreis ? QString::number(*stelle->einzelpreis) : QStringLiteral("-"))
        .arg(stelle->betrag);
}

void TestOcrWoerter::unstimmige_zeile_data() {
    QTest::addColumn<QStringList>("woerter");
    QTest::addColumn<QString>("erwartet"); // as stellen() writes it

    // 25 pieces cost 2,00 at 8 cents and 2,25 at 9, so 2,23 lies between two possible amounts and
    // something was misread.
    QTest::addRow("pieces whose amount no price in cents makes")
        << QStringList{"Eier", "Bodenhaltung", "25", "Stk", "2,23"} << "2-3 - 4";
    // 315,5 l cost 59,95 at 0,19 and 63,10 at 0,20, so 61,69 is out of reach. Quantity and unit
    // are one word, hence 2-2.
    QTest::addRow("litres run together with their quantity")
        << QStringList{"Schlagsahne", "30%", "315,5l", "61,69"} << "2-2 - 3";
    // 21,3 × 3,98 is 84,77 and not 85,57. With a unit price in the row the product itself is
    // tested, and the price's place is reported too.
    QTest::addRow("quantity times unit price misses the amount")
        << QStringList{"Schlagsahne", "30%", "21,3", "l", "3,98", "85,57"} << "2-3 4 5";
    // The dots at index 3 are passed over: the quantity ends at 2 and the amount is word 4. 13 l
    // cost 14,95 or 15,08, not 14,96.
    QTest::addRow("behind a dotted leader")
        << QStringList{"Vollmilch", "13", "l", "....", "14,96"} << "1-2 - 4";
    QTest::addRow("pieces that agree") << QStringList{"Eier", "25", "Stk", "7,25"} << "";
    // 15,5 × 1,15 is 17,825, so 17,82 here and 17,83 in the next row both pass.
    QTest::addRow("a tie rounded down") << QStringList{"Vollmilch", "15,5", "l", "17,82"} << "";
    QTest::addRow("a tie rounded up") << QStringList{"Vollmilch", "15,5", "l", "17,83"} << "";
    QTest::addRow("unit price that agrees")
        << QStringList{"Schlagsahne", "21,5", "l", "3,98", "85,57"} << "";
    // A cent on the kilogram price moves the amount for 3 g by only 0,003 cents, so practically
    // any amount can be reached and the test would prove nothing.
    QTest::addRow("grams, which a price per kilogram nearly always fits")
        << QStringList{"Safran", "3", "g", "9,99"} << "";
    // 22 × 1,20 is 26,40 and 22 × 1,21 is 26,62, so the amount would not fit. The row is still
    // passed over because "Topf" is not taken as a unit here.
    QTest::addRow("no unit") << QStringList{"Basilikum", "22", "Topf", "26,41"} << "";
    QTest::addRow("no quantity") << QStringList{"Pfand", "0,25"} << "";
    QTest::addRow("nothing but the quantity") << QStringList{"25", "Stk", "2,23"} << "";
    // No price in cents makes 1209,01 out of 100 kg, yet a row whose amount has a thousands point
    // is not reported.
    QTest::addRow("amount with a thousands point")
        << QStringList{"Rind", "100", "kg", "1.209,01"} << "";
}

void TestOcrWoerter::unstimmige_zeile() {
    QFETCH(QStringList, woerter);
    QFETCH(QString, erwartet);
    // This check takes plain boxes, so the glyph edges are dropped on the way.
    std::vector<WortBox> zeile;
    for (const GelesenesWort& w : zeile_aus(einfach(woerter)))
        zeile.push_back(w.box);
    QCOMPARE(stellen(zelvo::unstimmige_zeile(zeile)), erwartet);
}

void TestOcrWoerter::unlesbare_menge_data() {
    QTest::addColumn<QStringList>("woerter");
    QTest::addColumn<int>("spalte"); // the first word after the column's gap, -1 for none
    QTest::addColumn<QString>("erwartet");

    QTest::addRow("garbled cell before the amount")
        << QStringList{"Lachsfilet", "Okg", "224,10"} << 1 << "1-1 - 2";
    // The result has the same form as for rows that do not agree, here with the unit price at 3
    // and the amount at 4.
    QTest::addRow("garbled cell before unit price and amount")
        << QStringList{"Olivenöl", "extra", "ı51", "8,45", "126,75"} << 2 << "2-2 3 4";
    // Number and unit are a single word with a space in it, and that still counts as readable.
    QTest::addRow("quantity with its unit")
        << QStringList{"Lachsfilet", "9 kg", "224,10"} << 1 << "";
    // The same words as in the first row. Only the gap marks the garbled word as a cell of the
    // quantity column.
    QTest::addRow("no column's gap") << QStringList{"Lachsfilet", "Okg", "224,10"} << -1 << "";
}

void TestOcrWoerter::unlesbare_menge() {
    QFETCH(QStringList, woerter);
    QFETCH(int, spalte);
    QFETCH(QString, erwartet);
    std::vector<WortBox> zeile;
    for (const GelesenesWort& w : zeile_mit_spalte(woerter, spalte))
        zeile.push_back(w.box);
    QCOMPARE(stellen(zelvo::unlesbare_menge(zeile)), erwartet);
}

namespace {

// A page's rows, each given as its words a space apart.
std::vector<std::vector<WortBox>> seite_aus(const QStringList& zeilen) {
    // Each row is laid out from the same x and y, so the rows of a page are told apart by their
    // index alone and not by position.
    std::vector<std::vector<WortBox>> seite;
    for (const QString& z : zeilen) {
        std::vector<WortBox> zeile;
        for (const GelesenesWort& w : zeile_aus(einfach(z.split(QLatin1Char(' ')))))
            zeile.push_back(w.box);
        seite.push_back(zeile);
    }
    return seite;
}

// Two rows without an amount. They push the first position to row 2, which shows that results
// count rows of the page and not positions.
const QStringList KOPF = {"Gastro Großhandel Süd", "Rechnung"};

} // namespace

void TestOcrWoerter::seitensumme_data() {
    QTest::addColumn<QStringList>("zeilen");
    // Totals, positions added up, the positions' rows, the rows whose amount is suspect;
    // empty for no totals.
    QTest::addColumn<QString>("erwartet");

    QTest::addRow("positions that add up")
        << KOPF + QStringList{"Eier 25 Stk 7,25", "Rucola 15,5 kg 198,40", "Summe 205,65"}
        << "20565 | 20565 | 2 3 | ";
    // 7 → 1 in the eggs' amount: six euros short, one digit away there, three at the rocket.
    QTest::addRow("an amount one digit away from adding up")
        << KOPF + QStringList{"Eier 25 Stk 1,25", "Rucola 15,5 kg 198,40", "Summe 205,65"}
        << "20565 | 19965 | 2 3 | 2";
    // The page is 5,02 short, and 2,23 + 5,02 = 7,25 changes two digits. At the rocket it would
    // take 203,42 for 198,40, four digits.
    QTest::addRow("an amount two digits away")
        << KOPF + QStringList{"Eier 25 Stk 2,23", "Rucola 15,5 kg 198,40", "Summe 205,65"}
        << "20565 | 20063 | 2 3 | 2";
    // 30,00 are missing, and 7,35 becomes 37,35 by putting one digit back.
    QTest::addRow("a digit left out")
        << QStringList{"Lachsfilet 1,5 kg 7,35", "Summe 37,35"} << "3735 | 735 | 0 | 0";
    // The positions are 112,48 too high. Taking that from the rocket leaves 85,92, nothing like
    // 198,40, and from the eggs less than nothing, so no row is suspected.
    QTest::addRow("no amount near enough")
        << KOPF + QStringList{"Eier 25 Stk 7,25", "Rucola 15,5 kg 198,40", "Summe 93,17"}
        << "9317 | 20565 | 2 3 | ";
    QTest::addRow("a total with a thousands point and a currency")
        << QStringList{"Rinderfilet 40 kg 1234,50", "Gesamt netto 1.234,50 €"}
        << "123450 | 123450 | 0 | ";
    // Both totals are kept, the deposit between them counts as a position, and the subtotal's row
    // does not: 7,25 + 0,50 = 7,75.
    QTest::addRow("several totals")
        << QStringList{"Eier 25 Stk 7,25", "Zwischensumme 7,25", "Pfand 0,50", "Endbetrag 7,75"}
        << "725 775 | 775 | 0 2 | ";
    // The total less the tax is added as a second candidate, 7,76 − 0,51 = 7,25, so positions
    // priced without tax can match.
    QTest::addRow("a total with the tax in it")
        << QStringList{"Eier 25 Stk 7,25", "MwSt 7% 0,51", "Rechnungsbetrag 7,76 EUR"}
        << "776 725 | 725 | 0 | ";
    // "Gustavs" contains "ust". Taken for a tax, its row would be missing from the positions and a
    // second total of 7,25 would appear.
    QTest::addRow("a word with a tax's letters in it is no tax")
        << QStringList{"Eier 25 Stk 7,25", "Gustavs Kiste 0,51", "Endbetrag 7,76"}
        << "776 | 776 | 0 1 | ";
    QTest::addRow("a total's row the parser would take for a position")
        << QStringList{"Eier 25 Stk 7,25", "Warenwert 7,25"} << "725 | 725 | 0 | ";
    // The amount is added to the sum, but the row is not listed among the positions, so the third
    // field is empty.
    QTest::addRow("a position whose amount is not its last word")
        << QStringList{"Cheddar 7,5 kg 86,25 )", "Summe 86,25"} << "8625 | 8625 |  | ";
    QTest::addRow("no total") << QStringList{"Eier 25 Stk 7,25", "Vollmilch 1 l 1,15"} << "";
    // A total alone gives no result: with no positions there is nothing to compare it with.
    QTest::addRow("no positions") << KOPF + QStringList{"Summe 8,40"} << "";
}

void TestOcrWoerter::seitensumme() {
    QFETCH(QStringList, zeilen);
    QFETCH(QString, erwartet);
    const auto seite = seite_aus(zeilen);
    const auto summe = zelvo::seitensumme(seite);
    QString gefunden;
    if (summe) {
        QStringList summen, positionen, verdaechtig;
        for (const qint64 s : summe->summen)
            summen.append(QString::number(s));
        for (const size_t z : summe->zeilen)
            positionen.append(QString::number(z));
        // Gets the same page the totals were taken from, because the totals hold row numbers into
        // it.
        for (const size_t z : summe_verdaechtig(seite, *summe))
            verdaechtig.append(QString::number(z));
        gefunden = QStringLiteral("%1 | %2 | %3 | %4")
                       .arg(summen.join(QLatin1Char(' ')))
                       .arg(summe->positionen)
                       .arg(positionen.join(QLatin1Char(' ')), verdaechtig.join(QLatin1Char(' ')));
    }
    QCOMPARE(gefunden, erwartet);
}

void TestOcrWoerter::summe_berichtigt_data() {
    QTest::addColumn<QStringList>("zeilen");
    // Readings as "row:text:second thoughts".
    QTest::addColumn<QStringList>("lesarten");
    QTest::addColumn<QString>("erwartet"); // "row:text" a correction, empty for none

    // 1,25 + 1,15 = 2,40 is 6,00 short of the total. The eggs' own row does not give this away, as
    // 25 pieces at 5 cents make 1,25.
    const QStringList eier_falsch =
        KOPF + QStringList{"Eier 25 Stk 1,25", "Vollmilch 1 l 1,15", "Summe 8,40"};
    // Of the readings only 7,25 closes the gap: 4,25 would give 5,40, and 1,16 for the milk 2,41.
    QTest::addRow("the one reading that adds up")
        << eier_falsch << QStringList{"2:1,25:0", "2:7,25:1", "2:4,25:1", "3:1,16:1"} << "2:7,25";
    // The offered reading is ignored, since 7,25 + 1,15 is already 8,40.
    QTest::addRow("positions that add up already")
        << KOPF + QStringList{"Eier 25 Stk 7,25", "Vollmilch 1 l 1,15", "Summe 8,40"}
        << QStringList{"2:1,25:1"} << "";
    // 7,26 for 25 pieces is no price in cents: the sum fits, the row does not.
    QTest::addRow("a reading that adds up where its row cannot")
        << KOPF + QStringList{"Eier 25 Stk 1,26", "Vollmilch 1 l 1,15", "Summe 8,41"}
        << QStringList{"2:7,26:1"} << "";
    // 7,25 + 1,15 and 1,25 + 7,15 both make 8,40, and both readings have the same rank, so neither
    // is chosen.
    QTest::addRow("two rows with a reading that adds up")
        << eier_falsch << QStringList{"2:7,25:1", "3:7,15:1"} << "";
    // The same two candidates as above, but the rank settles it: 0 goes before 1.
    QTest::addRow("a fresh reading before a second thought")
        << eier_falsch << QStringList{"2:7,25:0", "3:7,15:1"} << "2:7,25";
    // Two readings of one row with the same amount are one answer and not a tie.
    QTest::addRow("the same figure read twice")
        << eier_falsch << QStringList{"2:7,25:1", "2:7,25:2"} << "2:7,25";
    QTest::addRow("no reading adds up") << eier_falsch << QStringList{"2:4,25:0"} << "";

    // "2,23" for 7,25 and "31,35" for 37,35: eleven euros two short on one page.
    const QStringList zwei_falsch =
        KOPF + QStringList{"Eier 25 Stk 2,23", "Tomaten rispe 15 kg 31,35", "Summe 44,60"};
    // No single change makes up the 11,02: it would take 13,25 or 42,37, which nobody read.
    // Together 7,25 + 37,35 = 44,60 fits, and both rows hold as well, at 0,29 and 2,49.
    QTest::addRow("two amounts misread, both in doubt")
        << zwei_falsch << QStringList{"2:2,23:0",  "2:2,83:0",  "2:7,25:2", "2:3,25:2",
                                      "3:31,35:0", "3:31,32:0", "3:37,35:2"}
        << "2:7,25 3:37,35";
    // The pair would still add up to 44,60, but row 3 now has no differing readings of rank 0 to
    // put its printed amount in doubt.
    QTest::addRow("a row read afresh as printed takes no part in a pair")
        << zwei_falsch << QStringList{"2:2,23:0", "2:2,83:0", "2:7,25:2", "3:37,35:2"} << "";
}

void TestOcrWoerter::summe_berichtigt() {
    QFETCH(QStringList, zeilen);
    QFETCH(QStringList, lesarten);
    QFETCH(QString, erwartet);
    const auto seite = seite_aus(zeilen);
    const auto summe = zelvo::seitensumme(seite);
    // Ends the test if the page gave no totals, before the optional is dereferenced below.
    QVERIFY(summe);
    std::vector<std::pair<size_t, std::vector<Lesart>>> gelesen;
    for (const QString& l : lesarten) {
        const QStringList teile = l.split(QLatin1Char(':'));
        const size_t zeile = teile[0].toULong();
        // Only the last group is compared, so the readings of one row must stand next to each
        // other in the list. A row that came up again later would get a second group.
        if (gelesen.empty() || gelesen.back().first != zeile)
            gelesen.emplace_back(zeile, std::vector<Lesart>{});
        // The cents are worked out from the same text, so a reading's text and its value cannot
        // disagree in these tests.
        gelesen.back().second.push_back({teile[1], teile[2].toInt(), betrag_in_cent(teile[1])});
    }
    QStringList berichtigt;
    for (const Summenberichtigung& b : zelvo::summe_berichtigt(seite, *summe, gelesen))
        berichtigt.append(QStringLiteral("%1:%2").arg(b.zeile).arg(b.betrag));
    QCOMPARE(berichtigt.join(QLatin1Char(' ')), erwartet);
}

// Runs without a GUI application, so the tests need no display. The include after it brings in the
// meta-object code that moc generates for a Q_OBJECT class defined in a source file.
QTEST_GUILESS_MAIN(TestOcrWoerter)
#include "test_ocr_woerter.moc"
