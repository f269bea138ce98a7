#include "edit/class_maintenance.h"

#include <algorithm>
#include <vector>

#include "defs/definition_files.h"
#include "edit/chain_walk.h"
#include "store/compaction.h"
#include "text/cp932.h"
#include "text/sjis.h"

namespace edit {
namespace {

bool ask(store::DataFile& file, const char* text, const char* caption) {
  return file.host().message_box(text::sj(text), text::sj(caption), host::Buttons::OkCancel) == host::Answer::Ok;
}

void tell(store::DataFile& file, const char* text, const char* caption) {
  file.host().message_box(text::sj(text), text::sj(caption), host::Buttons::Ok);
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

std::string renumbered_class_line(std::string_view line, int new_number) {
  std::string out = std::to_string(new_number) + ".";
  const std::size_t dot = line.find('.');
  if (dot != std::string_view::npos) out += line.substr(dot + 1);
  return out;
}

ClassChange insert_class(store::DataFile& file, store::ChainIndex& index, const defs::Definitions& defs,
                         int item_index, int& selected_row) {
  if (item_index < 0 || item_index >= defs::kClassLimit) return ClassChange::Cancelled;
  if (!ask(file, "選択したクラスの位置に新しいクラスを追加します", "クラスの挿入")) return ClassChange::Cancelled;
  const int i = item_index;
  const int k = i + 1;
  const std::int32_t old_first = index.class_first[static_cast<std::size_t>(k)];
  // A clicked class without a first card has no place in the chain to insert at.
  if (!room_for_a_class(index) || old_first == 0) {
    tell(file, "クラスが一杯かクラスが見つかりません", "クラスの挿入");
    return ClassChange::Refused;
  }
  if (!end_marker_in_place(file, index)) return ClassChange::Refused;
  // The renumbering below follows the chain from the clicked class to the end; a chain
  // that does not get there is found before anything is written.
  if (!walk_to_end(file, old_first, [](std::int32_t) {})) return ClassChange::Refused;

  selected_row = 1;
  const std::int32_t start = index.record_count + 1;
  const std::int32_t before = i > 0 ? index.class_last[static_cast<std::size_t>(i)] : 0;
  store::QuizRecord& rec = file.record_buffer;
  file.read_record(before);
  rec.next = start;
  file.write_record(before);

  file.read_record(start);
  rec.kind = store::kCard;
  rec.code = static_cast<std::int16_t>(k * 10 + 1);
  rec.spare_link = rec.next = old_first;
  rec.title_key.assign_blank();
  rec.subject.assign_blank();
  rec.body.assign_blank();
  file.write_record(start);

  file.read_record(index.last_chain_record);
  ++rec.next;
  file.write_record(index.last_chain_record);
  index.class_first[static_cast<std::size_t>(k)] = start;
  make_end_marker(rec, start + 1);
  file.write_record(start + 1);
  ++index.last_chain_record;
  ++index.record_count;

  // Every card behind the new start record moves down one class.
  walk_to_end(file, old_first, [&](std::int32_t x) {
    if (rec.kind == store::kEndMarker) return;
    rec.code = static_cast<std::int16_t>(rec.code + 10);
    file.write_record(x);
  });

  std::vector<std::string> lines;
  for (int n = 1; n <= listed_lines(defs); ++n) {
    if (n == k) lines.push_back(std::to_string(k) + ".");
    lines.push_back(n < k ? class_line(defs, n) : renumbered_class_line(class_line(defs, n), n + 1));
  }
  defs::write_definition_file(file, defs::kClassFile, lines);
  return ClassChange::Done;
}

ClassChange add_class(store::DataFile& file, store::ChainIndex& index, const defs::Definitions& defs) {
  if (!ask(file, "クラスの最後に新しいクラスを追加します", "クラスの追加")) return ClassChange::Cancelled;
  if (!room_for_a_class(index)) {
    tell(file, "クラスが一杯かクラスが見つかりません", "クラスの追加");
    return ClassChange::Refused;
  }
  const std::int32_t first = index.class_first[static_cast<std::size_t>(last_leading_class(index))];
  file.read_record(first);
  const int c = file.record_buffer.code / 10;
  std::int32_t last_read = first;
  if (!walk_to_end(file, first, [&](std::int32_t x) { last_read = x; })) return ClassChange::Refused;
  store::QuizRecord& rec = file.record_buffer;
  file.read_record(last_read);
  if (rec.kind == store::kEndMarker) {
    const std::int32_t e = rec.next;
    // The new end marker goes one past the old one, which must end the file.
    if (e != file.file_records()) {
      report_damage(file, last_read);
      return ClassChange::Refused;
    }
    rec.kind = store::kCard;
    rec.code = static_cast<std::int16_t>((c + 1) * 10 + 1);
    rec.spare_link = rec.next = e;
    rec.title_key.assign_blank();
    rec.subject.assign("start" + text::spaces(123));
    rec.body.assign_blank();
    file.write_record(last_read);
    make_end_marker(rec, e);
    file.write_record(e);
    ++index.last_chain_record;
    ++index.record_count;
    store::file_read_all(file, index);
  }
  std::vector<std::string> lines;
  if (defs.class_count > 0) {
    for (int n = 1; n <= listed_lines(defs); ++n) lines.push_back(class_line(defs, n));
    lines.push_back(std::to_string(defs.class_count + 1) + ".");
  }
  defs::write_definition_file(file, defs::kClassFile, lines);
  return ClassChange::Done;
}

ClassChange delete_classes(store::DataFile& file, store::ChainIndex& index, const defs::Definitions& defs,
                           int first, int last) {
  if (first < 1 || first > store::kMaxClass || last < first) return ClassChange::Cancelled;
  if (!ask(file, "選択したクラスに対応するすべてのデータは削除されます", "クラスの削除")) {
    return ClassChange::Cancelled;
  }
  const std::int32_t start = index.class_first[static_cast<std::size_t>(first)];
  if (start == 0) {
    tell(file, "そのクラスにはデータがありません", "クラスの削除");
    return ClassChange::Refused;
  }
  // Marks are only written along a chain known to reach its end.
  if (!walk_to_end(file, start, [](std::int32_t) {})) return ClassChange::Refused;
  const int removed = last - first + 1;
  // The cards are marked where they lie: the state before is kept first.
  store::keep_before_marking(file, "class-delete");
  store::QuizRecord& rec = file.record_buffer;
  walk_to_end(file, start, [&](std::int32_t x) {
    if (rec.kind == store::kEndMarker) return;
    const int c = rec.code / 10;
    if (c <= last) {
      rec.kind = store::kDeleted;
      rec.body.assign_blank();
    } else {
      rec.code = static_cast<std::int16_t>((c - removed) * 10 + rec.code % 10);
    }
    file.write_record(x);
  });
  const store::CompactResult compacted = store::del_record(file, store::KeepBefore::AlreadyKept);
  store::file_read_all(file, index);
  if (compacted != store::CompactResult::Done) return ClassChange::Refused;

  std::vector<std::string> lines;
  for (int n = 1; n <= listed_lines(defs); ++n) {
    if (n < first) {
      lines.push_back(class_line(defs, n));
    } else if (n > last) {
      lines.push_back(renumbered_class_line(class_line(defs, n), n - removed));
    }
  }
  defs::write_definition_file(file, defs::kClassFile, lines);
  return ClassChange::Done;
}

}  // namespace edit
