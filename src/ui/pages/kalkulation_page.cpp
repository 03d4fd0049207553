#include "pages/kalkulation_page.h"

#include "calc.h"
#include "delegaten.h"
#include "eingabe.h"
#include "gerichte_store.h"
#include "kalkulation_pdf.h"
#include "kpi_card.h"
#include "modelle/gerichte_modell.h"
#include "modelle/rezept_modell.h"
#include "modelle/zutaten_auswahl.h"
#include "pages/datenbankfehler.h"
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
#include <QVBoxLayout>
#include <algorithm>

namespace zelvo {

namespace {

int satz_aus(const QComboBox* mwst) {
    return mwst_satz_der_wahl(mwst->currentIndex());
}

// Writes one field of the shown dish's head and nothing else: another copy of the program
// may have changed the other fields since this page read them.
template <class Schreiben> bool schreibe_kopffeld(KalkulationPage& seite, Schreiben&& schreiben) {
    if (seite.laedt || !seite.gericht_id)
        return false;
    return mit_fehlermeldung(&seite, [&] {
        GerichteStore gerichte(seite.con);
        schreiben(gerichte, *seite.gericht_id);
        seite.rechne_neu();
    });
}

// The remove cell of a recipe row: a "✕" in the look the style sheet gives a row's delete
// button, and a click on it takes the line out. The button is never shown; it only carries
// the sheet's rules for the painting.
class Entfernendelegat final : public QStyledItemDelegate {
public:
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
        zelle.text.clear();
        QStyle* stil = option.widget ? option.widget->style() : muster->style();
        stil->drawControl(QStyle::CE_ItemViewItem, &zelle, maler, option.widget);

