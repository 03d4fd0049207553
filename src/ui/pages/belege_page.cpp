#include "pages/belege_page.h"

#include "eingabe.h"
#include "ocr.h"
#include "ocr_intern.h"
#include "pages/datenbankfehler.h"
#include "pruefung.h"
#include "text.h"
#include "theme.h"
#include "wortschatz.h"
#include "zahlen.h"
#include "zuordnung_store.h"
#include "zutaten_store.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSettings>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

namespace zelvo {

BelegePage::BelegePage(SQLite::Database& con, QWidget* parent)
    : BelegePage(con, Erkennung::system(), parent) {}

BelegePage::BelegePage(SQLite::Database& con, Erkennung erkennung, QWidget* parent)
    : QWidget(parent)
    , con(con)
    , erkennung(std::move(erkennung)) {
    waehle_datei = [this] {
        return QFileDialog::getOpenFileName(
            this, QStringLiteral("Beleg wählen"), belegordner(),
            QStringLiteral("Belege (*.pdf *.xml *.png *.jpg *.jpeg *.bmp *.tif *.tiff)"));
    };
    setAcceptDrops(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 28, 32, 28);
    layout->setSpacing(14);

    auto* titel = new QLabel(QStringLiteral("Belege"), this);
    titel->setObjectName(QStringLiteral("h1"));
    layout->addWidget(titel);

    auto* untertitel = new QLabel(
        QStringLiteral("Lieferantenrechnung wählen – die Preise werden erkannt und "
                       "aktualisieren deine Zutaten. Danach rechnen sich alle Kalkulationen neu."),
        this);
    untertitel->setObjectName(QStringLiteral("sub"));
    untertitel->setWordWrap(true);
    layout->addWidget(untertitel);

    auto* knoepfe = new QHBoxLayout;
    auto* datei_btn = new QPushButton(QStringLiteral("Beleg wählen (Foto/PDF)…"), this);
    datei_btn->setObjectName(QStringLiteral("primary"));
    datei_btn->setToolTip(QStringLiteral(
        "Eine Rechnung als PDF, Foto oder E-Rechnung lesen (Strg+O) – oder die Datei hierher "
        "ziehen"));
    connect(datei_btn, &QPushButton::clicked, this, &BelegePage::choose_file);
    knoepfe->addWidget(datei_btn);
    auto* einfuegen_btn = new QPushButton(QStringLiteral("Text einfügen…"), this);
    einfuegen_btn->setToolTip(QStringLiteral("Den Text einer Rechnung einfügen und lesen"));
    connect(einfuegen_btn, &QPushButton::clicked, this, &BelegePage::paste_text);
    knoepfe->addWidget(einfuegen_btn);
    knoepfe->addStretch(1);
    layout->addLayout(knoepfe);

    status = new QLabel(this);
    status->setObjectName(QStringLiteral("sub"));
    if (!this->erkennung.verfuegbar())
        status->setText(ohne_ocr_hinweis());
    auto* statuszeile = new QHBoxLayout;
    statuszeile->addWidget(status, 1);
    rueckgaengig_btn = new QPushButton(QStringLiteral("Rückgängig"), this);
    rueckgaengig_btn->setToolTip(QStringLiteral("Die letzte Übernahme zurücknehmen"));
    rueckgaengig_btn->hide();
    connect(rueckgaengig_btn, &QPushButton::clicked, this, &BelegePage::undo_prices);
    statuszeile->addWidget(rueckgaengig_btn);
    lese_anzeige = new QProgressBar(this);
    lese_anzeige->setRange(0, 0); // busy, without an end to show
    lese_anzeige->setTextVisible(false);
    lese_anzeige->setFixedWidth(120);
    lese_anzeige->hide();
    statuszeile->addWidget(lese_anzeige);
    abbrechen_btn = new QPushButton(QStringLiteral("Abbrechen"), this);
    abbrechen_btn->setToolTip(QStringLiteral("Das Lesen dieses Belegs beenden"));
    abbrechen_btn->hide();
    connect(abbrechen_btn, &QPushButton::clicked, this, &BelegePage::lesen_abbrechen);
    statuszeile->addWidget(abbrechen_btn);
    layout->addLayout(statuszeile);

    table = new Zeilentabelle(0, 6, this);
    table->baue_zeile = [this](int r) { baue_zeile(r); };
    table->sichtbar_geaendert = [this] {
        if (!baut)
            baue_sichtbare_zeilen(table, static_cast<int>(zeilen.size()));
    };
    table->setHorizontalHeaderLabels({QStringLiteral("Übernehmen"),
                                      QStringLiteral("Erkannte Position"),
                                      QStringLiteral("€ / Einheit"), QStringLiteral("→ Zutat"),
                                      QStringLiteral("Hinweis"), QStringLiteral("Menge")});
    table->verticalHeader()->setVisible(false);
    QHeaderView* kopf = table->horizontalHeader();
    // The name and the chooser share what is left; a note is cut with "…" and shown whole
    // in its tooltip. With three columns stretching alike, at 1040 × 680 neither the name
    // nor the header "Erkannte Position" had room.
    kopf->setSectionResizeMode(1, QHeaderView::Stretch);
    kopf->setSectionResizeMode(3, QHeaderView::Stretch);
    // In the header's bold face "Übernehmen" needs more than 90 px and was cut to
    // "bernehme"; the column takes what its header needs, 90 px at the least.
    kopf->ensurePolished();
    table->setColumnWidth(0, std::max(90, kopf->sectionSizeHint(0)));
    table->setColumnWidth(2, 110);
    table->setColumnWidth(4, 120);
    table->setColumnWidth(5, std::max(110, kopf->sectionSizeHint(5)));
    // Below this the name and the chooser would shrink to a few letters each; the page
    // scrolls instead, as the dish costing page does on a small screen.
    constexpr int NAME_UND_WAHL = 2 * 160;
    table->setMinimumWidth(table->columnWidth(0) + table->columnWidth(2) + table->columnWidth(4) +
                           table->columnWidth(5) + NAME_UND_WAHL + 2 * table->frameWidth());
    layout->addWidget(table, 1);

    auto* auswirkung_titel = new QLabel(QStringLiteral("Auswirkung auf Gerichte"), this);
    auswirkung_titel->setObjectName(QStringLiteral("h2"));
    layout->addWidget(auswirkung_titel);
    auswirkung_leer = new QLabel(QStringLiteral("Keine Gerichte betroffen."), this);
    auswirkung_leer->setObjectName(QStringLiteral("sub"));
    layout->addWidget(auswirkung_leer);
    auswirkung = new Zeilentabelle(0, 4, this);
    auswirkung->baue_zeile = [this](int r) { baue_auswirkungszeile(r); };
    auswirkung->sichtbar_geaendert = [this] {
        baue_sichtbare_zeilen(auswirkung, static_cast<int>(betroffen.size()));
    };
    auswirkung->setHorizontalHeaderLabels(
        {QStringLiteral("Gericht"), QStringLiteral("Wareneinsatz"), QStringLiteral("Foodcost"),
         QStringLiteral("Deckungsbeitrag")});
    auswirkung->verticalHeader()->setVisible(false);
    auswirkung->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < 4; ++c)
        auswirkung->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    auswirkung->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auswirkung->setMaximumHeight(150);
    auswirkung->hide();
    layout->addWidget(auswirkung);
    connect(table, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* zelle) {
        if (zelle->column() != 2)
            return;
        pruefe_zeile(zelle->row());
        zeige_auswirkung();
    });

    auto* fuss = new QHBoxLayout;
    auto* alle = new QPushButton(QStringLiteral("Alle"), this);
    alle->setToolTip(QStringLiteral("Jede Zeile zum Übernehmen anhaken"));
    connect(alle, &QPushButton::clicked, this, [this] { hake_alle(true); });
    fuss->addWidget(alle);
    auto* keine = new QPushButton(QStringLiteral("Keine"), this);
    keine->setToolTip(QStringLiteral("Keine Zeile übernehmen"));
    connect(keine, &QPushButton::clicked, this, [this] { hake_alle(false); });
    fuss->addWidget(keine);
    fuss->addStretch(1);
    apply_btn = new QPushButton(QStringLiteral("Preise übernehmen"), this);
    apply_btn->setObjectName(QStringLiteral("primary"));
    apply_btn->setToolTip(
        QStringLiteral("Die Preise der angehakten Zeilen in die Zutaten übernehmen"));
    connect(apply_btn, &QPushButton::clicked, this, &BelegePage::apply_prices);
    apply_btn->setEnabled(false);
    fuss->addWidget(apply_btn);
    layout->addLayout(fuss);
}

