// The kitchen's spreadsheet tables: reading CSV as German spreadsheets save it, the import
// that takes all of it or nothing, and the exports that read back as the same kitchen.

#include "db.h"
#include "gerichte_store.h"
#include "kuechentabellen.h"
#include "tabellen_lesen.h"
#include "test_support.h"
#include "zahlen.h"
#include "zutaten_store.h"

#include "anweisung.h"

#include <QTest>
#include <optional>

using namespace zelvo;

namespace {

// Everything the kitchen holds, as text, to tell that nothing changed.
QString inhalt(zelvo::Verbindung& con) {
    // The rows of each query are sorted by id, so two calls on an unchanged database give the same
    // text. The price history is included, as an import could add an entry there and leave the
    // ingredient looking the same.
    QString alles;
    for (const char* sql :
         {"SELECT id, name, einheit, preis_pro_einheit, lieferant, ausbeute, stueckgewicht, "
          "allergene, zusatzstoffe FROM zutat ORDER BY id",
          "SELECT id, name, verkaufspreis, mwst_satz, ergibt_menge, ergibt_einheit FROM gericht "
          "ORDER BY id",
          "SELECT id, gericht_id, zutat_id, menge, einheit FROM rezeptzeile ORDER BY id",
          "SELECT id, gericht_id, grundrezept_id, menge, einheit FROM rezeptzeile_grundrezept "
          "ORDER BY id",
          "SELECT id, zutat_id, preis, quelle FROM preis_historie ORDER BY id"}) {
        zelvo::Anweisung abfrage(con, sql);
        while (abfrage.schritt()) {
            // Fields end in a bar and rows in a line break, so a value that moves into the next
            // column changes the text too.
            for (int i = 0; i < abfrage.spaltenzahl(); ++i)
                alles += QString::fromStdString(abfrage.spalte(i).bytes()) + u'|';
            alles += u'\n';
        }
    }
    return alles;
}

// An empty array stands for a file that was not chosen. The file names matter because the messages
// begin with them. The plan is made against the recipes already in the database, and nothing is
// written before ausfuehren().
Kuechenimport plane(zelvo::Verbindung& con, const QByteArray& zutaten, const QByteArray& rezepte) {
    QList<Tabellendatei> dateien;
    if (!zutaten.isEmpty())
        dateien.append({QStringLiteral("Zutaten.csv"), zutaten});
    if (!rezepte.isEmpty())
        dateien.append({QStringLiteral("Rezepte.csv"), rezepte});
    return Kuechenimport(GerichteStore(con).rezepturen(), dateien);
}

// There are eight columns, so a full row needs seven semicolons. One too few or too many shifts a
// value into the wrong column, and a row below would be refused for another reason than the one it
// tests.
const QByteArray ZUTATEN_KOPF = "Name;Einheit;Preis;Ausbeute;Stückgewicht;Lieferant;Allergene;"
                                "Zusatzstoffe\n";
const QByteArray REZEPTE_KOPF = "Rezept;Art;Ergibt;Verkaufspreis;MwSt;Zutat;Menge;Einheit\n";

} // namespace

class TestKuechentabellen : public QObject {
    Q_OBJECT

private slots:
    void csv_lesen_data();
    void csv_lesen();
    void csv_fehler_data();
    void csv_fehler();
    void zahlen_data();
    void zahlen();
    void ablehnungen_data();
    void ablehnungen();
    void viele_fehler_werden_gekuerzt();
    void import_aktualisiert_und_ersetzt();
    void grundrezept_vor_seiner_definition();
    void umlauf_ergibt_dieselbe_kueche();
    void kalkulationstabelle();
};

