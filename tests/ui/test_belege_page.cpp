#include "db.h"
#include "eingabe.h"
#include "gerichte_store.h"
#include "main_window.h"
#include "modelle/auswirkung_modell.h"
#include "modelle/belegzeilen_modell.h"
#include "ocr.h"
#include "pages/belege_page.h"
#include "rezeptur.h"
#include "test_support.h"
#include "theme.h"
#include "zuordnung_store.h"
#include "zutaten_abgleich.h"
#include "zutaten_store.h"

#include "anweisung.h"

#include <algorithm>

#include <QAbstractItemModel>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <memory>
#include <optional>
#include <stdexcept>

using namespace zelvo;

namespace {

// Readings under the test's control, without a thread: each reports when the test answers
// it, or, where the vorgaenge heed a cancel, as soon as the page asks it to stop.
class Steuerung {
public:
    // Gives the page its two hooks: whether recognition is available, which counts the questions,
    // and how to create a reading. Both hold `this`, so the Steuerung has to outlive the page that
    // uses them.
    Erkennung erkennung(bool verfuegbar = true) {
        return {[this, verfuegbar] {
                    ++gefragt;
                    return verfuegbar;
                },
                [this](const QString& pfad, QObject* eltern) -> Lesevorgang* {
                    return new Attrappe(pfad, eltern, *this);
                }};
    }

    // Delivers text to the running reading of that path, parsed as recognised text. If none is
    // running, because it was stopped, has answered or was deleted, nothing happens; tests use
    // that to try a late answer.
    void antworte(const QString& pfad, const QString& text) {
        if (Attrappe* l = laufend(pfad))
            l->melde(aus_text(text, Quelle::Texterkennung));
    }
    void scheitere(const QString& pfad, const QString& meldung) {
        if (Attrappe* l = laufend(pfad))
            l->melde_fehler(meldung);
    }

    // Counts readings ever started, not those still running, so it stays true after they have
    // reported.
    bool begonnen(int n) const { return anfaenge.size() >= n; }
    QStringList angefangen() const { return anfaenge; }
    // Whether the reading of `pfad` has reported or gone.
    bool beendet(const QString& pfad) const { return fertige.contains(pfad); }
    // Whether the page asked the reading of `pfad` to stop.
    bool abgebrochen(const QString& pfad) const { return abbrueche.contains(pfad); }
    // Whether a reading was deleted while it still ran.
    bool geloescht_waehrend_lesen = false;

    // Whether a cancelled reading stops; otherwise it answers late all the same.
    bool beachtet_abbruch = true;
    // How often the page asked whether recognition is available. Building a page asks once, so a
    // value of 1 later on means that no further question was put.
    int gefragt = 0;

private:
    // One reading under the test's control. It goes from created through started to reported, and
    // it writes each step into the Steuerung, whose private members it may use as a nested class.
    // Those records stay readable after the reading itself has been deleted.
    class Attrappe final : public Lesevorgang {
    public:
        // The parent goes on to the base class, so the page's object tree owns the reading and
        // deletes it with the page.
        Attrappe(const QString& pfad, QObject* eltern, Steuerung& steuerung)
            : Lesevorgang(pfad, eltern)
            , steuerung(steuerung) {}
        // Deleting a reading that has not reported yet is recorded, as some tests forbid it and
        // one requires it. Taking itself out of the list matters: laufend() would otherwise follow
        // a pointer to a deleted object when a test answers after the page is gone.
        ~Attrappe() override {
            if (laeuft())
                steuerung.geloescht_waehrend_lesen = true;
            steuerung.fertige.insert(pfad);
            steuerung.vorgaenge.removeAll(this);
        }
        // Only takes note; no work begins. The reading then waits until the test answers, fails or
        // cancels it.
        void starte() override {
            begonnen = true;
            steuerung.anfaenge << pfad;
            steuerung.vorgaenge << this;
        }
        // The request is recorded in either case. When cancels are heeded, the failure is
        // signalled at once, while the page is still inside its call to abbrechen(), so the page
        // has to cope with a report coming back at that moment.
        void abbrechen() override {
            steuerung.abbrueche.insert(pfad);
            if (steuerung.beachtet_abbruch)
                melde_fehler(QStringLiteral("Abgebrochen."));
        }
        // Running means started and not yet reported. A reading that was created but never started
        // does not count.
        bool laeuft() const override { return begonnen && !gemeldet; }

        // The end is recorded before the signal goes out, so a receiver already sees laeuft() as
        // false. The signal comes last, and no member is touched after it.
        void melde(const Belegergebnis& ergebnis) {
            if (ende())
                emit fertig(ergebnis);
        }
        void melde_fehler(const QString& meldung) {
            if (ende())
                emit fehler(meldung);
        }

    private:
        // Lets exactly one report through. The first call marks the reading as done and returns
        // true; a later answer or failure gets false and is dropped, so the page never hears from
        // one reading twice.
        bool ende() {
            if (!laeuft())
                return false;
            gemeldet = true;
            steuerung.fertige.insert(pfad);
            return true;
        }
        Steuerung& steuerung;
        bool begonnen = false;
        bool gemeldet = false;
    };

    // Compares the path and also whether the reading still runs, since the same path may have been
    // read before. Returns null if there is none.
    Attrappe* laufend(const QString& pfad) const {
        for (Attrappe* l : vorgaenge)
            if (l->pfad == pfad && l->laeuft())
                return l;
        return nullptr;
    }

    // Pointers that do not own: the readings belong to the page, and each removes itself here in
    // its destructor.
    QList<Attrappe*> vorgaenge;
    QStringList anfaenge;
    QSet<QString> fertige;
    QSet<QString> abbrueche;
};

// Closes any modal widget that appears and remembers its title: for steps after which
// no box must show, so that a wrong one fails the test instead of blocking it.
class KeinDialog {
public:
    // Looks every 10 ms for a modal widget. That works even while a dialog blocks the test,
    // because the dialog's own event loop runs the timer. Without an event loop nothing is seen,
    // which is why tests wait some 20 or 30 ms before they check that no title was noted.
    KeinDialog() {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                titel << modal->windowTitle();
                modal->close();
            }
        });
        timer.start();
    }
    QStringList titel;

private:
    QTimer timer;
};

// Picks `pfad` in the file dialog that the next step opens, as a user would.
void waehle_im_dialog(const QString& pfad) {
    // Must be called before the step that opens the dialog, as that step does not return until the
    // dialog closes. The zero timer then fires inside the dialog's event loop.
    QTimer::singleShot(0, [pfad] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        dialog->selectFile(pfad);
        // The cast is needed because QFileDialog declares accept() protected while QDialog has it
        // public. The call is virtual, so the file dialog's own version still runs.
        static_cast<QDialog*>(dialog)->accept();
    });
}

using Spalte = BelegzeilenModell::Spalte;

QModelIndex zelle(const BelegePage& page, int r, int spalte) {
    return page.zeilen->index(r, spalte);
}

QString zeigt(const BelegePage& page, int r, int spalte) {
    return zelle(page, r, spalte).data().toString();
}

bool angehakt(const BelegePage& page, int r) {
    return zelle(page, r, Spalte::Uebernehmen).data(Qt::CheckStateRole).value<Qt::CheckState>() ==
           Qt::Checked;
}

// Goes through setData() like a click on the box. The QVERIFY fails the test if the model refuses,
// but it only leaves this helper and not the calling test.
void hake(const BelegePage& page, int r, bool an) {
    QVERIFY(page.zeilen->setData(zelle(page, r, Spalte::Uebernehmen),
                                 an ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole));
}

// Writes a cell as its editor would; a price as text is read as the user typed it.
void setze(const BelegePage& page, int r, int spalte, const QVariant& wert) {
    QVERIFY(page.zeilen->setData(zelle(page, r, spalte), wert));
}

// The cell shows the ingredient's name and carries its id in the edit role. For "+ neu anlegen"
// the id is NEU, which appears as -1 in the expected rows.
qint64 zutat_id(const BelegePage& page, int r) {
    return zelle(page, r, Spalte::Zutat).data(Qt::EditRole).toLongLong();
}

// Opens the chooser of row `r` as a double click would.
Zutatenwahl* oeffne_wahl(const BelegePage& page, int r) {
    // The view creates the editor through its delegate, and indexWidget() then returns it. The
    // result is null if the cell did not open with a Zutatenwahl, so callers have to check it.
    const QModelIndex i = zelle(page, r, Spalte::Zutat);
    page.tabelle->setCurrentIndex(i);
    page.tabelle->edit(i);
    return qobject_cast<Zutatenwahl*>(page.tabelle->indexWidget(i));
}

// The chooser's entries of row `r`, its editor closed again untouched.
QStringList eintraege(const BelegePage& page, int r) {
    // Opening the editor is the only way to see what it offers. Escape closes it without writing,
    // so reading the entries leaves the row as it was, though the table's current cell moves
    // there.
    Zutatenwahl* box = oeffne_wahl(page, r);
    if (!box)
        return {};
    QStringList texte;
    for (int i = 0; i < box->count(); ++i)
        texte << box->itemText(i);
    QTest::keyClick(box, Qt::Key_Escape);
    return texte;
}

// Chooses the ingredient `name` ("+ neu anlegen" for a new one) in the chooser of row `r`.
void waehle(const BelegePage& page, int r, const QString& name) {
    Zutatenwahl* box = oeffne_wahl(page, r);
    QVERIFY(box);
    int treffer = -1;
    // Entries read "Name (unit)", so "Cheddar" finds "Cheddar (kg)", while "+ neu anlegen" has no
    // unit and must match exactly. Adding " (" keeps "Salat" from finding a longer name such as
    // "Salatgurke (kg)". The first match wins.
    for (int i = 0; i < box->count() && treffer < 0; ++i)
        if (box->itemText(i) == name || box->itemText(i).startsWith(name + QStringLiteral(" (")))
            treffer = i;
    QVERIFY2(treffer >= 0, qPrintable(name));
    // Setting the index from code does not emit activated(), which Qt keeps for the user's own
    // choice. It is emitted by hand so that the choice is committed and the editor closes.
    box->setCurrentIndex(treffer);
    emit box->activated(treffer);
    // The editor is removed only once the event loop runs, so the wait keeps the next step from
    // meeting an editor that is still open.
    QTRY_VERIFY(!page.tabelle->indexWidget(zelle(page, r, Spalte::Zutat)));
}

// What a row shows and carries, for comparing the table before and after.
QStringList zeile(const BelegePage& page, int r) {
    // Puts what is shown beside what was read, so a name edited in the table differs from the one
    // in the reading. The last field is the number of entries in the chooser; it changes if the
    // list of ingredients behind the page was replaced.
    const Belegposition& gelesen = page.zeilen->pruefung().zeile(r).position;
    return {angehakt(page, r) ? QStringLiteral("x") : QStringLiteral("-"),
            zeigt(page, r, Spalte::Position),
            zeigt(page, r, Spalte::Preis),
            zeigt(page, r, Spalte::Zutat),
            QString::number(zutat_id(page, r)),
            gelesen.name,
            gelesen.einheit.value_or(QStringLiteral("kg")),
            QString::number(eintraege(page, r).size())};
}

QList<QStringList> tabelle(const BelegePage& page) {
    QList<QStringList> zeilen;
    for (int r = 0; r < page.zeilen->rowCount(); ++r)
        zeilen << zeile(page, r);
    return zeilen;
}

QStringList positionsnamen(const BelegePage& page) {
    QStringList namen;
    for (int r = 0; r < page.zeilen->rowCount(); ++r)
        namen << zeigt(page, r, Spalte::Position);
    return namen;
}

// Every ingredient as "name|einheit|preis|lieferant|stempel", in id order; the stamp
// tells whether the row was touched since `alle_stempel_alt` ran.
QStringList zutaten(zelvo::Verbindung& con) {
    QStringList zeilen;
    // The stamp is compared inside SQL, so each row says "alt" or "neu" and no test depends on the
    // time it runs.
    zelvo::Anweisung q(con,
                       "SELECT name, einheit, preis_pro_einheit, lieferant, "
                       "aktualisiert_am = '2000-01-01 00:00:00' AS alt FROM zutat ORDER BY id");
    while (q.schritt())
        zeilen << QStringLiteral("%1|%2|%3|%4|%5")
                      .arg(QString::fromStdString(q.spalte(0).bytes()),
                           QString::fromStdString(q.spalte(1).bytes()),
                           QString::number(q.spalte(2).kommazahl()),
                           QString::fromStdString(q.spalte(3).bytes()),
                           q.spalte(4).ganzzahl() ? QStringLiteral("alt") : QStringLiteral("neu"));
    return zeilen;
}

// Gives each ingredient the same old stamp. A row written afterwards reads "neu" even if its price
// did not change, so tests can prove that a row was not touched at all.
void alle_stempel_alt(zelvo::Verbindung& con) {
    zelvo::fuehre_aus(con, "UPDATE zutat SET aktualisiert_am = '2000-01-01 00:00:00'");
}

// The sample kitchen as zutaten() reports it, in id order: index 0 is id 1, so the Cheddar with id
// 3 stands at index 2. The stamps read "alt" only after alle_stempel_alt() ran.
const QStringList BEISPIEL{"Rinderhack|kg|8.9|Metzgerei Bauer|alt",
                           "Burger-Bun|Stück|0.35|Bäckerei Wolf|alt",
                           "Cheddar|kg|11.5|Großmarkt|alt", "Pommes (TK)|kg|2.2|Großmarkt|alt",
                           "Salat|kg|3.8|Großmarkt|alt"};

