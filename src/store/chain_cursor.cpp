#include "store/chain_cursor.h"

#include "text/cp932.h"
#include "text/sjis.h"

namespace store {

void settle_walk(DataFile& file, std::int32_t record) {
  if (record >= 0) {
    file.look(record);
    file.settle();
  }
  file.confirm_reads();
}

Message damage_message(std::int32_t record, bool compaction_mends) {
  std::string text = text::sj("ﾃﾞｰﾀ保管が異常です。終了します");
  if (compaction_mends) {
    text += text::sj("\n終わりの印がありません。詰め直し (mogura compact、または削除) で直ります");
  }
  return {text, text::right_aligned(record, 4)};
}

void report_damage(DataFile& file, std::int32_t record, bool compaction_mends) {
  const Message m = damage_message(record, compaction_mends);
  file.host().message_box(m.text, m.caption, host::Buttons::Ok);
}

void report_foreign(DataFile& file) {
  file.host().message_box(text::sj("もぐら手帖のﾃﾞｰﾀﾌｧｲﾙではありません。終了します"), text::sj("警告"),
                          host::Buttons::Ok);
}

}  // namespace store
