#include "pages/zutaten_page.h"

#include "gerichte_store.h"
#include "pages/datenbankfehler.h"
#include "preisverlauf_dialog.h"
#include "tabellen_export.h"
#include "text.h"
#include "theme.h"
#include "zahlen.h"
#include "zutaten_store.h"

#include <QColor>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMetaObject>
#include <QPushButton>
#include <QSaveFile>
#include <QScopedValueRollback>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <QVBoxLayout>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace zelvo {

namespace {

constexpr int SPALTE_NAME = 0;
constexpr int SPALTE_PREIS = 2;
constexpr int SPALTEN = 4;

// The text field behind a column other than the price's.
Zutatenfeld feld_der_spalte(int spalte) {
    return spalte == SPALTE_NAME ? Zutatenfeld::Name
           : spalte == 1         ? Zutatenfeld::Einheit
                                 : Zutatenfeld::Lieferant;
}

} // namespace

ZutatenPage::ZutatenPage(SQLite::Database& con, QWidget* parent)
    : QWidget(parent)
    , con(con) {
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

    table = new QTableWidget(0, SPALTEN, this);
    table->setHorizontalHeaderLabels({QStringLiteral("Zutat"), QStringLiteral("Einheit"),
                                      QStringLiteral("Preis / Einheit (netto)"),
                                      QStringLiteral("Lieferant")});
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    table->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    table->setColumnWidth(1, 90);
    table->setColumnWidth(2, 190);
    layout->addWidget(table, 1);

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
    auto* csv = new QPushButton(QStringLiteral("Als CSV speichern…"), this);
    csv->setToolTip(QStringLiteral("Die Tabelle für eine Tabellenkalkulation speichern"));
    knoepfe->addWidget(csv);
    layout->addLayout(knoepfe);

    connect(table, &QTableWidget::cellChanged, this, &ZutatenPage::_on_edit);
    connect(suche, &QLineEdit::textChanged, this, &ZutatenPage::filtere);
    connect(neu, &QPushButton::clicked, this, &ZutatenPage::add_zutat);
    connect(entfernen, &QPushButton::clicked, this, &ZutatenPage::remove_zutat);
    connect(verlauf, &QPushButton::clicked, this, &ZutatenPage::zeige_preisverlauf);
    connect(csv, &QPushButton::clicked, this, [this] {
        const QString pfad =
            QFileDialog::getSaveFileName(this, QStringLiteral("Zutaten als CSV speichern"),
                                         QDir::home().filePath(QStringLiteral("Zutaten.csv")),
                                         QStringLiteral("CSV-Dateien (*.csv)"));
        if (!pfad.isEmpty())
            exportiere_csv(pfad);
    });

    _loading = false;
    reload();
}

void ZutatenPage::reload() {
    const QScopedValueRollback<bool> laden(_loading, true);
    // Rows are found again by their ingredient, not their place: after a reload another
    // ingredient may stand where the current one stood.
    const std::optional<qint64> aktuell = aktuelle_zutat();

    // Read everything first, so a failing read leaves the table as it was.
    std::vector<Zutat> zeilen;
    const bool gelesen = mit_fehlermeldung(this, [&] { zeilen = ZutatenStore(con).alle(); });
    if (!gelesen)
        return;

    table->setRowCount(static_cast<int>(zeilen.size()));
    for (int r = 0; r < static_cast<int>(zeilen.size()); ++r) {
        const Zutat& z = zeilen[static_cast<std::size_t>(r)];
        auto* name = new QTableWidgetItem(z.name);
        name->setData(Qt::UserRole, z.id);
        table->setItem(r, 0, name);
        table->setItem(r, 1, new QTableWidgetItem(z.einheit));
        auto* preis = new QTableWidgetItem(preis_text(z.preis_pro_einheit));
        preis->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        table->setItem(r, 2, preis);
        table->setItem(r, 3, new QTableWidgetItem(z.lieferant));
    }
    if (aktuell)
        waehle_zutat(*aktuell);
    else
        table->setCurrentCell(-1, -1);
    filtere();
}

void ZutatenPage::filtere() {
    // Case-insensitive, any part of the name; umlauts match as typed.
    const QString gesucht = getrimmt(suche->text());
    for (int r = 0; r < table->rowCount(); ++r) {
        const QTableWidgetItem* name = table->item(r, SPALTE_NAME);
        table->setRowHidden(r, !gesucht.isEmpty() && name &&
                                   !name->text().contains(gesucht, Qt::CaseInsensitive));
    }
}

void ZutatenPage::_on_edit(int row, int column) {
    if (_loading)
        return;
    if (column < 0 || column >= SPALTEN)
        return;
    const QTableWidgetItem* name = table->item(row, SPALTE_NAME);
    const QTableWidgetItem* zelle = table->item(row, column);
    if (!name || !zelle)
        return;
    const qint64 id = name->data(Qt::UserRole).toLongLong();
    const QString text = getrimmt(zelle->text());

    // Until the re-read after a failure replaces it, the cell shows what was typed, not what
    // is stored; should the re-read fail too, it stays so, and must not pass for saved.
    const auto nicht_gespeichert = [this, row, column] {
        const QScopedValueRollback<bool> markieren(_loading, true);
        if (QTableWidgetItem* ungespeichert = table->item(row, column)) {
            QColor warnung(QString::fromLatin1(AMPEL.rot));
            warnung.setAlpha(60);
            ungespeichert->setBackground(warnung);
            ungespeichert->setToolTip(QStringLiteral("Nicht gespeichert"));
        }
    };

    std::optional<double> preis;
    if (column == SPALTE_PREIS) {
        preis = lies_preis(text);
        // A negative or enormous price would break every dish that uses it.
        if (preis && !ist_gueltiger_preis(*preis))
            preis.reset();
        if (!preis) {
            nicht_gespeichert();
            _melde_nach_aenderung([this] {
                zeige_meldung(this, QMessageBox::Warning, QStringLiteral("Ungültig"),
                              QStringLiteral("Bitte eine Zahl eingeben."));
            });
            return;
        }
    }

    try {
        ZutatenStore zutaten(con);
        if (preis)
            zutaten.setze_preis(id, *preis);
        else
            zutaten.aendere(id, feld_der_spalte(column), text);
    } catch (const std::exception& fehler) {
        nicht_gespeichert();
        // Worded now: the failure itself does not outlive this handler.
        _melde_nach_aenderung([this, meldung = datenbankfehler_text(fehler)] {
            zeige_meldung(this, QMessageBox::Critical, QStringLiteral("Datenbankfehler"), meldung);
        });
    }
}

