/*
 * Checks which cards a search lets through. Each test sets modes and attribute boxes in a
 * SearchState, builds a RecordFilter from it with the search texts and the current class, and asks
 * whether a card passes. With no texts the filter lists one class; otherwise keywords, title tags
 * and the note keyword decide. The attribute boxes apply in both situations, and folding depends
 * on two state fields together.
 */
#include "search/record_filter.h"

#include <gtest/gtest.h>

#include "text/cp932.h"

namespace {

using search::RecordFilter;
using search::SearchState;
using search::SearchTexts;

// Texts are blanked first and empty arguments skipped, so an unused field keeps its blank value.
// The title key is assigned without conversion, unlike the other texts.
store::QuizRecord card(int code, const char* subject, const char* body = "", const char* note = "",
                       const char* title_key = "") {
  store::QuizRecord r;
  r.kind = store::kCard;
  r.code = static_cast<std::int16_t>(code);
  r.blank_texts();
  if (*subject) r.subject.assign(text::sj(subject));
  if (*body) r.body.assign(text::sj(body));
  if (*note) r.note.assign(text::sj(note));
  if (*title_key) r.title_key.assign(title_key);
  return r;
}

struct FilterCase {
  const char* what;
  // In order: Edit1, Edit2 and the note keyword. A text of @ plus a key is a tag, compared with
  // the whole title key.
  SearchTexts texts;
  // 1 joins Edit1 and Edit2 by AND, 2 by OR.
  int and_or;
  // 1 keeps a keyword search to current_class; 0 searches every class. A class listing keeps to
  // its class either way.
  int range;
  int current_class;
  store::QuizRecord rec;
  bool listed;
};

TEST(RecordFilter, MatchRules) {
  // Tags change how the two edits combine. With "apple" and "@a" under AND, the tag alone decides:
  // a card keyed "a" passes and one with subject "apple" does not. Under OR, Edit1 is dropped and
  // "@a" is also searched as plain text, so "x@ax" passes. A note keyword is an alternative to the
  // edits even in AND mode, and it looks in the note alone.
  const FilterCase cases[] = {
      {"class listing: own class", {}, 2, 0, 3, card(31, "x"), true},
      {"class listing: other class", {}, 2, 0, 3, card(21, "x"), false},
      {"class listing with range", {}, 2, 1, 3, card(32, "x"), true},
      {"class listing: attribute 0, as 1", {}, 2, 0, 3, card(30, "x"), true},
      {"keyword in subject, any case", {"abc", "", ""}, 2, 0, 0, card(21, "xABCx"), true},
      {"keyword in body", {"abc", "", ""}, 2, 0, 0, card(21, "", "abc"), true},
      {"keyword not in note", {"abc", "", ""}, 2, 0, 0, card(21, "", "", "abc"), false},
      {"keyword not in title key", {"abc", "", ""}, 2, 0, 0, card(21, "", "", "", "abc"), false},
      {"keyword in Edit2 alone", {"", "abc", ""}, 1, 0, 0, card(21, "abc"), true},
      {"tag matches whole key", {"@b1", "", ""}, 2, 0, 0, card(21, "", "", "", "b1"), true},
      {"tag: longer key", {"@b1", "", ""}, 2, 0, 0, card(21, "", "", "", "b12"), false},
      {"tag: case differs", {"@b1", "", ""}, 2, 0, 0, card(21, "", "", "", "B1"), false},
      {"tag is not searched as text", {"@b1", "", ""}, 2, 0, 0, card(21, "@b1"), false},
      {"@ alone is a keyword", {"@", "", ""}, 2, 0, 0, card(21, "a@b"), true},
      {"AND: both found", {"apple", "pear", ""}, 1, 0, 0, card(21, "apple", "pear"), true},
      {"AND: one found", {"apple", "pear", ""}, 1, 0, 0, card(21, "apple"), false},
      {"OR: one found", {"apple", "pear", ""}, 2, 0, 0, card(21, "apple"), true},
      {"OR: the other found", {"apple", "pear", ""}, 2, 0, 0, card(21, "", "pear"), true},
      {"AND with tag: tag alone counts", {"apple", "@a", ""}, 1, 0, 0, card(21, "", "", "", "a"), true},
      {"AND with tag: keyword ignored", {"apple", "@a", ""}, 1, 0, 0, card(21, "apple"), false},
      {"OR, tag in Edit2: Edit1 ignored", {"apple", "@a", ""}, 2, 0, 0, card(21, "apple"), false},
      {"OR, tag in Edit2: searched as text", {"apple", "@a", ""}, 2, 0, 0, card(21, "x@ax"), true},
      {"OR, tag in Edit1: Edit2 searched", {"@a", "pear", ""}, 2, 0, 0, card(21, "pear"), true},
      {"AND, tag in Edit1: Edit2 ignored", {"@a", "pear", ""}, 1, 0, 0, card(21, "pear"), false},
      {"two tags combine by OR", {"@a", "@b", ""}, 1, 0, 0, card(21, "", "", "", "b"), true},
      {"note keyword", {"y", "", "x"}, 1, 0, 0, card(21, "", "", "axb"), true},
      {"note keyword beside Edit1", {"y", "", "x"}, 1, 0, 0, card(21, "y"), true},
      {"note keyword: neither", {"y", "", "x"}, 1, 0, 0, card(21, "x", "x"), false},
      {"range keeps to the class", {"abc", "", ""}, 2, 1, 3, card(21, "abc"), false},
      {"range: own class", {"abc", "", ""}, 2, 1, 2, card(21, "abc"), true},
      {"range with class 0", {"abc", "", ""}, 2, 1, 0, card(21, "abc"), false},
      {"without range every class", {"abc", "", ""}, 2, 0, 3, card(1011, "abc"), true},
  };
  for (const auto& c : cases) {
    SearchState state;
    state.and_or_mode = c.and_or;
    state.search_range = c.range;
    const RecordFilter filter(state, c.texts, c.current_class);
    EXPECT_EQ(filter.passes(c.rec), c.listed) << c.what;
  }
}

TEST(RecordFilter, AttributeBoxes) {
  // Clears one box at a time and leaves the other two at their defaults, which must let their
  // cards through.
  for (int unchecked = 1; unchecked <= 3; ++unchecked) {
    SearchState state;
    (unchecked == 1 ? state.search_attr1 : unchecked == 2 ? state.search_attr2 : state.search_attr3) = 0;
    // A stored attribute other than 1 to 3 goes with attribute 1's box.
    for (int a = 0; a <= 9; ++a) {
      // Code 25 has attribute 5, so it follows box 1; code 22 follows box 2.
      const int box = a >= 1 && a <= 3 ? a : 1;
      // The empty texts make this a class listing and the next check a keyword search, so both
      // paths have to respect the boxes.
      EXPECT_EQ(RecordFilter(state, {}, 2).passes(card(20 + a, "x")), box != unchecked) << a;
      EXPECT_EQ(RecordFilter(state, {"x", "", ""}, 2).passes(card(20 + a, "x")), box != unchecked) << a;
    }
  }
  SearchState none;
  none.search_attr1 = none.search_attr2 = none.search_attr3 = 0;
  // The keyword matches subject and body and the note keyword matches the note, yet with all boxes
  // off nothing may pass.
  EXPECT_FALSE(RecordFilter(none, {"x", "", "x"}, 2).passes(card(21, "x", "x", "x")));
}

// Full-width ＴＯＫＹＯ matches "tokyo" when aimai is 1 and wide_key is 0; changing either one must end
// the match. A new filter is built after each change of state.
TEST(RecordFilter, FoldsOnlyWhenTheWalkAllowsIt) {
  SearchState state;
  state.aimai = 1;
  const store::QuizRecord rec = card(21, "ＴＯＫＹＯ");
  EXPECT_TRUE(RecordFilter(state, {"tokyo", "", ""}, 0).passes(rec));
  state.wide_key = 1;
  EXPECT_FALSE(RecordFilter(state, {"tokyo", "", ""}, 0).passes(rec));
  state.wide_key = 0;
  state.aimai = 0;
  EXPECT_FALSE(RecordFilter(state, {"tokyo", "", ""}, 0).passes(rec));
}

}  // namespace
