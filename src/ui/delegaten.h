#pragma once

#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>

namespace zelvo {

class Auswahlliste;

// Number cells: the editor is the Zahlenfeld (comma and point alike, German grouping, the
// unit after the number, the maximum with a visible note; the wheel scrolls the table).
// It commits once, when editing ends (Return, Tab, focus out); an editor whose value was
// not changed, at the places it shows, commits nothing, so that a value stored with more
// places than that stays as it is. Escape commits nothing.
// The model's Qt::EditRole of the cell is the double value.
class Zahlendelegat final : public QStyledItemDelegate {
    Q_OBJECT

public:
    Zahlendelegat(int stellen, double hoechstwert, QString suffix = {}, QObject* parent = nullptr);

    // The unit a number typed into the column may be followed by ("€", "kg"): the same for
    // every row, or, with a role, the one the cell gives in it (a recipe line's unit).
    // Without either, the suffix's.
    void setze_einheit(const QString& einheit);
    void setze_einheitenrolle(int rolle);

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
    QString einheit;
    int einheitenrolle = -1;
};

// Ingredient cells: the editor is the Zutatenwahl chooser over a list of choices (the shared
// ZutatenAuswahl, or the ingredients and base recipes of a recipe line), with its substring
// search. The model's Qt::EditRole of the cell is the chosen entry's key (qint64, the
// ingredient id for an ingredient); setModelData writes the chosen key, NEU for the
// "+ neu anlegen" entry that `mit_neu` puts first. Choosing an entry commits it; an
// unchanged choice writes nothing.
class Zutatendelegat final : public QStyledItemDelegate {
    Q_OBJECT

public:
    Zutatendelegat(Auswahlliste& auswahl, bool mit_neu = false, QObject* parent = nullptr);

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
    Auswahlliste& auswahl;
    bool mit_neu;
    QPixmap pfeil;
};

// Unit cells: the editor is a chooser of `einheiten`; the empty unit is shown with the text
// the cell gives in `leer_rolle` ("wie Zutat (kg)"). The model's Qt::EditRole of the cell is
// the unit (QString, empty for the unit of what the line uses). Choosing an entry commits
// it; an unchanged choice writes nothing.
class Einheitendelegat final : public QStyledItemDelegate {
    Q_OBJECT

public:
    Einheitendelegat(QStringList einheiten, int leer_rolle, QObject* parent = nullptr);

    QWidget* createEditor(QWidget* eltern, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* modell,
                      const QModelIndex& index) const override;

private:
    QStringList einheiten;
    int leer_rolle;
};

} // namespace zelvo
