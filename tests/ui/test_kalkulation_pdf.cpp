/*
 * Fills costing sheets, has schreibe_kalkulation_pdf write them into a temporary directory, then
 * reads the files back through QPdfDocument and checks the words and sizes on the first page. Most
 * tests build the Kalkulationsblatt by hand, so its totals have to agree with the rows typed
 * beside them. One goes the long way instead: ingredients and a dish are stored in a database,
 * KalkulationPage computes from them, and both its label and its saved PDF are compared. An
 * unwritable path is checked through the return value alone.
 */
#include "gerichte_store.h"
#include "kalkulation_pdf.h"
#include "pages/kalkulation_page.h"
#include "test_support.h"
#include "zutaten_store.h"

#include <QDir>
#include <QLabel>
#include <QPdfDocument>
#include <QTemporaryDir>
#include <QTest>

using namespace zelvo;

namespace {

// Gives the first page's text with each run of whitespace reduced to one space, so a phrase is
// found even where the layout breaks it over two lines. A file that can't be loaded or has no page
// gives an empty string, which fails a search for expected text but passes a check that something
// is absent.
QString pdf_text(const QString& pfad) {
    QPdfDocument pdf;
    if (pdf.load(pfad) != QPdfDocument::Error::None || pdf.pageCount() < 1)
        return {};
    return pdf.getAllText(0).text().simplified();
}

} // namespace

// The written PDF read back with PDFium: what a cook hands over must be in its text.
class TestKalkulationPdf : public QObject {
    Q_OBJECT

private slots:
    void text_der_kalkulation();
    void grundrezept_mit_ansatz_data();
    void grundrezept_mit_ansatz();
    void wareneinsatz_ist_die_summe_der_zeilen();
    void ungueltiger_pfad();
};

