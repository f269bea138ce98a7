/*
 * Checks how a preset line is split at its commas, how its title is made from the first two
 * fields, and what the lookups of a set of definitions return. The first tests are tables: a line
 * goes through read_preset or preset_title, and the result is compared whole, spaces included. The
 * last two fill a Definitions object by hand from index 1, so no definition file is needed.
 */
#include "defs/presets.h"

#include <gtest/gtest.h>

#include "text/cp932.h"

namespace {

using Fields = std::array<std::string, 8>;

// Puts the eight fields into an array in the order of the line, so that one comparison covers them
// and a shifted field shows up.
Fields fields_of(std::string_view line) {
  const defs::PresetFields f = defs::read_preset(line);
  return {f.select_data1, f.select_data2, f.attr_flag1, f.attr_flag2,
          f.attr_flag3,   f.range_flag,   f.and_flag,   f.range};
}

TEST(PresetReading, FieldsBetweenCommas) {
  struct Case {
    const char* name;
    std::string line;
    Fields fields;
  };
  // A field counts only when a comma ends it, except the range, which takes up to two bytes after
  // the seventh comma. That is why "x,y,1,0,1,0,1" loses its last 1 and "abc" gives eight empty
  // fields.
  const Case cases[] = {
      {"default line", ",,0,0,0,0,0,1", {"", "", "0", "0", "0", "0", "0", "1"}},
      {"full line", "cat,dog,1,0,1,1,1,12", {"cat", "dog", "1", "0", "1", "1", "1", "12"}},
      {"no comma", std::string(50, ' '), {"", "", "", "", "", "", "", ""}},
      {"no comma, text", "abc", {"", "", "", "", "", "", "", ""}},
      {"range cut to 2 bytes", ",,1,1,1,1,1,123", {"", "", "1", "1", "1", "1", "1", "12"}},
      {"range up to an eighth comma", ",,1,1,1,1,1,7,9", {"", "", "1", "1", "1", "1", "1", "7"}},
      {"comma in a search text shifts the fields", "a,b,c,1,1,1,0,1,5", {"a", "b", "c", "1", "1", "1", "0", "1"}},
      {"six commas: AND/OR has no comma", "x,y,1,0,1,0,1", {"x", "y", "1", "0", "1", "0", "", ""}},
      {"seven commas, range lost", "x,y,1,0,1,0,1,", {"x", "y", "1", "0", "1", "0", "1", ""}},
      {"one comma", "only,", {"only", "", "", "", "", "", "", ""}},
      {"flags kept as read", ",,yes,2, ,0,1,1", {"", "", "yes", "2", " ", "0", "1", "1"}},
  };
  for (const Case& c : cases) EXPECT_EQ(fields_of(c.line), c.fields) << c.name;
}

TEST(PresetReading, RangeCutMaySplitADoubleByteCharacter) {
  const std::string wide = text::sj("あい");
  EXPECT_EQ(defs::read_preset(",,0,0,0,0,0," + wide).range, wide.substr(0, 2));
  // The x takes one of the two bytes, so only the lead byte of the first wide character is left.
  EXPECT_EQ(defs::read_preset(",,0,0,0,0,0,x" + wide).range, "x" + wide.substr(0, 1));
}

TEST(PresetTitles, BuiltFromTheTwoSearchTexts) {
  struct Case {
    const char* name;
    std::string line;
    std::string title;
  };
  const std::string t20(20, 'T');
  // An empty first text stands as ten spaces; a second text adds one space and itself, and the
  // whole is cut to 20 bytes. With 16 digits and "dogs" that is 16 + 1 + 3, so the s is lost.
  const Case cases[] = {
      {"two texts", "cat,dog,1,1,1,0,0,1", "cat dog"},
      {"first only", "cat,,1,1,1,0,0,1", "cat"},
      {"second only: eleven spaces and it", ",abcd,1,1,1,0,0,1", std::string(11, ' ') + "abcd"},
      {"second only, cut", ",abcdefghijklmn,1,1,1,0,0,1", std::string(11, ' ') + "abcdefghi"},
      {"two empty: ten spaces", ",,0,0,0,0,0,1", std::string(10, ' ')},
      {"no comma: ten spaces", std::string(50, ' '), std::string(10, ' ')},
      {"cut to 20", t20 + ",dog,1,1,1,0,0,1", t20},
      {"joined then cut", "0123456789012345,dogs,1", "0123456789012345 dog"},
      {"a first text of the file longer than 20", std::string(25, 'L') + ",", std::string(20, 'L')},
  };
  for (const Case& c : cases) EXPECT_EQ(defs::preset_title(c.line), c.title) << c.name;
}

TEST(PresetTitles, RebuildFillsAllThirty) {
  defs::Definitions d;
  for (int k = 1; k <= 30; ++k) d.preset_lines[k] = defs::kDefaultPresetLine;
  d.preset_lines[3] = "x,y,1,1,1,0,0,1";
  d.preset_lines[30] = ",z,";
  defs::rebuild_preset_titles(d);
  EXPECT_EQ(d.preset_titles[1], std::string(10, ' '));
  EXPECT_EQ(d.preset_titles[3], "x y");
  EXPECT_EQ(d.preset_titles[30], std::string(11, ' ') + "z");
}

TEST(DefinitionLookups, TitlesByLetterClassesAndAttributes) {
  defs::Definitions d;
  for (int i = 1; i <= 26; ++i) d.title_names[i] = "t" + std::to_string(i);
  for (int i = 1; i <= 100; ++i) d.class_names[i] = std::to_string(i) + ".";
  d.attr_names = {"", "A1", "A2", "A3"};

  ASSERT_NE(d.title_for_key("a"), nullptr);
  EXPECT_EQ(*d.title_for_key("a12345"), "t1");
  EXPECT_EQ(*d.title_for_key("z"), "t26");
  // The backquote and the brace are the neighbours of a and z in the character table, so they test
  // both ends of the range.
  for (std::string key : {"", "A", "`", "{", " a", "\x82\xA0", "1"}) {
    EXPECT_EQ(d.title_for_key(key), nullptr) << key;
  }

  EXPECT_EQ(d.class_name(0), "");
  EXPECT_EQ(d.class_name(100), "100.");
  EXPECT_EQ(d.class_name(101), "");
  EXPECT_EQ(d.class_name(-1), "");
  EXPECT_EQ(d.attr_name(1), "A1");
  EXPECT_EQ(d.attr_name(3), "A3");
  EXPECT_EQ(d.attr_name(0), "");
  EXPECT_EQ(d.attr_name(4), "");
}

}  // namespace
