#pragma once

#include "zahlen.h"

#include <QComboBox>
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

// An ingredient chooser for table rows. A QComboBox lays out the whole list of its popup
// again on every change of its font, and the application's style sheet gives each chooser
// its font as it is shown: with thousands of ingredients in every row's list that was most
// of the time a table took to appear. Here the popup takes the chooser's font when it
// opens instead, which is the only time its list is seen.
class Zutatenwahl final : public QComboBox {
    Q_OBJECT

public:
    explicit Zutatenwahl(QWidget* parent = nullptr);

    void showPopup() override;

protected:
    void changeEvent(QEvent* ereignis) override;
};

// The mouse wheel reaches the widget only while it has keyboard focus; otherwise it
// scrolls what the widget lies in. Clicking or tabbing gives focus, the wheel does not.
void rad_nur_mit_fokus(QWidget* widget);

} // namespace zelvo
