/*
 * Builds the allergen card from stored recipes and checks what reaches the guest: its content and
 * order, the PDF and the CSV made from it, the refusal to write where that is impossible, and the
 * way through the main window. A small kitchen is filled through the two stores; rezepturen() then
 * feeds allergenkarte(), the card goes to one of the two writers, and the file is read back. Tests
 * about layout or failures fill a card by hand instead. The window tests run on the sample kitchen
 * and on today's date, not on the fixed one.
 */
#include "allergenkarte.h"
#include "gerichte_store.h"
#include "main_window.h"
#include "test_support.h"
#include "zutaten_store.h"

#include "anweisung.h"

#include <QDir>
#include <QFile>
#include <QPdfDocument>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <iterator>

using namespace zelvo;

namespace {

// A fixed date lets the tests compare the printed "Stand: 20.12.2026" literally. Cards saved
// through the window carry the current date, so that test computes its own.
const QDate STAND(2026, 12, 20);

// Both parsers return something that may be empty, and it is dereferenced unchecked: pass only
// lists they can read. Empty text has to be readable too, since Gurke is set up with two empty
// lists and a test below passes {} for the additives.
Kennzeichen kennzeichen(const QString& allergene, const QString& zusatzstoffe) {
    return {*lies_allergene(allergene), *lies_zusatzstoffe(zusatzstoffe)};
}

// A small kitchen as the store keeps it. Bun (A) and Cheddar (G; 1) go into the burger
// directly; Ei (C) and Senf (M; 2, 5) only through Remoulade, a base recipe inside the base
// recipe Burgersauce; Gurke carries nothing. The salad uses the sauce's inner recipe alone.
struct Kueche {
    // The member db is constructed before this body runs, although it is declared further down, so
    // both stores can already work on its connection.
    Kueche() {
        ZutatenStore zutaten(db.con);
        GerichteStore gerichte(db.con);
        // Creates the ingredient first and marks it afterwards, because the marks are stored under
        // the id that anlegen() returns. Unit and price are the same for each one; the card shows
        // neither.
        const auto zutat = [&](const char* name, const QString& a, const QString& z) {
            const qint64 id = zutaten.anlegen(QString::fromUtf8(name), QStringLiteral("kg"), 1);
            zutaten.setze_kennzeichen(id, kennzeichen(a, z));
            return id;
        };
        const qint64 bun = zutat("Bun", "A", "");
        const qint64 cheddar = zutat("Cheddar", "G", "1");
        const qint64 ei = zutat("Ei", "C", "");
        const qint64 senf = zutat("Senf", "M", "2, 5");
        const qint64 gurke = zutat("Gurke", "", "");

        // Recipes are built from the inside out, since a line needs the id of what it refers to:
        // first Remoulade, then Burgersauce around it, then the dishes.
        const qint64 remoulade = gerichte.grundrezept_anlegen(QStringLiteral("Remoulade"));
        gerichte.zeile_anlegen(remoulade, ei, 0.2);
        gerichte.zeile_anlegen(remoulade, senf, 0.05);
        const qint64 sauce = gerichte.grundrezept_anlegen(QStringLiteral("Burgersauce"));
        gerichte.grundrezept_zeile_anlegen(sauce, remoulade, 0.5);
        gerichte.zeile_anlegen(sauce, gurke, 0.5);

        // Collects marks over three levels: A from the bun, G and 1 from the cheese, then through
        // Burgersauce and Remoulade C, M, 2 and 5. That makes "A, C, G, M" and "1, 2, 5" on the
        // card.
        const qint64 burger = gerichte.anlegen(QStringLiteral("Cheeseburger"), 12.5);
        gerichte.zeile_anlegen(burger, bun, 0.1);
        gerichte.zeile_anlegen(burger, cheddar, 0.03);
        gerichte.grundrezept_zeile_anlegen(burger, sauce, 0.02);
        const qint64 salat = gerichte.anlegen(QStringLiteral("Ärmelkanal-Salat"), 8);
        gerichte.grundrezept_zeile_anlegen(salat, remoulade, 0.03);
        gerichte.zeile_anlegen(salat, gurke, 0.1);
        // The name does two jobs: its small first letter shows that sorting ignores case, and its
        // semicolon forces the CSV writer to quote the field.
        const qint64 gurken = gerichte.anlegen(QStringLiteral("gurkenteller; klein"), 4);
        gerichte.zeile_anlegen(gurken, gurke, 0.2);
        gerichte.anlegen(QStringLiteral("Zitronenwasser"), 3); // no lines at all
    }

