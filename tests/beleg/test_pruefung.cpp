#include "pages/belege_page.h"
#include "pruefung.h"
#include "test_support.h"
#include "zuordnung_store.h"
#include "zutaten_store.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <SQLiteCpp/Statement.h>
#include <memory>

using namespace zelvo;

namespace {

Erkennung ohne_erkennung() {
    return {[] { return true; }, {}};
}

qint64 id_von(SQLite::Database& con, const QString& name) {
    SQLite::Statement q(con, "SELECT id FROM zutat WHERE name = ?");
    q.bind(1, name.toStdString());
    return q.executeStep() ? q.getColumn(0).getInt64() : 0;
}

bool angehakt(const BelegePage& page, int r) {
    return page.table->cellWidget(r, 0)->findChild<QCheckBox*>()->isChecked();
}

QComboBox* wahl(const BelegePage& page, int r) {
    return qobject_cast<QComboBox*>(page.table->cellWidget(r, 3));
}

} // namespace

class TestPruefung : public QObject {
    Q_OBJECT

private slots:
    void init();

    void hinweise_data();
    void hinweise();
    void zuordnungsname_data();
    void zuordnungsname();
    void zeilen_mit_hinweis();
    void zweiter_beleg_beginnt_wie_zugeordnet();
    void lieferant_hat_sein_eigenes_gedaechtnis();
    void erkannte_namen_in_eigenen_worten();

private:
    std::unique_ptr<test::TestDatenbank> db;
};

void TestPruefung::init() {
    db = std::make_unique<test::TestDatenbank>();
}

void TestPruefung::hinweise_data() {
    QTest::addColumn<QString>("einheit"); // of the position; "-" for none
    QTest::addColumn<double>("preis");
    QTest::addColumn<bool>("neu"); // "+ neu anlegen": nothing to compare with
    QTest::addColumn<QStringList>("hinweise");
    // The ingredient: 2.90 € per kg.
    QTest::addRow("plausible") << "kg" << 3.1 << false << QStringList{};
    QTest::addRow("no unit is no mismatch") << "-" << 3.1 << false << QStringList{};
    QTest::addRow("unit case does not count") << "KG" << 3.1 << false << QStringList{};
    QTest::addRow("litres against kilograms")
        << "l" << 3.1 << false << QStringList{"Einheit l, Zutat in kg"};
    QTest::addRow("just within 1.5 up") << "kg" << 4.35 << false << QStringList{};
    QTest::addRow("more than 1.5 up")
        << "kg" << 9.86 << false << QStringList{"+240 % gegenüber 2,90 €"};
    QTest::addRow("more than 1.5 down")
        << "kg" << 1.16 << false << QStringList{"-60 % gegenüber 2,90 €"};
    QTest::addRow("price per gram taken for one per kilogram")
        << "kg" << 2900.0 << false
        << QStringList{"Preis über 1.000,00 €",
                       "+99900 % gegenüber 2,90 € – Preis je g statt je kg?"};
    QTest::addRow("a thousandth") << "kg" << 0.0029 << false
                                  << QStringList{
                                         "-100 % gegenüber 2,90 € – Preis je kg statt je g?"};
    QTest::addRow("zero") << "kg" << 0.0 << false << QStringList{"Preis 0"};
    QTest::addRow("negative") << "kg" << -2.5 << false << QStringList{"Preis negativ"};
    QTest::addRow("new ingredient, no price warning") << "l" << 9.86 << true << QStringList{};
    QTest::addRow("new ingredient, still no zero price")
        << "kg" << 0.0 << true << QStringList{"Preis 0"};
}

void TestPruefung::hinweise() {
    QFETCH(QString, einheit);
    QFETCH(double, preis);
    QFETCH(bool, neu);
    const Zutat kartoffeln{1, QStringLiteral("Kartoffeln"), QStringLiteral("kg"), 2.9, {}};
    const std::optional<QString> e =
        einheit == QLatin1String("-") ? std::nullopt : std::optional(einheit);
    QTEST(pruefe_position(e, preis, neu ? std::nullopt : std::optional(kartoffeln)), "hinweise");
}

void TestPruefung::zuordnungsname_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("schluessel");
    QTest::addRow("case folded") << "Rinderhackfleisch FRISCH 5kg"
                                 << "rinderhackfleisch frisch 5kg";
    QTest::addRow("white space collapsed and trimmed") << "\u00A0 Rinder\t\thack  frisch \u3000"
                                                       << "rinder hack frisch";
    QTest::addRow("capital sharp s") << "GROẞE Straße"
                                     << "große straße";
}

void TestPruefung::zuordnungsname() {
    QFETCH(QString, name);
    QTEST(zelvo::zuordnungsname(name), "schluessel");
}

void TestPruefung::zeilen_mit_hinweis() {
    BelegePage page(db->con, ohne_erkennung());
    page._on_text(QStringLiteral("Salat 1 kg 4,00\nSalat 1 l 4,00\nSalat 1 kg 40,00"));
    QCOMPARE(page.table->item(0, 4)->text(), QString());
    QVERIFY(angehakt(page, 0));
    QCOMPARE(page.table->item(1, 4)->text(), QStringLiteral("Einheit l, Zutat in kg"));
    QVERIFY(!angehakt(page, 1));
    QVERIFY(!angehakt(page, 2));

    // The notes follow the row: a typed price, another ingredient, a new one.
    page.table->item(2, 2)->setText(QStringLiteral("4,10"));
    QCOMPARE(page.table->item(2, 4)->text(), QString());
    page.table->item(2, 2)->setText(QStringLiteral("abc"));
    QCOMPARE(page.table->item(2, 4)->text(), QStringLiteral("Preis unlesbar"));
    page.table->item(2, 2)->setText(QStringLiteral("40"));
    wahl(page, 2)->setCurrentIndex(0);
    QCOMPARE(page.table->item(2, 4)->text(), QString());
    // A row with a note may still be checked and taken over.
    page.table->cellWidget(1, 0)->findChild<QCheckBox*>()->setChecked(true);
    QCOMPARE(page.gewaehlte_zeilen().size(), 2);
}

