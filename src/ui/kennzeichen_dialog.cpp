/*
 * Shows a set of allergens and additives as two columns of check boxes and turns the ticks back
 * into a set. Both directions use bit masks: the constructor reads the bits of the starting set,
 * kennzeichen() builds new ones from the boxes. The two lists of boxes link them, since a box's
 * place in its list leads back to its table entry.
 */
#include "kennzeichen_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <iterator>

namespace zelvo {

KennzeichenDialog::KennzeichenDialog(const QString& zutat, const Kennzeichen& anfang,
                                     QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(zutat.isEmpty() ? QStringLiteral("Allergene und Zusatzstoffe")
                                   : QStringLiteral("Allergene und Zusatzstoffe: %1").arg(zutat));
    auto* layout = new QVBoxLayout(this);
    auto* gruppen = new QHBoxLayout();
    layout->addLayout(gruppen);

    // The letter or number first, as a menu prints it, and the name a guest reads beside it.
    auto* allergen_gruppe = new QGroupBox(QStringLiteral("Allergene"), this);
    auto* allergen_spalte = new QVBoxLayout(allergen_gruppe);
    for (std::size_t i = 0; i < std::size(ALLERGENE); ++i) {
        auto* box = new QCheckBox(QStringLiteral("%1 – %2").arg(QChar(ALLERGENE[i].buchstabe),
                                                                ALLERGENE[i].name.toString()),
                                  allergen_gruppe);
        // An allergen's bit is its place in ALLERGENE: the third entry, i = 2, is tested with the
        // mask 4. Reordering the table would change what a stored set means.
        box->setChecked(anfang.allergene & (1u << i));
        allergen_spalte->addWidget(box);
        allergene << box;
    }
    // Takes up the spare height, so that the shorter column's boxes stay together at the top.
    allergen_spalte->addStretch(1);
    gruppen->addWidget(allergen_gruppe);

    auto* zusatz_gruppe = new QGroupBox(QStringLiteral("Zusatzstoffe"), this);
    auto* zusatz_spalte = new QVBoxLayout(zusatz_gruppe);
    for (const Zusatzstoff& z : ZUSATZSTOFFE) {
        auto* box = new QCheckBox(
            QStringLiteral("%1 – %2").arg(QString::number(z.nummer), z.name.toString()),
            zusatz_gruppe);
        // An additive's bit comes from its number, not its place: number 3 is bit 2, mask 4.
        // Numbers therefore have to start at 1.
        box->setChecked(anfang.zusatzstoffe & (1u << (z.nummer - 1)));
        zusatz_spalte->addWidget(box);
        zusatzstoffe << box;
    }
    zusatz_spalte->addStretch(1);
    gruppen->addWidget(zusatz_gruppe);

    auto* knoepfe = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    knoepfe->button(QDialogButtonBox::Ok)
        ->setToolTip(QStringLiteral("Die gewählten Allergene und Zusatzstoffe speichern"));
    knoepfe->button(QDialogButtonBox::Cancel)->setToolTip(QStringLiteral("Nichts ändern"));
    layout->addWidget(knoepfe);
    connect(knoepfe, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(knoepfe, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Starts from a fresh set and reads the boxes as they are now, however the dialog ended; the
// caller has to check that it was accepted.
Kennzeichen KennzeichenDialog::kennzeichen() const {
    Kennzeichen k;
    for (int i = 0; i < allergene.size(); ++i)
        if (allergene[i]->isChecked())
            k.allergene |= static_cast<quint16>(1u << i);
    // The box's index finds the table entry, whose number gives the bit. The cast keeps 16 bits,
    // so a number above 16 would be lost.
    for (int i = 0; i < zusatzstoffe.size(); ++i)
        if (zusatzstoffe[i]->isChecked())
            k.zusatzstoffe |= static_cast<quint16>(1u << (ZUSATZSTOFFE[i].nummer - 1));
    return k;
}

} // namespace zelvo
