/*
 * Checks a round trip of a preset: FormActivate fills the form's controls from the chosen preset
 * line, and BitBtn1Click joins the controls into one comma-separated line in defs.preset_edit. The
 * form works on the Definitions it is given, so the tests set lines and names there and read the
 * result there.
 */
#include <gtest/gtest.h>

#include "defs/presets.h"
#include "ui/tform8.h"

namespace {

struct Editor {
  // Must stay declared before form, which is constructed from it.
  defs::Definitions defs;
  ui::TForm8 form{defs};
  Editor() {
    for (auto& line : defs.preset_lines) line = defs::kDefaultPresetLine;
  }
  std::string ok_with(const std::string& line) {
    defs.preset_no = 1;
    defs.preset_lines[1] = line;
    form.FormActivate();
    form.BitBtn1Click();
    return defs.preset_edit;
  }
};

TEST(PresetEditor, DefaultLineOpensEmptyWithOrAndRangeOneAndWritesItBack) {
  Editor e;
  // Set against the default line, so the checks below show that activation clears them.
  e.form.CheckBox1.checked = true;
  e.form.RadioButton1.checked = true;
  e.form.FormActivate();
  EXPECT_EQ(e.defs.preset_no, 1);
  EXPECT_EQ(e.form.Edit1.text, "");
  EXPECT_EQ(e.form.Edit2.text, "");
  EXPECT_FALSE(e.form.CheckBox1.checked);
  EXPECT_FALSE(e.form.RadioButton1.checked);
  EXPECT_TRUE(e.form.RadioButton2.checked);
  EXPECT_EQ(e.form.Edit3.text, "1");
  e.form.BitBtn1Click();
  EXPECT_EQ(e.defs.preset_edit, ",,0,0,0,0,0,1");
  EXPECT_TRUE(e.form.closed());
}

TEST(PresetEditor, FlagsThatAreNeitherOneNorZeroLeaveTheControlsAsTheyWere) {
  Editor e;
  e.form.CheckBox2.checked = true;
  e.form.RadioButton1.checked = true;
  // Fifty blanks hold no comma and no flag digit.
  e.defs.preset_lines[1] = std::string(50, ' ');
  e.form.FormActivate();
  EXPECT_TRUE(e.form.CheckBox2.checked);
  EXPECT_TRUE(e.form.RadioButton1.checked);
  EXPECT_EQ(e.form.Edit1.text, "");
  EXPECT_EQ(e.form.Edit3.text, "");
}

TEST(PresetEditor, LongTextsAreCutAtFiftyBytesAsTheLineGrows) {
  struct Case {
    std::size_t len1, len2;
    std::string and_flag, range;  // read back
  };
  // With 20 and 20, texts and commas take 42 bytes and four flags with commas 8, so the AND/OR
  // flag no longer fits.
  const Case cases[] = {
      {20, 20, "", ""},   // exactly 50 with the fourth flag and its comma
      {19, 20, "", ""},   // ends with the AND/OR flag but not its comma
      {19, 19, "1", ""},  // AND/OR flag and comma kept, range lost
      {5, 5, "1", "12"},
  };
  for (const Case& c : cases) {
    Editor e;
    e.defs.preset_no = 1;
    // Comes before the edits, since activation would overwrite them from the preset line.
    e.form.FormActivate();
    e.form.Edit1.text = std::string(c.len1, 'x');
    e.form.Edit2.text = std::string(c.len2, 'y');
    e.form.RadioButton1.checked = true;
    e.form.RadioButton2.checked = false;
    e.form.Edit3.text = "12";
    e.form.BitBtn1Click();
    EXPECT_LE(e.defs.preset_edit.size(), 50u);
    const defs::PresetFields f = defs::read_preset(e.defs.preset_edit);
    EXPECT_EQ(f.and_flag, c.and_flag) << c.len1 << "+" << c.len2;
    EXPECT_EQ(f.range, c.range) << c.len1 << "+" << c.len2;
  }
}

TEST(PresetEditor, LabelsTakeTheAttributeNamesEachTimeItOpens) {
  Editor e;
  e.defs.attr_names = {"", "A", "B", "C"};
  e.form.FormActivate();
  EXPECT_EQ(e.form.Label3.caption, "A");
  // Changed after the first activation, so a caption filled only once would fail.
  e.defs.attr_names[3] = "Z";
  e.form.FormActivate();
  EXPECT_EQ(e.form.Label5.caption, "Z");
}

}  // namespace