// States an expected database by its differences: `ersetzt` replaces rows by index, counted from
// 0, and `neu` is appended, because new ingredients get the highest ids. {{2,
// "Cheddar|kg|12|Großmarkt|neu"}} changes the third row and keeps the other four.
QStringList beispiel_mit(std::initializer_list<std::pair<int, QString>> ersetzt,
                         const QStringList& neu = {}) {
    QStringList zeilen = BEISPIEL;
    for (const auto& [i, z] : ersetzt)
        zeilen[i] = z;
    return zeilen + neu;
}

const QString SO_NICHT =
    QStringLiteral("Keine Positionen erkannt. Text prüfen oder manuell einfügen.");

} // namespace

class TestBelegePage : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void vorschlag_data();
    void vorschlag();
    void aufbau_data();
    void aufbau();
    void zeilen_aus_text();
    void neuer_text_baut_alle_zeilen_neu();
    void lange_liste_jede_zeile_data();
    void lange_liste_jede_zeile();
    void text_ohne_positionen_leert_die_tabelle_data();
    void text_ohne_positionen_leert_die_tabelle();
    void einfuegen_data();
    void einfuegen();
    void uebernehmen_data();
    void uebernehmen();
    void bearbeiteter_name_legt_an();
    void preis_und_zutat_tippen();
    void auswirkung_in_den_roten_bereich_data();
    void auswirkung_in_den_roten_bereich();
    void auswirkung_durch_grundrezepte();
    void zeilen_zeigen_was_gelesen_wurde();
    void datei_fallen_lassen();
    void rad_aendert_die_wahl_nur_mit_fokus();
    void fehlschlag_schreibt_nichts_data();
    void fehlschlag_schreibt_nichts();
    void navigation_behaelt_alles();
    void auswirkung_folgt_aenderungen_anderswo_data();
    void auswirkung_folgt_aenderungen_anderswo();
    void dateidialog();
    void datei_ohne_erkennung();
    void fehler_behaelt_die_zeilen_data();
    void fehler_behaelt_die_zeilen();
    void zwei_erkennungen_ueberlappen_data();
    void zwei_erkennungen_ueberlappen();
    void lesen_abbrechen();
    void schliessen_waehrend_erkennung_data();
    void schliessen_waehrend_erkennung();
    void beleg_bis_zur_kalkulation();
    void schliessen_waehrend_echter_erkennung();
    void lieferant_und_artikelnummer();
    void gebinde_durch_die_seite();
    void lieferant_gewechselt_bringt_sein_gedaechtnis();
    void passt_ins_fenster_data();
    void passt_ins_fenster();
    void preis_unter_einem_cent_data();
    void preis_unter_einem_cent();
    void rueckgaengig_nicht_neben_abbrechen();
    void aeltere_rechnung_auch_nach_eigener_wahl();

private:
    // The page under test with a chooser that opens no dialog. The chooser reads naechste_datei at
    // the time of the call, so a test can change the file between two readings.
    std::unique_ptr<BelegePage> seite(bool verfuegbar = true) {
        auto page = std::make_unique<BelegePage>(db->con, steuerung->erkennung(verfuegbar));
        page->waehle_datei = [this] { return naechste_datei; };
        return page;
    }

    std::unique_ptr<test::TestDatenbank> db;
    std::unique_ptr<Steuerung> steuerung;
    QString naechste_datei;
};

// Runs before each row of data as well, so a row that makes readings ignore cancels, or that
// changes prices, cannot affect the next one.
void TestBelegePage::init() {
    db = std::make_unique<test::TestDatenbank>();
    steuerung = std::make_unique<Steuerung>();
    naechste_datei = QStringLiteral("/beleg/a.png");
}

// The pages are local to the tests and already destroyed here. They refer to both objects, so a
// page kept longer than its test would be left with dangling references.
void TestBelegePage::cleanup() {
    steuerung.reset();
    db.reset();
}

// The rows fix the rules of the suggestion: words are separated by white space only, compared
// without case, and count from three characters on. The ingredient sharing the most words wins and
// the earlier one on a tie. A word that ends in an ingredient's name, or is its plural, counts
// too, but one that merely begins with it does not.
void TestBelegePage::vorschlag_data() {
    QTest::addColumn<QStringList>("zutaten");
    QTest::addColumn<QString>("position");
    QTest::addColumn<QString>("vorschlag");

    const QStringList kueche{"Burger-Bun", "Cheddar", "Pommes (TK)", "Rinderhack", "Salat"};
    const QStringList gouda{"Gouda", "Gouda jung", "Tomaten geschält", "Tomaten passiert"};
    QTest::addRow("one shared word") << kueche << "Rinderhack 20% Fett"
                                     << "Rinderhack";
    QTest::addRow("upper case") << kueche << "CHEDDAR SCHEIBEN"
                                << "Cheddar";
    // "TK" has two characters and is dropped, so it never has to match "(TK)" with its brackets;
    // "Pommes" alone decides.
    QTest::addRow("punctuation stays, short word dropped") << kueche << "Pommes frites TK"
                                                           << "Pommes (TK)";
    // "Burger-Bun" is a single word, and neither "Burger" nor "Bun" equals it.
    QTest::addRow("hyphenated name is one word") << kueche << "Burger Bun Sesam"
                                                 << "";
    QTest::addRow("comma stays part of the word") << kueche << "Cheddar, gerieben"
                                                  << "";
    QTest::addRow("a compound ending in an ingredient's name") << kueche << "Eisbergsalat"
                                                               << "Salat";
    QTest::addRow("a plural") << kueche << "Burger-Buns"
                              << "Burger-Bun";
    QTest::addRow("no word's beginning") << kueche << "Salatschüssel"
                                         << "";
    QTest::addRow("too short for any word") << kueche << "Ei"
                                            << "";
    // "Tomaten" is shared with two ingredients, one word each. The later one does not replace the
    // earlier, because it would need more shared words.
    QTest::addRow("tie goes to the first") << gouda << "Tomaten stückig"
                                           << "Tomaten geschält";
    // "Gouda" shares one word and "Gouda jung" two, so the later entry wins here.
    QTest::addRow("two shared words beat one") << gouda << "Gouda jung 45%"
                                               << "Gouda jung";
    QTest::addRow("a later one needs more") << gouda << "Gouda alt"
                                            << "Gouda";

    QTest::addRow("umlauts lower-cased") << QStringList{"Äpfel"} << "ÄPFEL rot"
                                         << "Äpfel";
    QTest::addRow("no-break space separates")
        << kueche << QStringLiteral("Cheddar\u00A0Scheiben") << "Cheddar";
    QTest::addRow("information separator separates")
        << kueche << QStringLiteral("Salat\u001Cbunt") << "Salat";
    QTest::addRow("ideographic space separates")
        << kueche << QStringLiteral("Salat\u3000bunt") << "Salat";
    // Each of these characters takes two UTF-16 units. Three of them have a QString size of 6 and
    // two have 4, so measuring by size() would let the pair in the next row pass as a word of
    // three.
    QTest::addRow("three characters outside the BMP are a word")
        << QStringList{QStringLiteral("\U0001D538\U0001D539\U0001D53B Tee")}
        << QStringLiteral("\U0001D538\U0001D539\U0001D53B Kaffee")
        << QStringLiteral("\U0001D538\U0001D539\U0001D53B Tee");
    QTest::addRow("two characters outside the BMP are too short")
        << QStringList{QStringLiteral("\U0001D538\U0001D539 Tee")}
        << QStringLiteral("\U0001D538\U0001D539 Kaffee") << "";
    // Counting each repetition would give "Salz" 3 and "Pfeffer weiß" 2. Counted once each it is 1
    // against 2, and the better match wins.
    QTest::addRow("a word repeated in the position counts once")
        << QStringList{"Pfeffer weiß", "Salz"} << "Salz Salz Salz Pfeffer weiß"
        << "Pfeffer weiß";
    QTest::addRow("a word repeated in the ingredient counts once")
        << QStringList{"Pfeffer weiß", "Salz Salz Salz"} << "Salz Pfeffer weiß"
        << "Pfeffer weiß";
    QTest::addRow("no ingredients") << QStringList{} << "Cheddar"
                                    << "";
}

void TestBelegePage::vorschlag() {
    QFETCH(QStringList, zutaten);
    QFETCH(QString, position);
    QFETCH(QString, vorschlag);
    QList<ZutatZeile> zeilen;
    // The ids start at 100 so that they differ from the positions in the list. A result that was
    // an index and not an id would not lead back to the expected name below.
    for (qsizetype i = 0; i < zutaten.size(); ++i)
        zeilen.append({100 + i, zutaten[i]});
    const std::optional<qint64> id = _match_zutat(position, Zutatenliste(zeilen));
    if (vorschlag.isEmpty()) {
        QVERIFY2(!id, qPrintable(QStringLiteral("suggested %1").arg(*id)));
    } else {
        QVERIFY(id);
        QCOMPARE(zutaten.value(*id - 100), vorschlag);
    }
}

void TestBelegePage::aufbau_data() {
    QTest::addColumn<bool>("verfuegbar");
    QTest::addColumn<QString>("status");
    QTest::addRow("with recognition") << true << "";
    QTest::addRow("without recognition") << false << ohne_ocr_hinweis();
}

void TestBelegePage::aufbau() {
    QFETCH(bool, verfuegbar);
    QFETCH(QString, status);
    const auto page = seite(verfuegbar);
    // Building the page asks for the availability exactly once, and the answer decides whether the
    // hint about missing recognition shows.
    QCOMPARE(steuerung->gefragt, 1);
    QCOMPARE(page->meldezeile->text(), status);
    QCOMPARE(page->meldezeile->objectName(), QStringLiteral("sub"));
    // A long status wraps instead of widening the page beyond the window.
    QVERIFY(page->meldezeile->wordWrap());
    QCOMPARE(page->tabelle->model(), page->zeilen);
    QCOMPARE(page->zeilen->rowCount(), 0);
    QCOMPARE(page->zeilen->columnCount(), 8);
    QStringList koepfe;
    // Only the first six headings are compared. The remaining two of the eight columns are the
    // packs and the article numbers.
    for (int c = 0; c < 6; ++c)
        koepfe << page->zeilen->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(koepfe,
             (QStringList{"Übernehmen", "Position", "€ / Einheit", "→ Zutat", "Hinweis", "Menge"}));
    // Short enough not to be cut with the packs and article numbers shown; whole on hover.
    QCOMPARE(page->zeilen->headerData(1, Qt::Horizontal, Qt::ToolTipRole).toString(),
             QStringLiteral("Erkannte Position"));
    QVERIFY(page->tabelle->verticalHeader()->isHidden());
    QCOMPARE(page->tabelle->horizontalHeader()->sectionResizeMode(1), QHeaderView::Stretch);
    QCOMPARE(page->tabelle->horizontalHeader()->sectionResizeMode(3), QHeaderView::Stretch);
    // 90 px, or what its header text needs where that is more, so it is never cut.
    QCOMPARE(page->tabelle->columnWidth(0),
             std::max(90, page->tabelle->horizontalHeader()->sectionSizeHint(0)));
    QVERIFY(page->tabelle->columnWidth(0) >= 90);
    QCOMPARE(page->tabelle->columnWidth(2),
             std::max(90, page->tabelle->horizontalHeader()->sectionSizeHint(2)));
    QCOMPARE(page->uebernehmen_knopf->text(), QStringLiteral("Preise übernehmen"));
    QCOMPARE(page->uebernehmen_knopf->objectName(), QStringLiteral("primary"));
    QVERIFY(!page->uebernehmen_knopf->isEnabled());
    // No reading exists until a file has been chosen; other tests use this pointer to tell whether
    // one was started.
    QVERIFY(!page->lesung);
}

// The rows are chosen for their place in the list and for their note: 200 leaves 2 when divided by
// 3 and gets a note below, while 0 and 399 leave 0 and get none.
void TestBelegePage::lange_liste_jede_zeile_data() {
    QTest::addColumn<int>("zeile");
    QTest::addColumn<bool>("ans_ende");
    QTest::addRow("first row, in view") << 0 << false;
    QTest::addRow("middle row, never seen") << 200 << false;
    QTest::addRow("last row, never seen") << 399 << false;
    QTest::addRow("last row, scrolled to") << 399 << true;
    QTest::addRow("first row, scrolled away") << 0 << true;
}

