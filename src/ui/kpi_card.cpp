#include "kpi_card.h"

#include <QLabel>
#include <QVBoxLayout>

namespace zelvo {

KpiCard::KpiCard(const QString& titel, QWidget* parent)
    : QFrame(parent) {
    // QFrame, unlike a QWidget subclass, lets the style sheet paint the card's background.
    setObjectName(QStringLiteral("kpi"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 14, 18, 14);
    t = new QLabel(titel, this);
    t->setObjectName(QStringLiteral("kpiTitle"));
    v = new QLabel(QStringLiteral("–"), this);
    v->setObjectName(QStringLiteral("kpiValue"));
    layout->addWidget(t);
    layout->addWidget(v);
}

void KpiCard::set(const QString& text, const QString& farbe) {
    v->setText(text);
    if (!farbe.isEmpty())
        v->setStyleSheet(QStringLiteral("color:%1;").arg(farbe));
}

} // namespace zelvo
