#include "pages/belege_page.h"

#include "beleg_parser.h"
#include "ocr.h"
#include "pages/datenbankfehler.h"
#include "pages/preis_text.h"
#include "text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QVBoxLayout>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

namespace zelvo {

namespace {

// The words of a text that matching compares: lower-cased, split at runs of white
// space, at least three characters long; each word once.
QList<QString> woerter(const QString& text) {
    const QString klein = text.toLower();
    QList<QString> ergebnis;
    qsizetype anfang = 0;
    // Surrogates are never white space, so splitting by UTF-16 units keeps every
    // character outside the Basic Multilingual Plane whole.
    for (qsizetype i = 0; i <= klein.size(); ++i) {
        if (i < klein.size() && !ist_leerraum(klein[i].unicode()))
            continue;
        if (i > anfang) {
            QString wort = klein.mid(anfang, i - anfang);
            // A name has a handful of words; a linear look beats hashing them.
            if (zeichen_anzahl(wort) >= 3 && !ergebnis.contains(wort))
                ergebnis.append(std::move(wort));
        }
        anfang = i + 1;
    }
    return ergebnis;
}

} // namespace

Zutatenliste::Zutatenliste(QList<ZutatZeile> zutaten)
    : zutaten(std::move(zutaten)) {
    for (qsizetype i = 0; i < this->zutaten.size(); ++i)
        for (const QString& wort : woerter(this->zutaten[i].name))
            wort_index[wort].append(i);
}

std::optional<qsizetype> Zutatenliste::bester_index(const QString& name) const {
    // Only ingredients that share a word can score, and the index lists them for each
    // of the position's few words; the rest of a long list is never looked at.
    std::vector<int> punkte;
    std::optional<qsizetype> bester;
    int beste_punkte = 0;
    for (const QString& wort : woerter(name)) {
        const auto treffer = wort_index.constFind(wort);
        if (treffer == wort_index.constEnd())
            continue;
        if (punkte.empty())
            punkte.assign(static_cast<std::size_t>(zutaten.size()), 0);
        for (qsizetype i : *treffer) {
            // Scores only grow, so the leader after the last word is the leader of
            // the final scores; on a tie the earlier ingredient stays ahead.
            const int p = ++punkte[static_cast<std::size_t>(i)];
            if (p > beste_punkte || (p == beste_punkte && i < *bester)) {
                bester = i;
                beste_punkte = p;
            }
        }
    }
    return bester;
}

std::optional<qint64> _match_zutat(const QString& name, const Zutatenliste& zutaten) {
    const std::optional<qsizetype> i = zutaten.bester_index(name);
    if (!i)
        return std::nullopt;
    return zutaten.zeilen()[*i].id;
}

OcrWorker::OcrWorker(const QString& pfad, Erkenner erkenne, QObject* parent)
    : QThread(parent)
    , pfad(pfad)
    , erkenne(erkenne ? std::move(erkenne) : Erkenner(recognize_text)) {}

void OcrWorker::run() {
    QString text;
    try {
        text = erkenne(pfad);
    } catch (const std::exception& e) {
        emit fehler(QString::fromUtf8(e.what()));
        return;
    } catch (...) {
        emit fehler(QString());
        return;
    }
    emit fertig(text);
}

Erkennung Erkennung::system() {
    return {ocr_available, recognize_text, alle_erkennungen_abbrechen};
}

BelegePage::BelegePage(SQLite::Database& con, QWidget* parent)
    : BelegePage(con, Erkennung::system(), parent) {}

BelegePage::BelegePage(SQLite::Database& con, Erkennung erkennung, QWidget* parent)
    : QWidget(parent)
    , con(con)
    , erkennung(std::move(erkennung)) {
    waehle_datei = [this] {
        return QFileDialog::getOpenFileName(
            this, QStringLiteral("Beleg wählen"), QString(),
            QStringLiteral("Belege (*.pdf *.png *.jpg *.jpeg *.bmp *.tif *.tiff)"));
    };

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
    connect(datei_btn, &QPushButton::clicked, this, &BelegePage::choose_file);
    knoepfe->addWidget(datei_btn);
    auto* einfuegen_btn = new QPushButton(QStringLiteral("Text einfügen…"), this);
    connect(einfuegen_btn, &QPushButton::clicked, this, &BelegePage::paste_text);
    knoepfe->addWidget(einfuegen_btn);
    knoepfe->addStretch(1);
    layout->addLayout(knoepfe);

    status = new QLabel(this);
    status->setObjectName(QStringLiteral("sub"));
    if (!this->erkennung.verfuegbar())
        status->setText(
            QStringLiteral("Hinweis: Windows-OCR nicht verfügbar – nutze 'Text einfügen'."));
    layout->addWidget(status);

    table = new QTableWidget(0, 4, this);
    table->setHorizontalHeaderLabels({QStringLiteral("Übernehmen"),
                                      QStringLiteral("Erkannte Position"),
                                      QStringLiteral("€ / Einheit"), QStringLiteral("→ Zutat")});
    table->verticalHeader()->setVisible(false);
    QHeaderView* kopf = table->horizontalHeader();
    kopf->setSectionResizeMode(1, QHeaderView::Stretch);
    kopf->setSectionResizeMode(3, QHeaderView::Stretch);
    // In the header's bold face "Übernehmen" needs more than 90 px and was cut to
    // "bernehme"; the column takes what its header needs, 90 px at the least.
    kopf->ensurePolished();
    table->setColumnWidth(0, std::max(90, kopf->sectionSizeHint(0)));
    table->setColumnWidth(2, 110);
    layout->addWidget(table, 1);

    auto* fuss = new QHBoxLayout;
    fuss->addStretch(1);
    apply_btn = new QPushButton(QStringLiteral("Preise übernehmen"), this);
    apply_btn->setObjectName(QStringLiteral("primary"));
    connect(apply_btn, &QPushButton::clicked, this, &BelegePage::apply_prices);
    apply_btn->setEnabled(false);
    fuss->addWidget(apply_btn);
    layout->addLayout(fuss);
}

BelegePage::~BelegePage() {
    // A worker may still be reading when the window closes. Its thread must end before
    // the worker object goes with the page, and its result must reach nobody. Waiting
    // for a ten-page PDF would keep the process alive long after the window has gone,
    // so running recognitions are asked to stop; asking again while waiting catches a
    // worker that had not yet begun to read when it was first asked.
    const QList<OcrWorker*> workers = findChildren<OcrWorker*>(Qt::FindDirectChildrenOnly);
    for (OcrWorker* w : workers)
        disconnect(w, nullptr, this, nullptr);
    bool laeuft = std::any_of(workers.begin(), workers.end(),
                              [](const OcrWorker* w) { return w->isRunning(); });
    while (laeuft) {
        if (erkennung.abbrechen)
            erkennung.abbrechen();
        laeuft = false;
        for (OcrWorker* w : workers)
            laeuft = !w->wait(QDeadlineTimer(50)) || laeuft;
    }
}

void BelegePage::reload() {}

void BelegePage::choose_file() {
    const QString pfad = waehle_datei();
    if (pfad.isEmpty())
        return;
    if (!erkennung.verfuegbar()) {
        QMessageBox::information(this, QStringLiteral("OCR"),
                                 QStringLiteral("Windows-OCR ist nicht verfügbar. Nutze 'Text "
                                                "einfügen'."));
        return;
    }
    status->setText(QStringLiteral("Beleg wird gelesen…"));
    apply_btn->setEnabled(false);

    // A worker of the page's own, released only once its thread has finished: a newer
    // one may replace it as `worker` while it still reads.
    auto* neu = new OcrWorker(pfad, erkennung.lies, this);
    connect(neu, &OcrWorker::fertig, this, &BelegePage::_on_text, Qt::QueuedConnection);
    connect(neu, &OcrWorker::fehler, this, &BelegePage::_on_error, Qt::QueuedConnection);
    connect(neu, &QThread::finished, neu, &QObject::deleteLater);
    worker = neu;
    neu->start();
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
    QMessageBox::warning(this, QStringLiteral("OCR-Fehler"), meldung);
}

void BelegePage::_on_text(const QString& text) {
    const QList<Position> positionen = parse_positionen(text);

    QList<ZutatZeile> zeilen;
    const bool gelesen = mit_fehlermeldung(this, [&] {
        SQLite::Statement abfrage(con, "SELECT id, name FROM zutat ORDER BY name");
        while (abfrage.executeStep()) {
            const SQLite::Column name = abfrage.getColumn("name");
            zeilen.append(
                {abfrage.getColumn("id").getInt64(),
                 QString::fromUtf8(static_cast<const char*>(name.getBlob()), name.getBytes())});
        }
    });
    if (!gelesen)
        return;
    const Zutatenliste zutaten(std::move(zeilen));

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

    const auto n = static_cast<int>(positionen.size());
    table->setRowCount(n);
    for (int r = 0; r < n; ++r) {
        const Position& p = positionen[r];

        auto* huelle = new QWidget;
        auto* mitte = new QHBoxLayout(huelle);
        mitte->setContentsMargins(0, 0, 0, 0);
        mitte->setAlignment(Qt::AlignCenter);
        auto* haken = new QCheckBox;
        haken->setChecked(true);
        mitte->addWidget(haken);
        table->setCellWidget(r, 0, huelle);

        table->setItem(r, 1, new QTableWidgetItem(p.name));
        table->setItem(r, 2, new QTableWidgetItem(preis_text(p.einzelpreis())));

        auto* wahl = new QComboBox;
        // The cell gives the chooser its size. Left to its contents, it would measure
        // every ingredient name once for each row as the table shows it.
        wahl->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        wahl->setModel(modell);
        const std::optional<qsizetype> treffer = zutaten.bester_index(p.name);
        wahl->setCurrentIndex(treffer ? static_cast<int>(*treffer) + 1 : 0);
        table->setCellWidget(r, 3, wahl);
        wahl->setProperty("einheit",
                          p.einheit && !p.einheit->isEmpty() ? *p.einheit : QStringLiteral("kg"));
        wahl->setProperty("name", p.name);
    }

    // The choosers just replaced are released by deferred deletion; the old model is
    // queued after them, so none of them is ever left without its entries.
    if (zutaten_modell)
        zutaten_modell->deleteLater();
    zutaten_modell = modell;

    status->setText(n > 0
                        ? QStringLiteral("%1 Position(en) erkannt – prüfen und übernehmen.").arg(n)
                        : QStringLiteral("Keine Positionen erkannt. Text prüfen oder manuell "
                                         "einfügen."));
    apply_btn->setEnabled(n > 0);
}

void BelegePage::apply_prices() {
    struct Vorhaben {
        qint64 id;
        QString name;
        QString einheit;
        double preis;
    };
    // Everything is read before the first statement: a failure box runs the event
    // loop, and a recognition arriving meanwhile may rebuild the table.
    QList<Vorhaben> vorhaben;
    for (int r = 0; r < table->rowCount(); ++r) {
        const QWidget* huelle = table->cellWidget(r, 0);
        const auto* haken = huelle ? huelle->findChild<QCheckBox*>() : nullptr;
        const auto* wahl = qobject_cast<QComboBox*>(table->cellWidget(r, 3));
        if (!haken || !wahl || !haken->isChecked())
            continue;
        const QTableWidgetItem* zelle = table->item(r, 2);
        const std::optional<double> preis = lies_preis(zelle ? zelle->text() : QString());
        if (!preis)
            continue;
        vorhaben.append({wahl->currentData().toLongLong(), wahl->property("name").toString(),
                         wahl->property("einheit").toString(), *preis});
    }

    int aktualisiert = 0;
    int angelegt = 0;
    int uebersprungen = 0;
    // One write transaction: taken at once, so another instance cannot make it fail
    // half-way, and a failing statement leaves nothing of the pass behind.
    const bool geschrieben = mit_fehlermeldung(this, [&] {
        SQLite::Transaction transaktion(con, SQLite::TransactionBehavior::IMMEDIATE);
        SQLite::Statement einfuegen(
            con, "INSERT INTO zutat(name, einheit, preis_pro_einheit) VALUES (?,?,?)");
        SQLite::Statement aendern(
            con, "UPDATE zutat SET preis_pro_einheit=?, aktualisiert_am=datetime('now') "
                 "WHERE id=?");
        for (const Vorhaben& v : vorhaben) {
            if (v.id == NEU) {
                einfuegen.bind(1, v.name.toStdString());
                einfuegen.bind(2, v.einheit.toStdString());
                einfuegen.bind(3, v.preis);
                einfuegen.exec();
                einfuegen.reset();
                ++angelegt;
            } else {
                aendern.bind(1, v.preis);
                aendern.bind(2, static_cast<int64_t>(v.id));
                aendern.exec();
                aendern.reset();
                // An ingredient deleted since the rows were built takes no price.
                if (con.getChanges() > 0)
                    ++aktualisiert;
                else
                    ++uebersprungen;
            }
        }
        transaktion.commit();
    });
    if (!geschrieben)
        return;

    table->setRowCount(0);
    apply_btn->setEnabled(false);
    QString meldung = QStringLiteral("%1 Preis(e) aktualisiert, %2 Zutat(en) neu angelegt.")
                          .arg(aktualisiert)
                          .arg(angelegt);
    if (uebersprungen > 0)
        meldung += QStringLiteral(" %1 Zeile(n) übersprungen: Zutat nicht mehr vorhanden.")
                       .arg(uebersprungen);
    status->setText(meldung);
}

} // namespace zelvo
