#include "calc.h"
#include "eingabe.h"
#include "gerichte_store.h"
#include "pages/kalkulation_page.h"
#include "test_support.h"
#include "theme.h"
#include "zahlen.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <SQLiteCpp/Statement.h>
#include <memory>

using namespace zelvo;

namespace {

// What one recipe row shows: chooser text, box values, cost cell.
QString zeile_text(Zeilentabelle* t, int r) {
    auto* auswahl = qobject_cast<QComboBox*>(t->cellWidget(r, 0));
    auto* menge = qobject_cast<QDoubleSpinBox*>(t->cellWidget(r, 1));
    auto* preis = qobject_cast<QDoubleSpinBox*>(t->cellWidget(r, 2));
    return QStringLiteral("%1 | %2 | %3 | %4")
        .arg(auswahl->currentText(), QString::number(menge->value()),
             QString::number(preis->value()), t->item(r, 3)->text());
}

QStringList zeilen(Zeilentabelle* t) {
    QStringList alle;
    for (int r = 0; r < t->rowCount(); ++r)
        alle << zeile_text(t, r);
    return alle;
}

QStringList listeneintraege(QListWidget* l) {
    QStringList texte;
    for (int i = 0; i < l->count(); ++i)
        texte << l->item(i)->text();
    return texte;
}

// Types into a spin box as the user would after selecting its number; ',' stands for the
// decimal separator of the toolkit's default locale.
QString mit_dezimalzeichen(QString tasten) {
    return tasten.replace(QLatin1Char(','), QLocale().decimalPoint());
}

void alles_auswaehlen(QDoubleSpinBox* box) {
    box->selectAll();
}

void loesche_aufgeschobene() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestKalkulationPage : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void euro_data();
    void euro();
    void kpi_karte();
    void aufbau();
    void hintergruende_kommen_aus_dem_stylesheet();

    void beispielgericht();
    void kennzahlen_data();
    void kennzahlen();
    void kostenzelle_aus_den_boxen_karten_aus_der_datenbank();
    void reihenfolge_nach_bytes();

    void tippen_schreibt_jede_aenderung_data();
    void tippen_schreibt_jede_aenderung();
    void dezimalzeichen_in_jeder_sprache_data();
    void dezimalzeichen_in_jeder_sprache();
    void zu_grosse_zahl_wird_sichtbar_abgelehnt();
    void rad_aendert_nur_mit_fokus();
    void zielpreis_und_pdf();
    void gericht_duplizieren_und_entfernen();
    void gerichtsuche_data();
    void gerichtsuche();
    void neues_gericht_trotz_suche_sichtbar();
    void zutatenwahl_findet_jeden_namensteil();
    void zutatenwahl_suche_ohne_wahl_aendert_nichts_data();
    void zutatenwahl_suche_ohne_wahl_aendert_nichts();
    void langer_name_gekuerzt_mit_tooltip();
    void preis_erreicht_andere_zeilen_derselben_zutat();
    void name_data();
    void name();
    void neues_gericht_zwischen_zwei_gerichten();
    void neu_laden_zeigt_das_erste_gericht();
    void ohne_gericht();

    void zutat_tauschen_verschiebt_die_zeile();
    void zeile_loeschen_sofort();
    void lange_rezeptur_jede_zeile_data();
    void lange_rezeptur_jede_zeile();
    void neue_zeile();
    void keine_zutaten();

    void fehlschlag_data();
    void fehlschlag();
    void gesperrte_datenbank_beim_waehlen();

private:
    void starte_seite();
    QString db_text(const char* sql) const;
    double db_wert(const char* sql) const;
    QStringList db_inhalt() const;
    QPushButton* knopf(const QString& text) const;
    QDoubleSpinBox* box(int r, int c) const {
        return qobject_cast<QDoubleSpinBox*>(page->rezept->cellWidget(r, c));
    }
    QComboBox* auswahl(int r) const {
        return qobject_cast<QComboBox*>(page->rezept->cellWidget(r, 0));
    }

    std::unique_ptr<test::TestDatenbank> db;
    std::unique_ptr<KalkulationPage> page;
};

void TestKalkulationPage::init() {
    db = std::make_unique<test::TestDatenbank>();
    starte_seite();
}

void TestKalkulationPage::starte_seite() {
    page.reset();
    loesche_aufgeschobene();
    page = std::make_unique<KalkulationPage>(db->con);
    page->resize(1000, 700);
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
}

void TestKalkulationPage::cleanup() {
    page.reset();
    loesche_aufgeschobene();
    db.reset();
}

// Read through a connection of its own: only what was committed is visible there.
QString TestKalkulationPage::db_text(const char* sql) const {
    SQLite::Database leser(db->pfad().toStdString(), SQLite::OPEN_READONLY);
    return QString::fromStdString(leser.execAndGet(sql).getString());
}

double TestKalkulationPage::db_wert(const char* sql) const {
    SQLite::Database leser(db->pfad().toStdString(), SQLite::OPEN_READONLY);
    return leser.execAndGet(sql).getDouble();
}

QStringList TestKalkulationPage::db_inhalt() const {
    SQLite::Database leser(db->pfad().toStdString(), SQLite::OPEN_READONLY);
    QStringList zeilen;
    for (const char* sql : {"SELECT * FROM zutat ORDER BY id", "SELECT * FROM gericht ORDER BY id",
                            "SELECT * FROM rezeptzeile ORDER BY id"}) {
        SQLite::Statement abfrage(leser, sql);
        while (abfrage.executeStep()) {
            QStringList felder;
            for (int i = 0; i < abfrage.getColumnCount(); ++i)
                felder << QString::fromStdString(abfrage.getColumn(i).getString());
            zeilen << felder.join(QLatin1Char('|'));
        }
    }
    return zeilen;
}

