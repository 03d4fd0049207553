/*
 * Shows the stored ingredients in a searchable table whose cells can be edited, and offers
 * creating, removing, CSV import and export, and a look at past prices. An edit runs from the
 * table through the filter into the model, which reports the outcome by signal; creating and
 * removing go straight to the store, after which the model is read again. Since the table sits on
 * the filter, its indexes are mapped to the model's rows before use and back before a row is
 * selected. The optional shared list of ingredients is reloaded alongside, so that it keeps up
 * with changes made here.
 */
#include "pages/zutaten_page.h"

#include "delegaten.h"
#include "gerichte_store.h"
#include "kennzeichen_delegat.h"
#include "kuechentabellen.h"
#include "modelle/zutaten_auswahl.h"
#include "modelle/zutaten_modell.h"
#include "pages/datenbankfehler.h"
#include "preisverlauf_dialog.h"
#include "tabellen_dialoge.h"
#include "text.h"
#include "theme.h"
#include "zahlen.h"
#include "zutaten_store.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMetaObject>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>
#include <optional>
#include <utility>
#include <vector>

namespace zelvo {

// Without a shared list `auswahl` is null, and auswahl_neu_laden() then does nothing.
ZutatenPage::ZutatenPage(Verbindung& con, QWidget* parent)
    : ZutatenPage(con, nullptr, parent) {}

// Builds the widgets first and connects them last, so nothing set up here runs a handler. Later
// actions still use the connection and the list, so both must outlive the page.
ZutatenPage::ZutatenPage(Verbindung& con, ZutatenAuswahl* auswahl, QWidget* parent)
    : QWidget(parent)
    , con(con)
    , auswahl(auswahl) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 28, 32, 28);
    layout->setSpacing(16);

    auto* h1 = new QLabel(QStringLiteral("Zutaten"), this);
    h1->setObjectName(QStringLiteral("h1"));
    layout->addWidget(h1);
    auto* sub =
        new QLabel(QStringLiteral("Deine Einkaufspreise – Grundlage jeder Kalkulation."), this);
    sub->setObjectName(QStringLiteral("sub"));
    layout->addWidget(sub);

    suche = new QLineEdit(this);
    suche->setPlaceholderText(QStringLiteral("Zutat suchen…"));
    suche->setClearButtonEnabled(true);
    layout->addWidget(suche);

    modell = new ZutatenModell(con, this);
    // Case-insensitive, any part of the name; umlauts match as typed. One pass over the
    // rows for each keystroke, where hiding the view's rows one by one cost a second.
    filter = new QSortFilterProxyModel(this);
    filter->setSourceModel(modell);
    // Only the name is searched: typing a supplier finds nothing unless the name holds that text
    // too.
    filter->setFilterKeyColumn(ZutatenModell::Name);
    filter->setFilterCaseSensitivity(Qt::CaseInsensitive);
    filter->setSortRole(ZutatenModell::SortierRolle);

    tabelle = new QTableView(this);
    // The model must be set before the column settings below, because a header without a model has
    // no sections they could apply to.
    tabelle->setModel(filter);
    tabelle->verticalHeader()->setVisible(false);
    tabelle->horizontalHeader()->setSectionResizeMode(ZutatenModell::Name, QHeaderView::Stretch);
    tabelle->horizontalHeader()->setSectionResizeMode(ZutatenModell::Lieferant,
                                                      QHeaderView::Stretch);
    tabelle->setColumnWidth(ZutatenModell::Einheit, 90);
    tabelle->setColumnWidth(ZutatenModell::Preis, 125);
    tabelle->setColumnWidth(ZutatenModell::Ausbeute, 90);
    tabelle->setColumnWidth(ZutatenModell::Stueckgewicht, 125);
    tabelle->setColumnWidth(ZutatenModell::Kennzeichnung, 120);
    // Four places: a price per piece is often a fraction of a cent.
    auto* preise = new Zahlendelegat(4, HOECHSTER_WERT, {}, tabelle);
    preise->setze_einheit(QStringLiteral("€"));
    // The view takes no ownership of a column's delegate; having the table as parent is what gets
    // it deleted.
    tabelle->setItemDelegateForColumn(ZutatenModell::Preis, preise);
    // A share above 100 % is refused as it is typed; one of 0 by the store.
    tabelle->setItemDelegateForColumn(ZutatenModell::Ausbeute,
                                      new Zahlendelegat(2, 100, QStringLiteral(" %"), tabelle));
    // Grams a piece, in kg.
    auto* gewichte = new Zahlendelegat(3, HOECHSTER_WERT, {}, tabelle);
    gewichte->setze_einheit(QStringLiteral("kg"));
    tabelle->setItemDelegateForColumn(ZutatenModell::Stueckgewicht, gewichte);
    tabelle->setItemDelegateForColumn(ZutatenModell::Kennzeichnung,
                                      new Kennzeichendelegat(ZutatenModell::Name, tabelle));
    layout->addWidget(tabelle, 1);
    meldung = new QLabel(this);
    // Plain text, so that angle brackets in a message appear as they are and are not read as
    // markup.
    meldung->setTextFormat(Qt::PlainText);
    meldung->setWordWrap(true);
    meldung->setStyleSheet(QStringLiteral("color:%1;").arg(AMPEL[Ampel::Rot]));
    meldung->hide();
    layout->addWidget(meldung);

    auto* knoepfe = new QHBoxLayout();
    auto* neu = new QPushButton(QStringLiteral("+ Zutat"), this);
    neu->setObjectName(QStringLiteral("primary"));
    neu->setToolTip(QStringLiteral("Eine neue Zutat anlegen (Strg+N)"));
    auto* entfernen = new QPushButton(QStringLiteral("Entfernen"), this);
    entfernen->setToolTip(QStringLiteral("Die gewählte Zutat entfernen"));
    auto* verlauf = new QPushButton(QStringLiteral("Preisverlauf…"), this);
    verlauf->setToolTip(QStringLiteral("Die bisherigen Preise der gewählten Zutat"));
    knoepfe->addWidget(neu);
    knoepfe->addWidget(entfernen);
    knoepfe->addWidget(verlauf);
    knoepfe->addStretch(1);
    auto* import = new QPushButton(QStringLiteral("Importieren…"), this);
    import->setToolTip(QStringLiteral("Zutaten.csv und/oder Rezepte.csv aus einer "
                                      "Tabellenkalkulation übernehmen"));
    auto* csv = new QPushButton(QStringLiteral("Als CSV speichern…"), this);
    csv->setToolTip(QStringLiteral("Die Zutaten als Zutaten.csv für eine Tabellenkalkulation "
                                   "speichern"));
    auto* rezepte = new QPushButton(QStringLiteral("Rezepte als CSV…"), this);
    rezepte->setToolTip(QStringLiteral("Alle Gerichte und Grundrezepte mit ihren Zeilen als "
                                       "Rezepte.csv speichern"));
    layout->addLayout(knoepfe);
    // The kitchen's tables in and out, in a row of their own: beside the editing buttons
    // they would not fit a small screen.
    auto* tabellen = new QHBoxLayout();
    tabellen->addStretch(1);
    tabellen->addWidget(import);
    tabellen->addWidget(csv);
    tabellen->addWidget(rezepte);
    layout->addLayout(tabellen);

    // A refused edit is reported in one of two ways. Invalid input puts its reason in the red line
    // below the table and needs no box; any other failure opens one. Both end in a queued read,
    // which puts the stored value back in the cell.
    connect(modell, &ZutatenModell::nicht_gespeichert, this,
            [this](const QString& titel, const QString& text, bool ungueltig) {
                if (ungueltig) {
                    meldung->setText(QStringLiteral("Nicht gespeichert: ") + text);
                    meldung->show();
                    // Nothing is left to report, so only the queued read is wanted.
                    melde_nach_aenderung([] {});
                    return;
                }
                // The texts are captured by value: the references are no longer valid once the
                // queued call runs.
                melde_nach_aenderung([this, titel, text] {
                    zeige_meldung(this, QMessageBox::Critical, titel, text);
                });
            });
    // A successful save takes back the message of an earlier refused one. The flag limits
    // reloading the shared list to the changes that concern it.
    connect(modell, &ZutatenModell::gespeichert, this, [this](bool fuer_die_auswahl) {
        meldung->clear();
        meldung->hide();
        if (fuer_die_auswahl)
            auswahl_neu_laden();
    });
    connect(suche, &QLineEdit::textChanged, this, &ZutatenPage::filtere);
    connect(neu, &QPushButton::clicked, this, &ZutatenPage::zutat_anlegen);
    connect(entfernen, &QPushButton::clicked, this, &ZutatenPage::zutat_entfernen);
    connect(verlauf, &QPushButton::clicked, this, &ZutatenPage::zeige_preisverlauf);
    connect(csv, &QPushButton::clicked, this, [this] {
        const QString pfad =
            QFileDialog::getSaveFileName(this, QStringLiteral("Zutaten als CSV speichern"),
                                         QDir::home().filePath(QStringLiteral("Zutaten.csv")),
                                         QStringLiteral("CSV-Dateien (*.csv)"));
        // A cancelled dialog returns an empty path, and nothing is written.
        if (!pfad.isEmpty())
            exportiere_csv(pfad);
    });
    connect(rezepte, &QPushButton::clicked, this, [this] {
        const QString pfad =
            QFileDialog::getSaveFileName(this, QStringLiteral("Rezepte als CSV speichern"),
                                         QDir::home().filePath(QStringLiteral("Rezepte.csv")),
                                         QStringLiteral("CSV-Dateien (*.csv)"));
        if (!pfad.isEmpty())
            exportiere_rezepte(pfad);
    });
    connect(import, &QPushButton::clicked, this, [this] {
        // Several files can be picked at once, so ingredients and recipes can go through one
        // import.
        const QStringList pfade = QFileDialog::getOpenFileNames(
            this, QStringLiteral("Zutaten und Rezepte importieren"), QDir::homePath(),
            QStringLiteral("CSV-Dateien (*.csv *.CSV);;Alle Dateien (*)"));
        if (!pfade.isEmpty())
            importiere(pfade);
    });
}

