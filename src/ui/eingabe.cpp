#include "eingabe.h"

#include "text.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QCompleter>
#include <QCoreApplication>
#include <QEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QTimer>
#include <QToolTip>
#include <QWidget>
#include <algorithm>
#include <charconv>
#include <optional>
#include <string>

namespace zelvo {

namespace {

class RadFilter final : public QObject {
public:
    explicit RadFilter(bool mit_fokus)
        : mit_fokus(mit_fokus) {}

protected:
    bool eventFilter(QObject* ziel, QEvent* ereignis) override {
        if (ereignis->type() == QEvent::Wheel && !mit_fokus) {
            // Handed to the table's viewport, which scrolls, whether or not Qt would have
            // passed it on by itself (it does for the mouse's wheel, not for a sent one).
            for (QWidget* w = static_cast<QWidget*>(ziel)->parentWidget(); w; w = w->parentWidget())
                if (auto* flaeche = qobject_cast<QAbstractScrollArea*>(w)) {
                    QCoreApplication::sendEvent(flaeche->viewport(), ereignis);
                    break;
                }
            ereignis->accept();
            return true;
        }
        if (ereignis->type() == QEvent::Wheel && !static_cast<QWidget*>(ziel)->hasFocus()) {
            // Ignored and not handled here: Qt hands the wheel on to the parent, the
            // table's viewport, which scrolls.
            ereignis->ignore();
            return true;
        }
        return QObject::eventFilter(ziel, ereignis);
    }

private:
    bool mit_fokus;
};

// The popup list of a chooser. A list lays out all its entries on every style change, and
// each chooser gets one as the table takes it in; a hidden list leaves that to the moment
// its chooser opens it.
class Auswahlliste final : public QListView {
public:
    Auswahlliste() { setUniformItemSizes(true); }

protected:
    bool event(QEvent* ereignis) override {
        if (ereignis->type() == QEvent::StyleChange && !isVisible())
            return QAbstractScrollArea::event(ereignis);
        return QListView::event(ereignis);
    }
};

} // namespace

Zahlenfeld::Zahlenfeld(QWidget* parent)
    : QDoubleSpinBox(parent) {
    setRange(0, HOECHSTER_WERT);
}

QStringView Zahlenfeld::ohne_zusatz(const QString& text) const {
    QStringView t = text;
    if (!prefix().isEmpty() && t.startsWith(prefix()))
        t = t.sliced(prefix().size());
    if (!suffix().isEmpty() && t.endsWith(suffix()))
        t.chop(suffix().size());
    return t;
}

void Zahlenfeld::setze_einheit(const QString& neu) {
    einheit = neu;
}

Feldwert Zahlenfeld::lies(const QString& text) const {
    return lies_feld(ohne_zusatz(text),
                     {.nachkommastellen = decimals(),
                      .einheit = einheit.isEmpty() ? suffix().trimmed() : einheit});
}

void Zahlenfeld::zeige_hinweis(const QString& hinweis) const {
    QToolTip::showText(mapToGlobal(QPoint(0, height())), hinweis,
                       const_cast<Zahlenfeld*>(this));
}

QValidator::State Zahlenfeld::validate(QString& text, int&) const {
    const Feldwert gelesen = lies(text);
    if (!gelesen.wert) {
        if (gelesen.unvollstaendig)
            return QValidator::Intermediate;
        // A refused key must not pass unnoticed: the note says what the box takes.
        zeige_hinweis(gelesen.fehler);
        return QValidator::Invalid;
    }
    if (*gelesen.wert > maximum()) {
        zeige_hinweis(
            QStringLiteral("Höchstens %1%2").arg(zahltext(maximum(), 0, 0), suffix()));
        return QValidator::Invalid;
    }
    if (*gelesen.wert < minimum())
        return QValidator::Intermediate;
    return QValidator::Acceptable;
}

double Zahlenfeld::valueFromText(const QString& text) const {
    return lies(text).wert.value_or(value());
}

QString Zahlenfeld::textFromValue(double wert) const {
    return zahltext(wert, decimals(), decimals());
}

void Zahlenfeld::fixup(QString& text) const {
    const Feldwert gelesen = lies(text);
    if (gelesen.wert)
        return;
    // Left unfinished ("1.23." or "0,5 k"): the value stays, and the note says why.
    if (!getrimmt_ansicht(ohne_zusatz(text)).isEmpty())
        zeige_hinweis(gelesen.fehler + QStringLiteral(" – der Wert bleibt ") +
                      textFromValue(value()) + suffix());
    text = textFromValue(value());
}

Zutatenwahl::Zutatenwahl(QWidget* parent)
    : QComboBox(parent) {
    setView(new Auswahlliste);
    view()->installEventFilter(this);
    // The cell gives the chooser its size; measuring every entry would cost as much.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    rad_scrollt_die_tabelle(this);
}

void Zutatenwahl::showPopup() {
    view()->setFont(font());
    view()->doItemsLayout();
    QComboBox::showPopup();
}

void Zutatenwahl::changeEvent(QEvent* ereignis) {
    if (ereignis->type() == QEvent::FontChange) {
        QWidget::changeEvent(ereignis);
        updateGeometry();
        return;
    }
    QComboBox::changeEvent(ereignis);
}

bool Zutatenwahl::event(QEvent* ereignis) {
    if (ereignis->type() == QEvent::ToolTip && !sucht()) {
        // Asked for as the mouse rests, so that no row pays for it while the table builds.
        const QString ganz = currentText();
        if (ganz.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(static_cast<QHelpEvent*>(ereignis)->globalPos(), ganz, this);
        return true;
    }
    return QComboBox::event(ereignis);
}

void Zutatenwahl::paintEvent(QPaintEvent* ereignis) {
    if (sucht()) {
        QComboBox::paintEvent(ereignis);
        return;
    }
    // As QComboBox paints itself, but with the name cut to the field with "…" instead of
    // at its edge, in the middle of a letter.
    QStylePainter maler(this);
    maler.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    maler.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect feld =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    option.currentText =
        option.fontMetrics.elidedText(option.currentText, Qt::ElideRight, feld.width() - 2);
    maler.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void Zutatenwahl::keyPressEvent(QKeyEvent* ereignis) {
    if (sucht()) {
        if (ereignis->key() == Qt::Key_Escape) {
            suche_beenden();
            return;
        }
        QComboBox::keyPressEvent(ereignis);
        return;
    }
    if (ist_suchtaste(*ereignis)) {
        suche_beginnen();
        // The field takes the key as its first letter, and the completer its list.
        QComboBox::keyPressEvent(ereignis);
        return;
    }
    QComboBox::keyPressEvent(ereignis);
}

bool Zutatenwahl::ist_suchtaste(const QKeyEvent& taste) {
    const QString text = taste.text();
    const bool befehl =
        taste.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return !befehl && !text.isEmpty() && text.front().isPrint() && !text.front().isSpace();
}

bool Zutatenwahl::eventFilter(QObject* objekt, QEvent* ereignis) {
    if (objekt == view() && ereignis->type() == QEvent::KeyPress && !sucht()) {
        const auto* taste = static_cast<QKeyEvent*>(ereignis);
        if (ist_suchtaste(*taste)) {
            hidePopup();
            suche_beginnen();
            QKeyEvent weiter(QEvent::KeyPress, taste->key(), taste->modifiers(), taste->text());
            QCoreApplication::sendEvent(lineEdit(), &weiter);
            return true;
        }
    }
    return QComboBox::eventFilter(objekt, ereignis);
}

void Zutatenwahl::suche_beginnen() {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    lineEdit()->clear();

    auto* vervollstaendiger = new QCompleter(model(), lineEdit());
    vervollstaendiger->setCompletionColumn(modelColumn());
    vervollstaendiger->setCaseSensitivity(Qt::CaseInsensitive);
    vervollstaendiger->setFilterMode(Qt::MatchContains);
    vervollstaendiger->setCompletionMode(QCompleter::PopupCompletion);
    vervollstaendiger->setMaxVisibleItems(12);
    // Thousands of entries: the list must not measure each of them.
    auto* liste = new QListView;
    liste->setObjectName(QStringLiteral("vorschlaege"));
    liste->setUniformItemSizes(true);
    vervollstaendiger->setPopup(liste);
    // QComboBox makes the entry chosen in the completer its current one.
    setCompleter(vervollstaendiger);
    connect(vervollstaendiger, qOverload<const QModelIndex&>(&QCompleter::activated), this,
            [this] { QTimer::singleShot(0, this, [this] { suche_beenden(); }); });
    // Return takes the one entry the search still offers, as choosing it would.
    connect(lineEdit(), &QLineEdit::returnPressed, this, [this, vervollstaendiger] {
        vervollstaendiger->setCompletionPrefix(lineEdit()->text());
        if (vervollstaendiger->completionCount() != 1)
            return;
        vervollstaendiger->setCurrentRow(0);
        const auto* treffer =
            qobject_cast<const QAbstractProxyModel*>(vervollstaendiger->completionModel());
        const QModelIndex zeile =
            treffer ? treffer->mapToSource(vervollstaendiger->currentIndex()) : QModelIndex();
        if (!zeile.isValid())
            return;
        setCurrentIndex(zeile.row());
        emit activated(zeile.row());
    });
    // Return, Tab or a click elsewhere. The field must not go while it delivers the signal.
    connect(lineEdit(), &QLineEdit::editingFinished, this,
            [this] { QTimer::singleShot(0, this, [this] { suche_beenden(); }); });
}

void Zutatenwahl::suche_beenden() {
    if (!sucht())
        return;
    if (QCompleter* vervollstaendiger = completer())
        vervollstaendiger->popup()->hide();
    // The typed text goes with the field; the chooser shows its current entry again, and
    // keeps the focus the field had, or a table would lose the editor it is.
    const bool fokus = lineEdit()->hasFocus();
    setEditable(false);
    if (fokus)
        setFocus(Qt::OtherFocusReason);
    update();
}

void rad_nur_mit_fokus(QWidget* widget) {
    static RadFilter filter(true);
    widget->setFocusPolicy(Qt::StrongFocus);
    widget->installEventFilter(&filter);
}

void rad_scrollt_die_tabelle(QWidget* editor) {
    static RadFilter filter(false);
    editor->setFocusPolicy(Qt::StrongFocus);
    editor->installEventFilter(&filter);
}

} // namespace zelvo
