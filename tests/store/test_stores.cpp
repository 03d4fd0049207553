#include "beleg_lesen.h"
#include "calc.h"
#include "gerichte_store.h"
#include "test_support.h"
#include "uebernahme.h"
#include "zutaten_store.h"

#include <QTest>
#include <SQLiteCpp/Statement.h>
#include <memory>
#include <stdexcept>

using namespace zelvo;

namespace {

QStringList namen(const std::vector<Zutat>& zutaten) {
    QStringList aus;
    for (const Zutat& z : zutaten)
        aus << z.name;
    return aus;
}

QStringList namen(const std::vector<GerichtKopf>& gerichte) {
    QStringList aus;
    for (const GerichtKopf& g : gerichte)
        aus << g.name;
    return aus;
}

// name|unit|price of every ingredient, in id order.
QStringList zutaten_zeilen(SQLite::Database& con) {
    QStringList aus;
    SQLite::Statement q(con, "SELECT name, einheit, preis_pro_einheit FROM zutat ORDER BY id");
    while (q.executeStep())
        aus << QStringLiteral("%1|%2|%3")
                   .arg(QString::fromStdString(q.getColumn(0).getString()),
                        QString::fromStdString(q.getColumn(1).getString()),
                        QString::number(q.getColumn(2).getDouble()));
    return aus;
}

qint64 id_von(SQLite::Database& con, const char* tabelle, const QString& name) {
    SQLite::Statement q(con, std::string("SELECT id FROM ") + tabelle + " WHERE name = ?");
    q.bind(1, name.toStdString());
    return q.executeStep() ? q.getColumn(0).getInt64() : 0;
}

} // namespace

class TestStores : public QObject {
    Q_OBJECT

private slots:
    void init();

    void zutaten_nach_bytefolge_geordnet();
    void zutat_anlegen_aendern_entfernen();
    void preis_einer_fehlenden_zutat();
    void jede_preisaenderung_ein_eintrag();
    void gericht_aus_dem_speicher();
    void wareneinsatz_eines_wie_aller_data();
    void wareneinsatz_eines_wie_aller();
    void uebernahme_data();
    void uebernahme();
    void uebernahme_scheitert_ganz();
    void positionen_aus_text();

private:
    std::unique_ptr<test::TestDatenbank> db;
};

void TestStores::init() {
    db = std::make_unique<test::TestDatenbank>();
}

void TestStores::zutaten_nach_bytefolge_geordnet() {
    ZutatenStore zutaten(db->con);
    zutaten.anlegen(QStringLiteral("Äpfel"), QStringLiteral("kg"));
    zutaten.anlegen(QStringLiteral("apfel"), QStringLiteral("kg"));
    QCOMPARE(namen(zutaten.alle()), (QStringList{"Burger-Bun", "Cheddar", "Pommes (TK)",
                                                 "Rinderhack", "Salat", "apfel", "Äpfel"}));
    QCOMPARE(zutaten.erste_id(), id_von(db->con, "zutat", QStringLiteral("Burger-Bun")));
}

void TestStores::zutat_anlegen_aendern_entfernen() {
    ZutatenStore zutaten(db->con);
    const qint64 id = zutaten.anlegen(QStringLiteral("Möhren"), QStringLiteral("kg"), 1.25,
                                      QStringLiteral("Hof Lenz"));
    zutaten.aendere(id, Zutatenfeld::Einheit, QStringLiteral("Bund"));
    zutaten.aendere(id, Zutatenfeld::Name, QStringLiteral("Möhren\u0000bio"));
    Zutat neu;
    for (const Zutat& z : zutaten.alle())
        if (z.id == id)
            neu = z;
    QCOMPARE(neu.name, QStringLiteral("Möhren\u0000bio")); // a NUL inside stays
    QCOMPARE(neu.einheit, QStringLiteral("Bund"));
    QCOMPARE(neu.preis_pro_einheit, 1.25);
    QCOMPARE(neu.lieferant, QStringLiteral("Hof Lenz"));

    // The sample dish uses Cheddar; removing it removes its line, not the dish.
    const qint64 cheddar = id_von(db->con, "zutat", QStringLiteral("Cheddar"));
    GerichteStore gerichte(db->con);
    QCOMPARE(namen(gerichte.mit_zutat(cheddar)), QStringList{"Cheeseburger"});
    zutaten.entfernen(cheddar);
    QCOMPARE(namen(gerichte.alle()), QStringList{"Cheeseburger"});
    QCOMPARE(gerichte.zeilen(gerichte.alle().front().id).size(), std::size_t(3));
    QVERIFY(gerichte.mit_zutat(cheddar).empty());
}

