#include "store/quiz_record.h"

#include <gtest/gtest.h>

#include <cstring>

#include "text/cp932.h"

namespace {

using store::QuizRecord;

// A record image with every byte set, padding and the bytes after each text included.
QuizRecord::Bytes busy_image() {
  QuizRecord::Bytes b{};
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(0xA5 ^ (i * 7));
  b[0] = 2;
  b[12] = 3;    // note: 3 bytes of text, 7 of garbage
  b[26] = 1;    // title_key
  b[33] = 5;    // subject
  b[162] = 40;  // body
  return b;
}

TEST(QuizRecordLayout, DecodeThenEncodeIsByteIdentical) {
  const QuizRecord::Bytes image = busy_image();
  const QuizRecord r = QuizRecord::decode(image.data());
  EXPECT_EQ(r.encoded(), image);

  // Changing a text keeps every byte outside the text as it was.
  QuizRecord changed = r;
  changed.note.assign("ab");
  const QuizRecord::Bytes out = changed.encoded();
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (i == 12 || i == 13 || i == 14) continue;
    EXPECT_EQ(out[i], image[i]) << "byte " << i;
  }
  EXPECT_EQ(out[12], 2);
  EXPECT_EQ(out[13], 'a');
  EXPECT_EQ(out[14], 'b');
}

TEST(QuizRecordLayout, FieldsSitAtTheirOffsetsLittleEndian) {
  QuizRecord r;
  r.blank_texts();
  r.kind = 3;
  r.spare_link = 0x01020304;
  r.next = -2;
  r.code = 1001;
  r.note.assign("N");
  r.title_key.assign("abc");
  r.subject.assign(text::sj("ｽﾀｰﾄ"));
  r.body.assign("B");
  const QuizRecord::Bytes b = r.encoded();
  ASSERT_EQ(b.size(), 340u);
  EXPECT_EQ(b[0], 3);
  EXPECT_EQ((std::array<int, 4>{b[4], b[5], b[6], b[7]}), (std::array<int, 4>{0x04, 0x03, 0x02, 0x01}));
  EXPECT_EQ((std::array<int, 4>{b[8], b[9], b[10], b[11]}), (std::array<int, 4>{0xFE, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(b[12], 1);
  EXPECT_EQ(b[13], 'N');
  EXPECT_EQ(b[14], ' ');  // the blank value's spaces after the text
  EXPECT_EQ(b[24] | b[25] << 8, 1001);
  EXPECT_EQ(b[26], 3);
  EXPECT_EQ(std::memcmp(&b[27], "abc   ", 6), 0);
  EXPECT_EQ(b[33], 4);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[34]), 4), text::sj("ｽﾀｰﾄ"));
  EXPECT_EQ(b[38], ' ');
  EXPECT_EQ(b[161], ' ');
  EXPECT_EQ(b[162], 1);
  EXPECT_EQ(b[163], 'B');
  EXPECT_EQ(b[337], ' ');

  const QuizRecord back = QuizRecord::decode(b.data());
  EXPECT_EQ(back.next, -2);
  EXPECT_EQ(back.spare_link, 0x01020304);
  EXPECT_EQ(back.code, 1001);
  EXPECT_EQ(back.title_key.view(), "abc");
}

TEST(QuizRecordLayout, NegativeCodeSurvives) {
  QuizRecord r;
  r.code = -7;
  EXPECT_EQ(QuizRecord::decode(r.encoded().data()).code, -7);
}

TEST(QuizRecordLayout, ClassAndAttributeFromCode) {
  struct Case {
    int code, cls, attr;
  };
  const Case cases[] = {{32, 3, 2}, {11, 1, 1}, {1001, 100, 1}, {1011, 101, 1}, {10, 1, 0}, {9, 0, 0}, {0, 0, 0}};
  for (const Case& c : cases) {
    QuizRecord r;
    r.code = static_cast<std::int16_t>(c.code);
    EXPECT_EQ(r.record_class(), c.cls) << c.code;
    EXPECT_EQ(r.attribute(), c.attr) << c.code;
  }
}

TEST(CardCode, TensAndUnitsStayAsTheyAreOnDamagedCodes) {
  // The walks compare the tens and units as they are: a negative code has negative ones
  // (a card below every class), where the record's class and attribute are 0. A card of
  // a class with an attribute digit outside 1 to 3 is listed as attribute 1.
  struct Case {
    int code, tens, units, cls, attr, listed, listed_units;
    bool names_a_card;
  };
  const Case cases[] = {
      {-25, -2, -5, 0, 0, 0, -5, false}, {7, 0, 7, 0, 0, 0, 7, false},         {10, 1, 0, 1, 0, 1, 1, true},
      {13, 1, 3, 1, 3, 3, 3, true},      {14, 1, 4, 1, 4, 1, 1, true},         {19, 1, 9, 1, 9, 1, 1, true},
      {1003, 100, 3, 100, 3, 3, 3, true}, {1011, 101, 1, 101, 1, 1, 1, false}, {0, 0, 0, 0, 0, 0, 0, false}};
  for (const Case& c : cases) {
    const store::CardCode code(static_cast<std::int16_t>(c.code));
    EXPECT_EQ(code.tens(), c.tens) << c.code;
    EXPECT_EQ(code.units(), c.units) << c.code;
    EXPECT_EQ(code.record_class(), c.cls) << c.code;
    EXPECT_EQ(code.attribute(), c.attr) << c.code;
    EXPECT_EQ(code.listed_attribute(), c.listed) << c.code;
    EXPECT_EQ(code.listed_units(), c.listed_units) << c.code;
    EXPECT_EQ(code.names_a_card(), c.names_a_card) << c.code;
  }
  EXPECT_EQ(store::CardCode::of(57, 2).raw(), 572);
  EXPECT_EQ(store::CardCode(572).in_class(3), store::CardCode::of(3, 2));
}

}  // namespace
