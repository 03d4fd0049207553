#include "pages/belege_page.h"

#include "archiv_dialog.h"
#include "belegpruefung.h"
#include "delegaten.h"
#include "modelle/auswirkung_modell.h"
#include "modelle/belegzeilen_modell.h"
#include "modelle/zutaten_auswahl.h"
#include "ocr.h"
#include "ocr_intern.h"
#include "pages/datenbankfehler.h"
#include "text.h"
#include "theme.h"
#include "zahlen.h"
#include "zutaten_store.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>
#include <vector>

namespace zelvo {

namespace {

// The food cost before and after, each figure behind a dot in its traffic light's colour.
class Ampelzelle final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* maler, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        const QString text = o.text;
        o.text.clear();
        const QStyle* stil = o.widget ? o.widget->style() : QApplication::style();
        stil->drawControl(QStyle::CE_ItemViewItem, &o, maler, o.widget);
        const QStringList teile = text.split(QStringLiteral(" → "));
        const auto farbe = [&](int rolle) {
            return AMPEL[static_cast<Ampel>(index.data(rolle).toInt())];
        };
        const auto mit_punkt = [&](QString teil, int rolle) {
            return QStringLiteral("<span style=\"color:%1\">●</span>%2")
                .arg(farbe(rolle), teil.remove(0, 1).toHtmlEscaped());
        };
        if (teile.size() != 2)
            return;
        QTextDocument satz;
        satz.setDefaultFont(o.font);
        satz.setDocumentMargin(0);
        satz.setHtml(
            QStringLiteral("<span style=\"color:%1\">%2 → %3</span>")
                .arg(o.palette
                         .color(o.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                 : QPalette::Text)
                         .name(),
                     mit_punkt(teile[0], AuswirkungModell::AmpelVorherRolle),
                     mit_punkt(teile[1], AuswirkungModell::AmpelNachherRolle)));
        const QRect feld = o.rect.adjusted(6, 0, -6, 0);
        const QSizeF groesse = satz.size();
        maler->save();
        maler->translate(feld.right() - groesse.width(),
                         feld.top() + (feld.height() - groesse.height()) / 2);
        satz.drawContents(maler);
        maler->restore();
    }

    // Room for the margins the figures keep from the cell's edges.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return QStyledItemDelegate::sizeHint(option, index) + QSize(12, 0);
    }
};

// The tick alone in the middle of its cell, toggled by a click on it or the space bar.
class Hakenmitte final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* maler, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        const QStyle* stil = o.widget ? o.widget->style() : QApplication::style();
        QStyleOptionViewItem grund = o;
        grund.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        grund.text.clear();
        stil->drawControl(QStyle::CE_ItemViewItem, &grund, maler, o.widget);
        QStyleOptionViewItem haken = o;
        haken.rect = feld(o);
        haken.state = (o.state & ~(QStyle::State_On | QStyle::State_Off)) |
                      (o.checkState == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
        stil->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &haken, maler, o.widget);
    }

    bool editorEvent(QEvent* ereignis, QAbstractItemModel* modell,
                     const QStyleOptionViewItem& option, const QModelIndex& index) override {
        if (!(index.flags() & Qt::ItemIsUserCheckable) || !(index.flags() & Qt::ItemIsEnabled))
            return false;
        switch (ereignis->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return feld(option).contains(static_cast<QMouseEvent*>(ereignis)->position().toPoint());
        case QEvent::MouseButtonRelease: {
            const auto* maus = static_cast<QMouseEvent*>(ereignis);
            if (maus->button() != Qt::LeftButton ||
                !feld(option).contains(maus->position().toPoint()))
                return false;
            break;
        }
        case QEvent::KeyPress: {
            const int taste = static_cast<QKeyEvent*>(ereignis)->key();
            if (taste != Qt::Key_Space && taste != Qt::Key_Select)
                return false;
            break;
        }
        default:
            return false;
        }
        const bool an = index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
        return modell->setData(index, an ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }

    // Where the tick is drawn, and where a click hits it.
    static QRect feld(const QStyleOptionViewItem& o) {
        const QStyle* stil = o.widget ? o.widget->style() : QApplication::style();
        const QSize groesse(stil->pixelMetric(QStyle::PM_IndicatorWidth, &o, o.widget),
                            stil->pixelMetric(QStyle::PM_IndicatorHeight, &o, o.widget));
        return QStyle::alignedRect(o.direction, Qt::AlignCenter, groesse, o.rect);
    }
};

