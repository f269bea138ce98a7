/*
 * Pins how errno values become numeric I/O codes and which Japanese text each code yields. The
 * first three tests walk tables, each row printing its errno or code on failure; the last follows
 * an errno through os::IoError to the finished message.
 */
#include "os/io_result.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "text/cp932.h"

namespace {

TEST(IoCodes, FromErrno) {
  struct Case {
    int err, code;
  };
  // Several errno values share one code, so a code cannot be turned back into its errno. The last
  // two rows take 1000 plus the errno: EIO, 5 on Linux, gives 1005.
  const Case cases[] = {
      {0, 0},        {ENOENT, 2},   {ENOTDIR, 3},   {EISDIR, 3},   {ENAMETOOLONG, 3}, {EINVAL, 3},
      {EMFILE, 4},   {ENFILE, 4},   {EACCES, 5},    {EPERM, 5},    {ENOSPC, 101},     {EDQUOT, 101},
      {EROFS, 150},  {ENXIO, 152},  {ENODEV, 152},  {ENOMEDIUM, 152},
      {EIO, 1000 + EIO},            {EBUSY, 1000 + EBUSY},
  };
  for (const Case& c : cases) EXPECT_EQ(os::io_code_from_errno(c.err), c.code) << "errno " << c.err;
}

TEST(IoCodes, RetryMessageTexts) {
  struct Case {
    int code;
    const char* text;
  };
  const Case cases[] = {
      {150, "ディスクが書込み禁止です。"},
      {152, "ドライブの準備ができていません。"},
      {101, "ディスクの空き容量がありません。"},
      {103, "その他のエラー/エラーコードは103です。"},
      {2, "その他のエラー/エラーコードは2です。"},
      {1005, "その他のエラー/エラーコードは1005です。"},
      {12345, "その他のエラー/エラーコードは1234です。"},  // only the first four digits
  };
  for (const Case& c : cases) EXPECT_EQ(os::err_msg_text(c.code), text::sj(c.text)) << c.code;
}

TEST(IoCodes, StandardErrorTexts) {
  struct Case {
    int code;
    const char* text;
  };
  // Wording is separate from the retry messages: code 2 has its own sentence here but gets the
  // general text there.
  const Case cases[] = {
      {2, "ﾌｧｲﾙが見つかりません"},
      {3, "不正なﾌｧｲﾙ名です"},
      {4, "ｵｰﾌﾟﾝしたﾌｧｲﾙが多すぎます"},
      {5, "ﾌｧｲﾙへのｱｸｾｽが拒否されました"},
      {100, "ﾌｧｲﾙの末尾以降を読み込みました"},
      {101, "ﾃﾞｨｽｸがいっぱいです"},
      {106, "入力値が数値ではありません"},
      {103, "I/O ｴﾗｰ (103)"},
      {1005, "I/O ｴﾗｰ (1005)"},
  };
  for (const Case& c : cases) EXPECT_EQ(os::standard_error_text(c.code), text::sj(c.text)) << c.code;
}

// The front ends show a failure by one text: its code's, then its reason on a line of
// its own where it has one.
TEST(IoCodes, ErrorTextAddsTheReason) {
  // Without a reason the text must end at the code's message, with no trailing newline.
  EXPECT_EQ(os::error_text(os::IoError(os::kDiskFull)), os::standard_error_text(os::kDiskFull));
  const os::IoError full = os::io_error_from_errno(ENOSPC, "QA.QAF");
  EXPECT_EQ(full.code(), os::kDiskFull);
  EXPECT_EQ(os::error_text(full), os::standard_error_text(os::kDiskFull) + "\nQA.QAF");
}

}  // namespace
