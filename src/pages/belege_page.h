#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QThread>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableWidget;

namespace SQLite {
class Database;
}

namespace zelvo {

// Item data of the first entry of every ingredient chooser: applying creates a new
// ingredient. Row ids of zutat are positive, so this never names one.
inline constexpr int NEU = -1;

// One ingredient as a chooser offers it.
struct ZutatZeile {
    qint64 id = 0;
    QString name;
};

// The ingredients of one matching pass, in name order, with their names split into
// words once: every position of an invoice is matched against the same list, and
// splitting thousands of names for each of them would dominate the rebuild.
class Zutatenliste {
public:
    explicit Zutatenliste(QList<ZutatZeile> zutaten);

    const QList<ZutatZeile>& zeilen() const { return zutaten; }

    // Index into zeilen() of the ingredient sharing the most words with `name`, the
    // earliest on a tie; nothing when none shares a word.
    std::optional<qsizetype> bester_index(const QString& name) const;

private:
    QList<ZutatZeile> zutaten;
    // word -> indices of the ingredients whose name has it, ascending
    QHash<QString, QList<qsizetype>> wort_index;
};

// The suggested ingredient for a position name: its id, or nothing. Words are the
// lower-cased pieces between runs of white space that have at least three characters,
// punctuation included ('pommes', '(tk)', 'burger-bun'); only whole words count.
std::optional<qint64> _match_zutat(const QString& name, const Zutatenliste& zutaten);

// Reads one invoice file on a thread of its own and hands back exactly one result.
class OcrWorker final : public QThread {
    Q_OBJECT

public:
    using Erkenner = std::function<QString(const QString&)>;

    explicit OcrWorker(const QString& pfad, Erkenner erkenne = {}, QObject* parent = nullptr);

    const QString pfad;

signals:
    void fertig(const QString& text);
    void fehler(const QString& meldung);

protected:
    void run() override;

private:
    Erkenner erkenne;
};

// Where the page gets its text recognition from; tests put a controllable one here.
struct Erkennung {
    std::function<bool()> verfuegbar;
    OcrWorker::Erkenner lies;
    // Asks every running recognition to end soon; used when the page goes away.
    std::function<void()> abbrechen;

    // The recognition of the ocr unit.
    static Erkennung system();
};

class BelegePage final : public QWidget {
    Q_OBJECT

public:
    explicit BelegePage(SQLite::Database& con, QWidget* parent = nullptr);
    BelegePage(SQLite::Database& con, Erkennung erkennung, QWidget* parent = nullptr);
    ~BelegePage() override;

    SQLite::Database& con;
    QPointer<OcrWorker> worker;
    QLabel* status = nullptr;
    QTableWidget* table = nullptr;
    QPushButton* apply_btn = nullptr;

    Erkennung erkennung;
    // Asks for the invoice file; an empty text means none was chosen.
    std::function<QString()> waehle_datei;

public slots:
    void reload();
    void choose_file();
    void paste_text();
    void _on_text(const QString& text);
    void _on_error(const QString& meldung);
    void apply_prices();

private:
    // Shared by every chooser of the current rows, so that building them copies no
    // ingredient list.
    QStandardItemModel* zutaten_modell = nullptr;
};

} // namespace zelvo