// Cells whose text too long for them loses its middle.
class MitteAuslassen final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->textElideMode = Qt::ElideMiddle;
    }
};

// One line that shows as much of its text as fits, the middle left out: a long file name
// keeps its beginning and its ending, and never widens the page.
class Kurzzeile final : public QLabel {
public:
    using QLabel::QLabel;

    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter maler(this);
        const QRect feld = contentsRect();
        style()->drawItemText(&maler, feld, int(alignment()), palette(), isEnabled(),
                              fontMetrics().elidedText(text(), Qt::ElideMiddle, feld.width()),
                              foregroundRole());
    }
};

} // namespace

BelegePage::BelegePage(Verbindung& con, QWidget* parent)
    : BelegePage(con, Erkennung::system(), parent) {}

BelegePage::BelegePage(Verbindung& con, Erkennung erkennung, QWidget* parent)
    : BelegePage(con, std::move(erkennung), nullptr, parent) {}

BelegePage::BelegePage(Verbindung& con, ZutatenAuswahl* auswahl, QWidget* parent)
    : BelegePage(con, Erkennung::system(), auswahl, parent) {}

BelegePage::BelegePage(Verbindung& con, Erkennung erkennung, ZutatenAuswahl* geteilt,
                       QWidget* parent)
    : QWidget(parent)
    , con(con)
    , erkennung(std::move(erkennung))
    , auswahl(geteilt ? geteilt : new ZutatenAuswahl(con, this)) {
    waehle_datei = [this] {
        return QFileDialog::getOpenFileName(
            this, QStringLiteral("Beleg wählen"), belegordner(),
            QStringLiteral("Belege (*.pdf *.xml *.png *.jpg *.jpeg *.bmp *.tif *.tiff)"));
    };
    zeige_archiv = [this](qint64 beleg_id) {
        ArchivDialog archiv(this->con, beleg_id, this);
        archiv.exec();
    };
    setAcceptDrops(true);

    // Room for the table at 800 × 600: tighter than the other pages, which have less to say.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 12, 24, 12);
    layout->setSpacing(6);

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
    connect(datei_btn, &QPushButton::clicked, this, &BelegePage::waehle_beleg);
    knoepfe->addWidget(datei_btn);
    auto* einfuegen_btn = new QPushButton(QStringLiteral("Text einfügen…"), this);
    einfuegen_btn->setToolTip(QStringLiteral("Den Text einer Rechnung einfügen und lesen"));
    connect(einfuegen_btn, &QPushButton::clicked, this, &BelegePage::fuege_text_ein);
    knoepfe->addWidget(einfuegen_btn);
    knoepfe->addStretch(1);
    auto* archiv_btn = new QPushButton(QStringLiteral("Belegarchiv…"), this);
    archiv_btn->setToolTip(QStringLiteral(
        "Jede übernommene Rechnung: öffnen, nach Lieferant und Zeitraum suchen, exportieren"));
    connect(archiv_btn, &QPushButton::clicked, this, [this] { zeige_archiv(0); });
    knoepfe->addWidget(archiv_btn);
    layout->addLayout(knoepfe);

    meldezeile = new QLabel(this);
    meldezeile->setTextFormat(Qt::PlainText); // it names files, suppliers and numbers
    meldezeile->setObjectName(QStringLiteral("sub"));
    // A credit note's or a long PDF's status runs long: it wraps rather than widen the page
    // beyond the window. File names and suppliers in it are shown as they are.
    meldezeile->setWordWrap(true);
    meldezeile->setTextFormat(Qt::PlainText);
    meldezeile->setMinimumWidth(200);
    if (!this->erkennung.verfuegbar())
        meldezeile->setText(ohne_ocr_hinweis());
    auto* statuszeile = new QHBoxLayout;
    statuszeile->addWidget(meldezeile, 1);
    rueckgaengig_knopf = new QPushButton(QStringLiteral("Rückgängig"), this);
    rueckgaengig_knopf->setToolTip(QStringLiteral("Die letzte Übernahme zurücknehmen"));
    rueckgaengig_knopf->hide();
    connect(rueckgaengig_knopf, &QPushButton::clicked, this, &BelegePage::preise_zuruecknehmen);
    statuszeile->addWidget(rueckgaengig_knopf);
    lese_anzeige = new QProgressBar(this);
    lese_anzeige->setRange(0, 0); // busy, without an end to show
    lese_anzeige->setTextVisible(false);
    lese_anzeige->setFixedWidth(120);
    lese_anzeige->hide();
    statuszeile->addWidget(lese_anzeige);
    abbrechen_knopf = new QPushButton(QStringLiteral("Abbrechen"), this);
    abbrechen_knopf->setToolTip(QStringLiteral("Das Lesen dieses Belegs beenden"));
    abbrechen_knopf->hide();
    connect(abbrechen_knopf, &QPushButton::clicked, this, &BelegePage::lesen_abbrechen);
    statuszeile->addWidget(abbrechen_knopf);
    layout->addLayout(statuszeile);

    auto* lieferantenzeile = new QHBoxLayout;
    auto* lieferant_titel = new QLabel(QStringLiteral("Lieferant:"), this);
    lieferantenzeile->addWidget(lieferant_titel);
    lieferant_feld = new QComboBox(this);
    lieferant_feld->setEditable(true);
    lieferant_feld->setInsertPolicy(QComboBox::NoInsert);
    lieferant_feld->setMinimumWidth(260);
    lieferant_feld->lineEdit()->setPlaceholderText(QStringLiteral("kein Lieferant erkannt"));
    lieferant_feld->setToolTip(
        QStringLiteral("Für wen die Preise gelten: in der Preishistorie, bei neuen Zutaten und "
                       "für die Zuordnungen, die sich Zelvo merkt"));
    lieferant_titel->setBuddy(lieferant_feld);
    lieferantenzeile->addWidget(lieferant_feld);
    lieferantenzeile->addSpacing(12);
    beleg_zeile = new Kurzzeile(this);
    beleg_zeile->setObjectName(QStringLiteral("sub"));
    beleg_zeile->setTextFormat(Qt::PlainText);
    // Empty while there are no rows; it holds the room to the right either way.
    lieferantenzeile->addWidget(beleg_zeile, 1);
    layout->addLayout(lieferantenzeile);

    zeilen = new BelegzeilenModell(
        [this](qint64 id) -> std::optional<Zutat> {
            const std::optional<int> zeile = auswahl->zeile_von(id);
            return zeile ? std::optional<Zutat>(auswahl->zutat(*zeile)) : std::nullopt;
        },
        this);
    zeilen->setze_preislagensuche([this](const QList<qint64>& ids) {
        try {
            return ZutatenStore(this->con).preislagen(ids);
        } catch (const std::exception& fehler) {
            // Without them a row only lacks the notes they would give.
            qWarning("Zelvo: Preise der Lieferanten nicht gelesen: %s", fehler.what());
            return QHash<qint64, Preislage>();
        }
    });
    connect(zeilen, &BelegzeilenModell::auswahl_geaendert, this, &BelegePage::zeige_auswirkung);
    connect(lieferant_feld, &QComboBox::currentTextChanged, zeilen,
            &BelegzeilenModell::setze_lieferant);
    // The memory follows a supplier once it is set, not every letter typed into its name.
    connect(lieferant_feld, &QComboBox::activated, this, &BelegePage::lieferant_gewaehlt);
    connect(lieferant_feld->lineEdit(), &QLineEdit::editingFinished, this,
            &BelegePage::lieferant_gewaehlt);
    connect(zeilen, &BelegzeilenModell::auswahl_geaendert, this, &BelegePage::zeige_gebinde);

    tabelle = new QTableView(this);
    tabelle->setModel(zeilen);
    tabelle->setItemDelegateForColumn(BelegzeilenModell::Uebernehmen, new Hakenmitte(tabelle));
    auto* preise = new Zahlendelegat(2, HOECHSTER_WERT, {}, tabelle);
    preise->setze_einheit(QStringLiteral("€"));
    tabelle->setItemDelegateForColumn(BelegzeilenModell::Preis, preise);
    tabelle->setItemDelegateForColumn(BelegzeilenModell::Zutat,
                                      new Zutatendelegat(*auswahl, true, tabelle));
    tabelle->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    tabelle->setSelectionBehavior(QAbstractItemView::SelectItems);
    tabelle->setSelectionMode(QAbstractItemView::SingleSelection);
    tabelle->verticalHeader()->setVisible(false);
    // Every row is one line high: the view then lays out only what it shows.
    tabelle->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    tabelle->setWordWrap(false);
    // A long name keeps its beginning and its end ("Tomaten passiert … 2,5 kg"), not only
    // the article number it may start with; a quantity keeps its figure.
    tabelle->setItemDelegateForColumn(BelegzeilenModell::Position, new MitteAuslassen(tabelle));
    tabelle->setItemDelegateForColumn(BelegzeilenModell::Gebinde,
                                      new Zahlendelegat(3, HOECHSTER_WERT, {}, tabelle));
    QHeaderView* kopf = tabelle->horizontalHeader();
    // The name and the chooser share what is left; a note is cut with "…" and shown whole
    // in its tooltip. With three columns stretching alike, at 1040 × 680 neither the name
    // nor the header "Erkannte Position" had room.
    kopf->setSectionResizeMode(BelegzeilenModell::Position, QHeaderView::Stretch);
    kopf->setSectionResizeMode(BelegzeilenModell::Zutat, QHeaderView::Stretch);
    // In the header's bold face "Übernehmen" needs more than 90 px and was cut to
    // "bernehme"; the column takes what its header needs, 90 px at the least.
    kopf->ensurePolished();
    tabelle->setColumnWidth(BelegzeilenModell::Uebernehmen,
                            std::max(90, kopf->sectionSizeHint(BelegzeilenModell::Uebernehmen)));
    // Narrow enough that the page fits beside the sidebar of an 800 px window.
    tabelle->setColumnWidth(BelegzeilenModell::Preis,
                            std::max(90, kopf->sectionSizeHint(BelegzeilenModell::Preis)));
    tabelle->setColumnWidth(BelegzeilenModell::Hinweis, 90);
    tabelle->setColumnWidth(BelegzeilenModell::Menge,
                            std::max(90, kopf->sectionSizeHint(BelegzeilenModell::Menge)));
    // Shown only for a document that prints article numbers; the name and the chooser then
    // give it a little of their room rather than the page scrolling.
    tabelle->setColumnWidth(BelegzeilenModell::Artikelnummer,
                            std::max(70, kopf->sectionSizeHint(BelegzeilenModell::Artikelnummer)));
    tabelle->setColumnHidden(BelegzeilenModell::Artikelnummer, true);
    // "1 Karton = 12 l" fits; with it shown at 1040 px the name keeps room for its header.
    tabelle->setColumnWidth(BelegzeilenModell::Gebinde,
                            std::max(120, kopf->sectionSizeHint(BelegzeilenModell::Gebinde)));
    tabelle->setColumnHidden(BelegzeilenModell::Gebinde, true);
    // Below this the name and the chooser would shrink to a few letters each; the page
    // scrolls instead, as the dish costing page does on a small screen.
    constexpr int NAME_UND_WAHL = 2 * 80;
    tabelle->setMinimumWidth(tabelle->columnWidth(BelegzeilenModell::Uebernehmen) +
                             tabelle->columnWidth(BelegzeilenModell::Preis) +
                             tabelle->columnWidth(BelegzeilenModell::Hinweis) +
                             tabelle->columnWidth(BelegzeilenModell::Menge) + NAME_UND_WAHL +
                             2 * tabelle->frameWidth());
    layout->addWidget(tabelle, 1);

    auto* auswirkung_kopf = new QHBoxLayout;
    auto* auswirkung_titel = new QLabel(QStringLiteral("Auswirkung auf Gerichte"), this);
    auswirkung_titel->setObjectName(QStringLiteral("h2"));
    auswirkung_kopf->addWidget(auswirkung_titel);
    auswirkung_leer = new QLabel(QStringLiteral("Keine Gerichte betroffen."), this);
    auswirkung_leer->setObjectName(QStringLiteral("sub"));
    auswirkung_kopf->addWidget(auswirkung_leer);
    auswirkung_kopf->addStretch(1);
    layout->addLayout(auswirkung_kopf);
    wirkung = new AuswirkungModell(this);
    auswirkung = new QTableView(this);
    auswirkung->setModel(wirkung);
    auswirkung->setItemDelegateForColumn(AuswirkungModell::Foodcost, new Ampelzelle(auswirkung));
    auswirkung->verticalHeader()->setVisible(false);
    auswirkung->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    auswirkung->horizontalHeader()->setSectionResizeMode(AuswirkungModell::Gericht,
                                                         QHeaderView::Stretch);
    for (int c = AuswirkungModell::Wareneinsatz; c < AuswirkungModell::SPALTEN; ++c)
        auswirkung->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    auswirkung->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auswirkung->setMaximumHeight(150);
    auswirkung->hide();
    layout->addWidget(auswirkung);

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
    uebernehmen_knopf = new QPushButton(QStringLiteral("Preise übernehmen"), this);
    uebernehmen_knopf->setObjectName(QStringLiteral("primary"));
    uebernehmen_knopf->setToolTip(
        QStringLiteral("Die Preise der angehakten Zeilen in die Zutaten übernehmen"));
    connect(uebernehmen_knopf, &QPushButton::clicked, this, &BelegePage::preise_uebernehmen);
    uebernehmen_knopf->setEnabled(false);
    fuss->addWidget(uebernehmen_knopf);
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
    // An editor still open goes before the list of ingredients it chooses from.
    delete tabelle;
}