BelegePage::~BelegePage() {
    // A reading may still run when the window closes. Nothing it delivers may reach the
    // page from here on, and it goes before the page does: a process is killed, a thread
    // asked to stop and waited for.
    for (Lesevorgang* l : findChildren<Lesevorgang*>(Qt::FindDirectChildrenOnly)) {
        disconnect(l, nullptr, this, nullptr);
        delete l;
    }
}

void BelegePage::reload() {
    // The rows stay as they are; only the dishes they are weighed against may have
    // changed on the other pages.
    if (zeilen.empty())
        return;
    mit_fehlermeldung(this, [this] { rechner.emplace(con); });
    zeige_auswirkung();
}

QString ohne_ocr_hinweis() {
#ifdef Q_OS_WIN
    return QStringLiteral("Hinweis: Windows-OCR nicht verfügbar – nutze 'Text einfügen'.");
#else
    return QStringLiteral("Hinweis: ") + ocr_nicht_verfuegbar() +
           QStringLiteral(" Nutze 'Text einfügen'.");
#endif
}

QString ohne_ocr_meldung() {
#ifdef Q_OS_WIN
    return QStringLiteral("Windows-OCR ist nicht verfügbar. Nutze 'Text einfügen'.");
#else
    return ocr_nicht_verfuegbar() + QStringLiteral(" Nutze 'Text einfügen'.");
#endif
}