void TestStores::preis_einer_fehlenden_zutat() {
    QVERIFY(!schreibe_preis(db->con, 9999, 1.0));
    QVERIFY(schreibe_preis(db->con, id_von(db->con, "zutat", QStringLiteral("Salat")), 4.0));
    QVERIFY(zutaten_zeilen(db->con).contains(QStringLiteral("Salat|kg|4")));
}

// A page writes a price once, when its edit ends; writes within a minute of each other are
// changes of their own, while writing the same price again changes nothing.
void TestStores::jede_preisaenderung_ein_eintrag() {
    ZutatenStore zutaten(db->con);
    const qint64 salat = id_von(db->con, "zutat", QStringLiteral("Salat"));
    const qint64 vorher = zutaten.letzter_preiseintrag(salat);
    for (const double preis : {1.0, 12.0, 12.5, 12.5})
        QVERIFY(zutaten.setze_preis(salat, preis));
    QVERIFY(zutaten.setze_preis(salat, 12.0, {Preisquelle::Beleg, QStringLiteral("re-1.pdf"), {}}));
    QStringList verlauf;
    for (const Preiseintrag& e : zutaten.preisverlauf(salat))
        verlauf << QStringLiteral("%1|%2|%3").arg(e.preis).arg(e.quelle, e.beleg);
    QCOMPARE(verlauf, (QStringList{"12|Beleg|re-1.pdf", "12.5|von Hand|", "12|von Hand|",
                                   "1|von Hand|", "3.8|Beispieldaten|"}));
    QVERIFY(zutaten.letzter_preiseintrag(salat) > vorher);
    QCOMPARE(zutaten.preis(salat), std::optional(12.0));
}

void TestStores::gericht_aus_dem_speicher() {
    GerichteStore gerichte(db->con);
    const qint64 id = gerichte.alle().front().id;
    const std::optional<GerichtKopf> kopf = gerichte.kopf(id);
    QVERIFY(kopf);
    QCOMPARE(kopf->name, QStringLiteral("Cheeseburger"));
    QCOMPARE(kopf->verkaufspreis, 12.5);
    QCOMPARE(kopf->mwst_satz, 19);
    QVERIFY(!gerichte.kopf(id + 1));

    gerichte.speichere_kopf({id, QStringLiteral("Burger"), 13.9, 7, 0, {}});
    QCOMPARE(gerichte.kopf(id)->mwst_satz, 7);
    QCOMPARE(gerichte.kopf(id)->verkaufspreis, 13.9);

    // Lines come in the order of their ingredients' names.
    QList<double> mengen;
    for (const Rezeptzeile& z : gerichte.zeilen(id))
        mengen << z.menge;
    QCOMPARE(mengen, (QList<double>{1.0, 0.03, 0.18, 0.02}));

    const qint64 neu = gerichte.anlegen(QStringLiteral("Leer"));
    QCOMPARE(Rezeptbuch(gerichte.rezepturen_fuer(neu)).wareneinsatz(neu), 0.0);
    const qint64 zeile =
        gerichte.zeile_anlegen(neu, id_von(db->con, "zutat", QStringLiteral("Salat")), 0.5);
    gerichte.setze_menge(zeile, 2);
    QCOMPARE(Rezeptbuch(gerichte.rezepturen_fuer(neu)).wareneinsatz(neu), 7.6);
    gerichte.setze_zutat(zeile, id_von(db->con, "zutat", QStringLiteral("Cheddar")));
    QCOMPARE(Rezeptbuch(gerichte.rezepturen_fuer(neu)).wareneinsatz(neu), 23.0);
    gerichte.zeile_entfernen(zeile);
    QVERIFY(gerichte.zeilen(neu).empty());
}

void TestStores::wareneinsatz_eines_wie_aller_data() {
    QTest::addColumn<QString>("gericht");
    QTest::addColumn<double>("wareneinsatz");
    QTest::addRow("sample dish") << "Cheeseburger" << 2.37;
    QTest::addRow("dish without lines") << "Leer" << 0.0;
}

void TestStores::wareneinsatz_eines_wie_aller() {
    QFETCH(QString, gericht);
    QFETCH(double, wareneinsatz);
    GerichteStore gerichte(db->con);
    gerichte.anlegen(QStringLiteral("Leer"));
    const qint64 id = id_von(db->con, "gericht", gericht);

    // One dish's figure and the figures across dishes must agree.
    const double eines = Rezeptbuch(gerichte.rezepturen_fuer(id)).wareneinsatz(id);
    const double aller = Rezeptbuch(gerichte.rezepturen()).wareneinsatz(id);
    QCOMPARE(kalkuliere(eines, 12.5, 19).wareneinsatz, wareneinsatz);
    QCOMPARE(kalkuliere(aller, 12.5, 19).wareneinsatz, wareneinsatz);
}

