#pragma once

#include "kennzeichnung.h"
#include "rezeptur.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// What the guests are told of the menu: which allergens and additives each dish carries,
// as a sheet to lay out or hang up and as a table for a spreadsheet.

namespace zelvo {

struct Allergenkarte {
    struct Gericht {
        QString name;
        Kennzeichen kennzeichen; // through all its lines and base recipes
    };
    QList<Gericht> gerichte; // in the order printed
    QDate stand;
};

// Every dish of the kitchen, not its base recipes, which are no dish a guest orders; by
// name as a German reader looks one up, case and umlauts aside.
Allergenkarte allergenkarte(const Rezepturen& kueche, const QDate& stand);

// The card as a table: a head "Gericht;Allergene;Zusatzstoffe", then a line a dish with
// its letters and numbers ("A, C, G", "1, 5"), empty for none.
QList<QStringList> allergenkarte_tabelle(const Allergenkarte& karte);

// The card on A4, page after page as long as it is: a title, the date, every dish with its
// letters and numbers, then what each of the 14 letters and 12 numbers stands for; each
// page numbered and dated at its foot. False, with the reason in `fehler` (German), when
// the file cannot be written; a file that was there stays as it was then.
bool schreibe_allergenkarte_pdf(const QString& pfad, const Allergenkarte& karte,
                                QString* fehler = nullptr);
// The table as a CSV file a German spreadsheet opens directly; the same on failure.
bool schreibe_allergenkarte_csv(const QString& pfad, const Allergenkarte& karte,
                                QString* fehler = nullptr);

} // namespace zelvo