        // The sheet's background for the state, then the mark in the sheet's font and colour:
        // the button's padding would leave a cell of 40 px no room for its label.
        muster->ensurePolished();
        QStyleOptionButton knopf;
        knopf.initFrom(muster);
        knopf.rect = option.rect.adjusted(4, 4, -4, -4);
        knopf.state = QStyle::State_Enabled;
        if (option.state & QStyle::State_MouseOver)
            knopf.state |= QStyle::State_MouseOver;
        muster->style()->drawControl(QStyle::CE_PushButtonBevel, &knopf, maler, muster);
        maler->save();
        maler->setFont(muster->font());
        maler->setPen(muster->palette().color(QPalette::ButtonText));
        maler->drawText(option.rect, Qt::AlignCenter, muster->text());
        maler->restore();
    }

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

KalkulationPage::KalkulationPage(SQLite::Database& con, QWidget* parent)
    : KalkulationPage(con, nullptr, parent) {}

KalkulationPage::KalkulationPage(SQLite::Database& con, ZutatenAuswahl* geteilt, QWidget* parent)
    : QWidget(parent)
    , con(con)
    , auswahl(geteilt ? *geteilt : *new ZutatenAuswahl(con, this))
    , eigene_auswahl(!geteilt) {
    baue();
    laedt = false;
    // A list of the page's own has just been read by its constructor.
    mit_fehlermeldung(this, [this] { lade_gerichtliste(); });
}

void KalkulationPage::baue() {
    auto* seite = new QHBoxLayout(this);
    seite->setContentsMargins(0, 0, 0, 0);
    seite->setSpacing(0);

    // A plain QWidget, so that the style sheet paints its background.
    auto* listcol = new QWidget(this);
    listcol->setObjectName(QStringLiteral("listcol"));
    listcol->setFixedWidth(240);
    auto* listen_layout = new QVBoxLayout(listcol);
    listen_layout->setContentsMargins(20, 24, 20, 20);
    auto* h2 = new QLabel(QStringLiteral("Gerichte"), listcol);
    h2->setObjectName(QStringLiteral("h2"));
    listen_layout->addWidget(h2);
    suche = new QLineEdit(listcol);
    suche->setPlaceholderText(QStringLiteral("Gericht suchen…"));
    suche->setClearButtonEnabled(true);
    listen_layout->addWidget(suche);
    gerichte = new GerichteModell(this);
    gefiltert = new QSortFilterProxyModel(this);
    gefiltert->setSourceModel(gerichte);
    // Case-insensitive, any part of the name; umlauts match as typed.
    gefiltert->setFilterCaseSensitivity(Qt::CaseInsensitive);
    liste = new QListView(listcol);
    liste->setModel(gefiltert);
    liste->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A name wider than the column ends in "…"; its tooltip gives it whole.
    liste->setTextElideMode(Qt::ElideRight);
    liste->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    liste->setUniformItemSizes(true);
    listen_layout->addWidget(liste, 1);
    auto* neu_gericht = new QPushButton(QStringLiteral("+ Gericht"), listcol);
    neu_gericht->setObjectName(QStringLiteral("primary"));
    neu_gericht->setToolTip(QStringLiteral("Ein neues Gericht anlegen (Strg+N)"));
    listen_layout->addWidget(neu_gericht);
    auto* gericht_knoepfe = new QHBoxLayout();
    auto* duplizieren = new QPushButton(QStringLiteral("Duplizieren"), listcol);
    duplizieren->setToolTip(QStringLiteral("Eine Kopie des Gerichts mit seinen Zutaten"));
    auto* entfernen = new QPushButton(QStringLiteral("Entfernen"), listcol);
    entfernen->setToolTip(QStringLiteral("Das Gericht entfernen (Entf)"));
    // Two buttons share the list's 200 px; the sheet's padding would cut "Duplizieren".
    for (QPushButton* knopf : {duplizieren, entfernen}) {
        knopf->setStyleSheet(QStringLiteral("padding: 8px 4px;"));
        gericht_knoepfe->addWidget(knopf);
    }
    listen_layout->addLayout(gericht_knoepfe);
    liste->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* als_kopie = new QAction(QStringLiteral("Duplizieren"), liste);
    auto* weg = new QAction(QStringLiteral("Entfernen"), liste);
    weg->setShortcut(QKeySequence::Delete);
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

    auto* preiszeile = new QHBoxLayout();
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
    preiszeile->addStretch(1);
    detail_layout->addLayout(preiszeile);

    rezeptmodell = new RezeptModell(con, auswahl, this);
    rezept = new QTableView(detail);
    rezept->setModel(rezeptmodell);
    rezept->setItemDelegateForColumn(RezeptModell::Zutat,
                                     new Zutatendelegat(auswahl, false, rezept));
    rezept->setItemDelegateForColumn(RezeptModell::Menge,
                                     new Zahlendelegat(3, HOECHSTER_WERT, QString(), rezept));
    rezept->setItemDelegateForColumn(
        RezeptModell::Preis, new Zahlendelegat(2, HOECHSTER_WERT, QStringLiteral(" €"), rezept));
    rezept->setItemDelegateForColumn(RezeptModell::Entfernen,
                                     new Entfernendelegat(*rezeptmodell, rezept));
    // A click into a cell edits it, as a cook expects of a form, the cell edited last
    // included; so does typing.
    rezept->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::DoubleClicked |
                            QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    connect(rezept, &QAbstractItemView::clicked, this, [this](const QModelIndex& zelle) {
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
    rezept->setColumnWidth(RezeptModell::Menge, 100);
    rezept->setColumnWidth(RezeptModell::Preis, 110);
    rezept->setColumnWidth(RezeptModell::Kosten, 110);
    rezept->setColumnWidth(RezeptModell::Entfernen, 40);
    detail_layout->addWidget(rezept, 1);

    auto* knopfzeile = new QHBoxLayout();
    auto* neu_zeile = new QPushButton(QStringLiteral("+ Zutat"), detail);
    neu_zeile->setObjectName(QStringLiteral("primary"));
    neu_zeile->setToolTip(QStringLiteral("Dem Gericht eine Zutat hinzufügen"));
    knopfzeile->addWidget(neu_zeile);
    knopfzeile->addStretch(1);
    auto* als_pdf = new QPushButton(QStringLiteral("Als PDF speichern…"), detail);
    als_pdf->setToolTip(QStringLiteral("Die Kalkulation dieses Gerichts als PDF-Datei"));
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
    detail_layout->addLayout(karten);
    zielpreis_zeile = new QLabel(detail);
    zielpreis_zeile->setObjectName(QStringLiteral("sub"));
    detail_layout->addWidget(zielpreis_zeile);
    seite->addWidget(detail, 1);

    connect(liste->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &KalkulationPage::waehle);
    connect(suche, &QLineEdit::textChanged, this, &KalkulationPage::filtere);
    connect(neu_gericht, &QPushButton::clicked, this, &KalkulationPage::lege_gericht_an);
    connect(titel, &QLineEdit::editingFinished, this, &KalkulationPage::speichere_name);
    // Once, as the box is left or Return pressed, not at every key.
    connect(vk, &QAbstractSpinBox::editingFinished, this,
            &KalkulationPage::speichere_verkaufspreis);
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
            std::rethrow_exception(fehler);
        } catch (const std::exception& e) {
            zeige_datenbankfehler(this, e);
        }
    });
    connect(neu_zeile, &QPushButton::clicked, this, &KalkulationPage::lege_zeile_an);
    connect(als_pdf, &QPushButton::clicked, this, [this] {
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

KalkulationPage::~KalkulationPage() {
    // The children die after this object has stopped being a KalkulationPage; nothing
    // they emit on the way (the list losing its current row) may reach a handler.
    for (QObject* kind : findChildren<QObject*>())
        QObject::disconnect(kind, nullptr, this, nullptr);
}

void KalkulationPage::lade_listen() {
    mit_fehlermeldung(this, [this] {
        // A list of the page's own is read again with the page; a shared one is re-read by
        // whoever changes the ingredients.
        if (eigene_auswahl)
            auswahl.neu_laden();
        lade_gerichtliste();
    });
}

void KalkulationPage::lade_gerichtliste() {
    std::vector<GerichtKopf> alle = GerichteStore(con).alle();
    const std::optional<qint64> erstes =
        alle.empty() ? std::nullopt : std::optional<qint64>(alle.front().id);
    {
        const QSignalBlocker still(liste->selectionModel());
        gerichte->zeige(std::move(alle));
    }
    gericht_id.reset();
    waehle_gericht(erstes);
}

void KalkulationPage::filtere() {
    {
        const QScopedValueRollback<bool> sperre(filtert, true);
        gefiltert->setFilterFixedString(getrimmt(suche->text()));
    }
    markiere_gezeigtes();
}

void KalkulationPage::markiere_gezeigtes() {
    const std::optional<int> zeile = gericht_id ? gerichte->zeile_von(*gericht_id) : std::nullopt;
    const QModelIndex stelle =
        zeile ? gefiltert->mapFromSource(gerichte->index(*zeile)) : QModelIndex();
    const QSignalBlocker still(liste->selectionModel());
    liste->selectionModel()->setCurrentIndex(stelle, QItemSelectionModel::ClearAndSelect);
}

void KalkulationPage::waehle(const QModelIndex& neu, const QModelIndex& zuvor) {
    if (filtert)
        return;
    if (!neu.isValid()) {
        gericht_id.reset();
        return;
    }
    const std::optional<qint64> vorher = gericht_id;
    gericht_id = neu.data(Qt::UserRole).toLongLong();
    if (!mit_fehlermeldung(this, [this] { lade_gericht(); })) {
        // The detail still shows the former dish; were the new id kept, the next edit
        // would write that dish's name and price into the one that failed to load.
        gericht_id = vorher;
        const QSignalBlocker still(liste->selectionModel());
        liste->selectionModel()->setCurrentIndex(zuvor, QItemSelectionModel::ClearAndSelect);
    }
}

void KalkulationPage::waehle_gericht(std::optional<qint64> id) {
    const std::optional<int> zeile = id ? gerichte->zeile_von(*id) : std::nullopt;
    if (!zeile) {
        gericht_id.reset();
        rezeptmodell->zeige(std::nullopt, {});
        return;
    }
    const QModelIndex stelle = gefiltert->mapFromSource(gerichte->index(*zeile));
    if (stelle.isValid() && stelle != liste->currentIndex()) {
        liste->setCurrentIndex(stelle);
        return;
    }
    // Hidden by the search, or current already: shown all the same.
    gericht_id = id;
    lade_gericht();
    markiere_gezeigtes();
}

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
            vk_gespeichert = vk->value();
            mwst->setCurrentIndex(mwst_wahl(kopf->mwst_satz));
        }
        rezeptmodell->zeige(gericht_id, std::move(buch));
    }
    rechne_neu();
}

void KalkulationPage::rechne_neu() {
    if (!gericht_id)
        return;
    // The figure the rows add up to, not a sum of its own.
    const double wareneinsatz = rezeptmodell->wareneinsatz();
    const Kalkulation k = kalkuliere(wareneinsatz, vk->value(), satz_aus(mwst));
    k_wareneinsatz->set(euro(k.wareneinsatz));
    k_foodcost->set(QString::fromStdString(dezimaltext(k.foodcost_prozent, 1)) +
                        QStringLiteral(" %"),
                    AMPEL[k.ampel()]);
    k_db->set(euro(k.deckungsbeitrag),
              k.deckungsbeitrag >= 0 ? QString::fromLatin1(ACCENT) : AMPEL[Ampel::Rot]);
    const std::optional<double> ziel = zielpreis(wareneinsatz, satz_aus(mwst));
    zielpreis_zeile->setText(QStringLiteral("Preis für 30 % Foodcost: %1")
                                 .arg(ziel ? euro(*ziel) : QStringLiteral("–")));
}

bool KalkulationPage::speichere_pdf(const QString& pfad) {
    if (!gericht_id)
        return false;
    // What the page shows, row by row.
    Kalkulationsblatt blatt;
    const Rezeptbuch& buch = rezeptmodell->rezeptbuch();
    for (const Rezeptzeile& z : rezeptmodell->zeilen()) {
        const std::optional<int> zeile = auswahl.zeile_von(z.zutat_id);
        const Zutat zutat = zeile ? auswahl.zutat(*zeile) : Zutat{};
        const Zeilenkosten kosten = buch.kosten(z);
        blatt.zeilen.append({zutat.name, zutat.einheit, z.menge, z.preis_pro_einheit,
                             kosten.kosten});
    }
    blatt.wareneinsatz = rezeptmodell->wareneinsatz();
    blatt.gericht = getrimmt(titel->text());
    blatt.verkaufspreis = vk->value();
    blatt.mwst_satz = satz_aus(mwst);
    blatt.datum = QDate::currentDate();
    if (schreibe_kalkulation_pdf(pfad, blatt))
        return true;
    zeige_meldung(
        this, QMessageBox::Warning, QStringLiteral("PDF"),
        QStringLiteral("%1 konnte nicht geschrieben werden.").arg(QDir::toNativeSeparators(pfad)));
    return false;
}

void KalkulationPage::speichere_name() {
    // The name alone; the price and the rate are written by their own fields.
    QString name = getrimmt(titel->text());
    if (name.isEmpty())
        name = OHNE_NAMEN;
    // Leaving the field as it was writes nothing.
    const std::optional<int> zeile = gericht_id ? gerichte->zeile_von(*gericht_id) : std::nullopt;
    if (zeile && gerichte->index(*zeile).data().toString() == name)
        return;
    schreibe_kopffeld(*this, [&](GerichteStore& store, qint64 id) {
        store.setze_name(id, name);
        if (zeile)
            gerichte->setze_name(*zeile, name);
    });
}

void KalkulationPage::speichere_verkaufspreis() {
    const double wert = vk->value();
    if (wert == vk_gespeichert)
        return;
    if (schreibe_kopffeld(*this, [wert](GerichteStore& store, qint64 id) {
            store.setze_verkaufspreis(id, wert);
        }))
        vk_gespeichert = wert;
}

void KalkulationPage::lege_gericht_an() {
    mit_fehlermeldung(this, [this] {
        const qint64 neu = GerichteStore(con).anlegen(QStringLiteral("Neues Gericht"));

        // The new dish must be in view, whatever the filter held.
        suche->clear();
        lade_gerichtliste();
        waehle_gericht(neu);
    });
}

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

void KalkulationPage::entferne_gericht() {
    const std::optional<int> zeile = gericht_id ? gerichte->zeile_von(*gericht_id) : std::nullopt;
    if (!zeile)
        return;
    const QString name = gerichte->index(*zeile).data().toString();
    QMessageBox frage(QMessageBox::Question, QStringLiteral("Gericht entfernen"),
                      QStringLiteral("„%1“ mit allen Rezeptzeilen entfernen?").arg(name),
                      QMessageBox::Yes | QMessageBox::No, this);
    frage.setTextFormat(Qt::PlainText);
    frage.setDefaultButton(QMessageBox::No);
    if (frage.exec() != QMessageBox::Yes)
        return;
    const qint64 id = *gericht_id;
    mit_fehlermeldung(this, [&] {
        GerichteStore(con).entfernen(id);
        gericht_id.reset();
        lade_gerichtliste();
    });
}

void KalkulationPage::lege_zeile_an() {
    if (!gericht_id)
        return;
    mit_fehlermeldung(this, [this] {
        const std::optional<qint64> zutat_id = ZutatenStore(con).erste_id();
        if (!zutat_id) {
            zeige_meldung(this, QMessageBox::Information, QStringLiteral("Keine Zutaten"),
                          QStringLiteral("Lege zuerst unter 'Zutaten' eine Zutat an."));
            return;
        }

        GerichteStore(con).zeile_anlegen(*gericht_id, *zutat_id);
        rezeptmodell->lade();
        rechne_neu();
    });
}

} // namespace zelvo
