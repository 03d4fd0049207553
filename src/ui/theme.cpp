#include "theme.h"

#include <QStringList>

namespace zelvo {

QString AmpelPalette::operator[](Ampel ampel) const {
    switch (ampel) {
    case Ampel::Gruen:
        return QString::fromLatin1(gruen);
    case Ampel::Gelb:
        return QString::fromLatin1(gelb);
    case Ampel::Rot:
        return QString::fromLatin1(rot);
    case Ampel::Grau:
        break;
    }
    return QString::fromLatin1(grau);
}

namespace {

QString baue_style() {
    struct Regel {
        const char* selektor;
        const char* deklarationen;
    };
    // Order matters: among rules of equal weight the later one wins.
    static const Regel regeln[] = {
        {"*", "font-family: 'Segoe UI', system-ui; color: {TEXT}; font-size: 14px;"},
        {"QMainWindow, QStackedWidget", "background: {BG};"},
        // Qt's own file dialog names its list of places "sidebar" too. ".QWidget" matches
        // plain widgets only, so that list is no longer painted dark under dark text.
        {".QWidget#sidebar", "background: {SIDEBAR};"},
        {"#brand", "color: #F4F3EF; font-size: 22px; font-weight: 700; margin-top: 6px;"},
        {"#brandsub",
         "color: #9FB8AC; font-size: 11px; letter-spacing: 1px; text-transform: uppercase;"},
        {"#foot", "color: #6E706A; font-size: 11px;"},
        {"QPushButton#nav", "color: #C9C8C2; background: transparent; border: none; "
                            "text-align: left; padding: 10px 12px; border-radius: 8px; "
                            "font-size: 15px;"},
        {"QPushButton#nav:hover", "background: #2B2D29; color: #F4F3EF;"},
        {"QPushButton#nav:checked", "background: {ACCENT}; color: #FFFFFF; font-weight: 600;"},
        {"#h1", "font-size: 26px; font-weight: 600;"},
        {"#h1edit", "font-size: 24px; font-weight: 600; border: none; background: transparent; "
                    "padding: 2px 0;"},
        {"#h2", "font-size: 13px; font-weight: 700; color: {MUTED}; text-transform: uppercase; "
                "letter-spacing: 1px;"},
        {"#sub", "color: {MUTED}; font-size: 14px;"},
        {"#listcol", "background: #F2F1EC; border-right: 1px solid {LINE};"},
        {"QListWidget, #listcol QListView", "border: none; background: transparent;"},
        {"QListWidget::item, #listcol QListView::item", "padding: 9px 10px; border-radius: 6px;"},
        {"QListWidget::item:selected, #listcol QListView::item:selected",
         "background: {ACCENT}; color: white;"},
        // Every table, whether of items or a view of a model.
        {"QTableView", "border: 1px solid {LINE}; border-radius: 8px; background: white; "
                       "gridline-color: {LINE}; selection-background-color: {ACCENT}; "
                       "selection-color: white;"},
        {"QHeaderView::section", "background: #F2F1EC; border: none; border-bottom: 1px solid "
                                 "{LINE}; padding: 8px; font-weight: 600;"},
        {"QPushButton", "background: white; border: 1px solid {LINE}; border-radius: 8px; "
                        "padding: 8px 14px;"},
        {"QPushButton:hover", "border-color: {ACCENT};"},
        {"QPushButton#primary", "background: {ACCENT}; color: white; border: none; "
                                "font-weight: 600;"},
        {"QPushButton#primary:hover", "background: #285C44;"},
        // A button that cannot be pressed must not look as if it could.
        {"QPushButton:disabled", "color: {MUTED}; background: #F2F1EC; border-color: {LINE};"},
        {"QPushButton#primary:disabled", "background: #A7BCB1; color: #F4F3EF;"},
        {"QPushButton#rowdel", "background: transparent; border: none; color: {AMPEL rot}; "
                               "font-size: 15px; font-weight: 700;"},
        {"QPushButton#rowdel:hover", "background: #F3E3DF; border-radius: 6px;"},
        // The ingredient chooser's list drops below it: a list laid over the chooser is
        // first made as wide as its widest entry, which measures every ingredient.
        {"zelvo--Zutatenwahl", "combobox-popup: 0;"},
        {"QLineEdit, QDoubleSpinBox, QComboBox, QPlainTextEdit",
         "background: white; border: 1px solid {LINE}; "
         "border-radius: 8px; padding: 6px 10px;"},
        // Where the keys go, in the accent colour.
        {"QLineEdit:focus, QDoubleSpinBox:focus, QComboBox:focus", "border-color: {ACCENT};"},
        // Once the box has a border of the sheet's, the platform's step buttons and arrow
        // no longer fit it and were drawn as a bracket across its rounded edge; these are
        // drawn inside the border instead, the arrows as small triangles of border.
        {"QComboBox::drop-down", "subcontrol-origin: padding; subcontrol-position: center right; "
                                 "width: 22px; border: none; background: transparent;"},
        {"QComboBox::down-arrow, QDoubleSpinBox::down-arrow",
         "image: url(:/bilder/pfeil_ab.png); width: 10px; height: 6px;"},
        {"QDoubleSpinBox::up-arrow",
         "image: url(:/bilder/pfeil_auf.png); width: 10px; height: 6px;"},
        {"QDoubleSpinBox::up-button, QDoubleSpinBox::down-button",
         "subcontrol-origin: border; width: 20px; border: none; background: transparent;"},
        {"QDoubleSpinBox::up-button", "subcontrol-position: top right; margin: 3px 3px 0 0;"},
        {"QDoubleSpinBox::down-button", "subcontrol-position: bottom right; margin: 0 3px 3px 0;"},
        {"QDoubleSpinBox::up-button:hover, QDoubleSpinBox::down-button:hover",
         "background: #F2F1EC; border-radius: 4px;"},
        // A chooser's list and what its search offers, selected in the accent colour as
        // the tables are, instead of the platform's blue.
        {"QComboBox QAbstractItemView, QListView#vorschlaege",
         "background: white; border: 1px solid {LINE}; selection-background-color: {ACCENT}; "
         "selection-color: white;"},
        {"QListView#vorschlaege::item, zelvo--Zutatenwahl QAbstractItemView::item",
         "padding: 5px 8px;"},
        {"QToolTip", "background: white; color: {TEXT}; border: 1px solid {LINE}; padding: 4px;"},
        // Dialogs and message boxes in the window's colours rather than the platform's grey.
        {"QDialog, QMessageBox", "background: {BG};"},
        {"QDialog QListWidget, QDialog QTreeView, QDialog QListView",
         "background: white; border: 1px solid {LINE}; border-radius: 8px;"},
        {"#kpi", "background: white; border: 1px solid {LINE}; border-radius: 12px;"},
        {"#kpiTitle", "color: {MUTED}; font-size: 12px; text-transform: uppercase; "
                      "letter-spacing: 1px;"},
        {"#kpiValue", "font-size: 24px; font-weight: 700;"},
    };

    QStringList teile;
    for (const Regel& r : regeln) {
        QString d = QString::fromUtf8(r.deklarationen);
        d.replace(QLatin1String("{TEXT}"), QLatin1String(TEXT))
            .replace(QLatin1String("{BG}"), QLatin1String(BG))
            .replace(QLatin1String("{SIDEBAR}"), QLatin1String(SIDEBAR))
            .replace(QLatin1String("{MUTED}"), QLatin1String(MUTED))
            .replace(QLatin1String("{LINE}"), QLatin1String(LINE))
            .replace(QLatin1String("{ACCENT}"), QLatin1String(ACCENT))
            .replace(QLatin1String("{AMPEL rot}"), QLatin1String(AMPEL.rot));
        teile << QString::fromUtf8(r.selektor) + QStringLiteral(" { ") + d + QStringLiteral(" }");
    }
    return teile.join(QLatin1Char('\n'));
}

} // namespace

const QString& STYLE() {
    static const QString sheet = baue_style();
    return sheet;
}

} // namespace zelvo
