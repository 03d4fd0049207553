/*
 * Checks how supplier name, document date, currency and identifying numbers are read from the
 * plain text of an invoice or pasted lines. The tests are table-driven: a data function fills rows
 * of input text and expected result, and its partner runs once per row with a single call to the
 * function under test. Only the pasted-text test has no table. It goes through aus_text, so it
 * also covers the supplier reaching the parsed result. No state passes between tests, so rows can
 * be added or reordered freely.
 */
#include "beleg_lesen.h"
#include "lieferant.h"

#include <QTest>

using namespace zelvo;

// Qt Test finds the slots by name and runs x_data before x. Renaming only one of a pair leaves the
// test without its rows, and its QFETCH then fails.
class TestLieferant : public QObject {
    Q_OBJECT

private slots:
    void aus_dem_briefkopf_data();
    void aus_dem_briefkopf();
    void wie_die_kueche_ihn_kennt_data();
    void wie_die_kueche_ihn_kennt();
    void eingefuegter_text();
    void belegdatum_data();
    void belegdatum();
    void waehrung_data();
    void waehrung();
    void kennungen_data();
    void kennungen();
};

void TestLieferant::aus_dem_briefkopf_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("briefkopf");
    QTest::addColumn<QString>("lieferant"); // empty: none

    QTest::newRow("company with GmbH on its own line")
        << u"Frischdienst Nord GmbH\nRechnung\nRinderhack 2 kg 17,80"_qs << true
        << u"Frischdienst Nord GmbH"_qs;
    QTest::newRow("legal form not in the first line")
        << u"Rechnung Nr. 4711\nKunde 123\nGemüse Maier KG\nMöhren 1 kg 0,99"_qs << true
        << u"Gemüse Maier KG"_qs;
    QTest::newRow("address after a middle dot")
        << u"Fleischerei Bauer e.K. · Hauptstr. 3 · 80331 München\nRechnung"_qs << true
        << u"Fleischerei Bauer e.K."_qs;
    QTest::newRow("address after a comma")
        << u"Großmarkt Süd AG, Am Hafen 12, 20457 Hamburg"_qs << true << u"Großmarkt Süd AG"_qs;
    // The name has to run to the last legal form; stopping at the first would give "Müller & Söhne
    // GmbH".
    QTest::newRow("two legal forms") << u"Müller & Söhne GmbH & Co. KG\nRechnung"_qs << true
                                     << u"Müller & Söhne GmbH & Co. KG"_qs;
    QTest::newRow("OHG in a footer-like line with a wide gap")
        << u"Getränke Kurz OHG      Tel. 089 123456"_qs << true << u"Getränke Kurz OHG"_qs;
    // With the letterhead flag set, a first line without a legal form can still be the name.
    QTest::newRow("letterhead without a legal form")
        << u"Metzgerei Huber\nRechnung\nRinderhack 2 kg 17,80"_qs << true << u"Metzgerei Huber"_qs;
    QTest::newRow("first line with a figure is no letterhead")
        << u"Rechnung 2025-118\nMöhren 1 kg 0,99"_qs << true << QString();
    QTest::newRow("first line a title")
        << u"Lieferschein\nMöhren 1 kg 0,99"_qs << true << QString();
    // Same shape as the Metzgerei Huber row, but with the flag off: the first pasted line may just
    // as well be goods.
    QTest::newRow("pasted lines: only a legal form names the supplier")
        << u"Kräutermix\nMöhren 1 kg 0,99"_qs << false << QString();
    // "ag" occurs in both words, so a search ignoring case and word boundaries would wrongly find
    // an AG here.
    QTest::newRow("legal form inside a word is none")
        << u"Agrarhof Kagel\n"_qs << false << QString();
    QTest::newRow("legal form alone is no company") << u"GmbH\n"_qs << false << QString();
    QTest::newRow("beyond the letterhead's lines")
        << (u"Metzgerei Huber 1\n"_qs.repeated(12) + u"Käserei Alpen GmbH"_qs) << true << QString();
}

void TestLieferant::aus_dem_briefkopf() {
    // The names and types here must match the addColumn calls, or the test aborts.
    QFETCH(QString, text);
    QFETCH(bool, briefkopf);
    QFETCH(QString, lieferant);
    QCOMPARE(lieferant_aus_kopf(text, briefkopf), lieferant);
}

void TestLieferant::wie_die_kueche_ihn_kennt_data() {
    QTest::addColumn<QString>("gelesen");
    QTest::addColumn<QString>("lieferant");
    // Known: "Frischdienst Nord", "Großmarkt", "Käserei Alpen GmbH".
    QTest::newRow("the same") << u"Großmarkt"_qs << u"Großmarkt"_qs;
    // The result is the known spelling, not the one read.
    QTest::newRow("case and spaces") << u"FRISCHDIENST  nord"_qs << u"Frischdienst Nord"_qs;
    QTest::newRow("with its legal form") << u"Frischdienst Nord GmbH"_qs << u"Frischdienst Nord"_qs;
    QTest::newRow("without its legal form") << u"Käserei Alpen"_qs << u"Käserei Alpen GmbH"_qs;
    // "Großmarkt" is known, but matching by prefix would merge two suppliers; only the legal form
    // may differ.
    QTest::newRow("a longer name is another supplier")
        << u"Großmarkt Süd GmbH"_qs << u"Großmarkt Süd GmbH"_qs;
    QTest::newRow("unknown stays as read") << u"Metzgerei Huber"_qs << u"Metzgerei Huber"_qs;
}

