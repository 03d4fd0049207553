#pragma once

#include <QStyledItemDelegate>

namespace zelvo {

// Allergen and additive cells: the editor shows the cell's letters and numbers and opens
// the KennzeichenDialog over it at once. Its OK commits the ticked set, once; Cancel or
// Escape commits nothing, and neither does an unchanged set. The editor ends with the
// dialog, not when the focus moves into it.
// The model's Qt::EditRole of the cell is the Kennzeichen; `namensspalte` is the column
// whose text names the row in the dialog's title.
class Kennzeichendelegat final : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit Kennzeichendelegat(int namensspalte, QObject* parent = nullptr);

    QWidget* createEditor(QWidget* eltern, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* modell,
                      const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;

private:
    int namensspalte;
};

} // namespace zelvo
