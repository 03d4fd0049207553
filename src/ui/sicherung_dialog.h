#pragma once

#include <QDialog>
#include <QString>

class QListWidget;
class QPushButton;

namespace SQLite {
class Database;
}

namespace zelvo {

// The snapshots of the database, newest first, one of which can be restored into the
// running program after a question; the state before is kept as a snapshot of its own.
// Closes accepted once a snapshot has been restored, so the window can re-read its page.
class SicherungDialog final : public QDialog {
    Q_OBJECT

public:
    explicit SicherungDialog(SQLite::Database& con, QWidget* parent = nullptr);

    SQLite::Database& con;
    QListWidget* liste = nullptr;
    QPushButton* wiederherstellen_btn = nullptr;

public slots:
    // Restores the current row's snapshot once the user has said yes.
    void wiederherstellen();

private:
    QString ordner;
};

} // namespace zelvo
