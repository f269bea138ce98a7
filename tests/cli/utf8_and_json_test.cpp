// mogura's output for other tools: JSON lines, and the CSV layout in UTF-8.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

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
            "{\"row\":1,\"record\":1,\"seqno\":\"   1\",\"class\":1,\"class_name\":\"1.\",\"attribute\":2,"
            "\"attribute_name\":\"\",\"title\":\"1\",\"note\":\"n\uFFFD\",\"raw\":{\"note\":\"6e82\"},\"subject\":\"東京\"}\n");
  EXPECT_EQ(mogura("count --json").out, "{\"count\":1}\n");
  EXPECT_TRUE(mogura("classes --json").out.starts_with("{\"class\":1,\"name\":\"1.\"}\n{\"class\":2,\"name\":\"2.\"}\n"));
  const testing_support::ToolRun shown = mogura("show 1 --class 1 --json");
  EXPECT_EQ(shown.code, 0);
  EXPECT_TRUE(shown.out.starts_with("{\"row\":1,\"record\":1,\"caption\":")) << shown.out;
  EXPECT_NE(shown.out.find("\"raw\":{\"caption\":"), std::string::npos) << shown.out;
  EXPECT_TRUE(mogura("check --json").out.starts_with(
      "{\"records\":3,\"chain\":3,\"order_errors\":0,\"unknown\":0,\"texts\":[\"データファイルは存在しています。"));
}

TEST_F(ForTools, JsonTextsLeaveOutTheBlanksThatPadTheirFields) {
  // A new file's start cards: blank note, title and body, the start text padded with blanks.
  ASSERT_EQ(mogura("new").code, 0);
  EXPECT_EQ(mogura("list --class 1 --json").out,
            "{\"row\":1,\"record\":1,\"seqno\":\"   1\",\"class\":1,\"class_name\":\"1.\",\"attribute\":1,"
            "\"attribute_name\":\"\",\"title\":\"\",\"note\":\"\",\"subject\":\"ｽﾀｰﾄ\"}\n");
  EXPECT_EQ(mogura("show 1 --class 1 --json").out, "{\"row\":1,\"record\":1,\"caption\":\"(1.)\",\"text\":\"\"}\n");
  // The bytes under raw are the field's, blanks and all.
  write_file("in.csv", "2, 1,1,n,,a\x82  ,b\r\n");
  ASSERT_EQ(mogura("import in.csv --yes").code, 0);
  const std::string row = mogura("list --class 1 --json").out;
  EXPECT_NE(row.find("\"subject\":\"a\uFFFD\",\"raw\":{\"subject\":\"61822020\"}"), std::string::npos) << row;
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
  EXPECT_EQ(r.err, "mogura: in.csv の 3 行目: ☃ (U+2603) は Shift-JIS で保存できません。何もインポートしていません\n");
  EXPECT_EQ(read_file("QA.QAF"), before);
}

TEST_F(ForTools, AnImportInTheOtherEncodingIsRefusedWithTheHint) {
  write_file("utf8.csv", "2, 1,1,メモ,,東京,本文\r\n");
  write_file("sj.csv", *text::from_utf8("2, 1,1,メモ,,東京,本文\r\n"));
  write_file("ascii.csv", "2, 1,1,a,,b,c\r\n");
  const testing_support::ToolRun utf8 = mogura("import utf8.csv");
  EXPECT_EQ(utf8.code, 1);
  EXPECT_EQ(utf8.err, "mogura: utf8.csv はUTF-8のテキストのようです。UTF-8のファイルは --utf8 を付けて取り込みます\n");
  const testing_support::ToolRun sj = mogura("import sj.csv --utf8");
  EXPECT_EQ(sj.code, 1);
  EXPECT_EQ(sj.err, "mogura: sj.csv はShift-JISのテキストのようです。Shift-JISのファイルは --utf8 を付けずに取り込みます\n");
  // Nothing was written: no data file, no definition file.
  EXPECT_FALSE(file_exists("QA.QAF"));
  EXPECT_FALSE(file_exists("QA.CTL"));
  EXPECT_EQ(mogura("import ascii.csv").out, "1\n");
  EXPECT_EQ(mogura("import ascii.csv --utf8 --yes").out, "1\n");
  EXPECT_EQ(mogura("import utf8.csv --utf8 --yes").out, "1\n");
  EXPECT_EQ(mogura("import sj.csv --yes").out, "1\n");
}

