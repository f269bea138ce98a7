// Cards an older program stored with an attribute digit other than 1 to 3: listed, counted,
// checked and exported as cards of attribute 1, their stored code kept; and the tool's
// edits give attributes 1 to 3 only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_tool.h"
#include "support/work_dir.h"
#include "text/cp932.h"

namespace {

using testing_support::InWorkDir;
using testing_support::read_file;
using testing_support::write_file;

testing_support::ToolRun mogura(const std::string& args) { return testing_support::run_tool(MOGURA_EXE, args); }

// One 340-byte record as the layout lays it out: kind, both links, the code at 24, the
// note, title key and body blank to their capacity and the subject as the entry dialog
// stores a typed one, of its own length.
std::string record(int kind, int next, int code, const std::string& subject = "") {
  std::string r(340, '\0');
  r[0] = static_cast<char>(kind);
  for (int at : {4, 8}) {
    for (int k = 0; k < 4; ++k) r[static_cast<std::size_t>(at + k)] = static_cast<char>((next >> (8 * k)) & 0xFF);
  }
  auto text = [&r](std::size_t at, std::size_t capacity, std::string s) {
    r[at] = static_cast<char>(s.empty() ? capacity : s.size());
    s.resize(capacity, ' ');
    r.replace(at + 1, capacity, s);
  };
  text(12, 10, "");
  r[24] = static_cast<char>(code & 0xFF);
  r[25] = static_cast<char>((code >> 8) & 0xFF);
  text(26, 6, "");
  text(33, 128, subject);
  text(162, 175, "");
  return r;
}

// The codes stored in a data file, record by record.
std::vector<int> codes(const std::string& file) {
  std::vector<int> out;
  for (std::size_t at = 0; at + 340 <= file.size(); at += 340) {
    out.push_back(static_cast<std::int16_t>(static_cast<unsigned char>(file[at + 24]) |
                                            static_cast<unsigned char>(file[at + 25]) << 8));
  }
  return out;
}

class StoredAttributes : public InWorkDir {
 protected:
  // 17 cards of classes 1 to 3 in chain order, nine of them with an attribute 0 or 4 to 9;
  // the attributes named A, B and C.
  void SetUp() override {
    const int cards[] = {11, 10, 14, 19, 12, 13, 21, 25, 26, 27, 28, 20, 31, 39, 34, 32, 33};
    std::string file = record(1, 1, 0);
    int n = 1;
    for (const int code : cards) {
      file += record(2, n + 1, code, "s" + std::to_string(code));
      stored.push_back(code);
      ++n;
    }
    file += record(3, n + 1, 0);
    write_file("QA.QAF", file);
    write_file("QA_fld3.CTL", "A\r\nB\r\nC\r\n");
  }
  std::vector<int> stored;
};

TEST_F(StoredAttributes, AreListedCountedAndCheckedAsAttributeOne) {
  EXPECT_EQ(mogura("count").out, "17\n");
  const testing_support::ToolRun check = mogura("check --json");
  EXPECT_NE(check.out.find("\"unknown\":0,"), std::string::npos) << check.out;
  // Class 1: the cards of codes 10, 14 and 19 stand under attribute 1's name and box.
  const testing_support::ToolRun all = mogura("list --class 1 --json");
  EXPECT_EQ(all.code, 0) << all.err;
  for (const char* subject : {"s10", "s14", "s19"}) {
    EXPECT_NE(all.out.find(std::string("\"attribute\":1,\"attribute_name\":\"A\",\"title\":\"\",\"note\":\"\",\"subject\":\"") + subject +
                           "\"}"),
              std::string::npos)
        << subject << '\n'
        << all.out;
  }
  const testing_support::ToolRun first = mogura("list --class 1 --attrs 1");
  EXPECT_EQ(first.out.find("s12"), std::string::npos);
  for (const char* subject : {"s11", "s10", "s14", "s19"}) EXPECT_NE(first.out.find(subject), std::string::npos) << subject;
  const testing_support::ToolRun second = mogura("list --class 2 --attrs 23");
  EXPECT_EQ(second.code, 1);  // class 2 holds attribute 1 only, as listed
  EXPECT_EQ(mogura("list --class 3 --attrs 23").out.find("s39"), std::string::npos);
}

TEST_F(StoredAttributes, ExportAndImportKeepEveryCardWithItsCode) {
  for (const char* utf8 : {"", " --utf8"}) {
    SCOPED_TRACE(utf8[0] ? "UTF-8" : "Shift-JIS");
    ASSERT_EQ(mogura(std::string("export --yes") + utf8).code, 0);
    const std::string csv = read_file("QA.CSV");
    EXPECT_NE(csv.find("2, 1,0,"), std::string::npos) << csv;
    EXPECT_NE(csv.find("2, 3,9,"), std::string::npos) << csv;
    write_file("out.csv", csv);
    const testing_support::ToolRun in = mogura(std::string("import out.csv --yes") + utf8);
    EXPECT_EQ(in.code, 0) << in.err;
    EXPECT_EQ(in.out, "17\n");
    const std::vector<int> back = codes(read_file("QA.QAF"));
    ASSERT_EQ(back.size(), 19u);
    EXPECT_EQ(std::vector<int>(back.begin() + 1, back.end() - 1), stored);
    ASSERT_EQ(mogura(std::string("export --yes") + utf8).code, 0);
    EXPECT_EQ(read_file("QA.CSV"), csv);
  }
}

TEST_F(StoredAttributes, AModifyKeepsTheStoredCodeUnlessGivenOne) {
  // Row 2 of class 1 is the card of code 10.
  ASSERT_EQ(mogura("modify 2 --class 1 --subject x").code, 0);
  EXPECT_EQ(codes(read_file("QA.QAF"))[2], 10);
  ASSERT_EQ(mogura("modify 2 --class 1 --set-attr 3").code, 0);
  EXPECT_EQ(codes(read_file("QA.QAF"))[2], 13);
}

TEST_F(StoredAttributes, EditsRefuseAttributesOutsideOneToThree) {
  const std::string before = read_file("QA.QAF");
  write_file("edits.jsonl", "{\"op\":\"add\",\"class\":1,\"attr\":2}\n{\"op\":\"add\",\"class\":1,\"attr\":7}\n");
  struct Case {
    const char* args;
    const char* told;
  };
  const Case cases[] = {
      {"add --class 1 --attr 4", "mogura: 属性は1から3までです: --attr 4\n"},
      {"add --class 1 --attr 10", "mogura: 属性は1から3までです: --attr 10\n"},
      {"insert 2 --class 1 --attr 9", "mogura: 属性は1から3までです: --attr 9\n"},
      {"modify 1 --class 1 --set-attr 5", "mogura: 属性は1から3までです: --set-attr 5\n"},
      {"batch edits.jsonl", "mogura: edits.jsonl の 2 行目: 属性は1から3までです: --attr 7。何も書き込んでいません\n"},
  };
  for (const Case& c : cases) {
    const testing_support::ToolRun r = mogura(c.args);
    EXPECT_EQ(r.code, 1) << c.args;
    EXPECT_EQ(r.err, c.told) << c.args;
    EXPECT_EQ(read_file("QA.QAF"), before) << c.args;
  }
}

}  // namespace
