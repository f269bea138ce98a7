// Every command that writes, run once without faults to count its file calls and then
// again with a failure at each of them in turn: each open, read, write, close, sync,
// rename, lock and mapping, with disk full (101), an I/O error (1005) and access denied
// (5), once as a fault that clears and once as one that stays, and each write also as one
// that stops part way through its bytes, and each read also with QA.QAF cut short by
// another program right before it (nothing may be written into it after that). Reads are
// those of the text files and the checks of what was read from the data file's mapping.
// Each run must end with the right
// message and leave the files as promised: a whole-file rewrite leaves the old file or
// the new one; a command that writes record by record loses no card that was there
// before (the check tells what happened to the chain).
#include <gtest/gtest.h>

#include <dirent.h>

#include <cctype>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>

#include "app/program.h"
#include "faults/fault_support.h"
#include "support/form_clicks.h"
#include "support/scripted_host.h"
#include "store/chain_index.h"
#include "store/compaction.h"
#include "store/transaction.h"
#include "support/fault_file_layer.h"
#include "os/io_result.h"
#include "os/path_rule.h"
#include "support/work_dir.h"
#include "text/cp932.h"
#include "ui/forms.h"

namespace {

using faults_test::chain_cards;
using faults_test::common;
using faults_test::data_file_bytes;
using faults_test::minus;
using faults_test::physical_cards;
using faults_test::sample_cards;
using os::FileOp;
using testing_support::file_exists;
using testing_support::read_file;
using testing_support::write_file;

// The file calls of a run go to the disk, but a sync makes nothing durable here: that is
// the crash test's business, and skipping it keeps thousands of runs quick.
class NoSyncLayer : public faults_test::TrackingLayer {
 public:
  using TrackingLayer::TrackingLayer;
  int sync(int) override { return 0; }
  int sync_dir(const std::string&) override { return 0; }
};

// One program on a fresh folder, with the fault layer in front of the disk.
struct Rig {
  testing_support::WorkDir dir;
  NoSyncLayer disk{os::posix_file_layer()};
  os::FaultFileLayer faults{disk};
  host::ScriptedHost host;
  std::unique_ptr<app::Program> program;
  std::unique_ptr<ui::Forms> forms;