// The numbers are lines of the file, counted from 1 with the header, so that an error message
// leads to the place a user sees in an editor.
void TestKuechentabellen::csv_lesen_data() {
    QTest::addColumn<QByteArray>("datei");
    QTest::addColumn<QStringList>("spalten");
    QTest::addColumn<QList<QStringList>>("zeilen");
    QTest::addColumn<QList<int>>("nummern");

    const QStringList kopf{QStringLiteral("Name"), QStringLiteral("Preis")};
    QTest::addRow("LF without BOM")
        << QByteArray("Name;Preis\nMehl;0,89\nZucker;1\n") << kopf
        << QList<QStringList>{{"Mehl", "0,89"}, {"Zucker", "1"}} << QList<int>{2, 3};
    // The byte order mark must not become part of the first column's name, nor the CR part of a
    // value. The last row counts even without a line end.
    QTest::addRow("CR LF with BOM, no last line end")
        << QByteArray("\xEF\xBB\xBFName;Preis\r\nMehl;0,89\r\nZucker;1") << kopf
        << QList<QStringList>{{"Mehl", "0,89"}, {"Zucker", "1"}} << QList<int>{2, 3};
    QTest::addRow("quoted: semicolon, doubled quote, line break")
        << QByteArray(
               "Name;Preis\n\"Butter; irisch\";2\n\"Der \"\"Beste\"\"\";3\n\"zwei\nZeilen\";4\n"
               "Ende;5\n")
        << kopf
        << QList<QStringList>{{"Butter; irisch", "2"},
                              {"Der \"Beste\"", "3"},
                              {"zwei\nZeilen", "4"},
                              {"Ende", "5"}}
        << QList<int>{2, 3, 4, 6};
    QTest::addRow("empty lines and short rows")
        << QByteArray("Name;Preis\n\nMehl\n;;\n  \nSalz;0,5;mehr\n") << kopf
        << QList<QStringList>{{"Mehl", ""}, {"Salz", "0,5", "mehr"}} << QList<int>{3, 6};
    QTest::addRow("umlauts in names and header")
        << QByteArray("Name;Stückgewicht\nKäse;0,2\n")
        << QStringList{QStringLiteral("Name"), QStringLiteral("Stückgewicht")}
        << QList<QStringList>{{QStringLiteral("Käse"), "0,2"}} << QList<int>{2};
}

void TestKuechentabellen::csv_lesen() {
    QFETCH(QByteArray, datei);
    QFETCH(QStringList, spalten);
    QFETCH(QList<QStringList>, zeilen);
    QFETCH(QList<int>, nummern);
    QString fehler;
    const std::optional<Tabelle> tabelle = lies_csv(datei, fehler);
    // The optional is checked first, because the lines below dereference it; a failure prints the
    // reader's own message.
    QVERIFY2(tabelle, qPrintable(fehler));
    QCOMPARE(tabelle->spalten, spalten);
    QCOMPARE(tabelle->zeilen.size(), zeilen.size());
    for (qsizetype i = 0; i < zeilen.size(); ++i) {
        // The expected row is padded to the header's width in the same way the reader does it. A
        // longer row is compared as it stands.
        QStringList erwartet = zeilen[i];
        while (erwartet.size() < spalten.size())
            erwartet << QString();
        QCOMPARE(tabelle->zeilen[i].felder, erwartet);
        QCOMPARE(tabelle->zeilen[i].nummer, nummern[i]);
    }
    // Columns are found regardless of case and surrounding spaces. A missing one gives no index
    // rather than an error, which leaves it to the caller whether the column is required.
    QCOMPARE(tabelle->spalte(QStringLiteral(" name ")), std::optional<int>(0));
    QCOMPARE(tabelle->spalte(QStringLiteral("Lieferant")), std::optional<int>());
}

void TestKuechentabellen::csv_fehler_data() {
    QTest::addColumn<QByteArray>("datei");
    QTest::addColumn<QString>("meldung");
    QTest::addRow("unclosed quote") << QByteArray("Name;Preis\nMehl;1\n\"Zucker;2\n")
                                    << QStringLiteral("Zeile 3: Ein Anführungszeichen");
    // 0xE4 is ä in Windows-1252, but in UTF-8 it opens a sequence that the s does not continue.
    // The reader refuses the file instead of guessing its encoding.
    QTest::addRow("Windows-1252, not UTF-8")
        << QByteArray("Name;Preis\nK\xe4se;1\n") << QStringLiteral("nicht in UTF-8");
    QTest::addRow("empty file") << QByteArray() << QStringLiteral("Die Datei ist leer");
    // A mark and a line end are bytes but no header, so this counts as empty as well.
    QTest::addRow("only a BOM") << QByteArray("\xEF\xBB\xBF\r\n") << QStringLiteral("leer");
}

