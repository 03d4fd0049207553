#pragma once

#include "seite.h"

#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QSortFilterProxyModel;
class QTableView;

namespace zelvo {
class Verbindung;
}

namespace zelvo {

class ZutatenAuswahl;
class ZutatenModell;

// The ingredients with their purchase prices, yields, piece weights, allergens and
// additives, edited in place; every accepted edit, addition and removal is committed at
// once. The page reads them each time it is shown, not before.
class ZutatenPage final : public QWidget, public Seite {
    Q_OBJECT

public:
    explicit ZutatenPage(Verbindung& con, QWidget* parent = nullptr);
    // With the window's shared list of ingredients, which it re-reads after each change
    // that a chooser shows.
    ZutatenPage(Verbindung& con, ZutatenAuswahl* auswahl, QWidget* parent = nullptr);

    Verbindung& con;
    ZutatenModell* modell = nullptr;
    // The rows the search field lets through, as the table shows them.
    QSortFilterProxyModel* filter = nullptr;
    QTableView* tabelle = nullptr;
    // Narrows the table to the ingredients whose name holds what is typed.
    QLineEdit* suche = nullptr;
    // Under the table: why the last value typed or pasted was not taken, until one is.
    // Said there rather than in a box, which would take the keys typed next.
    QLabel* meldung = nullptr;

    void auffrischen() override { neu_laden(); }
    void neu() override { zutat_anlegen(); }
    // Whether a cell's editor is open, whose value a read would drop.
    bool bearbeitet_gerade() const;

public slots:
    void neu_laden();
    void zutat_anlegen();
    void zutat_entfernen();
    // The price history of the current row's ingredient.
    void zeige_preisverlauf();
    void filtere();
    // The ingredients as Zutaten.csv, which the import reads back; false (after a box)
    // when it cannot be written.
    bool exportiere_csv(const QString& pfad);
    // Every dish and base recipe with its lines as Rezepte.csv, likewise.
    bool exportiere_rezepte(const QString& pfad);
    // The tables of ingredients and/or recipes at `pfade`, all or nothing, after the user
    // saw what it would take over; the page and the choosers show the result. True when
    // it wrote.
    bool importiere(const QStringList& pfade);

private:
    // The model row of the current ingredient, if a row is current.
    std::optional<int> aktuelle_zeile() const;
    // Makes the row of this ingredient the current one; none when it is not there.
    void waehle_zutat(qint64 id);
    // After a change of what the choosers of the other pages list.
    void auswahl_neu_laden();

    // Shows a box and re-reads the table once the edit that caused it has been delivered
    // completely.
    void melde_nach_aenderung(std::function<void()> melden);

    ZutatenAuswahl* auswahl = nullptr;
};

} // namespace zelvo
