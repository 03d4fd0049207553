#pragma once

#include <QAbstractItemView>
#include <QWidget>

namespace zelvo {

// What the main window asks of a page each time it shows it: re-read what it shows from
// the store, or keep its state where that is the page's way.
class Seite {
public:
    virtual ~Seite() = default;
    virtual void auffrischen() = 0;
    // Ctrl+N: adds what the page lists (a dish, an ingredient); nothing where it lists none.
    virtual void neu() {}
};

// Whether a cell of the view has its editor open. The views of the application put no
// widgets of their own on their viewports, so an editor is any child shown there; one
// closed is hidden at once and deleted later.
inline bool hat_offenen_editor(const QAbstractItemView& ansicht) {
    const auto kinder = ansicht.viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (const QWidget* kind : kinder)
        if (kind->isVisibleTo(ansicht.viewport()))
            return true;
    return false;
}

} // namespace zelvo
