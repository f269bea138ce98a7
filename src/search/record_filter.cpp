#include "search/record_filter.h"

namespace search {

std::string tag_of(std::string_view keyword) {
  if (keyword.size() > 1 && keyword[0] == '@') return std::string(keyword.substr(1, 6));
  return {};
}

RecordFilter::RecordFilter(const SearchState& state, const SearchTexts& texts, int current_class)
    : attr1_(state.search_attr1),
      attr2_(state.search_attr2),
      attr3_(state.search_attr3),
      range_(state.search_range),
      and_or_(state.and_or_mode),
      fold_(state.aimai == 1 && state.wide_key == 0),
      current_class_(current_class),
      all_empty_(texts.k1.empty() && texts.k2.empty() && texts.note.empty()),
      k1_empty_(texts.k1.empty()),
      k2_empty_(texts.k2.empty()),
      t1_(tag_of(texts.k1)),
      t2_(tag_of(texts.k2)),
      k1_(texts.k1),
      k2_(texts.k2),
      note_(texts.note) {
  k1_plain_ = !k1_empty_ && t1_.empty();
  k2_plain_ = !k2_empty_ && t2_.empty();
}

namespace {

// A record in the buffer, read through the names a RecordView reads it by.
struct BufferFields {
  const store::QuizRecord& rec;
  std::int16_t code() const { return rec.code; }
  std::string_view note() const { return rec.note.view(); }
  std::string_view title_key() const { return rec.title_key.view(); }
  std::string_view subject() const { return rec.subject.view(); }
  std::string_view body() const { return rec.body.view(); }
};

}  // namespace

bool RecordFilter::passes(const store::QuizRecord& rec) const { return test(BufferFields{rec}); }
bool RecordFilter::passes(const store::RecordView& rec) const { return test(rec); }

template <typename Fields>
bool RecordFilter::test(const Fields& rec) const {
  if (const int decided = by_code(rec.code()); decided >= 0) return decided == 1;

  if (fold_) {
    // Each text is prepared at most once, and each keyword looked for at most once.
    CompareText body(rec.body(), true);
    CompareText subject(rec.subject(), true);
    return decide(
        rec, [&] { return CompareText(rec.note(), true).contains(note_); },
        [&](const Keyword& k) { return body.contains(k) || subject.contains(k); });
  }
  // Without folding each keyword is looked for in the texts as they lie. A text that
  // lacks its rarest byte does not hold it: most records are ruled out by that look alone.
  const auto in = [](std::string_view text, const Keyword& k) {
    return k.may_stand_in(text) && contains_unfolded(text, k);
  };
  return decide(
      rec, [&] { return in(rec.note(), note_); }, [&](const Keyword& k) { return in(rec.body(), k) || in(rec.subject(), k); });
}

template <typename Fields, typename NoteFound, typename Found>
bool RecordFilter::decide(const Fields& rec, NoteFound note_found, Found found_in) const {
  if (!note_.empty() && note_found()) return true;

  int found1 = -1;
  int found2 = -1;
  auto k1_found = [&] {
    if (found1 < 0) found1 = found_in(k1_);
    return found1 == 1;
  };
  auto k2_found = [&] {
    if (found2 < 0) found2 = found_in(k2_);
    return found2 == 1;
  };

  if (k1_plain_ && k2_empty_ && k1_found()) return true;
  if (k2_plain_ && k1_empty_ && k2_found()) return true;
  if (and_or_ == 1 && k1_plain_ && k2_plain_ && k1_found() && k2_found()) return true;
  if (and_or_ == 2 && k1_plain_ && k2_plain_ && k1_found()) return true;
  // An "@" in Edit2 beside anything in Edit1 is searched as text too, "@" included.
  if (and_or_ == 2 && !k1_empty_ && !k2_empty_ && k2_found()) return true;
  if (!t1_.empty() && rec.title_key() == t1_) return true;
  if (!t2_.empty() && rec.title_key() == t2_) return true;
  return false;
}

std::optional<KeywordNeeds> RecordFilter::needs() const {
  if (all_empty_ || !t1_.empty() || !t2_.empty()) return std::nullopt;
  KeywordNeeds needs;
  needs.folded = fold_;
  const auto term = [](const Keyword& k, bool in_note) { return KeywordTerm{in_note, std::string(k.view())}; };
  // The rules of decide(), each a clause; those that cannot hold are left out.
  if (!note_.empty()) needs.any_of.push_back({term(note_, true)});
  if (k1_plain_ && k2_empty_) needs.any_of.push_back({term(k1_, false)});
  if (k2_plain_ && k1_empty_) needs.any_of.push_back({term(k2_, false)});
  if (and_or_ == 1 && k1_plain_ && k2_plain_) needs.any_of.push_back({term(k1_, false), term(k2_, false)});
  if (and_or_ == 2 && k1_plain_ && k2_plain_) needs.any_of.push_back({term(k1_, false)});
  if (and_or_ == 2 && !k1_empty_ && !k2_empty_) needs.any_of.push_back({term(k2_, false)});
  return needs;
}

}  // namespace search
