/*
 * Binds the page to the caller's database and runs reload_lists once during construction.
 */
#include "pages/kalkulation_page.h"

#include <SQLiteCpp/Database.h>

namespace zelvo {

KalkulationPage::KalkulationPage(SQLite::Database& con, QWidget* parent)
    : QWidget(parent)
    , con(con) {
    reload_lists();
}

void KalkulationPage::reload_lists() {}

} // namespace zelvo
