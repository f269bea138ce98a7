// The record filter: whether the walk lists a record, from the attribute boxes, the
// range box, AND/OR and the three search texts.
#pragma once

#include <optional>
#include <string>

#include "search/candidate_source.h"
#include "search/fold.h"
#include "search/search_state.h"
#include "store/quiz_record.h"

namespace search {

// The tag of a search text: "@b1" names the title key b1 (cut to 6 bytes); "@" alone
// and every other text have none.
std::string tag_of(std::string_view keyword);

class RecordFilter {  // tags and plain-ness derived once per walk
 public:
  RecordFilter(const SearchState& state, const SearchTexts& texts, int current_class);
  bool passes(const store::QuizRecord& rec) const;  // the nine match rules, in order
  bool passes(const store::RecordView& rec) const;  // the same, on a record where it lies
  // The rules that need the code alone (attribute, range, the class listing): 1 when
  // they pass the record, 0 when they fail it, -1 when its texts decide.
  int by_code(std::int16_t code) const {
    const int c = store::CardCode(code).record_class();
    const int a = store::CardCode(code).listed_attribute();
    if (!((attr1_ == 1 && a == 1) || (attr2_ == 1 && a == 2) || (attr3_ == 1 && a == 3))) return 0;
    if (range_ == 1 && c != current_class_) return 0;
    // The class listing; every other rule needs a search text.
    if (all_empty_) return code > 0 && c == current_class_ ? 1 : 0;
    return -1;
  }
  // True when by_code decides every record: the listing of a class.
  bool by_code_alone() const { return all_empty_; }
  // The keywords a record must hold to pass, from the match rules; nothing where a rule
  // lets records pass on their code or title key alone (a class listing, a tag).
  std::optional<KeywordNeeds> needs() const;

 private:
  template <typename Fields>
  bool test(const Fields& rec) const;
  // The match rules after the code's: note_found() and found_in(keyword) say whether the
  // note holds the note text, and the body or the subject a keyword.
  template <typename Fields, typename NoteFound, typename Found>
  bool decide(const Fields& rec, NoteFound note_found, Found found_in) const;

  int attr1_, attr2_, attr3_;
  int range_;
  int and_or_;
  bool fold_;
  int current_class_;
  bool all_empty_;
  bool k1_empty_, k2_empty_, k1_plain_, k2_plain_;
  std::string t1_, t2_;
  Keyword k1_, k2_, note_;
};

}  // namespace search
