#pragma once

#include <QPixmap>
#include <QString>
#include <QStyledItemDelegate>

namespace zelvo {

class ZutatenAuswahl;

// Number cells: the editor is the Zahlenfeld (comma and point alike, the maximum with a
// visible note, no wheel without focus). It commits once, when editing ends (Return, Tab,
// focus out); an editor whose value was not changed, at the places it shows, commits
// nothing, so that a value stored with more places than that stays as it is. Escape
// commits nothing.
// The model's Qt::EditRole of the cell is the double value.
class Zahlendelegat final : public QStyledItemDelegate {
    Q_OBJECT

public:
    Zahlendelegat(int stellen, double hoechstwert, QString suffix = {}, QObject* parent = nullptr);

    QWidget* createEditor(QWidget* eltern, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* modell,
                      const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;

private:
    // The one way an editor ends with its value: commits unless it has ended before.
    void beende(QWidget* editor, QAbstractItemDelegate::EndEditHint hinweis);

    int stellen;
    double hoechstwert;
    QString suffix;
};

// Ingredient cells: the editor is the Zutatenwahl chooser over the shared ZutatenAuswahl,
// with its substring search. The model's Qt::EditRole of the cell is the ingredient id
// (qint64); setModelData writes the chosen id, NEU for the "+ neu anlegen" entry that
// `mit_neu` puts first. Choosing an entry commits it; an unchanged choice writes nothing.
class Zutatendelegat final : public QStyledItemDelegate {
    Q_OBJECT

public:
    Zutatendelegat(ZutatenAuswahl& auswahl, bool mit_neu = false, QObject* parent = nullptr);

    // The cell with the chooser's arrow at its right, so that it reads as one to choose from
    // before it is opened.
    void paint(QPainter* maler, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* eltern, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* modell,
                      const QModelIndex& index) const override;

private:
    ZutatenAuswahl& auswahl;
    bool mit_neu;
    QPixmap pfeil;
};

} // namespace zelvo
