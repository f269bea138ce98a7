/*
 * Builds the text and caption that ChainStop::message() hands to the front ends.
 */
#include "store/chain_stop.h"

#include "text/cp932.h"
#include "text/sjis.h"

namespace store {

Message damage_message(std::int32_t record, bool compaction_mends) {
  std::string text = text::sj("ﾃﾞｰﾀ保管が異常です。終了します");
  // The hint extends the damage text; the caption stays the record number.
  if (compaction_mends) {
    text += text::sj("\n終わりの印がありません。詰め直し (mogura compact、または削除) で直ります");
  }
  return {text, text::right_aligned(record, 4)};
}

Message foreign_message() {
  return {text::sj("もぐら手帖のﾃﾞｰﾀﾌｧｲﾙではありません。終了します"), text::sj("警告")};
}

}  // namespace store