// Every file the Shift-JIS round trip (export, then import) takes comes back from the UTF-8
// round trip as the same data file, bytes that are no character and codes that share a
// character with another included.
TEST_F(ForTools, Utf8RoundTripsMakeTheShiftJisRoundTripsDataFile) {
  std::string every_code;  // each two-byte code of CP932, sixty to a card
  int in_card = 0;
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (lead == 0xA0) lead = 0xE0;
    for (unsigned second = 0x40; second <= 0xFC; ++second) {
      if (second == 0x7F) continue;
      if (in_card == 0) every_code += "2, 1,1,n,a1,";
      every_code += static_cast<char>(lead);
      every_code += static_cast<char>(second);
      if (++in_card == 60) {
        every_code += ",b\r\n";
        in_card = 0;
      }
    }
  }
  every_code += ",b\r\n";
  // The demo's real cards, their note and subject shifted by one to three bytes and their
  // body tripled, so that the cuts of the note (10 bytes) and of the line (255) fall inside
  // characters of real text.
  std::string real;
  {
    const std::string sample = read_file(MOGURA_SOURCE_DIR "/assets/demo/sample.csv");
    for (std::size_t from = 0, end; (end = sample.find("\r\n", from)) != std::string::npos; from = end + 2) {
      std::vector<std::string> f;  // the seven fields
      for (std::size_t at = from, comma; f.size() < 7; at = comma + 1) {
        comma = f.size() == 6 ? end : sample.find(',', at);
        f.push_back(sample.substr(at, comma - at));
      }
      for (const char* shift : {"", "x", "xy", "xyz"}) {
        real += f[0] + "," + f[1] + "," + f[2] + "," + shift + f[3] + "," + f[4] + "," + shift + f[5] + "," + f[6] +
                f[6] + f[6] + "\r\n";
      }
    }
  }
  std::string long_body;  // 255-byte line cut inside a double-byte character
  for (int i = 0; i < 100; ++i) long_body += "\x8A\xBF";
  struct Case {
    const char* what;
    std::string csv;
  };
  const Case cases[] = {
      {"every code", every_code},
      {"real cards cut anywhere", real},
      {"a line cut inside a character", "2, 1,1,n,a1,\x93\x8C\x8B\x9E," + long_body + "\r\n"},
      {"cut notes and lone lead bytes", "2, 1,2,n\x82,a\x81,s\x82 x,\x82\r\n2, 2,1,0123456789\x82,,\x82,\r\n"},
      {"NEC row 13 and NEC-selected IBM beside JIS and IBM",
       "2, 1,1,\x87\x90\x81\xE0,\x87\x9A,\x81\xE6\x87\x9A\xFA\x5B\xED\x40\xFA\x5C\xEE\xF9\xFA\x54\x81\xCA,"
       "\x87\x54\xFA\x4A\xEE\xEF\xFA\x40\r\n"},
      {"bytes that are never characters", "2, 1,1,\x80\xA0\xFD,\xFE\xFF,\x85\x40\xEB\x40,\xF0\x40\r\n"},
      {"a lone LF in a note and a subject", "2, 1,1,a\nb,t,s\n\ns,body\r\n2, 1,3,,,x,\r\n"},
      {"continuation lines and ignored lines", "1,head\r\n2, 1,1,n,t,s,b\r\nmore\r\n3,x\r\n2, 2,1,,,,\r\n"},
  };
  for (const Case& c : cases) {
    write_file("in.csv", c.csv);
    ASSERT_EQ(mogura("import in.csv --yes").code, 0) << c.what;
    ASSERT_EQ(mogura("export --yes").code, 0) << c.what;
    ASSERT_EQ(mogura("import QA.CSV --yes").code, 0) << c.what;
    const std::string shift_jis_round = read_file("QA.QAF");
    ASSERT_EQ(mogura("export --utf8 --yes").code, 0) << c.what;
    const testing_support::ToolRun in = mogura("import --utf8 QA.CSV --yes");
    ASSERT_EQ(in.code, 0) << c.what << ": " << in.err;
    EXPECT_EQ(read_file("QA.QAF"), shift_jis_round) << c.what;
  }
}

TEST_F(ForTools, Utf8ExportWritesBytesThatAreNoCharacterInTheirOwnForm) {
  write_file("in.csv", "2, 1,1,n\x82,a1,\x87\x9A\x81\xE6,b\nc\r\n");
  ASSERT_EQ(mogura("import in.csv").code, 0);
  ASSERT_EQ(mogura("export --utf8").code, 0);
  EXPECT_EQ(read_file("QA.CSV"), "2, 1,1,n\uEF82,a1,∵\uFE00∵,b\uEF0Ac\r\n");
}

// A UTF-8 file with LF line ends, the usual kind on Linux, with CR LF, CR or all three.
TEST_F(ForTools, Utf8ImportTakesEveryLineEnd) {
  struct Case {
    const char* what;
    std::string csv;
    const char* count;
  };
  const Case cases[] = {
      {"LF", "2, 1,1,a,,東,b\n2, 1,1,b,,京,c\n2, 2,1,c,,都,d\n", "3\n"},
      {"CR LF", "2, 1,1,a,,東,b\r\n2, 1,1,b,,京,c\r\n2, 2,1,c,,都,d\r\n", "3\n"},
      {"CR", "2, 1,1,a,,東,b\r2, 1,1,b,,京,c\r2, 2,1,c,,都,d\r", "3\n"},
      {"mixed, no end at the end", "2, 1,1,a,,東,b\n2, 1,1,b,,京,c\r\n2, 2,1,c,,都,d\r2, 2,1,d,,府,e", "4\n"},
  };
  for (const Case& c : cases) {
    write_file("in.csv", c.csv);
    const testing_support::ToolRun in = mogura("import --utf8 in.csv --yes");
    EXPECT_EQ(in.code, 0) << c.what << ": " << in.err;
    EXPECT_EQ(in.out, c.count) << c.what;
    EXPECT_EQ(mogura("list --class 1").out, "   1\t1.\t        \t\ta\t東\t1\n   2\t1.\t        \t\tb\t京\t2\n")
        << c.what;
  }
  // A refusal names the line where it stands, counted at every line end.
  write_file("in.csv", "2, 1,1,a,,b,c\n2, 1,1,a,,b,c\r\n2, 1,1,a,,b,c\r2, 1,1,a,,\xC0\xAF\xFF,c\n");
  const testing_support::ToolRun r = mogura("import --utf8 in.csv --yes");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "mogura: in.csv の 4 行目: バイト C0 AF は UTF-8 ではありません。何もインポートしていません\n");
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
