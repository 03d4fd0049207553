#pragma once

#include <QWidget>

namespace SQLite {
class Database;
}

namespace zelvo {

class BelegePage final : public QWidget {
    Q_OBJECT

public:
    explicit BelegePage(SQLite::Database& con, QWidget* parent = nullptr);

    SQLite::Database& con;

public slots:
    void reload();
};

} // namespace zelvo
