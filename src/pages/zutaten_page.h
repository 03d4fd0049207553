/*
 * A QWidget that borrows its database connection, which must outlive it, and can reload.
 */
#pragma once

#include <QWidget>

namespace SQLite {
class Database;
}

namespace zelvo {

class ZutatenPage final : public QWidget {
    Q_OBJECT

public:
    explicit ZutatenPage(SQLite::Database& con, QWidget* parent = nullptr);

    SQLite::Database& con;

public slots:
    void reload();
};

} // namespace zelvo
