/*
 * Builds a card from a title label over a value label and fills it through two independent
 * setters, one for the value and one for the traffic light, whose row is added beneath only once
 * it is asked for.
 */
#include "kpi_card.h"

#include "theme.h"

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
    // A dash stands here until the first set().
    v = new QLabel(QStringLiteral("–"), this);
    v->setObjectName(QStringLiteral("kpiValue"));
    layout->addWidget(t);
    layout->addWidget(v);
}

QString ampel_zeichen(Ampel ampel) {
    switch (ampel) {
    case Ampel::Gruen:
        return QStringLiteral("●");
    case Ampel::Gelb:
        return QStringLiteral("▲");
    case Ampel::Rot:
        return QStringLiteral("■");
    case Ampel::Grau:
        break;
    }
    // Grau leaves the switch by its break and ends here, so each path returns a shape.
    return QStringLiteral("○");
}

QString ampel_wort(Ampel ampel) {
    switch (ampel) {
    case Ampel::Gruen:
        return QStringLiteral("gut");
    case Ampel::Gelb:
        return QStringLiteral("knapp");
    case Ampel::Rot:
        return QStringLiteral("zu hoch");
    case Ampel::Grau:
        break;
    }
    return QStringLiteral("ohne Preis");
}

void KpiCard::setze_ampel(Ampel stand) {
    // Created on the first call and reused afterwards, so repeated calls change one label instead
    // of stacking new ones; a card without a light keeps no empty row.
    if (!ampel) {
        ampel = new QLabel(this);
        ampel->setObjectName(QStringLiteral("kpiAmpel"));
        layout()->addWidget(ampel);
    }
    ampel->setText(ampel_zeichen(stand) + QLatin1Char(' ') + ampel_wort(stand));
    ampel->setStyleSheet(QStringLiteral("color:%1;").arg(AMPEL[stand]));
}

void KpiCard::set(const QString& text, const QString& farbe) {
    v->setText(text);
    if (!farbe.isEmpty())
        v->setStyleSheet(QStringLiteral("color:%1;").arg(farbe));
}

} // namespace zelvo
