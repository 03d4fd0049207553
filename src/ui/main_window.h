#pragma once

// How Zelvo fits together
//
//   zelvo_core  calc          the one costing calculation (kalkuliere -> Kalkulation)
//               db            the SQLite file under ~/Documents/Zelvo, schema, sample data
//               beleg_parser  invoice text -> positions (name, price, quantity, unit)
//               ocr           photo or PDF -> text lines, offline, on a worker thread
//   zelvo_ui    main          start-up, self-test, resource paths
//               theme         the palette and the one style sheet
//               MainWindow    sidebar and page stack; refreshes a page each time it is shown
//               pages/        KalkulationPage, ZutatenPage, BelegePage
//
// The pages share nothing but the database connection. Each reads what it shows with
// its own queries and commits every change at once; what one page changes reaches the
// others because navigation refreshes the page being shown.
//
// A price from an invoice to a dish: BelegePage starts an OcrWorker, which calls
// recognize_text (PDF pages rendered to PNG, words recognised and regrouped into rows);
// the text comes back to the GUI thread, parse_positionen picks out the positions,
// _match_zutat suggests an ingredient for each, and "Preise übernehmen" writes
// zutat.preis_pro_einheit. When the user returns to "Kalkulation", reload_lists
// re-reads the dish, whose cost of goods is summed in SQL over its recipe lines and
// passed through kalkuliere.

#include <QList>
#include <QMainWindow>

class QPushButton;
class QStackedWidget;

namespace SQLite {
class Database;
}

namespace zelvo {

class MainWindow final : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(SQLite::Database& con, QWidget* parent = nullptr);

    // Shows page idx and asks it to refresh itself from the database.
    void go(int idx);

    QStackedWidget* stack = nullptr;
    QList<QPushButton*> nav_buttons;
};

} // namespace zelvo
