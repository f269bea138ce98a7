// Edits on a chain out of class order, as files hold it where a card was given another
// class and kept its place: the class tables of start-up then describe a chain that is
// not ordered, and class insertion and Insert on row 1 must still keep every card. Modify
// here moves such a card to the end of its new class's run.
#include <gtest/gtest.h>

#include "store/chain_index.h"
#include "store/record_files.h"
#include "support/forms_fixture.h"
#include "ui/chain_audit.h"

namespace {

using testing_support::FormsTest;
using testing_support::read_file;
using testing_support::sj;
using testing_support::write_file;

class OutOfOrderChain : public FormsTest {
 protected:
  // A new file's ten classes; `change` may alter its records before the program starts.
  template <typename Change>
  void start_on(Change change) {
    std::vector<store::QuizRecord> records = store_test::new_file_records();
    change(records);
    write_file(dir.file("QA.QAF"), store_test::file_bytes(records));
    start();
    host.take_messages();
  }
  // The new file with one more card of code `code` at record 11, linked in behind `after`.
  void start_with_card(int code, int after) {
    start_on([&](std::vector<store::QuizRecord>& rs) {
      rs[10].next = 12;  // the end marker moves on by one
      rs.back() = store_test::card(code, rs[static_cast<std::size_t>(after)].next);
      rs[static_cast<std::size_t>(after)].next = 11;
      rs.push_back(store_test::end_marker(12));
    });
  }
  // Modify on row `row` of class c, picking class `to` in the entry dialog.
  void move_card(int c, int row, int to) {
    main().showclick();
    click_class(c - 1);
    main().K3Click();
    host.on_modal["TForm2"].push_back([&, to](host::ModalForm&) {
      forms->Form2.ComboBox1.item_index = to - 1;
      forms->Form2.BitBtn1Click();
    });
    click_grid(row);
  }
  void insert_class_at(int c) {
    main().K2Click();
    host.answers.push_back(host::Answer::Ok);
    click_class(c - 1);
  }
  static std::vector<std::string> inserted() {
    return {sj("選択したクラスの位置に新しいクラスを追加します"), sj("クラスが挿入されました")};
  }
  ui_test::ChainAudit file() const { return ui_test::audit(read_file(dir.file("QA.QAF"))); }
  // The chain ends at its end marker, reaches every card, and the check agrees.
  void expect_every_card_reached(int cards) {
    const ui_test::ChainAudit a = file();
    EXPECT_FALSE(a.loops);
    EXPECT_TRUE(a.ends_at_end_marker);
    EXPECT_EQ(a.unreached_cards(), std::vector<std::int32_t>{});
    EXPECT_EQ(a.cards().size(), static_cast<std::size_t>(cards));
    EXPECT_EQ(a.unknown, 0);
    const store::CheckCounts c = store::check_data_file(program->file);
    EXPECT_EQ(c.chain_length, c.physical);
  }
  // The rows listed for class c are its cards as the file's chain holds them.
  void expect_listing_of(int c, std::vector<std::int32_t> cards) {
    main().showclick();
    click_class(c - 1);
    host.take_messages();
    EXPECT_EQ(file().cards_of(c), cards) << "class " << c;
    std::vector<std::int32_t> rows(main().listing.row_records.begin() + 1,
                                   main().listing.row_records.begin() + 1 + main().listing.row_count);
    EXPECT_EQ(rows, cards) << "class " << c;
  }
};

TEST_F(OutOfOrderChain, ClassInsertionAtAClassWhoseFirstCardMovedUpTheChainClosesNoLoop) {
  start_with_card(51, 1);  // a card of class 5 behind class 1's start record
  insert_class_at(5);
  EXPECT_EQ(messages(), inserted());
  expect_every_card_reached(12);
  // The new start record stands right before the old first card of class 5, and that
  // class moved down to 6 with the card moved to it.
  expect_listing_of(5, {12});
  expect_listing_of(6, {11, 5});
  expect_listing_of(2, {2});
}

TEST_F(OutOfOrderChain, ClassInsertionBehindACardThatMovedDownTheChainCutsNothingOut) {
  start_with_card(21, 3);  // a card of class 2 behind class 3's start record
  insert_class_at(4);
  EXPECT_EQ(messages(), inserted());
  expect_every_card_reached(12);
  expect_listing_of(2, {2, 11});
  expect_listing_of(4, {12});
  expect_listing_of(5, {4});
}

TEST_F(OutOfOrderChain, InsertOnRowOneWhenTheClassBeforeEndsAtTheEndMarkerKeepsTheNewCard) {
  // The last card of the chain is of class 2: class 2 ends at the end marker.
  start_on([](std::vector<store::QuizRecord>& rs) { rs[10].code = 21; });
  main().showclick();
  click_class(2);
  main().K2Click();
  ok_next_entry();
  click_grid(1);
  EXPECT_EQ(messages(), std::vector<std::string>{});
  expect_every_card_reached(11);
  expect_listing_of(3, {11, 3});
}

TEST_F(OutOfOrderChain, AnEditOnAChainThatDoesNotEndAtItsEndMarkerIsRefusedBeforeAnythingIsWritten) {
  struct Case {
    const char* what;
    void (*damage)(std::vector<store::QuizRecord>&);
    const char* mend;  // what the message adds
  };
  const Case cases[] = {
      {"a loop", [](std::vector<store::QuizRecord>& rs) { rs[6].next = 3; }, ""},
      // As a class addition given up on a full disk left it: the start record over the
      // end marker, the new end marker never written. Compaction puts one back.
      {"no end marker", [](std::vector<store::QuizRecord>& rs) { rs.back() = store_test::card(111, 12); },
       "\n終わりの印がありません。詰め直し (mogura compact、または削除) で直ります"},
  };
  for (const Case& c : cases) {
    start_on(c.damage);
    const std::string before = read_file(dir.file("QA.QAF"));
    main().showclick();
    click_class(0);
    host.take_messages();
    main().K1Click();
    ok_next_entry();  // the card is placed, and the damage found, at OK
    click_grid(1);
    insert_class_at(1);
    const std::string damage = sj("ﾃﾞｰﾀ保管が異常です。終了します") + sj(c.mend);
    EXPECT_EQ(messages(), (std::vector<std::string>{damage, sj("選択したクラスの位置に新しいクラスを追加します"), damage}))
        << c.what;
    EXPECT_EQ(read_file(dir.file("QA.QAF")), before) << c.what;
  }
}

TEST_F(OutOfOrderChain, ModifyMovesACardGivenAnotherClassToTheEndOfThatClass) {
  struct Case {
    int from, row, to;
    std::vector<std::int32_t> chain;
  };
  // Card 11 starts as the second card of class 3.
  const Case cases[] = {
      {3, 2, 5, {0, 1, 2, 3, 4, 5, 11, 6, 7, 8, 9, 10, 12}},   // down the chain
      {3, 2, 1, {0, 1, 11, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12}},   // up the chain
      {3, 2, 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},  // to the end of the chain
      {3, 2, 4, {0, 1, 2, 3, 4, 11, 5, 6, 7, 8, 9, 10, 12}},   // to the next class
      {3, 1, 2, {0, 1, 2, 3, 11, 4, 5, 6, 7, 8, 9, 10, 12}},   // its place is the end of class 2 already
  };
  for (const Case& c : cases) {
    start_with_card(31, 3);
    move_card(c.from, c.row, c.to);
    const ui_test::ChainAudit a = file();
    EXPECT_EQ(a.chain, c.chain) << "to class " << c.to;
    EXPECT_EQ(a.records.size(), 13u);  // the end marker is back in its record
    const store::CheckCounts counts = store::check_data_file(program->file);
    EXPECT_EQ(counts.order_errors, 0);
    EXPECT_EQ(counts.unknown, 0);
    expect_listing_of(c.to, a.cards_of(c.to));
  }
}

}  // namespace
