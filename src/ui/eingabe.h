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
// that would go beyond its maximum, add a second decimal point or more decimals than it
// shows is refused with a visible note instead of silently.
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
    QStringView ohne_zusatz(const QString& text) const;
    void zeige_hinweis(const QString& hinweis) const;
};

// An ingredient chooser for table rows. A QComboBox lays out the whole list of its popup
// again on every change of its font, and the application's style sheet gives each chooser
// its font as it is shown: with thousands of ingredients in every row's list that was most
// of the time a table took to appear. Here the popup takes the chooser's font when it
// opens instead, which is the only time its list is seen.
//
// Typing a letter starts a search: the chooser takes a text field for as long as one types,
// and offers every entry that holds the typed text anywhere, whatever its case. Choosing
// one, Return, Escape or leaving ends it. A name too long for the cell ends in "…", and
// its tooltip gives it whole.
class Zutatenwahl final : public QComboBox {
    Q_OBJECT

public:
    explicit Zutatenwahl(QWidget* parent = nullptr);

    void showPopup() override;
    // Whether a search is going on.
    bool sucht() const { return isEditable(); }

protected:
    bool event(QEvent* ereignis) override;
    void changeEvent(QEvent* ereignis) override;
    void paintEvent(QPaintEvent* ereignis) override;
    void keyPressEvent(QKeyEvent* ereignis) override;

private:
    void suche_beginnen();
    void suche_beenden();
};

// The mouse wheel reaches the widget only while it has keyboard focus; otherwise it
// scrolls what the widget lies in. Clicking or tabbing gives focus, the wheel does not.
void rad_nur_mit_fokus(QWidget* widget);

} // namespace zelvo
