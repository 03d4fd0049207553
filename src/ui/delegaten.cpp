#include "delegaten.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

#include "eingabe.h"
#include "modelle/zutaten_auswahl.h"
#include "uebernahme.h"

#include <QAbstractListModel>
#include <QComboBox>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

namespace zelvo {

namespace {

// Set on an editor once it has ended, with its value or without: the focus it loses as the
// view takes it back ends its editing once more, and must not commit a second time.
constexpr const char* BEENDET = "zelvo_beendet";
// The value the editor showed as it opened, at its places; committed unchanged, it writes
// nothing, so a value stored with more places than the editor shows is not cut to them.
constexpr const char* ANFANGSWERT = "zelvo_anfangswert";

// The shared list with a first entry for an ingredient still to be created.
class AuswahlMitNeu final : public QAbstractListModel {
public:
    AuswahlMitNeu(Auswahlliste& auswahl, QObject* eltern)
        : QAbstractListModel(eltern)
        , auswahl(auswahl) {
        connect(&auswahl, &QAbstractItemModel::modelAboutToBeReset, this,
                [this] { beginResetModel(); });
        connect(&auswahl, &QAbstractItemModel::modelReset, this, [this] { endResetModel(); });
    }

    int rowCount(const QModelIndex& eltern = {}) const override {
        return eltern.isValid() ? 0 : auswahl.rowCount() + 1;
    }

    QVariant data(const QModelIndex& index, int rolle) const override {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid))
            return {};
        if (index.row() > 0)
            return auswahl.data(auswahl.index(index.row() - 1), rolle);
        switch (rolle) {
        case Qt::DisplayRole:
        case Qt::EditRole:
        case Qt::ToolTipRole:
            return QStringLiteral("+ neu anlegen");
        case Qt::UserRole:
            return QVariant::fromValue<qint64>(NEU);
        default:
            return {};
        }
    }

private:
    Auswahlliste& auswahl;
};

} // namespace

Zahlendelegat::Zahlendelegat(int stellen, double hoechstwert, QString suffix, QObject* parent)
    : QStyledItemDelegate(parent)
    , stellen(stellen)
    , hoechstwert(hoechstwert)
    , suffix(std::move(suffix)) {}

void Zahlendelegat::setze_einheit(const QString& neu) {
    einheit = neu;
}

void Zahlendelegat::setze_einheitenrolle(int rolle) {
    einheitenrolle = rolle;
}

QWidget* Zahlendelegat::createEditor(QWidget* eltern, const QStyleOptionViewItem&,
                                     const QModelIndex& index) const {
    auto* feld = new Zahlenfeld(eltern);
    feld->setFrame(false);
    feld->setDecimals(stellen);
    feld->setMaximum(hoechstwert);
    feld->setSuffix(suffix);
    feld->setButtonSymbols(QAbstractSpinBox::NoButtons);
    feld->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    feld->setze_einheit(einheitenrolle >= 0 ? index.data(einheitenrolle).toString() : einheit);
    rad_scrollt_die_tabelle(feld);
    // Return and focus out both end in editingFinished; Tab and Escape are taken in
    // eventFilter before the field sees them.
    connect(feld, &QAbstractSpinBox::editingFinished, this,
            [this, feld] { const_cast<Zahlendelegat*>(this)->beende(feld, NoHint); });
    return feld;
}

void Zahlendelegat::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* feld = static_cast<Zahlenfeld*>(editor);
    feld->setValue(index.data(Qt::EditRole).toDouble());
    feld->setProperty(ANFANGSWERT, feld->value());
}

void Zahlendelegat::setModelData(QWidget* editor, QAbstractItemModel* modell,
                                 const QModelIndex& index) const {
    auto* feld = static_cast<Zahlenfeld*>(editor);
    // The field holds its value at its places, read as it is typed.
    if (feld->value() == feld->property(ANFANGSWERT).toDouble())
        return;
    modell->setData(index, feld->value(), Qt::EditRole);
    // Should the editor stay open (a persistent one), its next commit compares with this.
    feld->setProperty(ANFANGSWERT, feld->value());
}

void Zahlendelegat::beende(QWidget* editor, QAbstractItemDelegate::EndEditHint hinweis) {
    if (editor->property(BEENDET).toBool())
        return;
    editor->setProperty(BEENDET, true);
    emit commitData(editor);
    emit closeEditor(editor, hinweis);
}

bool Zahlendelegat::eventFilter(QObject* objekt, QEvent* ereignis) {
    auto* editor = qobject_cast<QWidget*>(objekt);
    if (!editor)
        return QStyledItemDelegate::eventFilter(objekt, ereignis);
    if (ereignis->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(ereignis)->key()) {
        case Qt::Key_Tab:
            beende(editor, EditNextItem);
            return true;
        case Qt::Key_Backtab:
            beende(editor, EditPreviousItem);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The field reads its text and reports editingFinished itself.
            return false;
        case Qt::Key_Escape:
            editor->setProperty(BEENDET, true);
            emit closeEditor(editor, RevertModelCache);
            return true;
        default:
            break;
        }
    }
    // The field's own focus out reports editingFinished.
    if (ereignis->type() == QEvent::FocusOut)
        return false;
    return QStyledItemDelegate::eventFilter(objekt, ereignis);
}

