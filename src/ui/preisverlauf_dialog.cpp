/*
 * Shows an ingredient's past prices as a line over time, as text with each supplier's last price,
 * and as a table. The constructor that takes a connection first resolves the prices' kept
 * documents to file paths, then delegates to the other one, which builds the widgets. All of it
 * relies on the entries coming newest first: a table row is also the position in the dialog's ids,
 * and the id found there leads to the path. The table model uses its copy of the paths to mark
 * cells as links, the dialog uses its own to open the file.
 */
#include "preisverlauf_dialog.h"

#include "archiv.h"
#include "archiv_store.h"
#include "pages/datenbankfehler.h"
#include "theme.h"
#include "zahlen.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace zelvo {

namespace {

// fromString yields a local time although the stored text is UTC. setTimeSpec relabels it without
// moving the clock reading; without it, the later toLocalTime would change nothing and UTC hours
// would pass for local ones.
QDateTime zeitpunkt(const QString& utc) {
    QDateTime zeit = QDateTime::fromString(utc, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    zeit.setTimeSpec(Qt::UTC);
    return zeit;
}

// An entry stored at 10:00:00 reads 12:00 where local time is two hours ahead of UTC. Text that
// does not fit the pattern gives an invalid time and so an empty string.
QString datum_text(const QString& utc) {
    return zeitpunkt(utc).toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

// Drawn with QPainter: a line of a few points needs no chart library.
class Preislinie final : public QWidget {
public:
    explicit Preislinie(const std::vector<Preiseintrag>& eintraege, QWidget* parent = nullptr)
        : QWidget(parent) {
        // Oldest first, with the time of each entry.
        for (auto it = eintraege.rbegin(); it != eintraege.rend(); ++it)
            punkte.push_back({datum_text(it->geaendert_am), it->preis});
        setMinimumHeight(140);
    }

protected:
    // Needs at least two points: the minimum and maximum are dereferenced unchecked, and the
    // horizontal step divides by the count less one. The dialog adds the widget only from two
    // entries on.
    void paintEvent(QPaintEvent*) override {
        QPainter maler(this);
        maler.setRenderHint(QPainter::Antialiasing);
        const QFontMetrics masse(font());
        const auto [tiefst, hoechst] = std::minmax_element(
            punkte.begin(), punkte.end(), [](auto a, auto b) { return a.second < b.second; });
        const QString oben_text = euro(hoechst->second);
        const QString unten_text = euro(tiefst->second);
        const int rand =
            std::max(masse.horizontalAdvance(oben_text), masse.horizontalAdvance(unten_text)) + 12;
        const QRectF feld = QRectF(rect()).adjusted(rand, 12, -12, -12 - masse.height());
        const double unten = tiefst->second;
        // With equal prices the range is 0. The tiny lower bound avoids dividing by it; each point
        // then has height 0 and the line runs flat along the bottom.
        const double spanne = std::max(hoechst->second - unten, 1e-9);
        maler.setPen(QColor(LINE));
        maler.drawLine(feld.bottomLeft(), feld.bottomRight());
        maler.setPen(QColor(MUTED));
        maler.drawText(QRectF(0, feld.top() - 8, rand - 6, 16), Qt::AlignRight | Qt::AlignVCenter,
                       oben_text);
        maler.drawText(QRectF(0, feld.bottom() - 8, rand - 6, 16),
                       Qt::AlignRight | Qt::AlignVCenter, unten_text);
        const QRectF datumszeile(feld.left(), feld.bottom() + 2, feld.width(), masse.height());
        maler.drawText(datumszeile, Qt::AlignLeft | Qt::AlignVCenter, punkte.front().first);
        maler.drawText(datumszeile, Qt::AlignRight | Qt::AlignVCenter, punkte.back().first);
        // The entries stand evenly in their order: a day of corrections would otherwise
        // crowd into one vertical stroke beside months of quiet.
        QPainterPath linie;
        for (std::size_t i = 0; i < punkte.size(); ++i) {
            // Three entries get x = 0, 0.5 and 1 of the width. As an integer division this would
            // put every point but the last at 0.
            const double x = static_cast<double>(i) / static_cast<double>(punkte.size() - 1);
            // Widget y grows downwards, so the height is taken off the bottom edge. With prices 2,
            // 3 and 4 the range is 2, and 3 lies (3 - 2) / 2 = 0.5, halfway up.
            const QPointF p(feld.left() + x * feld.width(),
                            feld.bottom() - (punkte[i].second - unten) / spanne * feld.height());
            if (i == 0)
                linie.moveTo(p);
            else
                linie.lineTo(p);
        }
        maler.setPen(QPen(QColor(ACCENT), 2));
        maler.drawPath(linie);
    }

private:
    std::vector<std::pair<QString, double>> punkte; // date as shown, price
};

// The history as the dialog's table shows it, newest first; nothing in it is edited.
class Verlaufsmodell final : public QAbstractTableModel {
public:
    // The order is shared: KOPF lists the headings in it, and the dialog stretches column 4, which
    // is Beleg. Spaltenzahl must stay last, as its value is the column count, 5.
    enum Spalte { Datum, Preis, Einheit, Quelle, Beleg, Spaltenzahl };

    Verlaufsmodell(std::vector<Preiseintrag> eintraege, QHash<qint64, QString> belege,
                   QObject* eltern)
        : QAbstractTableModel(eltern)
        , eintraege(std::move(eintraege))
        , belege(std::move(belege)) {}

    int rowCount(const QModelIndex& eltern = {}) const override {
        return eltern.isValid() ? 0 : static_cast<int>(eintraege.size());
    }
    int columnCount(const QModelIndex& eltern = {}) const override {
        return eltern.isValid() ? 0 : Spaltenzahl;
    }

    // Roles of a linked document cell are answered first; what is not returned there falls through
    // to the column's plain text. An invalid index is turned away before the vector is read.
    QVariant data(const QModelIndex& index, int rolle) const override {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid))
            return {};
        const Preiseintrag& e = eintraege[static_cast<std::size_t>(index.row())];
        if (rolle == Qt::TextAlignmentRole && index.column() == Preis)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        // A price from a kept document reads as a link to it.
        if (index.column() == Beleg && belege.contains(e.id)) {
            if (rolle == Qt::ForegroundRole)
                return QColor(ACCENT);
            if (rolle == Qt::ToolTipRole)
                return QStringLiteral("Doppelklick öffnet den Beleg\n%1")
                    .arg(QDir::toNativeSeparators(belege.value(e.id)));
            if (rolle == Qt::FontRole) {
                QFont unterstrichen;
                unterstrichen.setUnderline(true);
                return unterstrichen;
            }
            // The entry's own document text takes precedence and comes from the switch below. Only
            // when it is empty does the kept file's name stand in, so that the link is visible.
            if (rolle == Qt::DisplayRole && e.beleg.isEmpty())
                return QFileInfo(belege.value(e.id)).fileName();
        }
        if (rolle != Qt::DisplayRole)
            return {};
        switch (index.column()) {
        case Datum:
            return datum_text(e.geaendert_am);
        case Preis:
            return euro(e.preis);
        case Einheit:
            return e.einheit;
        case Quelle:
            return e.quelle;
        case Beleg:
            return e.beleg;
        default:
            return {};
        }
    }

    QVariant headerData(int abschnitt, Qt::Orientation richtung, int rolle) const override {
        static const QStringList KOPF{QStringLiteral("Datum"), QStringLiteral("Preis"),
                                      QStringLiteral("Einheit"), QStringLiteral("Quelle"),
                                      QStringLiteral("Beleg")};
        if (richtung == Qt::Horizontal && rolle == Qt::DisplayRole)
            return KOPF.value(abschnitt);
        return QAbstractTableModel::headerData(abschnitt, richtung, rolle);
    }

private:
    std::vector<Preiseintrag> eintraege;
    QHash<qint64, QString> belege;
};

// An entry without a kept document gets no key at all, and both the model's contains and the
// dialog's empty path rely on that absence. Errors of the archive pass through to the caller.
QHash<qint64, QString> belege_der_preise(Verbindung& con,
                                         const std::vector<Preiseintrag>& eintraege) {
    QHash<qint64, QString> belege;
    const ArchivStore archiv(con);
    const QDir ordner(belegordner());
    for (const Preiseintrag& e : eintraege)
        if (const std::optional<Archivbeleg> b = archiv.zum_preiseintrag(e.id))
            belege.insert(e.id, ordner.filePath(b->datei));
    return belege;
}

} // namespace

