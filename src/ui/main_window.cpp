#include "main_window.h"

#include "aenderungen.h"
#include "allergenkarte.h"
#include "db.h"
#include "gerichte_store.h"
#include "modelle/zutaten_auswahl.h"
#include "pages/belege_page.h"
#include "pages/datenbankfehler.h"
#include "pages/kalkulation_page.h"
#include "pages/zutaten_page.h"
#include "ressourcen.h"
#include "seite.h"
#include "sicherung_dialog.h"
#include "verbindung.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMimeData>
#include <QPixmap>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QShortcut>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace zelvo {

MainWindow::MainWindow(Verbindung& con, std::optional<Serverzugang> server, QWidget* parent)
    : QMainWindow(parent)
    , con(con)
    , server(std::move(server)) {
    setWindowTitle(QStringLiteral("Zelvo – weiß, was dein Teller kostet"));
    resize(1040, 680);

    auto* zentral = new QWidget(this);
    auto* zentral_layout = new QHBoxLayout(zentral);
    zentral_layout->setContentsMargins(0, 0, 0, 0);
    zentral_layout->setSpacing(0);

    // A plain QWidget paints the background the style sheet gives it; a subclass would not.
    auto* sidebar = new QWidget(zentral);
    sidebar->setObjectName(QStringLiteral("sidebar"));
    sidebar->setFixedWidth(190);
    auto* sidebar_layout = new QVBoxLayout(sidebar);
    sidebar_layout->setContentsMargins(16, 22, 16, 16);
    sidebar_layout->setSpacing(4);

    auto* logo = new QLabel(sidebar);
    const QPixmap bild(ressourcenpfad(QStringLiteral("assets/zelvo.png")));
    if (!bild.isNull())
        logo->setPixmap(bild.scaled(58, 58, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    sidebar_layout->addWidget(logo);

    auto* brand = new QLabel(QStringLiteral("Zelvo"), sidebar);
    brand->setObjectName(QStringLiteral("brand"));
    sidebar_layout->addWidget(brand);
    auto* brandsub = new QLabel(QStringLiteral("Gastro-Kalkulation"), sidebar);
    brandsub->setObjectName(QStringLiteral("brandsub"));
    sidebar_layout->addWidget(brandsub);
    sidebar_layout->addSpacing(22);

    auswahl = new ZutatenAuswahl(con, this);
    seiten = new QStackedWidget(zentral);
    kalkulation = new KalkulationPage(con, auswahl);
    seiten->addWidget(kalkulation);
    zutaten = new ZutatenPage(con, auswahl);
    seiten->addWidget(zutaten);
    belege = new BelegePage(con, auswahl);
    seiten->addWidget(belege);

    const QString texte[] = {QStringLiteral("Kalkulation"), QStringLiteral("Zutaten"),
                             QStringLiteral("Belege")};
    for (int i = 0; i < 3; ++i) {
        auto* button = new QPushButton(texte[i], sidebar);
        button->setObjectName(QStringLiteral("nav"));
        button->setCheckable(true);
        // clicked, not toggled: the check states that zeige_seite() sets must not navigate again.
        connect(button, &QPushButton::clicked, this, [this, i] { zeige_seite(i); });
        sidebar_layout->addWidget(button);
        navigation.append(button);
        // Ctrl+1, Ctrl+2, Ctrl+3: the pages in the order of the sidebar.
        auto* kuerzel =
            new QShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_1 + i)), this);
        connect(kuerzel, &QShortcut::activated, this, [this, i] { zeige_seite(i); });
        button->setToolTip(QStringLiteral("%1 (%2)").arg(
            texte[i], kuerzel->key().toString(QKeySequence::NativeText)));
    }

    // Ctrl+N adds on the page shown; Ctrl+O reads an invoice from wherever one is.
    auto* neu = new QShortcut(QKeySequence::New, this);
    connect(neu, &QShortcut::activated, this, [this] {
        if (auto* seite = dynamic_cast<Seite*>(seiten->currentWidget()))
            seite->neu();
    });
    auto* oeffnen = new QShortcut(QKeySequence::Open, this);
    connect(oeffnen, &QShortcut::activated, this, [this] {
        zeige_seite(seiten->indexOf(belege));
        belege->waehle_beleg();
    });
    setAcceptDrops(true);

    sidebar_layout->addStretch(1);
    // Rarely wanted, so small and quiet beneath the pages; the sidebar is too narrow for
    // "Sicherung wiederherstellen…" in its own words.
    const auto leiser_knopf = [sidebar](const QString& text, const QString& name,
                                        const QString& hinweis) {
        auto* knopf = new QPushButton(text, sidebar);
        knopf->setObjectName(name);
        knopf->setToolTip(hinweis);
        knopf->setStyleSheet(
            QStringLiteral("QPushButton#%1 { color: #C9C8C2; background: transparent; border: 1px "
                           "solid #3A3C37; border-radius: 6px; padding: 5px 10px; font-size: "
                           "12px; text-align: left; }"
                           "QPushButton#%1:hover { color: #F4F3EF; border-color: #6E706A; }")
                .arg(name));
        return knopf;
    };
    auto* allergenkarte = leiser_knopf(
        QStringLiteral("Allergenkarte…"), QStringLiteral("allergenkarte"),
        QStringLiteral("Die Allergene und Zusatzstoffe jedes Gerichts für die Gäste, als PDF "
                       "oder CSV"));
    connect(allergenkarte, &QPushButton::clicked, this, &MainWindow::frage_allergenkarte);
    sidebar_layout->addWidget(allergenkarte);
    auto* sicherung =
        leiser_knopf(QStringLiteral("Sicherungen…"), QStringLiteral("sicherung"),
                     this->server ? QStringLiteral("Die Sicherungen des Servers, ein Abzug")
                                  : QStringLiteral("Sicherung wiederherstellen…"));
    connect(sicherung, &QPushButton::clicked, this, &MainWindow::zeige_sicherungen);
    sidebar_layout->addWidget(sicherung);
    auto* datenbank =
        leiser_knopf(QStringLiteral("Datenbank…"), QStringLiteral("datenbank"),
                     QStringLiteral("Lokale Datei oder Server, für mehrere Arbeitsplätze"));
    connect(datenbank, &QPushButton::clicked, this, &MainWindow::zeige_datenbankwahl);
    sidebar_layout->addWidget(datenbank);
    auto* foot = new QLabel(
        this->server ? QStringLiteral("v0.1 · Server") : QStringLiteral("v0.1 · lokal"), sidebar);
    foot->setObjectName(QStringLiteral("foot"));
    if (this->server)
        foot->setToolTip(this->server->ziel.anzeige());
    sidebar_layout->addWidget(foot);

    // The dish costing page needs about 780 px beside the sidebar. On a smaller screen the
    // window still fits and the page scrolls, instead of running off the screen's edge.
    auto* seitenbereich = new QScrollArea(zentral);
    seitenbereich->setFrameShape(QFrame::NoFrame);
    seitenbereich->setWidgetResizable(true);
    seitenbereich->setWidget(seiten);

    zentral_layout->addWidget(sidebar);
    zentral_layout->addWidget(seitenbereich, 1);
    setCentralWidget(zentral);

    // The pages have just read what they show; the ingredients page reads when it is
    // first shown. The window opens on the page last used.
    const QSettings einstellungen;
    if (const QVariant gericht = einstellungen.value(QStringLiteral("fenster/gericht"));
        gericht.isValid())
        kalkulation->zeige_gericht(gericht.toLongLong());
    const int zuletzt = einstellungen.value(QStringLiteral("fenster/seite"), 0).toInt();
    if (zuletzt > 0 && zuletzt < seiten->count())
        zeige_seite(zuletzt);
    else
        waehle_seite(0);

    nachlesen = new QTimer(this);
    nachlesen->setInterval(250);
    connect(nachlesen, &QTimer::timeout, this, &MainWindow::lies_fremde_aenderungen);
    waechter = new Aenderungswaechter(con, this);
    connect(waechter, &Aenderungswaechter::geaendert, this, &MainWindow::fremde_aenderungen);
}