QString BelegePage::belegordner() {
    const QString zuletzt = QSettings().value(QStringLiteral("belege/ordner")).toString();
    if (!zuletzt.isEmpty() && QFileInfo(zuletzt).isDir())
        return zuletzt;
    const QString downloads = QDir::home().filePath(QStringLiteral("Downloads"));
    return QFileInfo(downloads).isDir() ? downloads : QDir::homePath();
}

bool BelegePage::ist_belegdatei(const QString& pfad) {
    static const QStringList endungen{QStringLiteral("pdf"),  QStringLiteral("xml"),
                                      QStringLiteral("png"),  QStringLiteral("jpg"),
                                      QStringLiteral("jpeg"), QStringLiteral("bmp"),
                                      QStringLiteral("tif"),  QStringLiteral("tiff")};
    return endungen.contains(QFileInfo(pfad).suffix().toLower());
}

QString BelegePage::belegdatei_aus(const QMimeData* daten) {
    if (!daten)
        return {};
    const QList<QUrl> urls = daten->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile())
        return {};
    const QString pfad = urls.front().toLocalFile();
    return ist_belegdatei(pfad) ? pfad : QString();
}

void BelegePage::dragEnterEvent(QDragEnterEvent* ereignis) {
    if (!belegdatei_aus(ereignis->mimeData()).isEmpty())
        ereignis->acceptProposedAction();
}

void BelegePage::dropEvent(QDropEvent* ereignis) {
    const QString pfad = belegdatei_aus(ereignis->mimeData());
    if (pfad.isEmpty())
        return;
    ereignis->acceptProposedAction();
    lies_datei(pfad);
}

void BelegePage::choose_file() {
    lies_datei(waehle_datei());
}

void BelegePage::lies_datei(const QString& pfad) {
    if (pfad.isEmpty())
        return;
    QSettings().setValue(QStringLiteral("belege/ordner"), QFileInfo(pfad).absolutePath());
    // An e-invoice needs no text recognition, and a PDF may carry one or its own text.
    if (!ist_xml_pfad(pfad) && !_ist_pdf_pfad(pfad) && !erkennung.verfuegbar()) {
        zeige_meldung(this, QMessageBox::Information, QStringLiteral("OCR"), ohne_ocr_meldung());
        return;
    }
    // Only the newest document may fill the table: one still being read is asked to stop,
    // and whatever it delivers later is dropped.
    if (Lesevorgang* alt = std::exchange(lesung, nullptr))
        alt->abbrechen();
    status->setText(QStringLiteral("Beleg wird gelesen… (%1)").arg(QFileInfo(pfad).fileName()));
    apply_btn->setEnabled(false);
    zeige_lesen(true);

    // Each reading is the page's own until it has reported; a newer one may replace it as
    // `lesung` while it still reads.
    Lesevorgang* neu = erkennung.lies(pfad, this);
    connect(neu, &Lesevorgang::fertig, this, [this, neu](const Belegergebnis& ergebnis) {
        neu->deleteLater();
        if (neu != lesung)
            return;
        lesung = nullptr;
        zeige_lesen(false);
        _on_result(ergebnis);
    });
    connect(neu, &Lesevorgang::fehler, this, [this, neu](const QString& meldung) {
        neu->deleteLater();
        if (neu != lesung)
            return;
        lesung = nullptr;
        zeige_lesen(false);
        _on_error(meldung);
    });
    lesung = neu;
    neu->starte();
}

