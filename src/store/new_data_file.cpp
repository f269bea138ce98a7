#include "store/new_data_file.h"

#include "os/replacing_file.h"
#include "text/cp932.h"

namespace store {

void write_new_data_file(DataFile& file, const std::string& full_name) {
  // Made aside and renamed over the old file, as every whole-file rewrite is: a link
  // named QA.QAF is written through, and a failure leaves the old file whole.
  if (file.handle_open()) file.close_checked();
  os::ReplacingFile out(file.fs(), full_name);
  out.keep_before_rename(file.keep_hook, full_name, "new");
  QuizRecord& r = file.record_buffer;
  auto put = [&] {
    const QuizRecord::Bytes bytes = r.encoded();
    out.append(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  };
  r = QuizRecord{};
  r.blank_texts();
  r.kind = kHeader;
  r.spare_link = r.next = 1;
  r.code = 0;
  put();
  const std::string start = text::sj("ｽﾀｰﾄ");
  for (int i = 1; i <= kNewFileClasses; ++i) {
    r.blank_texts();
    r.kind = kCard;
    r.spare_link = r.next = i + 1;
    r.set_code(CardCode::of(i, 1));
    r.subject.assign(start);  // over the blank value: the spaces after it stay
    put();
  }
  r.blank_texts();
  r.kind = kEndMarker;
  r.spare_link = r.next = kNewFileClasses + 2;
  r.code = 0;
  put();
  out.commit();
  file.data_file_open = false;
  file.data_file_name = "QA.QAF";
  file.quiz_open();
}

}  // namespace store
