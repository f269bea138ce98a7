#include "edit/chain_walk.h"

#include "text/cp932.h"
#include "text/sjis.h"

namespace edit {

void report_damage(store::DataFile& file, std::int32_t record) {
  file.host().message_box(text::sj("ﾃﾞｰﾀ保管が異常です。終了します"), text::right_aligned(record, 4),
                          host::Buttons::Ok);
}

void make_end_marker(store::QuizRecord& rec, std::int32_t record) {
  rec.kind = store::kEndMarker;
  rec.spare_link = rec.next = record + 1;
  rec.code = 0;
  rec.blank_texts();
}

}  // namespace edit
