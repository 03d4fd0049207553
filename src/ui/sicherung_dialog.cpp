#include "sicherung_dialog.h"

#include "pages/datenbankfehler.h"
#include "sicherung.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <vector>

namespace zelvo {

namespace {

QString datum_text(const Sicherung& sicherung) {
    const QString tag = sicherung.datum.toString(QStringLiteral("dd.MM.yyyy"));
    if (!sicherung.uhrzeit)
        return tag;
    return QStringLiteral("%1, %2 Uhr – Stand vor einer Wiederherstellung")
        .arg(tag, sicherung.uhrzeit->toString(QStringLiteral("HH:mm:ss")));
}

} // namespace

SicherungDialog::SicherungDialog(SQLite::Database& con, QWidget* parent)
    : QDialog(parent)
    , con(con) {
    setWindowTitle(QStringLiteral("Sicherung wiederherstellen"));
    resize(460, 420);
    auto* layout = new QVBoxLayout(this);
    auto* erklaerung = new QLabel(
        QStringLiteral("Zelvo sichert die Datenbank einmal am Tag beim Start und behält die "
                       "letzten %1 Sicherungen. Vor dem Wiederherstellen wird der jetzige Stand "
                       "ebenfalls gesichert.")
            .arg(SICHERUNGEN_BEHALTEN),
        this);
    erklaerung->setWordWrap(true);
    erklaerung->setTextFormat(Qt::PlainText);
    layout->addWidget(erklaerung);

    liste = new QListWidget(this);
    layout->addWidget(liste, 1);

    auto* knoepfe = new QHBoxLayout();
    knoepfe->addStretch(1);
    wiederherstellen_btn = new QPushButton(QStringLiteral("Wiederherstellen"), this);
    wiederherstellen_btn->setObjectName(QStringLiteral("primary"));
    wiederherstellen_btn->setToolTip(
        QStringLiteral("Die Daten auf den Stand der gewählten Sicherung zurücksetzen"));
    auto* schliessen = new QPushButton(QStringLiteral("Schließen"), this);
    schliessen->setToolTip(QStringLiteral("Ohne Änderung schließen"));
    knoepfe->addWidget(wiederherstellen_btn);
    knoepfe->addWidget(schliessen);
    layout->addLayout(knoepfe);

    std::vector<Sicherung> vorhanden;
    mit_fehlermeldung(this, [&] {
        ordner = sicherungsordner(con);
        vorhanden = sicherungen(ordner);
    });
    for (const Sicherung& sicherung : vorhanden) {
        auto* eintrag = new QListWidgetItem(datum_text(sicherung), liste);
        eintrag->setData(Qt::UserRole, sicherung.pfad);
        eintrag->setToolTip(QDir::toNativeSeparators(sicherung.pfad));
    }
    if (vorhanden.empty()) {
        auto* leer = new QListWidgetItem(QStringLiteral("Noch keine Sicherung vorhanden."), liste);
        leer->setFlags(Qt::NoItemFlags);
    } else {
        liste->setCurrentRow(0);
    }
    wiederherstellen_btn->setEnabled(!vorhanden.empty());

    connect(wiederherstellen_btn, &QPushButton::clicked, this, &SicherungDialog::wiederherstellen);
    connect(liste, &QListWidget::itemActivated, this, &SicherungDialog::wiederherstellen);
    connect(schliessen, &QPushButton::clicked, this, &QDialog::reject);
}

void SicherungDialog::wiederherstellen() {
    const QListWidgetItem* eintrag = liste->currentItem();
    if (!eintrag || eintrag->data(Qt::UserRole).toString().isEmpty())
        return;
    const QString pfad = eintrag->data(Qt::UserRole).toString();
    const auto antwort = zeige_meldung(
        this, QMessageBox::Question, QStringLiteral("Sicherung wiederherstellen"),
        QStringLiteral("Die Datenbank auf den Stand dieser Sicherung zurücksetzen?\n\n%1\n\n"
                       "Der jetzige Stand wird vorher als eigene Sicherung aufbewahrt.")
            .arg(eintrag->text()),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (antwort != QMessageBox::Yes)
        return;
    if (mit_fehlermeldung(this, [&] { stelle_wieder_her(con, pfad, ordner); }))
        accept();
}

} // namespace zelvo
