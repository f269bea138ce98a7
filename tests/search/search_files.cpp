#include "search_files.h"

#include "store/chain_index.h"
#include "text/cp932.h"

namespace search_test {
namespace {

template <std::size_t N>
void put(text::ShortString<N>& field, const std::string& utf8) {
  field.assign_blank();
  if (!utf8.empty()) field.assign(text::sj(utf8));
}

}  // namespace

void SearchFiles::write_cards(const std::vector<Card>& cards) {
  file.open_file(dir.file("QA.QAF"), os::OpenMode::Create);
  store::QuizRecord& r = file.record_buffer;
  r = store::QuizRecord{};
  r.blank_texts();
  r.kind = store::kHeader;
  r.next = r.spare_link = 1;
  file.write_record(0);
  std::int32_t n = 1;
  for (const Card& c : cards) {
    r = store::QuizRecord{};
    r.kind = c.kind;
    r.code = static_cast<std::int16_t>(c.code);
    r.next = r.spare_link = c.next != -1 ? c.next : n + 1;
    put(r.subject, c.subject);
    put(r.body, c.body);
    put(r.note, c.note);
    put(r.title_key, c.title_key);
    file.write_record(n++);
  }
  r = store::QuizRecord{};
  r.blank_texts();
  r.kind = store::kEndMarker;
  r.next = r.spare_link = n + 1;
  file.write_record(n);
  file.f_close();
  file.quiz_open();
  store::file_read_all(file, index);
  host.messages.clear();  // tests look only at what the search shows
}

void SearchFiles::name_everything() {
  for (int c = 1; c <= 10; ++c) defs.class_names[static_cast<std::size_t>(c)] = "Class" + std::to_string(c);
  defs.attr_names = {"", "Q", "A", "Memo"};
  for (int t = 1; t <= 26; ++t) {
    defs.title_names[static_cast<std::size_t>(t)] = std::string("T-") + static_cast<char>('a' + t - 1);
  }
}

}  // namespace search_test