// Reads the model again and keeps the current ingredient current. With ingredient 17 in row 4 and
// a new one now stored ahead of it, 17 is looked up after the read and selected in row 5. If it is
// gone, nothing is current afterwards; if the read fails, the selection is left alone.
void ZutatenPage::neu_laden() {
    // Rows are found again by their ingredient, not their place: after a read another
    // ingredient may stand where the current one stood.
    const std::optional<int> zeile = aktuelle_zeile();
    const std::optional<qint64> aktuell =
        zeile ? std::optional<qint64>(modell->zutat(*zeile).id) : std::nullopt;
    if (!mit_fehlermeldung(this, [&] { modell->neu_laden(); }))
        return;
    if (aktuell)
        waehle_zutat(*aktuell);
    else
        tabelle->setCurrentIndex({});
}

// A read resets the model, which closes an open cell editor and drops what was typed, so this can
// be asked first.
bool ZutatenPage::bearbeitet_gerade() const {
    return hat_offenen_editor(*tabelle);
}

// The text is matched literally, so a typed bracket or asterisk has no special meaning. An empty
// search lets every row through.
void ZutatenPage::filtere() {
    filter->setFilterFixedString(getrimmt(suche->text()));
}

// A failure is reported here and not passed on, so callers carry on with their remaining steps.
void ZutatenPage::auswahl_neu_laden() {
    if (auswahl)
        mit_fehlermeldung(this, [&] { auswahl->neu_laden(); });
}

