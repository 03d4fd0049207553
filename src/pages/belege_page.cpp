#include "pages/belege_page.h"

#include <SQLiteCpp/Database.h>

namespace zelvo {

BelegePage::BelegePage(SQLite::Database& con, QWidget* parent)
    : QWidget(parent)
    , con(con) {
    reload();
}

void BelegePage::reload() {}

} // namespace zelvo