void BelegePage::hake_alle(bool an) {
    for (int r = 0; r < static_cast<int>(zeilen.size()); ++r) {
        zeilen[static_cast<std::size_t>(r)].angehakt = an;
        if (zeilen[static_cast<std::size_t>(r)].gebaut)
            if (auto* haken = table->cellWidget(r, 0)->findChild<QCheckBox*>()) {
                const QSignalBlocker still(haken);
                haken->setChecked(an);
            }
    }
    zeige_auswirkung();
}

void BelegePage::lesen_abbrechen() {
    Lesevorgang* laufend = std::exchange(lesung, nullptr);
    if (!laufend)
        return;
    // It ends in its own time; nothing it delivers reaches the table.
    laufend->abbrechen();
    zeige_lesen(false);
    status->setText(QStringLiteral("Lesen abgebrochen."));
    apply_btn->setEnabled(!zeilen.empty());
}

void BelegePage::zeige_lesen(bool liest) {
    lese_anzeige->setVisible(liest);
    abbrechen_btn->setVisible(liest);
}

void BelegePage::paste_text() {
    bool angenommen = false;
    const QString text = QInputDialog::getMultiLineText(
        this, QStringLiteral("Text einfügen"), QStringLiteral("Rechnungstext hier einfügen:"),
        QString(), &angenommen);
    if (!angenommen || ist_leer(text))
        return;
    _on_text(text);
}

void BelegePage::_on_error(const QString& meldung) {
    status->setText(QStringLiteral("Fehler beim Lesen."));
    zeige_meldung(this, QMessageBox::Warning, QStringLiteral("OCR-Fehler"), meldung);
}

QString statuszeile(const Belegergebnis& ergebnis) {
    const auto n = ergebnis.positionen.size();
    QString text;
    if (const std::optional<ERechnungskopf>& kopf = ergebnis.e_rechnung) {
        text = QStringLiteral("%1 %2").arg(kopf->gutschrift ? QStringLiteral("Gutschrift")
                                                            : QStringLiteral("E-Rechnung"),
                                           kopf->nummer);
        if (kopf->datum.isValid())
            text += QStringLiteral(" vom ") + kopf->datum.toString(QStringLiteral("dd.MM.yyyy"));
        if (!ergebnis.lieferant.isEmpty())
            text += QStringLiteral(", ") + ergebnis.lieferant;
        text += QStringLiteral(": %1 Position(en).").arg(n);
        if (kopf->gutschrift)
            text += QStringLiteral(" Eine Gutschrift – nur angehakte Zeilen werden übernommen.");
    } else if (n > 0) {
        text = QStringLiteral("%1 Position(en) erkannt").arg(n);
        if (ergebnis.aus_textlage() && ergebnis.aus_texterkennung())
            text += QStringLiteral(" (teils aus dem Text der PDF-Datei, teils per "
                                   "Texterkennung – bitte prüfen).");
        else if (ergebnis.aus_textlage())
            text += QStringLiteral(" (aus dem Text der PDF-Datei).");
        else if (ergebnis.aus_texterkennung())
            text += QStringLiteral(" (per Texterkennung – bitte prüfen).");
        else
            text += QStringLiteral(" – prüfen und übernehmen.");
    } else {
        text = QStringLiteral("Keine Positionen erkannt. Text prüfen oder manuell einfügen.");
    }
    // A long list of notes would push the status line off the page.
    constexpr qsizetype HOECHSTENS = 3;
    for (qsizetype i = 0; i < std::min(HOECHSTENS, ergebnis.hinweise.size()); ++i)
        text += QLatin1Char(' ') + ergebnis.hinweise[i];
    if (ergebnis.hinweise.size() > HOECHSTENS)
        text += QStringLiteral(" … und %1 weitere Hinweise.")
                    .arg(ergebnis.hinweise.size() - HOECHSTENS);
    return text;
}

