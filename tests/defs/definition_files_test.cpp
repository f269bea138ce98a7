/*
 * Covers the five small text files that hold class names, field labels, titles, attribute names
 * and presets. Each loader takes a DataFile and a Definitions object: it creates a missing file
 * with default lines, or reads an existing one into lists that count from 1. Loading first puts a
 * list back to its start values, so a short or unreadable file leaves those values in the entries
 * it does not reach. For classes, loading and listing are separate steps: relist_classes() has to
 * run after load_class_list() before class_count is right. The tests write files by bare name in a
 * work folder and compare lists, file contents and folder listing.
 */
#include "defs/definition_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "defs/presets.h"
#include "support/scripted_host.h"
#include "support/fault_file_layer.h"
#include "os/io_result.h"
#include "support/work_dir.h"
#include "text/cp932.h"

namespace {

using testing_support::read_file;
using testing_support::write_file;

// Ends each line with CR LF, including the last, as the created files do. An empty vector gives an
// empty text.
std::string lines_of(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

std::string repeat_line(const std::string& line, int n) { return lines_of(std::vector<std::string>(n, line)); }

class DefsTest : public testing_support::InWorkDir {
 protected:
  // Sorted, since a directory is listed in no fixed order. Comparing the whole listing also
  // reveals temporary files left behind.
  std::vector<std::string> folder_files() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  host::ScriptedHost host;
  // Takes host in its constructor, so host must be declared before it.
  store::DataFile file{os::posix_file_layer(), host};
  defs::Definitions defs;
};

using Loader = std::function<void(store::DataFile&, defs::Definitions&)>;

// Ties a file name to its loader and the exact bytes created, so that creation, reloading and
// refused access are tested alike for each of the files.
struct FileCase {
  const char* name;
  Loader load;
  std::string created;  // contents of the file made when it is missing
};

const std::vector<FileCase>& file_cases() {
  // Built at the first call and then shared by the tests that loop over it. The defaults written
  // to a new file need not equal the start values in memory: a new preset file holds lines of 50
  // spaces, while entries beyond a short file hold ",,0,0,0,0,0,1".
  static const std::vector<FileCase> cases = {
      {"QA.CTL", defs::load_class_list, "1.\r\n2.\r\n3.\r\n4.\r\n5.\r\n6.\r\n7.\r\n8.\r\n9.\r\n10.\r\n"},
      {"QA_fld1.CTL", defs::fld_file_open, repeat_line("        ", 6)},
      {"QA_fld2.CTL", defs::fld2_file_open, repeat_line("", 26)},
      {"QA_fld3.CTL", defs::fld3_file_open, repeat_line("        ", 3)},
      {"QA_fld4.CTL", defs::fld4_file_open, repeat_line(std::string(50, ' '), 30)},
  };
  return cases;
}

TEST_F(DefsTest, MissingFilesAreCreatedWithTheirDefaults) {
  // One object is loaded by all five loaders in turn, so a loader that touched another's list
  // would show in the checks below.
  for (const FileCase& c : file_cases()) c.load(file, defs);
  for (const FileCase& c : file_cases()) EXPECT_EQ(read_file(c.name), c.created) << c.name;
  EXPECT_EQ(folder_files(), (std::vector<std::string>{"QA.CTL", "QA_fld1.CTL", "QA_fld2.CTL", "QA_fld3.CTL",
                                                      "QA_fld4.CTL"}));
  EXPECT_TRUE(host.messages.empty());

  EXPECT_EQ(defs::relist_classes(defs),
            (std::vector<std::string>{"1.", "2.", "3.", "4.", "5.", "6.", "7.", "8.", "9.", "10."}));
  EXPECT_EQ(defs.class_count, 10);
  // The entry behind the tenth class is empty, and that is what ends the list for
  // relist_classes().
  EXPECT_EQ(defs.class_names[11], "");
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(defs.field_names[i], "        ");
  for (int i = 1; i <= 26; ++i) EXPECT_EQ(defs.title_names[i], "");
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(defs.attr_names[i], "        ");
  for (int i = 1; i <= 30; ++i) EXPECT_EQ(defs.preset_lines[i], std::string(50, ' '));
  defs::rebuild_preset_titles(defs);
  for (int i = 1; i <= 30; ++i) EXPECT_EQ(defs.preset_titles[i], std::string(10, ' '));

  // Loaded again, the created files give the same lists.
  defs::Definitions again;
  for (const FileCase& c : file_cases()) c.load(file, again);
  EXPECT_EQ(again.class_names, defs.class_names);
  EXPECT_EQ(again.field_names, defs.field_names);
  EXPECT_EQ(again.title_names, defs.title_names);
  EXPECT_EQ(again.attr_names, defs.attr_names);
  EXPECT_EQ(again.preset_lines, defs.preset_lines);
}

// A file that exists but cannot be opened must not be overwritten with defaults. The refusal has
// to reach the caller as an IoError with its code, and the file keeps its contents.
TEST_F(DefsTest, WriteProtectedFileCountsAsMissingAndIsNotReplaced) {
  os::FaultFileLayer faults{os::posix_file_layer()};
  store::DataFile protected_file{faults, host};
  for (const FileCase& c : file_cases()) {
    write_file(c.name, "kept\r\n");
    // Removes the fault of the round before, so the next one counts from the first open again.
    faults.clear();
    // Persistent, so that a second open, as in an attempt to create the file, is refused as well.
    faults.fail(os::FileOp::Open, 1, os::kAccessDenied, /*persistent=*/true);
    defs::Definitions d;
    // A leftover from an earlier load. It must be gone although the open fails, which shows that
    // the list is reset before the file is opened.
    d.class_names[1] = "stale";
    try {
      c.load(protected_file, d);
      ADD_FAILURE() << c.name << " loaded";
    } catch (const os::IoError& e) {
      EXPECT_EQ(e.code(), os::kAccessDenied) << c.name;
      EXPECT_EQ(os::standard_error_text(e.code()), text::sj("ﾌｧｲﾙへのｱｸｾｽが拒否されました"));
    }
    EXPECT_EQ(read_file(c.name), "kept\r\n") << c.name;
    // The list keeps its start value.
    const std::string name = c.name;
    if (name == "QA.CTL") {
      for (const std::string& e : d.class_names) EXPECT_EQ(e, "");
    } else if (name == "QA_fld1.CTL") {
      for (int i = 1; i <= 6; ++i) EXPECT_EQ(d.field_names[i], std::string(8, ' '));
    } else if (name == "QA_fld2.CTL") {
      for (int i = 1; i <= 26; ++i) EXPECT_EQ(d.title_names[i], "");
    } else if (name == "QA_fld3.CTL") {
      for (int i = 1; i <= 3; ++i) EXPECT_EQ(d.attr_names[i], std::string(8, ' '));
    } else {
      // The start value of a preset, not the 50 spaces of a created file, since nothing was
      // created here.
      for (int i = 1; i <= 30; ++i) EXPECT_EQ(d.preset_lines[i], ",,0,0,0,0,0,1") << i;
    }
  }
  EXPECT_EQ(folder_files().size(), 5u);  // no temporary file left behind
}

// ---- The class list ----

TEST_F(DefsTest, EmptyClassListListsNoClass) {
  // An empty file is not a missing one: no defaults are written, and the list stays empty.
  write_file("QA.CTL", "");
  defs::load_class_list(file, defs);
  EXPECT_TRUE(defs::relist_classes(defs).empty());
  EXPECT_EQ(defs.class_count, 0);
  EXPECT_EQ(read_file("QA.CTL"), "");  // an existing file is only read
}

TEST_F(DefsTest, HundredClassesAndTheHundredAndFirstIgnored) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 101; ++i) lines.push_back(std::to_string(i) + ".c");
  write_file("QA.CTL", lines_of(lines));
  defs::load_class_list(file, defs);
  EXPECT_EQ(defs::relist_classes(defs).size(), 100u);
  EXPECT_EQ(defs.class_count, 100);
  EXPECT_EQ(defs.class_names[100], "100.c");
  EXPECT_EQ(defs.class_names[0], "");
}

