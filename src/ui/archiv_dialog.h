#pragma once

#include "archiv_store.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QUrl>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableView;

namespace zelvo {
class Verbindung;
}

namespace zelvo {

// The kept documents as the archive's list shows them; nothing in it is edited.
class ArchivModell final : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Spalte { Datum, Lieferant, Nummer, Positionen, Summe, Zutaten, Art, SPALTEN };
    // The document's record id.
    static constexpr int IdRolle = Qt::UserRole;
    // The value a column sorts by: the date as a date, counts and sums as numbers.
    static constexpr int SortierRolle = Qt::UserRole + 1;

    // `ordner` is the folder of documents the records' paths are below.
    ArchivModell(QString ordner, QObject* eltern = nullptr);

    void setze(std::vector<Archiveintrag> eintraege);
    const Archiveintrag& eintrag(int zeile) const {
        return eintraege[static_cast<std::size_t>(zeile)];
    }
    // The kept file of a row, as an absolute path.
    QString pfad(int zeile) const;

    int rowCount(const QModelIndex& eltern = {}) const override;
    int columnCount(const QModelIndex& eltern = {}) const override;
    QVariant data(const QModelIndex& index, int rolle = Qt::DisplayRole) const override;
    QVariant headerData(int abschnitt, Qt::Orientation richtung,
                        int rolle = Qt::DisplayRole) const override;

private:
    QString ordner;
    std::vector<Archiveintrag> eintraege;
};

// "Belegarchiv": every document a take-over kept, filtered by supplier and period; the
// original opens in the desktop's viewer, and "Belege exportieren…" writes the period
// shown as a ZIP for the tax adviser.
class ArchivDialog final : public QDialog {
    Q_OBJECT

public:
    // With `beleg_id`, that document is selected (and the filter left open to show it).
    explicit ArchivDialog(Verbindung& con, qint64 beleg_id = 0, QWidget* parent = nullptr);

    QComboBox* lieferant_wahl = nullptr;
    QCheckBox* zeitraum = nullptr;
    QDateEdit* von = nullptr;
    QDateEdit* bis = nullptr;
    QTableView* tabelle = nullptr;
    QLabel* leer = nullptr;
    QPushButton* oeffnen_knopf = nullptr;
    QPushButton* export_knopf = nullptr;
    ArchivModell* modell = nullptr;

    // Hands a document to the desktop's viewer (QDesktopServices::openUrl); false when
    // none took it.
    std::function<bool(const QUrl&)> oeffne_url;
    // Asks where the ZIP goes; an empty text means nowhere.
    std::function<QString(const QString& vorschlag)> waehle_exportziel;

    // What the filter above the list says.
    Archivfilter filter() const;

public slots:
    void neu_laden();
    void oeffne_original();
    void exportieren();

private:
    Verbindung& con;
    QString ordner;
    void waehle(qint64 beleg_id);
};

} // namespace zelvo
