// A second window on a folder whose data file the first window holds says so plainly,
// and works on as with no data file; the data file is left as it was.
#include <gtest/gtest.h>

#include "support/forms_fixture.h"

namespace {

using testing_support::FormsTest;
using testing_support::read_file;
using testing_support::sj;

class SecondWindow : public FormsTest {};

TEST_F(SecondWindow, OnAHeldFolderItSaysTheFirstHasIt) {
  start();
  main().event([&] { main().KO1Click(); });
  host.take_messages();
  const std::string bytes = read_file(dir.file("QA.QAF"));

  host::ScriptedHost second_host;
  app::Program second(os::posix_file_layer(), second_host);
  ui::Forms second_forms(second);
  second_forms.Form1.event([&] { second_forms.Form1.FormCreate(1024); });
  ASSERT_EQ(second_host.messages.size(), 1u);
  EXPECT_EQ(second_host.messages[0].text, sj("このﾌｫﾙﾀﾞのﾃﾞｰﾀﾌｧｲﾙはほかのもぐら手帖かmoguraが使っています。"
                                             "そちらを終えてから開き直してください"));
  EXPECT_TRUE(second_host.io_errors.empty());
  EXPECT_FALSE(second.file.data_file_open);
  EXPECT_EQ(second_forms.Form1.Label3.caption, "     0");

  EXPECT_EQ(read_file(dir.file("QA.QAF")), bytes);
}

}  // namespace