Zutatendelegat::Zutatendelegat(Auswahlliste& auswahl, bool mit_neu, QObject* parent)
    : QStyledItemDelegate(parent)
    , auswahl(auswahl)
    , mit_neu(mit_neu)
    , pfeil(QStringLiteral(":/bilder/pfeil_ab.png")) {}

void Zutatendelegat::paint(QPainter* maler, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const {
    // The arrow the style sheet gives every chooser, at the same inset from the right; the
    // name is cut short before it.
    constexpr int rand = 10;
    const QSize groesse = pfeil.deviceIndependentSize().toSize();
    QStyleOptionViewItem o = option;
    initStyleOption(&o, index);
    const QString text = o.text;
    o.text.clear();
    const QWidget* ansicht = option.widget;
    QStyle* stil = ansicht ? ansicht->style() : QApplication::style();
    stil->drawControl(QStyle::CE_ItemViewItem, &o, maler, ansicht);
    // The inset a plain text cell of the view keeps from its edge.
    const int abstand = stil->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, ansicht) + 1;
    const QRect feld = o.rect.adjusted(abstand, 0, -(groesse.width() + 2 * rand), 0);
    const bool gewaehlt = o.state & QStyle::State_Selected;
    stil->drawItemText(maler, feld, int(o.displayAlignment), o.palette,
                       o.state & QStyle::State_Enabled,
                       o.fontMetrics.elidedText(text, o.textElideMode, feld.width()),
                       gewaehlt ? QPalette::HighlightedText : QPalette::Text);
    const QPoint ort(option.rect.right() - rand - groesse.width(),
                     option.rect.center().y() - groesse.height() / 2);
    maler->drawPixmap(QRect(ort, groesse), pfeil);
}

QWidget* Zutatendelegat::createEditor(QWidget* eltern, const QStyleOptionViewItem& option,
                                      const QModelIndex&) const {
    auto* wahl = new Zutatenwahl(eltern);
    wahl->setFrame(false);
    // Sized before it is shown: a chooser fitted to its size hint would measure every entry.
    wahl->resize(option.rect.size());
    if (mit_neu)
        wahl->setModel(new AuswahlMitNeu(auswahl, wahl));
    else
        wahl->setModel(&auswahl);
    // A choice made, in the list or by the search, is the edit. Delivered after the chooser
    // has finished with the list or the completer that reported it.
    connect(wahl, &QComboBox::activated, this, [this, wahl = QPointer<Zutatenwahl>(wahl)] {
        QTimer::singleShot(0, wahl, [this, wahl] {
            if (!wahl)
                return;
            auto* ich = const_cast<Zutatendelegat*>(this);
            emit ich->commitData(wahl);
            emit ich->closeEditor(wahl, NoHint);
        });
    });
    return wahl;
}

void Zutatendelegat::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* wahl = static_cast<Zutatenwahl*>(editor);
    if (wahl->sucht())
        return;
    const qint64 id = index.data(Qt::EditRole).toLongLong();
    int zeile = -1;
    if (mit_neu && id == NEU)
        zeile = 0;
    else if (const std::optional<int> z = auswahl.zeile_von(id))
        zeile = *z + (mit_neu ? 1 : 0);
    wahl->setCurrentIndex(zeile);
}

void Zutatendelegat::setModelData(QWidget* editor, QAbstractItemModel* modell,
                                  const QModelIndex& index) const {
    auto* wahl = static_cast<Zutatenwahl*>(editor);
    if (wahl->currentIndex() < 0)
        return;
    const QVariant id = wahl->currentData(Qt::UserRole);
    if (id.toLongLong() == index.data(Qt::EditRole).toLongLong())
        return;
    modell->setData(index, id, Qt::EditRole);
}

Einheitendelegat::Einheitendelegat(QStringList einheiten, int leer_rolle, QObject* parent)
    : QStyledItemDelegate(parent)
    , einheiten(std::move(einheiten))
    , leer_rolle(leer_rolle) {}

QWidget* Einheitendelegat::createEditor(QWidget* eltern, const QStyleOptionViewItem&,
                                        const QModelIndex& index) const {
    auto* wahl = new QComboBox(eltern);
    wahl->setFrame(false);
    rad_scrollt_die_tabelle(wahl);
    for (const QString& einheit : einheiten)
        wahl->addItem(einheit.isEmpty() ? index.data(leer_rolle).toString() : einheit, einheit);
    // As with the ingredient chooser: a choice made is the edit, delivered once the chooser
    // has finished with the list that reported it.
    connect(wahl, &QComboBox::activated, this, [this, wahl = QPointer<QComboBox>(wahl)] {
        QTimer::singleShot(0, wahl, [this, wahl] {
            if (!wahl)
                return;
            auto* ich = const_cast<Einheitendelegat*>(this);
            emit ich->commitData(wahl);
            emit ich->closeEditor(wahl, NoHint);
        });
    });
    return wahl;
}

void Einheitendelegat::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* wahl = static_cast<QComboBox*>(editor);
    wahl->setCurrentIndex(wahl->findData(index.data(Qt::EditRole).toString()));
}

void Einheitendelegat::setModelData(QWidget* editor, QAbstractItemModel* modell,
                                    const QModelIndex& index) const {
    auto* wahl = static_cast<QComboBox*>(editor);
    if (wahl->currentIndex() < 0)
        return;
    const QString einheit = wahl->currentData().toString();
    if (einheit == index.data(Qt::EditRole).toString())
        return;
    modell->setData(index, einheit, Qt::EditRole);
}

} // namespace zelvo
