/*
 * Carries profile values between memory and the profile_values table. LoadRows turns a row into a
 * typed value, or puts its key in the unusable set when the type text and the stored value
 * disagree. RowWriter goes the other way, wrapping a batch of inserts in one transaction and
 * reusing its three prepared statements. Both sides agree that a NULL in a float row means NaN.
 */
#include "platform/profile/profile_rows.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/profile/sqlite_util.h"

namespace hd::profile_db {
namespace {

using sqlite_util::ErrorText;
using sqlite_util::Exec;

// Out-of-range doubles (never written by us) become infinities instead of undefined behaviour.
float ToFloat(double d) {
  constexpr double kMax = std::numeric_limits<float>::max();
  if (d > kMax) return std::numeric_limits<float>::infinity();
  if (d < -kMax) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(d);
}

// A key as a quoted, escaped string, so that odd bytes cannot break the log line.
std::string Printable(const std::string& key) {
  return nlohmann::json(key).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

// On an error part way through, the rows read so far are already in *values and *unusable, so the
// result code must be checked before using them.
int LoadRows(sqlite3* db, const std::string& where, ProfileStore::ValueMap* values,
             ProfileStore::KeySet* unusable) {
  sqlite_util::Statement st;
  int rc =
      sqlite3_prepare_v2(db, "SELECT key, type, value FROM profile_values", -1, &st.s, nullptr);
  if (rc != SQLITE_OK) return rc;
  while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
    // The key is read as a blob with its own length, so zero bytes inside it survive. SQLite gives
    // a null pointer for an empty blob, which becomes the empty key.
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(st.s, 0));
    std::string key(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(st.s, 0)));
    const auto* type_text = reinterpret_cast<const char*>(sqlite3_column_text(st.s, 1));
    const std::string type = type_text ? type_text : "";
    // Asked before column 2 is read, because a type conversion by an accessor would leave this
    // answer undefined.
    const int column = sqlite3_column_type(st.s, 2);
    ProfileStore::Value value;
    bool fits = false;
    if (type == "int" && column == SQLITE_INTEGER) {
      const std::int64_t i = sqlite3_column_int64(st.s, 2);
      // Tested on the 64-bit value: 2147483648 is one too many, so the row becomes unusable and
      // the narrowed number below is dropped.
      fits = i >= std::numeric_limits<std::int32_t>::min() &&
             i <= std::numeric_limits<std::int32_t>::max();
      value.int_value = static_cast<std::int32_t>(i);
    } else if (type == "float" &&
               (column == SQLITE_FLOAT || column == SQLITE_INTEGER || column == SQLITE_NULL)) {
      // A whole number stored in a float row is accepted too, so an integer 5 loads as 5.0.
      fits = true;
      value.is_float = true;
      value.float_value = column == SQLITE_NULL ? std::numeric_limits<float>::quiet_NaN()
                                                : ToFloat(sqlite3_column_double(st.s, 2));
    }
    if (!fits) {
      LogWarning("profile " + where + ": key " + Printable(key) + ": its value does not fit the " +
                 "type " + Printable(type) +
                 "; the game uses its default and leaves the row as it is");
      unusable->insert(std::move(key));
      continue;
    }
    (*values)[std::move(key)] = value;
  }
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Finalizing a null statement does nothing, so a writer that never wrote is fine here.
RowWriter::~RowWriter() {
  sqlite3_finalize(begin_);
  sqlite3_finalize(insert_);
  sqlite3_finalize(commit_);
}

// st refers to the member, so the prepared statement is kept for the next call; after a failed
// prepare it stays null and the next call tries again.
std::string RowWriter::Run(sqlite3_stmt*& st, const char* sql) {
  if (!st && sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK)
    return ErrorText(db_);
  std::string error;
  if (sqlite3_step(st) != SQLITE_DONE) error = ErrorText(db_);
  sqlite3_reset(st);
  return error;
}

std::string RowWriter::Write(const std::vector<Row>& rows) {
  // IMMEDIATE takes the write lock at the start, so a competing writer shows up here, before a row
  // is touched.
  std::string error = Run(begin_, "BEGIN IMMEDIATE");
  if (!error.empty()) return error;
  if (!insert_ &&
      sqlite3_prepare_v3(db_,
                         "INSERT OR REPLACE INTO profile_values (key, type, value) "
                         "VALUES (?1, ?2, ?3)",
                         -1, SQLITE_PREPARE_PERSISTENT, &insert_, nullptr) != SQLITE_OK) {
    error = ErrorText(db_);
  }
  for (const auto& [key, value] : rows) {
    if (!error.empty()) break;
    // A zero-length blob, not NULL, for the empty key.
    if (key.empty()) {
      sqlite3_bind_zeroblob(insert_, 1, 0);
    } else {
      // SQLITE_STATIC makes no copy: the key's bytes must stay in place until the step is done.
      sqlite3_bind_blob(insert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    }
    sqlite3_bind_text(insert_, 2, value.is_float ? "float" : "int", -1, SQLITE_STATIC);
    if (!value.is_float) {
      sqlite3_bind_int64(insert_, 3, value.int_value);
    } else if (std::isnan(value.float_value)) {
      sqlite3_bind_null(insert_, 3);  // SQLite cannot hold a NaN as REAL
    } else {
      sqlite3_bind_double(insert_, 3, static_cast<double>(value.float_value));
    }
    if (sqlite3_step(insert_) != SQLITE_DONE) error = ErrorText(db_);
    sqlite3_reset(insert_);
    sqlite3_clear_bindings(insert_);  // the key's bytes are the caller's
  }
  if (error.empty()) error = Run(commit_, "COMMIT");
  // SQLite rolls back by itself after some errors, which turns autocommit on again. Only a
  // transaction still open, for example after a COMMIT that found the database busy, needs the
  // explicit ROLLBACK.
  if (!error.empty() && !sqlite3_get_autocommit(db_)) Exec(db_, "ROLLBACK");
  return error;
}

}  // namespace hd::profile_db
