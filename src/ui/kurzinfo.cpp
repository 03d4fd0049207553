#include "kurzinfo.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QTextDocument>
#include <QToolTip>

namespace zelvo {

namespace {

class KurzinfoAlsText final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* ziel, QEvent* ereignis) override {
        if (ereignis->type() != QEvent::ToolTip || !ziel->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(ziel);
        const auto* hilfe = static_cast<QHelpEvent*>(ereignis);
        QString text;
        // An item view asks its model for the cell under the pointer, on its viewport.
        auto* ansicht = qobject_cast<QAbstractItemView*>(widget->parentWidget());
        if (ansicht && ansicht->viewport() == widget) {
            const QModelIndex zelle = ansicht->indexAt(hilfe->pos());
            if (!zelle.isValid())
                return false;
            text = zelle.data(Qt::ToolTipRole).toString();
        } else {
            text = widget->toolTip();
        }
        if (text.isEmpty()) {
            QToolTip::hideText();
            ereignis->ignore();
            return true;
        }
        // Markup of its own, in which the text stands escaped, as it is spelled.
        QToolTip::showText(hilfe->globalPos(), Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal),
                           widget);
        return true;
    }
};

} // namespace

void kurzinfos_als_reiner_text(QApplication& app) {
    app.installEventFilter(new KurzinfoAlsText(&app));
}

} // namespace zelvo