// Runs `melden` first and the read second, so the stored value returns to the cell only after a
// box has been closed. The page is the call's context: if it is destroyed before the call is due,
// the call is dropped.
void ZutatenPage::melde_nach_aenderung(std::function<void()> melden) {
    // The box runs an event loop of its own, and the read resets the very model whose
    // edit is being committed while the view and its editor are still inside that commit.
    // Queued, both happen after the edit has been delivered completely.
    QMetaObject::invokeMethod(
        this,
        [this, melden = std::move(melden)] {
            melden();
            neu_laden();
        },
        Qt::QueuedConnection);
}

// `neu` holds a value only if the store created the ingredient. Otherwise the search is still
// cleared and the table read again, but no row is selected and no editor opens.
void ZutatenPage::zutat_anlegen() {
    std::optional<qint64> neu;
    mit_fehlermeldung(this, [&] {
        neu = ZutatenStore(con).anlegen(QStringLiteral("Neue Zutat"), STANDARDEINHEIT);
    });
    if (neu)
        auswahl_neu_laden();
    // The new row must be in view, whatever the search held, and its name is what a cook
    // types next: in its cell, not in the search field.
    {
        // Clearing the field would otherwise run filtere() through its signal. With the signal
        // blocked, the call below is what applies the empty search.
        const QSignalBlocker still(suche);
        suche->clear();
    }
    filtere();
    neu_laden();
    if (!neu)
        return;
    waehle_zutat(*neu);
    const QModelIndex name = tabelle->currentIndex();
    // The index is invalid if the read did not bring the new row, and there is then no cell to
    // edit.
    if (name.isValid()) {
        tabelle->setFocus();
        tabelle->edit(name);
    }
}

// Goes from the id to the model's row and from there to the filter's index. An ingredient that is
// unknown or hidden by the search gives an invalid index, which clears the current cell. The name
// column is chosen so that zutat_anlegen() can edit the current cell directly.
void ZutatenPage::waehle_zutat(qint64 id) {
    const std::optional<int> zeile = modell->zeile_von(id);
    const QModelIndex index =
        zeile ? filter->mapFromSource(modell->index(*zeile, ZutatenModell::Name)) : QModelIndex();
    tabelle->setCurrentIndex(index);
    if (index.isValid())
        tabelle->scrollTo(index);
}

