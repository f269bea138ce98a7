/*
 * Turns a selected grid row into a caption and a text. The selected record gives both, and its
 * subject is matched against an ordered label list; a match lets the following rows add their
 * bodies while their subjects carry the next labels. All reads go through the file's one record
 * buffer, which is left holding the last record read.
 */
#include "search/record_display.h"

#include "search/fold.h"
#include "text/cp932.h"
#include "text/sjis.h"

namespace search {
namespace {

// A piece goes in whole or not at all; after one is dropped, a shorter later one may still fit.
void append_within(std::string& caption, std::string_view piece) {
  if (caption.size() + piece.size() <= kCaptionBytes) caption.append(piece);
}

}  // namespace

const std::array<std::string, 13>& continuation_labels() {
  static const std::array<std::string, 13> labels{
      text::sj("その1"), text::sj("その2"), text::sj("その3"), text::sj("その4"), text::sj("その5"),
      text::sj("その6"), text::sj("その7"), text::sj("その8"), text::sj("その9"), text::sj("その10"),
      text::sj("そのA"), text::sj("そのB"), text::sj("(その")};
  return labels;
}

std::string display_caption(const store::QuizRecord& rec, const defs::Definitions& defs, const ColumnFlags& flags) {
  std::string caption;
  const store::CardCode code = rec.card_code();
  if (flags.show_class == 0) append_within(caption, "(" + defs.class_name(code.tens()) + ")");
  if (flags.show_attribute == 0) {
    append_within(caption, text::cut_bytes(defs.attr_name(code.listed_units()) + " ", 9));
  }
  if (flags.show_title == 0) {
    if (const std::string* title = defs.title_for_key(rec.title_key.view())) {
      append_within(caption, text::cut_bytes(*title + " ", 21));
    }
  }
  if (flags.show_note == 0) append_within(caption, rec.note.view());
  return caption;
}

std::optional<RecordDisplay> read_record_display(store::DataFile& file, const defs::Definitions& defs,
                                                 const ColumnFlags& flags, SearchState& state,
                                                 const std::vector<std::int32_t>& row_records, int selected_row,
                                                 int row_count) {
  state.wide_key = 0;
  const auto listed = [&](int row) {
    return row >= 1 && row <= row_count && static_cast<std::size_t>(row) < row_records.size();
  };
  if (!listed(selected_row)) return std::nullopt;
  // A reference, so each read_record below changes what it shows: caption and body must be copied
  // before the loop reads on.
  store::QuizRecord& rec = file.record_buffer;
  file.read_record(row_records[static_cast<std::size_t>(selected_row)]);

  RecordDisplay shown;
  shown.caption = display_caption(rec, defs, flags);
  shown.text = rec.body.str();

  const auto& labels = continuation_labels();
  const int aimai = state.aimai;
  std::size_t label = 0;
  while (label < 12 && !fuzzy_contains(rec.subject.view(), labels[label], aimai, 0)) ++label;
  // The last label, index 12, can only continue a card, not start a series.
  if (label == 12) return shown;
  for (int row = selected_row + 1; row <= selected_row + kContinuationRows && listed(row); ++row) {
    // Advances before the deleted check, so a deleted row uses up its label: from label 0, if the
    // next row is deleted, the one after must hold label 2.
    if (++label >= labels.size()) break;
    file.read_record(row_records[static_cast<std::size_t>(row)]);
    if (rec.kind == store::kDeleted) continue;
    if (!fuzzy_contains(rec.subject.view(), labels[label], aimai, 0)) break;
    shown.text.append(rec.body.view());
    if (shown.text.size() > kDisplayBytes) shown.text.resize(kDisplayBytes);
  }
  return shown;
}

}  // namespace search
