#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QWidget;

namespace zelvo {
class Verbindung;
}

namespace zelvo {

// Writes a table the user asked for to `pfad`, replacing a file there only once the whole
// table is written. False, after telling the user why, where it cannot be written.
bool schreibe_tabelle(QWidget* eltern, const QString& pfad, const QByteArray& inhalt);

// Imports the spreadsheet tables at `pfade` (ingredients and/or recipes): checks every row,
// tells the user every refusal (nothing written then), else asks "… — übernehmen?" with what
// it would take over and writes it all in one transaction. True when it wrote.
bool importiere_mit_rueckfrage(QWidget* eltern, Verbindung& con, const QStringList& pfade);

} // namespace zelvo