void TestPruefung::zweiter_beleg_beginnt_wie_zugeordnet() {
    BelegePage page(db->con, ohne_erkennung());
    const QString beleg =
        QStringLiteral("Rinderhackfleisch frisch 5kg 44,50\nEisbergsalat 1 kg 3,90");
    page._on_text(beleg);
    // Word overlap finds nothing for the first, "Salat" is no word of "Eisbergsalat".
    QCOMPARE(wahl(page, 0)->currentIndex(), 0);
    wahl(page, 0)->setCurrentIndex(wahl(page, 0)->findText(QStringLiteral("Rinderhack")));
    wahl(page, 1)->setCurrentIndex(wahl(page, 1)->findText(QStringLiteral("Salat")));
    page.apply_btn->click();

    page._on_text(QStringLiteral("RINDERHACKFLEISCH  frisch 5kg 45,00\nEisbergsalat 1 kg 4,10"));
    QCOMPARE(wahl(page, 0)->currentText(), QStringLiteral("Rinderhack"));
    QCOMPARE(wahl(page, 0)->toolTip(), QStringLiteral("Zuletzt so zugeordnet"));
    QCOMPARE(wahl(page, 1)->currentText(), QStringLiteral("Salat"));

    // A new assignment wins; a deleted ingredient is forgotten.
    wahl(page, 1)->setCurrentIndex(wahl(page, 1)->findText(QStringLiteral("Cheddar")));
    QCOMPARE(wahl(page, 1)->toolTip(), QString());
    page.table->cellWidget(1, 0)->findChild<QCheckBox*>()->setChecked(true);
    page.apply_btn->click();
    ZutatenStore(db->con).entfernen(id_von(db->con, QStringLiteral("Rinderhack")));
    page._on_text(beleg);
    QCOMPARE(wahl(page, 0)->currentIndex(), 0);
    QCOMPARE(wahl(page, 0)->toolTip(), QString());
    QCOMPARE(wahl(page, 1)->currentText(), QStringLiteral("Cheddar"));
}

void TestPruefung::lieferant_hat_sein_eigenes_gedaechtnis() {
    ZuordnungStore gedaechtnis(db->con);
    const qint64 salat = id_von(db->con, QStringLiteral("Salat"));
    const qint64 cheddar = id_von(db->con, QStringLiteral("Cheddar"));
    gedaechtnis.merke(QStringLiteral("käsemischung"), QString(), salat);
    gedaechtnis.merke(QStringLiteral("käsemischung"), QStringLiteral("Käserei Alpen"), cheddar);

    BelegePage page(db->con, ohne_erkennung());
    Belegergebnis ergebnis = aus_text(QStringLiteral("Käsemischung 1 kg 12,00"));
    ergebnis.lieferant = QStringLiteral("Käserei Alpen");
    page._on_result(ergebnis);
    QCOMPARE(wahl(page, 0)->currentText(), QStringLiteral("Cheddar"));
    ergebnis.lieferant = QStringLiteral("Großmarkt");
    page._on_result(ergebnis);
    QCOMPARE(wahl(page, 0)->currentText(), QStringLiteral("Salat"));
}

void TestPruefung::erkannte_namen_in_eigenen_worten() {
    const qint64 rinderhack = id_von(db->con, QStringLiteral("Rinderhack"));
    ZuordnungStore(db->con).merke(QStringLiteral("rinderhackfleisch frisch"), QString(),
                                  rinderhack);
    BelegePage page(db->con, ohne_erkennung());
    const QString text = QStringLiteral("Rinderhackfleisch frlsch 5kg 44,50\nCheddsr 1 kg 12,00");
    // What the kitchen has assigned before and its ingredients' names put a misread letter
    // right, so that the memory finds its name again.
    page._on_result(aus_text(text, Quelle::Texterkennung));
    QCOMPARE(page.table->item(0, 1)->text(), QStringLiteral("Rinderhackfleisch frisch"));
    QCOMPARE(page.table->item(0, 1)->toolTip(),
             QStringLiteral("Rinderhackfleisch frisch 5kg 44,50"));
    QCOMPARE(wahl(page, 0)->currentText(), QStringLiteral("Rinderhack"));
    QCOMPARE(wahl(page, 0)->toolTip(), QStringLiteral("Zuletzt so zugeordnet"));
    QCOMPARE(page.table->item(1, 1)->text(), QStringLiteral("Cheddar"));
    // Text the user pasted was not misread.
    page._on_result(aus_text(text, Quelle::Eingefuegt));
    QCOMPARE(page.table->item(0, 1)->text(), QStringLiteral("Rinderhackfleisch frlsch"));
    QCOMPARE(page.table->item(1, 1)->text(), QStringLiteral("Cheddsr"));
}

QTEST_MAIN(TestPruefung)
#include "test_pruefung.moc"