QPushButton* TestKalkulationPage::knopf(const QString& text) const {
    for (QPushButton* b : page->findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

void TestKalkulationPage::euro_data() {
    QTest::addColumn<double>("betrag");
    QTest::addColumn<QString>("text");

    QTest::addRow("zero") << 0.0 << "0,00 €";
    QTest::addRow("margin of the sample dish") << 8.1312 << "8,13 €";
    QTest::addRow("thousands") << 1234.5 << "1.234,50 €";
    QTest::addRow("negative thousands") << -1234.5 << "-1.234,50 €";
    QTest::addRow("millions") << 1234567.891 << "1.234.567,89 €";
    QTest::addRow("exactly a million") << 1000000.0 << "1.000.000,00 €";
    QTest::addRow("six digits, one group") << 123456.0 << "123.456,00 €";
    QTest::addRow("three digits, no group") << -999.5 << "-999,50 €";
    QTest::addRow("rounding carries into a new group") << 999.995 << "1.000,00 €";
    QTest::addRow("exact half goes down to even") << 0.125 << "0,12 €";
    QTest::addRow("exact half goes up to even") << 0.375 << "0,38 €";
    QTest::addRow("just below a half") << 0.03 * 11.5 << "0,34 €";
    QTest::addRow("negative rounding to zero keeps its sign") << -0.004 << "-0,00 €";
}

void TestKalkulationPage::euro() {
    QFETCH(double, betrag);
    QFETCH(QString, text);
    for (const QLocale& l : {QLocale(QLocale::German, QLocale::Germany),
                             QLocale(QLocale::English, QLocale::UnitedStates), QLocale::c()}) {
        QLocale::setDefault(l);
        QCOMPARE(zelvo::euro(betrag), text);
    }
    QLocale::setDefault(QLocale::system());
}

void TestKalkulationPage::kpi_karte() {
    KpiCard karte(QStringLiteral("Foodcost"));
    QCOMPARE(karte.objectName(), QStringLiteral("kpi"));
    QCOMPARE(karte.t->text(), QStringLiteral("Foodcost"));
    QCOMPARE(karte.t->objectName(), QStringLiteral("kpiTitle"));
    QCOMPARE(karte.v->objectName(), QStringLiteral("kpiValue"));
    QCOMPARE(karte.v->text(), QStringLiteral("–"));
    QVERIFY(karte.v->styleSheet().isEmpty());

    karte.set(QStringLiteral("1,00 €"), QStringLiteral("#B4432E"));
    QCOMPARE(karte.v->text(), QStringLiteral("1,00 €"));
    QCOMPARE(karte.v->styleSheet(), QStringLiteral("color:#B4432E;"));
    // Without a colour, and with an empty one, the colour given before stays.
    karte.set(QStringLiteral("2,00 €"));
    karte.set(QStringLiteral("3,00 €"), QString());
    QCOMPARE(karte.v->text(), QStringLiteral("3,00 €"));
    QCOMPARE(karte.v->styleSheet(), QStringLiteral("color:#B4432E;"));
}

void TestKalkulationPage::aufbau() {
    auto* listcol = page->findChild<QWidget*>(QStringLiteral("listcol"));
    QVERIFY(listcol);
    QCOMPARE(listcol->metaObject(), &QWidget::staticMetaObject);
    QCOMPARE(listcol->minimumWidth(), 240);
    QCOMPARE(listcol->maximumWidth(), 240);
    QCOMPARE(listcol->layout()->contentsMargins(), QMargins(20, 24, 20, 20));
    QCOMPARE(page->findChild<QLabel*>(QStringLiteral("h2"))->text(), QStringLiteral("Gerichte"));
    QCOMPARE(knopf(QStringLiteral("+ Gericht"))->objectName(), QStringLiteral("primary"));
    QCOMPARE(knopf(QStringLiteral("+ Zutat"))->objectName(), QStringLiteral("primary"));
    QCOMPARE(page->layout()->contentsMargins(), QMargins(0, 0, 0, 0));
    QWidget* detail = page->titel->parentWidget();
    QCOMPARE(detail->layout()->contentsMargins(), QMargins(32, 28, 32, 28));
    QCOMPARE(detail->layout()->spacing(), 16);

    QCOMPARE(page->titel->objectName(), QStringLiteral("h1edit"));
    QCOMPARE(page->titel->placeholderText(), QStringLiteral("Name des Gerichts"));
    QCOMPARE(page->vk->minimum(), 0.0);
    QCOMPARE(page->vk->maximum(), 1000000.0);
    QCOMPARE(page->vk->decimals(), 2);
    QCOMPARE(page->vk->suffix(), QStringLiteral(" €"));
    QCOMPARE(page->vk->buttonSymbols(), QAbstractSpinBox::UpDownArrows);
    QCOMPARE(page->mwst->count(), 2);
    QCOMPARE(page->mwst->itemText(0), QStringLiteral("19 %"));
    QCOMPARE(page->mwst->itemText(1), QStringLiteral("7 %"));

    QTableWidget* t = page->rezept;
    QStringList koepfe;
    for (int c = 0; c < t->columnCount(); ++c)
        koepfe << t->horizontalHeaderItem(c)->text();
    QCOMPARE(koepfe, (QStringList{"Zutat", "Menge", "€ / Einheit", "Kosten", ""}));
    QVERIFY(t->verticalHeader()->isHidden());
    QCOMPARE(t->rowHeight(0), 40);
    QCOMPARE(t->horizontalHeader()->sectionResizeMode(0), QHeaderView::Stretch);
    QCOMPARE(t->columnWidth(1), 100);
    QCOMPARE(t->columnWidth(2), 110);
    QCOMPARE(t->columnWidth(3), 110);
    QCOMPARE(t->columnWidth(4), 40);

    QDoubleSpinBox* menge = box(0, 1);
    QCOMPARE(menge->maximum(), 1000000.0);
    QCOMPARE(menge->decimals(), 3);
    QVERIFY(menge->suffix().isEmpty());
    QCOMPARE(menge->buttonSymbols(), QAbstractSpinBox::NoButtons);
    QDoubleSpinBox* preis = box(0, 2);
    QCOMPARE(preis->maximum(), 1000000.0);
    QCOMPARE(preis->decimals(), 2);
    QCOMPARE(preis->suffix(), QStringLiteral(" €"));
    QCOMPARE(preis->buttonSymbols(), QAbstractSpinBox::NoButtons);
    QTableWidgetItem* kosten = t->item(0, 3);
    QVERIFY(!(kosten->flags() & Qt::ItemIsEditable));
    QVERIFY(kosten->flags() & Qt::ItemIsSelectable);
    QCOMPARE(kosten->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
    auto* weg = qobject_cast<QPushButton*>(t->cellWidget(0, 4));
    QCOMPARE(weg->text(), QStringLiteral("✕"));
    QCOMPARE(weg->objectName(), QStringLiteral("rowdel"));
    QCOMPARE(weg->toolTip(), QStringLiteral("Zutat aus dem Gericht entfernen"));

    QStringList karten;
    for (KpiCard* k : {page->k_wareneinsatz, page->k_foodcost, page->k_db})
        karten << k->t->text();
    QCOMPARE(karten, (QStringList{"Wareneinsatz", "Foodcost", "Deckungsbeitrag"}));
    QVERIFY(page->k_wareneinsatz->x() < page->k_foodcost->x());
    QVERIFY(page->k_foodcost->x() < page->k_db->x());
}

void TestKalkulationPage::hintergruende_kommen_aus_dem_stylesheet() {
    // The list column and the cards only show their colours if they paint the
    // background the sheet gives them; the page around them paints none of its own.
    qApp->setStyleSheet(STYLE());
    QApplication::processEvents();
    const QImage bild = page->grab().toImage();
    qApp->setStyleSheet(QString());

    auto* listcol = page->findChild<QWidget*>(QStringLiteral("listcol"));
    const QPoint in_liste = listcol->mapTo(page.get(), QPoint(listcol->width() / 2, 8));
    QCOMPARE(bild.pixelColor(in_liste), QColor(0xF2, 0xF1, 0xEC));
    KpiCard* karte = page->k_foodcost;
    const QPoint in_karte = karte->mapTo(page.get(), QPoint(6, karte->height() / 2));
    QCOMPARE(bild.pixelColor(in_karte), QColor(Qt::white));
}

void TestKalkulationPage::beispielgericht() {
    QCOMPARE(listeneintraege(page->liste), QStringList{"Cheeseburger"});
    QCOMPARE(page->liste->currentRow(), 0);
    QCOMPARE(page->gericht_id, std::optional<qint64>(1));
    QCOMPARE(page->titel->text(), QStringLiteral("Cheeseburger"));
    QCOMPARE(page->vk->value(), 12.5);
    QCOMPARE(page->mwst->currentIndex(), 0);
    QCOMPARE(zeilen(page->rezept), (QStringList{
                                       "Burger-Bun (Stück) | 1 | 0.35 | 0,35 €",
                                       "Cheddar (kg) | 0.03 | 11.5 | 0,34 €",
                                       "Rinderhack (kg) | 0.18 | 8.9 | 1,60 €",
                                       "Salat (kg) | 0.02 | 3.8 | 0,08 €",
                                   }));
    QCOMPARE(page->k_wareneinsatz->v->text(), QStringLiteral("2,37 €"));
    QVERIFY(page->k_wareneinsatz->v->styleSheet().isEmpty());
    QCOMPARE(page->k_foodcost->v->text(), QStringLiteral("22.6 %"));
    QCOMPARE(page->k_foodcost->v->styleSheet(), QStringLiteral("color:#2F6B4F;"));
    QCOMPARE(page->k_db->v->text(), QStringLiteral("8,13 €"));
    QCOMPARE(page->k_db->v->styleSheet(), QStringLiteral("color:%1;").arg(ACCENT));
    QVERIFY(!page->_loading);

    page->mwst->setCurrentIndex(1);
    QCOMPARE(db_wert("SELECT mwst_satz FROM gericht WHERE id = 1"), 7.0);
    QCOMPARE(page->k_wareneinsatz->v->text(), QStringLiteral("2,37 €"));
    QCOMPARE(page->k_foodcost->v->text(), QStringLiteral("20.3 %"));
    QCOMPARE(page->k_db->v->text(), QStringLiteral("9,31 €"));
}

void TestKalkulationPage::kennzahlen_data() {
    QTest::addColumn<double>("verkaufspreis");
    QTest::addColumn<int>("satz");
    QTest::addColumn<QList<double>>("kosten");
    QTest::addColumn<double>("angezeigt");
    QTest::addColumn<QStringList>("karten");
    QTest::addColumn<QStringList>("farben");

    const QString accent = QString::fromLatin1(ACCENT);
    QTest::addRow("no lines, no price")
        << 0.0 << 19 << QList<double>{} << 0.0 << QStringList{"0,00 €", "0.0 %", "0,00 €"}
        << QStringList{AMPEL[Ampel::Grau], accent};
    QTest::addRow("no lines, priced")
        << 12.5 << 19 << QList<double>{} << 12.5 << QStringList{"0,00 €", "0.0 %", "10,50 €"}
        << QStringList{AMPEL[Ampel::Gruen], accent};
    QTest::addRow("loss") << 1.19 << 19 << QList<double>{1.5, 0.5} << 1.19
                          << QStringList{"2,00 €", "200.0 %", "-1,00 €"}
                          << QStringList{AMPEL[Ampel::Rot], AMPEL[Ampel::Rot]};
    QTest::addRow("exactly 35 percent is yellow")
        << 11.9 << 19 << QList<double>{3.5} << 11.9 << QStringList{"3,50 €", "35.0 %", "6,50 €"}
        << QStringList{AMPEL[Ampel::Gelb], accent};
    QTest::addRow("a stored rate other than 19 counts as 7")
        << 10.7 << 16 << QList<double>{3.0} << 10.7 << QStringList{"3,00 €", "30.0 %", "7,00 €"}
        << QStringList{AMPEL[Ampel::Gruen], accent};
    QTest::addRow("price above the box's range is computed as shown")
        << 2000000.0 << 19 << QList<double>{} << 1000000.0
        << QStringList{"0,00 €", "0.0 %", "840.336,13 €"} << QStringList{AMPEL[Ampel::Gruen], accent};
    QTest::addRow("negative price is computed as shown")
        << -5.0 << 19 << QList<double>{1.0} << 0.0 << QStringList{"1,00 €", "0.0 %", "-1,00 €"}
        << QStringList{AMPEL[Ampel::Grau], AMPEL[Ampel::Rot]};
}

void TestKalkulationPage::kennzahlen() {
    QFETCH(double, verkaufspreis);
    QFETCH(int, satz);
    QFETCH(QList<double>, kosten);
    QFETCH(double, angezeigt);
    QFETCH(QStringList, karten);
    QFETCH(QStringList, farben);

    page.reset();
    db = std::make_unique<test::TestDatenbank>(false);
    db->con.exec("INSERT INTO zutat (name, preis_pro_einheit) VALUES ('Mehl', 1.0)");
    SQLite::Statement gericht(
        db->con, "INSERT INTO gericht (name, verkaufspreis, mwst_satz) VALUES (?, ?, ?)");
    gericht.bind(1, "Brot");
    gericht.bind(2, verkaufspreis);
    gericht.bind(3, satz);
    gericht.exec();
    for (double menge : kosten) {
        SQLite::Statement zeile(
            db->con, "INSERT INTO rezeptzeile (gericht_id, zutat_id, menge) VALUES (1, 1, ?)");
        zeile.bind(1, menge);
        zeile.exec();
    }
    starte_seite();

    QCOMPARE(page->vk->value(), angezeigt);
    QCOMPARE(page->mwst->currentIndex(), satz == 19 ? 0 : 1);
    const QStringList gezeigt{page->k_wareneinsatz->v->text(), page->k_foodcost->v->text(),
                              page->k_db->v->text()};
    QCOMPARE(gezeigt, karten);
    QVERIFY(page->k_wareneinsatz->v->styleSheet().isEmpty());
    QCOMPARE(page->k_foodcost->v->styleSheet(), QStringLiteral("color:%1;").arg(farben[0]));
    QCOMPARE(page->k_db->v->styleSheet(), QStringLiteral("color:%1;").arg(farben[1]));
    // Showing a dish writes nothing.
    QCOMPARE(db_wert("SELECT verkaufspreis FROM gericht"), verkaufspreis);
    QCOMPARE(db_wert("SELECT mwst_satz FROM gericht"), double(satz));
}

void TestKalkulationPage::lange_rezeptur_jede_zeile_data() {
    QTest::addColumn<int>("zeile");
    QTest::addColumn<int>("andere");
    QTest::addColumn<bool>("ans_ende");
    QTest::addRow("first row, in view") << 0 << 59 << false;
    QTest::addRow("last row, never seen") << 59 << 0 << false;
    QTest::addRow("middle row, never seen") << 30 << 59 << false;
    QTest::addRow("last row, scrolled to") << 59 << 0 << true;
}

void TestKalkulationPage::lange_rezeptur_jede_zeile() {
    // Rows below the view show and write their line like the rows on screen.
    QFETCH(int, zeile);
    QFETCH(int, andere);
    QFETCH(bool, ans_ende);
    db->con.exec("INSERT INTO gericht (name) VALUES ('Aal')");
    db->con.exec("INSERT INTO zutat (name, preis_pro_einheit) VALUES ('Aal', 2)");
    for (int i = 0; i < 60; ++i)
        db->con.exec(QStringLiteral("INSERT INTO rezeptzeile (gericht_id, zutat_id, menge) "
                                    "VALUES (2, 6, %1)")
                         .arg(i + 1)
                         .toStdString());
    starte_seite();
    QCOMPARE(page->titel->text(), QStringLiteral("Aal"));
    QCOMPARE(page->rezept->rowCount(), 60);
    if (ans_ende) {
        page->rezept->scrollToBottom();
        QApplication::processEvents();
        QVERIFY(page->rezept->QTableWidget::cellWidget(59, 1));
    }
    QVERIFY(auswahl(zeile));
    QVERIFY(auswahl(zeile)->currentText().startsWith(QStringLiteral("Aal")));
    const double menge = box(zeile, 1)->value();
    QCOMPARE(page->rezept->item(zeile, 3)->text(), zelvo::euro(menge * 2));
    QCOMPARE(box(zeile, 2)->value(), 2.0);

    box(zeile, 1)->setValue(500);
    QCOMPARE(db_wert("SELECT COUNT(*) FROM rezeptzeile WHERE menge = 500"), 1.0);
    QCOMPARE(page->rezept->item(zeile, 3)->text(), zelvo::euro(1000));
    box(zeile, 2)->setValue(3);
    QCOMPARE(db_wert("SELECT preis_pro_einheit FROM zutat WHERE id = 6"), 3.0);
    // A row of the same ingredient elsewhere shows the new price, seen or not.
    QCOMPARE(box(andere, 2)->value(), 3.0);
    QCOMPARE(page->rezept->item(andere, 3)->text(), zelvo::euro(box(andere, 1)->value() * 3));
}

void TestKalkulationPage::kostenzelle_aus_den_boxen_karten_aus_der_datenbank() {
    db->con.exec("INSERT INTO gericht (name) VALUES ('Aal')");
    db->con.exec("INSERT INTO zutat (name, preis_pro_einheit) VALUES ('Aal', 1.23456)");
    db->con.exec("INSERT INTO rezeptzeile (gericht_id, zutat_id, menge) VALUES (2, 6, 10)");
    starte_seite();
    QCOMPARE(page->titel->text(), QStringLiteral("Aal"));
    QCOMPARE(box(0, 2)->value(), 1.23);
    QCOMPARE(page->rezept->item(0, 3)->text(), QStringLiteral("12,35 €"));
    QCOMPARE(page->k_wareneinsatz->v->text(), QStringLiteral("12,35 €"));

    box(0, 1)->setValue(20);
    QCOMPARE(db_wert("SELECT menge FROM rezeptzeile WHERE id = 5"), 20.0);
    QCOMPARE(page->rezept->item(0, 3)->text(), QStringLiteral("24,60 €"));
    QCOMPARE(page->k_wareneinsatz->v->text(), QStringLiteral("24,69 €"));
    // The price itself was not written back rounded.
    QCOMPARE(db_wert("SELECT preis_pro_einheit FROM zutat WHERE id = 6"), 1.23456);

    page->load_detail();
    QCOMPARE(page->rezept->item(0, 3)->text(), QStringLiteral("24,69 €"));
}

void TestKalkulationPage::reihenfolge_nach_bytes() {
    db->con.exec("INSERT INTO gericht (name) VALUES ('Äpfelmus'), ('apfelstrudel'), "
                 "('Zwiebelkuchen')");
    db->con.exec("INSERT INTO zutat (name, einheit) VALUES ('Äpfel', 'kg'), ('apfel', 'kg'), "
                 "('Zwiebel', 'Stück')");
    db->con.exec("INSERT INTO rezeptzeile (gericht_id, zutat_id, menge) VALUES "
                 "(1, 6, 1), (1, 7, 1), (1, 8, 1)");
    starte_seite();

    QCOMPARE(listeneintraege(page->liste),
             (QStringList{"Cheeseburger", "Zwiebelkuchen", "apfelstrudel", "Äpfelmus"}));
    QStringList angebot;
    for (int i = 0; i < auswahl(0)->count(); ++i)
        angebot << auswahl(0)->itemText(i);
    QCOMPARE(angebot, (QStringList{"Burger-Bun (Stück)", "Cheddar (kg)", "Pommes (TK) (kg)",
                                   "Rinderhack (kg)", "Salat (kg)", "Zwiebel (Stück)", "apfel (kg)",
                                   "Äpfel (kg)"}));
    QStringList zutaten;
    for (int r = 0; r < page->rezept->rowCount(); ++r)
        zutaten << auswahl(r)->currentText();
    QCOMPARE(zutaten, (QStringList{"Burger-Bun (Stück)", "Cheddar (kg)", "Rinderhack (kg)",
                                   "Salat (kg)", "Zwiebel (Stück)", "apfel (kg)", "Äpfel (kg)"}));
}

void TestKalkulationPage::tippen_schreibt_jede_aenderung_data() {
    QTest::addColumn<int>("spalte"); // -1: the selling price box, else a column of row 0
    QTest::addColumn<QString>("abfrage");
    QTest::addColumn<QString>("stempel");
    QTest::addColumn<QList<double>>("werte");
    QTest::addColumn<QString>("kosten");
    QTest::addColumn<QStringList>("karten");

    // Keys "9", decimal separator, "5": the separator alone changes no value.
    QTest::addRow("selling price")
        << -1 << "SELECT verkaufspreis FROM gericht WHERE id = 1"
        << "SELECT aktualisiert_am FROM gericht WHERE id = 1" << QList<double>{9, 9, 9.5}
        << "0,35 €" << QStringList{"2,37 €", "29.7 %", "5,61 €"};
    QTest::addRow("quantity") << 1 << "SELECT menge FROM rezeptzeile WHERE id = 2"
                              << "" << QList<double>{9, 9, 9.5} << "3,32 €"
                              << QStringList{"5,34 €", "50.8 %", "5,16 €"};
    QTest::addRow("price") << 2 << "SELECT preis_pro_einheit FROM zutat WHERE id = 2"
                           << "SELECT aktualisiert_am FROM zutat WHERE id = 2"
                           << QList<double>{9, 9, 9.5} << "9,50 €"
                           << QStringList{"11,52 €", "109.7 %", "-1,02 €"};
}

void TestKalkulationPage::tippen_schreibt_jede_aenderung() {
    QFETCH(int, spalte);
    QFETCH(QString, abfrage);
    QFETCH(QString, stempel);
    QFETCH(QList<double>, werte);
    QFETCH(QString, kosten);
    QFETCH(QStringList, karten);

    db->con.exec("UPDATE gericht SET aktualisiert_am = '2000-01-01 00:00:00'");
    db->con.exec("UPDATE zutat SET aktualisiert_am = '2000-01-01 00:00:00'");
    QDoubleSpinBox* ziel = spalte < 0 ? page->vk : box(0, spalte);
    alles_auswaehlen(ziel);
    const QString tasten = mit_dezimalzeichen(QStringLiteral("9,5"));
    for (int i = 0; i < tasten.size(); ++i) {
        const int vorher = db->con.getTotalChanges();
        QTest::keyClicks(ziel, tasten.mid(i, 1));
        QCOMPARE(db_wert(abfrage.toUtf8().constData()), werte[i]);
        // A key that leaves the value as it was writes nothing; a new price writes its
        // history entry beside it.
        const bool geaendert = i == 0 || werte[i] != werte[i - 1];
        QCOMPARE(db->con.getTotalChanges() - vorher, geaendert ? (spalte == 2 ? 2 : 1) : 0);
    }
    if (!stempel.isEmpty())
        QVERIFY(db_text(stempel.toUtf8().constData()) != QStringLiteral("2000-01-01 00:00:00"));
    QCOMPARE(page->rezept->item(0, 3)->text(), kosten);
    const QStringList gezeigt{page->k_wareneinsatz->v->text(), page->k_foodcost->v->text(),
                              page->k_db->v->text()};
    QCOMPARE(gezeigt, karten);
}

void TestKalkulationPage::dezimalzeichen_in_jeder_sprache_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("tasten");
    QTest::addColumn<bool>("einfuegen"); // pasted instead of typed
    QTest::addColumn<QString>("danach"); // what the price box shows once left
    const QLocale deutsch(QLocale::German, QLocale::Germany);
    const QLocale englisch(QLocale::English, QLocale::UnitedStates);
    const QLocale c(QLocale::C);
    QTest::addRow("German, a point typed") << deutsch << "12.5" << false << "12,50 €";
    QTest::addRow("German, a comma typed") << deutsch << "12,5" << false << "12,50 €";
    QTest::addRow("English, a comma typed") << englisch << "12,5" << false << "12.50 €";
    QTest::addRow("C locale, a comma typed") << c << "12,5" << false << "12.50 €";
    QTest::addRow("C locale, a comma pasted") << c << "12,5" << true << "12.50 €";
    QTest::addRow("German, a point pasted") << deutsch << "12.5" << true << "12,50 €";
}

void TestKalkulationPage::dezimalzeichen_in_jeder_sprache() {
    // Either mark is the decimal point, never a group separator: "12.5" in German once
    // stored 125, "14,90" in the C locale 1490.
    QFETCH(QLocale, locale);
    QFETCH(QString, tasten);
    QFETCH(bool, einfuegen);
    QFETCH(QString, danach);
    const QLocale vorher;
    QLocale::setDefault(locale);
    starte_seite();
    for (QDoubleSpinBox* ziel : {page->vk, box(0, 1), box(0, 2)}) {
        alles_auswaehlen(ziel);
        // The keys go where real keystrokes go: the box's line edit.
        auto* zeile = ziel->findChild<QLineEdit*>();
        if (einfuegen) {
            zeile->selectAll();
            zeile->insert(tasten);
        } else {
            QTest::keyClicks(zeile, tasten);
        }
        QCOMPARE(ziel->value(), 12.5);
    }
    QCOMPARE(db_wert("SELECT verkaufspreis FROM gericht WHERE id = 1"), 12.5);
    QCOMPARE(db_wert("SELECT preis_pro_einheit FROM zutat WHERE name = 'Burger-Bun'"), 12.5);
    QCOMPARE(db_wert("SELECT menge FROM rezeptzeile r JOIN zutat z ON z.id = r.zutat_id "
                     "WHERE z.name = 'Burger-Bun'"),
             12.5);
    page->vk->clearFocus();
    QTest::keyClick(page->vk->findChild<QLineEdit*>(), Qt::Key_Return);
    QCOMPARE(page->vk->text(), danach);
    QLocale::setDefault(vorher);
}

void TestKalkulationPage::zu_grosse_zahl_wird_sichtbar_abgelehnt() {
    // 123456 once became 1234 without a word; now the box takes it, and only a number
    // beyond a million is refused, with a note.
    alles_auswaehlen(page->vk);
    QTest::keyClicks(page->vk->findChild<QLineEdit*>(), QStringLiteral("123456"));
    QCOMPARE(page->vk->value(), 123456.0);
    QCOMPARE(db_wert("SELECT verkaufspreis FROM gericht WHERE id = 1"), 123456.0);
    QTest::keyClicks(page->vk->findChild<QLineEdit*>(), QStringLiteral("7"));
    QCOMPARE(page->vk->value(), 123456.0);
    QVERIFY(QToolTip::isVisible());
    QVERIFY(QToolTip::text().startsWith(QStringLiteral("Höchstens")));
}

void TestKalkulationPage::gericht_duplizieren_und_entfernen() {
    page->dupliziere_gericht();
    QCOMPARE(page->liste->currentItem()->text(), QStringLiteral("Cheeseburger (Kopie)"));
    QCOMPARE(page->titel->text(), QStringLiteral("Cheeseburger (Kopie)"));
    QCOMPARE(page->rezept->rowCount(), 4);
    QCOMPARE(page->k_wareneinsatz->v->text(), QStringLiteral("2,37 €"));
    QCOMPARE(db_wert("SELECT COUNT(*) FROM rezeptzeile"), 8.0);

    // Declined (asked by the Delete key), nothing goes; confirmed (by the button), the copy
    // goes with its lines and the original stays.
    page->liste->setFocus();
    const test::GesehenerDialog nein = test::beantworte_dialog(
        [&] { QTest::keyClick(page->liste, Qt::Key_Delete); }, QMessageBox::No);
    QCOMPARE(nein.text, QStringLiteral("„Cheeseburger (Kopie)“ mit allen Rezeptzeilen entfernen?"));
    QCOMPARE(page->liste->count(), 2);
    const test::GesehenerDialog ja = test::beantworte_dialog(
        [&] { QTest::mouseClick(knopf(QStringLiteral("Entfernen")), Qt::LeftButton); },
        QMessageBox::Yes);
    QVERIFY(ja.erschienen);
    QCOMPARE(page->liste->count(), 1);
    QCOMPARE(page->liste->currentItem()->text(), QStringLiteral("Cheeseburger"));
    QCOMPARE(db_wert("SELECT COUNT(*) FROM rezeptzeile"), 4.0);
}

void TestKalkulationPage::zielpreis_und_pdf() {
    // The sample burger: rows of 2,37 € cost of goods at 19 %.
    QCOMPARE(page->zielpreis_zeile->text(), QStringLiteral("Preis für 30 % Foodcost: %1")
                                                .arg(zelvo::euro(*zelvo::zielpreis(2.37, 19))));
    QCOMPARE(page->zielpreis_zeile->text(), QStringLiteral("Preis für 30 % Foodcost: 9,39 €"));
    page->mwst->setCurrentIndex(1);
    QCOMPARE(page->zielpreis_zeile->text(), QStringLiteral("Preis für 30 % Foodcost: 8,44 €"));

    const QString pfad = QDir::temp().filePath(QStringLiteral("burger.pdf"));
    QVERIFY(page->speichere_pdf(pfad));
    QFile pdf(pfad);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QVERIFY(pdf.read(5) == "%PDF-");
}

void TestKalkulationPage::rad_aendert_nur_mit_fokus() {
    page->window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(page->window()));
    QComboBox* zutat = auswahl(0);
    QDoubleSpinBox* menge = box(0, 1);
    const int zutat_vorher = zutat->currentIndex();
    const double menge_vorher = menge->value();
    const double vk_vorher = page->vk->value();
    auto drehe = [](QWidget* ziel) {
        const QPointF mitte(ziel->width() / 2.0, ziel->height() / 2.0);
        QWheelEvent rad(mitte, ziel->mapToGlobal(mitte), QPoint(), QPoint(0, -120), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(ziel, &rad);
    };
    page->titel->setFocus();
    for (QWidget* ziel : std::initializer_list<QWidget*>{zutat, menge, page->vk, page->mwst})
        drehe(ziel);
    QCOMPARE(zutat->currentIndex(), zutat_vorher);
    QCOMPARE(menge->value(), menge_vorher);
    QCOMPARE(page->vk->value(), vk_vorher);
    QCOMPARE(page->mwst->currentIndex(), 0);
    QVERIFY(!zutat->hasFocus());
    // With focus, the wheel does what it always did.
    menge->setFocus();
    drehe(menge);
    QVERIFY(menge->value() != menge_vorher);
}

void TestKalkulationPage::preis_erreicht_andere_zeilen_derselben_zutat() {
    db->con.exec("INSERT INTO rezeptzeile (gericht_id, zutat_id, menge) VALUES (1, 3, 0.5)");
    starte_seite();
    // Equal names have no further order: find the two Cheddar rows.
    QStringList cheddar = zeilen(page->rezept).mid(1, 2);
    cheddar.sort();
    QCOMPARE(cheddar, (QStringList{"Cheddar (kg) | 0.03 | 11.5 | 0,34 €",
                                   "Cheddar (kg) | 0.5 | 11.5 | 5,75 €"}));
    const int row = zeilen(page->rezept)[1].startsWith("Cheddar (kg) | 0.03") ? 1 : 2;
    const int andere = 3 - row;

    const int vorher = db->con.getTotalChanges();
    alles_auswaehlen(box(row, 2));
    QTest::keyClicks(box(row, 2), QStringLiteral("2"));
    // One price and its history entry, not one per row.
    QCOMPARE(db->con.getTotalChanges() - vorher, 2);
    QCOMPARE(db_wert("SELECT preis_pro_einheit FROM zutat WHERE id = 3"), 2.0);
    QCOMPARE(zeile_text(page->rezept, row), QStringLiteral("Cheddar (kg) | 0.03 | 2 | 0,06 €"));
    QCOMPARE(zeile_text(page->rezept, andere), QStringLiteral("Cheddar (kg) | 0.5 | 2 | 1,00 €"));
    QCOMPARE(page->k_wareneinsatz->v->text(), QStringLiteral("3,09 €"));
}

void TestKalkulationPage::name_data() {
    QTest::addColumn<QString>("eingabe");
    QTest::addColumn<QString>("gespeichert");

    QTest::addRow("emptied") << ""
                             << "Ohne Namen";
    QTest::addRow("only white space") << QStringLiteral("\u2003\t \u00A0") << "Ohne Namen";
    QTest::addRow("white space around") << QStringLiteral("  Pasta\u202F") << "Pasta";
}

void TestKalkulationPage::name() {
    QFETCH(QString, eingabe);
    QFETCH(QString, gespeichert);

    page->titel->setText(eingabe);
    QTest::keyClick(page->titel, Qt::Key_Return);
    QCOMPARE(db_text("SELECT name FROM gericht WHERE id = 1"), gespeichert);
    QCOMPARE(page->liste->currentItem()->text(), gespeichert);
    // The field keeps what was typed, placeholder and blanks included.
    QCOMPARE(page->titel->text(), eingabe);
    QCOMPARE(page->titel->placeholderText(), QStringLiteral("Name des Gerichts"));
}

void TestKalkulationPage::neues_gericht_zwischen_zwei_gerichten() {
    db->con.exec("INSERT INTO gericht (name, verkaufspreis, mwst_satz) VALUES ('Pasta', 9, 7)");
    page->reload_lists();

    QTest::mouseClick(knopf(QStringLiteral("+ Gericht")), Qt::LeftButton);
    QCOMPARE(listeneintraege(page->liste), (QStringList{"Cheeseburger", "Neues Gericht", "Pasta"}));
    QCOMPARE(page->liste->currentRow(), 1);
    QCOMPARE(page->gericht_id, std::optional<qint64>(3));
    QCOMPARE(page->titel->text(), QStringLiteral("Neues Gericht"));
    QCOMPARE(page->vk->value(), 0.0);
    QCOMPARE(page->mwst->currentIndex(), 0);
    QCOMPARE(page->rezept->rowCount(), 0);
    QCOMPARE(db_text("SELECT name || '|' || verkaufspreis || '|' || mwst_satz FROM gericht "
                     "WHERE id = 3"),
             QStringLiteral("Neues Gericht|0.0|19"));

    QTest::mouseClick(knopf(QStringLiteral("+ Gericht")), Qt::LeftButton);
    QCOMPARE(listeneintraege(page->liste),
             (QStringList{"Cheeseburger", "Neues Gericht", "Neues Gericht", "Pasta"}));
    QCOMPARE(page->liste->currentItem()->data(Qt::UserRole).toLongLong(), 4);
    QCOMPARE(page->gericht_id, std::optional<qint64>(4));
    // Selecting the new dishes wrote nothing to the dish shown before.
    QCOMPARE(db_text("SELECT name || '|' || verkaufspreis || '|' || mwst_satz FROM gericht "
                     "WHERE id = 2"),
             QStringLiteral("Pasta|9.0|7"));
}

void TestKalkulationPage::neu_laden_zeigt_das_erste_gericht() {
    db->con.exec("INSERT INTO gericht (name, verkaufspreis) VALUES ('Pasta', 9)");
    page->reload_lists();
    page->liste->setCurrentRow(1);
    QCOMPARE(page->titel->text(), QStringLiteral("Pasta"));
    // A price changed elsewhere meanwhile shows after the refresh.
    db->con.exec("UPDATE zutat SET preis_pro_einheit = 1.35 WHERE id = 2");

    page->reload_lists();
    QCOMPARE(page->liste->currentRow(), 0);
    QCOMPARE(page->gericht_id, std::optional<qint64>(1));
    QCOMPARE(page->titel->text(), QStringLiteral("Cheeseburger"));
    QCOMPARE(zeile_text(page->rezept, 0), QStringLiteral("Burger-Bun (Stück) | 1 | 1.35 | 1,35 €"));
    QCOMPARE(page->k_wareneinsatz->v->text(), QStringLiteral("3,37 €"));
}

void TestKalkulationPage::ohne_gericht() {
    page.reset();
    db = std::make_unique<test::TestDatenbank>(false);
    starte_seite();
    QCOMPARE(page->liste->count(), 0);
    QVERIFY(!page->gericht_id);
    QVERIFY(page->titel->text().isEmpty());
    QCOMPARE(page->vk->value(), 0.0);
    QCOMPARE(page->mwst->currentIndex(), 0);
    QCOMPARE(page->rezept->rowCount(), 0);
    for (KpiCard* k : {page->k_wareneinsatz, page->k_foodcost, page->k_db})
        QCOMPARE(k->v->text(), QStringLiteral("–"));

    // Without a dish "+ Zutat" does nothing at all, not even the box about ingredients.
    const auto gesehen = test::beantworte_dialog(
        [&] { QTest::mouseClick(knopf(QStringLiteral("+ Zutat")), Qt::LeftButton); });
    QVERIFY(!gesehen.erschienen);
    page->vk->setValue(5);
    QCOMPARE(db_wert("SELECT COUNT(*) FROM gericht"), 0.0);

    QTest::mouseClick(knopf(QStringLiteral("+ Gericht")), Qt::LeftButton);
    QCOMPARE(listeneintraege(page->liste), QStringList{"Neues Gericht"});
    QCOMPARE(page->gericht_id, std::optional<qint64>(1));
    QCOMPARE(page->vk->value(), 0.0);
    QCOMPARE(page->k_foodcost->v->text(), QStringLiteral("0.0 %"));
}

void TestKalkulationPage::zutat_tauschen_verschiebt_die_zeile() {
    const QPointer<QComboBox> erste = auswahl(0);
    const QPointer<QWidget> knopf0 = page->rezept->cellWidget(0, 4);

    // Burger-Bun becomes Pommes (TK) through the chooser's own signal; the row moves.
    erste->setCurrentIndex(erste->findText(QStringLiteral("Pommes (TK) (kg)")));
    QCOMPARE(zeilen(page->rezept), (QStringList{
                                       "Cheddar (kg) | 0.03 | 11.5 | 0,34 €",
                                       "Pommes (TK) (kg) | 1 | 2.2 | 2,20 €",
                                       "Rinderhack (kg) | 0.18 | 8.9 | 1,60 €",
                                       "Salat (kg) | 0.02 | 3.8 | 0,08 €",
                                   }));
    QCOMPARE(db_text("SELECT zutat_id || '|' || menge FROM rezeptzeile WHERE id = 2"),
             QStringLiteral("4|1.0"));
    QCOMPARE(page->k_wareneinsatz->v->text(), QStringLiteral("4,22 €"));
    // The replaced widgets outlive the signal that replaced them, then go.
    QVERIFY(erste && knopf0);
    QVERIFY(!erste->isVisible());
    loesche_aufgeschobene();
    QVERIFY(!erste && !knopf0);

    // With the arrow key: Cheddar moves one up to Burger-Bun, its quantity stays.
    QTest::keyClick(auswahl(0), Qt::Key_Up);
    QCOMPARE(zeilen(page->rezept), (QStringList{
                                       "Burger-Bun (Stück) | 0.03 | 0.35 | 0,01 €",
                                       "Pommes (TK) (kg) | 1 | 2.2 | 2,20 €",
                                       "Rinderhack (kg) | 0.18 | 8.9 | 1,60 €",
                                       "Salat (kg) | 0.02 | 3.8 | 0,08 €",
                                   }));
    QCOMPARE(db_text("SELECT zutat_id || '|' || menge FROM rezeptzeile WHERE id = 3"),
             QStringLiteral("2|0.03"));
    loesche_aufgeschobene();
    QVERIFY(!page->_loading);
}

void TestKalkulationPage::zeile_loeschen_sofort() {
    const QPointer<QWidget> weg = page->rezept->cellWidget(1, 4);
    const auto gesehen =
        test::beantworte_dialog([&] { QTest::mouseClick(weg.data(), Qt::LeftButton); });
    QVERIFY(!gesehen.erschienen);
    QCOMPARE(zeilen(page->rezept), (QStringList{
                                       "Burger-Bun (Stück) | 1 | 0.35 | 0,35 €",
                                       "Rinderhack (kg) | 0.18 | 8.9 | 1,60 €",
                                       "Salat (kg) | 0.02 | 3.8 | 0,08 €",
                                   }));
    QCOMPARE(db_wert("SELECT COUNT(*) FROM rezeptzeile WHERE id = 3"), 0.0);
    QCOMPARE(page->k_wareneinsatz->v->text(), QStringLiteral("2,03 €"));
    loesche_aufgeschobene();
    QVERIFY(!weg);

    // The last row's button, then the rest, each from its own click.
    while (page->rezept->rowCount() > 0) {
        QTest::mouseClick(page->rezept->cellWidget(page->rezept->rowCount() - 1, 4),
                          Qt::LeftButton);
        loesche_aufgeschobene();
    }
    QCOMPARE(db_wert("SELECT COUNT(*) FROM rezeptzeile"), 0.0);
    QCOMPARE(page->k_wareneinsatz->v->text(), QStringLiteral("0,00 €"));
    QCOMPARE(page->k_db->v->text(), QStringLiteral("10,50 €"));
}

void TestKalkulationPage::neue_zeile() {
    // Burger-Bun comes first by name and is in the dish already; it is added again.
    QTest::mouseClick(knopf(QStringLiteral("+ Zutat")), Qt::LeftButton);
    QCOMPARE(page->rezept->rowCount(), 5);
    QStringList buns = zeilen(page->rezept).mid(0, 2);
    buns.sort();
    QCOMPARE(buns, (QStringList{"Burger-Bun (Stück) | 0 | 0.35 | 0,00 €",
                                "Burger-Bun (Stück) | 1 | 0.35 | 0,35 €"}));
    QCOMPARE(db_text("SELECT gericht_id || '|' || zutat_id || '|' || menge FROM rezeptzeile "
                     "WHERE id = 5"),
             QStringLiteral("1|2|0.0"));
    QCOMPARE(page->k_wareneinsatz->v->text(), QStringLiteral("2,37 €"));
    QCOMPARE(page->k_db->v->text(), QStringLiteral("8,13 €"));
}

void TestKalkulationPage::keine_zutaten() {
    db->con.exec("DELETE FROM zutat");
    page->reload_lists();
    QCOMPARE(page->rezept->rowCount(), 0);

    const auto gesehen = test::beantworte_dialog(
        [&] { QTest::mouseClick(knopf(QStringLiteral("+ Zutat")), Qt::LeftButton); });
    QVERIFY(gesehen.erschienen);
    QCOMPARE(gesehen.titel, QStringLiteral("Keine Zutaten"));
    QCOMPARE(gesehen.text, QStringLiteral("Lege zuerst unter 'Zutaten' eine Zutat an."));
    QCOMPARE(gesehen.icon, QMessageBox::Information);
    QCOMPARE(db_wert("SELECT COUNT(*) FROM rezeptzeile"), 0.0);
    QCOMPARE(page->rezept->rowCount(), 0);
}

void TestKalkulationPage::fehlschlag_data() {
    QTest::addColumn<int>("aktion");

    QTest::addRow("typing a selling price") << 0;
    QTest::addRow("typing a quantity") << 1;
    QTest::addRow("typing a price") << 2;
    QTest::addRow("changing the ingredient") << 3;
    QTest::addRow("deleting a line") << 4;
    QTest::addRow("adding a line") << 5;
    QTest::addRow("adding a dish") << 6;
    QTest::addRow("renaming the dish") << 7;
    QTest::addRow("switching the rate") << 8;
}

void TestKalkulationPage::fehlschlag() {
    QFETCH(int, aktion);

    const QStringList vorher = db_inhalt();
    db->con.exec("PRAGMA query_only = ON");
    const auto gesehen = test::beantworte_dialog([&] {
        switch (aktion) {
        case 0:
            alles_auswaehlen(page->vk);
            QTest::keyClicks(page->vk, QStringLiteral("8"));
            break;
        case 1:
            alles_auswaehlen(box(0, 1));
            QTest::keyClicks(box(0, 1), QStringLiteral("8"));
            break;
        case 2:
            alles_auswaehlen(box(0, 2));
            QTest::keyClicks(box(0, 2), QStringLiteral("8"));
            break;
        case 3:
            QTest::keyClick(auswahl(1), Qt::Key_Down);
            break;
        case 4:
            QTest::mouseClick(page->rezept->cellWidget(0, 4), Qt::LeftButton);
            break;
        case 5:
            QTest::mouseClick(knopf(QStringLiteral("+ Zutat")), Qt::LeftButton);
            break;
        case 6:
            QTest::mouseClick(knopf(QStringLiteral("+ Gericht")), Qt::LeftButton);
            break;
        case 7:
            page->titel->setText(QStringLiteral("Burger"));
            QTest::keyClick(page->titel, Qt::Key_Return);
            break;
        case 8:
            page->mwst->setCurrentIndex(1);
            break;
        }
    });
    QVERIFY(gesehen.erschienen);
    QCOMPARE(gesehen.icon, QMessageBox::Critical);
    QVERIFY2(gesehen.text.contains(QStringLiteral("readonly")), qPrintable(gesehen.text));
    QVERIFY(!page->_loading);
    QCOMPARE(db_inhalt(), vorher);
    loesche_aufgeschobene();

    // The page goes on working once the database can be written again.
    db->con.exec("PRAGMA query_only = OFF");
    page->reload_lists();
    alles_auswaehlen(page->vk);
    QTest::keyClicks(page->vk, QStringLiteral("7"));
    QCOMPARE(db_wert("SELECT verkaufspreis FROM gericht WHERE id = 1"), 7.0);
    QTest::mouseClick(page->rezept->cellWidget(0, 4), Qt::LeftButton);
    QCOMPARE(db_wert("SELECT COUNT(*) FROM rezeptzeile"), 3.0);
    QCOMPARE(page->rezept->rowCount(), 3);
}

void TestKalkulationPage::gesperrte_datenbank_beim_waehlen() {
    db->con.exec("INSERT INTO gericht (name, verkaufspreis) VALUES ('Pasta', 9)");
    page->reload_lists();
    db->con.setBusyTimeout(0);
    {
        // Another instance holds the file; the page cannot even read the dish.
        SQLite::Database andere(db->pfad().toStdString(), SQLite::OPEN_READWRITE);
        andere.exec("BEGIN EXCLUSIVE");
        const auto gesehen = test::beantworte_dialog([&] { page->liste->setCurrentRow(1); });
        andere.exec("ROLLBACK");
        QVERIFY(gesehen.erschienen);
        QCOMPARE(gesehen.icon, QMessageBox::Critical);
        QVERIFY2(gesehen.text.contains(QStringLiteral("locked")), qPrintable(gesehen.text));
    }
    QVERIFY(!page->_loading);
    // The page still shows the Cheeseburger, and says so.
    QCOMPARE(page->gericht_id, std::optional<qint64>(1));
    QCOMPARE(page->liste->currentRow(), 0);
    QCOMPARE(page->titel->text(), QStringLiteral("Cheeseburger"));
    QCOMPARE(page->rezept->rowCount(), 4);

    // So the next edit lands in the dish whose fields were edited, not in Pasta.
    alles_auswaehlen(page->vk);
    QTest::keyClicks(page->vk, QStringLiteral("8"));
    QCOMPARE(db_text("SELECT name || '|' || verkaufspreis FROM gericht WHERE id = 1"),
             QStringLiteral("Cheeseburger|8.0"));
    QCOMPARE(db_text("SELECT name || '|' || verkaufspreis FROM gericht WHERE id = 2"),
             QStringLiteral("Pasta|9.0"));
    page->liste->setCurrentRow(1);
    QCOMPARE(page->titel->text(), QStringLiteral("Pasta"));
}

void TestKalkulationPage::gerichtsuche_data() {
    QTest::addColumn<QString>("getippt");
    QTest::addColumn<QStringList>("gezeigt");
    const QStringList alle{"Cheeseburger", "Kaiserschmarrn", "Käsespätzle", "Rinderroulade"};
    QTest::addRow("nichts getippt zeigt alle") << QString() << alle;
    QTest::addRow("Groß und klein egal, Umlaut wie getippt")
        << QStringLiteral("KÄSE") << QStringList{"Käsespätzle"};
    QTest::addRow("ohne Umlaut kein Umlaut") << QStringLiteral("kase") << QStringList{};
    QTest::addRow("ein Teil mitten im Namen")
        << QStringLiteral("schmar") << QStringList{"Kaiserschmarrn"};
    QTest::addRow("Leerzeichen am Rand zählen nicht")
        << QStringLiteral("  roul ") << QStringList{"Rinderroulade"};
    QTest::addRow("mehrere Treffer") << QStringLiteral("e") << alle;
}

void TestKalkulationPage::gerichtsuche() {
    QFETCH(QString, getippt);
    QFETCH(QStringList, gezeigt);
    {
        GerichteStore gerichte(db->con);
        for (const char* name : {"Käsespätzle", "Kaiserschmarrn", "Rinderroulade"})
            gerichte.anlegen(QString::fromUtf8(name));
    }
    page->reload_lists();
    QTest::keyClicks(page->suche, getippt);
    QStringList sichtbar;
    for (int i = 0; i < page->liste->count(); ++i)
        if (!page->liste->item(i)->isHidden())
            sichtbar << page->liste->item(i)->text();
    QCOMPARE(sichtbar, gezeigt);
    // A re-read of the list keeps the filter.
    page->reload_lists();
    QStringList danach;
    for (int i = 0; i < page->liste->count(); ++i)
        if (!page->liste->item(i)->isHidden())
            danach << page->liste->item(i)->text();
    QCOMPARE(danach, gezeigt);
}

void TestKalkulationPage::neues_gericht_trotz_suche_sichtbar() {
    // A dish made while the filter hides its name must not be made out of sight.
    QTest::keyClicks(page->suche, QStringLiteral("Cheese"));
    page->add_gericht();
    QVERIFY(page->suche->text().isEmpty());
    QCOMPARE(page->liste->currentItem()->text(), QStringLiteral("Neues Gericht"));
    QVERIFY(!page->liste->currentItem()->isHidden());
}

void TestKalkulationPage::zutatenwahl_findet_jeden_namensteil() {
    // "hack" is inside "Rinderhack", not at its start: typing it into the first row's
    // chooser offers that ingredient, and choosing it writes the row.
    const QPointer<Zutatenwahl> wahl = qobject_cast<Zutatenwahl*>(auswahl(0));
    QVERIFY(wahl);
    QCOMPARE(wahl->currentText(), QStringLiteral("Burger-Bun (Stück)"));
    const char* rinderhack = "SELECT COUNT(*) FROM rezeptzeile r JOIN zutat z "
                             "ON z.id = r.zutat_id WHERE z.name = 'Rinderhack'";
    const double vorher = db_wert(rinderhack);
    wahl->setFocus();
    QTest::keyClicks(wahl, QStringLiteral("HACK"));
    QVERIFY(wahl->sucht());
    QAbstractItemView* vorschlaege = wahl->completer()->popup();
    QTRY_VERIFY(vorschlaege->isVisible());
    QCOMPARE(vorschlaege->model()->rowCount(), 1);
    QCOMPARE(vorschlaege->model()->index(0, 0).data().toString(),
             QStringLiteral("Rinderhack (kg)"));
    QTest::keyClick(vorschlaege, Qt::Key_Down);
    QTest::keyClick(vorschlaege, Qt::Key_Return);
    QCOMPARE(db_wert(rinderhack), vorher + 1);
    QCOMPARE(db_wert("SELECT COUNT(*) FROM rezeptzeile r JOIN zutat z ON z.id = r.zutat_id "
                     "WHERE z.name = 'Burger-Bun'"),
             0.0);
    QTRY_VERIFY(!wahl || !wahl->sucht());
}

void TestKalkulationPage::zutatenwahl_suche_ohne_wahl_aendert_nichts_data() {
    QTest::addColumn<QString>("getippt");
    QTest::addColumn<int>("ende");
    QTest::addRow("Escape") << QStringLiteral("ched") << int(Qt::Key_Escape);
    QTest::addRow("Return ohne Treffer") << QStringLiteral("xyz") << int(Qt::Key_Return);
    QTest::addRow("Tab aus dem Feld") << QStringLiteral("xyz") << int(Qt::Key_Tab);
}

void TestKalkulationPage::zutatenwahl_suche_ohne_wahl_aendert_nichts() {
    QFETCH(QString, getippt);
    QFETCH(int, ende);
    const QStringList vorher = db_inhalt();
    auto* wahl = qobject_cast<Zutatenwahl*>(auswahl(0));
    wahl->setFocus();
    QTest::keyClicks(wahl, getippt);
    QVERIFY(wahl->sucht());
    if (wahl->completer()->popup()->isVisible())
        wahl->completer()->popup()->hide();
    QTest::keyClick(wahl, static_cast<Qt::Key>(ende));
    QTRY_VERIFY(!wahl->sucht());
    QCOMPARE(wahl->currentText(), QStringLiteral("Burger-Bun (Stück)"));
    QCOMPARE(db_inhalt(), vorher);
    // The next letter starts a new search.
    wahl->setFocus();
    QTest::keyClick(wahl, Qt::Key_S);
    QVERIFY(wahl->sucht());
    QCOMPARE(wahl->lineEdit()->text(), QStringLiteral("s"));
}

void TestKalkulationPage::langer_name_gekuerzt_mit_tooltip() {
    const QString lang = QStringLiteral("Bio-Weidemilch-Joghurt, griechische Art, 10 % Fett, "
                                        "aus der Molkerei am Berg");
    {
        SQLite::Statement umbenennen(db->con,
                                     "UPDATE zutat SET name = ? WHERE id = "
                                     "(SELECT zutat_id FROM rezeptzeile ORDER BY id LIMIT 1)");
        umbenennen.bind(1, lang.toStdString());
        umbenennen.exec();
    }
    GerichteStore gerichte(db->con);
    const qint64 id = gerichte.anlegen(lang);
    page->reload_lists();
    // In the list: elided rather than scrolled sideways, whole in the tooltip.
    QListWidgetItem* eintrag = nullptr;
    for (int i = 0; i < page->liste->count(); ++i)
        if (page->liste->item(i)->data(Qt::UserRole).toLongLong() == id)
            eintrag = page->liste->item(i);
    QVERIFY(eintrag);
    QCOMPARE(eintrag->toolTip(), lang);
    QCOMPARE(page->liste->textElideMode(), Qt::ElideRight);
    QCOMPARE(page->liste->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    // In the chooser: the whole name when the mouse rests on it.
    page->liste->setCurrentItem(
        page->liste->findItems(QStringLiteral("Cheeseburger"), Qt::MatchExactly).front());
    QComboBox* wahl = nullptr;
    for (int r = 0; r < page->rezept->rowCount(); ++r)
        if (auswahl(r)->currentText().startsWith(lang))
            wahl = auswahl(r);
    QVERIFY(wahl);
    QVERIFY(wahl->fontMetrics().horizontalAdvance(wahl->currentText()) > wahl->width());
    QHelpEvent frage(QEvent::ToolTip, QPoint(5, 5), wahl->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(wahl, &frage);
    QTRY_COMPARE(QToolTip::text(), wahl->currentText());
    QToolTip::hideText();
}

QTEST_MAIN(TestKalkulationPage)
#include "test_kalkulation_page.moc"
