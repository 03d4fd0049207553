/*
 * Shows the archived documents in a sortable table, opens the original of a row and exports the
 * selection as a ZIP archive. The widgets are read into a filter, the store answers it with a
 * list, the model holds that list and a proxy sorts it for the view. Row numbers of the view are
 * therefore those of the proxy and have to be mapped before they are used on the model. The export
 * asks with the same filter as the list. Records come from the database but the files from the
 * folder, so a row can exist whose file is missing.
 */
#include "archiv_dialog.h"

#include "archiv.h"
#include "pages/datenbankfehler.h"
#include "zahlen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSortFilterProxyModel>
#include <QStandardPaths>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace zelvo {

ArchivModell::ArchivModell(QString ordner, QObject* eltern)
    : QAbstractTableModel(eltern)
    , ordner(std::move(ordner)) {}

// Replaces the whole list as a model reset. Views drop their selection on a reset, which is why
// neu_laden() selects a row again afterwards.
void ArchivModell::setze(std::vector<Archiveintrag> neu) {
    beginResetModel();
    eintraege = std::move(neu);
    endResetModel();
}

// `zeile` is a row of this model, not of the sorted view; callers holding a view row map it first.
QString ArchivModell::pfad(int zeile) const {
    return QDir(ordner).filePath(eintrag(zeile).beleg.datei);
}

int ArchivModell::rowCount(const QModelIndex& eltern) const {
    // A valid parent is a cell of this flat table, and cells have no children, so both counts are
    // 0 for it.
    return eltern.isValid() ? 0 : static_cast<int>(eintraege.size());
}

int ArchivModell::columnCount(const QModelIndex& eltern) const {
    return eltern.isValid() ? 0 : SPALTEN;
}

