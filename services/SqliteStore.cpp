/*
 * Sets up a private ":memory:" SQLite database and runs the schema on it once, keeping any error
 * text. Statements are prepared per use, bound with copied texts, stepped, read back as text and
 * finalised on destruction. LocalTimeText formats the current local time.
 */
#include "services/SqliteStore.h"

#include <ctime>

namespace Quillon {
namespace Services {

SqliteStore::SqliteStore(const char* ddl) {
  if (sqlite3_open(":memory:", &db) != SQLITE_OK) {
    error = db ? sqlite3_errmsg(db) : "sqlite3_open failed";
    return;
  }
  char* msg = nullptr;
  if (sqlite3_exec(db, ddl, nullptr, nullptr, &msg) != SQLITE_OK) {
    error = msg ? msg : "create table failed";
    sqlite3_free(msg);
  }
}

SqliteStatement::SqliteStatement(sqlite3* db, const char* sql) {
  ok_ = sqlite3_prepare_v2(db, sql, -1, &st_, nullptr) == SQLITE_OK;
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(st_); }

void SqliteStatement::Bind(int i, const std::string& text) {
  // SQLITE_TRANSIENT makes SQLite copy the text, so the string may be a temporary that dies before
  // Step.
  sqlite3_bind_text(st_, i, text.c_str(), (int)text.size(), SQLITE_TRANSIENT);
}

int SqliteStatement::Step() { return sqlite3_step(st_); }

std::string SqliteStatement::Column(int i) {
  const unsigned char* t = sqlite3_column_text(st_, i);
  return t ? std::string((const char*)t, (size_t)sqlite3_column_bytes(st_, i)) : std::string();
}

std::string LocalTimeText(const char* format) {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[64] = {};
  std::strftime(buf, sizeof buf, format, &tm);
  return buf;
}

}  // namespace Services
}  // namespace Quillon
