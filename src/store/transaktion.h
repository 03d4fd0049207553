#pragma once

#include <memory>

namespace SQLite {
class Database;
class Transaction;
} // namespace SQLite

namespace zelvo {

// One write transaction, taken at once: another instance cannot make it fail half-way,
// and unless commit() is reached nothing of it stays.
class Schreibtransaktion final {
public:
    explicit Schreibtransaktion(SQLite::Database& con);
    ~Schreibtransaktion();
    Schreibtransaktion(const Schreibtransaktion&) = delete;
    Schreibtransaktion& operator=(const Schreibtransaktion&) = delete;

    void commit();

private:
    std::unique_ptr<SQLite::Transaction> transaktion;
};

} // namespace zelvo