void TestBelegePage::lange_liste_jede_zeile() {
    // Rows far from the view hold their check and their choice like the rows on screen:
    // the take-over reads them and the notes follow them.
    QFETCH(int, zeile);
    QFETCH(bool, ans_ende);
    QString text;
    // Each third line is in litres although Rinderhack is kept in kilograms. The differing unit
    // gives that row a note and leaves it unchecked, so the list mixes both kinds of row.
    for (int i = 0; i < 400; ++i)
        text += i % 3 == 2 ? QStringLiteral("Rinderhack Los %1 2 l 19,00\n").arg(i)
                           : QStringLiteral("Rinderhack Los %1 2 kg 19,00\n").arg(i);
    const auto page = seite();
    page->resize(1040, 680);
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    page->text_gelesen(text);
    QApplication::processEvents();
    QCOMPARE(page->zeilen->rowCount(), 400);
    if (ans_ende) {
        page->tabelle->scrollToBottom();
        QApplication::processEvents();
        // What comes into view is drawn from the rows as they stand.
        QVERIFY(page->tabelle->viewport()->rect().contains(
            page->tabelle->visualRect(zelle(*page, 399, Spalte::Uebernehmen))));
    }
    const QString name = QStringLiteral("Rinderhack Los %1").arg(zeile);
    // Looks the row up by name in what a take-over would write now. No value means that the row is
    // not part of it, because it is unchecked; otherwise the result is the chosen id, or NEU.
    const auto gewaehlt_als = [&]() -> std::optional<qint64> {
        for (const Uebernahmezeile& z : page->zeilen->pruefung().uebernahme())
            if (z.name == name)
                return z.zutat_id;
        return std::nullopt;
    };

    QCOMPARE(eintraege(*page, zeile).value(0), QStringLiteral("+ neu anlegen"));
    QCOMPARE(zeigt(*page, zeile, Spalte::Zutat), QStringLiteral("Rinderhack"));
    // A row with a note starts unchecked, any other checked.
    const bool mit_hinweis = !zeigt(*page, zeile, Spalte::Hinweis).isEmpty();
    QCOMPARE(mit_hinweis, zeile % 3 == 2);
    QCOMPARE(angehakt(*page, zeile), !mit_hinweis);
    QCOMPARE(gewaehlt_als().has_value(), !mit_hinweis);

    // Ticking overrules the note: the row joins the take-over with the ingredient that was
    // suggested for it.
    hake(*page, zeile, true);
    QCOMPARE(gewaehlt_als(), std::optional<qint64>(zutat_id(*page, zeile)));
    waehle(*page, zeile, QStringLiteral("+ neu anlegen"));
    QCOMPARE(gewaehlt_als(), std::optional<qint64>(NEU));
    // For a new ingredient there is no stored unit to differ from, so the note about it disappears
    // with the choice.
    QCOMPARE(zeigt(*page, zeile, Spalte::Hinweis), QString());
    hake(*page, zeile, false);
    QCOMPARE(gewaehlt_als(), std::nullopt);
}

void TestBelegePage::zeilen_aus_text() {
    // Names are in German order, capitals and small letters alike, so the tie below goes
    // to 'apfel rot'.
    zelvo::fuehre_aus(db->con, "INSERT INTO zutat(name) VALUES ('apfel rot'), ('Zwiebel rot')");
    const auto page = seite();
    // Seven lines, five positions: the supplier's line has no amount, and "Summe" is recognised as
    // a total.
    page->text_gelesen(QStringLiteral("Großmarkt\n"
                                      "Rinderhack 2 kg 19,00\n"
                                      "Eisbergsalat 2 Stk 3,00\n"
                                      "Kräutermix 3,49\n"
                                      "Summe 25,49\n"
                                      "Salz 1000 kg 1,00\n"
                                      "rot Mischung 3,00\n"));

    QCOMPARE(page->meldezeile->text(),
             QStringLiteral("5 Position(en) erkannt – prüfen und übernehmen."));
    QVERIFY(page->uebernehmen_knopf->isEnabled());
    // Prices are per unit: 19,00 for 2 kg gives 9,50, and 1,00 for 1000 kg gives 0,001 with a
    // third place, as 0,00 would hide it. "rot Mischung" shares one word with both inserted
    // ingredients, and the first in order wins, id 6. The last field is 8 in each row: seven
    // ingredients and the entry for a new one.
    const QList<QStringList> erwartet{
        {"x", "Rinderhack", "9,50", "Rinderhack", "1", "Rinderhack", "kg", "8"},
        // A compound of an ingredient's name is suggested; its unit is not the salad's.
        {"-", "Eisbergsalat", "1,50", "Salat", "5", "Eisbergsalat", "Stück", "8"},
        // New ingredients are created only when ticked.
        {"-", "Kräutermi", "3,49", "+ neu anlegen", "-1", "Kräutermi", "kg", "8"},
        {"-", "Salz", "0,001", "+ neu anlegen", "-1", "Salz", "kg", "8"},
        {"x", "rot Mischung", "3,00", "apfel rot", "6", "rot Mischung", "kg", "8"},
    };
    QCOMPARE(tabelle(*page), erwartet);

    const QStringList alle{"+ neu anlegen", "apfel rot (kg)",   "Burger-Bun (Stück)",
                           "Cheddar (kg)",  "Pommes (TK) (kg)", "Rinderhack (kg)",
                           "Salat (kg)",    "Zwiebel rot (kg)"};
    QCOMPARE(eintraege(*page, 0), alle);
    Zutatenwahl* box = oeffne_wahl(*page, 0);
    // Each entry carries its id as user data, and the first one carries NEU, so the choice does
    // not depend on the text shown.
    QCOMPARE(box->itemData(0, Qt::UserRole), QVariant(NEU));
    QTest::keyClick(box, Qt::Key_Escape);
    // Every chooser offers the same entries.
    for (int r = 1; r < page->zeilen->rowCount(); ++r)
        QCOMPARE(eintraege(*page, r), alle);

    // The tick sits alone and centred in its cell: a click there toggles it, one beside
    // it does not.
    page->resize(1040, 680);
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    QVERIFY(zeigt(*page, 0, Spalte::Uebernehmen).isEmpty());
    // The cell's rectangle is only meaningful once the window is shown and laid out, hence the
    // wait before it.
    const QRect feld = page->tabelle->visualRect(zelle(*page, 0, Spalte::Uebernehmen));
    QTest::mouseClick(page->tabelle->viewport(), Qt::LeftButton, {}, feld.center());
    QVERIFY(!angehakt(*page, 0));
    QTest::mouseClick(page->tabelle->viewport(), Qt::LeftButton, {}, feld.center());
    QVERIFY(angehakt(*page, 0));
    QTest::mouseClick(page->tabelle->viewport(), Qt::LeftButton, {},
                      QPoint(feld.left() + 3, feld.center().y()));
    QVERIFY(angehakt(*page, 0));
}

void TestBelegePage::neuer_text_baut_alle_zeilen_neu() {
    const auto page = seite();
    page->text_gelesen(QStringLiteral("Cheddar 1 kg 12,00\nSalat 1 kg 4,00\nRinderhack 1 kg 9,00"));
    // Row 0 is changed in three ways, tick, price and ingredient. None of them may carry over to
    // the row that takes its place.
    hake(*page, 0, false);
    setze(*page, 0, Spalte::Preis, 99.0);
    waehle(*page, 0, QStringLiteral("+ neu anlegen"));
    // An editor open on a former row goes with it.
    const QPointer<Zutatenwahl> offen = oeffne_wahl(*page, 1);
    QVERIFY(offen);

    page->text_gelesen(QStringLiteral("Pommes 2 kg 5,00"));
    // Editors are deleted through deleteLater(), and without a running event loop that waits.
    // Sending the pending deletions makes the QPointer go null now if the editor was really let
    // go.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(offen.isNull());
    // 5,00 for 2 kg is 2,50 each, ticked and with its own suggestion as in a new table. The
    // chooser has 6 entries: the five sample ingredients and the one for a new ingredient.
    QCOMPARE(tabelle(*page), (QList<QStringList>{{"x", "Pommes", "2,50", "Pommes (TK)", "4",
                                                  "Pommes", "kg", "6"}}));
}

void TestBelegePage::text_ohne_positionen_leert_die_tabelle_data() {
    QTest::addColumn<bool>("ueber_erkennung");
    QTest::addColumn<QString>("text");
    QTest::addRow("pasted text without amounts") << false << "Großmarkt\nLieferung am Montag";
    QTest::addRow("only totals") << false << "Zwischensumme 85,37\nGesamt 91,35";
    QTest::addRow("empty recognition") << true << "";
    QTest::addRow("recognised text without amounts") << true << "Vielen Dank für Ihren Einkauf";
}

void TestBelegePage::text_ohne_positionen_leert_die_tabelle() {
    QFETCH(bool, ueber_erkennung);
    QFETCH(QString, text);
    const auto page = seite();
    page->text_gelesen(QStringLiteral("Cheddar 1 kg 12,00\nSalat 1 kg 4,00"));
    QCOMPARE(page->zeilen->rowCount(), 2);

    KeinDialog waechter;
    if (ueber_erkennung) {
        // The same outcome is expected along both ways into the page: text pasted by the user, and
        // a reading that succeeds but contains no positions.
        page->waehle_beleg();
        steuerung->antworte(naechste_datei, text);
        QTRY_COMPARE(page->meldezeile->text(), SO_NICHT);
    } else {
        page->text_gelesen(text);
        QCOMPARE(page->meldezeile->text(), SO_NICHT);
    }
    QCOMPARE(page->zeilen->rowCount(), 0);
    QVERIFY(!page->uebernehmen_knopf->isEnabled());
    QTest::qWait(30);
    QCOMPARE(waechter.titel, QStringList());
}

void TestBelegePage::einfuegen_data() {
    QTest::addColumn<QString>("eingabe");
    QTest::addColumn<bool>("annehmen");
    QTest::addColumn<bool>("aendert");
    QTest::addRow("spaces and line breaks") << " \n\t \r\n  " << true << false;
    QTest::addRow("white space Qt does not call space")
        << QStringLiteral("\u001C\u3000\u2029\u00A0") << true << false;
    QTest::addRow("empty") << "" << true << false;
    QTest::addRow("cancelled") << "Cheddar 1 kg 12,00" << false << false;
    QTest::addRow("invoice text") << "  Cheddar 1 kg 12,00\n" << true << true;
}

void TestBelegePage::einfuegen() {
    QFETCH(QString, eingabe);
    QFETCH(bool, annehmen);
    QFETCH(bool, aendert);
    const auto page = seite();
    page->text_gelesen(QStringLiteral("Salat 1 kg 4,00\nRinderhack 1 kg 9,00"));
    hake(*page, 1, false);
    // A marker and not a real status: if it is still there afterwards, the page did not write to
    // the line at all.
    page->meldezeile->setText(QStringLiteral("vorher"));

    QString titel, beschriftung;
    bool mehrzeilig = false;
    // Set up before fuege_text_ein(), which blocks until its dialog is closed. The timer runs
    // inside that dialog, notes what it shows and then answers it.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        titel = dialog->windowTitle();
        beschriftung = dialog->labelText();
        mehrzeilig = dialog->testOption(QInputDialog::UsePlainTextEditForTextInput);
        QVERIFY(dialog->textValue().isEmpty());
        dialog->setTextValue(eingabe);
        annehmen ? dialog->accept() : dialog->reject();
    });
    page->fuege_text_ein();
    QCOMPARE(titel, QStringLiteral("Text einfügen"));
    QCOMPARE(beschriftung, QStringLiteral("Rechnungstext hier einfügen:"));
    QVERIFY(mehrzeilig);

    if (aendert) {
        QCOMPARE(positionsnamen(*page), QStringList{"Cheddar"});
        QCOMPARE(page->meldezeile->text(),
                 QStringLiteral("1 Position(en) erkannt – prüfen und übernehmen."));
    } else {
        // Blank or cancelled input must leave the rows alone, including the tick removed above,
        // and must not count as a text without positions, which would empty the table.
        QCOMPARE(positionsnamen(*page), (QStringList{"Salat", "Rinderhack"}));
        QVERIFY(!angehakt(*page, 1));
        QCOMPARE(page->meldezeile->text(), QStringLiteral("vorher"));
        QVERIFY(page->uebernehmen_knopf->isEnabled());
    }
    QCOMPARE(steuerung->gefragt, 1); // pasting asks for no recognition
}

