#include "motor.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

namespace zelvo {

namespace {

class SqliteAnweisung final : public Motoranweisung {
public:
    SqliteAnweisung(SQLite::Database& con, const std::string& sql)
        : abfrage(con, sql) {}

    void binde(int stelle, Parameter wert) override {
        std::visit(
            [&](auto&& w) {
                using T = std::decay_t<decltype(w)>;
                if constexpr (std::is_same_v<T, std::monostate>)
                    abfrage.bind(stelle);
                else
                    abfrage.bind(stelle, w);
            },
            wert);
    }
    bool schritt() override { return abfrage.executeStep(); }
    int ausfuehren() override { return abfrage.exec(); }
    void zuruecksetzen() override { abfrage.reset(); }
    int spaltenzahl() const override { return abfrage.getColumnCount(); }
    int spalte_nach_name(std::string_view name) const override {
        for (int i = 0; i < abfrage.getColumnCount(); ++i)
            if (name == abfrage.getColumnName(i))
                return i;
        return -1;
    }
    bool ist_null(int spalte) const override { return abfrage.isColumnNull(spalte); }
    std::int64_t ganzzahl(int spalte) const override {
        return abfrage.getColumn(spalte).getInt64();
    }
    double kommazahl(int spalte) const override { return abfrage.getColumn(spalte).getDouble(); }
    std::string_view bytes(int spalte) const override {
        const SQLite::Column c = abfrage.getColumn(spalte);
        // Blob first, then its length: asking for the length first could make SQLite
        // convert the value afterwards.
        const auto* daten = static_cast<const char*>(c.getBlob());
        return {daten ? daten : "", static_cast<std::size_t>(c.getBytes())};
    }

private:
    mutable SQLite::Statement abfrage;
};

class SqliteMotor final : public Motor {
public:
    explicit SqliteMotor(SQLite::Database datenbank)
        : con(std::move(datenbank)) {}

    Datenbankart art() const override { return Datenbankart::Datei; }
    std::unique_ptr<Motoranweisung> bereite(const std::string& sql) override {
        return std::make_unique<SqliteAnweisung>(con, sql);
    }
    void ausfuehren(const std::string& sql) override { con.exec(sql); }
    // Taken at once, so that another copy cannot make it fail half-way; SQLite's
    // transactions are serialisable in any case.
    void beginne(Transaktionsart) override { con.exec("BEGIN IMMEDIATE"); }
    void bestaetige() override { con.exec("COMMIT"); }
    void verwirf() override { con.exec("ROLLBACK"); }
    Datenstand stand() override {
        // data_version moves only for commits of other connections, total_changes only for
        // this one's; together they catch both.
        return {con.execAndGet("PRAGMA data_version").getInt64(), con.getTotalChanges()};
    }
    bool schreibgeschuetzt() override {
        if (sqlite3_db_readonly(con.getHandle(), "main") == 1)
            return true;
        try {
            // Setting the version to itself writes the file's first page: it needs the
            // rights on the file and a journal beside it, like any change. Rolled back.
            con.exec("BEGIN IMMEDIATE");
            try {
                const int version = con.execAndGet("PRAGMA user_version").getInt();
                con.exec("PRAGMA user_version = " + std::to_string(version));
            } catch (...) {
                con.exec("ROLLBACK");
                throw;
            }
            con.exec("ROLLBACK");
        } catch (const SQLite::Exception& fehler) {
            return fehlerart(fehler) == Datenbankfehlerart::Schreibgeschuetzt;
        }
        return false;
    }
    SQLite::Database* datei() override { return &con; }

private:
    SQLite::Database con;
};

} // namespace

std::unique_ptr<Motor> sqlite_motor(SQLite::Database datenbank) {
    return std::make_unique<SqliteMotor>(std::move(datenbank));
}

} // namespace zelvo
