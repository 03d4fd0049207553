#include "pages/datenbankfehler.h"

#include <QMessageBox>
#include <QString>

namespace zelvo {

void zeige_datenbankfehler(QWidget* parent, const std::exception& fehler) {
    QMessageBox::critical(parent, QStringLiteral("Datenbankfehler"),
                          QString::fromUtf8(fehler.what()));
}

} // namespace zelvo
