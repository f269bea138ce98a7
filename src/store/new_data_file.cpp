#include "store/new_data_file.h"

#include "text/cp932.h"

namespace store {

void write_new_data_file(DataFile& file, const std::string& full_name) {
  // The old file is emptied where it lies: what it held is kept first.
  keep_state(file.keep_hook, full_name, Replacement::InPlace, "new");
  file.open_file(full_name, OpenMode::Create);
  QuizRecord& r = file.record_buffer;
  r = QuizRecord{};
  r.blank_texts();
  r.kind = kHeader;
  r.spare_link = r.next = 1;
  r.code = 0;
  file.write_record(0);
  const std::string start = text::sj("ｽﾀｰﾄ");
  for (int i = 1; i <= kNewFileClasses; ++i) {
    r.blank_texts();
    r.kind = kCard;
    r.spare_link = r.next = i + 1;
    r.code = static_cast<std::int16_t>(i * 10 + 1);
    r.subject.assign(start);  // over the blank value: the spaces after it stay
    file.write_record(i);
  }
  r.blank_texts();
  r.kind = kEndMarker;
  r.spare_link = r.next = kNewFileClasses + 2;
  r.code = 0;
  file.write_record(kNewFileClasses + 1);
  file.f_close();
  file.data_file_name = "QA.QAF";
  file.quiz_open();
}

}  // namespace store
