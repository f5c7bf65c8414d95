// An in-memory SQLite database of the sample services and the prepared
// statements run on it. Texts are always bound, never formatted into the SQL.
#pragma once

#include <sqlite3.h>

#include <mutex>
#include <string>

namespace Quillon {
namespace Services {

// Opens ":memory:" and runs ddl on it. A failure leaves the message in error
// (db may then be null). Callers hold mutex while they use db.
struct SqliteStore {
  explicit SqliteStore(const char* ddl);

  std::mutex mutex;
  sqlite3* db = nullptr;
  std::string error;
};

// A prepared statement with bound texts; finalised on scope exit.
class SqliteStatement {
 public:
  SqliteStatement(sqlite3* db, const char* sql);
  ~SqliteStatement();
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  bool ok() const { return ok_; }
  void Bind(int i, const std::string& text);
  int Step();
  std::string Column(int i);

 private:
  sqlite3_stmt* st_ = nullptr;
  bool ok_ = false;
};

// The local time now in the given strftime format ("%Y-%m-%d").
std::string LocalTimeText(const char* format);

}  // namespace Services
}  // namespace Quillon
