#pragma once

#include "calc.h"

#include <QFrame>
#include <QString>

class QLabel;

namespace zelvo {

// A traffic light as a shape and a word beside its colour, for a cook who cannot tell
// the colours apart or reads a print in grey: "● gut", "▲ knapp", "■ zu hoch".
QString ampel_zeichen(Ampel ampel);
QString ampel_wort(Ampel ampel);

// One key figure: a muted title over a large value.
class KpiCard final : public QFrame {
    Q_OBJECT

public:
    explicit KpiCard(const QString& titel, QWidget* parent = nullptr);

    // An empty colour leaves the colour given before in place.
    void set(const QString& text, const QString& farbe = QString());
    // Under the value, the traffic light's shape and word in its colour.
    void setze_ampel(Ampel ampel);

    QLabel* t;
    QLabel* v;
    QLabel* ampel = nullptr;
};

} // namespace zelvo
