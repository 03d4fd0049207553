#pragma once

#include "zahlen.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QString>

class QWidget;

namespace zelvo {

// A number box that reads what is typed or pasted as lies_feld does, whatever the locale:
// a comma and a point alike as the decimal point, points grouping thousands before a
// comma ("1.234,56"), the box's unit after the number ("4,80 €", "0,5 kg"). It shows
// numbers in German form, without grouping. A keystroke or a paste that cannot become a
// number, or would go beyond the maximum or the decimals it shows, is refused with a
// note beside the box that says why, never silently and never in a box of its own.
class Zahlenfeld final : public QDoubleSpinBox {
    Q_OBJECT

public:
    explicit Zahlenfeld(QWidget* parent = nullptr);

    // The unit that may follow a typed number; the suffix's, where none is set.
    void setze_einheit(const QString& einheit);

    QValidator::State validate(QString& text, int& pos) const override;
    double valueFromText(const QString& text) const override;
    QString textFromValue(double wert) const override;
    void fixup(QString& text) const override;

private:
    Feldwert lies(const QString& text) const;
    QStringView ohne_zusatz(const QString& text) const;
    void zeige_hinweis(const QString& hinweis) const;

    QString einheit;
};

// An ingredient chooser for table rows. A QComboBox lays out the whole list of its popup
// again on every change of its font, and the application's style sheet gives each chooser
// its font as it is shown: with thousands of ingredients in every row's list that was most
// of the time a table took to appear. Here the popup takes the chooser's font when it
// opens instead, which is the only time its list is seen.
//
// Typing a letter starts a search: the chooser takes a text field for as long as one types,
// and offers every entry that holds the typed text anywhere, whatever its case. Choosing
// one, Return, Escape or leaving ends it; Return takes the only entry still offered. A name too
// long for the cell ends in "…", and its tooltip gives it whole.
class Zutatenwahl final : public QComboBox {
    Q_OBJECT

public:
    explicit Zutatenwahl(QWidget* parent = nullptr);

    void showPopup() override;
    // Whether a search is going on.
    bool sucht() const { return isEditable(); }

protected:
    bool event(QEvent* ereignis) override;
    // A letter typed into the open list starts the search with it, as it does on the
    // closed chooser.
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;
    void changeEvent(QEvent* ereignis) override;
    void paintEvent(QPaintEvent* ereignis) override;
    void keyPressEvent(QKeyEvent* ereignis) override;

private:
    static bool ist_suchtaste(const QKeyEvent& taste);
    void suche_beginnen();
    void suche_beenden();
};

// The mouse wheel reaches the widget only while it has keyboard focus; otherwise it
// scrolls what the widget lies in. Clicking or tabbing gives focus, the wheel does not.
void rad_nur_mit_fokus(QWidget* widget);

// For an editor in a table: the wheel never reaches it, focused or not, and scrolls the
// table. A value changes by what is typed or chosen, never by scrolling past it.
void rad_scrollt_die_tabelle(QWidget* editor);

} // namespace zelvo
