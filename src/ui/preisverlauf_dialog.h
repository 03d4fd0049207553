#pragma once

#include "zutaten_store.h"

#include <QDialog>
#include <vector>

class QTableView;

namespace zelvo {

// The prices an ingredient has had, newest first, with a line of the price over time once
// there are two or more.
class PreisverlaufDialog final : public QDialog {
    Q_OBJECT

public:
    PreisverlaufDialog(const QString& zutat, std::vector<Preiseintrag> eintraege,
                       QWidget* parent = nullptr);

    QTableView* tabelle = nullptr;
};

} // namespace zelvo
