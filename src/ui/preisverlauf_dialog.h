#pragma once

#include "zutaten_store.h"

#include <QDialog>
#include <QHash>
#include <QUrl>
#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QTableView;

namespace zelvo {
class Verbindung;
}

namespace zelvo {

// The prices an ingredient has had, newest first, with a line of the price over time once
// there are two or more. A price taken over from a kept document opens that document.
class PreisverlaufDialog final : public QDialog {
    Q_OBJECT

public:
    // `belege`: the kept file (an absolute path) of each entry that came from one, by the
    // entry's id.
    PreisverlaufDialog(const QString& zutat, std::vector<Preiseintrag> eintraege,
                       QHash<qint64, QString> belege = {}, QWidget* parent = nullptr);
    PreisverlaufDialog(const QString& zutat, std::vector<Preiseintrag> eintraege, QWidget* parent)
        : PreisverlaufDialog(zutat, std::move(eintraege), {}, parent) {}
    // The kept documents looked up in the archive; a failing lookup leaves the prices
    // without them.
    PreisverlaufDialog(Verbindung& con, const QString& zutat, std::vector<Preiseintrag> eintraege,
                       QWidget* parent = nullptr);

    QTableView* tabelle = nullptr;
    QPushButton* beleg_knopf = nullptr;
    // A line for each supplier's last price; none where no document gave one.
    QLabel* je_lieferant = nullptr;
    // Hands a document to the desktop's viewer (QDesktopServices::openUrl).
    std::function<bool(const QUrl&)> oeffne_url;

public slots:
    // Opens the document of the selected price, if it came from one.
    void oeffne_beleg();

private:
    QHash<qint64, QString> belege;
    std::vector<qint64> ids; // of the rows, newest first
    QString beleg_der_zeile(int zeile) const;
};

} // namespace zelvo
