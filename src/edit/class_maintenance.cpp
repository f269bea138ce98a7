#include "edit/class_maintenance.h"

#include <algorithm>
#include <vector>

#include "defs/definition_files.h"
#include "edit/chain_plan.h"
#include "store/compaction.h"
#include "store/transaction.h"
#include "text/cp932.h"
#include "text/sjis.h"

namespace edit {
namespace {

// The boxes of the class commands: the question each asks before it starts, and the
// caption of its boxes.
struct CommandTexts {
  ClassCommand command;
  const char* question;
  const char* caption;
};
constexpr CommandTexts kCommandTexts[] = {
    {ClassCommand::Insert, "選択したクラスの位置に新しいクラスを追加します", "クラスの挿入"},
    {ClassCommand::Add, "クラスの最後に新しいクラスを追加します", "クラスの追加"},
    {ClassCommand::Delete, "選択したクラスに対応するすべてのデータは削除されます", "クラスの削除"},
};

const CommandTexts& texts_of(ClassCommand command) {
  for (const CommandTexts& t : kCommandTexts) {
    if (t.command == command) return t;
  }
  return kCommandTexts[0];
}

// The leading classes are 1, 2, ..., m, each with a first card; the count stops at 99.
int last_leading_class(const store::ChainIndex& index) {
  int m = 0;
  while (m < 99 && index.class_first[static_cast<std::size_t>(m + 1)] != 0) ++m;
  return m;
}

// Adding and inserting need 1 to 98 leading classes, so that the new class still has a
// number.
bool room_for_a_class(const store::ChainIndex& index) {
  const int m = last_leading_class(index);
  return m >= 1 && m <= 98;
}

const std::string& class_line(const defs::Definitions& defs, int n) {
  return defs.class_names[static_cast<std::size_t>(n)];
}

int listed_lines(const defs::Definitions& defs) { return std::min(defs.class_count, defs::kClassLimit); }

}  // namespace

std::string class_question(ClassCommand command) { return text::sj(texts_of(command).question); }

std::string class_caption(ClassCommand command) { return text::sj(texts_of(command).caption); }

std::optional<std::string> refusal_text(ClassChange change) {
  switch (change) {
    case ClassChange::Full: return text::sj("クラスが一杯かクラスが見つかりません");
    case ClassChange::Empty: return text::sj("そのクラスにはデータがありません");
    default: return std::nullopt;
  }
}

std::string renumbered_class_line(std::string_view line, int new_number) {
  std::string out = std::to_string(new_number) + ".";
  const std::size_t dot = line.find('.');
  if (dot != std::string_view::npos) out += line.substr(dot + 1);
  return out;
}

ClassChange insert_class(store::DataFile& file, store::ChainIndex& index, const defs::Definitions& defs,
                         int item_index, int& selected_row) {
  if (item_index < 0 || item_index >= defs::kClassLimit) return ClassChange::Cancelled;
  const int k = item_index + 1;
  store::Change change(file, "class-insert");
  const std::int32_t old_first = index.class_first[static_cast<std::size_t>(k)];
  // A clicked class without a first card has no place in the chain to insert at.
  if (!room_for_a_class(index) || old_first == 0) {
    return ClassChange::Full;
  }
  ChainPlan plan(file);
  plan.ready_for_a_new_card(index);
  // The new start record goes right before the clicked class's first card. In a chain in
  // class order that is behind the last record of the class before; in one that is not,
  // that record can lie anywhere, and linking it to the new start record would cut cards
  // out of the chain or close a loop.
  plan.new_card_behind(plan.before(old_first), [k](store::QuizRecord& rec) {
    rec.kind = store::kCard;
    rec.set_code(store::CardCode::of(k, 1));
    rec.title_key.assign_blank();
    rec.subject.assign_blank();
    rec.body.assign_blank();
  });
  // Every card of the clicked class and the classes after it moves down one class, wherever
  // it stands in the chain; a card of class 100 would leave every class table.
  for (const std::int32_t r : plan.order()) {
    const store::RecordLink link = plan.now(r);
    if (link.kind == store::kHeader || link.kind == store::kEndMarker || link.card_code().tens() < k) continue;
    if (link.card_code().tens() == store::kMaxClass) {
      return ClassChange::Full;
    }
    plan.recode(r, link.card_code().in_class(link.card_code().tens() + 1).raw());
  }
  plan.keeps_every_card();
  plan.commit();
  selected_row = 1;
  index.class_first[static_cast<std::size_t>(k)] = plan.new_card();
  ++index.last_chain_record;
  ++index.record_count;

  std::vector<std::string> lines;
  for (int n = 1; n <= listed_lines(defs); ++n) {
    if (n == k) lines.push_back(std::to_string(k) + ".");
    lines.push_back(n < k ? class_line(defs, n) : renumbered_class_line(class_line(defs, n), n + 1));
  }
  defs::write_definition_file(file, defs::kClassFile, lines);
  change.commit();
  return ClassChange::Done;
}

int added_class_number(store::DataFile& file, const store::ChainIndex& index) {
  if (!room_for_a_class(index)) return 0;
  file.read_record(index.class_first[static_cast<std::size_t>(last_leading_class(index))]);
  return file.record_buffer.card_code().tens() + 1;
}

ClassChange add_class(store::DataFile& file, store::ChainIndex& index, const defs::Definitions& defs) {
  store::Change change(file, "class-add");
  if (!room_for_a_class(index)) {
    return ClassChange::Full;
  }
  const int c = added_class_number(file, index) - 1;
  ChainPlan plan(file);
  plan.ready_for_a_new_card(index);
  // The start record goes where its class belongs: behind the last card of the chain when
  // the leading classes are all there are, before the cards of higher classes otherwise
  // (a class emptied behind them), so that the chain stays in class order.
  plan.new_card_behind(plan.end_of_run(c + 1), [c](store::QuizRecord& rec) {
    rec.kind = store::kCard;
    rec.set_code(store::CardCode::of(c + 1, 1));
    rec.title_key.assign_blank();
    rec.subject.assign("start" + text::spaces(123));
    rec.body.assign_blank();
  });
  plan.keeps_every_card();
  plan.commit();
  ++index.last_chain_record;
  ++index.record_count;
  store::file_read_all(file, index);
  std::vector<std::string> lines;
  if (defs.class_count > 0) {
    for (int n = 1; n <= listed_lines(defs); ++n) lines.push_back(class_line(defs, n));
    for (int n = listed_lines(defs) + 1; n <= c + 1; ++n) lines.push_back(std::to_string(n) + ".");
  }
  defs::write_definition_file(file, defs::kClassFile, lines);
  change.commit();
  return ClassChange::Done;
}

ClassChange delete_classes(store::DataFile& file, store::ChainIndex& index, const defs::Definitions& defs,
                           int first, int last, store::Compacted* compacted) {
  if (first < 1 || first > store::kMaxClass || last < first) return ClassChange::Cancelled;
  store::Change change(file, "class-delete");
  const std::int32_t start = index.class_first[static_cast<std::size_t>(first)];
  if (start == 0) {
    return ClassChange::Empty;
  }
  ChainPlan plan(file);
  plan.ready_for_compaction();
  // The cards of the deleted classes go, wherever they stand in the chain; those of the
  // classes after them move up. Both are made in compaction's copy, so that a failure
  // leaves the old file as it was.
  const int removed = last - first + 1;
  for (const std::int32_t r : plan.order()) {
    const store::RecordLink link = plan.now(r);
    if (link.kind == store::kHeader || link.kind == store::kEndMarker || link.code < 10) continue;
    const int c = link.card_code().tens();
    if (c >= first && c <= last) {
      plan.drop(r);
    } else if (c > last) {
      plan.recode(r, link.card_code().in_class(c - removed).raw());
    }
  }
  plan.keeps_every_card(true);
  std::vector<std::string> lines;
  for (int n = 1; n <= listed_lines(defs); ++n) {
    if (n < first) {
      lines.push_back(class_line(defs, n));
    } else if (n > last) {
      lines.push_back(renumbered_class_line(class_line(defs, n), n - removed));
    }
  }
  // QA.CTL goes with the compacted copy: both or neither, also through a kill.
  defs::will_write_definition_file(file, defs::kClassFile, lines);
  const store::Compacted done = store::del_record(file, plan.compaction_changes(), "class-delete");
  if (compacted) *compacted = done;
  store::file_read_all(file, index);
  if (done.result != store::CompactResult::Done) return ClassChange::Refused;
  defs::write_definition_file(file, defs::kClassFile, lines);
  change.commit();
  return ClassChange::Done;
}

}  // namespace edit