TEST_F(DefsTest, EmptyLineEndsTheListButLaterLinesStayInMemory) {
  write_file("QA.CTL", "1.a\r\n2.b\r\n\r\n4.d\r\n");
  defs::load_class_list(file, defs);
  // Listing stops at the first empty name, while loading reads on. Class 4 is therefore held in
  // memory but is neither listed nor counted.
  EXPECT_EQ(defs::relist_classes(defs), (std::vector<std::string>{"1.a", "2.b"}));
  EXPECT_EQ(defs.class_count, 2);
  EXPECT_EQ(defs.class_names[4], "4.d");
}

TEST_F(DefsTest, ClassLinesAreCutByBytesAndReadByTheTextFileRules) {
  const std::string a = text::sj("あ");
  std::string long_name;
  for (int i = 0; i < 11; ++i) long_name += a;  // 22 bytes
  // Each line tries one rule: a prefix and trailing space are kept, 22 bytes are cut to 20 (ten of
  // the eleven characters), a lone LF stays inside the entry, and the byte 1A ends the file before
  // "5.e".
  write_file("QA.CTL", "7.x \r\n" + long_name + "\r\n" + "3.c\nstill 3\r\n" + "4.d\x1A" + "5.e\r\n");
  defs::load_class_list(file, defs);
  EXPECT_EQ(defs.class_names[1], "7.x ");  // kept as stored: prefix and spaces
  EXPECT_EQ(defs.class_names[2], long_name.substr(0, 20));
  EXPECT_EQ(defs.class_names[3], "3.c\nstill 3");
  EXPECT_EQ(defs.class_names[4], "4.d");
  EXPECT_EQ(defs.class_names[5], "");
  EXPECT_EQ(defs::relist_classes(defs).size(), 4u);
}