MainWindow::~MainWindow() = default;

void MainWindow::fremde_aenderungen(const QStringList& tabellen) {
    for (const QString& tabelle : tabellen)
        offene_aenderungen.insert(tabelle);
    lies_fremde_aenderungen();
}

bool MainWindow::wird_bearbeitet() const {
    // A dialog over the window may hold what the page showed when it opened.
    return QApplication::activeModalWidget() || zutaten->bearbeitet_gerade() ||
           kalkulation->bearbeitet_gerade() || hat_offenen_editor(*belege->tabelle);
}

void MainWindow::lies_fremde_aenderungen() {
    if (offene_aenderungen.isEmpty()) {
        nachlesen->stop();
        return;
    }
    if (wird_bearbeitet()) {
        nachlesen->start();
        return;
    }
    nachlesen->stop();
    const QSet<QString> tabellen = std::exchange(offene_aenderungen, {});
    const auto eine_von = [&](std::initializer_list<const char*> namen) {
        return std::any_of(namen.begin(), namen.end(), [&](const char* name) {
            return tabellen.contains(QLatin1String(name));
        });
    };
    // What each page shows comes from these; the other pages read when they are shown.
    QWidget* gezeigt = seiten->currentWidget();
    if (eine_von({"zutat"}))
        mit_fehlermeldung(this, [this] { auswahl->neu_laden(); });
    if (gezeigt == zutaten && eine_von({"zutat", "preis_historie"})) {
        // Where the cook was looking stays in view: another workstation's change moves
        // nothing under the cursor.
        QScrollBar* leiste = zutaten->tabelle->verticalScrollBar();
        const int stelle = leiste->value();
        zutaten->neu_laden();
        leiste->setValue(stelle);
    } else if (gezeigt == kalkulation &&
               eine_von({"gericht", "rezeptzeile", "rezeptzeile_grundrezept", "zutat"}))
        kalkulation->lies_neu();
    else if (gezeigt == belege &&
             eine_von({"gericht", "rezeptzeile", "rezeptzeile_grundrezept", "zutat"}))
        belege->neu_laden();
}