    // Made with false, it brings no dishes of its own. The tests rely on that, as they compare the
    // complete list of dishes with the four created above.
    test::TestDatenbank db{false};
};

// The text of every page, white space made single.
QStringList seitentexte(const QString& pfad) {
    QPdfDocument pdf;
    // A file that cannot be loaded gives an empty list, so the callers notice it through their
    // check of the number of pages.
    if (pdf.load(pfad) != QPdfDocument::Error::None)
        return {};
    QStringList texte;
    for (int i = 0; i < pdf.pageCount(); ++i)
        texte << pdf.getAllText(i).text().simplified();
    return texte;
}

// A file that cannot be opened reads as empty. The callers compare with content that is never
// empty, so a missing file fails there as well.
QByteArray inhalt(const QString& pfad) {
    QFile datei(pfad);
    return datei.open(QIODevice::ReadOnly) ? datei.readAll() : QByteArray();
}

} // namespace

class TestAllergenkarte : public QObject {
    Q_OBJECT

private slots:
    void jedes_gericht_durch_seine_grundrezepte();
    void pdf_fuer_die_gaeste();
    void csv_fuer_die_tabellenkalkulation();
    void lange_karte_auf_mehreren_seiten();
    void nicht_schreibbar_data();
    void nicht_schreibbar();
    void aus_dem_fenster_data();
    void aus_dem_fenster();
    void fenster_meldet_was_nicht_geht();
};

void TestAllergenkarte::jedes_gericht_durch_seine_grundrezepte() {
    Kueche k;
    const Allergenkarte karte = allergenkarte(GerichteStore(k.db.con).rezepturen(), STAND);
    QCOMPARE(karte.stand, STAND);
    // Dishes only, by name as a German reader looks one up: "Ä" with "A", case aside.
    QStringList namen;
    QStringList zeichen;
    // Names and marks go into two parallel lists, so a failing comparison tells whether the order
    // or the collecting of marks is wrong.
    for (const Allergenkarte::Gericht& g : karte.gerichte) {
        namen << g.name;
        zeichen << kennzeichen_text(g.kennzeichen);
    }
    // Sorting by character codes would give Cheeseburger, Zitronenwasser, gurkenteller,
    // Ärmelkanal-Salat, because small letters follow capitals and "Ä" follows both. The extra
    // parentheses are needed: the preprocessor would otherwise split the braced list at its commas
    // into several macro arguments.
    QCOMPARE(namen, (QStringList{"Ärmelkanal-Salat", "Cheeseburger", "gurkenteller; klein",
                                 "Zitronenwasser"}));
    // The burger takes C, M and 2, 5 from the remoulade two base recipes down.
    QCOMPARE(zeichen, (QStringList{"C, M · 2, 5", "A, C, G, M · 1, 2, 5", "", ""}));
}