void BelegePage::_on_text(const QString& text) {
    _on_result(aus_text(text));
}

void BelegePage::_on_result(const Belegergebnis& gelesen) {
    QList<ZutatZeile> zutat_zeilen;
    QHash<qint64, Zutat> neue_zutaten;
    QHash<QString, qint64> gemerkt;
    QStringList bekannte_namen;
    std::optional<Auswirkungsrechner> neuer_rechner;
    const bool geladen = mit_fehlermeldung(this, [&] {
        for (Zutat& z : ZutatenStore(con).alle()) {
            zutat_zeilen.append({z.id, z.name});
            bekannte_namen.append(z.name);
            neue_zutaten.insert(z.id, std::move(z));
        }
        const ZuordnungStore gedaechtnis(con);
        gemerkt = gedaechtnis.von(gelesen.lieferant);
        // A supplier's own memory first, then what was assigned without a supplier.
        if (!gelesen.lieferant.isEmpty())
            for (auto [name, id] : gedaechtnis.von(QString()).asKeyValueRange())
                if (!gemerkt.contains(name))
                    gemerkt.insert(name, id);
        bekannte_namen += gemerkt.keys();
        neuer_rechner.emplace(con);
    });
    if (!geladen)
        return;
    // A recognised name a letter or two from the kitchen's own words is read as those.
    const Belegergebnis ergebnis =
        gelesen.aus_texterkennung() ? mit_wortschatz(gelesen, Wortschatz(bekannte_namen)) : gelesen;
    rechner = std::move(neuer_rechner);
    zutat_von = std::move(neue_zutaten);
    dokument = ergebnis.dokument;
    lieferant = ergebnis.lieferant;
    const Zutatenliste zutaten(std::move(zutat_zeilen));
    QHash<qint64, int> platz_von;
    for (qsizetype i = 0; i < zutaten.zeilen().size(); ++i)
        platz_von.insert(zutaten.zeilen()[i].id, static_cast<int>(i) + 1);

    auto* modell = new QStandardItemModel(this);
    QList<QStandardItem*> eintraege;
    eintraege.reserve(zutaten.zeilen().size() + 1);
    auto* neu = new QStandardItem(QStringLiteral("+ neu anlegen"));
    neu->setData(NEU, Qt::UserRole);
    eintraege.append(neu);
    for (const ZutatZeile& z : zutaten.zeilen()) {
        auto* eintrag = new QStandardItem(z.name);
        eintrag->setData(z.id, Qt::UserRole);
        eintraege.append(eintrag);
    }
    modell->appendColumn(eintraege);

    const auto n = static_cast<int>(ergebnis.positionen.size());
    const bool gutschrift = ergebnis.e_rechnung && ergebnis.e_rechnung->gutschrift;
    const QSignalBlocker still(table);
    // The effect on the dishes is shown once, after the last row.
    baut = true;
    // The former rows' widgets go first, so that no new row shows an old one; they are
    // released by deferred deletion, and the old model is queued after them, so none of
    // them is ever left without its entries.
    table->setRowCount(0);
    QStandardItemModel* altes_modell = std::exchange(zutaten_modell, modell);
    zeilen.clear();
    zeilen.reserve(static_cast<std::size_t>(n));
    table->setRowCount(n);
    for (int r = 0; r < n; ++r) {
        const Belegposition& p = ergebnis.positionen[r];
        Zeile zeile{p, preis_text(p.einzelpreis)};
        // What this name went to last time comes before the word-overlap suggestion.
        const int erinnert = platz_von.value(gemerkt.value(zuordnungsname(p.name), 0), 0);
        if (erinnert > 0) {
            zeile.wahl = erinnert;
            zeile.erinnert = true;
        } else {
            const std::optional<qsizetype> treffer = zutaten.bester_index(p.name);
            zeile.wahl = treffer ? static_cast<int>(*treffer) + 1 : 0;
        }
        zeilen.push_back(std::move(zeile));

        auto* name = new QTableWidgetItem(p.name);
        // The line as it was read, for checking what the name and price came from.
        name->setToolTip(p.rohtext);
        table->setItem(r, 1, name);
        auto* menge = new QTableWidgetItem(
            p.menge ? QStringLiteral("%1 %2").arg(QString::fromStdString(dezimaltext(*p.menge, 3)),
                                                  p.einheit.value_or(QString()))
                    : p.einheit.value_or(QString()));
        menge->setFlags(menge->flags() & ~Qt::ItemIsEditable);
        menge->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        table->setItem(r, 5, menge);
        auto* preis = new QTableWidgetItem(zeilen.back().preis_gezeigt);
        preis->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        table->setItem(r, 2, preis);
        auto* hinweis = new QTableWidgetItem;
        hinweis->setFlags(hinweis->flags() & ~Qt::ItemIsEditable);
        table->setItem(r, 4, hinweis);
        // A row that looks wrong is not taken over unless the user says so, nor is a
        // credit note's price, which is no purchase price.
        const bool auffaellig = pruefe_zeile(r);
        zeilen.back().angehakt = !auffaellig && !gutschrift;
    }
    baut = false;
    if (altes_modell)
        altes_modell->deleteLater();
    baue_sichtbare_zeilen(table, n);

    herkunft = ergebnis.e_rechnung ? Preisquelle::ERechnung : Preisquelle::Beleg;
    status->setText(statuszeile(ergebnis));
    apply_btn->setEnabled(n > 0);
    zeige_auswirkung();
}