void ZutatenPage::_melde_nach_aenderung(std::function<void()> melden) {
    // The box runs an event loop of its own, and the reload replaces the very item whose
    // change is being reported while the item view and its editor are still inside that
    // report. Queued, both happen after the edit has been delivered completely.
    QMetaObject::invokeMethod(
        this,
        [this, melden = std::move(melden)] {
            melden();
            reload();
        },
        Qt::QueuedConnection);
}

void ZutatenPage::add_zutat() {
    std::optional<qint64> neu;
    mit_fehlermeldung(this, [&] {
        neu = ZutatenStore(con).anlegen(QStringLiteral("Neue Zutat"), STANDARDEINHEIT);
    });
    reload();
    // The new row is the one the next "Entfernen" or edit is about.
    if (neu)
        waehle_zutat(*neu);
}

void ZutatenPage::waehle_zutat(qint64 id) {
    for (int r = 0; r < table->rowCount(); ++r) {
        if (table->item(r, SPALTE_NAME)->data(Qt::UserRole).toLongLong() == id) {
            table->setCurrentCell(r, SPALTE_NAME);
            table->scrollToItem(table->item(r, SPALTE_NAME));
            return;
        }
    }
    table->setCurrentCell(-1, -1);
}

std::optional<qint64> ZutatenPage::aktuelle_zutat() const {
    const int row = table->currentRow();
    const QTableWidgetItem* name = row >= 0 ? table->item(row, SPALTE_NAME) : nullptr;
    if (!name)
        return std::nullopt;
    return name->data(Qt::UserRole).toLongLong();
}

bool ZutatenPage::exportiere_csv(const QString& pfad) {
    std::vector<Zutat> zutaten;
    if (!mit_fehlermeldung(this, [&] { zutaten = ZutatenStore(con).alle(); }))
        return false;
    QList<QStringList> zeilen{{QStringLiteral("Zutat"), QStringLiteral("Einheit"),
                               QStringLiteral("Preis / Einheit (netto)"),
                               QStringLiteral("Lieferant")}};
    for (const Zutat& z : zutaten)
        zeilen << QStringList{z.name, z.einheit, zahl_mit_komma(z.preis_pro_einheit), z.lieferant};
    QSaveFile datei(pfad);
    const QByteArray inhalt = als_csv(zeilen);
    if (!datei.open(QIODevice::WriteOnly) || datei.write(inhalt) != inhalt.size() ||
        !datei.commit()) {
        zeige_meldung(this, QMessageBox::Warning, QStringLiteral("Export"),
                      QStringLiteral("%1 konnte nicht geschrieben werden: %2")
                          .arg(QDir::toNativeSeparators(pfad), datei.errorString()));
        return false;
    }
    return true;
}

void ZutatenPage::zeige_preisverlauf() {
    const int row = table->currentRow();
    const QTableWidgetItem* name = row >= 0 ? table->item(row, SPALTE_NAME) : nullptr;
    if (!name)
        return;
    const qint64 id = name->data(Qt::UserRole).toLongLong();
    std::vector<Preiseintrag> eintraege;
    if (!mit_fehlermeldung(this, [&] { eintraege = ZutatenStore(con).preisverlauf(id); }))
        return;
    PreisverlaufDialog dialog(name->text(), std::move(eintraege), this);
    dialog.exec();
}

void ZutatenPage::remove_zutat() {
    const std::optional<qint64> aktuell = aktuelle_zutat();
    if (!aktuell)
        return;
    const qint64 id = *aktuell;
    const QString name = table->item(table->currentRow(), SPALTE_NAME)->text();
    std::vector<GerichtKopf> gerichte;
    if (!mit_fehlermeldung(this, [&] { gerichte = GerichteStore(con).mit_zutat(id); }))
        return;
    if (!gerichte.empty()) {
        QStringList namen;
        for (const GerichtKopf& g : gerichte)
            namen << g.name;
        QMessageBox frage(QMessageBox::Question, QStringLiteral("Zutat entfernen"),
                          QStringLiteral("%1 wird in %2 verwendet: %3. Trotzdem entfernen?")
                              .arg(name,
                                   gerichte.size() == 1
                                       ? QStringLiteral("1 Gericht")
                                       : QStringLiteral("%1 Gerichten").arg(gerichte.size()),
                                   namen.join(QStringLiteral(", "))),
                          QMessageBox::Yes | QMessageBox::No, this);
        frage.setTextFormat(Qt::PlainText);
        frage.setDefaultButton(QMessageBox::No);
        if (frage.exec() != QMessageBox::Yes)
            return;
    }
    // The recipe lines that use it, in every dish, go with it through the foreign key.
    mit_fehlermeldung(this, [&] { ZutatenStore(con).entfernen(id); });
    reload();
}

} // namespace zelvo