void TestStores::uebernahme_data() {
    QTest::addColumn<QStringList>("zeilen"); // ingredient name or "+" for a new one, price
    QTest::addColumn<QString>("vorher");     // SQL after the rows were chosen
    QTest::addColumn<QList<int>>("bilanz");  // updated, created, skipped
    QTest::addColumn<QStringList>("danach"); // ingredients past the five of the sample
    QTest::addColumn<QString>("salat");      // Salat afterwards, if still there

    QTest::addRow("update and create")
        << QStringList{"Salat=4.5", "+Gurke=0.8"} << "" << QList<int>{1, 1, 0}
        << QStringList{"Gurke|Stück|0.8"} << "Salat|kg|4.5";
    QTest::addRow("nothing chosen")
        << QStringList{} << "" << QList<int>{0, 0, 0} << QStringList{} << "Salat|kg|3.8";
    QTest::addRow("ingredient deleted meanwhile")
        << QStringList{"Salat=4.5", "Cheddar=12"} << "DELETE FROM zutat WHERE name = 'Salat'"
        << QList<int>{1, 0, 1} << QStringList{} << "";
}

void TestStores::uebernahme() {
    QFETCH(QStringList, zeilen);
    QFETCH(QString, vorher);
    QFETCH(QList<int>, bilanz);
    QFETCH(QStringList, danach);
    QFETCH(QString, salat);

    QList<Uebernahmezeile> gewaehlt;
    for (const QString& z : zeilen) {
        const QStringList teile = z.split(u'=');
        const bool neu = teile[0].startsWith(u'+');
        const QString name = neu ? teile[0].mid(1) : teile[0];
        gewaehlt.append({neu ? NEU : id_von(db->con, "zutat", name), name, QStringLiteral("Stück"),
                         teile[1].toDouble()});
    }
    if (!vorher.isEmpty())
        db->con.exec(vorher.toStdString());

    const Uebernahmebilanz b = uebernimm_preise(db->con, gewaehlt);
    QCOMPARE((QList<int>{b.aktualisiert, b.angelegt, b.uebersprungen}), bilanz);
    const QStringList alle = zutaten_zeilen(db->con);
    QCOMPARE(alle.mid(alle.size() - danach.size()), danach);
    QString salat_jetzt;
    for (const QString& z : alle)
        if (z.startsWith(QStringLiteral("Salat|")))
            salat_jetzt = z;
    QCOMPARE(salat_jetzt, salat);
}

void TestStores::uebernahme_scheitert_ganz() {
    // A statement that fails half-way through the pass leaves nothing of it behind.
    db->con.exec("CREATE TRIGGER kein_kaese BEFORE INSERT ON zutat WHEN NEW.name = 'Käse' "
                 "BEGIN SELECT RAISE(ABORT, 'nein'); END");
    const QStringList vorher = zutaten_zeilen(db->con);
    const QList<Uebernahmezeile> gewaehlt = {
        {id_von(db->con, "zutat", QStringLiteral("Salat")), QStringLiteral("Salat"),
         QStringLiteral("kg"), 9.0},
        {NEU, QStringLiteral("Gurke"), QStringLiteral("Stück"), 0.8},
        {NEU, QStringLiteral("Käse"), QStringLiteral("kg"), 10.0}};
    QVERIFY_THROWS_EXCEPTION(std::exception, uebernimm_preise(db->con, gewaehlt));
    QCOMPARE(zutaten_zeilen(db->con), vorher);
}

void TestStores::positionen_aus_text() {
    const Belegergebnis ergebnis =
        aus_text(QStringLiteral("Zahnstocher 1000 Stk 3,50\nSumme 3,50\nMilch 3 l 2,97"),
                 Quelle::Texterkennung);
    QCOMPARE(ergebnis.positionen.size(), 2);
    const Belegposition& zahnstocher = ergebnis.positionen[0];
    QCOMPARE(zahnstocher.name, QStringLiteral("Zahnstocher"));
    QCOMPARE(zahnstocher.einheit, std::optional(QStringLiteral("Stück")));
    QCOMPARE(zahnstocher.menge, std::optional(1000.0));
    QCOMPARE(zahnstocher.einzelpreis, 0.0035);
    QCOMPARE(zahnstocher.quelle, Quelle::Texterkennung);
    QCOMPARE(ergebnis.positionen[1].einzelpreis, 0.99);
}

QTEST_GUILESS_MAIN(TestStores)
#include "test_stores.moc"