void MainWindow::closeEvent(QCloseEvent* ereignis) {
    // Where the cook was, for the next start.
    QSettings einstellungen;
    einstellungen.setValue(QStringLiteral("fenster/seite"), seiten->currentIndex());
    if (kalkulation->gericht_id)
        einstellungen.setValue(QStringLiteral("fenster/gericht"), *kalkulation->gericht_id);
    QMainWindow::closeEvent(ereignis);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* ereignis) {
    if (!BelegePage::belegdatei_aus(ereignis->mimeData()).isEmpty())
        ereignis->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* ereignis) {
    const QString pfad = BelegePage::belegdatei_aus(ereignis->mimeData());
    if (pfad.isEmpty())
        return;
    ereignis->acceptProposedAction();
    // Whatever page showed: an invoice is read where its rows are checked.
    if (seiten->currentWidget() != belege)
        zeige_seite(seiten->indexOf(belege));
    belege->lies_datei(pfad);
}

void MainWindow::zeige_sicherungen() {
    if (server) {
        ServersicherungDialog dialog(server->ziel, server->passwort, this);
        dialog.exec();
        return;
    }
    SicherungDialog dialog(con, this);
    if (dialog.exec() == QDialog::Accepted)
        zeige_seite(seiten->currentIndex());
}

void MainWindow::zeige_datenbankwahl() {
    DatenbankDialog dialog(server ? std::optional<Serverziel>(server->ziel) : std::nullopt,
                           server ? nullptr : &con, DB_PATH, this);
    if (dialog.exec() == QDialog::Accepted && dialog.neustart_gewuenscht())
        emit neustart_verlangt();
}

void MainWindow::frage_allergenkarte() {
    const QString pdf = QStringLiteral("PDF-Dateien (*.pdf)");
    const QString csv = QStringLiteral("CSV-Dateien (*.csv)");
    QString filter = pdf;
    QString pfad =
        QFileDialog::getSaveFileName(this, QStringLiteral("Allergenkarte speichern"),
                                     QDir::home().filePath(QStringLiteral("Allergenkarte.pdf")),
                                     pdf + QStringLiteral(";;") + csv, &filter);
    if (pfad.isEmpty())
        return;
    // A name typed without its ending gets the one of the type chosen.
    if (QFileInfo(pfad).suffix().isEmpty())
        pfad += filter == csv ? QStringLiteral(".csv") : QStringLiteral(".pdf");
    speichere_allergenkarte(pfad);
}

bool MainWindow::speichere_allergenkarte(const QString& pfad) {
    Rezepturen kueche;
    if (!mit_fehlermeldung(this, [&] { kueche = GerichteStore(con).rezepturen(); }))
        return false;
    const Allergenkarte karte = allergenkarte(kueche, QDate::currentDate());
    QString fehler;
    const bool als_csv = QFileInfo(pfad).suffix().compare(u"csv", Qt::CaseInsensitive) == 0;
    bool geschrieben = false;
    {
        // A menu of thousands of dishes takes a moment to lay out on its pages.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto zurueck = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        geschrieben = als_csv ? schreibe_allergenkarte_csv(pfad, karte, &fehler)
                              : schreibe_allergenkarte_pdf(pfad, karte, &fehler);
    }
    if (geschrieben)
        return true;
    zeige_meldung(this, QMessageBox::Warning, QStringLiteral("Allergenkarte"), fehler);
    return false;
}

void MainWindow::zeige_seite(int idx) {
    waehle_seite(idx);
    if (auto* seite = dynamic_cast<Seite*>(seiten->widget(idx)))
        seite->auffrischen();
}

void MainWindow::waehle_seite(int idx) {
    seiten->setCurrentIndex(idx);
    // A stack is as wide as its widest page; only the page shown should set the minimum,
    // or the ingredients page would scroll for the dish costing page's sake.
    for (int i = 0; i < seiten->count(); ++i) {
        const auto politik = i == idx ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        seiten->widget(i)->setSizePolicy(politik, politik);
    }
    seiten->updateGeometry();
    for (int i = 0; i < navigation.size(); ++i)
        navigation[i]->setChecked(i == idx);
}

} // namespace zelvo
