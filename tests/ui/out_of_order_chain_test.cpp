// Edits on a chain out of class order: a card whose class Modify changed keeps its place
// in the chain, and the class tables of the next start-up describe a chain that is no
// longer ordered. Class insertion and Insert on row 1 must still keep every card.
#include <gtest/gtest.h>

#include "store/chain_index.h"
#include "support/forms_fixture.h"
#include "ui/chain_audit.h"

namespace {

using testing_support::FormsTest;
using testing_support::read_file;
using testing_support::sj;

class OutOfOrderChain : public FormsTest {
 protected:
  void SetUp() override {
    start();
    main().event([&] { main().KO1Click(); });  // ten classes, one start record each
    host.take_messages();
  }
  // Adds a blank card at the end of class c (row item c - 1).
  void add_card_to(int c) {
    main().showclick();
    click_class(c - 1);
    main().K1Click();
    click_grid(main().listing.row_count);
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
  add_card_to(1);     // class 1: records 1 and 11
  move_card(1, 2, 5);  // card 11 now of class 5, still behind record 1
  restart();
  host.take_messages();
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
  add_card_to(3);     // chain 0, 1, 2, 3, 11, 4, ...
  move_card(3, 2, 2);  // card 11 now of class 2, behind class 3's start record
  restart();
  host.take_messages();
  insert_class_at(4);
  EXPECT_EQ(messages(), inserted());
  expect_every_card_reached(12);
  expect_listing_of(2, {2, 11});
  expect_listing_of(4, {12});
  expect_listing_of(5, {4});
}

TEST_F(OutOfOrderChain, InsertOnRowOneWhenTheClassBeforeEndsAtTheEndMarkerKeepsTheNewCard) {
  move_card(10, 1, 2);  // the last card of the chain now of class 2: class 2 ends at the end marker
  restart();
  host.take_messages();
  main().showclick();
  click_class(2);
  main().K2Click();
  click_grid(1);
  EXPECT_EQ(messages(), std::vector<std::string>{});
  expect_every_card_reached(11);
  expect_listing_of(3, {11, 3});
}

TEST_F(OutOfOrderChain, AnEditThatWouldLoseACardIsRefusedBeforeAnythingIsWritten) {
  // Stale class tables: the end marker moved while the program was not looking. Adding
  // and class insertion refuse with the damage message and write nothing.
  main().showclick();
  click_class(0);
  const std::string before = read_file(dir.file("QA.QAF"));
  program->index.record_count = 5;
  main().K1Click();
  click_grid(1);
  insert_class_at(3);
  const std::string damage = sj("ﾃﾞｰﾀ保管が異常です。終了します");
  EXPECT_EQ(messages(), (std::vector<std::string>{damage, sj("選択したクラスの位置に新しいクラスを追加します"), damage}));
  EXPECT_EQ(read_file(dir.file("QA.QAF")), before);
}

}  // namespace
