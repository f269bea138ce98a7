/*
 * Pins down the text form of one card in both directions, without touching a file. Tables of cases
 * feed export_line() with a record and a class number, and read_record_line() with a line and a
 * blanked record, then compare the exact bytes or fields. The two directions are not exact
 * inverses: line breaks, blank notes and long subjects change on the way. A last test fixes how
 * the beginning of a line decides its kind, which the import relies on to split a file into cards.
 */
#include "csv/csv_layout.h"

#include <gtest/gtest.h>

#include "csv_files.h"
#include "text/cp932.h"

namespace {

using csv_test::card;

// The class number stands beside the record because export_line() takes it as an argument,
// separate from the code stored in the record.
struct LineCase {
  const char* what;
  store::QuizRecord rec;
  int class_number;
  std::string line;
};

TEST(ExportLine, FieldsOfTheLayout) {
  const std::string ten(10, ' ');
  // For class 0 the attribute digit 2 of this code does not reach the line; a space is written in
  // its place.
  store::QuizRecord class0 = card(2, "abc", "b1", "Text", "Body", 5);
  // The attribute is the last digit of the code and the class comes from the argument: code 32
  // with class 7 gives "2, 7,2", and code 1003 with class 100 gives "2,100,3". The class is
  // right-aligned to two places, so a third digit widens the line.
  const LineCase cases[] = {
      {"a card", card(32, "abc", "b1", "Text", "Body", 5), 3, "2, 3,2,abc,b1,Text,Body"},
      {"the running class is written, not the stored one", card(32, "abc", "b1", "Text", "Body", 5), 7,
       "2, 7,2,abc,b1,Text,Body"},
      {"CR LF in the body becomes two spaces, lone CR and LF stay",
       card(11, "n", "t", "s", "L1\r\nL2\r\r\nL3\nL4", 5), 1, "2, 1,1,n,t,s,L1  L2\r  L3\nL4"},
      {"an empty body is six spaces", card(11, "n", "t", "s", "", 5), 1, "2, 1,1,n,t,s,      "},
      {"next 1 writes ten spaces for the note", card(11, "memo", "t", "s", "b", 1), 1, "2, 1,1," + ten + ",t,s,b"},
      {"class 0: empty class field, a space for the attribute", class0, 0, "2,, ,abc,b1,Text,Body"},
      {"class 100 takes three characters", card(1003, "n", "t", "s", "b", 5), 100, "2,100,3,n,t,s,b"},
      {"commas and line breaks of the texts are written unchanged", card(11, "a,b", "t", "x\r\ny", "b", 5), 1,
       "2, 1,1,a,b,t,x\r\ny,b"},
      {"trailing spaces of a note stay", card(11, "ab        ", "t", "s", "b", 5), 1, "2, 1,1,ab        ,t,s,b"},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(csv::export_line(c.rec, c.class_number), c.line);
  }
}

TEST(ExportLine, CutAt255BytesEvenInsideADoubleByteCharacter) {
  // 7 + 10 + 1 + 6 + 1 + 128 + 1 = 154 bytes come before the body, so 101 bytes of it fit.
  const std::string kanji = text::sj("あ");  // two bytes
  std::string body;
  while (body.size() < 175) body += kanji;
  // The loop adds two bytes at a time and stops at 176, so this cuts the last character in half
  // and leaves a body of exactly the field's 175 bytes.
  body.resize(175);
  std::string subject(128, 'S');
  const store::QuizRecord rec = card(11, "0123456789", "abcdef", subject, body, 5);
  const std::string line = csv::export_line(rec, 1);
  ASSERT_EQ(line.size(), 255u);
  // The expected line is first built uncut, 154 + 175 = 329 bytes, and then cut, so the comparison
  // covers the fields before the body too.
  EXPECT_EQ(line, ("2, 1,1,0123456789,abcdef," + subject + "," + body).substr(0, 255));
  // Fifty characters and the lead byte of the fifty-first.
  EXPECT_EQ(line.substr(154), body.substr(0, 101));
}

struct ReadCase {
  const char* what;
  std::string line;
  std::int16_t code;
  std::string note, title_key, subject, body;
};

TEST(ReadRecordLine, FieldsAndTheirRules) {
  const std::string b10(10, ' '), b6(6, ' '), b128(128, ' ');
  const std::string s127(127, 'x'), s128(128, 'x');
  const std::string long_body(200, 'y');
  // The code is class times ten plus attribute, without a limit on the attribute: 5 and 12 give
  // 62. The sum is kept in 16 bits, so 3277 and 1 give 32771, which is stored as -32765. An empty
  // note, title key or subject comes back as a full field of spaces, while an empty body has
  // length 0.
  const ReadCase cases[] = {
      {"the example line", "2, 5,3,abc,b1,Text,Body", 53, "abc", "b1", "Text", "Body"},
      {"the seventh field keeps later commas", "2,1,1,n,t,s,b,c,,d", 11, "n", "t", "s", "b,c,,d"},
      {"empty fields: blanks, an empty body", "2, 5,3,,,,", 53, b10, b6, b128, ""},
      {"an attribute of 12 raises the class", "2, 5,12,n,t,s,b", 62, "n", "t", "s", "b"},
      {"an empty attribute adds nothing", "2, 5,,n,t,s,b", 50, "n", "t", "s", "b"},
      {"the class field of an export of class 0", "2,, ,n,t,s,b", 0, "n", "t", "s", "b"},
      {"numbers stop at the first non-digit", "2,4x2,3y,n,t,s,b", 43, "n", "t", "s", "b"},
      {"a number after other text is 0", "2,x4,a3,n,t,s,b", 0, "n", "t", "s", "b"},
      {"the code is 16 bits", "2,3277,1,n,t,s,b", -32765, "n", "t", "s", "b"},
      {"note and title key cut to 10 and 6 bytes", "2,1,1,0123456789AB,abcdefgh,s,b", 11, "0123456789", "abcdef",
       "s", "b"},
      {"a subject of 127 bytes is kept", "2,1,1,n,t," + s127 + ",b", 11, "n", "t", s127, "b"},
      {"a subject of 128 bytes is blanked", "2,1,1,n,t," + s128 + ",b", 11, "n", "t", b128, "b"},
      {"the body is cut to 175 bytes", "2,1,1,,,," + long_body, 11, b10, b6, b128, long_body.substr(0, 175)},
      {"fewer than six commas: the missing fields are empty", "2, 5,3,abc", 53, "abc", b6, b128, ""},
      {"only the class", "2, 5", 50, b10, b6, b128, ""},
      {"a subject without the last comma", "2, 5,3,abc,b1,Text", 53, "abc", "b1", "Text", ""},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a new record with blank texts, so no field can carry over from the case
    // before.
    store::QuizRecord rec;
    rec.blank_texts();
    csv::read_record_line(c.line, rec);
    EXPECT_EQ(rec.code, c.code);
    EXPECT_EQ(rec.note.view(), c.note);
    EXPECT_EQ(rec.title_key.view(), c.title_key);
    EXPECT_EQ(rec.subject.view(), c.subject);
    EXPECT_EQ(rec.body.view(), c.body);
  }
}

// A card line needs the comma directly behind the 2, whereas a leading 1 or 3 is enough for an
// ignored line. The empty line and the line starting with 4 are not ignored lines; the import
// treats such text as a continuation of the body.
TEST(CsvLineKinds, DecidedByTheirBeginning) {
  EXPECT_TRUE(csv::is_record_line("2,"));
  EXPECT_FALSE(csv::is_record_line("2"));
  EXPECT_FALSE(csv::is_record_line("22,"));
  EXPECT_TRUE(csv::is_ignored_line("1"));
  EXPECT_TRUE(csv::is_ignored_line("3, 1,1"));
  EXPECT_FALSE(csv::is_ignored_line(""));
  EXPECT_FALSE(csv::is_ignored_line("4, 1,1"));
}

}  // namespace
