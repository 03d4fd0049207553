#include "transaktion.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>

namespace zelvo {

Schreibtransaktion::Schreibtransaktion(SQLite::Database& con)
    : transaktion(
          std::make_unique<SQLite::Transaction>(con, SQLite::TransactionBehavior::IMMEDIATE)) {}

Schreibtransaktion::~Schreibtransaktion() = default;

void Schreibtransaktion::commit() {
    transaktion->commit();
}

} // namespace zelvo
