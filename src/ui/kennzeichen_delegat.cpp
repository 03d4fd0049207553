#include "kennzeichen_delegat.h"

#include "kennzeichen_dialog.h"
#include "kennzeichnung.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>

namespace zelvo {

namespace {

// The cell while its dialog is open: the set as it stands, and the one it started with.
class Kennzeichenfeld final : public QLabel {
public:
    using QLabel::QLabel;

    void setze(const Kennzeichen& k) {
        wert = k;
        setText(kennzeichen_text(k));
    }

    Kennzeichen wert;
    Kennzeichen anfang;
    QString zutat;
    bool beendet = false;
};

} // namespace

Kennzeichendelegat::Kennzeichendelegat(int namensspalte, QObject* parent)
    : QStyledItemDelegate(parent)
    , namensspalte(namensspalte) {}

QWidget* Kennzeichendelegat::createEditor(QWidget* eltern, const QStyleOptionViewItem&,
                                          const QModelIndex& index) const {
    auto* feld = new Kennzeichenfeld(eltern);
    feld->setAutoFillBackground(true);
    feld->setFocusPolicy(Qt::StrongFocus);
    feld->setIndent(4);
    feld->zutat = index.siblingAtColumn(namensspalte).data().toString();
    // Opened once the view has given the field its data and its place. A child of the
    // field, so that it goes with the field should the view close it first.
    QTimer::singleShot(0, feld, [this, feld = QPointer<Kennzeichenfeld>(feld)] {
        if (!feld)
            return;
        auto* dialog = new KennzeichenDialog(feld->zutat, feld->wert, feld);
        connect(dialog, &QDialog::finished, feld, [this, feld, dialog](int ergebnis) {
            if (!feld || feld->beendet)
                return;
            feld->beendet = true;
            auto* ich = const_cast<Kennzeichendelegat*>(this);
            if (ergebnis == QDialog::Accepted) {
                feld->setze(dialog->kennzeichen());
                emit ich->commitData(feld);
                emit ich->closeEditor(feld, NoHint);
            } else {
                emit ich->closeEditor(feld, RevertModelCache);
            }
        });
        dialog->open();
    });
    return feld;
}

void Kennzeichendelegat::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* feld = static_cast<Kennzeichenfeld*>(editor);
    // Only as it opens: the dialog's set is what the field holds from then on.
    if (feld->findChild<KennzeichenDialog*>())
        return;
    const Kennzeichen k = index.data(Qt::EditRole).value<Kennzeichen>();
    feld->setze(k);
    feld->anfang = k;
}

void Kennzeichendelegat::setModelData(QWidget* editor, QAbstractItemModel* modell,
                                      const QModelIndex& index) const {
    auto* feld = static_cast<Kennzeichenfeld*>(editor);
    if (feld->wert == feld->anfang)
        return;
    modell->setData(index, QVariant::fromValue(feld->wert), Qt::EditRole);
    feld->anfang = feld->wert;
}

bool Kennzeichendelegat::eventFilter(QObject* objekt, QEvent* ereignis) {
    // The focus leaves the field for its dialog. The item delegate lets that pass only
    // while the focus is seen inside the field, and a window manager activating the
    // dialog may leave it nowhere for a moment: the editing would end there, and take the
    // dialog with it. The editing ends with the dialog instead.
    if (ereignis->type() == QEvent::FocusOut)
        return false;
    return QStyledItemDelegate::eventFilter(objekt, ereignis);
}

} // namespace zelvo