void TestAllergenkarte::pdf_fuer_die_gaeste() {
    Kueche k;
    QTemporaryDir ordner;
    const QString pfad = ordner.filePath(QStringLiteral("karte.pdf"));
    QString fehler;
    QVERIFY(schreibe_allergenkarte_pdf(
        pfad, allergenkarte(GerichteStore(k.db.con).rezepturen(), STAND), &fehler));
    QVERIFY(fehler.isEmpty());

    QPdfDocument pdf;
    QCOMPARE(pdf.load(pfad), QPdfDocument::Error::None);
    QCOMPARE(pdf.pageCount(), 1);
    const QSizeF a4 = pdf.pagePointSize(0);
    // A4 is 210 by 297 mm, which is about 595.3 by 841.9 points; the tolerance of 2 covers
    // rounding to whole units.
    QVERIFY(qAbs(a4.width() - 595) < 2 && qAbs(a4.height() - 842) < 2);
    const QString text = pdf.getAllText(0).text().simplified();
    // Each dish with its letters and numbers beside it, in the card's order; a dash for none.
    const QStringList der_reihe_nach{
        "Allergene und Zusatzstoffe",
        "Stand: 20.12.2026",
        "Gericht Allergene Zusatzstoffe",
        "Ärmelkanal-Salat C, M 2, 5",
        "Cheeseburger A, C, G, M 1, 2, 5",
        "gurkenteller; klein – –",
        "Zitronenwasser – –",
        "Zeichenerklärung",
    };
    // Each search starts where the previous match ended, so the loop checks the order and not just
    // the presence of the parts. After the last part `bis` stands right behind "Zeichenerklärung",
    // and the check of the legend below reads on from there.
    qsizetype bis = 0;
    for (const QString& teil : der_reihe_nach) {
        const qsizetype stelle = text.indexOf(teil, bis);
        QVERIFY2(stelle >= 0, qPrintable(teil + QStringLiteral(" after ") + QString::number(bis) +
                                         QStringLiteral(" in: ") + text));
        bis = stelle + teil.size();
    }
    // No base recipe is on the card.
    QVERIFY(!text.contains(QStringLiteral("Remoulade")));
    QVERIFY(!text.contains(QStringLiteral("Burgersauce")));
    // The whole code below, every letter and number with its name, whatever the dishes use.
    const QString legende = text.mid(bis);
    // Driven by the program's own table, so an entry added there is expected on the card without a
    // change here.
    for (const Allergen& a : ALLERGENE) {
        const QString eintrag = QString(QChar(a.buchstabe)) + u' ' + a.name.toString();
        QVERIFY2(legende.contains(eintrag),
                 qPrintable(eintrag + QStringLiteral(" in: ") + legende));
    }
    for (const Zusatzstoff& z : ZUSATZSTOFFE) {
        const QString eintrag = QString::number(z.nummer) + u' ' + z.name.toString();
        QVERIFY2(legende.contains(eintrag),
                 qPrintable(eintrag + QStringLiteral(" in: ") + legende));
    }
    QVERIFY(text.contains(QStringLiteral("Seite 1 von 1")));

    // Readable on paper: a line of 10 pt type is about 10 pt high.
    const QString alles = pdf.getAllText(0).text();
    // Searched in the page's raw text, not in the simplified one: getSelectionAtIndex() counts
    // characters of the raw text, and removed white space would shift the position.
    const qsizetype stelle = alles.indexOf(QStringLiteral("Cheeseburger"));
    const QRectF zeile =
        pdf.getSelectionAtIndex(0, int(stelle), int(QStringLiteral("Cheeseburger").size()))
            .boundingRectangle();
    // The bounds are wide enough for differences between fonts but catch a wrong scale: type
    // printed at half size would measure about 5 and fail.
    QVERIFY2(zeile.height() > 7 && zeile.height() < 20,
             qPrintable(QString::number(zeile.height())));
}

void TestAllergenkarte::csv_fuer_die_tabellenkalkulation() {
    Kueche k;
    QTemporaryDir ordner;
    const QString pfad = ordner.filePath(QStringLiteral("karte.csv"));
    QVERIFY(schreibe_allergenkarte_csv(pfad,
                                       allergenkarte(GerichteStore(k.db.con).rezepturen(), STAND)));
    const QByteArray bytes = inhalt(pfad);
    // The UTF-8 byte order mark, by which spreadsheet programs recognise the encoding and show
    // umlauts correctly. Its three bytes are skipped by mid(3) in the comparison below.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    // Semicolons between the fields, a name holding one quoted, CR LF after each line.
    QCOMPARE(QString::fromUtf8(bytes.mid(3)), QStringLiteral("Gericht;Allergene;Zusatzstoffe\r\n"
                                                             "Ärmelkanal-Salat;C, M;2, 5\r\n"
                                                             "Cheeseburger;A, C, G, M;1, 2, 5\r\n"
                                                             "\"gurkenteller; klein\";;\r\n"
                                                             "Zitronenwasser;;\r\n"));
}