void BelegePage::baue_zeile(int r) {
    if (r < 0 || r >= static_cast<int>(zeilen.size()) || r >= table->rowCount() ||
        zeilen[static_cast<std::size_t>(r)].gebaut)
        return;
    Zeile& zeile = zeilen[static_cast<std::size_t>(r)];
    zeile.gebaut = true;

    auto* huelle = new QWidget;
    auto* mitte = new QHBoxLayout(huelle);
    mitte->setContentsMargins(0, 0, 0, 0);
    mitte->setAlignment(Qt::AlignCenter);
    auto* haken = new QCheckBox;
    haken->setChecked(zeile.angehakt);
    connect(haken, &QCheckBox::toggled, this, [this, r](bool an) {
        if (r < static_cast<int>(zeilen.size()))
            zeilen[static_cast<std::size_t>(r)].angehakt = an;
        zeige_auswirkung();
    });
    mitte->addWidget(haken);

    auto* wahl = new Zutatenwahl;
    wahl->setModel(zutaten_modell);
    wahl->setCurrentIndex(zeile.wahl);
    if (zeile.erinnert)
        wahl->setToolTip(QStringLiteral("Zuletzt so zugeordnet"));
    connect(wahl, &QComboBox::currentIndexChanged, this, [this, r, wahl](int index) {
        wahl->setToolTip(QString());
        if (r < static_cast<int>(zeilen.size())) {
            zeilen[static_cast<std::size_t>(r)].wahl = index;
            zeilen[static_cast<std::size_t>(r)].erinnert = false;
        }
        pruefe_zeile(r);
        zeige_auswirkung();
    });

    const QSignalBlocker still(table);
    table->setCellWidget(r, 0, huelle);
    table->setCellWidget(r, 3, wahl);
}

void BelegePage::baue_sichtbare_zeilen(Zeilentabelle* tabelle, int zeilen) {
    tabelle->baue_sichtbare_zeilen(zeilen);
}

bool BelegePage::ist_angehakt(int r) const {
    const Zeile& zeile = zeilen[static_cast<std::size_t>(r)];
    if (!zeile.gebaut)
        return zeile.angehakt;
    const QWidget* huelle = table->QTableWidget::cellWidget(r, 0);
    const auto* haken = huelle ? huelle->findChild<QCheckBox*>() : nullptr;
    return haken && haken->isChecked();
}

qint64 BelegePage::zutat_der_zeile(int r) const {
    const Zeile& zeile = zeilen[static_cast<std::size_t>(r)];
    if (zeile.gebaut) {
        const auto* wahl = qobject_cast<QComboBox*>(table->QTableWidget::cellWidget(r, 3));
        return wahl ? wahl->currentData().toLongLong() : NEU;
    }
    const QStandardItem* eintrag = zutaten_modell ? zutaten_modell->item(zeile.wahl) : nullptr;
    return eintrag ? eintrag->data(Qt::UserRole).toLongLong() : NEU;
}

