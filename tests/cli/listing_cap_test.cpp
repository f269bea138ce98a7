// A listing holds the grid's 5000 rows and says so when it left rows out; --all lists
// and lets the edits reach every row.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/run_tool.h"
#include "support/work_dir.h"

namespace {

using testing_support::InWorkDir;
using testing_support::read_file;
using testing_support::write_file;

testing_support::ToolRun mogura(const std::string& args) { return testing_support::run_tool(MOGURA_EXE, args); }

std::size_t lines(const std::string& s) { return static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n')); }

const char* const kCapped = "5000行までを表示しました（すべての行は --all で表示します）\n";

// Class 1 holds 5,200 cards whose subjects are their row numbers, class 2 exactly 5,000.
class ListingCap : public InWorkDir {
 protected:
  static void SetUpTestSuite() {
    std::string csv;
    for (int r = 1; r <= 5200; ++r) csv += "2, 1,1,,,s" + std::to_string(r) + ",\r\n";
    for (int r = 1; r <= 5000; ++r) csv += "2, 2,1,,,t" + std::to_string(r) + ",\r\n";
    cards_ = new std::string(csv);
  }
  static void TearDownTestSuite() {
    delete cards_;
    cards_ = nullptr;
  }
  void SetUp() override {
    write_file("in.csv", *cards_);
    ASSERT_EQ(mogura("import in.csv").out, "10200\n");
  }
  // The subject of row r of class 1 in the listing of every row.
  static std::string row_subject(int r) {
    const std::string all = mogura("list --class 1 --all").out;
    std::size_t at = 0;
    for (int k = 1; k < r; ++k) at = all.find('\n', at) + 1;
    const std::string line = all.substr(at, all.find('\n', at) - at);
    // seqno, class, attribute, title, note, subject, record
    std::size_t cell = 0;
    for (int k = 0; k < 5; ++k) cell = line.find('\t', cell) + 1;
    return line.substr(cell, line.find('\t', cell) - cell);
  }

 private:
  static std::string* cards_;
};
std::string* ListingCap::cards_ = nullptr;

TEST_F(ListingCap, AListingSaysWhenItLeftRowsOutAndAllListsThem) {
  const testing_support::ToolRun capped = mogura("list --class 1");
  EXPECT_EQ(capped.code, 0);
  EXPECT_EQ(lines(capped.out), 5000u);
  EXPECT_EQ(capped.err, kCapped);
  const testing_support::ToolRun all = mogura("list --class 1 --all --json");
  EXPECT_EQ(all.code, 0);
  EXPECT_EQ(lines(all.out), 5200u);
  EXPECT_EQ(all.err, "");
  EXPECT_NE(all.out.find("{\"row\":5200,"), std::string::npos);
  // A search, through the search index or the walk, the same.
  const testing_support::ToolRun found = mogura("list --k1 s");
  EXPECT_EQ(lines(found.out), 5000u);
  EXPECT_EQ(found.err, kCapped);
  EXPECT_EQ(lines(mogura("list --k1 s --all").out), 5200u);
  // Exactly a grid's worth leaves nothing out.
  const testing_support::ToolRun full = mogura("list --class 2");
  EXPECT_EQ(lines(full.out), 5000u);
  EXPECT_EQ(full.err, "");
}

// --all prints its rows as it finds them: the grid's rows first, byte for byte, then the
// rest numbered on; through the search index or the walk alike; nothing found is told.
TEST_F(ListingCap, AllPrintsTheGridsRowsThenTheRest) {
  const std::string grid = mogura("list --class 1").out;
  const testing_support::ToolRun all = mogura("list --class 1 --all");
  EXPECT_EQ(all.code, 0);
  EXPECT_EQ(all.err, "");
  ASSERT_EQ(lines(all.out), 5200u);
  EXPECT_EQ(all.out.substr(0, grid.size()), grid);
  const std::string last = all.out.substr(all.out.rfind('\n', all.out.size() - 2) + 1);
  EXPECT_EQ(last.substr(0, 5), "5200\t") << last;
  EXPECT_NE(last.find("\ts5200\t"), std::string::npos) << last;
  const testing_support::ToolRun found = mogura("list --k1 s --all");
  EXPECT_EQ(lines(found.out), 5200u);
  EXPECT_EQ(found.out, mogura("list --k1 s --all --no-index").out);
  const testing_support::ToolRun none = mogura("list --k1 zzz --all");
  EXPECT_EQ(none.code, 1);
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(none.err, "ﾃﾞｰﾀが見つかりません\n");
}

TEST_F(ListingCap, RowsPastTheGridAreReachedWithAllOnly) {
  const std::string before = read_file("QA.QAF");
  const std::string hint = " (一覧の行数: 5000)。5000行より後の行は --all を付けて指定します\n";
  const testing_support::ToolRun shown = mogura("show 5100 --class 1");
  EXPECT_EQ(shown.code, 1);
  EXPECT_EQ(shown.err, "5100 行目は一覧にありません。5000行より後の行は --all を付けて指定します\n");
  for (const char* args : {"modify 5100 --class 1 --subject x", "delete 5100 --class 1", "insert 5100 --class 1"}) {
    const testing_support::ToolRun r = mogura(args);
    EXPECT_EQ(r.code, 1) << args;
    EXPECT_EQ(r.err, "mogura: 5100 行目は一覧にありません" + hint) << args;
  }
  EXPECT_EQ(read_file("QA.QAF"), before);

  EXPECT_EQ(mogura("show 5100 --class 1 --all").code, 0);
  ASSERT_EQ(mogura("modify 5100 --class 1 --all --subject x").code, 0);
  EXPECT_EQ(row_subject(5100), "x");
  EXPECT_EQ(mogura("delete 5101 5110 --class 1 --all").out, "10\n");
  EXPECT_EQ(row_subject(5101), "s5111");
  ASSERT_EQ(mogura("insert 5101 --class 1 --all --subject ins").code, 0);
  EXPECT_EQ(row_subject(5101), "ins");
  EXPECT_EQ(row_subject(5102), "s5111");
  write_file("edit.jsonl", "{\"op\":\"modify\",\"row\":5190,\"class\":1,\"all\":true,\"subject\":\"b\"}\n");
  ASSERT_EQ(mogura("batch edit.jsonl").code, 0);
  EXPECT_EQ(row_subject(5190), "b");
  EXPECT_EQ(mogura("count").out, "10191\n");
}

}  // namespace
