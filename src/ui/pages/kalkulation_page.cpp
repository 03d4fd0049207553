#include "pages/kalkulation_page.h"

#include "calc.h"
#include "eingabe.h"
#include "gerichte_store.h"
#include "kalkulation_pdf.h"
#include "kpi_card.h"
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
#include <QHash>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QVBoxLayout>
#include <memory>

namespace zelvo {

namespace {

int satz_aus(const QComboBox* mwst) {
    return mwst_satz_der_wahl(mwst->currentIndex());
}

// Writes one field of the shown dish's head and nothing else: another copy of the program
// may have changed the other fields since this page read them.
template <class Schreiben> void schreibe_kopffeld(KalkulationPage& seite, Schreiben&& schreiben) {
    if (seite._loading || !seite.gericht_id)
        return;
    mit_fehlermeldung(&seite, [&] {
        GerichteStore gerichte(seite.con);
        schreiben(gerichte, *seite.gericht_id);
        seite.recompute();
    });
}

} // namespace

KalkulationPage::KalkulationPage(SQLite::Database& con, QWidget* parent)
    : QWidget(parent)
    , con(con) {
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
    liste = new QListWidget(listcol);
    // A name wider than the column ends in "…"; its item's tooltip gives it whole.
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
    mwst->addItem(QStringLiteral("19 %"));
    mwst->addItem(QStringLiteral("7 %"));
    preiszeile->addWidget(mwst);
    preiszeile->addStretch(1);
    detail_layout->addLayout(preiszeile);

    rezept = new Zeilentabelle(0, 5, detail);
    rezept->baue_zeile = [this](int r) { baue_rezeptzeile(r); };
    rezept->sichtbar_geaendert = [this] {
        rezept->baue_sichtbare_zeilen(static_cast<int>(rezeptstand.size()));
    };
    rezept->setHorizontalHeaderLabels({QStringLiteral("Zutat"), QStringLiteral("Menge"),
                                       QStringLiteral("€ / Einheit"), QStringLiteral("Kosten"),
                                       QString()});
    rezept->verticalHeader()->setVisible(false);
    rezept->verticalHeader()->setDefaultSectionSize(40);
    rezept->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    rezept->setColumnWidth(1, 100);
    rezept->setColumnWidth(2, 110);
    rezept->setColumnWidth(3, 110);
    rezept->setColumnWidth(4, 40);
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

    connect(liste, &QListWidget::currentItemChanged, this, &KalkulationPage::_select);
    connect(suche, &QLineEdit::textChanged, this, &KalkulationPage::filtere);
    connect(neu_gericht, &QPushButton::clicked, this, &KalkulationPage::add_gericht);
    connect(titel, &QLineEdit::editingFinished, this, &KalkulationPage::_save_kopf);
    connect(vk, &QDoubleSpinBox::valueChanged, this, [this](double wert) {
        schreibe_kopffeld(*this, [wert](GerichteStore& gerichte, qint64 id) {
            gerichte.setze_verkaufspreis(id, wert);
        });
    });
    connect(mwst, &QComboBox::currentIndexChanged, this, [this] {
        const int satz = satz_aus(mwst);
        schreibe_kopffeld(*this, [satz](GerichteStore& gerichte, qint64 id) {
            gerichte.setze_mwst_satz(id, satz);
        });
    });
    connect(neu_zeile, &QPushButton::clicked, this, &KalkulationPage::add_zeile);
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

    _loading = false;
    reload_lists();
}

KalkulationPage::~KalkulationPage() {
    // The children die after this object has stopped being a KalkulationPage; nothing
    // they emit on the way (the list losing its current item) may reach a handler.
    for (QObject* kind : findChildren<QObject*>())
        QObject::disconnect(kind, nullptr, this, nullptr);
}

void KalkulationPage::reload_lists() {
    mit_fehlermeldung(this, [this] { _lade_liste(); });
}

void KalkulationPage::_lade_liste() {
    {
        const QSignalBlocker still(liste);
        const std::vector<GerichtKopf> gerichte = GerichteStore(con).alle();
        liste->clear();
        for (const GerichtKopf& gericht : gerichte) {
            auto* eintrag = new QListWidgetItem(gericht.name);
            eintrag->setData(Qt::UserRole, QVariant::fromValue<qint64>(gericht.id));
            eintrag->setToolTip(gericht.name);
            liste->addItem(eintrag);
        }
        filtere();
    }
    if (liste->count() > 0)
        liste->setCurrentRow(0);
}

void KalkulationPage::filtere() {
    // Case-insensitive, any part of the name; umlauts match as typed.
    const QString gesucht = getrimmt(suche->text());
    for (int r = 0; r < liste->count(); ++r) {
        QListWidgetItem* eintrag = liste->item(r);
        eintrag->setHidden(!gesucht.isEmpty() &&
                           !eintrag->text().contains(gesucht, Qt::CaseInsensitive));
    }
}

void KalkulationPage::_select(QListWidgetItem* current, QListWidgetItem* previous) {
    if (!current) {
        gericht_id.reset();
        return;
    }
    const std::optional<qint64> vorher = gericht_id;
    gericht_id = current->data(Qt::UserRole).toLongLong();
    if (!mit_fehlermeldung(this, [this] { load_detail(); })) {
        // The detail still shows the former dish; were the new id kept, the next edit
        // would write that dish's name and price into the one that failed to load.
        gericht_id = vorher;
        const QSignalBlocker still(liste);
        liste->setCurrentItem(previous);
    }
}

void KalkulationPage::_gib_zellen_frei() {
    // Runs inside a signal of one of these very widgets (a chooser's change, a delete
    // button's click): each is cut off from the page, hidden and released by deferred
    // deletion, after the signal has been delivered.
    for (int r = 0; r < rezept->rowCount(); ++r) {
        for (int c = 0; c < rezept->columnCount(); ++c) {
            QWidget* zelle = rezept->QTableWidget::cellWidget(r, c);
            if (!zelle)
                continue;
            QObject::disconnect(zelle, nullptr, this, nullptr);
            zelle->hide();
            zelle->deleteLater();
        }
    }
}

void KalkulationPage::load_detail() {
    if (!gericht_id)
        return;
    {
        // Cleared on every way out, a failure included.
        const QScopedValueRollback<bool> sperre(_loading, true);

        // Everything is read before any widget changes: a failing statement leaves the
        // page showing, consistently, what it showed before.
        const GerichteStore gerichte(con);
        const std::optional<GerichtKopf> kopf = gerichte.kopf(*gericht_id);

        auto modell = std::make_unique<QStandardItemModel>();
        QHash<qint64, int> zeile_von_zutat;
        {
            QList<QStandardItem*> eintraege;
            for (const Zutat& zutat : ZutatenStore(con).alle()) {
                auto* eintrag =
                    new QStandardItem(QStringLiteral("%1 (%2)").arg(zutat.name, zutat.einheit));
                eintrag->setData(QVariant::fromValue<qint64>(zutat.id), Qt::UserRole);
                eintrag->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
                zeile_von_zutat.insert(zutat.id, static_cast<int>(eintraege.size()));
                eintraege.append(eintrag);
            }
            modell->insertColumn(0, eintraege);
        }

        const std::vector<Rezeptzeile> zeilen = gerichte.zeilen(*gericht_id);

        // The price box and the chooser report these changes; _loading keeps them unwritten.
        if (kopf) {
            titel->setText(kopf->name);
            vk->setValue(kopf->verkaufspreis);
            mwst->setCurrentIndex(mwst_wahl(kopf->mwst_satz));
        }

        _gib_zellen_frei();
        // The released choosers still show the former model until they are gone; it goes
        // after them, in the order the deferred deletions were posted.
        if (zutaten_modell)
            zutaten_modell->deleteLater();
        modell->setParent(this);
        zutaten_modell = modell.release();

        rezept->setRowCount(0);
        rezeptstand.clear();
        rezept->setRowCount(static_cast<int>(zeilen.size()));
        zeilen_zutat.clear();
        for (int r = 0; r < static_cast<int>(zeilen.size()); ++r) {
            const Rezeptzeile& zeile = zeilen[static_cast<std::size_t>(r)];
            zeilen_zutat.push_back(zeile.zutat_id);
            rezeptstand.push_back({zeile, zeile_von_zutat.value(zeile.zutat_id, 0)});

            // From the stored values: the boxes may hold them rounded.
            auto* kosten = new QTableWidgetItem(euro(zeile.menge * zeile.preis_pro_einheit));
            kosten->setFlags(kosten->flags() & ~Qt::ItemIsEditable);
            kosten->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            rezept->setItem(r, 3, kosten);
        }
        rezept->baue_sichtbare_zeilen(static_cast<int>(rezeptstand.size()));
    }
    recompute();
}

void KalkulationPage::baue_rezeptzeile(int r) {
    if (r < 0 || r >= static_cast<int>(rezeptstand.size()) || r >= rezept->rowCount() ||
        rezeptstand[static_cast<std::size_t>(r)].gebaut)
        return;
    Rezeptstand& stand = rezeptstand[static_cast<std::size_t>(r)];
    stand.gebaut = true;
    const Rezeptzeile& zeile = stand.zeile;
    const qint64 zeile_id = zeile.id;
    const qint64 zutat_id = zeile.zutat_id;
    // The boxes report the values they are given; _loading keeps them unwritten.
    const QScopedValueRollback<bool> sperre(_loading, true);

    auto* auswahl = new Zutatenwahl();
    // Sized before the table shows it: a child widget shown without a size of its own is
    // fitted to its size hint first, which for a chooser measures the text of every
    // ingredient, once per row.
    auswahl->resize(rezept->columnWidth(0), rezept->rowHeight(r));
    auswahl->setModel(zutaten_modell);
    auswahl->setCurrentIndex(stand.wahl);
    connect(auswahl, &QComboBox::currentIndexChanged, this,
            [this, zeile_id, auswahl] { _swap_zutat(zeile_id, auswahl); });
    rezept->setCellWidget(r, 0, auswahl);

    auto* menge = new Zahlenfeld();
    rad_nur_mit_fokus(menge);
    menge->setDecimals(3);
    menge->setButtonSymbols(QAbstractSpinBox::NoButtons);
    menge->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    menge->setValue(zeile.menge);
    connect(menge, &QDoubleSpinBox::valueChanged, this,
            [this, zeile_id, r](double wert) { _change_menge(zeile_id, wert, r); });
    rezept->setCellWidget(r, 1, menge);

    auto* preis = new Zahlenfeld();
    rad_nur_mit_fokus(preis);
    preis->setDecimals(2);
    preis->setSuffix(QStringLiteral(" €"));
    preis->setButtonSymbols(QAbstractSpinBox::NoButtons);
    preis->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    preis->setValue(zeile.preis_pro_einheit);
    connect(preis, &QDoubleSpinBox::valueChanged, this,
            [this, zutat_id, r](double wert) { _change_preis(zutat_id, wert, r); });
    rezept->setCellWidget(r, 2, preis);

    auto* weg = new QPushButton(QStringLiteral("✕"));
    weg->setObjectName(QStringLiteral("rowdel"));
    weg->setToolTip(QStringLiteral("Zutat aus dem Gericht entfernen"));
    connect(weg, &QPushButton::clicked, this, [this, zeile_id] { _delete_zeile(zeile_id); });
    rezept->setCellWidget(r, 4, weg);
}

void KalkulationPage::_update_row_cost(int row) {
    auto* menge = qobject_cast<QDoubleSpinBox*>(rezept->cellWidget(row, 1));
    auto* preis = qobject_cast<QDoubleSpinBox*>(rezept->cellWidget(row, 2));
    QTableWidgetItem* kosten = rezept->item(row, 3);
    if (menge && preis && kosten)
        kosten->setText(euro(menge->value() * preis->value()));
}

void KalkulationPage::recompute() {
    if (!gericht_id)
        return;
    const double wareneinsatz = GerichteStore(con).wareneinsatz(*gericht_id);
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
    Kalkulationsblatt blatt;
    const bool gelesen = mit_fehlermeldung(this, [&] {
        const GerichteStore gerichte(con);
        QHash<qint64, Zutat> zutat_von;
        for (Zutat& z : ZutatenStore(con).alle())
            zutat_von.insert(z.id, std::move(z));
        for (const Rezeptzeile& z : gerichte.zeilen(*gericht_id)) {
            const Zutat zutat = zutat_von.value(z.zutat_id);
            blatt.zeilen.append({zutat.name, zutat.einheit, z.menge, z.preis_pro_einheit});
        }
        blatt.wareneinsatz = gerichte.wareneinsatz(*gericht_id);
    });
    if (!gelesen)
        return false;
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

void KalkulationPage::_save_kopf() {
    // The name alone; the price and the rate are written by their own fields as they change.
    QString name = getrimmt(titel->text());
    if (name.isEmpty())
        name = OHNE_NAMEN;
    schreibe_kopffeld(*this, [&](GerichteStore& gerichte, qint64 id) {
        gerichte.setze_name(id, name);
        if (QListWidgetItem* eintrag = liste->currentItem()) {
            eintrag->setText(name);
            eintrag->setToolTip(name);
        }
    });
}

void KalkulationPage::_change_menge(qint64 zeile_id, double value, int row) {
    if (_loading)
        return;
    mit_fehlermeldung(this, [&] {
        GerichteStore(con).setze_menge(zeile_id, value);
        _update_row_cost(row);
        recompute();
    });
}

void KalkulationPage::_change_preis(qint64 zutat_id, double value, int row) {
    if (_loading)
        return;
    mit_fehlermeldung(this, [&] {
        ZutatenStore(con).setze_preis(zutat_id, value);
        _update_row_cost(row);

        // Other rows of the same ingredient show the new price at once; it is written
        // already, so their boxes must not report the change.
        for (int r = 0; r < static_cast<int>(zeilen_zutat.size()); ++r) {
            if (r == row || zeilen_zutat[static_cast<std::size_t>(r)] != zutat_id)
                continue;
            if (auto* preis = qobject_cast<QDoubleSpinBox*>(rezept->cellWidget(r, 2))) {
                const QSignalBlocker still(preis);
                preis->setValue(value);
            }
            _update_row_cost(r);
        }
        recompute();
    });
}

void KalkulationPage::_swap_zutat(qint64 zeile_id, QComboBox* auswahl) {
    if (_loading)
        return;
    mit_fehlermeldung(this, [&] {
        GerichteStore(con).setze_zutat(zeile_id, auswahl->currentData(Qt::UserRole).toLongLong());
        load_detail();
    });
}

void KalkulationPage::_delete_zeile(qint64 zeile_id) {
    mit_fehlermeldung(this, [&] {
        GerichteStore(con).zeile_entfernen(zeile_id);
        load_detail();
    });
}

void KalkulationPage::add_gericht() {
    mit_fehlermeldung(this, [this] {
        const qint64 neu = GerichteStore(con).anlegen(QStringLiteral("Neues Gericht"));

        // The new dish must be in view, whatever the filter held.
        suche->clear();
        _lade_liste();
        for (int r = 0; r < liste->count(); ++r) {
            if (liste->item(r)->data(Qt::UserRole).toLongLong() == neu) {
                liste->setCurrentRow(r);
                break;
            }
        }
    });
}

void KalkulationPage::waehle_gericht(qint64 id) {
    for (int r = 0; r < liste->count(); ++r) {
        if (liste->item(r)->data(Qt::UserRole).toLongLong() == id) {
            liste->setCurrentRow(r);
            return;
        }
    }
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
        _lade_liste();
        waehle_gericht(neu);
    });
}

void KalkulationPage::entferne_gericht() {
    const QListWidgetItem* eintrag = liste->currentItem();
    if (!gericht_id || !eintrag)
        return;
    QMessageBox frage(QMessageBox::Question, QStringLiteral("Gericht entfernen"),
                      QStringLiteral("„%1“ mit allen Rezeptzeilen entfernen?").arg(eintrag->text()),
                      QMessageBox::Yes | QMessageBox::No, this);
    frage.setTextFormat(Qt::PlainText);
    frage.setDefaultButton(QMessageBox::No);
    if (frage.exec() != QMessageBox::Yes)
        return;
    const qint64 id = *gericht_id;
    mit_fehlermeldung(this, [&] {
        GerichteStore(con).entfernen(id);
        gericht_id.reset();
        _lade_liste();
    });
}

void KalkulationPage::add_zeile() {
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
        load_detail();
    });
}

} // namespace zelvo