namespace {

QString ampel_punkt(const Kalkulation& k) {
    return QStringLiteral("<span style=\"color:%1\">●</span> %2 %")
        .arg(AMPEL[k.ampel()], QString::fromStdString(dezimaltext(k.foodcost_prozent, 1)));
}

QLabel* zelle_mit(const QString& reicher_text) {
    auto* label = new QLabel(reicher_text);
    label->setTextFormat(Qt::RichText);
    label->setContentsMargins(6, 0, 6, 0);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

void BelegePage::zeige_auswirkung() {
    if (baut)
        return;
    QHash<qint64, double> neue_preise;
    for (const Uebernahmezeile& z : gewaehlte_zeilen())
        if (z.zutat_id != NEU)
            neue_preise.insert(z.zutat_id, z.preis);
    betroffen = rechner ? rechner->berechne(neue_preise) : std::vector<Auswirkung>();

    // The former rows' labels go with their rows; the new ones are built as they are seen.
    auswirkung->setRowCount(0);
    betroffen_gebaut.assign(betroffen.size(), false);
    auswirkung->setRowCount(static_cast<int>(betroffen.size()));
    for (int r = 0; r < static_cast<int>(betroffen.size()); ++r) {
        const Auswirkung& a = betroffen[static_cast<std::size_t>(r)];
        // Only numbers go into the rich text; the dish's name stays plain.
        auto* name = new QTableWidgetItem(a.gericht.name);
        const bool wird_rot = a.nachher.ampel() == Ampel::Rot && a.vorher.ampel() != Ampel::Rot;
        if (wird_rot) {
            QFont fett = name->font();
            fett.setBold(true);
            name->setFont(fett);
            name->setForeground(QColor(AMPEL.rot));
            name->setToolTip(QStringLiteral("Foodcost steigt in den roten Bereich"));
        }
        auswirkung->setItem(r, 0, name);
    }
    baue_sichtbare_zeilen(auswirkung, static_cast<int>(betroffen.size()));
    auswirkung->setVisible(!betroffen.empty());
    auswirkung_leer->setVisible(betroffen.empty());
}

void BelegePage::baue_auswirkungszeile(int r) {
    if (r < 0 || r >= static_cast<int>(betroffen.size()) || r >= auswirkung->rowCount() ||
        betroffen_gebaut[static_cast<std::size_t>(r)])
        return;
    betroffen_gebaut[static_cast<std::size_t>(r)] = true;
    const Auswirkung& a = betroffen[static_cast<std::size_t>(r)];
    auswirkung->setCellWidget(r, 1,
                              zelle_mit(euro(a.vorher.wareneinsatz) + QStringLiteral(" → ") +
                                        euro(a.nachher.wareneinsatz)));
    auswirkung->setCellWidget(
        r, 2, zelle_mit(ampel_punkt(a.vorher) + QStringLiteral(" → ") + ampel_punkt(a.nachher)));
    auswirkung->setCellWidget(r, 3,
                              zelle_mit(euro(a.vorher.deckungsbeitrag) + QStringLiteral(" → ") +
                                        euro(a.nachher.deckungsbeitrag)));
}

const Belegposition* BelegePage::position_der_zeile(int zeile) const {
    if (zeile < 0 || zeile >= static_cast<int>(zeilen.size()))
        return nullptr;
    return &zeilen[static_cast<std::size_t>(zeile)].position;
}

std::optional<double> BelegePage::preis_der_zeile(int r) const {
    const QTableWidgetItem* zelle = table->item(r, 2);
    const QString text = zelle ? zelle->text() : QString();
    const Zeile& zeile = zeilen[static_cast<std::size_t>(r)];
    // The cell shows two decimals; left as shown it stands for the exact price read.
    if (text == zeile.preis_gezeigt)
        return zeile.position.einzelpreis;
    return lies_preis(text);
}

bool BelegePage::pruefe_zeile(int r) {
    QTableWidgetItem* hinweis = table->item(r, 4);
    if (!hinweis || r >= static_cast<int>(zeilen.size()))
        return false;
    const qint64 id = zutat_der_zeile(r);
    const std::optional<double> preis = preis_der_zeile(r);
    const auto zutat = zutat_von.constFind(id);
    const QStringList befund =
        preis ? pruefe_position(zeilen[static_cast<std::size_t>(r)].position.einheit, *preis,
                                zutat == zutat_von.constEnd() ? std::nullopt
                                                              : std::optional<Zutat>(*zutat))
              : QStringList{QStringLiteral("Preis unlesbar")};
    const QSignalBlocker still(table);
    hinweis->setText(befund.join(QStringLiteral("; ")));
    hinweis->setToolTip(hinweis->text());
    hinweis->setForeground(QColor(AMPEL.gelb));
    return !befund.isEmpty();
}

QList<Uebernahmezeile> BelegePage::gewaehlte_zeilen(int* ungueltig) const {
    QList<Uebernahmezeile> gewaehlt;
    if (ungueltig)
        *ungueltig = 0;
    for (int r = 0; r < table->rowCount() && r < static_cast<int>(zeilen.size()); ++r) {
        if (!ist_angehakt(r))
            continue;
        const Zeile& zeile = zeilen[static_cast<std::size_t>(r)];
        const std::optional<double> preis = preis_der_zeile(r);
        // A negative or enormous unit price is no price to keep, like an unreadable one.
        if (!preis || !ist_gueltiger_preis(*preis)) {
            if (ungueltig)
                ++*ungueltig;
            continue;
        }
        // The name as the row shows it: the user may have corrected what was read.
        const QTableWidgetItem* name_zelle = table->item(r, 1);
        const QString name = name_zelle && !ist_leer(name_zelle->text())
                                 ? getrimmt(name_zelle->text())
                                 : zeile.position.name;
        const std::optional<QString>& einheit = zeile.position.einheit;
        gewaehlt.append({zutat_der_zeile(r), name,
                         einheit && !einheit->isEmpty() ? *einheit : STANDARDEINHEIT, *preis,
                         zeile.position.name});
    }
    return gewaehlt;
}

void BelegePage::apply_prices() {
    // Everything is read before the first statement: a failure box runs the event
    // loop, and a recognition arriving meanwhile may rebuild the table.
    int ungueltig = 0;
    const QList<Uebernahmezeile> gewaehlt = gewaehlte_zeilen(&ungueltig);

    Uebernahmebilanz bilanz;
    const bool geschrieben = mit_fehlermeldung(this, [&] {
        bilanz = uebernimm_preise(con, gewaehlt, {herkunft, dokument, lieferant});
    });
    if (!geschrieben)
        return;

    table->setRowCount(0);
    zeilen.clear();
    apply_btn->setEnabled(false);
    rechner.reset();
    zeige_auswirkung();
    const bool etwas_geschrieben = !bilanz.geaendert.empty() || !bilanz.neue_zutaten.empty();
    letzte_uebernahme = std::move(bilanz);
    rueckgaengig_btn->setVisible(etwas_geschrieben);
    const Uebernahmebilanz& b = *letzte_uebernahme;
    QString meldung = QStringLiteral("%1 Preis(e) aktualisiert, %2 Zutat(en) neu angelegt.")
                          .arg(b.aktualisiert)
                          .arg(b.angelegt);
    if (b.uebersprungen > 0)
        meldung += QStringLiteral(" %1 Zeile(n) übersprungen: Zutat nicht mehr vorhanden.")
                       .arg(b.uebersprungen);
    if (ungueltig > 0)
        meldung += QStringLiteral(" %1 Zeile(n) übersprungen: Preis ungültig.").arg(ungueltig);
    status->setText(meldung);
}

void BelegePage::undo_prices() {
    if (!letzte_uebernahme)
        return;
    Rueckgaengigbilanz ergebnis;
    QString verweigert;
    const bool gelungen = mit_fehlermeldung(this, [&] {
        try {
            ergebnis = mache_rueckgaengig(con, *letzte_uebernahme);
        } catch (const NichtRueckgaengig& nein) {
            verweigert = QString::fromUtf8(nein.what());
        }
    });
    if (!gelungen)
        return;
    if (!verweigert.isEmpty()) {
        status->setText(verweigert);
        return;
    }
    letzte_uebernahme.reset();
    rueckgaengig_btn->hide();
    QString meldung =
        QStringLiteral("Übernahme rückgängig gemacht: %1 Preis(e) zurückgesetzt, %2 Zutat(en) "
                       "entfernt.")
            .arg(ergebnis.zurueckgesetzt)
            .arg(ergebnis.entfernt);
    if (ergebnis.behalten > 0)
        meldung += QStringLiteral(" %1 neue Zutat(en) bleiben, weil ein Gericht sie verwendet.")
                       .arg(ergebnis.behalten);
    status->setText(meldung);
}

} // namespace zelvo