// Each row gives the receipt's text, what the user changes, and the complete list of ingredients
// expected afterwards. Comparing the whole list also shows ingredients that were written without
// need, through their stamps.
void TestBelegePage::uebernehmen_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("preise");  // per row; "=" leaves the cell as built
    QTest::addColumn<QList<bool>>("haken");   // per row
    QTest::addColumn<QStringList>("wahl");    // per row; "=" leaves the suggestion
    QTest::addColumn<QString>("vorher");      // SQL run after the rows were built
    QTest::addColumn<QStringList>("zutaten"); // afterwards, in id order
    QTest::addColumn<QString>("status");

    const QString nichts = QStringLiteral("0 Preis(e) aktualisiert, 0 Zutat(en) neu angelegt.");
    const QString eins = QStringLiteral("1 Preis(e) aktualisiert, 0 Zutat(en) neu angelegt.");
    const QString cheddar = QStringLiteral("Cheddar 1 kg 12,00");

    // The cell shows two decimals; left as shown it applies the exact unit price.
    QTest::addRow("price as built is the exact unit price")
        << "Rinderhack 3 kg 10,00" << QStringList{"="} << QList<bool>{true} << QStringList{"="}
        << "" << beispiel_mit({{0, "Rinderhack|kg|3.3333|Metzgerei Bauer|neu"}}) << eins;
    // 3,50 for 1000 pieces is 0.0035 each. No ingredient matches, so the row would create a new
    // one, and it is written because the test ticks it.
    QTest::addRow("tiny unit price shown as 0.00 stays exact")
        << "Zahnstocher 1000 Stk 3,50" << QStringList{"="} << QList<bool>{true} << QStringList{"="}
        << "" << beispiel_mit({}, {"Zahnstocher|Stück|0.0035||neu"})
        << "0 Preis(e) aktualisiert, 1 Zutat(en) neu angelegt.";
    // Once typed over, the price is what the user typed, 3.34, and no longer the 3.3333 that was
    // read.
    QTest::addRow("price typed over the shown one")
        << "Rinderhack 3 kg 10,00" << QStringList{"3.34"} << QList<bool>{true} << QStringList{"="}
        << "" << beispiel_mit({{0, "Rinderhack|kg|3.34|Metzgerei Bauer|neu"}}) << eins;
    QTest::addRow("decimal comma")
        << cheddar << QStringList{"12,5"} << QList<bool>{true} << QStringList{"="} << ""
        << beispiel_mit({{2, "Cheddar|kg|12.5|Großmarkt|neu"}}) << eins;
    QTest::addRow("decimal point and spaces")
        << cheddar << QStringList{" 12.5 "} << QList<bool>{true} << QStringList{"="} << ""
        << beispiel_mit({{2, "Cheddar|kg|12.5|Großmarkt|neu"}}) << eins;
    QTest::addRow("German grouping")
        << cheddar << QStringList{"1.234,56"} << QList<bool>{true} << QStringList{"="} << ""
        << beispiel_mit({{2, "Cheddar|kg|1234.56|Großmarkt|neu"}}) << eins;
    QTest::addRow("euro sign") << cheddar << QStringList{"12,5 €"} << QList<bool>{true}
                               << QStringList{"="} << ""
                               << beispiel_mit({{2, "Cheddar|kg|12.5|Großmarkt|neu"}}) << eins;
    // A price that is none, negative or beyond a million is skipped and counted.
    for (const char* kaputt :
         {"12.34,56", "", "abc", "nan", "inf", "1e999", "12,5 kg", "-2,50", "1000000.01"})
        QTest::addRow("skipped price '%s'", kaputt)
            << cheddar << QStringList{kaputt} << QList<bool>{true} << QStringList{"="} << ""
            << BEISPIEL << nichts + QStringLiteral(" 1 Zeile(n) übersprungen: Preis ungültig.");
    // The upper limit itself is accepted. It appears as 1e+06 because QString::number() writes six
    // significant digits by default.
    QTest::addRow("a million is still a price")
        << cheddar << QStringList{"1000000"} << QList<bool>{true} << QStringList{"="} << ""
        << beispiel_mit({{2, "Cheddar|kg|1e+06|Großmarkt|neu"}}) << eins;
    QTest::addRow("unchecked rows")
        << "Cheddar 1 kg 12,00\nMöhren 1 kg 1,00" << QStringList{"=", "="}
        << QList<bool>{false, false} << QStringList{"=", "="} << "" << BEISPIEL << nichts;
    QTest::addRow("only the checked row")
        << "Cheddar 1 kg 12,00\nSalat 1 kg 4,00" << QStringList{"=", "="}
        << QList<bool>{false, true} << QStringList{"=", "="} << ""
        << beispiel_mit({{4, "Salat|kg|4|Großmarkt|neu"}}) << eins;
    // "Eisbergsalat" would be suggested as Salat and is set to a new ingredient by hand. It takes
    // the unit read, Stück, at 3,00 / 2 = 1.5. The second position has no unit and is created in
    // kg.
    QTest::addRow("new ingredients with the recognised unit or kg")
        << "Eisbergsalat 2 Stk 3,00\nKräutermix 3,49" << QStringList{"=", "="}
        << QList<bool>{true, true} << QStringList{"+ neu anlegen", "="} << ""
        << beispiel_mit({}, {"Eisbergsalat|Stück|1.5||neu", "Kräutermi|kg|3.49||neu"})
        << "0 Preis(e) aktualisiert, 2 Zutat(en) neu angelegt.";
    QTest::addRow("suggestion changed to a new ingredient")
        << cheddar << QStringList{"="} << QList<bool>{true} << QStringList{"+ neu anlegen"} << ""
        << beispiel_mit({}, {"Cheddar|kg|12||neu"})
        << "0 Preis(e) aktualisiert, 1 Zutat(en) neu angelegt.";
    // The receipt's unit does not overwrite the one stored: 5,00 / 10 = 0.5 becomes the price per
    // Stück of the Burger-Bun, whose name and supplier stay as well.
    QTest::addRow("another ingredient chosen, its unit kept")
        << "Cheddar 10 Stk 5,00" << QStringList{"="} << QList<bool>{true}
        << QStringList{"Burger-Bun"} << ""
        << beispiel_mit({{1, "Burger-Bun|Stück|0.5|Bäckerei Wolf|neu"}}) << eins;
    // Rows are applied from top to bottom, so the second price, 13, remains. The status counts
    // ingredients and not rows, hence one price updated.
    QTest::addRow("the same ingredient twice")
        << "Cheddar 1 kg 12,00\nCheddar 1 kg 13,00" << QStringList{"=", "="}
        << QList<bool>{true, true} << QStringList{"=", "="} << ""
        << beispiel_mit({{2, "Cheddar|kg|13|Großmarkt|neu"}})
        << "1 Preis(e) aktualisiert, 0 Zutat(en) neu angelegt.";
    // Two rows for a new ingredient are not merged, even under the same name. Each creates its
    // own, at 1,00 and at 1,00 / 2 = 0.5.
    QTest::addRow("two new ingredients of one name")
        << "Möhren 1 kg 1,00\nMöhren 2 kg 1,00" << QStringList{"=", "="} << QList<bool>{true, true}
        << QStringList{"=", "="} << ""
        << beispiel_mit({}, {"Möhren|kg|1||neu", "Möhren|kg|0.5||neu"})
        << "0 Preis(e) aktualisiert, 2 Zutat(en) neu angelegt.";
    // The page still holds the id of the Salat when it is deleted. That row is skipped and
    // counted, and the other one is written all the same.
    QTest::addRow("ingredient deleted meanwhile")
        << "Salat 1 kg 4,00\nCheddar 1 kg 12,00" << QStringList{"=", "="} << QList<bool>{true, true}
        << QStringList{"=", "="} << "DELETE FROM zutat WHERE name = 'Salat'"
        << QStringList{BEISPIEL[0], BEISPIEL[1], "Cheddar|kg|12|Großmarkt|neu", BEISPIEL[3]}
        << "1 Preis(e) aktualisiert, 0 Zutat(en) neu angelegt. 1 Zeile(n) übersprungen: Zutat "
           "nicht mehr vorhanden.";
}

void TestBelegePage::uebernehmen() {
    QFETCH(QString, text);
    QFETCH(QStringList, preise);
    QFETCH(QList<bool>, haken);
    QFETCH(QStringList, wahl);
    QFETCH(QString, vorher);
    QFETCH(QStringList, zutaten);
    QFETCH(QString, status);

    // Before the page is used, so each "neu" in the result comes from the take-over itself.
    alle_stempel_alt(db->con);
    const auto page = seite();
    page->text_gelesen(text);
    QCOMPARE(page->zeilen->rowCount(), preise.size());
    // Applies the user's steps in a fixed order for each row: price, tick, ingredient. "=" skips a
    // step and so keeps what the page proposed.
    for (int r = 0; r < page->zeilen->rowCount(); ++r) {
        if (preise[r] != QLatin1String("="))
            setze(*page, r, Spalte::Preis, preise[r]);
        hake(*page, r, haken[r]);
        if (wahl[r] != QLatin1String("="))
            waehle(*page, r, wahl[r]);
    }
    // Changes the database behind the page, after the rows were built and before they are written.
    if (!vorher.isEmpty())
        zelvo::fuehre_aus(db->con, vorher.toStdString());

    KeinDialog waechter;
    page->uebernehmen_knopf->click();
    // The :: is needed because the column fetched above is a local variable named zutaten and
    // hides the function.
    QCOMPARE(::zutaten(db->con), zutaten);
    QCOMPARE(page->meldezeile->text(), status);
    // A take-over that went through empties the table, so the same rows cannot be written twice by
    // a second click.
    QCOMPARE(page->zeilen->rowCount(), 0);
    QVERIFY(!page->uebernehmen_knopf->isEnabled());
    QCOMPARE(waechter.titel, QStringList());
}