QVariant ArchivModell::data(const QModelIndex& index, int rolle) const {
    // Turns away invalid, foreign and out-of-range indexes, so that the row can be used on the
    // list without another check.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const Archiveintrag& e = eintrag(index.row());
    const Archivbeleg& b = e.beleg;
    // Answered for every column, so waehle() can ask any cell of a row for its id; it takes column
    // 0.
    if (rolle == IdRolle)
        return b.id;
    if (rolle == Qt::TextAlignmentRole && (index.column() == Positionen || index.column() == Summe))
        return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    if (rolle == Qt::ToolTipRole) {
        QString tipp =
            b.originalname.isEmpty() ? QStringLiteral("Eingefügter Text") : b.originalname;
        tipp += QStringLiteral("\n") + QDir::toNativeSeparators(pfad(index.row()));
        if (!e.uebernommen_am.isEmpty()) {
            // The stored text is in UTC but is parsed as local time. setTimeSpec() only relabels
            // it and leaves the clock alone; toLocalTime() then converts. A stored 10:30 shows as
            // 12:30 in German summer time, and without the relabelling it would stay 10:30.
            QDateTime am =
                QDateTime::fromString(e.uebernommen_am, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            am.setTimeSpec(Qt::UTC);
            tipp += QStringLiteral("\nÜbernommen am ") +
                    am.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
        }
        return tipp;
    }
    // Sorting uses the raw values where the shown text would sort wrongly: as text, "02.12." comes
    // before "31.01." of the same year. Columns not named here sort by what they show.
    if (rolle == SortierRolle) {
        switch (index.column()) {
        case Datum:
            return b.datum;
        case Positionen:
            return e.positionen;
        case Summe:
            return e.summe;
        default:
            return data(index, Qt::DisplayRole);
        }
    }
    if (rolle != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Datum:
        return b.datum.toString(QStringLiteral("dd.MM.yyyy"));
    case Lieferant:
        return b.lieferant;
    case Nummer:
        return b.nummer;
    case Positionen:
        // A file taken back into the list has no reading to count.
        return e.positionen > 0 ? QVariant(e.positionen) : QVariant(QString());
    case Summe:
        // Blank under the same condition as the count, so that a document without a reading does
        // not look like one of zero euros.
        return e.positionen > 0 ? euro(e.summe) : QString();
    case Zutaten:
        return e.zutaten.join(QStringLiteral(", "));
    case Art: {
        QString art = b.art;
        // Looked up on disk each time the cell is asked for, so the remark follows the folder
        // without a reload. A missing file takes precedence: a row that is also undone shows only
        // "Datei fehlt".
        if (!QFileInfo::exists(pfad(index.row())))
            art += QStringLiteral(" · Datei fehlt");
        else if (e.zurueckgenommen)
            art += QStringLiteral(" · rückgängig");
        return art;
    }
    default:
        return {};
    }
}

QVariant ArchivModell::headerData(int abschnitt, Qt::Orientation richtung, int rolle) const {
    // Picked by column number, so the titles must stand in the order of the model's column
    // constants. value() gives an empty text for a number beyond the list.
    static const QStringList KOPF{QStringLiteral("Datum"),       QStringLiteral("Lieferant"),
                                  QStringLiteral("Nummer"),      QStringLiteral("Positionen"),
                                  QStringLiteral("Summe netto"), QStringLiteral("Preise für"),
                                  QStringLiteral("Art")};
    if (richtung == Qt::Horizontal && rolle == Qt::DisplayRole)
        return KOPF.value(abschnitt);
    return QAbstractTableModel::headerData(abschnitt, richtung, rolle);
}

// The order matters: the widgets and their connections come first, then the folder is matched with
// the records, then the suppliers and the list are read. A `beleg_id` above 0 preselects that
// document; otherwise the first row stays selected.
ArchivDialog::ArchivDialog(Verbindung& con, qint64 beleg_id, QWidget* parent)
    : QDialog(parent)
    , con(con)
    , ordner(belegordner()) {
    setWindowTitle(QStringLiteral("Belegarchiv"));
    resize(980, 540);
    // Opening a file and asking for the export target are held as members, so either can be
    // exchanged without touching the slots that call them.
    oeffne_url = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    // Gives an empty text when the user cancels, which exportieren() takes as the end of the
    // matter.
    waehle_exportziel = [this](const QString& vorschlag) {
        return QFileDialog::getSaveFileName(this, QStringLiteral("Belege exportieren"), vorschlag,
                                            QStringLiteral("ZIP-Archiv (*.zip)"));
    };

    auto* layout = new QVBoxLayout(this);
    auto* hinweis = new QLabel(
        QStringLiteral("Jede übernommene Rechnung liegt unverändert in %1 – aufzubewahren "
                       "acht Jahre (§ 147 AO, § 14b UStG).")
            .arg(QDir::toNativeSeparators(ordner)),
        this);
    hinweis->setObjectName(QStringLiteral("sub"));
    hinweis->setWordWrap(true);
    // The text contains a folder path; as plain text it appears exactly as it is, even if it holds
    // characters that would pass for markup.
    hinweis->setTextFormat(Qt::PlainText);
    layout->addWidget(hinweis);

    auto* filterzeile = new QHBoxLayout;
    auto* lieferant_titel = new QLabel(QStringLiteral("Lieferant:"), this);
    filterzeile->addWidget(lieferant_titel);
    lieferant_wahl = new QComboBox(this);
    lieferant_wahl->setMinimumWidth(200);
    lieferant_titel->setBuddy(lieferant_wahl);
    filterzeile->addWidget(lieferant_wahl);
    filterzeile->addSpacing(16);
    zeitraum = new QCheckBox(QStringLiteral("Zeitraum von"), this);
    filterzeile->addWidget(zeitraum);
    const QDate heute = QDate::currentDate();
    // The period starts out as the whole previous calendar month. On 15 March the first of the
    // month is 1 March: a month less gives 1 February, a day less the last day of February. In
    // January it reaches back into December of the year before.
    von = new QDateEdit(QDate(heute.year(), heute.month(), 1).addMonths(-1), this);
    bis = new QDateEdit(QDate(heute.year(), heute.month(), 1).addDays(-1), this);
    for (QDateEdit* feld : {von, bis}) {
        feld->setCalendarPopup(true);
        feld->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        // Off until the box is ticked; until then filter() leaves both dates out.
        feld->setEnabled(false);
    }
    filterzeile->addWidget(von);
    filterzeile->addWidget(new QLabel(QStringLiteral("bis"), this));
    filterzeile->addWidget(bis);
    filterzeile->addStretch(1);
    layout->addLayout(filterzeile);

    modell = new ArchivModell(ordner, this);
    auto* sortiert = new QSortFilterProxyModel(this);
    sortiert->setSourceModel(modell);
    sortiert->setSortRole(ArchivModell::SortierRolle);
    tabelle = new QTableView(this);
    tabelle->setModel(sortiert);
    // Newest first, as the store lists them, until a header is clicked.
    tabelle->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // Switching sorting on sorts at once by the column the header indicates, so the indicator has
    // to be cleared before this call.
    tabelle->setSortingEnabled(true);
    tabelle->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabelle->setSelectionMode(QAbstractItemView::SingleSelection);
    tabelle->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabelle->verticalHeader()->setVisible(false);
    tabelle->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    tabelle->horizontalHeader()->setSectionResizeMode(ArchivModell::Zutaten, QHeaderView::Stretch);
    tabelle->setColumnWidth(ArchivModell::Datum, 95);
    tabelle->setColumnWidth(ArchivModell::Lieferant, 160);
    tabelle->setColumnWidth(ArchivModell::Nummer, 120);
    tabelle->setColumnWidth(ArchivModell::Art, 120);
    // The headers of the number columns are wider than their figures.
    QHeaderView* kopf = tabelle->horizontalHeader();
    // Applies the style first, since the size hints below depend on the header's final font.
    kopf->ensurePolished();
    // At least 90 pixels, and more where the title needs it.
    for (const int c : {ArchivModell::Positionen, ArchivModell::Summe})
        tabelle->setColumnWidth(c, std::max(90, kopf->sectionSizeHint(c)));
    layout->addWidget(tabelle, 1);
    leer = new QLabel(QStringLiteral("Keine Belege in dieser Auswahl."), this);
    leer->setObjectName(QStringLiteral("sub"));
    layout->addWidget(leer);

    auto* knoepfe = new QHBoxLayout;
    oeffnen_knopf = new QPushButton(QStringLiteral("Original öffnen"), this);
    oeffnen_knopf->setToolTip(
        QStringLiteral("Den gewählten Beleg im Programm des Desktops öffnen (Doppelklick)"));
    knoepfe->addWidget(oeffnen_knopf);
    export_knopf = new QPushButton(QStringLiteral("Belege exportieren…"), this);
    export_knopf->setToolTip(QStringLiteral(
        "Die gezeigten Belege mit einem Verzeichnis als ZIP-Archiv für den Steuerberater"));
    knoepfe->addWidget(export_knopf);
    knoepfe->addStretch(1);
    auto* schliessen = new QPushButton(QStringLiteral("Schließen"), this);
    knoepfe->addWidget(schliessen);
    layout->addLayout(knoepfe);

    connect(oeffnen_knopf, &QPushButton::clicked, this, &ArchivDialog::oeffne_original);
    connect(export_knopf, &QPushButton::clicked, this, &ArchivDialog::exportieren);
    connect(schliessen, &QPushButton::clicked, this, &QDialog::accept);
    connect(tabelle, &QTableView::doubleClicked, this, &ArchivDialog::oeffne_original);
    // The check box changes the filter even if no date is touched, so the list is read again both
    // when it is ticked and when it is cleared.
    connect(zeitraum, &QCheckBox::toggled, this, [this](bool an) {
        von->setEnabled(an);
        bis->setEnabled(an);
        neu_laden();
    });
    connect(von, &QDateEdit::dateChanged, this, &ArchivDialog::neu_laden);
    connect(bis, &QDateEdit::dateChanged, this, &ArchivDialog::neu_laden);
    connect(lieferant_wahl, &QComboBox::currentIndexChanged, this, &ArchivDialog::neu_laden);

    // Files a restore took the records of come back into the list at once, not only at
    // the next start; no take-over can be half done while the window waits here.
    try {
        // Runs before the suppliers and the list are read, so both include the records it adds. A
        // failure is only logged, and the window still opens with the records there are.
        gleiche_archiv_ab(con, ordner);
    } catch (const std::exception& fehler) {
        qWarning("Zelvo: Belegordner nicht abgeglichen: %s", fehler.what());
    }
    QStringList lieferanten;
    // If this fails, the list of names stays empty and the box offers only "Alle Lieferanten".
    mit_fehlermeldung(this, [&] { lieferanten = ArchivStore(con).lieferanten(); });
    {
        // The first entry added moves the current index from -1 to 0, and the signal is already
        // connected. Without the blocker the list would be loaded here once and again just below.
        const QSignalBlocker still(lieferant_wahl);
        lieferant_wahl->addItem(QStringLiteral("Alle Lieferanten"), QString());
        // The name is stored as the entry's data too, because filter() reads the data and not the
        // label.
        for (const QString& l : lieferanten)
            lieferant_wahl->addItem(l, l);
    }
    neu_laden();
    // Has to follow neu_laden(), which selects the first row itself.
    if (beleg_id > 0)
        waehle(beleg_id);
}

// Without the tick both dates stay invalid, which exportieren() takes as no period when it makes
// up the file name.
Archivfilter ArchivDialog::filter() const {
    Archivfilter f;
    f.lieferant = lieferant_wahl->currentData().toString();
    if (zeitraum->isChecked()) {
        f.von = von->date();
        f.bis = bis->date();
    }
    return f;
}

void ArchivDialog::neu_laden() {
    std::vector<Archiveintrag> eintraege;
    // Read into a local list first: if the store fails, the table keeps the rows it had.
    if (!mit_fehlermeldung(this, [&] { eintraege = ArchivStore(con).liste(filter()); }))
        return;
    modell->setze(std::move(eintraege));
    // With no rows there is nothing to open or export, so both buttons go off and the note appears
    // instead.
    const bool etwas = modell->rowCount() > 0;
    leer->setVisible(!etwas);
    oeffnen_knopf->setEnabled(etwas);
    export_knopf->setEnabled(etwas);
    if (etwas)
        tabelle->selectRow(0);
}

void ArchivDialog::waehle(qint64 beleg_id) {
    const QAbstractItemModel* sicht = tabelle->model();
    // Goes through the rows of the view rather than the model, since selectRow() and scrollTo()
    // expect view rows. A document the current filter leaves out is not found, and the selection
    // stays as it was.
    for (int r = 0; r < sicht->rowCount(); ++r)
        if (sicht->index(r, 0).data(ArchivModell::IdRolle).toLongLong() == beleg_id) {
            tabelle->selectRow(r);
            tabelle->scrollTo(sicht->index(r, 0));
            return;
        }
}

void ArchivDialog::oeffne_original() {
    const QModelIndexList gewaehlt = tabelle->selectionModel()->selectedRows();
    if (gewaehlt.isEmpty())
        return;
    // The cast holds because the constructor gives the table this proxy as its model. Sorted by
    // sum, for example, view row 0 may be row 7 of the model, and without the mapping the wrong
    // file would open.
    const auto* sortiert = static_cast<const QSortFilterProxyModel*>(tabelle->model());
    const QString pfad = modell->pfad(sortiert->mapToSource(gewaehlt.front()).row());
    // Checked before opening, so that a missing file gets its own message and is not reported as a
    // missing program.
    if (!QFileInfo::exists(pfad)) {
        zeige_meldung(this, QMessageBox::Warning, QStringLiteral("Belegarchiv"),
                      QStringLiteral("Die Datei %1 fehlt im Belegordner.")
                          .arg(QDir::toNativeSeparators(pfad)));
        return;
    }
    if (!oeffne_url(QUrl::fromLocalFile(pfad)))
        zeige_meldung(this, QMessageBox::Warning, QStringLiteral("Belegarchiv"),
                      QStringLiteral("Kein Programm gefunden, das %1 öffnet.")
                          .arg(QDir::toNativeSeparators(pfad)));
}

void ArchivDialog::exportieren() {
    // Taken once, so that the suggested name and the exported documents follow the same filter. A
    // supplier and a period give, for example, "Belege Obsthof 2025-02-01 bis 2025-02-28.zip".
    const Archivfilter f = filter();
    QString name = QStringLiteral("Belege");
    if (!f.lieferant.isEmpty())
        name += u' ' + f.lieferant;
    if (f.von.isValid())
        name += QStringLiteral(" %1 bis %2")
                    .arg(f.von.toString(Qt::ISODate), f.bis.toString(Qt::ISODate));
    // A slash in a supplier's name would count as a folder: "Obst/Gemüse" becomes "Obst-Gemüse".
    // This has to happen before the name is joined to the path, whose own slashes must stay.
    name.replace(u'/', u'-');
    const QString vorschlag =
        QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
            .filePath(name + QStringLiteral(".zip"));
    QString ziel = waehle_exportziel(vorschlag);
    if (ziel.isEmpty())
        return;
    // Added only where the name has no ending at all: "Februar" becomes "Februar.zip", while
    // another ending stays as typed.
    if (QFileInfo(ziel).suffix().isEmpty())
        ziel += QStringLiteral(".zip");
    Belegexport ergebnis;
    if (!mit_fehlermeldung(this, [&] { ergebnis = exportiere_belege(con, f, ziel, ordner); }))
        return;
    QString text = QStringLiteral("%1 Beleg(e) nach %2 exportiert.")
                       .arg(ergebnis.belege)
                       .arg(QDir::toNativeSeparators(ziel));
    // Missing files do not make the export fail: the count is still reported, but the files are
    // listed by name and the message becomes a warning, so that the gap is noticed before the
    // archive is passed on.
    if (!ergebnis.fehlend.isEmpty())
        text += QStringLiteral("\n\nNicht im Belegordner und darum nicht im Archiv:\n") +
                ergebnis.fehlend.join(u'\n');
    zeige_meldung(this,
                  ergebnis.fehlend.isEmpty() ? QMessageBox::Information : QMessageBox::Warning,
                  QStringLiteral("Belege exportieren"), text);
}

} // namespace zelvo
