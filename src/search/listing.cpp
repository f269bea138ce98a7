#include "search/listing.h"

#include "search/fold.h"
#include "search/record_filter.h"
#include "text/cp932.h"
#include "text/sjis.h"

namespace search {
namespace {

void report_damage(store::DataFile& file, std::int32_t record) {
  file.host().message_box(text::sj("ﾃﾞｰﾀ保管が異常です。終了します"), text::right_aligned(record, 4),
                          host::Buttons::Ok);
}

}  // namespace

std::array<std::string, 6> row_cells(const store::QuizRecord& rec, int row, const defs::Definitions& defs) {
  std::array<std::string, 6> cells;
  cells[0] = text::right_aligned(row, 4);
  const int c = rec.record_class();
  if (c >= 1) cells[1] = defs.class_name(c);  // empty above 100
  cells[2] = defs.attr_name(rec.attribute());
  const std::string_view key = rec.title_key.view();
  if (const std::string* title = defs.title_for_key(key)) {
    cells[3] = std::string(text::cut_bytes(*title + std::string(key.substr(1)), 26));
  }
  cells[4] = rec.note.str();
  cells[5] = rec.subject.str();
  return cells;
}

std::vector<ListedRow> file_read_quiz(store::DataFile& file, const store::ChainIndex& index,
                                      const defs::Definitions& defs, SearchState& state, const SearchTexts& texts,
                                      int current_class) {
  std::vector<ListedRow> rows;
  file_read_quiz_into(rows, file, index, defs, state, texts, current_class);
  return rows;
}

void file_read_quiz_into(std::vector<ListedRow>& rows, store::DataFile& file, const store::ChainIndex& index,
                         const defs::Definitions& defs, SearchState& state, const SearchTexts& texts,
                         int current_class) {
  state.wide_key = compute_wide_key(state.aimai, texts.k1, texts.k2, texts.note);
  rows.clear();
  const std::int32_t total = file.file_records();
  file.read_record(0);
  const RecordFilter filter(state, texts, current_class);

  // The records are tested where they lie; only a listed one is read into the buffer,
  // which the walk leaves holding the last record it looked at.
  bool shortcut_open = texts.k1.empty() && texts.k2.empty() && texts.note.empty();
  std::int32_t current = 0;  // the record examined last
  std::int32_t next = file.record_buffer.next;
  std::int16_t code = file.record_buffer.code;
  std::int32_t steps = 0;  // records read since the walk last started over
  for (;;) {
    std::int32_t n = next;
    if (shortcut_open && code > 0) {
      // A plain class listing skips the classes below the current one. When the record
      // just examined is itself the class's first card, jumping there would list it twice.
      shortcut_open = false;
      if (current_class > 1 && current_class < static_cast<int>(index.class_first.size())) {
        const std::int32_t first = index.class_first[static_cast<std::size_t>(current_class)];
        if (first != current) {
          n = first;
          steps = 0;  // a class without a first card (0) starts over at the header
        }
      }
    }
    // A sound chain reaches the end marker within as many reads as the file has records.
    if (n < 0 || n >= total || n == current || steps >= total) {
      file.settle();
      report_damage(file, n);
      break;
    }
    const store::RecordView rec = file.look(n);
    current = n;
    ++steps;
    next = rec.next();
    code = rec.code();
    const std::uint8_t kind = rec.kind();
    if (kind == store::kDeleted) continue;
    if (filter.passes(rec)) {
      file.settle();
      const int row = static_cast<int>(rows.size()) + 1;
      rows.push_back(ListedRow{row_cells(file.record_buffer, row, defs), n});
    }
    if (kind == store::kEndMarker || n + 1 >= total || static_cast<int>(rows.size()) >= kMaxRows) break;
  }
  file.settle();
}

}  // namespace search
