/*
 * Keeps the caller's connection by reference and runs reload() once on construction.
 */
#include "pages/zutaten_page.h"

#include <SQLiteCpp/Database.h>

namespace zelvo {

ZutatenPage::ZutatenPage(SQLite::Database& con, QWidget* parent)
    : QWidget(parent)
    , con(con) {
    reload();
}

void ZutatenPage::reload() {}

} // namespace zelvo