void TestKuechentabellen::csv_fehler() {
    QFETCH(QByteArray, datei);
    QFETCH(QString, meldung);
    QString fehler;
    QVERIFY(!lies_csv(datei, fehler));
    // Just a fragment of the message is compared, so its remaining words can change without
    // touching the table.
    QVERIFY2(fehler.contains(meldung), qPrintable(fehler));
}

// The comma is the decimal mark. Points separate thousands only when a comma follows them; a
// single point without a comma is a decimal mark. Anything that fits neither form is refused, not
// partly read.
void TestKuechentabellen::zahlen_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<double>>("wert");
    QTest::addRow("decimal comma") << "1,5" << std::optional(1.5);
    QTest::addRow("decimal point") << "1.5" << std::optional(1.5);
    // Without a comma this is 1.234 and not 1234. The next row has a comma, so the same point
    // groups thousands and the value is 1234.56.
    QTest::addRow("point alone is the decimal mark") << "1.234" << std::optional(1.234);
    QTest::addRow("thousands and comma") << "1.234,56" << std::optional(1234.56);
    QTest::addRow("millions") << "12.345.678,9" << std::optional(12345678.9);
    QTest::addRow("spaces around") << " 2,50 " << std::optional(2.5);
    QTest::addRow("whole number") << "19" << std::optional(19.0);
    QTest::addRow("point after comma") << "1,234.5" << std::optional<double>();
    // After a point exactly three digits have to follow, and the first group has one to three. So
    // 1.23,4 and 1.2345,6 fail, and so does 1234.567,8.
    QTest::addRow("group of two") << "1.23,4" << std::optional<double>();
    QTest::addRow("group of four") << "1.2345,6" << std::optional<double>();
    QTest::addRow("first group of four") << "1234.567,8" << std::optional<double>();
    QTest::addRow("leading point") << ".234,5" << std::optional<double>();
    QTest::addRow("two commas") << "1,2,3" << std::optional<double>();
    // The sign is refused here already, so a negative price or quantity is reported as no number
    // before a range is looked at.
    QTest::addRow("sign") << "-1" << std::optional<double>();
    QTest::addRow("exponent") << "1e3" << std::optional<double>();
    QTest::addRow("euro sign") << "2,50 €" << std::optional<double>();
    QTest::addRow("empty") << "" << std::optional<double>();
}

void TestKuechentabellen::zahlen() {
    QFETCH(QString, text);
    QFETCH(std::optional<double>, wert);
    QCOMPARE(lies_tabellenzahl(text), wert);
}

