// The main window's clicks as its Qt view forwards them, for every program that drives the
// forms without Qt: the tests' fixtures and the crash tests' forms driver.
#pragma once

#include "ui/tform1.h"

namespace testing_support {

// A click on class row `row` of the class list: the list's selection is that row alone.
inline void click_class(ui::TForm1& main, int row) {
  ui::ListBox& lb = main.ListBox1;
  lb.item_index = row;
  for (int i = 0; i < lb.count(); ++i) lb.set_selected(i, i == row);
  main.event([&] { main.ListBox1Click(); });
}

// A click on grid row `row`; by default it acts only on the rows still listed, as the view's.
inline void click_grid(ui::TForm1& main, int row, ui::TForm1::Acts acts = ui::TForm1::Acts::OnListedRows) {
  main.StringGrid1.row = row;
  main.event([&] { main.StringGrid1Click(); }, acts);
}

}  // namespace testing_support
