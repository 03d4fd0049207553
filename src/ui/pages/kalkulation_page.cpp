/*
 * Builds and runs the page on which a dish or base recipe is picked from a filtered list, edited
 * and costed. A choice in the list goes through waehle to lade_gericht, which reads the recipe,
 * fills the head fields and the recipe model, and ends in rechne_neu, which refreshes the figures
 * from that model. Edits of the head go the other way, one field at a time into the store and then
 * back to rechne_neu. gericht_id names the recipe that edits are written to; laedt and filtert
 * keep changes made by the code from being taken for the user's. The stored values kept beside the
 * price and yield boxes decide whether leaving a box writes at all.
 */
#include "pages/kalkulation_page.h"

#include "calc.h"
#include "delegaten.h"
#include "eingabe.h"
#include "gerichte_store.h"
#include "kalkulation_pdf.h"
#include "kennzeichnung.h"
#include "kpi_card.h"
#include "kuechentabellen.h"
#include "modelle/gerichte_modell.h"
#include "modelle/rezept_modell.h"
#include "modelle/zutaten_auswahl.h"
#include "pages/datenbankfehler.h"
#include "rezeptur.h"
#include "tabellen_dialoge.h"
#include "text.h"
#include "theme.h"
#include "zutaten_store.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>

namespace zelvo {

namespace {

// Position in the chooser stands for the rate, so the entries must stay in the order of
// MWST_SAETZE in which baue adds them.
int satz_aus(const QComboBox* mwst) {
    return mwst_satz_der_wahl(mwst->currentIndex());
}

// Writes one field of the shown dish's head and nothing else: another copy of the program
// may have changed the other fields since this page read them.
template <class Schreiben> bool schreibe_kopffeld(KalkulationPage& seite, Schreiben&& schreiben) {
    // Filling the fields in lade_gericht sets off the same signals as a user's choice; laedt stops
    // them here, before they write the loaded values back. The result is false both when there was
    // nothing to write to and when the write failed.
    if (seite.laedt || !seite.gericht_id)
        return false;
    return mit_fehlermeldung(&seite, [&] {
        GerichteStore gerichte(seite.con);
        schreiben(gerichte, *seite.gericht_id);
        // Run inside the guarded body, so a failure while recalculating ends in the message box
        // too and makes the result false.
        seite.rechne_neu();
    });
}

// The remove cell of a recipe row: a "✕" in the look the style sheet gives a row's delete
// button, and a click on it takes the line out. The button is never shown; it only carries
// the sheet's rules for the painting.
class Entfernendelegat final : public QStyledItemDelegate {
public:
    // The sample button is a child of the table, so it takes the sheet's rules from the same
    // ancestors as the cells and is deleted with the table. The model is held by reference and has
    // to outlive the painting.
    Entfernendelegat(RezeptModell& modell, QWidget* eltern)
        : QStyledItemDelegate(eltern)
        , modell(modell)
        , muster(new QPushButton(QStringLiteral("✕"), eltern)) {
        muster->setObjectName(QStringLiteral("rowdel"));
        muster->setToolTip(
            modell.headerData(RezeptModell::Entfernen, Qt::Horizontal, Qt::ToolTipRole).toString());
        muster->hide();
    }

    void paint(QPainter* maler, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem zelle = option;
        initStyleOption(&zelle, index);
        // The style draws the cell's background and selection without text; a text left in here
        // would show beneath the mark painted further down.
        zelle.text.clear();
        QStyle* stil = option.widget ? option.widget->style() : muster->style();
        stil->drawControl(QStyle::CE_ItemViewItem, &zelle, maler, option.widget);

        // The sheet's background for the state, then the mark in the sheet's font and colour:
        // the button's padding would leave a cell of 40 px no room for its label.
        muster->ensurePolished();
        QStyleOptionButton knopf;
        knopf.initFrom(muster);
        // initFrom copied the hidden button's own geometry and state, so both are replaced by the
        // cell's. With 4 px off each side, a cell rectangle 40 px wide gives a bevel of 32 px.
        knopf.rect = option.rect.adjusted(4, 4, -4, -4);
        knopf.state = QStyle::State_Enabled;
        if (option.state & QStyle::State_MouseOver)
            knopf.state |= QStyle::State_MouseOver;
        muster->style()->drawControl(QStyle::CE_PushButtonBevel, &knopf, maler, muster);
        // The painter is shared with the cells drawn after this one, so its font and pen have to
        // be put back.
        maler->save();
        maler->setFont(muster->font());
        maler->setPen(muster->palette().color(QPalette::ButtonText));
        maler->drawText(option.rect, Qt::AlignCenter, muster->text());
        maler->restore();
    }