void TestKuechentabellen::ablehnungen_data() {
    QTest::addColumn<QByteArray>("zutaten");
    QTest::addColumn<QByteArray>("rezepte");
    QTest::addColumn<QString>("meldung");

    // These two ingredients are valid and serve the recipe rows below. The eggs are priced by the
    // kg but have a piece weight of 0.06, so a recipe may count them; the milk, in litres, has
    // none.
    const QByteArray gut = ZUTATEN_KOPF + "Eier;kg;4,20;;0,06;;C;\nMilch;l;1,10;;;;G;\n";
    QTest::addRow("required column missing")
        << QByteArray("Name;Preis\nMehl;1\n") << QByteArray()
        << QStringLiteral("Zutaten.csv, Zeile 1: Die Spalte „Einheit“ fehlt.");
    QTest::addRow("neither table") << QByteArray("Artikel;Preis\nMehl;1\n") << QByteArray()
                                   << QStringLiteral("Zutaten.csv: Weder Zutaten noch Rezepte");
    QTest::addRow("name missing") << ZUTATEN_KOPF + ";kg;1;;;;;\n"
                                  << QByteArray()
                                  << QStringLiteral("Zutaten.csv, Zeile 2, Name: Der Name fehlt.");
    // Names are trimmed and compared without case. The message shows the trimmed spelling and the
    // line of the first one, so that both places can be found.
    QTest::addRow("duplicate name ignoring case and spaces")
        << ZUTATEN_KOPF + "Mehl;kg;1;;;;;\n mehl ;kg;2;;;;;\n"
        << QByteArray()
        << QStringLiteral("Zutaten.csv, Zeile 3, Name: „mehl“ steht schon in Zeile 2.");
    QTest::addRow("price not a number")
        << ZUTATEN_KOPF + "Mehl;kg;1,2x;;;;;\n"
        << QByteArray() << QStringLiteral("Zeile 2, Preis: „1,2x“ ist keine Zahl.");
    QTest::addRow("price missing")
        << ZUTATEN_KOPF + "Mehl;kg;;;;;;\n"
        << QByteArray() << QStringLiteral("Zeile 2, Preis: Der Preis fehlt.");
    // One cent above the limit, written with grouped thousands: the number itself is read and just
    // the range check refuses it.
    QTest::addRow("price above a million")
        << ZUTATEN_KOPF + "Mehl;kg;1.000.000,01;;;;;\n"
        << QByteArray()
        << QStringLiteral("Zeile 2, Preis: Ein Preis liegt zwischen 0 und 1.000.000 €.");
    // The cost of a line is divided by the yield, so 0 has to be refused. The upper end is tested
    // with 100,5 in the next row.
    QTest::addRow("yield of 0") << ZUTATEN_KOPF + "Lachs;kg;20;0;;;;\n"
                                << QByteArray() << QStringLiteral("Zeile 2, Ausbeute:");
    QTest::addRow("yield above 100") << ZUTATEN_KOPF + "Lachs;kg;20;100,5;;;;\n"
                                     << QByteArray() << QStringLiteral("Zeile 2, Ausbeute:");
    QTest::addRow("piece weight of 0") << ZUTATEN_KOPF + "Ei;Stück;0,3;;0;;;\n"
                                       << QByteArray() << QStringLiteral("Zeile 2, Stückgewicht:");
    // The message quotes the whole field, including the C that is known from the eggs above, since
    // one unknown letter is enough to refuse it.
    QTest::addRow("unknown allergen")
        << ZUTATEN_KOPF + "Ei;kg;3;;;;C, Z;\n"
        << QByteArray() << QStringLiteral("Zeile 2, Allergene: „C, Z“");
    QTest::addRow("additive 13") << ZUTATEN_KOPF + "Cola;l;1;;;;;11 13\n"
                                 << QByteArray()
                                 << QStringLiteral("Zeile 2, Zusatzstoffe: „11 13“");
    QTest::addRow("unknown ingredient")
        << gut << REZEPTE_KOPF + "Omelett;Gericht;;9;19;Trüffel;10;g\n"
        << QStringLiteral(
               "Rezepte.csv, Zeile 2, Zutat: „Trüffel“ ist weder eine Zutat noch ein Grundrezept.");
    // The milk is kept in litres, and grams do not convert into them. The quantity as such is
    // fine, so the error belongs to the unit column.
    QTest::addRow("unit that does not convert")
        << gut << REZEPTE_KOPF + "Omelett;Gericht;;9;19;Milch;100;g\n"
        << QStringLiteral("Rezepte.csv, Zeile 2, Einheit: „Milch“: „g“ lässt sich nicht in „l“ "
                          "umrechnen.");
    // The flour has no piece weight, unlike the eggs in gut, so two pieces of it have no weight in
    // kg.
    QTest::addRow("pieces without piece weight")
        << ZUTATEN_KOPF + "Mehl;kg;1;;;;;\n"
        << REZEPTE_KOPF + "Brot;Gericht;;4;7;Mehl;2;Stück\n"
        << QStringLiteral("Zeile 2, Einheit: „Mehl“: „Stück“ lässt sich ohne Stückgewicht");
    QTest::addRow("unknown line unit")
        << gut << REZEPTE_KOPF + "Omelett;Gericht;;9;19;Eier;2;Dutzend\n"
        << QStringLiteral("Zeile 2, Einheit: „Dutzend“");
    QTest::addRow("quantity of 0")
        << gut << REZEPTE_KOPF + "Omelett;Gericht;;9;19;Eier;0;Stück\n"
        << QStringLiteral("Zeile 2, Menge: Eine Menge ist größer als 0.");
    QTest::addRow("quantity missing") << gut << REZEPTE_KOPF + "Omelett;Gericht;;9;19;Eier;;Stück\n"
                                      << QStringLiteral("Zeile 2, Menge: Die Menge fehlt.");
    QTest::addRow("VAT of 16") << gut << REZEPTE_KOPF + "Omelett;Gericht;;9;16;Eier;2;Stück\n"
                               << QStringLiteral("Zeile 2, MwSt: „16“");
    QTest::addRow("unknown kind") << gut << REZEPTE_KOPF + "Omelett;Menü;;9;19;Eier;2;Stück\n"
                                  << QStringLiteral("Zeile 2, Art: „Menü“");
    // A line that uses a base recipe takes a share of its yield, such as 80 ml out of 1.2 l.
    // Without a yield there is nothing to divide by.
    QTest::addRow("base recipe without yield")
        << gut << REZEPTE_KOPF + "Sauce;Grundrezept;;;;Milch;1;l\n"
        << QStringLiteral("Zeile 2, Ergibt: Ein Grundrezept sagt, was es ergibt");
    QTest::addRow("yield in pieces")
        << gut << REZEPTE_KOPF + "Sauce;Grundrezept;3 Stück;;;Milch;1;l\n"
        << QStringLiteral("Zeile 2, Ergibt: „3 Stück“");
    QTest::addRow("dish with a yield")
        << gut << REZEPTE_KOPF + "Omelett;Gericht;1 kg;9;19;Eier;2;Stück\n"
        << QStringLiteral("Zeile 2, Ergibt: Nur ein Grundrezept");
    QTest::addRow("recipe rows apart")
        << gut
        << REZEPTE_KOPF + "Omelett;Gericht;;9;19;Eier;2;Stück\nShake;Gericht;;4;19;Milch;0,3;l\n"
                          "omelett;;;;;Milch;50;ml\n"
        << QStringLiteral("Zeile 4, Rezept: „omelett“ steht schon ab Zeile 2");
    // Fond uses Sauce before Sauce is defined, so the circle shows only once all recipes are
    // known. It is reported at the line of the use that closes it, with the whole chain.
    QTest::addRow("circle of base recipes")
        << gut
        << REZEPTE_KOPF + "Fond;Grundrezept;1 l;;;Sauce;0,5;l\nSauce;Grundrezept;1 l;;;Fond;0,2;l\n"
        << QStringLiteral("Rezepte.csv, Zeile 2, Zutat: „Fond“ kann „Sauce“ nicht verwenden, das "
                          "ergäbe einen Kreis: „Fond“ → „Sauce“ → „Fond“.");
    QTest::addRow("base recipe using itself")
        << gut << REZEPTE_KOPF + "Fond;Grundrezept;1 l;;;Fond;0,5;l\n"
        << QStringLiteral("ergäbe einen Kreis: „Fond“ → „Fond“.");
    // A dish exists under that name, but lines take just ingredients and base recipes, so the name
    // is looked up as if it were unknown.
    QTest::addRow("a dish is no line")
        << gut
        << REZEPTE_KOPF + "Omelett;Gericht;;9;19;Eier;2;Stück\nMenü;Gericht;;20;19;Omelett;1;\n"
        << QStringLiteral("Zeile 3, Zutat: „Omelett“ ist weder eine Zutat noch ein Grundrezept.");
    QTest::addRow("ingredient and base recipe of one name")
        << gut
        << REZEPTE_KOPF + "Milch;Grundrezept;1 l;;;Eier;2;Stück\nShake;Gericht;;4;19;Milch;0,3;l\n"
        << QStringLiteral("Zeile 3, Zutat: „Milch“ ist eine Zutat und ein Grundrezept zugleich");
}

