// The Integer aggregates of the ODBC driver against SQLite's on the same values: random Bags with
// NIL elements (SQL's NULL) and duplicates, EMPTY among them, each aggregate with and without
// DISTINCT.
#include <sqlite3.h>

#include <random>

#include "odbc_support.h"

namespace {

// A number or NULL, as both sides show it.
std::string sqlText(sqlite3_stmt *s, int column) {
  if (sqlite3_column_type(s, column) == SQLITE_NULL) return "NULL";
  return std::to_string(sqlite3_column_int64(s, column));
}

std::string ourText(const ValueCell &c) {
  switch (c.classNumber) {
    case KYT_NIL: return "NULL";
    case KYT_INTEGER: return std::to_string(c.payload.i);
    case KYT_DECIMAL: {
      // The average in hundredths: Decimal(12,2) without its point.
      std::string t = odbctest::decimalText(*static_cast<const DecimalValue *>(c.payload.p));
      t.erase(t.find('.'), 1);
      const bool negative = t[0] == '-';
      t = std::to_string(std::stoll(negative ? t.substr(1) : t));
      return negative && t != "0" ? "-" + t : t;
    }
    default: return "class " + std::to_string(c.classNumber);
  }
}

class OdbcAgainstSqlite : public kyttest::StandIn {
 protected:
  void SetUp() override {
    StandIn::SetUp();
    ASSERT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db_, "CREATE TABLE t(x INTEGER)", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  void TearDown() override {
    sqlite3_close(db_);
    StandIn::TearDown();
  }
  // The six aggregates and the average in hundredths, as SQLite computes them; the average is cut
  // toward zero, as SQLite's integer division cuts.
  std::vector<std::string> sqlite(const std::vector<std::optional<int32_t>> &xs) {
    sqlite3_exec(db_, "DELETE FROM t", nullptr, nullptr, nullptr);
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(db_, "INSERT INTO t VALUES (?)", -1, &insert, nullptr);
    for (const auto &x : xs) {
      if (x) sqlite3_bind_int(insert, 1, *x);
      else sqlite3_bind_null(insert, 1);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_stmt *s = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db_,
                                 "SELECT COUNT(x), COUNT(DISTINCT x), SUM(x), SUM(DISTINCT x), MIN(x), MAX(x), "
                                 "SUM(x) * 100 / COUNT(x), SUM(DISTINCT x) * 100 / COUNT(DISTINCT x) FROM t",
                                 -1, &s, nullptr),
              SQLITE_OK);
    EXPECT_EQ(sqlite3_step(s), SQLITE_ROW);
    std::vector<std::string> out;
    for (int i = 0; i < 8; ++i) out.push_back(sqlText(s, i));
    sqlite3_finalize(s);
    return out;
  }
  sqlite3 *db_ = nullptr;
};

TEST_F(OdbcAgainstSqlite, RandomIntegerBagsWithNils) {
  std::mt19937 random(20240229);
  std::uniform_int_distribution<int> size(0, 24), small(-6, 6), wide(-2000000, 2000000), coin(0, 3);
  kythost::Values &v = values();
  const kythost::CallOptions quick{.sweepAllocations = false};
  for (int trial = 0; trial < 300; ++trial) {
    std::vector<std::optional<int32_t>> xs(static_cast<size_t>(size(random)));
    std::vector<ValueCell> cells;
    const bool wideValues = trial % 3 == 0;
    for (auto &x : xs) {
      if (coin(random) != 0) x = wideValues ? wide(random) : small(random);
      cells.push_back(x ? v.integer(*x) : v.nil());
    }
    // A Bag without elements is sometimes EMPTY, sometimes a collection object.
    const ValueCell bag = xs.empty() && trial % 2 ? v.empty() : v.collection(KYT_BAG, KYT_INTEGER, cells);
    std::string shown;
    for (const auto &x : xs) shown += (x ? std::to_string(*x) : "NIL") + " ";
    SCOPED_TRACE("Bag{ " + shown + "}");
    auto ours = [&](const char *method, bool distinct) {
      const auto r = kyttest::call(std::string("VQL_MTD_INTEGER_IB_ODBC_") + method, {bag, v.boolean(distinct)}, quick);
      EXPECT_EQ(r.status, 0) << method;
      return ourText(r.result);
    };
    const std::vector<std::string> got = {ours("COUNT", false), ours("COUNT", true),   ours("SUM", false),
                                          ours("SUM", true),    ours("MIN", false),    ours("MAX", false),
                                          ours("AVERAGE", false), ours("AVERAGE", true)};
    EXPECT_EQ(got, sqlite(xs));
  }
}

}  // namespace