  ~Rig() {
    faults.clear();
    forms.reset();
    program.reset();
    disk.close_leftovers();
  }
  void start() {
    program = std::make_unique<app::Program>(faults, host);
    forms = std::make_unique<ui::Forms>(*program);
    main().event([&] { main().FormCreate(1024); });
  }
  ui::TForm1& main() { return forms->Form1; }
  void click_class(int row) { testing_support::click_class(main(), row); }
  void click_grid(int row) { testing_support::click_grid(main(), row, ui::TForm1::Acts::Anything); }
  void run(const std::function<void()>& handler) { main().event(handler); }
};

enum class Promise {
  OldOrNew,       // written aside and renamed over: the old file or the new one, whole
  NoCardLost,     // written record by record: every card kept, the check tells the rest
  WhateverIsLeft  // a file the command creates from nothing: only no crash and the message
};

struct Watched {
  std::string name;
  Promise promise;
};

struct Scenario {
  std::string name;
  std::vector<Watched> files;
  std::function<void(Rig&)> prepare;  // files and program state before the command
  std::function<void(Rig&)> command;  // the command, with its answers and dialog actions
};

std::optional<std::string> read_if_there(const std::string& name) {
  if (!file_exists(name)) return std::nullopt;
  return read_file(name);
}

using Snapshot = std::map<std::string, std::optional<std::string>>;

Snapshot snapshot(const std::vector<Watched>& files) {
  Snapshot s;
  for (const Watched& w : files) {
    s[w.name] = read_if_there(w.name);
  }
  return s;
}

// Files a rewrite writes aside (name.XXXXXX.tmp): none may be left behind.
std::vector<std::string> leftovers() {
  std::vector<std::string> out;
  DIR* d = opendir(".");
  while (dirent* e = readdir(d)) {
    const std::string n = e->d_name;
    if ((n.size() > 4 && n.substr(n.size() - 4) == ".tmp")) out.push_back(n);
  }
  closedir(d);
  return out;
}

std::multiset<std::string> chained(const std::optional<std::string>& bytes) {
  return bytes ? chain_cards(*bytes) : std::multiset<std::string>{};
}

// ---- The commands ----

const std::string kClasses = "1.A\r\n2.B\r\n3.C\r\n";

// Three classes of three cards, named A to C, plus an old QA.CSV and a text to import.
void sample_folder(Rig& r) {
  write_file("QA.QAF", data_file_bytes(sample_cards(3, 3)));
  write_file("QA.CTL", kClasses);
  write_file("QA.CSV", "old export\r\n");
  write_file("in.csv", text::sj("2, 1,1,n,t,インポート1,本文1\r\n2, 2,2,,,インポート2,本文2\r\n続き\r\n"));
  r.start();
}

// The entry dialog filled and OK pressed; with to_class, that class picked too.
void fill_entry_dialog(Rig& r, int to_class = 0) {
  r.host.on_modal["TForm2"].push_back([&r, to_class](host::ModalForm&) {
    ui::TForm2& dlg = r.forms->Form2;
    if (to_class > 0) dlg.ComboBox1.item_index = to_class - 1;
    dlg.memo1.set_text("new subject");
    dlg.memo2.set_text("new body");
    dlg.BitBtn1Click();
  });
}

// The definition dialog: `edit` fills a page and presses its OK button.
void define(Rig& r, const std::function<void(ui::TForm3&)>& edit) {
  r.host.on_modal["TForm3"].push_back([&r, edit](host::ModalForm&) { edit(r.forms->Form3); });
  r.run([&] { r.main().KS1Click(); });
}

std::vector<Scenario> scenarios() {
  std::vector<Scenario> s;
  s.push_back({"new file",
               {{"QA.QAF", Promise::WhateverIsLeft}, {"QA.CTL", Promise::OldOrNew}},
               [](Rig& r) { r.start(); },
               [](Rig& r) { r.run([&] { r.main().KO1Click(); }); }});
  s.push_back({"add",
               {{"QA.QAF", Promise::NoCardLost}},
               [](Rig& r) {
                 sample_folder(r);
                 r.click_class(0);
                 r.main().K1Click();
               },
               [](Rig& r) {
                 fill_entry_dialog(r);
                 r.click_grid(r.main().listing.row_count);
               }});
  s.push_back({"insert",
               {{"QA.QAF", Promise::NoCardLost}},
               [](Rig& r) {
                 sample_folder(r);
                 r.click_class(1);
                 r.main().K2Click();
               },
               [](Rig& r) {
                 fill_entry_dialog(r);
                 r.click_grid(2);
               }});
  // Class B listed in Modify mode; row 2 edited, or moved to class C as well.
  const auto modify_mode = [](Rig& r) {
    sample_folder(r);
    r.click_class(1);
    r.main().K3Click();
  };
  for (const int to_class : {0, 3}) {
    s.push_back({to_class ? "modify to another class" : "modify",
                 {{"QA.QAF", Promise::NoCardLost}},
                 modify_mode,
                 [to_class](Rig& r) {
                   fill_entry_dialog(r, to_class);
                   r.click_grid(2);
                 }});
  }
  s.push_back({"class insert",
               {{"QA.QAF", Promise::NoCardLost}, {"QA.CTL", Promise::OldOrNew}},
               [](Rig& r) {
                 sample_folder(r);
                 r.main().K2Click();
               },
               [](Rig& r) {
                 r.host.answers.push_back(host::Answer::Ok);
                 r.click_class(1);
               }});
  s.push_back({"class add",
               {{"QA.QAF", Promise::NoCardLost}, {"QA.CTL", Promise::OldOrNew}},
               [](Rig& r) {
                 sample_folder(r);
                 r.main().K1Click();
               },
               [](Rig& r) {
                 r.host.answers.push_back(host::Answer::Ok);
                 r.click_class(0);
               }});
  s.push_back({"class delete",
               {{"QA.QAF", Promise::NoCardLost}, {"QA.CTL", Promise::OldOrNew}},
               [](Rig& r) {
                 sample_folder(r);
                 r.main().Delete1Click();
                 ui::ListBox& lb = r.main().ListBox1;
                 lb.item_index = 1;
                 lb.set_selected(1, true);
                 r.run([&] { r.main().ListBox1Click(); });
               },
               [](Rig& r) {
                 r.host.answers.push_back(host::Answer::Ok);
                 r.run([&] { r.main().KX1Click(); });
               }});
  s.push_back({"range delete",
               {{"QA.QAF", Promise::NoCardLost}},
               [](Rig& r) {
                 sample_folder(r);
                 r.click_class(0);
                 r.main().Delete1Click();
                 r.click_grid(2);
                 r.click_grid(3);
               },
               [](Rig& r) { r.run([&] { r.main().KX1Click(); }); }});
  s.push_back({"compaction",
               {{"QA.QAF", Promise::OldOrNew}},
               [](Rig& r) {
                 std::vector<store::QuizRecord> cards = sample_cards(3, 3);
                 cards[1].kind = store::kDeleted;
                 cards[5].kind = store::kDeleted;
                 write_file("QA.QAF", data_file_bytes(cards));
                 write_file("QA.CTL", kClasses);
                 r.start();
               },
               [](Rig& r) {
                 r.run([&] {
                   store::del_record(r.program->file);
                   r.main().file_read_all();
                 });
               }});
  s.push_back({"import",
               {{"QA.QAF", Promise::OldOrNew}},
               sample_folder,
               [](Rig& r) {
                 r.host.answers.push_back(host::Answer::Ok);
                 r.host.chosen_files.push_back("in.csv");
                 r.run([&] { r.main().I1Click(); });
               }});
  s.push_back({"export",
               {{"QA.CSV", Promise::OldOrNew}},
               sample_folder,
               [](Rig& r) {
                 r.host.answers.push_back(host::Answer::Ok);
                 r.host.chosen_files.push_back("QA.QAF");
                 r.run([&] { r.main().E1Click(); });
               }});
  auto definition_save = [&s](std::string name, std::string file, std::function<void(ui::TForm3&)> edit) {
    s.push_back({std::move(name),
                 {{std::move(file), Promise::OldOrNew}},
                 [](Rig& r) {
                   sample_folder(r);
                   r.main().K3Click();
                 },
                 [edit](Rig& r) { define(r, edit); }});
  };
  definition_save("save classes", "QA.CTL", [](ui::TForm3& d) {
    d.Memo1.set_text("1.X\r\n2.Y");
    d.BitBtn1Click();
  });
  definition_save("save fields", "QA_fld1.CTL", [](ui::TForm3& d) {
    d.Memo2.set_text("f1\r\nf2\r\nf3");
    d.BitBtn3Click();
  });
  definition_save("save titles", "QA_fld2.CTL", [](ui::TForm3& d) {
    d.Memo3.set_text("title a\r\ntitle b");
    d.BitBtn4Click();
  });
  definition_save("save attributes", "QA_fld3.CTL", [](ui::TForm3& d) {
    d.Memo4.set_text("one\r\ntwo\r\nthree");
    d.BitBtn5Click();
  });
  s.push_back({"save presets",
               {{"QA_fld4.CTL", Promise::OldOrNew}},
               [](Rig& r) {
                 sample_folder(r);
                 r.main().K3Click();
               },
               [](Rig& r) {
                 // Preset 2 edited in the preset editor, then the Class2 page saved.
                 r.host.on_modal["TForm8"].push_back([&r](host::ModalForm&) {
                   r.forms->Form8.Edit1.text = "key";
                   r.forms->Form8.BitBtn1Click();
                 });
                 define(r, [](ui::TForm3& d) {
                   d.ListBox1.item_index = 1;
                   d.ListBox1Click();
                   d.BitBtn6Click();
                 });
               }});
  return s;
}

// ---- The sweep ----

constexpr os::FileOp kOps[] = {os::FileOp::Open, os::FileOp::Read,   os::FileOp::Write, os::FileOp::Close,
                           os::FileOp::Sync, os::FileOp::Rename, os::FileOp::Lock,  os::FileOp::Map, os::FileOp::Reserve};
constexpr const char* kOpNames[] = {"open", "read",   "write",  "close", "size",   "sync",
                                    "rename", "remove", "lock", "map", "reserve"};

// How a call fails: once (a fault that clears), for good, or, for a write, once after
// the first 100 bytes of what it writes have reached the file; or, at a read, another
// program cuts QA.QAF to half its records right before it.
enum class Way { Once, ForGood, Short, Cut };
std::vector<Way> ways_of(os::FileOp op) {
  if (op == os::FileOp::Write) return {Way::Once, Way::ForGood, Way::Short};
  if (op == os::FileOp::Read) return {Way::Once, Way::ForGood, Way::Cut};
  return {Way::Once, Way::ForGood};
}

// A command that writes QA.QAF record by record, whose writes a cut must stop.
bool writes_records(const Scenario& sc) {
  for (const Watched& w : sc.files) {
    if (w.name == "QA.QAF" && w.promise == Promise::NoCardLost) return true;
  }
  return false;
}
constexpr int kCodes[] = {os::kDiskFull, 1005, os::kAccessDenied};

struct Tally {
  int points = 0;  // fault points: file calls of the command
  int runs = 0;
  int passed = 0;
  int retried = 0;        // reported by the retry question
  int checked = 0;        // reported by the standard error box
  int silent = 0;         // no message: a probe took the file for missing, or the work was done
  int damage_shown = 0;   // chain left unsound, and the check says so
  std::map<os::FileOp, int> calls;
};

class IoFaults : public ::testing::TestWithParam<Scenario> {};

TEST_P(IoFaults, EveryFaultEndsWithItsMessageAndLosesNothing) {
  const Scenario& sc = GetParam();
  Tally tally;

  // The run without faults: its calls, and the old and new state of the files.
  Snapshot before, after;
  std::map<os::FileOp, int> start_calls;
  {
    Rig r;
    sc.prepare(r);
    before = snapshot(sc.files);
    for (os::FileOp op : kOps) start_calls[op] = r.faults.calls(op);
    r.host.take_messages();
    sc.command(r);
    ASSERT_TRUE(r.host.io_errors.empty()) << sc.name << ": " << r.host.io_errors[0];
    ASSERT_TRUE(r.host.retry_texts.empty()) << sc.name;
    for (os::FileOp op : kOps) tally.calls[op] = r.faults.calls(op) - start_calls[op];
    after = snapshot(sc.files);
  }
  ASSERT_NE(before, after) << sc.name << " changed nothing";

  for (os::FileOp op : kOps) {
    for (int nth = 1; nth <= tally.calls[op]; ++nth) {
      ++tally.points;
      for (int code : kCodes) {
        for (const Way way : ways_of(op)) {
          const bool cut = way == Way::Cut;
          if (cut && (code != kCodes[0] || !writes_records(sc))) continue;
          const bool persistent = way == Way::ForGood;
          const int shown = cut ? os::kReadPastEnd : code;  // the code the messages give
          ++tally.runs;
          const std::string where =
              sc.name + ": " + kOpNames[static_cast<int>(op)] + " " + std::to_string(nth) +
              (cut ? " meets QA.QAF cut short"
                   : " fails with " + std::to_string(code) +
                         (persistent ? " for good" : way == Way::Short ? " after 100 bytes" : " once"));
          std::vector<std::string> problems;
          auto expect = [&problems](bool ok, const std::string& what) {
            if (!ok) problems.push_back(what);
          };
          Snapshot outcome;
          bool retried = false, checked = false;
          std::optional<std::string> cut_to;  // QA.QAF right after the cut
          {
            Rig r;
            sc.prepare(r);
            r.host.take_messages();
            if (way == Way::Short) {
              r.faults.write_short(nth, 100, code);
            } else if (cut) {
              r.faults.change_at(op, nth, [&cut_to] {
                std::string bytes = read_file("QA.QAF");
                bytes.resize(bytes.size() / store::kRecordSize / 2 * store::kRecordSize);
                write_file("QA.QAF", bytes);
                cut_to = bytes;
              });
            } else {
              r.faults.fail(op, nth, code, persistent);
            }
            // Retry once, or twice for a fault that stays; then the user gives up.
            r.host.retries = persistent ? std::deque<bool>{true, true} : std::deque<bool>{true};
            sc.command(r);
            r.faults.clear();
            expect(cut ? cut_to.has_value() : r.faults.failures() > 0, "the fault was never reached");
            for (const std::string& t : r.host.retry_texts) {
              expect(t == os::err_msg_text(shown), "a retry question with another text: " + text::to_utf8(t));
              retried = true;
            }
            // A close that fails for good leaves its handle open here, and with it the lock of
            // an existence probe: a later open of that file is then denied. (The POSIX layer
            // lets go of a handle even when its close reports an error.)
            const bool held_open = op == os::FileOp::Close && persistent;
            for (const std::string& t : r.host.io_errors) {
              // A cut that no read meets is found by the check before the next write.
              expect(t == os::standard_error_text(shown) ||
                         (cut && t == os::standard_error_text(os::kFileReplaced)) ||
                         (held_open && t == os::standard_error_text(os::kAccessDenied)),
                     "an error box with another text: " + text::to_utf8(t));
              checked = true;
            }
            // Each question past the answers given is a give-up, which ends its command in
            // an error box; a fault that stays fails every read after it, in later commands too.
            const std::size_t answered = persistent ? 2 : 1;
            expect(r.host.retry_texts.size() <= answered + r.host.io_errors.size(),
                   "asked to retry more often than answered");
            r.forms.reset();
            r.program.reset();
            r.disk.close_leftovers();
            // A change that could not even roll itself back is rolled back by the next
            // opener: the folder is judged as that one finds it.
            store::recover(os::posix_file_layer(), os::full_path(os::posix_file_layer(), "QA.QAF"));
            outcome = snapshot(sc.files);
            expect(leftovers().empty(), "a temporary file was left behind");

            // What a command that writes record by record leaves, the program goes on using:
            // a card added afterwards is on the chain with every card that was.
            if (writes_records(sc) && !cut && outcome["QA.QAF"]) {
              const std::multiset<std::string> left = chain_cards(*outcome["QA.QAF"]);
              r.host.retries.clear();
              const std::size_t errors = r.host.io_errors.size() + r.host.retry_texts.size();
              r.start();
              r.host.take_messages();
              r.click_class(0);
              if (r.main().listing.row_count > 0) {
                r.main().K1Click();
                fill_entry_dialog(r);
                r.click_grid(r.main().listing.row_count);
                for (const auto& m : r.host.messages) {
                  expect(m.text != text::sj("ﾃﾞｰﾀ保管が異常です。終了します"), "adding afterwards finds the file damaged");
                }
                expect(r.host.io_errors.size() + r.host.retry_texts.size() == errors, "adding afterwards fails");
                const std::multiset<std::string> later = chain_cards(read_file("QA.QAF"));
                expect(minus(left, later).empty(), "adding afterwards loses cards");
                expect(later.size() == left.size() + 1, "the card added afterwards is not on the chain");
              }
              r.forms.reset();
              r.program.reset();
              r.disk.close_leftovers();
            }

            // Cards off the chain: the check of the data file must say so.
            const std::optional<std::string> qaf = read_if_there("QA.QAF");
            if (qaf && qaf->size() >= 340 && physical_cards(*qaf) != chain_cards(*qaf)) {
              host::ScriptedHost h;
              store::DataFile plain(os::posix_file_layer(), h);
              plain.quiz_open();
              const store::CheckCounts c = store::check_data_file(plain);
              const bool shown = c.chain_length != c.physical || c.unknown > 0 || c.order_errors > 0;
              expect(shown, "cards off the chain, but the check finds nothing");
              if (shown) ++tally.damage_shown;
            }
          }
          if (retried) ++tally.retried;
          if (checked) ++tally.checked;
          if (!retried && !checked) ++tally.silent;
          if (cut) {
            // Nothing reaches a file that changed size under the command.
            expect(outcome["QA.QAF"] == cut_to, "QA.QAF was written after it was cut short");
          } else {
            if (!retried && !checked) {
              expect(outcome == before || outcome == after, "no message, yet neither the old state nor the new");
            }
            // A fault that clears, retried, is as if there had been none.
            if (!persistent && retried && !checked) expect(outcome == after, "the retried command did not finish");
          }

          for (const Watched& w : sc.files) {
            if (cut && w.name == "QA.QAF") continue;
            const std::optional<std::string>& got = outcome[w.name];
            switch (w.promise) {
              case Promise::OldOrNew:
                expect(got == before[w.name] || got == after[w.name],
                       w.name + " is neither the old file nor the new: " + std::to_string(got ? got->size() : 0) +
                           " bytes" + (got ? text::to_utf8(got->substr(0, 80)) : ""));
                break;
              case Promise::NoCardLost: {
                // Every card on the chain before and after the command is still on the chain.
                const std::multiset<std::string> kept = common(chained(before[w.name]), chained(after[w.name]));
                const std::multiset<std::string> lost = minus(kept, chained(got));
                expect(lost.empty(), std::to_string(lost.size()) + " cards lost from the chain of " + w.name);
                break;
              }
              case Promise::WhateverIsLeft: break;
            }
          }
          if (problems.empty()) {
            ++tally.passed;
          } else if (tally.runs - tally.passed <= 20) {
            std::string all;
            for (const std::string& p : problems) all += "\n  " + p;
            ADD_FAILURE() << where << all;
          }
        }
      }
    }
  }

  std::ostringstream calls;
  for (os::FileOp op : kOps) {
    if (tally.calls[op]) calls << " " << kOpNames[static_cast<int>(op)] << " " << tally.calls[op];
  }
  std::cout << "[fault points] " << sc.name << ":" << calls.str() << " = " << tally.points << " points, "
            << tally.runs << " runs, " << tally.passed << " passed (retry question " << tally.retried
            << ", error box " << tally.checked << ", silent " << tally.silent << ", damage shown by the check "
            << tally.damage_shown << ")\n";
  EXPECT_EQ(tally.passed, tally.runs);
}

void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

std::string scenario_name(const ::testing::TestParamInfo<Scenario>& info) {
  std::string n;
  for (char c : info.param.name) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return n;
}

INSTANTIATE_TEST_SUITE_P(Commands, IoFaults, ::testing::ValuesIn(scenarios()), scenario_name);

}  // namespace