void TestKuechentabellen::ablehnungen() {
    QFETCH(QByteArray, zutaten);
    QFETCH(QByteArray, rezepte);
    QFETCH(QString, meldung);
    test::TestDatenbank db;
    // The copy is taken before the plan is made, so the comparison at the end covers the planning
    // as well as the refused run.
    const QString vorher = inhalt(db.con);
    const Kuechenimport import = plane(db.con, zutaten, rezepte);
    QVERIFY(!import.gueltig());
    QVERIFY2(import.fehlertext().contains(meldung), qPrintable(import.fehlertext()));
    // Refused as a whole: not even the good rows are written.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, import.ausfuehren(db.con));
    // Reached after ausfuehren() has thrown: a plan with errors is refused there too, so a caller
    // that skips gueltig() writes nothing either.
    QCOMPARE(inhalt(db.con), vorher);
}

void TestKuechentabellen::viele_fehler_werden_gekuerzt() {
    test::TestDatenbank db;
    QByteArray zutaten = ZUTATEN_KOPF;
    for (int i = 0; i < 25; ++i)
        zutaten += "Zutat" + QByteArray::number(i) + ";kg;teuer;;;;;\n";
    const Kuechenimport import = plane(db.con, zutaten, {});
    // The plan keeps all 25 errors; just the text is shortened. It has 20 of them plus one closing
    // line, hence 21 lines and 25 − 20 = 5 more.
    QCOMPARE(import.fehler().size(), 25);
    const QStringList zeilen = import.fehlertext().split(u'\n');
    QCOMPARE(zeilen.size(), 21);
    QCOMPARE(zeilen.first(),
             QStringLiteral("Zutaten.csv, Zeile 2, Preis: „teuer“ ist keine Zahl."));
    QCOMPARE(zeilen.last(), QStringLiteral("… und 5 weitere"));
}