TEST_F(DefsTest, ClassListLoadEmptiesTheEntriesOfTheLastLoad) {
  // Fills ten entries, so the shorter list loaded next has something to clear away.
  defs::load_class_list(file, defs);  // creates ten classes
  write_file("QA.CTL", "1.only\r\n");
  defs::load_class_list(file, defs);
  EXPECT_EQ(defs.class_names[1], "1.only");
  for (int k = 2; k <= 100; ++k) EXPECT_EQ(defs.class_names[k], "") << k;
  EXPECT_EQ(defs.class_count, 0);  // until relisted
  EXPECT_EQ(defs::relist_classes(defs).size(), 1u);
}

// ---- Field labels, titles and attribute names ----

TEST_F(DefsTest, ShortFieldFileLeavesTheRestAtTheirStartValues) {
  // Two lines for six labels. The missing four keep eight spaces, which is not the same as the
  // empty text an empty line would give.
  write_file("QA_fld1.CTL", "Class\r\nAttr\r\n");
  defs::fld_file_open(file, defs);
  EXPECT_EQ(defs.field_names[1], "Class");
  EXPECT_EQ(defs.field_names[2], "Attr");
  for (int i = 3; i <= 6; ++i) EXPECT_EQ(defs.field_names[i], "        ") << i;

  // The first read of an empty file still yields one empty line, so entry 1 loses its spaces.
  // Entry 2 is not read and keeps them.
  write_file("QA_fld3.CTL", "");  // an empty file gives an empty entry 1
  defs::fld3_file_open(file, defs);
  EXPECT_EQ(defs.attr_names[1], "");
  EXPECT_EQ(defs.attr_names[2], "        ");
}

TEST_F(DefsTest, FieldLinesAreCutToTheirLimits) {
  // Entries are cut to 8 bytes. The list has three places, so the fourth line is not read into it,
  // and the empty second line does not end the list as it would for classes.
  write_file("QA_fld3.CTL", "123456789012\r\n\r\n" + std::string(300, 'L') + "\r\nextra\r\n");
  defs::fld3_file_open(file, defs);
  EXPECT_EQ(defs.attr_names[1], "12345678");
  EXPECT_EQ(defs.attr_names[2], "");  // an empty line is just an empty entry
  EXPECT_EQ(defs.attr_names[3], "LLLLLLLL");

  // The byte 1A ends the file ahead of the CR LF, so no second, empty entry is read and entry 2
  // keeps its spaces.
  write_file("QA_fld1.CTL", std::string(9, 'f') + "\x1A" + "\r\n");
  defs::fld_file_open(file, defs);
  EXPECT_EQ(defs.field_names[1], "ffffffff");
  EXPECT_EQ(defs.field_names[2], "        ");
}

