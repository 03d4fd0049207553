/*
 * Declares a widget that keeps its database by reference, so the connection must outlive it.
 */
#pragma once

#include <QWidget>

namespace SQLite {
class Database;
}

namespace zelvo {

class KalkulationPage final : public QWidget {
    Q_OBJECT

public:
    explicit KalkulationPage(SQLite::Database& con, QWidget* parent = nullptr);

    SQLite::Database& con;

public slots:
    void reload_lists();
};

} // namespace zelvo