void TestKuechentabellen::import_aktualisiert_und_ersetzt() {
    // The sample kitchen: five ingredients and the Cheeseburger.
    test::TestDatenbank db;
    ZutatenStore zutaten(db.con);
    GerichteStore gerichte(db.con);
    // The sample kitchen holds a single dish. Its id is noted before the import to show later that
    // the replaced dish kept it.
    const qint64 burger = gerichte.alle().front().id;
    // The columns are found by name, so their order is free and an unknown one is ignored. The
    // small letters still find the existing ingredient.
    const QByteArray neue_zutaten = "Preis;Name;Einheit;Unbekannt\n" // any order, extra column
                                    "9,50;rinderhack;kg;x\n"         // price changed
                                    "0,35;Burger-Bun;Stück;x\n"      // unchanged
                                    "1.234,5;Trüffel;kg;x\n";        // new
    // The first line leaves out the unit, so the 0,2 count in the ingredient's own unit, kg. The
    // second leaves the dish's own columns empty, as they are given in its first row.
    const QByteArray neue_rezepte = REZEPTE_KOPF + "Cheeseburger;Gericht;;13,90;7;Rinderhack;0,2;\n"
                                                   "Cheeseburger;;;;;Burger-Bun;1;Stück\n";
    const Kuechenimport import = plane(db.con, neue_zutaten, neue_rezepte);
    QVERIFY2(import.gueltig(), qPrintable(import.fehlertext()));
    // Three ingredients are in the file: one is new, one has another price, and the bun's 0,35
    // equals the stored price and counts as neither.
    QCOMPARE(import.zusammenfassung().text(),
             QStringLiteral("3 Zutaten (1 neu, 1 Preise geändert), 1 Rezepte"));
    import.ausfuehren(db.con);

    const std::vector<Zutat> alle = zutaten.alle();
    // The five ingredients of before plus the new one. A sixth and a seventh would mean that the
    // other spelling had created a second entry.
    QCOMPARE(alle.size(), std::size_t(6));
    // The ingredient is found under the spelling of the import, which has replaced the one stored
    // before.
    const auto hack = std::find_if(alle.begin(), alle.end(),
                                   [](const Zutat& z) { return z.name == u"rinderhack"; });
    QVERIFY(hack != alle.end());
    QCOMPARE(hack->preis_pro_einheit, 9.5);
    // A missing optional column leaves what the ingredient had.
    QCOMPARE(hack->lieferant, QStringLiteral("Metzgerei Bauer"));
    // The newest entry stands in front of the history. It names the import as its source and the
    // file as its document, so a price can be traced back.
    QCOMPARE(zutaten.preisverlauf(hack->id).front().quelle, QStringLiteral("Import"));
    QCOMPARE(zutaten.preisverlauf(hack->id).front().beleg, QStringLiteral("Zutaten.csv"));
    // The dish of the same name and kind is replaced in place, under its id.
    QCOMPARE(gerichte.alle().size(), std::size_t(1));
    QCOMPARE(gerichte.kopf(burger)->verkaufspreis, 13.9);
    QCOMPARE(gerichte.kopf(burger)->mwst_satz, 7);
    QCOMPARE(gerichte.zeilen(burger).size(), std::size_t(2));
    // 0.2 kg × 9.50 = 1.90 plus one bun at 0.35 gives 2.25. The new price and the new lines both
    // have to be in place for this result.
    QCOMPARE(Rezeptbuch(gerichte.rezepturen_fuer(burger)).wareneinsatz(burger), 2.25);
}

