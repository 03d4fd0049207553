// Renders the main window on each of its pages, as a user sees it after a first start,
// into <output dir>/kalkulation.png, zutaten.png and belege.png.
//
//   zelvo_screenshots <output dir> [<width>x<height>]
//
// The sample kitchen lives in a temporary database of its own, so the user's file is
// never opened. The look is set up the way the application's start-up sets it.

#include "db.h"
#include "main.h"
#include "main_window.h"
#include "pages/belege_page.h"
#include "theme.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <cstdio>
#include <exception>

namespace {

int fehler(const QString& text) {
    std::fprintf(stderr, "zelvo_screenshots: %s\n", qPrintable(text));
    return 1;
}

int mache_bilder(const QString& ziel, QSize groesse) {
    if (!QDir().mkpath(ziel))
        return fehler(QStringLiteral("cannot create %1").arg(ziel));
    QTemporaryDir daten;
    if (!daten.isValid())
        return fehler(QStringLiteral("no temporary directory: %1").arg(daten.errorString()));
    zelvo::Verbindung con = zelvo::connect(daten.filePath(QStringLiteral("zelvo.sqlite3")));
    zelvo::ensure_schema(con);
    zelvo::seed_if_empty(con);

    const QIcon icon(zelvo::ressourcenpfad(QStringLiteral("assets/zelvo.ico")));
    QApplication::setWindowIcon(icon);
    qApp->setStyleSheet(zelvo::STYLE());
    QApplication::setFont(QFont(QStringLiteral("Segoe UI"), 10));

    zelvo::MainWindow fenster(con);
    fenster.setWindowIcon(icon);
    fenster.resize(groesse);
    fenster.showNormal();
    // A pointer over a button would show its hover colours in the picture.
    if (const QScreen* bildschirm = fenster.screen())
        QCursor::setPos(bildschirm->geometry().bottomRight());

    const char* const namen[] = {"kalkulation", "zutaten", "belege"};
    for (int i = 0; i < 3; ++i) {
        fenster.zeige_seite(i);
        // The receipts page with an invoice read, which is what it is for.
        if (auto* belege = qobject_cast<zelvo::BelegePage*>(fenster.seiten->widget(i)))
            belege->text_gelesen(QStringLiteral("Rinderhack 3 kg 27,90\n"
                                                "Cheddar gereift 2 kg 23,80\n"
                                                "Eisbergsalat 1 kg 4,20\n"
                                                "Bio-Zitronen 1 kg 3,49"));
        // Let the page lay itself out and paint before it is grabbed.
        for (int runde = 0; runde < 5; ++runde)
            QApplication::processEvents();
        const QString datei = QDir(ziel).filePath(QString::fromLatin1(namen[i]) + ".png");
        const QPixmap bild = fenster.grab();
        if (!bild.save(datei))
            return fehler(QStringLiteral("cannot write %1").arg(datei));
        std::printf("%s %dx%d\n", qPrintable(datei), bild.width(), bild.height());
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QStringList argumente = QApplication::arguments();
    if (argumente.size() < 2 || argumente.size() > 3)
        return fehler(QStringLiteral("usage: zelvo_screenshots <output dir> [<width>x<height>]"));
    QSize groesse(1040, 680);
    if (argumente.size() == 3) {
        const auto treffer =
            QRegularExpression(QStringLiteral("^(\\d{3,4})x(\\d{3,4})$")).match(argumente[2]);
        if (!treffer.hasMatch())
            return fehler(QStringLiteral("size '%1' is not <width>x<height>").arg(argumente[2]));
        groesse = QSize(treffer.captured(1).toInt(), treffer.captured(2).toInt());
    }
    try {
        return mache_bilder(argumente[1], groesse);
    } catch (const std::exception& e) {
        return fehler(QString::fromUtf8(e.what()));
    }
}
