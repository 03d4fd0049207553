#pragma once

#include "zahlen.h"

#include <QDoubleSpinBox>
#include <QString>

class QWidget;

namespace zelvo {

// A number box that takes a comma and a point alike as the decimal point, whatever the
// locale, and never as a group separator: typed keys, pasted text and what it shows all
// mean the same number. It shows numbers in its locale, without grouping. A keystroke
// that would go beyond its maximum is refused with a visible note instead of silently.
class Zahlenfeld final : public QDoubleSpinBox {
    Q_OBJECT

public:
    explicit Zahlenfeld(QWidget* parent = nullptr);

    QValidator::State validate(QString& text, int& pos) const override;
    double valueFromText(const QString& text) const override;
    QString textFromValue(double wert) const override;
    void fixup(QString& text) const override;

private:
    // The number the text stands for, without prefix and suffix; nothing when it is none.
    std::optional<double> zahl_aus(const QString& text, bool* unvollstaendig = nullptr) const;
};

// The mouse wheel reaches the widget only while it has keyboard focus; otherwise it
// scrolls what the widget lies in. Clicking or tabbing gives focus, the wheel does not.
void rad_nur_mit_fokus(QWidget* widget);

} // namespace zelvo
