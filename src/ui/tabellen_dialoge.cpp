/*
 * Moves tables between files and the kitchen's database and turns each failure into a message box,
 * so that callers only get a bool. The export is one guarded write. The import first reads every
 * file into memory, then hands them together with the stored recipes to one Kuechenimport, which
 * is asked for its verdict, its summary and finally the writing.
 */
#include "tabellen_dialoge.h"

#include "gerichte_store.h"
#include "kuechentabellen.h"
#include "pages/datenbankfehler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <exception>

namespace zelvo {

bool schreibe_tabelle(QWidget* eltern, const QString& pfad, const QByteArray& inhalt) {
    QSaveFile datei(pfad);
    // The steps run left to right and stop at the first failure; a short write counts as one.
    // Without commit() QSaveFile drops its temporary file, so whatever was at pfad stays.
    if (!datei.open(QIODevice::WriteOnly) || datei.write(inhalt) != inhalt.size() ||
        !datei.commit()) {
        zeige_meldung(eltern, QMessageBox::Warning, QStringLiteral("Export"),
                      QStringLiteral("%1 konnte nicht geschrieben werden: %2")
                          .arg(QDir::toNativeSeparators(pfad), datei.errorString()));
        return false;
    }
    return true;
}

bool importiere_mit_rueckfrage(QWidget* eltern, Verbindung& con, const QStringList& pfade) {
    const QString titel = QStringLiteral("Import");
    QList<Tabellendatei> dateien;
    for (const QString& pfad : pfade) {
        QFile datei(pfad);
        if (!datei.open(QIODevice::ReadOnly)) {
            zeige_meldung(eltern, QMessageBox::Warning, titel,
                          QStringLiteral("%1 lässt sich nicht lesen: %2")
                              .arg(QDir::toNativeSeparators(pfad), datei.errorString()));
            return false;
        }
        dateien.append({QFileInfo(pfad).fileName(), datei.readAll()});
    }
    // Loading the recipes, checking and writing share this try, so a database failure in any of
    // them ends as a message and false.
    try {
        const Kuechenimport import(GerichteStore(con).rezepturen(), dateien);
        if (!import.gueltig()) {
            zeige_meldung(eltern, QMessageBox::Warning, titel,
                          QStringLiteral("Nichts wurde importiert:\n\n") + import.fehlertext());
            return false;
        }
        if (zeige_meldung(eltern, QMessageBox::Question, titel,
                          import.zusammenfassung().text() + QStringLiteral(" — übernehmen?"),
                          QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) != QMessageBox::Yes)
            return false;
        import.ausfuehren(con);
        return true;
    } catch (const std::exception& fehler) {
        // The store's own words go behind "Details".
        zeige_meldung(eltern, QMessageBox::Warning, titel,
                      QStringLiteral("Nichts wurde importiert:\n\n") + datenbankfehler_satz(fehler),
                      QMessageBox::Ok, QMessageBox::NoButton, datenbankfehler_details(fehler));
        return false;
    }
}

} // namespace zelvo