void TestAllergenkarte::lange_karte_auf_mehreren_seiten() {
    // A large menu flows onto further pages: every dish once, whole, none cut off at a
    // page's foot; the head of the table on every page; the code after the last dish.
    Allergenkarte karte;
    karte.stand = STAND;
    // The number is padded to three digits so that no name is the beginning of another: unpadded,
    // "Gericht Nummer 1" would also be found inside "Gericht Nummer 10" and the count of one below
    // would fail. Both marks are derived from i, and since 180 is below either divisor they equal
    // i, so neighbouring dishes carry different marks.
    for (int i = 1; i <= 180; ++i)
        karte.gerichte.append({QStringLiteral("Gericht Nummer %1").arg(i, 3, 10, QLatin1Char('0')),
                               {quint16(i % 0x4000), quint16(i % 0x1000)}});
    QTemporaryDir ordner;
    const QString pfad = ordner.filePath(QStringLiteral("lang.pdf"));
    QVERIFY(schreibe_allergenkarte_pdf(pfad, karte));

    const QStringList seiten = seitentexte(pfad);
    // At least three pages are needed for a first, a middle and a last one to exist.
    QVERIFY2(seiten.size() >= 3, qPrintable(QString::number(seiten.size())));
    QPdfDocument pdf;
    QCOMPARE(pdf.load(pfad), QPdfDocument::Error::None);
    for (int i = 0; i < seiten.size(); ++i) {
        const QSizeF a4 = pdf.pagePointSize(i);
        QVERIFY(qAbs(a4.width() - 595) < 2 && qAbs(a4.height() - 842) < 2);
        QVERIFY2(seiten[i].contains(QStringLiteral("Stand: 20.12.2026 · Seite %1 von %2")
                                        .arg(i + 1)
                                        .arg(seiten.size())),
                 qPrintable(seiten[i]));
        // Only pages with dishes need the table's head; a last page may hold nothing but the
        // legend.
        if (seiten[i].contains(QStringLiteral("Gericht Nummer")))
            QVERIFY2(seiten[i].contains(QStringLiteral("Gericht Allergene Zusatzstoffe")),
                     qPrintable(QString::number(i)));
    }
    // The pages are joined so that each row is looked for as one piece. A row broken across two
    // pages would have a page's foot or head between its parts and would not be found whole.
    const QString alle = seiten.join(u' ');
    for (const Allergenkarte::Gericht& g : karte.gerichte) {
        const QString zeile = g.name + u' ' + allergene_text(g.kennzeichen.allergene) + u' ' +
                              zusatzstoffe_text(g.kennzeichen.zusatzstoffe);
        // Exactly one: zero means a dish was lost at a page break, two that it was repeated on the
        // next page.
        QVERIFY2(alle.count(g.name) == 1, qPrintable(g.name));
        QVERIFY2(alle.contains(zeile), qPrintable(zeile));
    }
    QVERIFY(!seiten.first().contains(QStringLiteral("Zeichenerklärung")));
    QVERIFY(seiten.last().contains(QStringLiteral("Zeichenerklärung")));
    QVERIFY(seiten.last().contains(QStringLiteral("12 chininhaltig")));
    // If dish 180 shares the last page with the legend, it has to stand above it. If it does not,
    // indexOf() gives -1, which is smaller than the legend's position, so a legend alone on its
    // page is accepted too.
    QVERIFY(seiten.last().indexOf(QStringLiteral("Gericht Nummer 180")) <
            seiten.last().indexOf(QStringLiteral("Zeichenerklärung")));
}

// Two reasons why writing fails, a missing parent folder and a path that is itself a folder, each
// for both formats.
void TestAllergenkarte::nicht_schreibbar_data() {
    QTest::addColumn<bool>("als_pdf");
    QTest::addColumn<QString>("wo"); // below a fresh folder
    QTest::addRow("PDF into a folder that is not there") << true << "fehlt/karte.pdf";
    QTest::addRow("CSV into a folder that is not there") << false << "fehlt/karte.csv";
    QTest::addRow("PDF onto a folder") << true << "ordner.pdf";
    QTest::addRow("CSV onto a folder") << false << "ordner.csv";
}

