#include "main_window.h"
#include "modelle/rezept_modell.h"
#include "pages/kalkulation_page.h"
#include "pages/zutaten_page.h"
#include "test_support.h"

#include <algorithm>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <SQLiteCpp/Statement.h>
#include <memory>

using namespace zelvo;

namespace {

constexpr const char* ALT = "2000-01-01 00:00:00";

// Sample ingredients as the table sorts them.
const QStringList BEISPIEL{"Burger-Bun", "Cheddar", "Pommes (TK)", "Rinderhack", "Salat"};
constexpr int SALAT = 4; // row of "Salat"

// Everything stored of all ingredients, by id, so a comparison shows any write.
QList<QVariantList> zutaten(SQLite::Database& con) {
    QList<QVariantList> ergebnis;
    SQLite::Statement q(con, "SELECT id, name, einheit, preis_pro_einheit, lieferant, "
                             "aktualisiert_am FROM zutat ORDER BY id");
    while (q.executeStep())
        ergebnis << QVariantList{QVariant::fromValue<qint64>(q.getColumn(0).getInt64()),
                                 QString::fromStdString(q.getColumn(1).getString()),
                                 QString::fromStdString(q.getColumn(2).getString()),
                                 q.getColumn(3).getDouble(),
                                 QString::fromStdString(q.getColumn(4).getString()),
                                 QString::fromStdString(q.getColumn(5).getString())};
    return ergebnis;
}

QVariantList zutat(SQLite::Database& con, const QString& name) {
    for (const QVariantList& z : zutaten(con))
        if (z[1].toString() == name)
            return z;
    return {};
}

QStringList spalte(const QTableWidget& t, int c) {
    QStringList texte;
    for (int r = 0; r < t.rowCount(); ++r)
        texte << (t.item(r, c) ? t.item(r, c)->text() : QStringLiteral("<leer>"));
    return texte;
}

QList<QStringList> zellen(const QTableWidget& t) {
    QList<QStringList> alle;
    for (int c = 0; c < t.columnCount(); ++c)
        alle << spalte(t, c);
    return alle;
}

// Lets queued work run: the delegate's commit, and the box and reload queued after it.
void abarbeiten() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Edits a cell the way a user does: opens its editor, types over the selected text
// and commits with Return.
void tippe(QTableWidget& t, int r, int c, const QString& text) {
    QTableWidgetItem* item = t.item(r, c);
    QVERIFY(item);
    t.setCurrentItem(item);
    t.editItem(item);
    auto* editor = qobject_cast<QLineEdit*>(t.cellWidget(r, c));
    QVERIFY(editor);
    editor->selectAll();
    if (text.isEmpty())
        QTest::keyClick(editor, Qt::Key_Backspace);
    for (const QChar ch : text) {
        // keyClicks knows Latin-1 only; other characters arrive as a key event's text.
        if (ch.unicode() < 0x80)
            QTest::keyClick(editor, ch.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
    QCOMPARE(editor->text(), text);
    QTest::keyClick(editor, Qt::Key_Return);
    abarbeiten();
}

bool editor_offen(const QTableWidget& t) {
    for (const QLineEdit* e : t.viewport()->findChildren<QLineEdit*>())
        if (e->isVisible())
            return true;
    return false;
}

QPushButton* knopf(QWidget& w, const QString& text) {
    for (QPushButton* b : w.findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

} // namespace

class TestZutatenPage : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void aufbau();
    void reload_schreibt_nichts();
    void preis_eingabe_data();
    void preis_eingabe();
    void text_spalten_data();
    void text_spalten();
    void umbenennen_bleibt_bis_zum_neu_laden();
    void unveraenderte_eingabe_schreibt_nichts();
    void zutat_zweimal_hinzufuegen();
    void cheddar_entfernen();
    void neue_zutat_wird_entfernt();
    void als_csv_gespeichert();
    void suchen_data();
    void suchen();
    void entfernen_ohne_aktuelle_zelle();
    void ordnung_nach_bytes();
    void zeigen_liest_neu();
    void fehlschlagende_anweisung_data();
    void fehlschlagende_anweisung();
    void fehlschlagendes_lesen();

private:
    // A page on the test's database, shown and active so editors get the focus.
    ZutatenPage& seite() {
        page = std::make_unique<ZutatenPage>(db->con);
        page->resize(900, 500);
        page->show();
        if (!QTest::qWaitForWindowActive(page.get()))
            qWarning("page did not become active");
        return *page;
    }

    std::unique_ptr<test::TestDatenbank> db;
    std::unique_ptr<ZutatenPage> page;
};

void TestZutatenPage::init() {
    db = std::make_unique<test::TestDatenbank>();
    // Old time stamps and a price with more decimals than the table shows, so any
    // write-back stands out.
    SQLite::Statement alt(db->con, "UPDATE zutat SET aktualisiert_am = ?");
    alt.bind(1, ALT);
    alt.exec();
    db->con.exec("UPDATE zutat SET preis_pro_einheit = 1.23456 WHERE name = 'Salat'");
}

void TestZutatenPage::cleanup() {
    page.reset();
    db.reset();
}

void TestZutatenPage::aufbau() {
    ZutatenPage& p = seite();
    QCOMPARE(p.findChild<QLabel*>(QStringLiteral("h1"))->text(), QStringLiteral("Zutaten"));
    QCOMPARE(p.findChild<QLabel*>(QStringLiteral("sub"))->text(),
             QStringLiteral("Deine Einkaufspreise \u2013 Grundlage jeder Kalkulation."));
    QPushButton* neu = knopf(p, QStringLiteral("+ Zutat"));
    QPushButton* entfernen = knopf(p, QStringLiteral("Entfernen"));
    QVERIFY(neu && entfernen);
    QCOMPARE(neu->objectName(), QStringLiteral("primary"));
    QCOMPARE(entfernen->objectName(), QString());
    QVERIFY(neu->x() < entfernen->x());
    QVERIFY(entfernen->geometry().right() < p.width() / 2); // both at the left

    QTableWidget& t = *p.table;
    QStringList kopf;
    for (int c = 0; c < t.columnCount(); ++c)
        kopf << t.horizontalHeaderItem(c)->text();
    QCOMPARE(kopf, (QStringList{"Zutat", "Einheit", "Preis / Einheit (netto)", "Lieferant"}));
    QVERIFY(!t.verticalHeader()->isVisible());
    QCOMPARE(t.horizontalHeader()->sectionResizeMode(0), QHeaderView::Stretch);
    QCOMPARE(t.horizontalHeader()->sectionResizeMode(3), QHeaderView::Stretch);
    QCOMPARE(t.columnWidth(1), 90);
    QCOMPARE(t.columnWidth(2), 190);

    QCOMPARE(spalte(t, 0), BEISPIEL);
    QCOMPARE(spalte(t, 1), (QStringList{"Stück", "kg", "kg", "kg", "kg"}));
    // Stored 1.23456 shows with two decimals; 11.5 with its trailing zero.
    QCOMPARE(spalte(t, 2), (QStringList{"0.35", "11.50", "2.20", "8.90", "1.23"}));
    QCOMPARE(spalte(t, 3), (QStringList{"Bäckerei Wolf", "Großmarkt", "Großmarkt",
                                        "Metzgerei Bauer", "Großmarkt"}));
    for (int r = 0; r < t.rowCount(); ++r)
        QCOMPARE(t.item(r, 0)->data(Qt::UserRole).toLongLong(),
                 zutat(db->con, t.item(r, 0)->text())[0].toLongLong());
    QVERIFY(!p._loading);
}

void TestZutatenPage::reload_schreibt_nichts() {
    const QList<QVariantList> vorher = zutaten(db->con);
    ZutatenPage& p = seite();
    p.reload();
    p.reload();
    QCOMPARE(zutaten(db->con), vorher);
    QCOMPARE(p.table->item(SALAT, 2)->text(), QStringLiteral("1.23"));
    QVERIFY(!p._loading);
}

void TestZutatenPage::preis_eingabe_data() {
    QTest::addColumn<QString>("eingabe");
    QTest::addColumn<bool>("abgelehnt");
    QTest::addColumn<double>("gespeichert");
    QTest::addColumn<QString>("danach"); // the cell after the next reload

    // Typed into Salat's price cell, which shows '1.23' over a stored 1.23456.
    QTest::addRow("comma as decimal point") << "2,5" << false << 2.5 << "2.50";
    QTest::addRow("blanks around") << " 3.10 " << false << 3.1 << "3.10";
    QTest::addRow("other white space around")
        << QStringLiteral("\u00A03,5\u2003") << false << 3.5 << "3.50";
    QTest::addRow("exponent") << "1e3" << false << 1000.0 << "1000.00";
    QTest::addRow("a million") << "1000000" << false << 1000000.0 << "1000000.00";
    QTest::addRow("plus sign") << "+4" << false << 4.0 << "4.00";
    QTest::addRow("fewer decimals than stored") << "1,23" << false << 1.23 << "1.23";
    QTest::addRow("exact half to even") << "0.125" << false << 0.125 << "0.12";
    QTest::addRow("just below a half") << "2.675" << false << 2.675 << "2.67";
    QTest::addRow("underflow reads as zero") << "1e-999" << false << 0.0 << "0.00";

    QTest::addRow("German grouping") << "1.234,50" << true << 1.23456 << "1.23";
    QTest::addRow("empty") << "" << true << 1.23456 << "1.23";
    QTest::addRow("blank") << "   " << true << 1.23456 << "1.23";
    QTest::addRow("word") << "abc" << true << 1.23456 << "1.23";
    QTest::addRow("nan") << "nan" << true << 1.23456 << "1.23";
    QTest::addRow("inf") << "inf" << true << 1.23456 << "1.23";
    QTest::addRow("overflow to infinity") << "1e999" << true << 1.23456 << "1.23";
    QTest::addRow("two points") << "1.2.3" << true << 1.23456 << "1.23";
    QTest::addRow("sign only") << "-" << true << 1.23456 << "1.23";
    QTest::addRow("point only") << "." << true << 1.23456 << "1.23";
    QTest::addRow("exponent without digits") << "1e" << true << 1.23456 << "1.23";
    QTest::addRow("blank inside") << "1 000" << true << 1.23456 << "1.23";
    QTest::addRow("currency sign") << "3,50 €" << true << 1.23456 << "1.23";
    // A negative or enormous price would break every dish that uses it.
    QTest::addRow("negative") << "-2" << true << 1.23456 << "1.23";
    QTest::addRow("beyond a million") << "1e308" << true << 1.23456 << "1.23";
}

void TestZutatenPage::preis_eingabe() {
    QFETCH(QString, eingabe);
    QFETCH(bool, abgelehnt);
    QFETCH(double, gespeichert);
    QFETCH(QString, danach);

    ZutatenPage& p = seite();
    const test::GesehenerDialog box =
        test::beantworte_dialog([&] { tippe(*p.table, SALAT, 2, eingabe); });
    const QVariantList salat = zutat(db->con, QStringLiteral("Salat"));
    QCOMPARE(salat[3].toDouble(), gespeichert);
    QCOMPARE(box.erschienen, abgelehnt);
    if (abgelehnt) {
        QCOMPARE(box.titel, QStringLiteral("Ungültig"));
        QCOMPARE(box.text, QStringLiteral("Bitte eine Zahl eingeben."));
        QCOMPARE(box.icon, QMessageBox::Warning);
        QCOMPARE(salat[5].toString(), QString::fromLatin1(ALT));
        // Re-read at once: the refused text is gone.
        QCOMPARE(p.table->item(SALAT, 2)->text(), danach);
    } else {
        QVERIFY(salat[5].toString() != QString::fromLatin1(ALT));
        // An accepted edit is not re-read: the cell keeps what was typed.
        QCOMPARE(p.table->item(SALAT, 2)->text(), eingabe);
        p.reload();
        QCOMPARE(p.table->item(SALAT, 2)->text(), danach);
    }
    QVERIFY(!p._loading);
    QVERIFY(!editor_offen(*p.table));
    // Nothing else changed.
    const QList<QVariantList> alle = zutaten(db->con);
    for (const QVariantList& z : alle)
        if (z[1].toString() != QStringLiteral("Salat"))
            QCOMPARE(z[5].toString(), QString::fromLatin1(ALT));
}

void TestZutatenPage::text_spalten_data() {
    QTest::addColumn<int>("spalte");
    QTest::addColumn<QString>("eingabe");
    QTest::addColumn<QVariantList>("erwartet"); // name, einheit, preis, lieferant

    QTest::addRow("name, trimmed") << 0 << QStringLiteral(" Eisbergsalat\u00A0")
                                   << QVariantList{"Eisbergsalat", "kg", 1.23456, "Großmarkt"};
    QTest::addRow("name emptied") << 0 << QString() << QVariantList{"", "kg", 1.23456, "Großmarkt"};
    QTest::addRow("unit") << 1 << QStringLiteral("Stück")
                          << QVariantList{"Salat", "Stück", 1.23456, "Großmarkt"};
    QTest::addRow("supplier") << 3 << QStringLiteral("Hof Lindner ")
                              << QVariantList{"Salat", "kg", 1.23456, "Hof Lindner"};
    QTest::addRow("supplier blank")
        << 3 << QStringLiteral("\u2003 ") << QVariantList{"Salat", "kg", 1.23456, ""};
}

void TestZutatenPage::text_spalten() {
    QFETCH(int, spalte);
    QFETCH(QString, eingabe);
    QFETCH(QVariantList, erwartet);

    ZutatenPage& p = seite();
    const qint64 id = p.table->item(SALAT, 0)->data(Qt::UserRole).toLongLong();
    const test::GesehenerDialog box =
        test::beantworte_dialog([&] { tippe(*p.table, SALAT, spalte, eingabe); });
    QVERIFY(!box.erschienen);
    QVariantList gespeichert;
    for (const QVariantList& z : zutaten(db->con))
        if (z[0].toLongLong() == id)
            gespeichert = z;
    QCOMPARE(gespeichert.mid(1, 4), erwartet);
    QVERIFY(gespeichert[5].toString() != QString::fromLatin1(ALT));
    // Blanks around the typed text stay in the cell until the next reload.
    QCOMPARE(p.table->item(SALAT, spalte)->text(), eingabe);
}

void TestZutatenPage::umbenennen_bleibt_bis_zum_neu_laden() {
    ZutatenPage& p = seite();
    p.table->item(SALAT, 0)->setText(QStringLiteral("Eisbergsalat"));
    QCOMPARE(zutat(db->con, QStringLiteral("Eisbergsalat"))[2].toString(), QStringLiteral("kg"));
    QCOMPARE(spalte(*p.table, 0),
             (QStringList{"Burger-Bun", "Cheddar", "Pommes (TK)", "Rinderhack", "Eisbergsalat"}));
    p.reload();
    QCOMPARE(spalte(*p.table, 0),
             (QStringList{"Burger-Bun", "Cheddar", "Eisbergsalat", "Pommes (TK)", "Rinderhack"}));
    QCOMPARE(p.table->item(2, 2)->text(), QStringLiteral("1.23"));
}

void TestZutatenPage::unveraenderte_eingabe_schreibt_nichts() {
    const QList<QVariantList> vorher = zutaten(db->con);
    ZutatenPage& p = seite();
    for (int c = 0; c < p.table->columnCount(); ++c) {
        // Committed with the cell's own text, typed and as set from code.
        const test::GesehenerDialog box = test::beantworte_dialog(
            [&] { tippe(*p.table, SALAT, c, p.table->item(SALAT, c)->text()); });
        QVERIFY(!box.erschienen);
        p.table->item(SALAT, c)->setText(p.table->item(SALAT, c)->text());
        abarbeiten();
    }
    QCOMPARE(zutaten(db->con), vorher);
}

void TestZutatenPage::zutat_zweimal_hinzufuegen() {
    ZutatenPage& p = seite();
    QTest::mouseClick(knopf(p, QStringLiteral("+ Zutat")), Qt::LeftButton);
    QTest::mouseClick(knopf(p, QStringLiteral("+ Zutat")), Qt::LeftButton);

    QCOMPARE(spalte(*p.table, 0), (QStringList{"Burger-Bun", "Cheddar", "Neue Zutat", "Neue Zutat",
                                               "Pommes (TK)", "Rinderhack", "Salat"}));
    for (int r : {2, 3}) {
        QCOMPARE(p.table->item(r, 1)->text(), QStringLiteral("kg"));
        QCOMPARE(p.table->item(r, 2)->text(), QStringLiteral("0.00"));
        QCOMPARE(p.table->item(r, 3)->text(), QString());
    }
    QVERIFY(p.table->item(2, 0)->data(Qt::UserRole) != p.table->item(3, 0)->data(Qt::UserRole));
    // The ingredient just added is the current one.
    const qint64 neueste = std::max(p.table->item(2, 0)->data(Qt::UserRole).toLongLong(),
                                    p.table->item(3, 0)->data(Qt::UserRole).toLongLong());
    QCOMPARE(p.table->item(p.table->currentRow(), 0)->data(Qt::UserRole).toLongLong(), neueste);
    QVERIFY(!editor_offen(*p.table));

    QList<QVariantList> neue;
    for (const QVariantList& z : zutaten(db->con))
        if (z[1].toString() == QStringLiteral("Neue Zutat"))
            neue << z.mid(1, 4);
    const QVariantList leer{"Neue Zutat", "kg", 0.0, ""};
    QCOMPARE(neue, (QList<QVariantList>{leer, leer}));
}

void TestZutatenPage::cheddar_entfernen() {
    db->con.exec("UPDATE zutat SET preis_pro_einheit = 3.8 WHERE name = 'Salat'"); // as sampled
    MainWindow w(db->con);
    w.show();
    auto* zutaten_seite = qobject_cast<ZutatenPage*>(w.stack->widget(1));
    auto* kalkulation = qobject_cast<KalkulationPage*>(w.stack->widget(0));
    QVERIFY(zutaten_seite && kalkulation);
    QCOMPARE(kalkulation->k_wareneinsatz->v->text(), QStringLiteral("2,37 €"));

    QTest::mouseClick(w.nav_buttons[1], Qt::LeftButton);
    zutaten_seite->table->setCurrentCell(1, 3); // any cell of Cheddar's row
    // Used by a dish: asked first, naming it.
    const test::GesehenerDialog frage = test::beantworte_dialog(
        [&] {
            QTest::mouseClick(knopf(*zutaten_seite, QStringLiteral("Entfernen")), Qt::LeftButton);
        },
        QMessageBox::Yes);
    QCOMPARE(
        frage.text,
        QStringLiteral("Cheddar wird in 1 Gericht verwendet: Cheeseburger. Trotzdem entfernen?"));
    QCOMPARE(spalte(*zutaten_seite->table, 0),
             (QStringList{"Burger-Bun", "Pommes (TK)", "Rinderhack", "Salat"}));
    QVERIFY(zutat(db->con, QStringLiteral("Cheddar")).isEmpty());

    // Its recipe line went with it; the sample dish keeps its other three.
    QTest::mouseClick(w.nav_buttons[0], Qt::LeftButton);
    QCOMPARE(kalkulation->rezeptmodell->rowCount(), 3);
    QCOMPARE(kalkulation->k_wareneinsatz->v->text(), QStringLiteral("2,03 €"));
}

void TestZutatenPage::neue_zutat_wird_entfernt() {
    // Edit Salat, add an ingredient, remove: the new one goes, at once, and Salat stays.
    ZutatenPage& p = seite();
    p.table->item(SALAT, 3)->setText(QStringLiteral("Hof Lenz"));
    p.table->setCurrentCell(SALAT, 3);
    QTest::mouseClick(knopf(p, QStringLiteral("+ Zutat")), Qt::LeftButton);
    const test::GesehenerDialog keine = test::beantworte_dialog(
        [&] { QTest::mouseClick(knopf(p, QStringLiteral("Entfernen")), Qt::LeftButton); });
    QVERIFY(!keine.erschienen);
    QCOMPARE(spalte(*p.table, 0), BEISPIEL);

    // Declining the question keeps a used ingredient.
    p.table->setCurrentCell(SALAT, 0);
    const test::GesehenerDialog frage = test::beantworte_dialog(
        [&] { QTest::mouseClick(knopf(p, QStringLiteral("Entfernen")), Qt::LeftButton); },
        QMessageBox::No);
    QVERIFY(frage.erschienen);
    QCOMPARE(spalte(*p.table, 0), BEISPIEL);
}

void TestZutatenPage::suchen_data() {
    QTest::addColumn<QString>("eingabe");
    QTest::addColumn<QStringList>("sichtbar");
    QTest::addRow("nothing typed") << "" << BEISPIEL;
    QTest::addRow("any part, any case") << "CHED" << QStringList{"Cheddar"};
    QTest::addRow("inside a word") << "hack" << QStringList{"Rinderhack"};
    QTest::addRow("umlaut as typed") << "äpf" << QStringList{"Äpfel"};
    QTest::addRow("nothing matches") << "Trüffel" << QStringList{};
}

void TestZutatenPage::suchen() {
    QFETCH(QString, eingabe);
    QFETCH(QStringList, sichtbar);
    db->con.exec("INSERT INTO zutat (name) VALUES ('Äpfel')");
    ZutatenPage& p = seite();
    p.suche->insert(eingabe); // as typed; Qt Test cannot click non-ASCII keys
    QStringList gezeigt;
    for (int r = 0; r < p.table->rowCount(); ++r)
        if (!p.table->isRowHidden(r))
            gezeigt << p.table->item(r, 0)->text();
    QStringList erwartet = sichtbar;
    if (eingabe.isEmpty())
        erwartet << QStringLiteral("Äpfel");
    QCOMPARE(gezeigt, erwartet);
    // A reload keeps the filter.
    p.reload();
    int sichtbare = 0;
    for (int r = 0; r < p.table->rowCount(); ++r)
        sichtbare += p.table->isRowHidden(r) ? 0 : 1;
    QCOMPARE(sichtbare, erwartet.size());
}

void TestZutatenPage::als_csv_gespeichert() {
    // What a German spreadsheet opens directly: BOM, semicolons, decimal comma, and a
    // field with a semicolon or a quote quoted.
    db->con.exec("INSERT INTO zutat (name, einheit, preis_pro_einheit, lieferant) VALUES "
                 "('Zahnstocher \"spitz\"', 'Stück', 0.0035, 'Müller; Söhne')");
    ZutatenPage& p = seite();
    const QString pfad = QDir::temp().filePath(QStringLiteral("zutaten.csv"));
    QVERIFY(p.exportiere_csv(pfad));
    QFile datei(pfad);
    QVERIFY(datei.open(QIODevice::ReadOnly));
    const QByteArray inhalt = datei.readAll();
    QVERIFY(inhalt.startsWith("\xEF\xBB\xBF"));
    const QStringList zeilen = QString::fromUtf8(inhalt.mid(3)).split(QStringLiteral("\r\n"));
    QCOMPARE(zeilen.value(0), QStringLiteral("Zutat;Einheit;Preis / Einheit (netto);Lieferant"));
    QVERIFY(zeilen.contains(QStringLiteral("Salat;kg;1,23456;Großmarkt")));
    QVERIFY(zeilen.contains(QStringLiteral("Burger-Bun;Stück;0,35;Bäckerei Wolf")));
    QVERIFY(zeilen.contains(
        QStringLiteral("\"Zahnstocher \"\"spitz\"\"\";Stück;0,0035;\"Müller; Söhne\"")));
    QCOMPARE(zeilen.last(), QString()); // every line ends with CR LF

    // A folder that does not exist: said, nothing written.
    const test::GesehenerDialog box = test::beantworte_dialog(
        [&] { QVERIFY(!p.exportiere_csv(QStringLiteral("/gibt/es/nicht/zutaten.csv"))); });
    QVERIFY(box.erschienen);
    QCOMPARE(box.titel, QStringLiteral("Export"));
}

void TestZutatenPage::entfernen_ohne_aktuelle_zelle() {
    ZutatenPage& p = seite();
    p.table->setCurrentCell(-1, -1);
    QCOMPARE(p.table->currentRow(), -1);
    QTest::mouseClick(knopf(p, QStringLiteral("Entfernen")), Qt::LeftButton);
    QCOMPARE(spalte(*p.table, 0), BEISPIEL);
    QCOMPARE(zutaten(db->con).size(), 5);
}

void TestZutatenPage::ordnung_nach_bytes() {
    db = std::make_unique<test::TestDatenbank>(false);
    db->con.exec("INSERT INTO zutat (name) VALUES ('Äpfel'), ('apfel'), ('Zwiebel')");
    ZutatenPage& p = seite();
    QCOMPARE(spalte(*p.table, 0), (QStringList{"Zwiebel", "apfel", "Äpfel"}));
}

void TestZutatenPage::zeigen_liest_neu() {
    MainWindow w(db->con);
    w.show();
    auto* p = qobject_cast<ZutatenPage*>(w.stack->widget(1));
    QVERIFY(p);
    // Changed elsewhere, as an invoice would.
    db->con.exec("UPDATE zutat SET preis_pro_einheit = 4.5 WHERE name = 'Salat'");
    QTest::mouseClick(w.nav_buttons[1], Qt::LeftButton);
    QCOMPARE(p->table->item(SALAT, 2)->text(), QStringLiteral("4.50"));
    QCOMPARE(zutat(db->con, QStringLiteral("Salat"))[5].toString(), QString::fromLatin1(ALT));
}

void TestZutatenPage::fehlschlagende_anweisung_data() {
    QTest::addColumn<int>("aktion");
    QTest::addRow("price edit") << 0;
    QTest::addRow("name edit") << 1;
    QTest::addRow("add") << 2;
    QTest::addRow("remove") << 3;
}

void TestZutatenPage::fehlschlagende_anweisung() {
    QFETCH(int, aktion);
    ZutatenPage& p = seite();
    const QList<QStringList> tabelle = zellen(*p.table);
    const QList<QVariantList> gespeichert = zutaten(db->con);
    db->con.exec("PRAGMA query_only = ON");

    const test::GesehenerDialog box = test::beantworte_dialog([&] {
        switch (aktion) {
        case 0:
            tippe(*p.table, SALAT, 2, QStringLiteral("4,2"));
            break;
        case 1:
            p.table->item(SALAT, 0)->setText(QStringLiteral("Eisbergsalat"));
            abarbeiten();
            break;
        case 2:
            QTest::mouseClick(knopf(p, QStringLiteral("+ Zutat")), Qt::LeftButton);
            break;
        case 3:
            p.table->setCurrentCell(2, 0); // Pommes, in no dish: removed without a question
            QTest::mouseClick(knopf(p, QStringLiteral("Entfernen")), Qt::LeftButton);
            break;
        }
    });
    QVERIFY(box.erschienen);
    QCOMPARE(box.icon, QMessageBox::Critical);
    QVERIFY2(box.text.contains(QStringLiteral("readonly")), qPrintable(box.text));
    // Re-read: the table shows what is stored, which is unchanged.
    QCOMPARE(zellen(*p.table), tabelle);
    QCOMPARE(zutaten(db->con), gespeichert);
    QVERIFY(!p._loading);

    // Still usable once the database takes writes again.
    db->con.exec("PRAGMA query_only = OFF");
    tippe(*p.table, SALAT, 2, QStringLiteral("4,2"));
    QCOMPARE(zutat(db->con, QStringLiteral("Salat"))[3].toDouble(), 4.2);
}

void TestZutatenPage::fehlschlagendes_lesen() {
    ZutatenPage& p = seite();
    db->con.exec("ALTER TABLE zutat RENAME TO zutat_weg");
    const test::GesehenerDialog box = test::beantworte_dialog([&] { p.reload(); });
    QVERIFY(box.erschienen);
    QCOMPARE(box.icon, QMessageBox::Critical);
    QVERIFY2(box.text.contains(QStringLiteral("no such table")), qPrintable(box.text));
    QCOMPARE(spalte(*p.table, 0), BEISPIEL); // what was shown stays
    QVERIFY(!p._loading);

    db->con.exec("ALTER TABLE zutat_weg RENAME TO zutat");
    p.table->item(SALAT, 2)->setText(QStringLiteral("4"));
    QCOMPARE(zutat(db->con, QStringLiteral("Salat"))[3].toDouble(), 4.0);
}

QTEST_MAIN(TestZutatenPage)
#include "test_zutaten_page.moc"
