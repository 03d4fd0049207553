#include "namensordnung.h"

#include <QCollator>
#include <QLocale>

namespace zelvo {

namespace {

const QCollator& ordnung() {
    // A collator is not to be shared between threads; each keeps its own.
    thread_local const QCollator deutsch = [] {
        QCollator c(QLocale(QLocale::German, QLocale::Germany));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setNumericMode(true);
        return c;
    }();
    return deutsch;
}

} // namespace

int vergleiche_namen(const QString& a, const QString& b) {
    return ordnung().compare(a, b);
}

QCollatorSortKey namensschluessel(const QString& name) {
    return ordnung().sortKey(name);
}

} // namespace zelvo
