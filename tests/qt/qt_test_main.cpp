// The Qt tests run without a display: one application for all of them.
#include <gtest/gtest.h>

#include <QApplication>

#include "os/caught_pages.h"
#include "ui/qt/japanese.h"

int main(int argc, char** argv) {
  os::catch_page_faults();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ui::qt::use_japanese_system_locale();
  QApplication app(argc, argv);
  // As the program starts: Qt's own words in Japanese.
  ui::qt::use_japanese();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