void TestKuechentabellen::grundrezept_vor_seiner_definition() {
    test::TestDatenbank db(false);
    // The eggs are priced by the kg with 0.06 kg a piece: the six in the sauce weigh 0.36 kg and
    // cost 1.51.
    const QByteArray zutaten = ZUTATEN_KOPF + "Lachsfilet;kg;24;83,33;;;D;\nEier;kg;4,2;;0,06;;C;\n"
                                              "Butter;kg;8;;;;G;\n";
    // The dish uses the sauce by the litre and the portion sauce before either is defined.
    const QByteArray rezepte = REZEPTE_KOPF + "Lachs;Gericht;;24,5;19;Lachsfilet;180;g\n"
                                              "Lachs;;;;;Hollandaise;80;ml\n"
                                              "Lachs;;;;;Beilage;1;Portion\n"
                                              "Hollandaise;Grundrezept;1,2 l;;;Eier;6;Stück\n"
                                              "Hollandaise;;;;;Butter;250;g\n"
                                              "Beilage;Grundrezept;4 Portionen;;;Butter;40;g\n";
    const Kuechenimport import = plane(db.con, zutaten, rezepte);
    QVERIFY2(import.gueltig(), qPrintable(import.fehlertext()));
    import.ausfuehren(db.con);
    GerichteStore gerichte(db.con);
    // Each amount is rounded to cents before it is added up: 5.18 + 0.23 + 0.08 = 5.49. Adding
    // unrounded amounts would give about 5.498 and thus 5.50, so moving the rounding to the end
    // breaks this test.
    const Rezeptbuch buch(gerichte.rezepturen());
    // The import gives out the ids itself, so the dish is looked up by name. A dish that is not
    // found leaves the 0.
    qint64 lachs = 0;
    for (const GerichtKopf& k : gerichte.alle())
        if (k.name == u"Lachs")
            lachs = k.id;
    // 0,18 kg / 0,8333 at 24 € = 5,18; sauce (1,51 + 2,00) / 1,2 l × 0,08 l = 0,23; a
    // portion of (0,32 / 4) = 0,08.
    QCOMPARE(buch.wareneinsatz(lachs), 5.49);
    // The letters are gathered through the base recipes: D comes from the salmon, C and G from the
    // sauce. G occurs again in the portion sauce but is listed once.
    QCOMPARE(kennzeichen_text(buch.kennzeichen(lachs)), QStringLiteral("C, D, G"));
}