void TestAllergenkarte::nicht_schreibbar() {
    QFETCH(bool, als_pdf);
    QFETCH(QString, wo);
    QTemporaryDir ordner;
    // Both folders are created for each row of data, though only the "onto a folder" rows aim at
    // one. They do not disturb the final check, which lists files and leaves folders out.
    QVERIFY(QDir(ordner.path()).mkdir(QStringLiteral("ordner.pdf")));
    QVERIFY(QDir(ordner.path()).mkdir(QStringLiteral("ordner.csv")));
    const QString pfad = ordner.filePath(wo);
    Allergenkarte karte;
    karte.gerichte.append({QStringLiteral("Cheeseburger"), kennzeichen(QStringLiteral("A"), {})});
    QString fehler;
    QVERIFY(!(als_pdf ? schreibe_allergenkarte_pdf(pfad, karte, &fehler)
                      : schreibe_allergenkarte_csv(pfad, karte, &fehler)));
    // The message opens with the path in the platform's own notation, so the expected text is
    // converted the same way.
    QVERIFY2(fehler.startsWith(QDir::toNativeSeparators(pfad) +
                               QStringLiteral(" konnte nicht geschrieben werden")),
             qPrintable(fehler));
    // Nothing left beside it either.
    QCOMPARE(QDir(ordner.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
}

// The file name's ending picks the format: .csv in capitals or small letters gives a CSV, and
// another ending falls back to PDF.
void TestAllergenkarte::aus_dem_fenster_data() {
    QTest::addColumn<QString>("datei");
    QTest::addColumn<bool>("als_pdf");
    QTest::addRow("PDF") << "karte.pdf" << true;
    QTest::addRow("CSV") << "karte.csv" << false;
    QTest::addRow("CSV in capitals") << "KARTE.CSV" << false;
    QTest::addRow("any other name: PDF") << "karte.txt" << true;
}

void TestAllergenkarte::aus_dem_fenster() {
    // The sample kitchen with allergens given after its start, as a cook ticks them: the
    // card reads what is stored when it is written.
    QFETCH(QString, datei);
    QFETCH(bool, als_pdf);
    test::TestDatenbank db;
    MainWindow w(db.con);
    ZutatenStore zutaten(db.con);
    // Runs after the window was built. The Cheddar brings G and 1 to the card, and the 1 can be
    // expected in the file only if saving reads the store again.
    for (const Zutat& z : zutaten.alle())
        if (z.name == u"Cheddar")
            zutaten.setze_kennzeichen(z.id, kennzeichen(QStringLiteral("G"), QStringLiteral("1")));
    QTemporaryDir ordner;
    const QString pfad = ordner.filePath(datei);
    // A QVERIFY inside the lambda leaves only the lambda: the test is marked as failed but the
    // lines below still run. No dialog may appear, as a successful save is silent.
    const test::GesehenerDialog box =
        test::beantworte_dialog([&] { QVERIFY(w.speichere_allergenkarte(pfad)); });
    QVERIFY(!box.erschienen);
    const QString heute = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    if (als_pdf) {
        const QStringList seiten = seitentexte(pfad);
        QCOMPARE(seiten.size(), 1);
        QVERIFY2(seiten[0].contains(QStringLiteral("Cheeseburger A, F, G, N 1")),
                 qPrintable(seiten[0]));
        QVERIFY(seiten[0].contains(QStringLiteral("Stand: ") + heute));
    } else {
        QCOMPARE(inhalt(pfad), QByteArray("\xEF\xBB\xBFGericht;Allergene;Zusatzstoffe\r\n"
                                          "Cheeseburger;A, F, G, N;1\r\n"));
    }

    // The entry in the sidebar asks where, and writes nothing when that is cancelled.
    QPushButton* knopf = w.findChild<QPushButton*>(QStringLiteral("allergenkarte"));
    QVERIFY(knopf);
    QCOMPARE(knopf->text(), QStringLiteral("Allergenkarte…"));
    QVERIFY(!knopf->toolTip().isEmpty());
    // The file just written has to go first, or the check for an empty folder at the end could not
    // tell whether the cancelled dialog wrote something.
    QFile::remove(pfad);
    w.show();
    const test::GesehenerDialog frage =
        test::beantworte_dialog([&] { QTest::mouseClick(knopf, Qt::LeftButton); });
    QVERIFY(frage.erschienen);
    QCOMPARE(frage.titel, QStringLiteral("Allergenkarte speichern"));
    QVERIFY(QDir(ordner.path()).isEmpty());
}

void TestAllergenkarte::fenster_meldet_was_nicht_geht() {
    test::TestDatenbank db;
    MainWindow w(db.con);
    // Unwritable: said in a box, never taken for done.
    const QString pfad = QStringLiteral("/gibt/es/nicht/karte.pdf");
    const test::GesehenerDialog box =
        test::beantworte_dialog([&] { QVERIFY(!w.speichere_allergenkarte(pfad)); });
    QVERIFY(box.erschienen);
    QCOMPARE(box.titel, QStringLiteral("Allergenkarte"));
    QCOMPARE(box.icon, QMessageBox::Warning);
    QVERIFY2(box.text.startsWith(pfad + QStringLiteral(" konnte nicht geschrieben werden")),
             qPrintable(box.text));

    // A kitchen that cannot be read: the store's failure, and no file.
    QTemporaryDir ordner;
    // Without its table the store's next query fails with SQLite's "no such table". That is
    // reported as Critical, while the unwritable path above is only a Warning, so the two causes
    // stay apart.
    zelvo::fuehre_aus(db.con, "ALTER TABLE gericht RENAME TO gericht_weg");
    const test::GesehenerDialog fehler = test::beantworte_dialog(
        [&] { QVERIFY(!w.speichere_allergenkarte(ordner.filePath(QStringLiteral("karte.csv")))); });
    QVERIFY(fehler.erschienen);
    QCOMPARE(fehler.icon, QMessageBox::Critical);
    QVERIFY2(fehler.text.contains(QStringLiteral("no such table")), qPrintable(fehler.text));
    QVERIFY(QDir(ordner.path()).isEmpty());
    // The table gets its name back, so the window is taken down over a database it can read.
    zelvo::fuehre_aus(db.con, "ALTER TABLE gericht_weg RENAME TO gericht");
}

// The class with Q_OBJECT is declared in a .cpp file, so the code moc generates for it must be
// included here, after the declaration; otherwise its meta-object is missing at link time.
QTEST_MAIN(TestAllergenkarte)
#include "test_allergenkarte.moc"