    // Reacts to the release of the left button inside the cell and lets other events pass with
    // false. The table shows the recipe model without a proxy between them, so the index's row can
    // be handed to entferne as it is.
    bool editorEvent(QEvent* ereignis, QAbstractItemModel*, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        if (ereignis->type() != QEvent::MouseButtonRelease)
            return false;
        const auto* maus = static_cast<QMouseEvent*>(ereignis);
        if (maus->button() != Qt::LeftButton || !option.rect.contains(maus->position().toPoint()))
            return false;
        modell.entferne(index.row());
        return true;
    }

private:
    RezeptModell& modell;
    QPushButton* muster;
};

} // namespace

KalkulationPage::KalkulationPage(Verbindung& con, QWidget* parent)
    : KalkulationPage(con, nullptr, parent) {}

// Without a shared list the page makes its own, with itself as the parent, so Qt deletes it along
// with the page. auswahl is a reference in both cases; eigene_auswahl records whether this page
// has to re-read the list.
KalkulationPage::KalkulationPage(Verbindung& con, ZutatenAuswahl* geteilt, QWidget* parent)
    : QWidget(parent)
    , con(con)
    , auswahl(geteilt ? *geteilt : *new ZutatenAuswahl(con, this))
    , eigene_auswahl(!geteilt) {
    // Widgets, models and connections must exist before the list is loaded, because loading
    // selects the first recipe and fills them. With laedt cleared after that, schreibe_kopffeld
    // and speichere_ergibt are free to write.
    baue();
    laedt = false;
    // A list of the page's own has just been read by its constructor.
    mit_fehlermeldung(this, [this] { lade_gerichtliste(); });
}

// Lays out the list column on the left and the detail on the right. The signals of the fields are
// connected last, since filling a combo box moves its index from -1 to 0 and would otherwise call
// the handlers half way through the building.
void KalkulationPage::baue() {
    auto* seite = new QHBoxLayout(this);
    seite->setContentsMargins(0, 0, 0, 0);
    seite->setSpacing(0);

    // A plain QWidget, so that the style sheet paints its background.
    auto* listcol = new QWidget(this);
    listcol->setObjectName(QStringLiteral("listcol"));
    // Wide enough for the names of a menu, "Zwiebelrostbraten mit Spätzle" whole; a longer
    // one ends in "…" and its tooltip gives it whole.
    listcol->setFixedWidth(260);
    auto* listen_layout = new QVBoxLayout(listcol);
    // Side margins of 20 px each leave 220 of the column's 260 px for the search box and the
    // buttons.
    listen_layout->setContentsMargins(20, 24, 20, 20);
    auto* h2 = new QLabel(QStringLiteral("Gerichte"), listcol);
    h2->setObjectName(QStringLiteral("h2"));
    listen_layout->addWidget(h2);
    suche = new QLineEdit(listcol);
    suche->setPlaceholderText(QStringLiteral("Gericht suchen…"));
    suche->setClearButtonEnabled(true);
    listen_layout->addWidget(suche);
    art = new QComboBox(listcol);
    rad_nur_mit_fokus(art);
    // filtere casts the chosen position straight to Gerichtefilter::Art, and lege_an compares it
    // with that type, so the order here has to match the enumeration.
    art->addItems(
        {QStringLiteral("Alle"), QStringLiteral("Gerichte"), QStringLiteral("Grundrezepte")});
    art->setToolTip(QStringLiteral("Gerichte, Grundrezepte oder beide zeigen; Grundrezepte "
                                   "stehen kursiv"));
    listen_layout->addWidget(art);
    gerichte = new GerichteModell(this);
    gefiltert = new Gerichtefilter(this);
    // The list shows the filter's rows, not the model's. A row number from gerichte must go
    // through mapFromSource before it is used on the list, and it maps to an invalid index when
    // the filter hides it.
    gefiltert->setSourceModel(gerichte);
    // Case-insensitive, any part of the name; umlauts match as typed.
    gefiltert->setFilterCaseSensitivity(Qt::CaseInsensitive);
    liste = new QListView(listcol);
    liste->setModel(gefiltert);
    liste->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A name wider than the column ends in "…"; its tooltip gives it whole.
    liste->setTextElideMode(Qt::ElideRight);
    liste->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the view measure one row and use its size for the others, instead of asking for each.
    liste->setUniformItemSizes(true);
    listen_layout->addWidget(liste, 1);
    auto* neu_knoepfe = new QHBoxLayout();
    auto* neu_gericht = new QPushButton(QStringLiteral("+ Gericht"), listcol);
    neu_gericht->setObjectName(QStringLiteral("primary"));
    neu_gericht->setToolTip(QStringLiteral("Ein neues Gericht anlegen (Strg+N)"));
    // Beside the dish's button, plain: two of the accent's bold labels do not fit in 220 px.
    auto* neu_grundrezept = new QPushButton(QStringLiteral("+ Grundrezept"), listcol);
    neu_grundrezept->setToolTip(
        QStringLiteral("Ein neues Grundrezept anlegen: eine Sauce, ein Teig, ein Fond, in einem "
                       "Ansatz gemacht und in Gerichten verwendet"));
    neu_knoepfe->setSpacing(4);
    for (QPushButton* knopf : {neu_gericht, neu_grundrezept}) {
        knopf->setStyleSheet(QStringLiteral("padding: 8px 2px;"));
        neu_knoepfe->addWidget(knopf, 1);
    }
    listen_layout->addLayout(neu_knoepfe);
    auto* gericht_knoepfe = new QHBoxLayout();
    auto* duplizieren = new QPushButton(QStringLiteral("Duplizieren"), listcol);
    duplizieren->setToolTip(QStringLiteral("Eine Kopie des Gerichts mit seinen Zeilen"));
    auto* entfernen = new QPushButton(QStringLiteral("Entfernen"), listcol);
    entfernen->setToolTip(QStringLiteral("Das Gericht oder Grundrezept entfernen (Entf)"));
    // Two buttons share the list's 220 px; the sheet's padding would cut "Duplizieren".
    for (QPushButton* knopf : {duplizieren, entfernen}) {
        knopf->setStyleSheet(QStringLiteral("padding: 8px 4px;"));
        gericht_knoepfe->addWidget(knopf);
    }
    listen_layout->addLayout(gericht_knoepfe);
    liste->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* als_kopie = new QAction(QStringLiteral("Duplizieren"), liste);
    auto* weg = new QAction(QStringLiteral("Entfernen"), liste);
    weg->setShortcut(QKeySequence::Delete);
    // Limits the Delete key to moments when the list itself has the focus. With a wider context,
    // the key could ask for the removal of the dish while the user is deleting something in a
    // field or in the recipe table.
    weg->setShortcutContext(Qt::WidgetShortcut);
    liste->addAction(als_kopie);
    liste->addAction(weg);
    connect(duplizieren, &QPushButton::clicked, this, &KalkulationPage::dupliziere_gericht);
    connect(als_kopie, &QAction::triggered, this, &KalkulationPage::dupliziere_gericht);
    connect(entfernen, &QPushButton::clicked, this, &KalkulationPage::entferne_gericht);
    connect(weg, &QAction::triggered, this, &KalkulationPage::entferne_gericht);
    seite->addWidget(listcol, 0);

    auto* detail = new QWidget(this);
    auto* detail_layout = new QVBoxLayout(detail);
    detail_layout->setContentsMargins(32, 28, 32, 28);
    detail_layout->setSpacing(16);

    titel = new QLineEdit(detail);
    titel->setObjectName(QStringLiteral("h1edit"));
    titel->setPlaceholderText(QStringLiteral("Name des Gerichts"));
    detail_layout->addWidget(titel);
    kennzeichen_zeile = new QLabel(detail);
    kennzeichen_zeile->setObjectName(QStringLiteral("sub"));
    kennzeichen_zeile->setTextFormat(Qt::PlainText);
    detail_layout->addWidget(kennzeichen_zeile);

    auto* kopfzeile = new QHBoxLayout();
    // The head has two groups of fields in the same place: price and VAT for a dish, the yield for
    // a base recipe. lade_gericht shows one and hides the other according to what it loaded.
    preisfelder = new QWidget(detail);
    auto* preiszeile = new QHBoxLayout(preisfelder);
    preiszeile->setContentsMargins(0, 0, 0, 0);
    preiszeile->addWidget(new QLabel(QStringLiteral("Verkaufspreis (brutto)"), detail));
    vk = new Zahlenfeld(detail);
    rad_nur_mit_fokus(vk);
    vk->setDecimals(2);
    vk->setSuffix(QStringLiteral(" €"));
    preiszeile->addWidget(vk);
    preiszeile->addSpacing(16);
    preiszeile->addWidget(new QLabel(QStringLiteral("MwSt"), detail));
    mwst = new QComboBox(detail);
    rad_nur_mit_fokus(mwst);
    for (const int satz : MWST_SAETZE)
        mwst->addItem(QStringLiteral("%1 %").arg(satz));
    preiszeile->addWidget(mwst);
    kopfzeile->addWidget(preisfelder);

    ergibt_felder = new QWidget(detail);
    auto* ergibt_zeile = new QHBoxLayout(ergibt_felder);
    ergibt_zeile->setContentsMargins(0, 0, 0, 0);
    ergibt_zeile->addWidget(new QLabel(QStringLiteral("ergibt"), ergibt_felder));
    ergibt_menge = new Zahlenfeld(ergibt_felder);
    rad_nur_mit_fokus(ergibt_menge);
    ergibt_menge->setDecimals(3);
    ergibt_menge->setToolTip(QStringLiteral("Was ein Ansatz des Grundrezepts ergibt"));
    ergibt_zeile->addWidget(ergibt_menge);
    ergibt_einheit = new QComboBox(ergibt_felder);
    rad_nur_mit_fokus(ergibt_einheit);
    // The unit is stored as the entry's data as well as its label; lade_gericht finds it by data
    // and speichere_ergibt reads it from there.
    for (const QString& einheit : ERGIBT_EINHEITEN)
        ergibt_einheit->addItem(einheit, einheit);
    ergibt_zeile->addWidget(ergibt_einheit);
    ergibt_zeile->addSpacing(16);
    je_einheit_zeile = new QLabel(ergibt_felder);
    je_einheit_zeile->setTextFormat(Qt::PlainText);
    ergibt_zeile->addWidget(je_einheit_zeile);
    ergibt_felder->hide();
    kopfzeile->addWidget(ergibt_felder);
    kopfzeile->addStretch(1);
    detail_layout->addLayout(kopfzeile);

    // Created before the recipe model and the ingredient delegate, which both receive it by
    // reference.
    zeilenauswahl = new Zeilenauswahl(auswahl, this);
    rezeptmodell = new RezeptModell(con, *zeilenauswahl, this);
    rezept = new QTableView(detail);
    rezept->setModel(rezeptmodell);
    auto* zutaten = new Zutatendelegat(*zeilenauswahl, false, rezept);
    rezept->setItemDelegateForColumn(RezeptModell::Zutat, zutaten);
    // A new line whose chooser closed without a choice is not kept: it was never stored.
    connect(zutaten, &QAbstractItemDelegate::closeEditor, this, [this] {
        // The editor is still in place while closeEditor is being emitted, so the check waits for
        // the next turn of the event loop. By then the cell either has no editor, and the draft
        // goes, or one was opened again, and the draft stays. With the page as context, the timer
        // does not fire after the page is gone.
        QTimer::singleShot(0, this, [this] {
            const std::optional<int> entwurf = rezeptmodell->entwurf();
            if (entwurf && !rezept->indexWidget(rezeptmodell->index(*entwurf, RezeptModell::Zutat)))
                rezeptmodell->verwirf_entwurf();
        });
    });
    auto* mengen = new Zahlendelegat(3, HOECHSTER_WERT, QString(), rezept);
    mengen->setze_einheitenrolle(RezeptModell::MENGENEINHEIT);
    rezept->setItemDelegateForColumn(RezeptModell::Menge, mengen);
    rezept->setItemDelegateForColumn(
        RezeptModell::Einheit,
        new Einheitendelegat(ZEILENEINHEITEN, RezeptModell::LEERE_EINHEIT, rezept));
    rezept->setItemDelegateForColumn(
        RezeptModell::Preis, new Zahlendelegat(2, HOECHSTER_WERT, QStringLiteral(" €"), rezept));
    rezept->setItemDelegateForColumn(RezeptModell::Entfernen,
                                     new Entfernendelegat(*rezeptmodell, rezept));
    // A click into a cell edits it, as a cook expects of a form, the cell edited last
    // included; so does typing.
    rezept->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::DoubleClicked |
                            QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    connect(rezept, &QAbstractItemView::clicked, this, [this](const QModelIndex& zelle) {
        // Clicking the cell that is already current causes no CurrentChanged trigger, so it is
        // opened here. In another cell the trigger may have opened the editor already, and
        // indexWidget then returns it, which avoids a second request.
        if ((zelle.flags() & Qt::ItemIsEditable) && !rezept->indexWidget(zelle))
            rezept->edit(zelle);
    });
    rezept->setSelectionMode(QAbstractItemView::SingleSelection);
    rezept->setMouseTracking(true);
    rezept->setWordWrap(false);
    rezept->verticalHeader()->setVisible(false);
    rezept->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    rezept->verticalHeader()->setDefaultSectionSize(40);
    rezept->horizontalHeader()->setSectionResizeMode(RezeptModell::Zutat, QHeaderView::Stretch);
    // Narrow enough to leave the name the most room in a window of 1000 px.
    rezept->setColumnWidth(RezeptModell::Menge, 80);
    // The fixed widths start at 80 + 80 + 95 + 95 + 40 = 390 px; the stretched name column gets
    // what the table has left.
    rezept->setColumnWidth(RezeptModell::Einheit, 80);
    rezept->setColumnWidth(RezeptModell::Preis, 95);
    rezept->setColumnWidth(RezeptModell::Kosten, 95);
    rezept->setColumnWidth(RezeptModell::Entfernen, 40);
    detail_layout->addWidget(rezept, 1);

    auto* knopfzeile = new QHBoxLayout();
    auto* neu_zeile = new QPushButton(QStringLiteral("+ Zutat"), detail);
    neu_zeile->setObjectName(QStringLiteral("primary"));
    neu_zeile->setToolTip(QStringLiteral("Eine Zeile hinzufügen; in ihrer Auswahl stehen die "
                                         "Zutaten und die Grundrezepte"));
    knopfzeile->addWidget(neu_zeile);
    knopfzeile->addStretch(1);
    auto* alle_als_csv = new QPushButton(QStringLiteral("Alle Gerichte als CSV…"), detail);
    alle_als_csv->setToolTip(QStringLiteral("Jedes Gericht mit Wareneinsatz, Foodcost, "
                                            "Deckungsbeitrag und Allergenen als Kalkulation.csv"));
    knopfzeile->addWidget(alle_als_csv);
    auto* als_pdf = new QPushButton(QStringLiteral("Als PDF speichern…"), detail);
    als_pdf->setToolTip(QStringLiteral("Die Kalkulation als PDF-Datei, mit den Allergenen "
                                       "und Zusatzstoffen"));
    knopfzeile->addWidget(als_pdf);
    detail_layout->addLayout(knopfzeile);

    auto* karten = new QHBoxLayout();
    karten->setSpacing(12);
    k_wareneinsatz = new KpiCard(QStringLiteral("Wareneinsatz"), detail);
    k_foodcost = new KpiCard(QStringLiteral("Foodcost"), detail);
    k_db = new KpiCard(QStringLiteral("Deckungsbeitrag"), detail);
    karten->addWidget(k_wareneinsatz, 0);
    karten->addWidget(k_foodcost, 0);
    karten->addWidget(k_db, 0);
    k_je_einheit = new KpiCard(QStringLiteral("Kosten je kg"), detail);
    // Hidden until a base recipe is shown; rechne_neu swaps this card with those for foodcost and
    // contribution margin.
    k_je_einheit->hide();
    karten->addWidget(k_je_einheit, 0);
    detail_layout->addLayout(karten);
    zielpreis_zeile = new QLabel(detail);
    zielpreis_zeile->setObjectName(QStringLiteral("sub"));
    detail_layout->addWidget(zielpreis_zeile);
    unvollstaendig_zeile = new QLabel(detail);
    unvollstaendig_zeile->setTextFormat(Qt::PlainText);
    unvollstaendig_zeile->setWordWrap(true);
    unvollstaendig_zeile->setStyleSheet(QStringLiteral("color:%1;").arg(AMPEL[Ampel::Rot]));
    unvollstaendig_zeile->hide();
    detail_layout->addWidget(unvollstaendig_zeile);
    seite->addWidget(detail, 1);

    // This needs the selection model that setModel created; giving the list another model later
    // would replace it and leave this connection behind on the old one.
    connect(liste->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &KalkulationPage::waehle);
    connect(suche, &QLineEdit::textChanged, this, &KalkulationPage::filtere);
    connect(art, &QComboBox::currentIndexChanged, this, &KalkulationPage::filtere);
    connect(neu_gericht, &QPushButton::clicked, this, &KalkulationPage::lege_gericht_an);
    connect(neu_grundrezept, &QPushButton::clicked, this, &KalkulationPage::lege_grundrezept_an);
    // Leaving the amount and choosing a unit end in the same slot, which compares both with their
    // stored values. A signal that brings no change therefore writes nothing.
    connect(ergibt_menge, &QAbstractSpinBox::editingFinished, this,
            &KalkulationPage::speichere_ergibt);
    connect(ergibt_einheit, &QComboBox::currentIndexChanged, this,
            &KalkulationPage::speichere_ergibt);
    connect(titel, &QLineEdit::editingFinished, this, &KalkulationPage::speichere_name);
    // Once, as the box is left or Return pressed, not at every key.
    connect(vk, &QAbstractSpinBox::editingFinished, this,
            &KalkulationPage::speichere_verkaufspreis);
    // A choice in the box is stored at once, so there is no stored copy of the rate to compare
    // with. Selections made while loading arrive here too and are turned away in
    // schreibe_kopffeld.
    connect(mwst, &QComboBox::currentIndexChanged, this, [this] {
        const int satz = satz_aus(mwst);
        schreibe_kopffeld(*this, [satz](GerichteStore& gerichte, qint64 id) {
            gerichte.setze_mwst_satz(id, satz);
        });
    });
    connect(rezeptmodell, &RezeptModell::wareneinsatz_geaendert, this,
            &KalkulationPage::rechne_neu);
    connect(rezeptmodell, &RezeptModell::schreibfehler, this, [this](std::exception_ptr fehler) {
        try {
            // The model hands its failure over as an exception_ptr, since an exception must not
            // travel through a signal. Throwing it again brings back its real type, by which
            // melde_abgelehnt tells a refusal from a database failure.
            std::rethrow_exception(fehler);
        } catch (const std::exception& e) {
            melde_abgelehnt(e);
        }
    });
    connect(neu_zeile, &QPushButton::clicked, this, &KalkulationPage::lege_zeile_an);
    connect(alle_als_csv, &QPushButton::clicked, this, [this] {
        const QString pfad =
            QFileDialog::getSaveFileName(this, QStringLiteral("Alle Gerichte als CSV speichern"),
                                         QDir::home().filePath(QStringLiteral("Kalkulation.csv")),
                                         QStringLiteral("CSV-Dateien (*.csv)"));
        if (!pfad.isEmpty())
            speichere_alle_gerichte(pfad);
    });
    connect(als_pdf, &QPushButton::clicked, this, [this] {
        // Asked before the dialog opens, so that nobody picks a file name with no recipe to print.
        // The suggestion is the trimmed title in the home folder: "Gulasch" becomes "Gulasch.pdf".
        if (!gericht_id)
            return;
        const QString pfad = QFileDialog::getSaveFileName(
            this, QStringLiteral("Kalkulation als PDF speichern"),
            QDir::home().filePath(getrimmt(titel->text()) + QStringLiteral(".pdf")),
            QStringLiteral("PDF-Dateien (*.pdf)"));
        if (!pfad.isEmpty())
            speichere_pdf(pfad);
    });
}

// findChildren descends through the whole tree, so nested widgets, models and delegates are
// covered. Cutting by receiver also removes the connections to lambdas that were given the page as
// their context.
KalkulationPage::~KalkulationPage() {
    // The children die after this object has stopped being a KalkulationPage; nothing
    // they emit on the way (the list losing its current row) may reach a handler.
    for (QObject* kind : findChildren<QObject*>())
        QObject::disconnect(kind, nullptr, this, nullptr);
}

// Reads the lists again and ends on the first recipe, as lade_gerichtliste does; lies_neu is the
// variant that returns to the one shown before.
void KalkulationPage::lade_listen() {
    mit_fehlermeldung(this, [this] {
        // A list of the page's own is read again with the page; a shared one is re-read by
        // whoever changes the ingredients.
        if (eigene_auswahl)
            auswahl.neu_laden();
        lade_gerichtliste();
    });
}

void KalkulationPage::lies_neu() {
    // Copied first, because lade_gerichtliste resets gericht_id. With recipe 7 shown and 3 at the
    // head of the list, the reload shows 3 and zeige_gericht then switches back to 7.
    const std::optional<qint64> gezeigt = gericht_id;
    mit_fehlermeldung(this, [&] {
        if (eigene_auswahl)
            auswahl.neu_laden();
        lade_gerichtliste();
        // Gone on the other workstation: the first one stays shown, as after a removal here.
        if (gezeigt)
            zeige_gericht(*gezeigt);
    });
}

// Tells whether a reload now would overwrite something the user has begun: an open cell editor, or
// a focused field whose content differs from the stored value. The two choosers for rate and unit
// are left out because they store a choice as it is made.
bool KalkulationPage::bearbeitet_gerade() const {
    if (hat_offenen_editor(*rezept))
        return true;
    const auto getippt = [](const QWidget* feld, bool geaendert) {
        return feld->hasFocus() && geaendert;
    };
    const std::optional<int> zeile = gericht_id ? gerichte->zeile_von(*gericht_id) : std::nullopt;
    // The title is compared trimmed, as speichere_name would store it, so a trailing space alone
    // does not count as an edit.
    const bool name_getippt =
        zeile && gerichte->index(*zeile).data().toString() != getrimmt(titel->text());
    return getippt(titel, name_getippt) || getippt(vk, vk->value() != vk_gespeichert) ||
           getippt(ergibt_menge, ergibt_menge->value() != ergibt_gespeichert);
}

// Reads the heads first, so a failing read throws while the page still shows its former list.
// Callers run it inside mit_fehlermeldung. The recipe shown afterwards is the first one the store
// returned, even if the filter hides it.
void KalkulationPage::lade_gerichtliste() {
    std::vector<GerichtKopf> alle = GerichteStore(con).alle();
    // Has to be taken before the vector is moved into the model below; the same goes for the base
    // recipes passed to zeilenauswahl.
    const std::optional<qint64> erstes =
        alle.empty() ? std::nullopt : std::optional<qint64>(alle.front().id);
    zeilenauswahl->zeige_grundrezepte(alle);
    {
        // Replacing the rows can drop or move the current one. Blocked, that does not reach
        // waehle, which would load a recipe in the middle of the exchange.
        const QSignalBlocker still(liste->selectionModel());
        gerichte->zeige(std::move(alle));
    }
    // No id from the old list may survive, since that recipe may be gone; waehle_gericht sets the
    // new one, or empties the page when there are no recipes.
    gericht_id.reset();
    waehle_gericht(erstes);
}

// Changes which recipes are listed, not which one is shown: a recipe that falls out of the filter
// stays open in the detail and merely loses its mark.
void KalkulationPage::filtere() {
    {
        // Each of the two filter changes may take away the current row. waehle ignores that while
        // filtert is set; the mark is put right once both are in place.
        const QScopedValueRollback<bool> sperre(filtert, true);
        // A combo box without a selection reports -1, which max turns into 0, the first entry. The
        // search text is applied as a fixed string, so characters such as "*" or "(" stand for
        // themselves.
        gefiltert->setze_art(static_cast<Gerichtefilter::Art>(std::max(0, art->currentIndex())));
        gefiltert->setFilterFixedString(getrimmt(suche->text()));
    }
    markiere_gezeigtes();
}

// Brings the list's mark back in line with gericht_id without loading anything. If the recipe is
// hidden or there is none, the index is invalid and the mark is cleared; the blocked signals keep
// waehle from resetting gericht_id in that case.
void KalkulationPage::markiere_gezeigtes() {
    const std::optional<int> zeile = gericht_id ? gerichte->zeile_von(*gericht_id) : std::nullopt;
    const QModelIndex stelle =
        zeile ? gefiltert->mapFromSource(gerichte->index(*zeile)) : QModelIndex();
    const QSignalBlocker still(liste->selectionModel());
    liste->selectionModel()->setCurrentIndex(stelle, QItemSelectionModel::ClearAndSelect);
}

// Runs when the list's current row changes, by mouse, by keyboard or through waehle_gericht.
// Losing the current row clears gericht_id, after which the saving handlers have nothing to write
// to.
void KalkulationPage::waehle(const QModelIndex& neu, const QModelIndex& zuvor) {
    if (filtert)
        return;
    if (!neu.isValid()) {
        gericht_id.reset();
        return;
    }
    const std::optional<qint64> vorher = gericht_id;
    // Set before the loading, because lade_gericht reads the id from this member.
    gericht_id = neu.data(Qt::UserRole).toLongLong();
    if (!mit_fehlermeldung(this, [this] { lade_gericht(); })) {
        // The detail still shows the former dish; were the new id kept, the next edit
        // would write that dish's name and price into the one that failed to load.
        gericht_id = vorher;
        // Marks the former row again; unblocked, this would call waehle once more and load that
        // recipe a second time.
        const QSignalBlocker still(liste->selectionModel());
        liste->selectionModel()->setCurrentIndex(zuvor, QItemSelectionModel::ClearAndSelect);
    }
}

// Shows a recipe by id, in one of three ways. An empty or unknown id clears the table and the
// labels; a visible row that is not current is made current, and waehle does the loading;
// otherwise the recipe is loaded directly. On the direct way a failed read is thrown to the
// caller, while waehle reports it in a box and goes back.
void KalkulationPage::waehle_gericht(std::optional<qint64> id) {
    const std::optional<int> zeile = id ? gerichte->zeile_von(*id) : std::nullopt;
    if (!zeile) {
        gericht_id.reset();
        rezeptmodell->zeige(std::nullopt, {});
        kennzeichen_zeile->clear();
        unvollstaendig_zeile->hide();
        return;
    }
    const QModelIndex stelle = gefiltert->mapFromSource(gerichte->index(*zeile));
    if (stelle.isValid() && stelle != liste->currentIndex()) {
        // The change of the current row calls waehle before this returns, so gericht_id and the
        // detail are already up to date.
        liste->setCurrentIndex(stelle);
        return;
    }
    // Hidden by the search, or current already: shown all the same.
    gericht_id = id;
    lade_gericht();
    markiere_gezeigtes();
}

// An id missing from the list leaves the page as it is; passed on to waehle_gericht it would empty
// the page.
void KalkulationPage::zeige_gericht(qint64 id) {
    if (gerichte->zeile_von(id))
        waehle_gericht(id);
}

// Reads the recipe named by gericht_id and fills the detail with it. The saved copies of price,
// yield and unit are renewed along with the fields, since the saving handlers compare against
// them.
void KalkulationPage::lade_gericht() {
    if (!gericht_id)
        return;
    {
        // Cleared on every way out, a failure included.
        const QScopedValueRollback<bool> sperre(laedt, true);

        // Everything is read before any widget changes: a failing statement leaves the
        // page showing, consistently, what it showed before.
        const GerichteStore store(con);
        const std::optional<GerichtKopf> kopf = store.kopf(*gericht_id);
        Rezeptbuch buch(store.rezepturen_fuer(*gericht_id));
        // A view into buch, valid until buch is moved into the model below; after that the rows
        // have to be asked of the model.
        const std::span<const Rezeptzeile> zeilen = buch.zeilen(*gericht_id);
        // An ingredient the list does not know yet (made by another copy of the program,
        // say) has no name to show: the list is read again, only then.
        if (std::any_of(zeilen.begin(), zeilen.end(), [this](const Rezeptzeile& z) {
                return !z.nutzt_grundrezept() && !auswahl.zeile_von(z.zutat_id);
            }))
            auswahl.neu_laden();

        // The price box and the chooser report these changes; laedt keeps them unwritten.
        if (kopf) {
            titel->setText(kopf->name);
            vk->setValue(kopf->verkaufspreis);
            // Taken back from the box rather than from the record, because the box rounds to two
            // decimals. A stored 12.999 shows as 13.00; compared with 12.999, merely leaving the
            // box would look like an edit and be written.
            vk_gespeichert = vk->value();
            mwst->setCurrentIndex(mwst_wahl(kopf->mwst_satz));
            const bool grundrezept = kopf->ist_grundrezept();
            grundrezept_gezeigt = grundrezept;
            titel->setPlaceholderText(grundrezept ? QStringLiteral("Name des Grundrezepts")
                                                  : QStringLiteral("Name des Gerichts"));
            preisfelder->setVisible(!grundrezept);
            ergibt_felder->setVisible(grundrezept);
            if (grundrezept) {
                ergibt_menge->setValue(kopf->ergibt_menge);
                ergibt_gespeichert = ergibt_menge->value();
                // A unit the chooser does not offer gives -1 from findData and falls back to the
                // first entry.
                ergibt_einheit->setCurrentIndex(
                    std::max(0, ergibt_einheit->findData(kopf->ergibt_einheit)));
                ergibt_einheit_gespeichert = ergibt_einheit->currentIndex();
            }
        }
        rezeptmodell->zeige(gericht_id, std::move(buch));
    }
    // Called after the guard has ended and the model has its rows: the figures come from the
    // model, the price box and the saved yield unit, which must all belong to the same recipe by
    // now.
    rechne_neu();
}

// grundrezept_gezeigt keeps the kind of the recipe loaded last, even when nothing is selected any
// more, so it counts just together with an id.
bool KalkulationPage::zeigt_grundrezept() const {
    return gericht_id && grundrezept_gezeigt;
}

// Goes by the saved position, not the current one: until a newly chosen unit is stored, the
// calculated cost still refers to the former unit.
QString KalkulationPage::ergibt_einheit_gespeichert_text() const {
    return ergibt_einheit->itemData(ergibt_einheit_gespeichert).toString();
}

// Refreshes labels and cards from the recipe model and the head fields, and writes nothing to the
// store. What depends on a price is worked out for dishes alone; a base recipe gets its cost per
// unit instead.
void KalkulationPage::rechne_neu() {
    if (!gericht_id)
        return;
    // The figure the rows add up to, not a sum of its own.
    const double wareneinsatz = rezeptmodell->wareneinsatz();
    const QStringList ohne_kosten = rezeptmodell->gruende_ohne_kosten();

    const Kennzeichen kennzeichen = rezeptmodell->kennzeichen();
    kennzeichen_zeile->setText(
        kennzeichen.leer()
            ? QStringLiteral("Keine Allergene oder Zusatzstoffe")
            : QStringLiteral("Allergene und Zusatzstoffe: %1").arg(kennzeichen_text(kennzeichen)));
    kennzeichen_zeile->setToolTip(kennzeichen_namen(kennzeichen));

    if (ohne_kosten.isEmpty()) {
        unvollstaendig_zeile->clear();
        unvollstaendig_zeile->hide();
    } else {
        // Gives the number of rows without cost and the reason of the first: for two such rows "2
        // Zeilen ohne Kosten." and then the first reason. Both texts go into a single arg call, so
        // a "%1" inside the reason is not taken for a placeholder.
        unvollstaendig_zeile->setText(
            QStringLiteral("Wareneinsatz unvollständig: %1 ohne Kosten. %2")
                .arg(ohne_kosten.size() == 1 ? QStringLiteral("1 Zeile")
                                             : QStringLiteral("%1 Zeilen").arg(ohne_kosten.size()),
                     ohne_kosten.front()));
        unvollstaendig_zeile->show();
    }
    k_wareneinsatz->setToolTip(ohne_kosten.isEmpty()
                                   ? QString()
                                   : QStringLiteral("Ohne die Zeilen, die keine Kosten haben"));

    const bool grundrezept = zeigt_grundrezept();
    k_foodcost->setVisible(!grundrezept);
    k_db->setVisible(!grundrezept);
    zielpreis_zeile->setVisible(!grundrezept);
    k_je_einheit->setVisible(grundrezept);
    if (grundrezept) {
        k_wareneinsatz->set(euro(wareneinsatz));
        const QString einheit = ergibt_einheit_gespeichert_text();
        k_je_einheit->t->setText(QStringLiteral("Kosten je %1").arg(einheit));
        const Rezeptbuch& buch = rezeptmodell->rezeptbuch();
        // Empty when the cost per unit cannot be worked out. The reason then appears in red beside
        // the yield and as the card's tooltip, and the card shows a dash instead of a misleading
        // zero.
        const std::optional<double> je = buch.kosten_je_einheit(*gericht_id);
        const QString grund = je ? QString()
                                 : QStringLiteral("Keine Kosten je %1: %2")
                                       .arg(einheit, buch.grund_ohne_kosten(*gericht_id));
        je_einheit_zeile->setText(je ? QStringLiteral("%1 je %2").arg(euro(*je), einheit) : grund);
        je_einheit_zeile->setStyleSheet(je ? QString()
                                           : QStringLiteral("color:%1;").arg(AMPEL[Ampel::Rot]));
        k_je_einheit->set(je ? euro(*je) : QStringLiteral("–"));
        k_je_einheit->setToolTip(grund);
        return;
    }
    // Uses the price and the rate as they stand in the fields. In speichere_verkaufspreis and the
    // rate's handler this runs after the write, so the figures match what was just stored.
    const Kalkulation k = kalkuliere(wareneinsatz, vk->value(), satz_aus(mwst));
    k_wareneinsatz->set(euro(k.wareneinsatz));
    k_foodcost->set(prozent_text(k.foodcost_prozent), AMPEL[k.ampel()]);
    k_foodcost->setze_ampel(k.ampel());
    // A margin of exactly zero still gets the accent colour; red begins below zero.
    k_db->set(euro(k.deckungsbeitrag),
              k.deckungsbeitrag >= 0 ? QString::fromLatin1(ACCENT) : AMPEL[Ampel::Rot]);
    const std::optional<double> ziel = zielpreis(wareneinsatz, satz_aus(mwst));
    zielpreis_zeile->setText(QStringLiteral("Preis für 30 % Foodcost: %1")
                                 .arg(ziel ? euro(*ziel) : QStringLiteral("–")));
}

// Collects the sheet for the PDF from the widgets and the model instead of reading the store
// again, so the print agrees with the screen. Name, price and rate come from the fields, the yield
// from its saved values, because the cost per unit was calculated with those.
Kalkulationsblatt KalkulationPage::blatt() const {
    // What the page shows, row by row, and the figures the rows add up to.
    Kalkulationsblatt blatt;
    const Rezeptbuch& buch = rezeptmodell->rezeptbuch();
    const std::vector<Rezeptzeile>& zeilen = rezeptmodell->zeilen();
    for (int r = 0; r < static_cast<int>(zeilen.size()); ++r) {
        const Rezeptzeile& z = zeilen[static_cast<std::size_t>(r)];
        const Zeilenkosten kosten = buch.kosten(z);
        // An invalid value means the row has no price and leaves the sheet's price empty. A price
        // of 0 is a valid value and is passed on as 0, so the two cases remain distinct.
        const QModelIndex preis = rezeptmodell->index(r, RezeptModell::Preis);
        blatt.zeilen.append({rezeptmodell->index(r, RezeptModell::Zutat).data().toString(),
                             rezeptmodell->menge_mit_einheit(r),
                             preis.data(Qt::EditRole).isValid()
                                 ? std::optional<double>(preis.data(Qt::EditRole).toDouble())
                                 : std::nullopt,
                             kosten.kosten, kosten.grund});
    }
    blatt.wareneinsatz = rezeptmodell->wareneinsatz();
    blatt.zeilen_ohne_kosten = static_cast<int>(rezeptmodell->gruende_ohne_kosten().size());
    blatt.kennzeichen = rezeptmodell->kennzeichen();
    blatt.gericht = getrimmt(titel->text());
    blatt.verkaufspreis = vk->value();
    blatt.mwst_satz = satz_aus(mwst);
    if (zeigt_grundrezept()) {
        blatt.ergibt_menge = ergibt_gespeichert;
        blatt.ergibt_einheit = ergibt_einheit_gespeichert_text();
        blatt.kosten_je_einheit = rezeptmodell->rezeptbuch().kosten_je_einheit(*gericht_id);
    }
    blatt.datum = QDate::currentDate();
    return blatt;
}

// The table is built completely in memory before the file is touched, so a failed read leaves an
// existing file at that path as it was. The search and the kind chosen in the list have no
// influence on what is exported.
bool KalkulationPage::speichere_alle_gerichte(const QString& pfad) {
    QByteArray tabelle;
    if (!mit_fehlermeldung(this,
                           [&] { tabelle = kalkulation_csv(GerichteStore(con).rezepturen()); }))
        return false;
    return schreibe_tabelle(this, pfad, tabelle);
}

// False means that no recipe is shown or that the file could not be written; the second case has
// already been reported to the user.
bool KalkulationPage::speichere_pdf(const QString& pfad) {
    if (!gericht_id)
        return false;
    if (schreibe_kalkulation_pdf(pfad, blatt()))
        return true;
    zeige_meldung(
        this, QMessageBox::Warning, QStringLiteral("PDF"),
        QStringLiteral("%1 konnte nicht geschrieben werden.").arg(QDir::toNativeSeparators(pfad)));
    return false;
}

// Serves the failures the recipe model passes on and those of speichere_ergibt, which throws
// std::invalid_argument itself to refuse a unit. The type decides the box, so a refusal thrown as
// another type would appear as a database failure.
void KalkulationPage::melde_abgelehnt(const std::exception& fehler) {
    // A refusal of the rules is the user's to correct, not a failure of the file.
    if (dynamic_cast<const Kreisfehler*>(&fehler) ||
        dynamic_cast<const std::invalid_argument*>(&fehler))
        zeige_meldung(this, QMessageBox::Warning, QStringLiteral("Nicht gespeichert"),
                      QString::fromStdString(fehler.what()));
    else
        zeige_datenbankfehler(this, fehler);
}

void KalkulationPage::speichere_name() {
    // The name alone; the price and the rate are written by their own fields.
    QString name = getrimmt(titel->text());
    // Replaced before the comparison below, so an emptied title on a recipe already stored under
    // OHNE_NAMEN writes nothing.
    if (name.isEmpty())
        name = OHNE_NAMEN;
    // Leaving the field as it was writes nothing.
    const std::optional<int> zeile = gericht_id ? gerichte->zeile_von(*gericht_id) : std::nullopt;
    if (zeile && gerichte->index(*zeile).data().toString() == name)
        return;
    // The store comes first and the lists after it: if the write throws, the list keeps showing
    // the name that is really stored.
    schreibe_kopffeld(*this, [&](GerichteStore& store, qint64 id) {
        store.setze_name(id, name);
        if (zeile)
            gerichte->setze_name(*zeile, name);
        // Null for an ordinary dish. A base recipe is also offered in the row choosers, which need
        // the new name too; the entry is const, so a changed copy is handed in.
        if (const GerichtKopf* kopf = zeilenauswahl->grundrezept(id)) {
            GerichtKopf neu = *kopf;
            neu.name = name;
            zeilenauswahl->uebernimm(neu);
        }
    });
}

// editingFinished also comes when the box is left untouched, hence the comparison; it can be exact
// because both numbers come from the same box. After a failed write vk_gespeichert keeps its old
// value, so leaving the box again makes another attempt.
void KalkulationPage::speichere_verkaufspreis() {
    const double wert = vk->value();
    if (wert == vk_gespeichert)
        return;
    if (schreibe_kopffeld(*this, [wert](GerichteStore& store, qint64 id) {
            store.setze_verkaufspreis(id, wert);
        }))
        vk_gespeichert = wert;
}

// Stores amount and unit of a base recipe together. It does not go through schreibe_kopffeld
// because a refusal here has to put both fields back and may be a warning instead of a database
// failure.
void KalkulationPage::speichere_ergibt() {
    if (laedt || !gericht_id || !zeigt_grundrezept())
        return;
    const double menge = ergibt_menge->value();
    const QString einheit = ergibt_einheit->currentData().toString();
    if (menge == ergibt_gespeichert && ergibt_einheit->currentIndex() == ergibt_einheit_gespeichert)
        return;
    const qint64 id = *gericht_id;
    // Setting the unit back fires currentIndexChanged, which leads into this method again; laedt
    // ends that call at its first line.
    const auto zuruecksetzen = [&] {
        const QScopedValueRollback<bool> sperre(laedt, true);
        ergibt_menge->setValue(ergibt_gespeichert);
        ergibt_einheit->setCurrentIndex(ergibt_einheit_gespeichert);
    };
    try {
        GerichteStore store(con);
        // A new amount leaves the units of the rows elsewhere convertible as before, so the search
        // through the other recipes is made for a change of unit alone.
        if (ergibt_einheit->currentIndex() != ergibt_einheit_gespeichert) {
            // A line elsewhere written in a unit the new one does not take would lose its
            // cost without a word: the change is refused, naming those recipes.
            QStringList betroffen;
            // Goes through the rows of each recipe that uses this one. Rows of other ingredients
            // and rows without a unit do not matter; a row counts as affected if one of its unit
            // cannot be expressed in the new unit, which rechne_um reports with an empty menge.
            for (const GerichtKopf& nutzer : store.mit_grundrezept(id))
                for (const Rezeptzeile& z : store.zeilen(nutzer.id))
                    if (z.grundrezept_id == id && !z.einheit.isEmpty() &&
                        !rechne_um(1, z.einheit, einheit).menge)
                        betroffen << QStringLiteral("„%1“ (%2)").arg(nutzer.name, z.einheit);
            // A recipe with two rows in the same unit has been entered twice with the same text;
            // the message should name it once.
            betroffen.removeDuplicates();
            if (!betroffen.isEmpty())
                throw std::invalid_argument(
                    QStringLiteral("„%1“ kann nicht in %2 zählen: %3 verwenden es in einer "
                                   "Einheit, die sich nicht in %2 umrechnen lässt.")
                        .arg(getrimmt(titel->text()), einheit, betroffen.join(QStringLiteral(", ")))
                        .toStdString());
        }
        store.setze_ergibt(id, menge, einheit);
    } catch (const std::exception& e) {
        // Put back before the box opens: the box takes the focus, which can end the editing of the
        // amount and call this method again, and by then the fields must equal their saved values.
        zuruecksetzen();
        melde_abgelehnt(e);
        return;
    }
    // From here on the new yield is stored. A failure while re-reading the recipe is reported on
    // its own and does not set the fields back, since they now match the store.
    ergibt_gespeichert = menge;
    ergibt_einheit_gespeichert = ergibt_einheit->currentIndex();
    // The cost per unit is the costing's, of the batch as now stored.
    mit_fehlermeldung(this, [this] { rezeptmodell->lade(); });
    if (const std::optional<int> zeile = gerichte->zeile_von(id))
        gerichte->setze_ergibt(*zeile, menge, einheit);
    // The row choosers hold their own head of this base recipe, so amount and unit have to be
    // renewed there as well as in the list.
    if (const GerichtKopf* kopf = zeilenauswahl->grundrezept(id)) {
        GerichtKopf neu = *kopf;
        neu.ergibt_menge = menge;
        neu.ergibt_einheit = einheit;
        zeilenauswahl->uebernimm(neu);
    }
    rechne_neu();
}

// Creates the recipe in the store before touching the filter, so a failed write leaves search and
// list alone. A new base recipe starts with a yield of 1 kg.
void KalkulationPage::lege_an(bool grundrezept) {
    mit_fehlermeldung(this, [&] {
        GerichteStore store(con);
        const qint64 neu = grundrezept
                               ? store.grundrezept_anlegen(QStringLiteral("Neues Grundrezept"), 1,
                                                           QStringLiteral("kg"))
                               : store.anlegen(QStringLiteral("Neues Gericht"));

        // The new recipe must be in view, whatever the filter held.
        suche->clear();
        const auto zeigt = static_cast<Gerichtefilter::Art>(art->currentIndex());
        // The kind filter is opened just when it would hide the newcomer. With base recipes listed
        // and a dish created, true differs from false and the filter goes to "Alle"; with a base
        // recipe created the two agree and it stays.
        if (zeigt != Gerichtefilter::Art::Alle &&
            (zeigt == Gerichtefilter::Art::Grundrezepte) != grundrezept) {
            // The change is kept silent and filtere called by hand, so the filter runs once, at a
            // known point before the list is loaded.
            const QSignalBlocker still(art);
            art->setCurrentIndex(int(Gerichtefilter::Art::Alle));
            filtere();
        }
        lade_gerichtliste();
        // lade_gerichtliste has just selected the first recipe; this moves on to the new one.
        waehle_gericht(neu);
        // Its name is what a cook types next.
        titel->setFocus();
        // With the whole name selected, the first key typed replaces "Neues Gericht" or "Neues
        // Grundrezept".
        titel->selectAll();
    });
}

// Follows the kind filter: a base recipe while those alone are listed, a dish in the other two
// settings.
void KalkulationPage::neu() {
    if (art->currentIndex() == int(Gerichtefilter::Art::Grundrezepte))
        lege_grundrezept_an();
    else
        lege_gericht_an();
}

void KalkulationPage::lege_gericht_an() {
    lege_an(false);
}

void KalkulationPage::lege_grundrezept_an() {
    lege_an(true);
}

// The copy is named after the title field, so "Gulasch" gives "Gulasch (Kopie)". As in lege_an,
// the store is written first, then the search is cleared, and the list must be reloaded before the
// new id can be found in it.
void KalkulationPage::dupliziere_gericht() {
    if (!gericht_id)
        return;
    const qint64 vorlage = *gericht_id;
    mit_fehlermeldung(this, [&] {
        QString name = getrimmt(titel->text());
        if (name.isEmpty())
            name = OHNE_NAMEN;
        const qint64 neu =
            GerichteStore(con).duplizieren(vorlage, name + QStringLiteral(" (Kopie)"));
        suche->clear();
        lade_gerichtliste();
        waehle_gericht(neu);
    });
}

// Asks before removing, with No as the default button. The question uses the name from the list,
// which is the stored one, even if the title field holds something else.
void KalkulationPage::entferne_gericht() {
    const std::optional<int> zeile = gericht_id ? gerichte->zeile_von(*gericht_id) : std::nullopt;
    if (!zeile)
        return;
    const QString name = gerichte->index(*zeile).data().toString();
    const bool grundrezept = gerichte->kopf(*zeile).ist_grundrezept();
    QString text = QStringLiteral("„%1“ mit allen Rezeptzeilen entfernen?").arg(name);
    if (grundrezept) {
        std::vector<GerichtKopf> nutzer;
        // If the recipes that use it cannot be read, the removal stops here, because the question
        // could not say whose rows would go as well.
        if (!mit_fehlermeldung(this,
                               [&] { nutzer = GerichteStore(con).mit_grundrezept(*gericht_id); }))
            return;
        if (!nutzer.empty()) {
            QStringList namen;
            for (const GerichtKopf& kopf : nutzer)
                namen << QStringLiteral("„%1“").arg(kopf.name);
            // Name and list are filled in by one arg call, so a "%1" in a recipe's name stays as
            // typed. The placeholder for the name occurs three times and is replaced in each
            // place.
            text = QStringLiteral("„%1“ wird verwendet von %2. Deren Zeilen mit „%1“ gehen mit "
                                  "ihm. „%1“ mit allen Rezeptzeilen entfernen?")
                       .arg(name, namen.join(QStringLiteral(", ")));
        }
    }
    QMessageBox frage(QMessageBox::Question,
                      grundrezept ? QStringLiteral("Grundrezept entfernen")
                                  : QStringLiteral("Gericht entfernen"),
                      text, QMessageBox::Yes | QMessageBox::No, this);
    frage.setTextFormat(Qt::PlainText);
    frage.setDefaultButton(QMessageBox::No);
    // Anything but Yes, closing the box included, keeps the recipe.
    if (frage.exec() != QMessageBox::Yes)
        return;
    const qint64 id = *gericht_id;
    mit_fehlermeldung(this, [&] {
        GerichteStore(con).entfernen(id);
        // Cleared before the list is read again: should that read fail, later edits find no id
        // instead of writing to the removed recipe.
        gericht_id.reset();
        lade_gerichtliste();
    });
}

// Adds a draft row to the shown recipe and opens its chooser. The draft is dropped by the
// closeEditor handler set up in baue if the chooser closes without a choice.
void KalkulationPage::lege_zeile_an() {
    if (!gericht_id)
        return;
    mit_fehlermeldung(this, [this] {
        // Looks for a first ingredient in the store itself, not in the list the page holds;
        // without one, the user is told to create an ingredient first and no row is added.
        if (!ZutatenStore(con).erste_id()) {
            zeige_meldung(this, QMessageBox::Information, QStringLiteral("Keine Zutaten"),
                          QStringLiteral("Lege zuerst unter 'Zutaten' eine Zutat an."));
            return;
        }
        // At the end, current, its chooser open: what it uses is what a cook picks next.
        // It is stored once it has it.
        const QModelIndex zelle =
            rezeptmodell->index(rezeptmodell->neue_zeile(), RezeptModell::Zutat);
        rezept->scrollTo(zelle);
        rezept->setFocus();
        rezept->setCurrentIndex(zelle);
        // Making the cell current may already have opened the editor through the CurrentChanged
        // trigger, so edit is called just when there is none yet.
        if (!rezept->indexWidget(zelle))
            rezept->edit(zelle);
        // The cast gives null if no editor opened or it is not a combo box; the row is then there
        // without its popup.
        if (auto* wahl = qobject_cast<QComboBox*>(rezept->indexWidget(zelle))) {
            wahl->setFocus();
            wahl->showPopup();
        }
    });
}

} // namespace zelvo