void TestKalkulationPdf::text_der_kalkulation() {
    QTemporaryDir ordner;
    const QString pfad = ordner.filePath(QStringLiteral("burger.pdf"));
    Kalkulationsblatt blatt;
    // The angle brackets must reach the paper as typed; read as markup, "<Spezial>" would vanish
    // from the text.
    blatt.gericht = QStringLiteral("Cheeseburger <Spezial>");
    blatt.verkaufspreis = 12.5;
    blatt.mwst_satz = 19;
    // The third row has no cost, only a hint saying why. The total below therefore covers the
    // first two, 1.60 + 0.35 = 1.95, and zeilen_ohne_kosten counts the one left out.
    blatt.zeilen = {
        {QStringLiteral("Rinderhack (kg)"), QStringLiteral("0,180 kg"), 8.9, 1.60, {}},
        {QStringLiteral("Burger-Bun (Stück)"), QStringLiteral("1,000 Stück"), 0.35, 0.35, {}},
        {QStringLiteral("Ei (kg)"), QStringLiteral("2,000 Stück"), 4.0, std::nullopt,
         QStringLiteral("„Stück“ lässt sich ohne Stückgewicht nicht in „kg“ umrechnen.")}};
    blatt.wareneinsatz = 1.95;
    blatt.zeilen_ohne_kosten = 1;
    blatt.kennzeichen.allergene = 0b101;      // A, C
    blatt.kennzeichen.zusatzstoffe = 0b10001; // 1, 5
    blatt.datum = QDate(2026, 12, 20);
    QVERIFY(schreibe_kalkulation_pdf(pfad, blatt));

    QPdfDocument pdf;
    QCOMPARE(pdf.load(pfad), QPdfDocument::Error::None);
    QCOMPARE(pdf.pageCount(), 1);
    // A4 is 210 × 297 mm, which at 72 points to the inch is about 595 × 842.
    const QSizeF a4 = pdf.pagePointSize(0);
    QVERIFY(qAbs(a4.width() - 595) < 2 && qAbs(a4.height() - 842) < 2);
    const QString text = pdf.getAllText(0).text().simplified();
    // Food cost and contribution margin aren't set in the sheet but worked out from the net price:
    // 12.50 / 1.19 = 10.504, so 1.95 / 10.504 = 18.6 % and 10.504 - 1.95 = 8.55.
    for (const QString& teil :
         {QStringLiteral("Cheeseburger <Spezial>"), QStringLiteral("12,50 €"),
          QStringLiteral("19 %"), QStringLiteral("20.12.2026"), QStringLiteral("Rinderhack (kg)"),
          QStringLiteral("0,180 kg"), QStringLiteral("8,90 €"), QStringLiteral("1,60 €"),
          QStringLiteral("2,000 Stück"), QStringLiteral("ohne Stückgewicht"),
          QStringLiteral("Wareneinsatz: 1,95 €"), QStringLiteral("unvollständig: 1 Zeile"),
          QStringLiteral("Foodcost: 18,6 %"), QStringLiteral("Deckungsbeitrag: 8,55 €"),
          QStringLiteral("A, C · 1, 5"), QStringLiteral("A Gluten"), QStringLiteral("C Eier"),
          QStringLiteral("1 mit Farbstoff"), QStringLiteral("5 geschwefelt")})
        QVERIFY2(text.contains(teil), qPrintable(teil + QStringLiteral(" in: ") + text));
    // Bit 1 of the allergen mask is clear, so the legend must leave B out while explaining A and
    // C.
    QVERIFY2(!text.contains(QStringLiteral("B Krebstiere")), qPrintable(text));

    // Readable on paper: a line of 10 pt type is about 10 pt high. Laid out for the screen's
    // 96 dpi and drawn at the writer's 1200 it was under one point, a speck in a corner.
    const QString alles = pdf.getAllText(0).text();
    // Searched in the raw text, not the simplified one: the position is handed back to the PDF as
    // a character index, and collapsed whitespace would shift it.
    const qsizetype stelle = alles.indexOf(QStringLiteral("Rinderhack"));
    QVERIFY(stelle >= 0);
    const QRectF zeile =
        pdf.getSelectionAtIndex(0, int(stelle), int(QStringLiteral("Rinderhack").size()))
            .boundingRectangle();
    QVERIFY2(zeile.height() > 7 && zeile.height() < 20,
             qPrintable(QString::number(zeile.height())));
    // Ten letters at about 5 points each come to roughly 50, so 40 leaves room for a narrower
    // font.
    QVERIFY2(zeile.width() > 40, qPrintable(QString::number(zeile.width())));
}

// The portions row wants the plural after 12 but the singular after "je". In the last row 5.40 €
// for 1 kg could be divided, yet a dash is expected: the sheet prints the cost per unit it was
// given and doesn't derive one.
void TestKalkulationPdf::grundrezept_mit_ansatz_data() {
    QTest::addColumn<double>("menge");
    QTest::addColumn<QString>("einheit");
    QTest::addColumn<QList<double>>("je_einheit"); // empty: none
    QTest::addColumn<QStringList>("gedruckt");

    QTest::addRow("litres, costed")
        << 1.2 << "l" << QList<double>{4.5} << QStringList{"ergibt 1,2 l", "Kosten je l: 4,50 €"};
    QTest::addRow("portions") << 12.0 << "Portion" << QList<double>{0.45}
                              << QStringList{"ergibt 12 Portionen", "Kosten je Portion: 0,45 €"};
    QTest::addRow("no cost per unit")
        << 1.0 << "kg" << QList<double>{} << QStringList{"ergibt 1 kg", "Kosten je kg: –"};
}