void TestKuechentabellen::umlauf_ergibt_dieselbe_kueche() {
    test::TestDatenbank quelle(false);
    ZutatenStore zutaten(quelle.con);
    GerichteStore gerichte(quelle.con);
    // The name and the supplier hold a quotation mark, semicolons and umlauts, the characters that
    // an export has to quote or encode to read back unchanged.
    const qint64 kaese =
        zutaten.anlegen(QStringLiteral("Käse \"alt\"; würzig"), QStringLiteral("kg"), 18.456,
                        QStringLiteral("Müller & Söhne; Allgäu"));
    zutaten.setze_kennzeichen(kaese, {0b1000000, 0b101});
    zutaten.setze_ausbeute(kaese, 92.5);
    const qint64 ei = zutaten.anlegen(QStringLiteral("Ei"), QStringLiteral("Stück"), 0.29);
    zutaten.setze_stueckgewicht(ei, 0.058);
    zutaten.setze_kennzeichen(ei, {0b100, 0});
    const qint64 bund =
        zutaten.anlegen(QStringLiteral("Schnittlauch"), QStringLiteral("Bund"), 0.8);
    const qint64 sauce =
        gerichte.grundrezept_anlegen(QStringLiteral("Käsesauce"), 1.5, QStringLiteral("l"));
    gerichte.zeile_anlegen(sauce, kaese, 300, QStringLiteral("g"));
    // Without a unit the quantity counts in the ingredient's own, here two pieces.
    gerichte.zeile_anlegen(sauce, ei, 2);
    const qint64 teig =
        gerichte.grundrezept_anlegen(QStringLiteral("Spätzleteig"), 12, QStringLiteral("Portion"));
    // The egg is kept by the piece and used by weight here, so the import has to know its piece
    // weight of 0.058 kg before it accepts this line.
    gerichte.zeile_anlegen(teig, ei, 0.5, QStringLiteral("kg"));
    // A recipe without lines has no ingredient to put in its row. It must still be exported and
    // accepted again, and so must the empty dish further down.
    gerichte.grundrezept_anlegen(QStringLiteral("Leeres Grundrezept"), 2, QStringLiteral("kg"));
    const qint64 spaetzle = gerichte.anlegen(QStringLiteral("Käsespätzle; groß"), 14.9);
    gerichte.setze_mwst_satz(spaetzle, 7);
    gerichte.grundrezept_zeile_anlegen(spaetzle, teig, 1, QStringLiteral("Portion"));
    gerichte.grundrezept_zeile_anlegen(spaetzle, sauce, 120, QStringLiteral("ml"));
    gerichte.zeile_anlegen(spaetzle, bund, 0.25);
    gerichte.anlegen(QStringLiteral("Leeres Gericht"));

    const QByteArray zutaten_tabelle = zutaten_csv(zutaten.alle());
    const QByteArray rezepte_tabelle = rezepte_csv(gerichte.rezepturen());

    // The target starts without the sample kitchen; its dish and ingredients would otherwise turn
    // up in the exports compared below.
    test::TestDatenbank ziel(false);
    const Kuechenimport import = plane(ziel.con, zutaten_tabelle, rezepte_tabelle);
    QVERIFY2(import.gueltig(), qPrintable(import.fehlertext()));
    // The five recipes are three base recipes and two dishes. A new ingredient does not count as a
    // changed price, hence the 0.
    QCOMPARE(import.zusammenfassung().text(),
             QStringLiteral("3 Zutaten (3 neu, 0 Preise geändert), 5 Rezepte"));
    import.ausfuehren(ziel.con);
    // The second export has to equal the first to the byte, which covers rounding, quoting and
    // order at once. A value that the export itself leaves out would not be noticed here.
    QCOMPARE(zutaten_csv(ZutatenStore(ziel.con).alle()), zutaten_tabelle);
    QCOMPARE(rezepte_csv(GerichteStore(ziel.con).rezepturen()), rezepte_tabelle);
    // The calculation goes through costs, yields and units, so it also shows that the imported
    // recipes are linked to the right base recipes.
    QCOMPARE(kalkulation_csv(GerichteStore(ziel.con).rezepturen()),
             kalkulation_csv(gerichte.rezepturen()));
}

void TestKuechentabellen::kalkulationstabelle() {
    test::TestDatenbank db;
    GerichteStore gerichte(db.con);
    // The name has to be quoted and its marks doubled in the output. At 3.00 with 19 % VAT the net
    // price is 3 / 1.19 = 2.5210; less 0.35 for the bun that leaves 2.1710, and 0.35 / 2.5210
    // gives 13.9 %.
    const qint64 teuer = gerichte.anlegen(QStringLiteral("Teuer; \"sehr\""), 3);
    // For the burger the same sum runs 12.50 / 1.19 = 10.5042, less 2.37 = 8.1342, and 2.37 /
    // 10.5042 = 22.6 %. Cost and margin are written with four decimals, the share with one.
    gerichte.zeile_anlegen(teuer, ZutatenStore(db.con).erste_id().value(), 1);
    // The base recipe has neither lines nor a sales price. It is here to show that the table
    // leaves it out.
    const qint64 fond = gerichte.grundrezept_anlegen(QStringLiteral("Fond"));
    Q_UNUSED(fond);
    // Base recipes are no rows; each dish in name order, Burger-Bun at 0,35 € a piece.
    QCOMPARE(kalkulation_csv(gerichte.rezepturen()),
             QByteArray("\xEF\xBB\xBF"
                        "Gericht;Verkaufspreis;MwSt;Wareneinsatz;Foodcost;Deckungsbeitrag;"
                        "Allergene;Zusatzstoffe\r\n"
                        "Cheeseburger;12,50;19;2,3700;22,6;8,1342;A, F, G, N;\r\n"
                        "\"Teuer; \"\"sehr\"\"\";3,00;19;0,3500;13,9;2,1710;A, F, N;\r\n"));
}

QTEST_GUILESS_MAIN(TestKuechentabellen)
#include "test_kuechentabellen.moc"