void TestBelegePage::zeilen_zeigen_was_gelesen_wurde() {
    const auto page = seite();
    page->text_gelesen(QStringLiteral("Cheddar 2,5 kg 30,00\nSalat 1 kg 4,00\nKräuter 3,49"));
    // The tooltip gives the line as it was printed, so the user can compare it with the name,
    // amount and price taken from it.
    QCOMPARE(zelle(*page, 0, Spalte::Position).data(Qt::ToolTipRole).toString(),
             QStringLiteral("Cheddar 2,5 kg 30,00"));
    QCOMPARE(zeigt(*page, 0, Spalte::Menge), QStringLiteral("2,5 kg"));
    QCOMPARE(zeigt(*page, 2, Spalte::Menge), QString());
    // "Keine" and "Alle" tick every row.
    QPushButton* keine = nullptr;
    // The button has no member on the page to reach it by, so it is found by its text.
    for (QPushButton* b : page->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Keine"))
            keine = b;
    QVERIFY(keine);
    QTest::mouseClick(keine, Qt::LeftButton);
    QVERIFY(page->zeilen->pruefung().uebernahme().isEmpty());
    for (int r = 0; r < 3; ++r)
        QVERIFY(!angehakt(*page, r));
    page->hake_alle(true);
    QCOMPARE(page->zeilen->pruefung().uebernahme().size(), 3);
    for (int r = 0; r < 3; ++r)
        QVERIFY(angehakt(*page, r));
}

void TestBelegePage::datei_fallen_lassen() {
    // A file dropped onto the page is read as "Beleg wählen" would read it, and the
    // dialog opens in its folder next time.
    const auto page = seite();
    // The events below only hold a pointer to this object, so it has to live until the last of
    // them has been delivered.
    QMimeData daten;
    daten.setUrls({QUrl::fromLocalFile(QStringLiteral("/beleg/fallen.pdf"))});
    QDragEnterEvent hinein(QPoint(5, 5), Qt::CopyAction, &daten, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(page.get(), &hinein);
    QVERIFY(hinein.isAccepted());
    QDropEvent fallen(QPointF(5, 5), Qt::CopyAction, &daten, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(page.get(), &fallen);
    QVERIFY(steuerung->begonnen(1));
    QCOMPARE(page->lesung->pfad, QStringLiteral("/beleg/fallen.pdf"));
    steuerung->antworte(QStringLiteral("/beleg/fallen.pdf"), QStringLiteral("Salat 1 kg 4,00"));
    QTRY_COMPARE(positionsnamen(*page), QStringList{"Salat"});

    // Something that is no invoice is not taken.
    QMimeData fremd;
    fremd.setUrls({QUrl::fromLocalFile(QStringLiteral("/beleg/notiz.txt"))});
    QDragEnterEvent abgelehnt(QPoint(5, 5), Qt::CopyAction, &fremd, Qt::LeftButton, Qt::NoModifier);
    // Ignored up front, so it counts as accepted only if the page accepts it.
    abgelehnt.ignore();
    QApplication::sendEvent(page.get(), &abgelehnt);
    QVERIFY(!abgelehnt.isAccepted());
}

void TestBelegePage::bearbeiteter_name_legt_an() {
    // "Kräutermix" is read as "Kräutermi"; the user's correction names the new ingredient,
    // and the next invoice's "Kräutermi" starts on it.
    const auto page = seite();
    page->text_gelesen(QStringLiteral("Kräutermix 3,49"));
    // The surrounding spaces have to disappear: the ingredient is expected as plain "Kräutermix"
    // below.
    setze(*page, 0, Spalte::Position, QStringLiteral("  Kräutermix  "));
    hake(*page, 0, true);
    KeinDialog waechter;
    page->uebernehmen_knopf->click();
    // New ingredients get the highest id, so the one just created is last in the list.
    QCOMPARE(::zutaten(db->con).last(), QStringLiteral("Kräutermix|kg|3.49||neu"));
    page->text_gelesen(QStringLiteral("Kräutermix 3,59"));
    // The choice is remembered under the name as read, not as corrected. The next receipt is
    // misread the same way and still finds the ingredient.
    QCOMPARE(zeigt(*page, 0, Spalte::Zutat), QStringLiteral("Kräutermix"));
    QCOMPARE(waechter.titel, QStringList());
}

void TestBelegePage::preis_und_zutat_tippen() {
    // The cell shows two places; its editor commits what was typed once, as editing ends,
    // and nothing when left as it was, so the exact price read stays underneath.
    const auto page = seite();
    page->text_gelesen(QStringLiteral("Rinderhack 3 kg 10,00\nCheddar 1 kg 12,00"));
    page->resize(1040, 680);
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    const QModelIndex preis = zelle(*page, 0, Spalte::Preis);
    QSignalSpy geaendert(page->zeilen, &QAbstractItemModel::dataChanged);
    // One round of editing: open the price cell, type over it or leave it alone, then press
    // Return. Empty input means that nothing is typed, which is not the same as clearing the
    // field.
    const auto bearbeite = [&](const QString& eingabe) {
        page->tabelle->setCurrentIndex(preis);
        page->tabelle->edit(preis);
        auto* feld = qobject_cast<QAbstractSpinBox*>(page->tabelle->indexWidget(preis));
        QVERIFY(feld);
        if (!eingabe.isEmpty()) {
            feld->selectAll();
            QTest::keyClicks(feld, eingabe);
        }
        QTest::keyClick(feld, Qt::Key_Return);
        QTRY_VERIFY(!page->tabelle->indexWidget(preis));
    };
    bearbeite(QString());
    // Not a single change may be reported. The editor shows 3,33, and writing that back would
    // replace the 3.3333 that was read from 10,00 for 3 kg.
    QCOMPARE(geaendert.count(), 0);
    QCOMPARE(zeigt(*page, 0, Spalte::Preis), QStringLiteral("3,33"));
    QCOMPARE(page->zeilen->pruefung().zeile(0).preis, std::optional<double>(3.3333));
    bearbeite(QStringLiteral("3,5"));
    // Exactly one change for several keys: the value is written when editing ends and not after
    // each character.
    QCOMPARE(geaendert.count(), 1);
    QCOMPARE(zeigt(*page, 0, Spalte::Preis), QStringLiteral("3,50"));
    QCOMPARE(page->zeilen->pruefung().zeile(0).preis, std::optional<double>(3.5));

    // An ingredient chosen by typing part of its name.
    Zutatenwahl* box = oeffne_wahl(*page, 1);
    QVERIFY(box);
    box->setFocus();
    // "hack" stands at the end of "Rinderhack", so the completer has to find text inside a name.
    // The row started on Cheddar, so the result can only come from this choice.
    QTest::keyClicks(box, QStringLiteral("hack"));
    QAbstractItemView* vorschlaege = box->completer()->popup();
    QTRY_VERIFY(vorschlaege->isVisible());
    // Down marks the first suggestion and Return takes it, both sent to the popup, where the
    // keyboard input goes while it is open.
    QTest::keyClick(vorschlaege, Qt::Key_Down);
    QTest::keyClick(vorschlaege, Qt::Key_Return);
    QTRY_COMPARE(zeigt(*page, 1, Spalte::Zutat), QStringLiteral("Rinderhack"));
}

// The burger's other lines cost 0.77 together. With 0.18 kg of Rinderhack at 9, 15 and 30 € it
// comes to 2.39, 3.47 and 6.17 €, which moves the light from green over yellow to red.
void TestBelegePage::auswirkung_in_den_roten_bereich_data() {
    QTest::addColumn<QString>("preis"); // of Rinderhack, for the sample burger's 0.18 kg
    QTest::addColumn<int>("ampel");
    QTest::addColumn<bool>("hervorgehoben");
    QTest::addRow("stays green") << "9" << int(Ampel::Gruen) << false;
    QTest::addRow("turns yellow") << "15" << int(Ampel::Gelb) << false;
    QTest::addRow("turns red") << "30" << int(Ampel::Rot) << true;
}

void TestBelegePage::auswirkung_in_den_roten_bereich() {
    // A dish whose food cost the new price pushes into the red is named in bold red; its
    // lights before and after are given for the dots beside the figures.
    QFETCH(QString, preis);
    QFETCH(int, ampel);
    QFETCH(bool, hervorgehoben);
    const auto page = seite();
    page->text_gelesen(QStringLiteral("Rinderhack 1 kg %1,00").arg(preis));
    // Ticks the row in any case, since a steep rise starts unchecked and an unchecked row has no
    // effect to show.
    page->hake_alle(true);
    QCOMPARE(page->wirkung->rowCount(), 1);
    QVERIFY(!page->auswirkung->isHidden());
    const QModelIndex gericht = page->wirkung->index(0, AuswirkungModell::Gericht);
    const QModelIndex foodcost = page->wirkung->index(0, AuswirkungModell::Foodcost);
    QCOMPARE(gericht.data().toString(), QStringLiteral("Cheeseburger"));
    QCOMPARE(foodcost.data(AuswirkungModell::AmpelVorherRolle).toInt(), int(Ampel::Gruen));
    QCOMPARE(foodcost.data(AuswirkungModell::AmpelNachherRolle).toInt(), ampel);
    QVERIFY(foodcost.data().toString().startsWith(QStringLiteral("● 22,6 % → ")));
    // Compares two truth values, so the row of data for a dish outside the red range also checks
    // that the colour is not used there.
    QCOMPARE(gericht.data(Qt::ForegroundRole).value<QColor>() == QColor(AMPEL.rot), hervorgehoben);
    QCOMPARE(gericht.data(Qt::FontRole).value<QFont>().bold(), hervorgehoben);
    QCOMPARE(gericht.data(Qt::ToolTipRole).toString(),
             hervorgehoben ? QStringLiteral("Foodcost steigt in den roten Bereich") : QString());
    // A note is written in the yellow of the traffic light.
    QCOMPARE(zelle(*page, 0, Spalte::Hinweis).data(Qt::ForegroundRole).value<QColor>(),
             QColor(AMPEL.gelb));
}

void TestBelegePage::auswirkung_durch_grundrezepte() {
    // Cream at 80 % usable is in no dish itself, only in the cheese sauce (2 l: 1 l cream,
    // 200 g Cheddar), which the burger uses by the ml and Nachos by the litre. An invoice's
    // price of cream shows both dishes, not the sauce, and no dish without it.
    ZutatenStore zutaten(db->con);
    GerichteStore gerichte(db->con);
    const qint64 sahne = zutaten.anlegen(QStringLiteral("Sahne"), QStringLiteral("l"), 2.0);
    // With 80 % usable, a litre in the recipe needs 1 / 0.8 = 1.25 litres bought. At 2.00 € it
    // costs 2.50 and at the receipt's 3.00 it costs 3.75, the two figures used further down.
    zutaten.setze_ausbeute(sahne, 80);
    const qint64 sauce =
        gerichte.grundrezept_anlegen(QStringLiteral("Käsesauce"), 2, QStringLiteral("l"));
    gerichte.zeile_anlegen(sauce, sahne, 1);
    // The sample kitchen's ids are used directly: ingredient 3 is the Cheddar, ingredient 4 the
    // Pommes (TK), and dish 1 the Cheeseburger. The recipe is in grams and the price per kilogram,
    // so 200 g at 11.50 come to 2.30.
    gerichte.zeile_anlegen(sauce, 3, 200, QStringLiteral("g"));
    gerichte.grundrezept_zeile_anlegen(1, sauce, 50, QStringLiteral("ml"));
    const qint64 nachos = gerichte.anlegen(QStringLiteral("Nachos"), 9.5);
    gerichte.grundrezept_zeile_anlegen(nachos, sauce, 0.25, QStringLiteral("l"));
    gerichte.zeile_anlegen(nachos, 4, 150, QStringLiteral("g"));
    // A dish without cream, directly or through a sauce. It must not appear among the dishes
    // affected.
    const qint64 pommes = gerichte.anlegen(QStringLiteral("Pommes"), 4.5);
    gerichte.zeile_anlegen(pommes, 4, 0.2);

    const auto page = seite();
    page->text_gelesen(QStringLiteral("Sahne 1 l 3,00"));
    QCOMPARE(zeigt(*page, 0, Spalte::Zutat), QStringLiteral("Sahne"));
    page->hake_alle(true);
    QVERIFY(!page->auswirkung->isHidden());
    QCOMPARE(page->wirkung->rowCount(), 2);
    QStringList gezeigt;
    for (int r = 0; r < page->wirkung->rowCount(); ++r)
        gezeigt << page->wirkung->index(r, AuswirkungModell::Gericht).data().toString() +
                       QStringLiteral(": ") +
                       page->wirkung->index(r, AuswirkungModell::Wareneinsatz).data().toString();
    // The sauce goes from 4.80 (2.50 + 2.30) to 6.05 (3.75 + 2.30) for 2 l. Nachos: 0.25 l of
    // it (0.60, then 0.76) and 150 g of chips (0.33); the burger: 2.37 and 50 ml (0.12, then
    // 0.15). Nachos' food cost rises more and comes first.
    QCOMPARE(gezeigt, (QStringList{QStringLiteral("Nachos: 0,93 € → 1,09 €"),
                                   QStringLiteral("Cheeseburger: 2,49 € → 2,52 €")}));
    // The figures before are the dishes' as the book costs them now.
    const Rezeptbuch buch(gerichte.rezepturen());
    // Compared without a tolerance on purpose: the panel has to arrive at the very number the
    // recipe book gives, so the two calculations cannot drift apart. The first entry is Nachos and
    // the last the burger, as sorted above.
    QCOMPARE(page->wirkung->betroffen().front().vorher.wareneinsatz, buch.wareneinsatz(nachos));
    QCOMPARE(page->wirkung->betroffen().back().vorher.wareneinsatz, buch.wareneinsatz(1));
    // Written, the price gives a book the figures the panel showed after.
    QVERIFY(zutaten.setze_preis(sahne, 3.0));
    // A second book is built because the first was made from the recipes as they stood before the
    // price was written.
    const Rezeptbuch danach(gerichte.rezepturen());
    QCOMPARE(page->wirkung->betroffen().front().nachher.wareneinsatz, danach.wareneinsatz(nachos));
    QCOMPARE(page->wirkung->betroffen().back().nachher.wareneinsatz, danach.wareneinsatz(1));
}

void TestBelegePage::rad_aendert_die_wahl_nur_mit_fokus() {
    const auto page = seite();
    page->text_gelesen(QStringLiteral("Cheddar 1 kg 12,00\nSalat 1 kg 4,00"));
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    const qint64 vorher = zutat_id(*page, 1);
    const QPointF mitte = page->tabelle->visualRect(zelle(*page, 1, Spalte::Zutat)).center();
    // One notch downwards over the ingredient cell of a row that is not being edited. The wheel
    // should scroll the table; changing the ingredient unnoticed would put the price on the wrong
    // one.
    QWheelEvent rad(mitte, page->tabelle->viewport()->mapToGlobal(mitte), QPoint(), QPoint(0, -120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(page->tabelle->viewport(), &rad);
    QCOMPARE(zutat_id(*page, 1), vorher);
    // The wheel must not open the chooser either.
    QVERIFY(!page->tabelle->indexWidget(zelle(*page, 1, Spalte::Zutat)));
}

void TestBelegePage::fehlschlag_schreibt_nichts_data() {
    QTest::addColumn<bool>("zweite_instanz");
    QTest::addColumn<QString>("meldung");
    QTest::addRow("a statement fails half-way") << false << "Salat gesperrt";
    QTest::addRow("another instance is writing") << true << "database is locked";
}

void TestBelegePage::fehlschlag_schreibt_nichts() {
    QFETCH(bool, zweite_instanz);
    QFETCH(QString, meldung);
    alle_stempel_alt(db->con);
    const auto page = seite();
    page->text_gelesen(QStringLiteral("Cheddar 1 kg 12,00\nMöhren 1 kg 1,00\nSalat 1 kg 4,00"));
    hake(*page, 1, true);
    page->meldezeile->setText(QStringLiteral("vorher"));

    // Declared outside the block so that the lock lasts while the button is clicked. The order
    // matters as well: the transaction refers to the connection and has to end first.
    std::optional<SQLite::Database> andere;
    std::optional<SQLite::Transaction> schreibt;
    if (zweite_instanz) {
        andere.emplace(db->pfad().toStdString(), SQLite::OPEN_READWRITE);
        // IMMEDIATE takes SQLite's write lock at once, not at the first write, so the page's
        // take-over finds the database locked although nothing was written here.
        schreibt.emplace(*andere, SQLite::TransactionBehavior::IMMEDIATE);
        // Without a busy timeout the page's connection fails at once; with one it would first wait
        // for a lock that is not released during the click.
        zelvo::test::datei(db->con).setBusyTimeout(0);
    } else {
        // The trigger lets the first two rows through and fails at the third. Cheddar's new price
        // and the new Möhren are already written by then, so the test proves that they are rolled
        // back.
        zelvo::fuehre_aus(db->con,
                          "CREATE TRIGGER sperre BEFORE UPDATE ON zutat WHEN OLD.name = 'Salat' "
                          "BEGIN SELECT RAISE(ABORT, 'Salat gesperrt'); END");
    }

    const test::GesehenerDialog box =
        test::beantworte_dialog([&] { page->uebernehmen_knopf->click(); });
    QVERIFY(box.erschienen);
    QCOMPARE(box.icon, QMessageBox::Critical);
    QVERIFY2(box.text.contains(meldung), qPrintable(box.text));
    // Ends the other instance's transaction before its connection closes, which also frees the
    // database for the second attempt.
    schreibt.reset();
    andere.reset();
    // The stamps still read "alt" as well, so no row was touched, not even one written back with
    // its old values.
    QCOMPARE(zutaten(db->con), BEISPIEL);
    QCOMPARE(page->meldezeile->text(), QStringLiteral("vorher"));
    QCOMPARE(positionsnamen(*page), (QStringList{"Cheddar", "Möhren", "Salat"}));
    QVERIFY(page->uebernehmen_knopf->isEnabled());

    // The rows are still there for another try once the cause is gone.
    zelvo::fuehre_aus(db->con, "DROP TRIGGER IF EXISTS sperre");
    hake(*page, 1, true);
    KeinDialog waechter;
    page->uebernehmen_knopf->click();
    // The second attempt writes the three rows in full, which shows that the failed one left
    // neither half a result nor an open transaction.
    QCOMPARE(zutaten(db->con),
             beispiel_mit({{2, "Cheddar|kg|12|Großmarkt|neu"}, {4, "Salat|kg|4|Großmarkt|neu"}},
                          {"Möhren|kg|1||neu"}));
    QCOMPARE(page->meldezeile->text(),
             QStringLiteral("2 Preis(e) aktualisiert, 1 Zutat(en) neu angelegt."));
    QCOMPARE(waechter.titel, QStringList());
}

void TestBelegePage::navigation_behaelt_alles() {
    MainWindow fenster(db->con);
    auto* page = qobject_cast<BelegePage*>(fenster.seiten->widget(2));
    QVERIFY(page);
    page->erkennung = steuerung->erkennung();
    page->waehle_datei = [this] { return naechste_datei; };
    fenster.show();
    fenster.zeige_seite(2);
    page->text_gelesen(QStringLiteral("Cheddar 1 kg 12,00\nSalat 1 kg 4,00\nMöhren 1 kg 1,00"));
    // Each row is changed in a different way: one tick, one price, and one name together with its
    // ingredient. The comparison after the navigation then covers each kind of edit.
    hake(*page, 1, false);
    setze(*page, 0, Spalte::Preis, 7.77);
    setze(*page, 2, Spalte::Position, QStringLiteral("Karotten"));
    waehle(*page, 2, QStringLiteral("Salat"));
    // A recognition still running goes on through the navigation.
    page->waehle_beleg();
    QVERIFY(steuerung->begonnen(1));
    const QList<QStringList> vorher = tabelle(*page);
    const QString status = page->meldezeile->text();

    // An ingredient added behind the page's back does not reach its choosers.
    zelvo::fuehre_aus(db->con, "INSERT INTO zutat(name) VALUES ('Zwiebeln')");
    // Begins on the receipts page, leaves it and comes back twice, so a page that was rebuilt or
    // reloaded on being shown would lose its edits.
    for (int ziel : {0, 1, 2, 1, 2}) {
        QTest::mouseClick(fenster.navigation[ziel], Qt::LeftButton);
        QCOMPARE(fenster.seiten->currentIndex(), ziel);
    }
    // The comparison includes the number of entries in each chooser, so it would also show if the
    // inserted ingredient had come in.
    QCOMPARE(tabelle(*page), vorher);
    QCOMPARE(page->meldezeile->text(), status);
    // Disabled because of the reading that is still running, although the table holds rows.
    QVERIFY(!page->uebernehmen_knopf->isEnabled());
    QVERIFY(page->lesung && page->lesung->laeuft());

    steuerung->antworte(naechste_datei, QStringLiteral("Zwiebeln 5 kg 4,00"));
    QTRY_COMPARE(positionsnamen(*page), QStringList{"Zwiebeln"});
    QVERIFY(page->uebernehmen_knopf->isEnabled());
}

namespace {

// What is written while the receipts page is not shown.
enum class Anderswo { Nichts, PreisImStore, PreisAusZweiterVerbindung, MengeImRezept };

} // namespace

void TestBelegePage::auswirkung_folgt_aenderungen_anderswo_data() {
    QTest::addColumn<Anderswo>("anderswo");
    QTest::addColumn<QString>("wareneinsatz"); // of the sample burger, before → after
    // Each line's cost in cents: 0.18 kg Rinderhack at 8.90, then 30.00; a bun at 0.35;
    // 0.03 kg Cheddar at 11.50, or 21.50; 0.02 kg Salat at 3.80, or 0.12 kg.
    QTest::addRow("nothing written") << Anderswo::Nichts << "2,37 € → 6,17 €";
    QTest::addRow("Cheddar's price on the ingredients page")
        << Anderswo::PreisImStore << "2,68 € → 6,48 €";
    QTest::addRow("Cheddar's price by another program")
        << Anderswo::PreisAusZweiterVerbindung << "2,68 € → 6,48 €";
    QTest::addRow("more Salat in the recipe") << Anderswo::MengeImRezept << "2,75 € → 6,55 €";
}

void TestBelegePage::auswirkung_folgt_aenderungen_anderswo() {
    // The effect panel weighs the rows against the dishes as they are when the page is
    // shown again, not as they were when the document was read.
    QFETCH(Anderswo, anderswo);
    QFETCH(QString, wareneinsatz);
    MainWindow fenster(db->con);
    auto* page = qobject_cast<BelegePage*>(fenster.seiten->widget(2));
    QVERIFY(page);
    fenster.show();
    fenster.zeige_seite(2);
    page->text_gelesen(QStringLiteral("Rinderhack 1 kg 30,00"));
    // So steep a rise starts unchecked.
    page->hake_alle(true);
    const auto gezeigt = [&] {
        return page->wirkung->index(0, AuswirkungModell::Wareneinsatz).data().toString();
    };
    QCOMPARE(gezeigt(), QStringLiteral("2,37 € → 6,17 €"));
    // The page is left before the change is written, so the new figures can only come from showing
    // it again.
    fenster.zeige_seite(0);

    switch (anderswo) {
    case Anderswo::Nichts:
        break;
    case Anderswo::PreisImStore:
        QVERIFY(ZutatenStore(db->con).setze_preis(3, 21.5));
        break;
    case Anderswo::PreisAusZweiterVerbindung: {
        // A connection of its own to the same file, like another program's. The page's own
        // connection did not make this change, so the page has to find it in the database.
        zelvo::Verbindung andere = zelvo::connect(db->pfad());
        QVERIFY(ZutatenStore(andere).setze_preis(3, 21.5));
        break;
    }
    case Anderswo::MengeImRezept: {
        GerichteStore gerichte(db->con);
        // Finds the burger's line for ingredient 5, the Salat, and changes it by the line's own
        // id; the position of the line in the recipe does not matter.
        for (const Rezeptzeile& z : gerichte.zeilen(1))
            if (z.zutat_id == 5)
                gerichte.setze_menge(z.id, 0.12);
        break;
    }
    }
    fenster.zeige_seite(2);
    QCOMPARE(page->wirkung->rowCount(), 1);
    QCOMPARE(gezeigt(), wareneinsatz);
    // Shown once more without anything written, it keeps what it shows.
    fenster.zeige_seite(1);
    fenster.zeige_seite(2);
    QCOMPARE(gezeigt(), wareneinsatz);
}

void TestBelegePage::dateidialog() {
    const QString beleg = QDir(QDir::tempPath()).filePath(QStringLiteral("rechnung.png"));
    // The file has to exist, because the real file dialog is used here and does not accept a name
    // that is not there.
    QImage bild(10, 10, QImage::Format_RGB32);
    bild.fill(Qt::white);
    QVERIFY(bild.save(beleg));
    // Built without seite(), which would replace the file chooser: this test is about the dialog
    // the page opens itself.
    auto page = std::make_unique<BelegePage>(db->con, steuerung->erkennung());

    QString titel;
    QStringList filter;
    // The first time, the dialog is only looked at and then rejected, which stands for a user who
    // cancels.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        titel = dialog->windowTitle();
        filter = dialog->nameFilters();
        dialog->reject();
    });
    page->waehle_beleg();
    QCOMPARE(titel, QStringLiteral("Beleg wählen"));
    QCOMPARE(filter, QStringList{"Belege (*.pdf *.xml *.png *.jpg *.jpeg *.bmp *.tif *.tiff)"});
    // Cancelled: not even the availability is asked, and no reading starts.
    QCOMPARE(steuerung->gefragt, 1);
    QVERIFY(!page->lesung);

    waehle_im_dialog(beleg);
    page->waehle_beleg();
    QVERIFY(steuerung->begonnen(1));
    QCOMPARE(steuerung->angefangen(), QStringList{beleg});
    QCOMPARE(page->lesung->pfad, beleg);
    // Names the file without its folder, which keeps the status short.
    QCOMPARE(page->meldezeile->text(),
             QStringLiteral("Beleg wird gelesen… (%1)").arg(QFileInfo(beleg).fileName()));
    steuerung->antworte(beleg, QStringLiteral("Cheddar 1 kg 12,00"));
    QTRY_COMPARE(positionsnamen(*page), QStringList{"Cheddar"});
}

void TestBelegePage::datei_ohne_erkennung() {
    // Recognition present at construction, gone when the file is chosen.
    bool verfuegbar = true;
    auto page = seite();
    // The hook reads a local variable, so the test can make recognition disappear after the page
    // was built with it.
    page->erkennung.verfuegbar = [&] { return verfuegbar; };
    page->text_gelesen(QStringLiteral("Cheddar 1 kg 12,00"));
    page->meldezeile->setText(QStringLiteral("vorher"));
    verfuegbar = false;

    // A file is chosen, and only then does the page ask again whether it can be read. The message
    // box takes the place of the reading, and rows and status stay as they were.
    const test::GesehenerDialog box = test::beantworte_dialog([&] { page->waehle_beleg(); });
    QCOMPARE(box.titel, QStringLiteral("OCR"));
    QCOMPARE(box.text, ohne_ocr_meldung());
    QCOMPARE(box.icon, QMessageBox::Information);
    QVERIFY(!page->lesung);
    QCOMPARE(page->meldezeile->text(), QStringLiteral("vorher"));
    QCOMPARE(positionsnamen(*page), QStringList{"Cheddar"});
    QVERIFY(page->uebernehmen_knopf->isEnabled());
    QCOMPARE(steuerung->angefangen(), QStringList());
}

void TestBelegePage::fehler_behaelt_die_zeilen_data() {
    QTest::addColumn<QString>("meldung");
    QTest::addRow("message of the failure") << "Datei nicht lesbar: /beleg/a.png";
    QTest::addRow("empty message") << "";
}

void TestBelegePage::fehler_behaelt_die_zeilen() {
    QFETCH(QString, meldung);
    const auto page = seite();
    page->text_gelesen(QStringLiteral("Cheddar 1 kg 12,00\nSalat 1 kg 4,00"));
    hake(*page, 0, false);
    const QList<QStringList> vorher = tabelle(*page);

    // The whole sequence runs inside the lambda, because the box appears only when the failure
    // reaches the page, and beantworte_dialog() has to be ready for it by then.
    const test::GesehenerDialog box = test::beantworte_dialog([&] {
        page->waehle_beleg();
        QVERIFY(page->meldezeile->text().startsWith(QStringLiteral("Beleg wird gelesen…")));
        QVERIFY(!page->uebernehmen_knopf->isEnabled());
        steuerung->scheitere(naechste_datei, meldung);
        // Waits with qWaitFor() and not with a QTRY macro in order to run the event loop until the
        // page has dealt with the failure.
        QVERIFY(QTest::qWaitFor(
            [&] { return page->meldezeile->text() == QStringLiteral("Fehler beim Lesen."); }));
    });
    QCOMPARE(box.titel, QStringLiteral("Beleg nicht lesbar"));
    QCOMPARE(box.text, meldung);
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(page->meldezeile->text(), QStringLiteral("Fehler beim Lesen."));
    QCOMPARE(tabelle(*page), vorher);
    // After a failed reading the old rows are still shown but cannot be taken over, as the user
    // meant a different document. After a cancel the button is available again; see
    // lesen_abbrechen().
    QVERIFY(!page->uebernehmen_knopf->isEnabled());
}

void TestBelegePage::zwei_erkennungen_ueberlappen_data() {
    QTest::addColumn<bool>("beachtet_abbruch");
    QTest::addRow("the earlier reading stops when asked") << true;
    QTest::addRow("the earlier reading answers late all the same") << false;
}

void TestBelegePage::zwei_erkennungen_ueberlappen() {
    // A 12-page PDF, then a photo: the photo's rows are edited, and the PDF's late result
    // once replaced them. Only the newest document fills the table.
    QFETCH(bool, beachtet_abbruch);
    steuerung->beachtet_abbruch = beachtet_abbruch;
    const auto page = seite();
    const QString a = QStringLiteral("/beleg/a.pdf");
    const QString b = QStringLiteral("/beleg/b.png");

    naechste_datei = a;
    page->waehle_beleg();
    // QPointer goes null when the reading is deleted, so the test can follow both of them without
    // owning them.
    const QPointer<Lesevorgang> erster = page->lesung;
    QVERIFY(steuerung->begonnen(1));
    naechste_datei = b;
    page->waehle_beleg();
    const QPointer<Lesevorgang> zweiter = page->lesung;
    QVERIFY(erster && zweiter && erster != zweiter);
    QVERIFY(steuerung->begonnen(2));
    // Choosing a second document asks the first reading to stop; whether it obeys is up to the row
    // of data.
    QVERIFY(steuerung->abgebrochen(a));
    QCOMPARE(page->meldezeile->text(), QStringLiteral("Beleg wird gelesen… (b.png)"));
    QVERIFY(!page->lese_anzeige->isHidden() && !page->abbrechen_knopf->isHidden());
    // A reading that heeds the cancel has already reported at this point; the other one is still
    // running beside the new one.
    QCOMPARE(steuerung->beendet(a), beachtet_abbruch);

    steuerung->antworte(b, QStringLiteral("Rinderhack 2 kg 19,00"));
    QTRY_COMPARE(positionsnamen(*page), QStringList{"Rinderhack"});
    QVERIFY(page->lese_anzeige->isHidden() && page->abbrechen_knopf->isHidden());
    // The edit marks the row: if the late result of the first document rebuilt the table, the word
    // "bearbeitet" would be lost.
    setze(*page, 0, Spalte::Position, QStringLiteral("Rinderhack bearbeitet"));
    KeinDialog waechter;
    // If the first reading ignored its cancel, this is a genuine late result, which the page has
    // to discard. If it stopped, nobody is running under that path and the call does nothing.
    steuerung->antworte(a, QStringLiteral("Cheddar 1 kg 12,00\nSalat 1 kg 4,00"));
    // A reading goes once it has reported, whichever the page still names, and not before.
    QTRY_VERIFY(erster.isNull() && zweiter.isNull());
    // The superseded reading may be deleted only after it has reported; deleting it earlier would
    // stop the page until the recognition behind it had finished.
    QVERIFY(!steuerung->geloescht_waehrend_lesen);
    QTest::qWait(20);
    QCOMPARE(positionsnamen(*page), QStringList{"Rinderhack bearbeitet"});
    QCOMPARE(waechter.titel, QStringList());
    QVERIFY(page->uebernehmen_knopf->isEnabled());
}

void TestBelegePage::lesen_abbrechen() {
    const auto page = seite();
    page->text_gelesen(QStringLiteral("Salat 1 kg 4,00"));
    naechste_datei = QStringLiteral("/beleg/lang.pdf");
    page->waehle_beleg();
    QVERIFY(steuerung->begonnen(1));
    // The cancel has to take effect at once: the checks that follow do not wait for the reading to
    // end.
    QTest::mouseClick(page->abbrechen_knopf, Qt::LeftButton);
    // The rows still shown are the pasted text's, and the page says so.
    QCOMPARE(page->meldezeile->text(),
             QStringLiteral("Lesen abgebrochen. Die Tabelle zeigt weiter den vorigen Beleg."));
    QCOMPARE(page->beleg_zeile->text(), QStringLiteral("Zeilen aus: eingefügter Text"));
    QVERIFY(page->beleg_zeile->isVisibleTo(page.get()));
    QVERIFY(page->abbrechen_knopf->isHidden());
    QTRY_VERIFY(steuerung->beendet(QStringLiteral("/beleg/lang.pdf")));
    // Its failure on stopping reaches nobody; the rows read before stay.
    KeinDialog waechter;
    QTest::qWait(30);
    QCOMPARE(waechter.titel, QStringList());
    QCOMPARE(positionsnamen(*page), QStringList{"Salat"});
    // The earlier rows are complete and belong to a document the page names, so they can be taken
    // over again after the cancel.
    QVERIFY(page->uebernehmen_knopf->isEnabled());
    // No rows, no document named.
    page->text_gelesen(QStringLiteral("Summe 4,00"));
    QCOMPARE(page->beleg_zeile->text(), QString());
}

void TestBelegePage::schliessen_waehrend_erkennung_data() {
    QTest::addColumn<bool>("beachtet_abbruch");
    QTest::addRow("recognition stops when asked") << true;
    QTest::addRow("recognition ignores a cancel") << false;
}

void TestBelegePage::schliessen_waehrend_erkennung() {
    QFETCH(bool, beachtet_abbruch);
    steuerung->beachtet_abbruch = beachtet_abbruch;
    auto fenster = std::make_unique<MainWindow>(db->con);
    auto* page = qobject_cast<BelegePage*>(fenster->seiten->widget(2));
    page->erkennung = steuerung->erkennung();
    page->waehle_datei = [this] { return naechste_datei; };
    fenster->show();
    fenster->zeige_seite(2);
    page->waehle_beleg();
    // The second file is chosen while the first is still being read, so the window closes with one
    // reading cancelled and another in full progress.
    naechste_datei = QStringLiteral("/beleg/b.png");
    page->waehle_beleg();
    QVERIFY(steuerung->begonnen(2));
    QVERIFY(steuerung->abgebrochen(QStringLiteral("/beleg/a.png")));

    KeinDialog waechter;
    fenster->close();
    fenster.reset();
    // Both readings have ended before the page went, those still reading by its going, and
    // nothing reached it afterwards.
    QVERIFY(steuerung->beendet(QStringLiteral("/beleg/a.png")));
    QVERIFY(steuerung->beendet(QStringLiteral("/beleg/b.png")));
    // The newer reading was never asked to stop before the page went, so it is still running when
    // the page deletes it. The flag is therefore set in both rows of data.
    QVERIFY(steuerung->geloescht_waehrend_lesen);
    // Both readings have removed themselves from the list, so the answers find nobody. If a
    // destroyed page were still reached, the test would crash or show a box.
    steuerung->antworte(QStringLiteral("/beleg/a.png"), QStringLiteral("Salat 1 kg 4,00"));
    steuerung->antworte(QStringLiteral("/beleg/b.png"), QStringLiteral("Salat 1 kg 4,00"));
    QTest::qWait(30);
    QCOMPARE(waechter.titel, QStringList());
}

namespace {

// An invoice as a scanner would deliver it: large clear type, names at the left, the
// amounts in a column at the far right.
QString rechnung_als_bild(const QList<std::pair<QString, QString>>& zeilen) {
    // The height grows with the number of lines, 90 pixels for each: four lines give 140 + 360 =
    // 500, with the last one drawn at y = 370.
    QImage bild(1600, 140 + 90 * static_cast<int>(zeilen.size()), QImage::Format_RGB32);
    bild.fill(Qt::white);
    QPainter maler(&bild);
    QFont schrift(QStringLiteral("DejaVu Sans"));
    schrift.setPixelSize(44);
    maler.setFont(schrift);
    maler.setPen(Qt::black);
    int y = 100;
    for (const auto& [links, rechts] : zeilen) {
        maler.drawText(QPoint(80, y), links);
        // The right column is aligned by its end: the text's width is subtracted from 1520, which
        // leaves 80 pixels free on the right, the same as on the left.
        const int breite = maler.fontMetrics().horizontalAdvance(rechts);
        maler.drawText(QPoint(1520 - breite, y), rechts);
        y += 90;
    }
    // The painter has to be finished before the image is saved, while nothing is painting on it
    // any more.
    maler.end();
    const QString pfad = QDir(QDir::tempPath()).filePath(QStringLiteral("rechnung.png"));
    // An empty path reports that saving failed, which callers check. The file name is always the
    // same, so a new image replaces the one before.
    return bild.save(pfad) ? pfad : QString();
}

// Reads the figure a user sees on the first page: finds the tile by its title, then the value
// beside it under the same parent. The title is compared without case. Without such a tile the
// result is empty, and the comparison in the test fails.
QString wareneinsatz(const MainWindow& fenster) {
    for (const QLabel* titel :
         fenster.seiten->widget(0)->findChildren<QLabel*>(QStringLiteral("kpiTitle")))
        if (titel->text().compare(QStringLiteral("Wareneinsatz"), Qt::CaseInsensitive) == 0)
            if (const auto* wert =
                    titel->parentWidget()->findChild<QLabel*>(QStringLiteral("kpiValue")))
                return wert->text();
    return {};
}

} // namespace

void TestBelegePage::beleg_bis_zur_kalkulation() {
    // Text recognition is not installed everywhere, so the test is skipped there and not failed.
    if (!ocr_verfuegbar())
        QSKIP("no text recognition on this system");
    const QString beleg = rechnung_als_bild({{"Großmarkt Süd", ""},
                                             {"Rinderhack 2 kg", "19,00"},
                                             {"Cheddar 1 kg", "12,00"},
                                             {"Summe", "31,00"}});
    QVERIFY(!beleg.isEmpty());

    MainWindow fenster(db->con);
    fenster.show();
    QCOMPARE(wareneinsatz(fenster), QStringLiteral("2,37 €"));
    QTest::mouseClick(fenster.navigation[2], Qt::LeftButton);
    auto* page = qobject_cast<BelegePage*>(fenster.seiten->currentWidget());
    QVERIFY(page);

    // Queued before the guard against dialogs exists. Its zero timer is due before the guard's
    // first tick after 10 ms, so the file dialog is answered and not closed.
    waehle_im_dialog(beleg);
    KeinDialog waechter;
    // Two buttons carry this object name, the one that chooses a receipt and the one that takes
    // the prices over. The first in the page is the one for choosing, which the status checked
    // next confirms.
    QTest::mouseClick(page->findChildren<QPushButton*>(QStringLiteral("primary")).first(),
                      Qt::LeftButton);
    QVERIFY(page->meldezeile->text().startsWith(QStringLiteral("Beleg wird gelesen…")));
    // Real recognition runs in the background and can be slow, hence the limit of two minutes. The
    // loop ends when the status changes, whether the reading succeeded or failed.
    QTRY_VERIFY_WITH_TIMEOUT(
        !page->meldezeile->text().startsWith(QStringLiteral("Beleg wird gelesen…")), 120000);
    QCOMPARE(waechter.titel, QStringList());
    QCOMPARE(page->meldezeile->text(),
             QStringLiteral("2 Position(en) erkannt (per Texterkennung – bitte prüfen)."));
    const QList<QStringList> erwartet{
        {"x", "Rinderhack", "9,50", "Rinderhack", "1", "Rinderhack", "kg", "6"},
        {"x", "Cheddar", "12,00", "Cheddar", "3", "Cheddar", "kg", "6"}};
    QCOMPARE(tabelle(*page), erwartet);

    QTest::mouseClick(page->uebernehmen_knopf, Qt::LeftButton);
    QCOMPARE(page->meldezeile->text(),
             QStringLiteral("2 Preis(e) aktualisiert, 0 Zutat(en) neu angelegt."));
    // Asks the database directly and not the page, so it proves that the prices were written.
    QCOMPARE(zelvo::test::datei(db->con)
                 .execAndGet("SELECT preis_pro_einheit FROM zutat WHERE id = 1")
                 .getDouble(),
             9.5);
    QCOMPARE(zelvo::test::datei(db->con)
                 .execAndGet("SELECT preis_pro_einheit FROM zutat WHERE id = 3")
                 .getDouble(),
             12.0);

    // 0.18 kg at 9.50 + 1 bun at 0.35 + 0.03 kg at 12.00 + 0.02 kg at 3.80
    QTest::mouseClick(fenster.navigation[0], Qt::LeftButton);
    // In cents per line this is 1.71 + 0.35 + 0.36 + 0.08 = 2.50, up from the 2.37 shown at the
    // start.
    QCOMPARE(wareneinsatz(fenster), QStringLiteral("2,50 €"));
}

void TestBelegePage::schliessen_waehrend_echter_erkennung() {
    if (!ocr_verfuegbar())
        QSKIP("no text recognition on this system");
    QList<std::pair<QString, QString>> zeilen;
    // Forty lines make the image large enough for the reading to be still running when the window
    // closes.
    for (int i = 0; i < 40; ++i)
        zeilen.append({QStringLiteral("Tomaten passiert Nr %1 2 kg").arg(i),
                       QStringLiteral("%1,50").arg(i + 1)});
    const QString beleg = rechnung_als_bild(zeilen);
    QVERIFY(!beleg.isEmpty());

    auto fenster = std::make_unique<MainWindow>(db->con);
    auto* page = qobject_cast<BelegePage*>(fenster->seiten->widget(2));
    page->waehle_datei = [&] { return beleg; };
    fenster->show();
    fenster->zeige_seite(2);
    page->waehle_beleg();
    // The second call supersedes the first reading while that one is at work, so two of them have
    // to be brought to an end when the window closes.
    page->waehle_beleg();
    const QPointer<Lesevorgang> laeuft = page->lesung;
    QVERIFY(laeuft && laeuft->laeuft());
    KeinDialog waechter;
    fenster->close();
    fenster.reset();
    // The reading is gone together with the window and has not outlived the page it reports to.
    QVERIFY(laeuft.isNull());
    QTest::qWait(30);
    QCOMPARE(waechter.titel, QStringList());
}

// The supplier read stands above the rows, as the kitchen knows it, and may be chosen among
// the known ones or typed; the take-over writes it into the history and remembers under it,
// by article number where the document prints one.
void TestBelegePage::lieferant_und_artikelnummer() {
    const auto page = seite();
    // The line holds article number, name, amount, unit price and total: 16 pieces at 0,38 make
    // 6,08.
    Belegergebnis gelesen = aus_text(QStringLiteral("600499 Brötchen 16 Stk 0,38 6,08"));
    // Capitals and the added "GmbH" must not hide that this is the known Bäckerei Wolf; the field
    // shows the name as the kitchen has it.
    gelesen.lieferant = QStringLiteral("BÄCKEREI WOLF GmbH");
    page->ergebnis_gelesen(gelesen);
    QCOMPARE(page->lieferant_feld->currentText(), QStringLiteral("Bäckerei Wolf"));
    QStringList bekannt;
    for (int i = 0; i < page->lieferant_feld->count(); ++i)
        bekannt << page->lieferant_feld->itemText(i);
    // The suppliers of the sample ingredients, each once and sorted. Großmarkt stands there a
    // single time although three ingredients come from it.
    QCOMPARE(bekannt, (QStringList{QStringLiteral("Bäckerei Wolf"), QStringLiteral("Großmarkt"),
                                   QStringLiteral("Metzgerei Bauer")}));
    QCOMPARE(zeigt(*page, 0, Spalte::Position), QStringLiteral("Brötchen"));
    QCOMPARE(zeigt(*page, 0, Spalte::Artikelnummer), QStringLiteral("600499"));
    QVERIFY(!page->tabelle->isColumnHidden(Spalte::Artikelnummer));

    // Another supplier chosen: the take-over is that supplier's.
    page->lieferant_feld->setCurrentText(QStringLiteral("Großmarkt"));
    waehle(*page, 0, QStringLiteral("Burger-Bun"));
    page->uebernehmen_knopf->click();
    // Newest entry first, so the first row is the price the take-over just wrote.
    zelvo::Anweisung historie(db->con, "SELECT lieferant FROM preis_historie ORDER BY id DESC");
    QVERIFY(historie.schritt());
    QCOMPARE(QString::fromStdString(historie.spalte(0).bytes()), QStringLiteral("Großmarkt"));

    // The next invoice of that article, at another price: the remembered ingredient.
    Belegergebnis naechste = aus_text(QStringLiteral("600499 Brötchen hell 16 Stk 0,41 6,56"));
    // Name and price differ from the first invoice and only the article number is the same, so the
    // ingredient can only have been found through the number and this supplier.
    naechste.lieferant = QStringLiteral("Großmarkt");
    page->ergebnis_gelesen(naechste);
    QCOMPARE(zeigt(*page, 0, Spalte::Zutat), QStringLiteral("Burger-Bun"));
    QCOMPARE(page->lieferant_feld->currentText(), QStringLiteral("Großmarkt"));
    QCOMPARE(zelle(*page, 0, Spalte::Preis).data(Qt::EditRole).toDouble(), 0.41);
    // A document without article numbers has no column for them.
    page->text_gelesen(QStringLiteral("Salat 1 kg 4,00"));
    QVERIFY(page->tabelle->isColumnHidden(Spalte::Artikelnummer));
}

// A wholesale invoice in cans and cartons: what one holds is typed once, and the next
// invoice of that supplier's article starts converted.
void TestBelegePage::gebinde_durch_die_seite() {
    ZutatenStore(db->con).anlegen(QStringLiteral("Tomaten passiert"), QStringLiteral("kg"), 1.0);
    ZutatenStore(db->con).anlegen(QStringLiteral("Sahne"), QStringLiteral("l"), 1.8);
    alle_stempel_alt(db->con);
    zelvo::fuehre_aus(db->con, "UPDATE preis_historie SET geaendert_am = '2020-01-01 00:00:00'");
    // Builds the reading directly, without parsing text, so the test controls packs, article
    // numbers and prices. The second position starts as a copy of the first and changes what
    // differs; both come from the same supplier.
    const auto rechnung = [](double dose, double karton) {
        Belegergebnis e;
        Belegposition tomaten;
        tomaten.artikelnummer = QStringLiteral("4711");
        tomaten.name = tomaten.rohtext = QStringLiteral("Tomaten passiert");
        tomaten.menge = 6;
        tomaten.einheit = QStringLiteral("Dose");
        tomaten.einzelpreis = dose;
        tomaten.quelle = Quelle::Textlage;
        Belegposition sahne = tomaten;
        sahne.artikelnummer = QStringLiteral("815");
        sahne.name = sahne.rohtext = QStringLiteral("Sahne 30 % 12 x 1 l");
        sahne.menge = 2;
        sahne.einheit = QStringLiteral("Karton");
        sahne.einzelpreis = karton;
        e.positionen = {tomaten, sahne};
        e.lieferant = QStringLiteral("Frischdienst Süd");
        e.dokument = QStringLiteral("fd-0312.pdf");
        return e;
    };
    const auto page = seite();
    page->ergebnis_gelesen(rechnung(2.49, 21.60));
    QVERIFY(!page->tabelle->isColumnHidden(Spalte::Gebinde));
    // A can's content is not known yet, so the row asks for it with a question mark and stays
    // unchecked: 2,49 for a can is not a price per kilogram.
    QCOMPARE(zeigt(*page, 0, Spalte::Gebinde), QStringLiteral("1 Dose = ? kg"));
    QVERIFY(!angehakt(*page, 0));
    // The carton's content is found in the name: 12 x 1 l make 12 l, so 21,60 for a carton becomes
    // 1,80 a litre.
    QCOMPARE(zeigt(*page, 1, Spalte::Gebinde), QStringLiteral("1 Karton = 12 l"));
    QCOMPARE(zelle(*page, 1, Spalte::Gebinde).data(Qt::ToolTipRole).toString(),
             QStringLiteral("Aus dem Namen: „12 x 1 l“"));
    QCOMPARE(zeigt(*page, 1, Spalte::Preis), QStringLiteral("1,80"));

    // Only the number is typed; the cell adds pack and unit. The price follows at once, 2,49 / 2.5
    // = 0.996 € a kilogram, and the note disappears.
    setze(*page, 0, Spalte::Gebinde, QStringLiteral("2,5"));
    QCOMPARE(zeigt(*page, 0, Spalte::Gebinde), QStringLiteral("1 Dose = 2,5 kg"));
    QCOMPARE(zelle(*page, 0, Spalte::Preis).data(Qt::EditRole).toDouble(), 0.996);
    QCOMPARE(zeigt(*page, 0, Spalte::Hinweis), QString());
    hake(*page, 0, true);
    hake(*page, 1, true);
    KeinDialog waechter;
    page->uebernehmen_knopf->click();
    QCOMPARE(page->meldezeile->text(),
             QStringLiteral("2 Preis(e) aktualisiert, 0 Zutat(en) neu angelegt."));

    page->ergebnis_gelesen(rechnung(2.59, 22.80));
    QCOMPARE(zeigt(*page, 0, Spalte::Gebinde), QStringLiteral("1 Dose = 2,5 kg"));
    QVERIFY(zelle(*page, 0, Spalte::Gebinde)
                .data(Qt::ToolTipRole)
                .toString()
                .startsWith(u"Gemerkt vom "));
    // The new can price is divided by the remembered content, 2,59 / 2.5 = 1.036, without asking
    // again. The carton comes to 22,80 / 12 = 1.90, and both rows start checked.
    QCOMPARE(zelle(*page, 0, Spalte::Preis).data(Qt::EditRole).toDouble(), 1.036);
    QCOMPARE(zeigt(*page, 1, Spalte::Gebinde), QStringLiteral("1 Karton = 12 l"));
    QCOMPARE(zelle(*page, 1, Spalte::Preis).data(Qt::EditRole).toDouble(), 1.9);
    QVERIFY(angehakt(*page, 0) && angehakt(*page, 1));
    QCOMPARE(waechter.titel, QStringList());
}

void TestBelegePage::lieferant_gewechselt_bringt_sein_gedaechtnis() {
    qint64 cheddar = 0;
    for (const Zutat& z : ZutatenStore(db->con).alle())
        if (z.name == u"Cheddar")
            cheddar = z.id;
    // Remembers an assignment for one supplier only, with the position's name in small letters as
    // its key. The receipt prints a capital letter and still has to find it.
    ZuordnungStore(db->con).merke(QStringLiteral("bergkäse würzig"),
                                  QStringLiteral("Käserei Alpen"), cheddar);
    const auto page = seite();
    page->text_gelesen(QStringLiteral("Bergkäse würzig 1 kg 12,00"));
    // The text names no supplier, so the assignment that belongs to the Käserei must not be used
    // yet.
    QCOMPARE(zeigt(*page, 0, Spalte::Zutat), QStringLiteral("+ neu anlegen"));
    page->lieferant_feld->setFocus();
    page->lieferant_feld->setCurrentText(QStringLiteral("Käserei Alpen"));
    // Setting the text from code does not emit editingFinished(), so it is sent by hand, as if the
    // user had left the field.
    emit page->lieferant_feld->lineEdit()->editingFinished();
    QCOMPARE(zeigt(*page, 0, Spalte::Zutat), QStringLiteral("Cheddar"));
    QCOMPARE(zelle(*page, 0, Spalte::Zutat).data(Qt::ToolTipRole).toString(),
             QStringLiteral("Zuletzt so zugeordnet"));
    QVERIFY(angehakt(*page, 0));
    // What was typed also has to become the supplier the take-over records, and not just serve to
    // look up the assignment.
    QCOMPARE(page->zeilen->pruefung().herkunft().lieferant, QStringLiteral("Käserei Alpen"));
}

void TestBelegePage::passt_ins_fenster_data() {
    QTest::addColumn<QSize>("groesse");
    QTest::addRow("the default window") << QSize(1040, 680);
    QTest::addRow("a small screen") << QSize(800, 600);
}

// A long status (a credit note's, a 28-page PDF's) wraps: the buttons stay in the window
// and the page needs no scrolling sideways.
void TestBelegePage::passt_ins_fenster() {
    QFETCH(QSize, groesse);
    MainWindow fenster(db->con);
    auto* page = qobject_cast<BelegePage*>(fenster.seiten->widget(2));
    QVERIFY(page);
    fenster.resize(groesse);
    fenster.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fenster));
    fenster.zeige_seite(2);
    Belegergebnis e = aus_text(QStringLiteral("Salat 1 kg 4,00\nCheddar 1 kg 12,00"));
    e.dokument = QStringLiteral("sehr-langer-dateiname-einer-sammelrechnung-des-grossmarkts-"
                                "fuer-den-ganzen-dezember-2026.pdf");
    // Article number and pack bring in both optional columns, so the table is tested at its
    // widest.
    e.positionen[0].artikelnummer = QStringLiteral("600499");
    e.positionen[0].einheit = QStringLiteral("Karton");
    // Three long notes make the status run over several lines, which is the case that could push
    // the buttons out of the window.
    for (int i = 0; i < 3; ++i)
        e.hinweise << QStringLiteral("Position %1 („Artikelrabatt 1: 2,00 %% Basis: -3,00 € "
                                     "Rabatt“) übersprungen: negativer Preis (Nachlass).")
                          .arg(i + 1);
    page->ergebnis_gelesen(e);
    QCoreApplication::processEvents();
    // A window grows if its content demands more room, so the check of the positions below means
    // something only at the size that was asked for.
    QCOMPARE(fenster.size(), groesse);
    const auto* bereich = fenster.findChild<QScrollArea*>();
    QVERIFY(bereich);
    QVERIFY2(!bereich->horizontalScrollBar()->isVisible(),
             qPrintable(QStringLiteral("Seite braucht %1, Tabelle %2, Fenster zeigt %3")
                            .arg(page->minimumSizeHint().width())
                            .arg(page->tabelle->minimumWidth())
                            .arg(bereich->viewport()->width())));
    const QRect innen = bereich->viewport()->rect();
    for (QWidget* w : std::initializer_list<QWidget*>{page->uebernehmen_knopf, page->meldezeile,
                                                      page->tabelle, page->lieferant_feld}) {
        // Positions are converted to those of the visible part of the scroll area, so a widget
        // that can only be reached by scrolling counts as outside.
        const QRect wo(w->mapTo(bereich->viewport(), QPoint(0, 0)), w->size());
        QVERIFY2(innen.contains(wo), qPrintable(QStringLiteral("%1 reicht bis %2, %3 von %4, %5")
                                                    .arg(w->metaObject()->className())
                                                    .arg(wo.right())
                                                    .arg(wo.bottom())
                                                    .arg(innen.right())
                                                    .arg(innen.bottom())));
    }
}

// The smallest prices need their own way of showing: 0.004 gets a third decimal place, and one too
// small even for six places is shown as less than 0,000001. One cent is the first price shown and
// ticked as usual.
void TestBelegePage::preis_unter_einem_cent_data() {
    QTest::addColumn<double>("preis");
    QTest::addColumn<QString>("gezeigt");
    QTest::addColumn<bool>("angehakt");
    QTest::addRow("four tenths of a cent") << 0.004 << "0,004" << false;
    QTest::addRow("beyond what a number shows") << 1e-40 << "< 0,000001" << false;
    QTest::addRow("a cent") << 0.01 << preis_text(0.01) << true;
}

// Shown at two places it would read as 0,00; a misread price must be seen for what it is.
void TestBelegePage::preis_unter_einem_cent() {
    QFETCH(double, preis);
    const auto page = seite();
    Belegergebnis e = aus_text(QStringLiteral("Salat 1 kg 4,00"));
    e.positionen[0].einzelpreis = preis;
    zelvo::fuehre_aus(db->con, "UPDATE preis_historie SET geaendert_am = '2020-01-01 00:00:00'");
    // The stored price is brought to one cent as well, so the row with 0.01 is no jump in price
    // and the tick depends only on the limit being tested.
    zelvo::fuehre_aus(db->con, "UPDATE zutat SET preis_pro_einheit = 0.01 WHERE name = 'Salat'");
    page->ergebnis_gelesen(e);
    QTEST(zeigt(*page, 0, Spalte::Preis), "gezeigt");
    QTEST(angehakt(*page, 0), "angehakt");
    // The note about a price below one cent and the missing tick belong together: a row has either
    // both or neither.
    QCOMPARE(zeigt(*page, 0, Spalte::Hinweis).contains(u"Preis unter 1 Cent"), !angehakt(*page, 0));
}

// While a document is read, "Abbrechen" stands where "Rückgängig" stood: one slip away from
// undoing a take-over. Stopping the reading brings the undo back.
void TestBelegePage::rueckgaengig_nicht_neben_abbrechen() {
    const auto page = seite();
    page->text_gelesen(QStringLiteral("Salat 1 kg 4,40"));
    KeinDialog waechter;
    page->uebernehmen_knopf->click();
    // The page itself is never shown, so the test asks whether the button would be visible
    // together with it.
    QVERIFY(page->rueckgaengig_knopf->isVisibleTo(page.get()));
    naechste_datei = QStringLiteral("/beleg/lang.pdf");
    page->waehle_beleg();
    QVERIFY(steuerung->begonnen(1));
    QVERIFY(page->abbrechen_knopf->isVisibleTo(page.get()));
    QVERIFY(!page->rueckgaengig_knopf->isVisibleTo(page.get()));
    QTest::mouseClick(page->abbrechen_knopf, Qt::LeftButton);
    QVERIFY(page->rueckgaengig_knopf->isVisibleTo(page.get()));
    // Runs the event loop until the stopped reading has reported or is gone, so the test does not
    // end in the middle of a cancel.
    QTRY_VERIFY(steuerung->beendet(QStringLiteral("/beleg/lang.pdf")));
}

// The prices of an ingredient chosen by hand are known as those the rows started on: an
// older invoice says so whichever way its ingredient was found.
void TestBelegePage::aeltere_rechnung_auch_nach_eigener_wahl() {
    const auto page = seite();
    Belegergebnis neu = aus_text(QStringLiteral("Cheddar 2 kg 24,00"));
    // The receipt's own date becomes the date of the price, which the older receipt is measured
    // against below; the day of the take-over would make it depend on when the test runs.
    neu.datum = QDate(2026, 12, 28);
    page->ergebnis_gelesen(neu);
    KeinDialog waechter;
    page->uebernehmen_knopf->click();
    QCOMPARE(page->meldezeile->text(),
             QStringLiteral("1 Preis(e) aktualisiert, 0 Zutat(en) neu angelegt."));

    // No row starts on the cheese: its prices are read when it is chosen.
    Belegergebnis alt = aus_text(QStringLiteral("Bergkäse würzig 1 kg 11,80"));
    alt.datum = QDate(2026, 12, 19);
    page->ergebnis_gelesen(alt);
    QCOMPARE(zeigt(*page, 0, Spalte::Zutat), QStringLiteral("+ neu anlegen"));
    // Choosing by hand has to fetch the Cheddar's price history at that moment, because no row
    // needed it when the receipt was read.
    waehle(*page, 0, QStringLiteral("Cheddar"));
    QCOMPARE(zeigt(*page, 0, Spalte::Hinweis),
             QStringLiteral("Älter als der aktuelle Preis (28.12.)"));
    // The receipt of 19.12. is older than the price of 28.12., so the row loses its tick and the
    // older price is not written unless the user insists.
    QVERIFY(!angehakt(*page, 0));
}

QTEST_MAIN(TestBelegePage)
#include "test_belege_page.moc"