void TestKalkulationPdf::grundrezept_mit_ansatz() {
    // A base recipe is printed with its batch and cost per unit; it has no price, no rate
    // and no food cost.
    QFETCH(double, menge);
    QFETCH(QString, einheit);
    QFETCH(QList<double>, je_einheit);
    QFETCH(QStringList, gedruckt);
    QTemporaryDir ordner;
    const QString pfad = ordner.filePath(QStringLiteral("fond.pdf"));
    Kalkulationsblatt blatt;
    blatt.gericht = QStringLiteral("Kalbsfond");
    blatt.zeilen = {
        {QStringLiteral("Kalbsknochen (kg)"), QStringLiteral("2,000 kg"), 2.7, 5.4, {}}};
    blatt.wareneinsatz = 5.4;
    blatt.ergibt_menge = menge;
    blatt.ergibt_einheit = einheit;
    // A list of one or no values stands in for an optional column; when it's empty the field keeps
    // its default.
    if (!je_einheit.isEmpty())
        blatt.kosten_je_einheit = je_einheit.front();
    blatt.datum = QDate(2026, 12, 20);
    QVERIFY(schreibe_kalkulation_pdf(pfad, blatt));
    const QString text = pdf_text(pfad);
    for (const QString& teil : gedruckt + QStringList{"Grundrezept", "Wareneinsatz: 5,40 €",
                                                      "Allergene und Zusatzstoffe: keine"})
        QVERIFY2(text.contains(teil), qPrintable(teil + QStringLiteral(" in: ") + text));
    // Checked after the expected phrases, because an unreadable PDF gives empty text and would
    // pass here.
    for (const char* fehlt : {"Verkaufspreis", "MwSt", "Foodcost", "Deckungsbeitrag"})
        QVERIFY2(!text.contains(QLatin1String(fehlt)), qPrintable(text));
}

void TestKalkulationPdf::wareneinsatz_ist_die_summe_der_zeilen() {
    // Three rows of 0,33 € each (0,334 € exactly), written in kg, g and ml of ingredients
    // priced per kg and per l: the page's sheet says 0,99 €, what its rows add up to, not
    // the 1,00 € of the exact prices.
    test::TestDatenbank db(false);
    {
        ZutatenStore zutaten(db.con);
        GerichteStore gerichte(db.con);
        // 11.90 / 1.19 is exactly 10.00 net, so a total of 0.99 leaves the 9,01 € margin expected
        // below.
        const qint64 gericht = gerichte.anlegen(QStringLiteral("Salzteig"), 11.9);
        // An empty row unit means the ingredient's own, so salt prints as "1,000 kg". Each of the
        // other two amounts converts to 1 kg or 1 l, so all three rows cost the same.
        const struct {
            const char* name;
            const char* einheit;
            double menge;
            const char* zeileneinheit;
        } zeilen[] = {
            {"Salz", "kg", 1, ""}, {"Mehl", "kg", 1000, "g"}, {"Wasser", "l", 1000, "ml"}};
        for (const auto& z : zeilen) {
            const qint64 id =
                zutaten.anlegen(QString::fromLatin1(z.name), QString::fromLatin1(z.einheit), 0.334);
            gerichte.zeile_anlegen(gericht, id, z.menge, QString::fromLatin1(z.zeileneinheit));
        }
    }
    // Built only once the rows are stored; the label is read straight afterwards with no dish
    // selected first.
    KalkulationPage page(db.con);
    QCOMPARE(page.k_wareneinsatz->v->text(), QStringLiteral("0,99 €"));
    QTemporaryDir ordner;
    const QString pfad = ordner.filePath(QStringLiteral("salz.pdf"));
    QVERIFY(page.speichere_pdf(pfad));

    const QString text = pdf_text(pfad);
    QCOMPARE(text.count(QStringLiteral("0,33 €")), 6); // unit price and cost of each row
    for (const QString& teil :
         {QStringLiteral("1,000 kg"), QStringLiteral("1000,000 g"), QStringLiteral("1000,000 ml"),
          QStringLiteral("Wareneinsatz: 0,99 €"), QStringLiteral("Deckungsbeitrag: 9,01 €")})
        QVERIFY2(text.contains(teil), qPrintable(teil + QStringLiteral(" in: ") + text));
}

void TestKalkulationPdf::ungueltiger_pfad() {
    // The parent directory doesn't exist, so the file can't be opened; the writer has to report
    // that by returning false.
    QVERIFY(!schreibe_kalkulation_pdf(QStringLiteral("/gibt/es/nicht/x.pdf"), {}));
}

// The page and its labels are widgets and need the application object this macro sets up.
QTEST_MAIN(TestKalkulationPdf)
#include "test_kalkulation_pdf.moc"