// eintraege is copied into the delegated call, not moved: the lambda reads the same vector, and
// the order in which the arguments are evaluated is not fixed. Moved, it could be empty before the
// documents are looked up.
PreisverlaufDialog::PreisverlaufDialog(Verbindung& con, const QString& zutat,
                                       std::vector<Preiseintrag> eintraege, QWidget* parent)
    : PreisverlaufDialog(
          zutat, eintraege,
          [&] {
              try {
                  return belege_der_preise(con, eintraege);
              } catch (const std::exception& fehler) {
                  qWarning("Zelvo: Belege der Preise nicht gelesen: %s", fehler.what());
                  return QHash<qint64, QString>();
              }
          }(),
          parent) {}

PreisverlaufDialog::PreisverlaufDialog(const QString& zutat, std::vector<Preiseintrag> eintraege,
                                       QHash<qint64, QString> belege, QWidget* parent)
    : QDialog(parent)
    , belege(std::move(belege)) {
    oeffne_url = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    // Must run before the entries are moved into the model further down. Their order is kept,
    // since row n of the table is looked up as ids[n].
    for (const Preiseintrag& e : eintraege)
        ids.push_back(e.id);
    setWindowTitle(QStringLiteral("Preisverlauf – %1").arg(zutat));
    resize(620, 460);
    auto* layout = new QVBoxLayout(this);
    if (eintraege.size() >= 2)
        layout->addWidget(new Preislinie(eintraege, this));
    // Bought from several suppliers: the last price of each, one line each.
    const std::vector<Lieferantenpreis> letzte = letzte_je_lieferant(eintraege);
    if (!letzte.empty()) {
        QStringList zeilen;
        for (const Lieferantenpreis& l : letzte)
            zeilen << QStringLiteral("%1: zuletzt %2/%3 (%4)")
                          .arg(l.lieferant, euro(l.preis), l.einheit,
                               l.datum.toString(QStringLiteral("dd.MM.yyyy")));
        je_lieferant = new QLabel(zeilen.join(u'\n'), this);
        je_lieferant->setTextFormat(Qt::PlainText);
        je_lieferant->setObjectName(QStringLiteral("sub"));
        layout->addWidget(je_lieferant);
    }

    tabelle = new QTableView(this);
    // this->belege is meant: the parameter of that name has been moved into the member. The table
    // becomes the model's parent because a view does not take ownership of its model.
    tabelle->setModel(new Verlaufsmodell(std::move(eintraege), this->belege, tabelle));
    tabelle->verticalHeader()->setVisible(false);
    tabelle->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabelle->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabelle->setSelectionMode(QAbstractItemView::SingleSelection);
    tabelle->resizeColumnsToContents();
    tabelle->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
    layout->addWidget(tabelle, 1);

    auto* knoepfe = new QHBoxLayout;
    beleg_knopf = new QPushButton(QStringLiteral("Beleg öffnen"), this);
    beleg_knopf->setToolTip(QStringLiteral("Die Rechnung öffnen, aus der dieser Preis stammt"));
    beleg_knopf->setEnabled(false);
    knoepfe->addWidget(beleg_knopf);
    knoepfe->addStretch(1);
    layout->addLayout(knoepfe);
    connect(beleg_knopf, &QPushButton::clicked, this, &PreisverlaufDialog::oeffne_beleg);
    connect(tabelle, &QTableView::doubleClicked, this, &PreisverlaufDialog::oeffne_beleg);
    // setModel gives the view a new selection model, so this connection has to come after it. When
    // no row is current, the index is invalid, its row is -1 and the button is disabled.
    connect(tabelle->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& jetzt) {
                beleg_knopf->setEnabled(!beleg_der_zeile(jetzt.row()).isEmpty());
            });
}

