// A second window on a folder the first window has open works beside it: each holds the
// folder only while it writes, so both read the same cards, and the data file is left as
// it was by the opening.
#include <gtest/gtest.h>

#include "support/forms_fixture.h"

namespace {

using testing_support::FormsTest;
using testing_support::read_file;

class SecondWindow : public FormsTest {};

TEST_F(SecondWindow, OnAFolderTheFirstHasOpenBothWork) {
  start();
  main().event([&] { main().KO1Click(); });
  host.take_messages();
  const std::string bytes = read_file(dir.file("QA.QAF"));

  host::ScriptedHost second_host;
  app::Program second(os::posix_file_layer(), second_host);
  ui::Forms second_forms(second);
  second_forms.Form1.event([&] { second_forms.Form1.FormCreate(1024); });
  EXPECT_TRUE(second_host.messages.empty());
  EXPECT_TRUE(second_host.io_errors.empty());
  EXPECT_TRUE(second.file.data_file_open);
  EXPECT_EQ(second_forms.Form1.Label3.caption, main().Label3.caption);

  EXPECT_EQ(read_file(dir.file("QA.QAF")), bytes);
}

}  // namespace
