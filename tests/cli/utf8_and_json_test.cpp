// mogura's output for other tools: JSON lines, and the CSV layout in UTF-8.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/run_tool.h"
#include "support/work_dir.h"
#include "text/cp932.h"

namespace {

using testing_support::InWorkDir;
using testing_support::file_exists;
using testing_support::read_file;
using testing_support::write_file;

testing_support::ToolRun mogura(const std::string& args) { return testing_support::run_tool(MOGURA_EXE, args); }

class ForTools : public InWorkDir {};

TEST_F(ForTools, JsonLinesKeepBytesThatAreNoCharacterAsRaw) {
  // The note ends in the lead byte of a double-byte character cut in half.
  write_file("in.csv", "2, 1,2,n\x82,a1,\x93\x8C\x8B\x9E,b\r\n");
  ASSERT_EQ(mogura("import in.csv").code, 0);
  EXPECT_EQ(mogura("list --class 1 --json").out,
            "{\"row\":1,\"record\":1,\"seqno\":\"   1\",\"class\":\"1.\",\"attribute\":\"        \",\"title\":\"1\","
            "\"note\":\"n\uFFFD\",\"raw\":{\"note\":\"6e82\"},\"subject\":\"東京\"}\n");
  EXPECT_EQ(mogura("count --json").out, "{\"count\":1}\n");
  EXPECT_TRUE(mogura("classes --json").out.starts_with("{\"class\":1,\"name\":\"1.\"}\n{\"class\":2,\"name\":\"2.\"}\n"));
  const testing_support::ToolRun shown = mogura("show 1 --class 1 --json");
  EXPECT_EQ(shown.code, 0);
  EXPECT_TRUE(shown.out.starts_with("{\"row\":1,\"record\":1,\"caption\":")) << shown.out;
  EXPECT_NE(shown.out.find("\"raw\":{\"caption\":"), std::string::npos) << shown.out;
  EXPECT_TRUE(mogura("check --json").out.starts_with(
      "{\"records\":3,\"chain\":3,\"order_errors\":0,\"unknown\":0,\"texts\":[\"データファイルは存在しています。"));
}

TEST_F(ForTools, Utf8ImportCountsLimitsInShiftJisAndTakesAByteOrderMark) {
  // Ten bytes of note in Shift-JIS are fifteen in UTF-8; 63 kanji of subject are 126.
  std::string subject;
  for (int i = 0; i < 63; ++i) subject += "漢";
  write_file("in.csv", "\xEF\xBB\xBF" "2, 1,1,メモメモメ,a1," + subject + ",本文\r\n2, 2,3,,,短い,\r\n");
  const testing_support::ToolRun in = mogura("import --utf8 in.csv");
  EXPECT_EQ(in.code, 0) << in.err;
  EXPECT_EQ(in.out, "2\n");
  EXPECT_EQ(mogura("list --class 1").out, "   1\t1.\t        \t1\tメモメモメ\t" + subject + "\t1\n");
  // The same cards from Shift-JIS text make the same file.
  const std::string from_utf8 = read_file("QA.QAF");
  write_file("sj.csv", *text::from_utf8("2, 1,1,メモメモメ,a1," + subject + ",本文\r\n2, 2,3,,,短い,\r\n"));
  ASSERT_EQ(mogura("import sj.csv --yes").code, 0);
  EXPECT_EQ(read_file("QA.QAF"), from_utf8);
}

TEST_F(ForTools, AnUnstorableCharacterRefusesTheWholeUtf8File) {
  ASSERT_EQ(mogura("new").code, 0);
  const std::string before = read_file("QA.QAF");
  write_file("in.csv", "2, 1,1,a,b,c,d\r\n2, 1,1,a,b,c,d\r\n2, 1,1,a,b,☃,d\r\n");
  const testing_support::ToolRun r = mogura("import --utf8 in.csv --yes");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "mogura: in.csv line 3: ☃ (U+2603) cannot be stored in Shift-JIS; nothing imported\n");
  EXPECT_EQ(read_file("QA.QAF"), before);
}

TEST_F(ForTools, Utf8ExportIsTheShiftJisExportInUtf8) {
  // A subject with a line break, and a line cut inside a double-byte character.
  std::string long_body;
  for (int i = 0; i < 100; ++i) long_body += "\x8A\xBF";
  write_file("in.csv", "2, 1,1,n,a1,\x93\x8C\x8B\x9E,b\r\n2, 2,2,n,b,s," + long_body + "\r\n");
  ASSERT_EQ(mogura("import in.csv").code, 0);
  ASSERT_EQ(mogura("export").code, 0);
  const std::string sjis = read_file("QA.CSV");
  ASSERT_EQ(mogura("export --utf8 --yes").code, 0);
  const std::string utf8 = read_file("QA.CSV");
  EXPECT_EQ(utf8, text::to_utf8(sjis));
  EXPECT_TRUE(utf8.starts_with("2, 1,1,n,a1,東京,b\r\n"));
  EXPECT_NE(utf8.find("\uFFFD\r\n"), std::string::npos);
}

// The demo folder's cards exported in UTF-8 read in Python's csv module as the same cells
// as the Shift-JIS export split at its commas, and come back as the same data file.
TEST_F(ForTools, DemoCardsOpenInPythonsCsvModuleAndComeBack) {
  if (std::system("python3 -c 'import csv' 2>/dev/null") != 0) GTEST_SKIP() << "no python3";
  const std::string demo = dir.file("demo");
  ASSERT_EQ(std::system(("MOGURA=" MOGURA_EXE " " MOGURA_SOURCE_DIR "/scripts/make-demo.sh " + demo + " >/dev/null").c_str()),
            0);
  ASSERT_EQ(mogura("-C demo export").code, 0);
  ASSERT_EQ(std::rename("demo/QA.CSV", "sj.csv"), 0);
  ASSERT_EQ(mogura("-C demo export --utf8").code, 0);
  ASSERT_NE(read_file("demo/QA.CSV").substr(0, 3), "\xEF\xBB\xBF");
  write_file("cells.py",
             "import csv, sys\n"
             "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
             "    rows = list(csv.reader(f))\n"
             "lines = open(sys.argv[2], 'rb').read().decode('cp932').split('\\r\\n')[:-1]\n"
             "want = [line.split(',', 6) if line else [] for line in lines]\n"
             "assert rows == want, (rows[:2], want[:2])\n"
             "assert rows[0][5] == '日本の地理のクラスです', rows[0]\n"
             "assert all(len(r) == 7 for r in rows if r and r[0] == '2')\n"
             "print(len(rows))\n");
  const testing_support::ToolRun py = testing_support::run_tool("python3", "cells.py demo/QA.CSV sj.csv");
  EXPECT_EQ(py.code, 0) << py.err;
  EXPECT_EQ(py.out, "35\n");
  ASSERT_EQ(mogura("-C demo import ../sj.csv --yes").code, 0);
  const std::string shift_jis_round = read_file("demo/QA.QAF");
  ASSERT_EQ(mogura("-C demo import --utf8 QA.CSV --yes").code, 0);
  EXPECT_EQ(read_file("demo/QA.QAF"), shift_jis_round);
}

}  // namespace