// Returns a row of the model, not of the table. If the search leaves only model rows 2 and 7, the
// second visible row is row 1 in the table and gives 7 here. Without a current cell there is no
// value.
std::optional<int> ZutatenPage::aktuelle_zeile() const {
    const QModelIndex index = filter->mapToSource(tabelle->currentIndex());
    if (!index.isValid())
        return std::nullopt;
    return index.row();
}

// Uses the rows the model already holds, whereas the recipes below are read from the store at
// export.
bool ZutatenPage::exportiere_csv(const QString& pfad) {
    // Every ingredient as stored, whatever the search lets through.
    std::vector<Zutat> zutaten;
    for (int r = 0; r < modell->rowCount(); ++r)
        zutaten.push_back(modell->zutat(r));
    return schreibe_tabelle(this, pfad, zutaten_csv(zutaten));
}

// A failed read returns before the file is written, so an existing file at that path keeps its
// contents.
bool ZutatenPage::exportiere_rezepte(const QString& pfad) {
    // Inside this method the name means the CSV bytes and hides the table widget.
    QByteArray tabelle;
    if (!mit_fehlermeldung(this, [&] { tabelle = rezepte_csv(GerichteStore(con).rezepturen()); }))
        return false;
    return schreibe_tabelle(this, pfad, tabelle);
}

// When the import reports false, neither the table nor the shared list is read again.
bool ZutatenPage::importiere(const QStringList& pfade) {
    if (!importiere_mit_rueckfrage(this, con, pfade))
        return false;
    neu_laden();
    auswahl_neu_laden();
    return true;
}

// The prices are read before the dialog is built, so a failed read ends with its message and no
// dialog opens.
void ZutatenPage::zeige_preisverlauf() {
    const std::optional<int> zeile = aktuelle_zeile();
    if (!zeile)
        return;
    const Zutat& zutat = modell->zutat(*zeile);
    std::vector<Preiseintrag> eintraege;
    if (!mit_fehlermeldung(this, [&] { eintraege = ZutatenStore(con).preisverlauf(zutat.id); }))
        return;
    PreisverlaufDialog dialog(con, zutat.name, std::move(eintraege), this);
    dialog.exec();
}

// An ingredient no dish uses is removed without a question; otherwise the dishes are named and the
// user must agree. If they cannot be read, nothing is removed.
void ZutatenPage::zutat_entfernen() {
    const std::optional<int> zeile = aktuelle_zeile();
    if (!zeile)
        return;
    // Id and name are copied because the question below runs an event loop, in which a queued read
    // may replace the model's rows.
    const qint64 id = modell->zutat(*zeile).id;
    const QString name = modell->zutat(*zeile).name;
    std::vector<GerichtKopf> gerichte;
    if (!mit_fehlermeldung(this, [&] { gerichte = GerichteStore(con).mit_zutat(id); }))
        return;
    if (!gerichte.empty()) {
        QStringList namen;
        for (const GerichtKopf& g : gerichte)
            namen << g.name;
        // Three dishes give "Butter wird in 3 Gerichten verwendet: …", a single one "in 1
        // Gericht". All three texts are inserted in one pass, so a name that itself contains "%2"
        // stays as it is.
        QMessageBox frage(QMessageBox::Question, QStringLiteral("Zutat entfernen"),
                          QStringLiteral("%1 wird in %2 verwendet: %3. Trotzdem entfernen?")
                              .arg(name,
                                   gerichte.size() == 1
                                       ? QStringLiteral("1 Gericht")
                                       : QStringLiteral("%1 Gerichten").arg(gerichte.size()),
                                   namen.join(QStringLiteral(", "))),
                          QMessageBox::Yes | QMessageBox::No, this);
        frage.setTextFormat(Qt::PlainText);
        // Pressing Enter straight away keeps the ingredient.
        frage.setDefaultButton(QMessageBox::No);
        if (frage.exec() != QMessageBox::Yes)
            return;
    }
    // The recipe lines that use it, in every dish, go with it through the foreign key.
    if (mit_fehlermeldung(this, [&] { ZutatenStore(con).entfernen(id); }))
        auswahl_neu_laden();
    // Read again even after a failed removal, so the table shows what is stored now. After a
    // successful one the id is no longer found and no row stays current.
    neu_laden();
}

} // namespace zelvo
