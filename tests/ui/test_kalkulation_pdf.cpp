#include "kalkulation_pdf.h"

#include <QDir>
#include <QPdfDocument>
#include <QTemporaryDir>
#include <QTest>

using namespace zelvo;

// The written PDF read back with PDFium: what a cook hands over must be in its text.
class TestKalkulationPdf : public QObject {
    Q_OBJECT

private slots:
    void text_der_kalkulation();
    void wareneinsatz_ist_die_summe_der_zeilen();
    void ungueltiger_pfad();
};

void TestKalkulationPdf::text_der_kalkulation() {
    QTemporaryDir ordner;
    const QString pfad = ordner.filePath(QStringLiteral("burger.pdf"));
    Kalkulationsblatt blatt;
    blatt.gericht = QStringLiteral("Cheeseburger <Spezial>");
    blatt.verkaufspreis = 12.5;
    blatt.mwst_satz = 19;
    blatt.zeilen = {{QStringLiteral("Rinderhack"), QStringLiteral("kg"), 0.18, 8.9, 1.60},
                    {QStringLiteral("Burger-Bun"), QStringLiteral("Stück"), 1.0, 0.35, 0.35}};
    blatt.wareneinsatz = 1.95;
    blatt.datum = QDate(2026, 12, 20);
    QVERIFY(schreibe_kalkulation_pdf(pfad, blatt));

    QPdfDocument pdf;
    QCOMPARE(pdf.load(pfad), QPdfDocument::Error::None);
    QCOMPARE(pdf.pageCount(), 1);
    const QSizeF a4 = pdf.pagePointSize(0);
    QVERIFY(qAbs(a4.width() - 595) < 2 && qAbs(a4.height() - 842) < 2);
    const QString text = pdf.getAllText(0).text().simplified();
    for (const QString& teil :
         {QStringLiteral("Cheeseburger <Spezial>"), QStringLiteral("12,50 €"),
          QStringLiteral("19 %"), QStringLiteral("20.12.2026"), QStringLiteral("Rinderhack (kg)"),
          QStringLiteral("0,180"), QStringLiteral("8,90 €"), QStringLiteral("1,60 €"),
          QStringLiteral("Wareneinsatz: 1,95 €"), QStringLiteral("Foodcost: 18,6 %"),
          QStringLiteral("Deckungsbeitrag: 8,55 €")})
        QVERIFY2(text.contains(teil), qPrintable(teil + QStringLiteral(" in: ") + text));

    // Readable on paper: a line of 10 pt type is about 10 pt high. Laid out for the screen's
    // 96 dpi and drawn at the writer's 1200 it was under one point, a speck in a corner.
    const QString alles = pdf.getAllText(0).text();
    const qsizetype stelle = alles.indexOf(QStringLiteral("Rinderhack"));
    QVERIFY(stelle >= 0);
    const QRectF zeile =
        pdf.getSelectionAtIndex(0, int(stelle), int(QStringLiteral("Rinderhack").size()))
            .boundingRectangle();
    QVERIFY2(zeile.height() > 7 && zeile.height() < 20,
             qPrintable(QString::number(zeile.height())));
    QVERIFY2(zeile.width() > 40, qPrintable(QString::number(zeile.width())));
}

void TestKalkulationPdf::wareneinsatz_ist_die_summe_der_zeilen() {
    // Three rows of 0,33 € each (0,334 € exactly): the sheet says 0,99 €, what its rows add
    // up to, not the 1,00 € of the exact prices.
    QTemporaryDir ordner;
    const QString pfad = ordner.filePath(QStringLiteral("salz.pdf"));
    Kalkulationsblatt blatt;
    blatt.gericht = QStringLiteral("Salzteig");
    blatt.verkaufspreis = 11.9;
    for (const char* name : {"Salz", "Mehl", "Wasser"})
        blatt.zeilen.append({QString::fromLatin1(name), QStringLiteral("kg"), 1.0, 0.334, 0.33});
    blatt.wareneinsatz = 0.99;
    blatt.datum = QDate(2026, 12, 20);
    QVERIFY(schreibe_kalkulation_pdf(pfad, blatt));

    QPdfDocument pdf;
    QCOMPARE(pdf.load(pfad), QPdfDocument::Error::None);
    const QString text = pdf.getAllText(0).text().simplified();
    QCOMPARE(text.count(QStringLiteral("0,33 €")), 6); // unit price and cost of each row
    for (const QString& teil :
         {QStringLiteral("Wareneinsatz: 0,99 €"), QStringLiteral("Deckungsbeitrag: 9,01 €")})
        QVERIFY2(text.contains(teil), qPrintable(teil + QStringLiteral(" in: ") + text));
}

void TestKalkulationPdf::ungueltiger_pfad() {
    QVERIFY(!schreibe_kalkulation_pdf(QStringLiteral("/gibt/es/nicht/x.pdf"), {}));
}

QTEST_MAIN(TestKalkulationPdf)
#include "test_kalkulation_pdf.moc"