// Empty for a row outside the list, including the -1 of an invalid index, and for a price without
// a kept document. Rows map to ids directly because no sorting model sits in between.
QString PreisverlaufDialog::beleg_der_zeile(int zeile) const {
    if (zeile < 0 || zeile >= static_cast<int>(ids.size()))
        return QString();
    return belege.value(ids[static_cast<std::size_t>(zeile)]);
}

void PreisverlaufDialog::oeffne_beleg() {
    const QString pfad = beleg_der_zeile(tabelle->currentIndex().row());
    if (pfad.isEmpty())
        return;
    // Checked first so that a missing file is reported as such; a false from oeffne_url is then
    // put down to no program being found.
    if (!QFileInfo::exists(pfad)) {
        zeige_meldung(this, QMessageBox::Warning, QStringLiteral("Preisverlauf"),
                      QStringLiteral("Die Datei %1 fehlt im Belegordner.")
                          .arg(QDir::toNativeSeparators(pfad)));
        return;
    }
    if (!oeffne_url(QUrl::fromLocalFile(pfad)))
        zeige_meldung(this, QMessageBox::Warning, QStringLiteral("Preisverlauf"),
                      QStringLiteral("Kein Programm gefunden, das %1 öffnet.")
                          .arg(QDir::toNativeSeparators(pfad)));
}

} // namespace zelvo
