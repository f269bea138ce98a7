// Random editing sessions through the forms: adding and inserting cards, Modify with a
// class change, class insertion, addition and deletion, DelSet range deletion,
// compaction, export and import again, with the window following its folder. After every
// step the file's chain, followed here
// apart from the program, must end at its end marker without a loop and reach every
// card it should, with the class each should have; the check must find no unknown
// record; and every class listing must show the cards of that class in chain order.
//
// MOGURA_SESSION_STEPS sets the steps of each session (default 400, over five seeds);
// MOGURA_SESSION_SEED runs one seed alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "store/chain_index.h"
#include "store/compaction.h"
#include "support/forms_fixture.h"
#include "ui/chain_audit.h"

namespace {

using testing_support::FormsTest;
using testing_support::read_file;
using testing_support::sj;

using Card = std::pair<int, std::string>;  // class, subject
using Cards = std::multiset<Card>;

int env_number(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

class EditSession : public FormsTest {
 protected:
  // Hundreds of edits, each written in place and flushed: in memory.
  EditSession() : FormsTest(testing_support::Place::Memory) {}

  std::mt19937 rng;
  Cards model;  // the cards the file should hold
  int made = 0;
  std::string step;

  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
  ui_test::ChainAudit file() const { return ui_test::audit(read_file(dir.file("QA.QAF"))); }
  int classes() const { return main_const().ListBox1.count(); }
  const ui::TForm1& main_const() const { return forms->Form1; }
  std::string subject_of(std::int32_t record) const {
    return file().records[static_cast<std::size_t>(record)].subject.str();
  }

  // Lists class c in Show mode; false when it has no card.
  bool list(int c) {
    main().showclick();
    click_class(c - 1);
    host.take_messages();
    return main().listing.row_count > 0;
  }
  void fill_dialog(const std::string& subject, int to_class) {
    host.on_modal["TForm2"].push_back([this, subject, to_class](host::ModalForm&) {
      if (!subject.empty()) forms->Form2.memo1.set_text(subject);
      if (to_class > 0) forms->Form2.ComboBox1.item_index = to_class - 1;
      // OK, as the dialog's view forwards it: an event inside the open dialog.
      main().event([this] { forms->Form2.BitBtn1Click(); });
    });
  }
  bool said(const std::vector<host::ScriptedHost::Message>& shown, const char* text) {
    return std::any_of(shown.begin(), shown.end(), [&](const auto& m) { return m.text == sj(text); });
  }
  void renumber(const std::function<int(int)>& to) {
    Cards next;
    for (const Card& c : model) {
      const int n = to(c.first);
      if (n > 0) next.insert({n, c.second});
    }
    model = next;
  }

  void add_or_insert(bool insert) {
    const int c = pick(1, classes());
    if (!list(c)) return;
    const int row = insert ? pick(1, main().listing.row_count) : main().listing.row_count;
    const std::string subject = "c" + std::to_string(++made);
    step = (insert ? "insert at row " + std::to_string(row) + " of class " : "add to class ") + std::to_string(c);
    insert ? main().K2Click() : main().K1Click();
    fill_dialog(subject, 0);
    click_grid(row);
    model.insert({c, subject});
  }
  void modify() {
    const int c = pick(1, classes());
    if (!list(c)) return;
    const int row = pick(1, main().listing.row_count);
    const int to = pick(1, std::min(classes(), 100));
    const std::string subject = subject_of(main().listing.row_records[static_cast<std::size_t>(row)]);
    step = "modify row " + std::to_string(row) + " of class " + std::to_string(c) + " to class " + std::to_string(to);
    main().K3Click();
    fill_dialog("", to);
    click_grid(row);
    model.erase(model.find({c, subject}));
    model.insert({to, subject});
  }
  void insert_class() {
    const int k = pick(1, classes());
    step = "insert class " + std::to_string(k);
    main().K2Click();
    click_class(k - 1);
    const auto shown = host.take_messages();
    if (!said(shown, "クラスが挿入されました")) return;
    renumber([k](int c) { return c >= k ? c + 1 : c; });
    model.insert({k, std::string(128, ' ')});
  }
  void add_class() {
    const store::ChainIndex& index = program->index;
    int m = 0;
    while (m < 99 && index.class_first[static_cast<std::size_t>(m + 1)] != 0) ++m;
    const int c = m > 0 ? file().records[static_cast<std::size_t>(index.class_first[static_cast<std::size_t>(m)])].code / 10 : 0;
    step = "add a class after class " + std::to_string(c);
    main().K1Click();
    click_class(0);
    if (said(host.take_messages(), "クラスが追加されました")) model.insert({c + 1, "start" + std::string(123, ' ')});
  }
  void delete_classes() {
    if (classes() < 4) return;
    const int f = pick(1, classes());
    const int l = std::min(classes(), f + pick(0, 1));
    step = "delete classes " + std::to_string(f) + " to " + std::to_string(l);
    main().Delete1Click();
    ui::ListBox& lb = main().ListBox1;
    lb.item_index = f - 1;
    for (int i = 0; i < lb.count(); ++i) lb.set_selected(i, i >= f - 1 && i <= l - 1);
    main().event([&] { main().ListBox1Click(); });
    main().event([&] { main().KX1Click(); });
    if (!said(host.take_messages(), "クラスが削除されました")) {
      // A refused range stays marked; a click with no class selected clears it.
      for (int i = 0; i < lb.count(); ++i) lb.set_selected(i, false);
      main().event([&] { main().ListBox1Click(); });
      return;
    }
    const int removed = l - f + 1;
    renumber([&](int c) { return c < f ? c : c > l ? c - removed : 0; });
  }
  void delete_rows() {
    const int c = pick(1, classes());
    if (!list(c) || main().listing.row_count < 2) return;
    const int n = main().listing.row_count;
    const int r1 = pick(2, n), r2 = pick(1, n);
    const int first = r2 < r1 ? std::max(r2, 2) : r1, last = r2 < r1 ? r1 : r2;
    step = "delete rows " + std::to_string(first) + " to " + std::to_string(last) + " of class " + std::to_string(c);
    // A class keeps its first card: with only one, nothing is deleted.
    const ui_test::ChainAudit a = file();
    const std::vector<std::int32_t> of_class = a.cards_of(c);
    const bool deletes = of_class.size() >= 2 && a.records[static_cast<std::size_t>(of_class[0])].next == of_class[1];
    std::vector<std::string> gone;
    for (int r = first; r <= last; ++r) gone.push_back(subject_of(main().listing.row_records[static_cast<std::size_t>(r)]));
    main().Delete1Click();
    click_grid(r1);
    click_grid(r2);
    main().event([&] { main().KX1Click(); });
    if (!deletes) return;
    for (const std::string& s : gone) model.erase(model.find({c, s}));
  }
  void compact() {
    step = "compaction";
    main().event([&] {
      store::del_record(program->file);
      main().file_read_all();
    });
  }
  void export_and_import() {
    step = "export and import";
    host.chosen_files.push_back(dir.file("QA.QAF"));
    main().event([&] { main().E1Click(); });
    host.chosen_files.push_back(dir.file("QA.CSV"));
    main().event([&] { main().I1Click(); });
    // The CSV reads a subject that fills its whole field as the blank one.
    Cards read;
    for (const Card& c : model) read.insert({c.first, c.second.size() >= 128 ? std::string(128, ' ') : c.second});
    model = read;
  }

  // The file as it stands against the model and the listings; false at the first fault.
  bool sound(const std::vector<host::ScriptedHost::Message>& shown) {
    for (const auto& m : shown) {
      if (m.text == sj("ﾃﾞｰﾀ保管が異常です。終了します")) {
        ADD_FAILURE() << "damage reported at record" << m.caption;
        return false;
      }
    }
    const ui_test::ChainAudit a = file();
    if (a.loops || !a.ends_at_end_marker || !a.unreached_cards().empty() || a.unknown != 0) {
      ADD_FAILURE() << "loops " << a.loops << ", ends at the end marker " << a.ends_at_end_marker << ", "
                    << a.unreached_cards().size() << " cards off the chain, " << a.unknown << " unknown";
      return false;
    }
    Cards held;
    for (const std::int32_t r : a.cards()) {
      const store::QuizRecord& rec = a.records[static_cast<std::size_t>(r)];
      held.insert({rec.code / 10, rec.subject.str()});
    }
    if (held != model) {
      std::ostringstream diff;
      for (const Card& c : held) {
        if (!model.count(c)) diff << "\n  not expected: class " << c.first << " \"" << c.second << "\"";
      }
      for (const Card& c : model) {
        if (!held.count(c)) diff << "\n  missing: class " << c.first << " \"" << c.second << "\"";
      }
      ADD_FAILURE() << "the file holds " << held.size() << " cards, " << model.size() << " expected" << diff.str();
      return false;
    }
    const store::CheckCounts counts = store::check_data_file(program->file);
    if (counts.unknown != 0 || counts.chain_length != static_cast<std::int32_t>(a.chain.size())) {
      ADD_FAILURE() << "the check counts " << counts.unknown << " unknown, chain " << counts.chain_length;
      return false;
    }
    for (int c = 1; c <= classes(); ++c) {
      list(c);
      const std::vector<std::int32_t> rows(main().listing.row_records.begin() + 1,
                                           main().listing.row_records.begin() + 1 + main().listing.row_count);
      if (rows != a.cards_of(c)) {
        ADD_FAILURE() << "class " << c << " lists " << rows.size() << " rows, the chain holds "
                      << a.cards_of(c).size();
        return false;
      }
    }
    return true;
  }

  void run_session(unsigned seed, int steps) {
    SCOPED_TRACE("random seed " + std::to_string(seed));
    rng.seed(seed);
    model.clear();
    made = 0;
    main().event([&] { main().KO1Click(); });
    host.take_messages();
    // The window follows its folder as the desktop's does: none of its own edits may be
    // taken for another program's change.
    program->follow_folder();
    for (int k = 1; k <= 10; ++k) model.insert({k, sj("ｽﾀｰﾄ")});
    for (int i = 0; i < steps; ++i) {
      step.clear();
      const int what = pick(0, 99);
      if (what < 22) add_or_insert(false);
      else if (what < 44) add_or_insert(true);
      else if (what < 70) modify();
      else if (what < 76) insert_class();
      else if (what < 80) add_class();
      else if (what < 83) delete_classes();
      else if (what < 93) delete_rows();
      else if (what < 97) compact();
      else export_and_import();
      if (!sound(host.take_messages()) || main().folder_reads != 0) {
        ADD_FAILURE() << "seed " << seed << ", step " << i << ": " << step
                      << (main().folder_reads != 0 ? " read the folder again" : "");
        return;
      }
    }
  }
};

TEST_F(EditSession, RandomStepsKeepEveryCardListedUnderItsClass) {
  const int steps = env_number("MOGURA_SESSION_STEPS", 400);
  const int only = env_number("MOGURA_SESSION_SEED", -1);
  for (unsigned seed = 1; seed <= 5; ++seed) {
    if (only >= 0 && seed != static_cast<unsigned>(only)) continue;
    start();
    run_session(only >= 0 ? static_cast<unsigned>(only) : seed, steps);
    if (HasFailure()) return;
  }
}

}  // namespace