TEST_F(DefsTest, TitleFileOfTwentyFiveOrTwentySevenLines) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 27; ++i) lines.push_back("title " + std::to_string(i) + std::string(20, '.'));
  write_file("QA_fld2.CTL", lines_of(std::vector<std::string>(lines.begin(), lines.begin() + 25)));
  defs::fld2_file_open(file, defs);
  // The vector counts from 0 and the titles from 1, so entry 25 comes from lines[24].
  EXPECT_EQ(defs.title_names[25], lines[24].substr(0, 20));
  EXPECT_EQ(defs.title_names[26], "");

  write_file("QA_fld2.CTL", lines_of(lines));
  defs::fld2_file_open(file, defs);
  EXPECT_EQ(defs.title_names[26], lines[25].substr(0, 20));
  // The key "zz" leads to the last title, entry 26; the line after it in the file has no place in
  // the list.
  EXPECT_EQ(*defs.title_for_key("zz"), lines[25].substr(0, 20));
}

TEST_F(DefsTest, LoneLineFeedsStayInsideAnEntry) {
  write_file("QA_fld2.CTL", "a\nb\r\nc\r\n");
  defs::fld2_file_open(file, defs);
  EXPECT_EQ(defs.title_names[1], "a\nb");
  EXPECT_EQ(defs.title_names[2], "c");
  EXPECT_EQ(defs.title_names[3], "");
}

// ---- Presets ----

TEST_F(DefsTest, PresetFileOfTwelveLines) {
  std::vector<std::string> lines;
  // Each line is valid and unlike the start value, so the border between lines read and entries
  // left alone lies clearly after entry 12.
  for (int i = 1; i <= 12; ++i) lines.push_back("k" + std::to_string(i) + ",,1,1,1,0,1,3");
  write_file("QA_fld4.CTL", lines_of(lines));
  defs::fld4_file_open(file, defs);
  EXPECT_EQ(defs.preset_lines[12], "k12,,1,1,1,0,1,3");
  for (int i = 13; i <= 30; ++i) EXPECT_EQ(defs.preset_lines[i], ",,0,0,0,0,0,1") << i;
}

TEST_F(DefsTest, PresetLinesAreCutToFiftyBytes) {
  // This line has 20 + 1 + 20 + 13 = 54 bytes. The cut at 50 keeps ",1,0,1,0," behind the second
  // text, so four flags survive and the fields behind them are read as empty.
  const std::string line = std::string(20, 'A') + "," + std::string(20, 'B') + ",1,0,1,0,1,12";
  write_file("QA_fld4.CTL", line + "\r\n" + std::string(31, 'x') + "," + std::string(40, 'y') + "\r\n");
  defs::fld4_file_open(file, defs);
  EXPECT_EQ(defs.preset_lines[1], line.substr(0, 50));
  EXPECT_EQ(defs.preset_lines[2].size(), 50u);
  EXPECT_EQ(defs.preset_lines[3], ",,0,0,0,0,0,1");
  // The two 20-byte texts leave room for four flags: AND/OR and the range are lost.
  const defs::PresetFields f = defs::read_preset(defs.preset_lines[1]);
  EXPECT_EQ(f.range_flag, "0");
  EXPECT_EQ(f.and_flag, "");
  EXPECT_EQ(f.range, "");
}

TEST_F(DefsTest, WrittenDefinitionFileHasCrLfLines) {
  write_file("QA_fld3.CTL", "old\r\nlines\r\nhere\r\nmore\r\n");
  // Three new lines replace four old ones, so a remainder of the old file would show at the end.
  // The empty entry is written as an empty line, which keeps "C" in third place when the file is
  // loaded again.
  defs::write_definition_file(file, defs::kAttrFile, {"A", "", "C"});
  EXPECT_EQ(read_file("QA_fld3.CTL"), "A\r\n\r\nC\r\n");
  EXPECT_EQ(folder_files(), std::vector<std::string>{"QA_fld3.CTL"});
}

}  // namespace
