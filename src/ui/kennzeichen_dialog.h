#pragma once

#include "kennzeichnung.h"

#include <QDialog>
#include <QList>
#include <QString>

class QCheckBox;

namespace zelvo {

// The allergens and additives of one ingredient as boxes to tick: the 14 allergens with
// their letters and the 12 additives with their numbers, each beside its name. What the
// boxes say is taken only when the dialog is accepted.
class KennzeichenDialog final : public QDialog {
    Q_OBJECT

public:
    // `zutat` names the ingredient in the title; the boxes start as `anfang` says.
    KennzeichenDialog(const QString& zutat, const Kennzeichen& anfang, QWidget* parent = nullptr);

    // The set the boxes tick.
    Kennzeichen kennzeichen() const;

    // In the order of ALLERGENE and of ZUSATZSTOFFE.
    QList<QCheckBox*> allergene;
    QList<QCheckBox*> zusatzstoffe;
};

} // namespace zelvo