void BelegePage::neu_laden() {
    // The rows stay as they are; only the dishes they are weighed against may have
    // changed on the other pages.
    if (zeilen->pruefung().leer())
        return;
    if (!mit_fehlermeldung(this, [this] { rechner_auffrischen(); }))
        rechner.reset();
    zeige_auswirkung();
}

void BelegePage::rechner_auffrischen() {
    // Reading every dish and recipe line takes long in a large kitchen; the page is shown
    // far more often than anything is written.
    const Datenstand stand = datenstand(con);
    if (rechner && stand == rechner_stand)
        return;
    Auswirkungsrechner neu(con);
    rechner = std::move(neu);
    rechner_stand = stand;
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

void BelegePage::waehle_beleg() {
    lies_datei(waehle_datei());
}

void BelegePage::lies_datei(const QString& pfad) {
    if (pfad.isEmpty())
        return;
    QSettings().setValue(QStringLiteral("belege/ordner"), QFileInfo(pfad).absolutePath());
    // An e-invoice needs no text recognition, and a PDF may carry one or its own text.
    if (!ist_xml_pfad(pfad) && !ist_pdf_pfad(pfad) && !erkennung.verfuegbar()) {
        zeige_meldung(this, QMessageBox::Information, QStringLiteral("OCR"), ohne_ocr_meldung());
        return;
    }
    // Only the newest document may fill the table: one still being read is asked to stop,
    // and whatever it delivers later is dropped.
    if (Lesevorgang* alt = std::exchange(lesung, nullptr))
        alt->abbrechen();
    meldezeile->setText(QStringLiteral("Beleg wird gelesen… (%1)").arg(QFileInfo(pfad).fileName()));
    uebernehmen_knopf->setEnabled(false);
    zeige_lesen(true);

    // Each reading is the page's own until it has reported; a newer one may replace it as
    // `lesung` while it still reads.
    Lesevorgang* neu = erkennung.lies(pfad, this);
    connect(neu, &Lesevorgang::fertig, this, [this, neu, pfad](const Belegergebnis& ergebnis) {
        neu->deleteLater();
        if (neu != lesung)
            return;
        lesung = nullptr;
        zeige_lesen(false);
        // The file as read is what the take-over keeps, whatever happens to it meanwhile.
        // One gone since it was read leaves its prices to be taken over all the same.
        try {
            naechste_quelle = datei_als_quelle(pfad);
        } catch (const std::exception& fehler) {
            qWarning("Zelvo: Beleg nicht aufzubewahren: %s", fehler.what());
        }
        ergebnis_gelesen(ergebnis);
    });
    connect(neu, &Lesevorgang::fehler, this, [this, neu](const QString& meldung) {
        neu->deleteLater();
        if (neu != lesung)
            return;
        lesung = nullptr;
        zeige_lesen(false);
        lesefehler(meldung);
    });
    lesung = neu;
    neu->starte();
}

void BelegePage::hake_alle(bool an) {
    zeilen->hake_alle(an);
}

void BelegePage::lesen_abbrechen() {
    Lesevorgang* laufend = std::exchange(lesung, nullptr);
    if (!laufend)
        return;
    // It ends in its own time; nothing it delivers reaches the tabelle.
    laufend->abbrechen();
    zeige_lesen(false);
    // The rows still there are the former document's, and say so.
    meldezeile->setText(zeilen->pruefung().leer()
                            ? QStringLiteral("Lesen abgebrochen.")
                            : QStringLiteral("Lesen abgebrochen. Die Tabelle zeigt weiter den "
                                             "vorigen Beleg."));
    uebernehmen_knopf->setEnabled(!zeilen->pruefung().leer());
}

void BelegePage::zeige_lesen(bool liest) {
    lese_anzeige->setVisible(liest);
    abbrechen_knopf->setVisible(liest);
    // Undoing the last take-over beside the button that stops a reading is one slip away.
    rueckgaengig_knopf->setVisible(!liest && letzte_uebernahme.has_value());
}

void BelegePage::lieferant_gewaehlt() {
    const QString lieferant = getrimmt(lieferant_feld->currentText());
    if (zeilen->pruefung().leer() || lieferant == gedaechtnis_von)
        return;
    Vorwissen vorwissen;
    if (!mit_fehlermeldung(this,
                           [&] { vorwissen = Belegpruefung::lade_vorwissen(con, lieferant); }))
        return;
    gedaechtnis_von = lieferant;
    zeilen->wechsle_lieferant(lieferant, std::move(vorwissen));
}

void BelegePage::zeige_gebinde() {
    const auto& reihe = zeilen->pruefung().zeilen();
    tabelle->setColumnHidden(BelegzeilenModell::Gebinde,
                             std::none_of(reihe.begin(), reihe.end(),
                                          [](const Belegzeile& z) { return z.braucht_faktor(); }));
}

namespace {

// "rechnung-0312.pdf · Frischdienst Süd · 19.12.2026"
QString belegname(const Belegergebnis& e) {
    QStringList teile{e.dokument.isEmpty() ? QStringLiteral("eingefügter Text") : e.dokument};
    if (!e.lieferant.isEmpty())
        teile << e.lieferant;
    if (e.datum.isValid())
        teile << e.datum.toString(QStringLiteral("dd.MM.yyyy"));
    return QStringLiteral("Zeilen aus: ") + teile.join(QStringLiteral(" · "));
}

} // namespace

void BelegePage::fuege_text_ein() {
    bool angenommen = false;
    const QString text = QInputDialog::getMultiLineText(
        this, QStringLiteral("Text einfügen"), QStringLiteral("Rechnungstext hier einfügen:"),
        QString(), &angenommen);
    if (!angenommen || ist_leer(text))
        return;
    text_gelesen(text);
}

void BelegePage::lesefehler(const QString& meldung) {
    meldezeile->setText(QStringLiteral("Fehler beim Lesen."));
    zeige_meldung(this, QMessageBox::Warning, QStringLiteral("Beleg nicht lesbar"), meldung);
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

void BelegePage::text_gelesen(const QString& text) {
    naechste_quelle = text_als_quelle(text);
    ergebnis_gelesen(aus_text(text));
}

void BelegePage::ergebnis_gelesen(const Belegergebnis& gelesen) {
    // Rows handed over without a document (there is none to keep) keep nothing.
    quelle = std::exchange(naechste_quelle, std::nullopt);
    Belegpruefung pruefung;
    const bool geladen = mit_fehlermeldung(this, [&] {
        pruefung = Belegpruefung::lade(con, gelesen);
        if (!pruefung.leer())
            rechner_auffrischen();
    });
    if (!geladen)
        return;
    meldezeile->setText(statuszeile(pruefung.ergebnis()));
    uebernehmen_knopf->setEnabled(!pruefung.leer());
    {
        const QSignalBlocker still(lieferant_feld);
        lieferant_feld->clear();
        lieferant_feld->addItems(pruefung.bekannte_lieferanten());
        lieferant_feld->setCurrentText(pruefung.ergebnis().lieferant);
    }
    const auto& positionen = pruefung.ergebnis().positionen;
    tabelle->setColumnHidden(
        BelegzeilenModell::Artikelnummer,
        std::none_of(positionen.begin(), positionen.end(),
                     [](const Belegposition& p) { return !p.artikelnummer.isEmpty(); }));
    gedaechtnis_von = pruefung.ergebnis().lieferant;
    beleg_zeile->setText(belegname(pruefung.ergebnis()));
    if (pruefung.leer())
        beleg_zeile->clear();
    beleg_zeile->setToolTip(beleg_zeile->text());
    zeilen->setze(std::move(pruefung));
}

void BelegePage::zeige_auswirkung() {
    wirkung->setze(rechner ? rechner->berechne(zeilen->pruefung().neue_preise())
                           : std::vector<Auswirkung>());
    auswirkung->setVisible(wirkung->rowCount() > 0);
    auswirkung_leer->setVisible(wirkung->rowCount() == 0);
}

void BelegePage::preise_uebernehmen() {
    // Everything is read before the first statement: a failure box runs the event
    // loop, and a recognition arriving meanwhile may rebuild the tabelle.
    int ungueltig = 0;
    const QList<Uebernahmezeile> gewaehlt = zeilen->pruefung().uebernahme(&ungueltig);
    const Preisherkunft herkunft = zeilen->pruefung().herkunft();
    const QStringList kennungen = zeilen->pruefung().ergebnis().lieferantenkennungen;
    const std::optional<Belegquelle> beleg = quelle;
    const Belegergebnis gelesen = zeilen->pruefung().ergebnis();

    // Asked before anything is taken: a document taken over before.
    std::optional<Belegablage> ablage;
    if (beleg && !gewaehlt.isEmpty()) {
        std::optional<FruehereUebernahme> frueher;
        if (!mit_fehlermeldung(this, [&] {
                frueher = fruehere_uebernahme(con, *beleg,
                                              belegangaben(*beleg, gelesen, herkunft.lieferant));
            }))
            return;
        if (frueher) {
            const QMessageBox::StandardButton antwort = frage_dublette(*frueher);
            if (antwort == QMessageBox::Open)
                zeige_archiv(frueher->beleg_id);
            if (antwort != QMessageBox::Yes)
                return;
        }
        ablage.emplace(*beleg, gelesen, herkunft.lieferant);
    }

    Uebernahmebilanz bilanz;
    const bool geschrieben = mit_fehlermeldung(this, [&] {
        bilanz = uebernimm_preise(con, gewaehlt, herkunft, ablage ? &*ablage : nullptr, kennungen);
    });
    if (!geschrieben)
        return;
    quelle.reset();

    rechner.reset();
    zeilen->setze({});
    beleg_zeile->clear();
    beleg_zeile->setToolTip(QString());
    {
        const QSignalBlocker still(lieferant_feld);
        lieferant_feld->clear();
    }
    uebernehmen_knopf->setEnabled(false);
    if (!bilanz.neue_zutaten.empty())
        auswahl->neu_laden();
    const bool etwas_geschrieben = !bilanz.geaendert.empty() || !bilanz.neue_zutaten.empty();
    letzte_uebernahme = std::move(bilanz);
    rueckgaengig_knopf->setVisible(etwas_geschrieben);
    const Uebernahmebilanz& b = *letzte_uebernahme;
    QString meldung = QStringLiteral("%1 Preis(e) aktualisiert, %2 Zutat(en) neu angelegt.")
                          .arg(b.aktualisiert)
                          .arg(b.angelegt);
    if (b.uebersprungen > 0)
        meldung += QStringLiteral(" %1 Zeile(n) übersprungen: Zutat nicht mehr vorhanden.")
                       .arg(b.uebersprungen);
    if (ungueltig > 0)
        meldung += QStringLiteral(" %1 Zeile(n) übersprungen: Preis ungültig.").arg(ungueltig);
    meldezeile->setText(meldung);
}

QMessageBox::StandardButton BelegePage::frage_dublette(const FruehereUebernahme& frueher) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Schon übernommen"),
                    dublettenfrage(frueher),
                    QMessageBox::Open | QMessageBox::Yes | QMessageBox::Cancel, this);
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(frueher.gleiche_datei
                               ? QStringLiteral("Es ist dieselbe Datei.")
                               : QStringLiteral("Lieferant und Rechnungsnummer sind dieselben."));
    box.button(QMessageBox::Open)->setText(QStringLiteral("Frühere Übernahme öffnen"));
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Trotzdem übernehmen"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    box.setDefaultButton(QMessageBox::Cancel);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void BelegePage::preise_zuruecknehmen() {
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
        meldezeile->setText(verweigert);
        return;
    }
    letzte_uebernahme.reset();
    rueckgaengig_knopf->hide();
    if (ergebnis.entfernt > 0)
        auswahl->neu_laden();
    QString meldung =
        QStringLiteral("Übernahme rückgängig gemacht: %1 Preis(e) zurückgesetzt, %2 Zutat(en) "
                       "entfernt.")
            .arg(ergebnis.zurueckgesetzt)
            .arg(ergebnis.entfernt);
    if (ergebnis.behalten > 0)
        meldung += QStringLiteral(" %1 neue Zutat(en) bleiben, weil ein Gericht sie verwendet.")
                       .arg(ergebnis.behalten);
    meldezeile->setText(meldung);
}

} // namespace zelvo
