#pragma once

#include <QFrame>
#include <QString>

class QLabel;

namespace zelvo {

// One key figure: a muted title over a large value.
class KpiCard final : public QFrame {
    Q_OBJECT

public:
    explicit KpiCard(const QString& titel, QWidget* parent = nullptr);

    // An empty colour leaves the colour given before in place.
    void set(const QString& text, const QString& farbe = QString());

    QLabel* t;
    QLabel* v;
};

} // namespace zelvo