void TestLieferant::wie_die_kueche_ihn_kennt() {
    QFETCH(QString, gelesen);
    QFETCH(QString, lieferant);
    // Known names with and without a legal form, so that it is ignored in both directions.
    const QStringList bekannt = {u"Frischdienst Nord"_qs, u"Großmarkt"_qs,
                                 u"Käserei Alpen GmbH"_qs};
    QCOMPARE(bekannter_lieferant(gelesen, bekannt), lieferant);
}

// Text the user pasted names its supplier where a line gives the legal form.
void TestLieferant::eingefuegter_text() {
    QCOMPARE(aus_text(u"Frischdienst Nord GmbH\nMöhren 1 kg 0,99"_qs).lieferant,
             u"Frischdienst Nord GmbH"_qs);
    QCOMPARE(aus_text(u"Möhren 1 kg 0,99"_qs).lieferant, QString());
}

void TestLieferant::belegdatum_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("datum");

    // addRow takes its name as a printf format, unlike newRow, so a percent sign in a name must be
    // doubled.
    QTest::addRow("after Rechnungsdatum")
        << "Frischdienst Süd GmbH\nRechnungsdatum: 19.12.2026\nSahne 1 l 1,80" << QDate(2026, 12, 19);
    // The label decides, not the position in the text.
    QTest::addRow("the invoice's date before a delivery date above it")
        << "Lieferdatum 17.12.2026\nDatum 19.12.2026" << QDate(2026, 12, 19);
    QTest::addRow("a delivery date where it is the only one")
        << "Lieferdatum: 17.12.2026\nSahne 1 l 1,80" << QDate(2026, 12, 17);
    QTest::addRow("two-digit year") << "Datum: 3.1.27" << QDate(2027, 1, 3);
    QTest::addRow("ISO form") << "Invoice date 2026-12-19" << QDate(2026, 12, 19);
    QTest::addRow("an unnamed date in the head")
        << "Metzgerei Huber\nMünchen, 28.12.2026\nRinderhack 5 kg 48,00" << QDate(2026, 12, 28);
    // An impossible day gives a null date and doesn't roll over to 1 December.
    QTest::addRow("no day 31 in November") << "Datum: 31.11.2026" << QDate();
    QTest::addRow("an amount is no date") << "Sahne 1 l 1,80\nSumme 12,50" << QDate();
    QTest::addRow("none") << "Sahne 1 l 1,80" << QDate();
}

void TestLieferant::belegdatum() {
    QFETCH(QString, text);
    // QTEST fetches the expected value from the named column itself, so it needs no QFETCH.
    QTEST(belegdatum_aus_text(text), "datum");
}

void TestLieferant::waehrung_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("waehrung");

    // Euros and no mark at all both give an empty string, so callers can't tell the two apart.
    QTest::addRow("euros") << "Sahne 1 l 1,80 €\nSumme 1,80 EUR" << "";
    QTest::addRow("no mark at all") << "Sahne 1 l 1,80\nSumme 1,80" << "";
    QTest::addRow("Swiss francs") << "Rahm 1 l CHF 2.40\nTotal CHF 2.40" << "CHF";
    QTest::addRow("Fr. beside amounts") << "Rahm 1 l Fr. 2.40\nTotal 2.40 Fr." << "CHF";
    // "Fr." occurs twice, as often as in the row above, but never beside an amount.
    QTest::addRow("a contact's Fr. is no franc")
        << "Ansprechpartnerin Fr. Müller\nSahne 1 l 1,80 €\nFr. Huber" << "";
    QTest::addRow("dollars") << "Vanilla $ 12.00\nTotal $12.00" << "USD";
    QTest::addRow("pounds") << "Cheddar 1 kg £8.00\nTotal £8.00" << "GBP";
    QTest::addRow("one stray sign") << "Sahne 1 l 1,80\nS$ 3" << "";
    // Two USD marks against three euro signs: the majority wins.
    QTest::addRow("euros outnumber a dollar line")
        << "Sahne 1 l 1,80 €\nButter 1 kg 7,40 €\nSumme 9,20 €\nUSD 10,00 USD" << "";
}

void TestLieferant::kennungen_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("kennungen");
    QTest::addRow("VAT number after its label")
        << "USt-IdNr.: DE 123 456 789" << QStringList{"DE123456789"};
    // The IBAN's start, DE893704004, has the shape of a VAT number and must not be listed as one.
    // The comparison is also sensitive to order: VAT number first, as in the text.
    QTest::addRow("VAT number and IBAN in the footer")
        << "Frischdienst Süd GmbH · USt-IdNr. DE987654321\nIBAN: DE89 3704 0044 0532 0130 00"
        << QStringList{"DE987654321", "DE89370400440532013000"};
    QTest::addRow("the same number twice counts once")
        << "DE123456789 … DE123456789" << QStringList{"DE123456789"};
    // Taking just the first nine digits would give a false DE123456789.
    QTest::addRow("ten digits are no VAT number") << "DE1234567890" << QStringList{};
    QTest::addRow("an amount is none") << "Summe 1.234,56" << QStringList{};
}

void TestLieferant::kennungen() {
    QFETCH(QString, text);
    QTEST(lieferantenkennungen(text), "kennungen");
}

void TestLieferant::waehrung() {
    QFETCH(QString, text);
    QTEST(waehrung_aus_text(text), "waehrung");
}

// Runs without a GUI, so no display is needed. The moc include has to follow the class, because
// Q_OBJECT stands in a source file here.
QTEST_GUILESS_MAIN(TestLieferant)
#include "test_lieferant.moc"
