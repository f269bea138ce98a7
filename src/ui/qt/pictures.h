// The pictures of the desktop program: the eight status pictures with their built-in
// copies, the pictures of the speed buttons, the program's icon, the version box picture
// and the splash picture. All of them are the files of assets/ (drawn by
// scripts/make-assets.py), built into the program, so that it needs no picture file to
// start.
#pragma once

#include <QIcon>
#include <QPixmap>

#include <map>
#include <string>
#include <vector>

namespace ui::qt {

// BM1.BMP .. BM8.BMP: loaded from the working directory at start-up; a picture that is
// missing or cannot be read is replaced by its built-in copy, so start-up goes on.
class StatusPictures {
 public:
  void load();
  void clear() { pictures_.clear(); }
  // The picture of that file name; an empty picture for a name not loaded.
  const QPixmap& picture(const std::string& name) const;
  // The names that came from the built-in copies at the last load.
  const std::vector<std::string>& built_in() const { return built_in_; }

 private:
  std::map<std::string, QPixmap> pictures_;
  std::vector<std::string> built_in_;
};

// The built-in copy of BMn.BMP (n 1..8).
QPixmap built_in_status_picture(int n);

// The picture of speed button 1..6 (Add, Insert, DelSet, Delete, Modify, Show).
QPixmap speed_button_picture(int button);

// The program's icon (41 x 41), the version box picture (113 x 105), the splash picture
// (321 x 169).
QPixmap program_icon_picture();
QPixmap version_picture();
QPixmap splash_picture();

// The program's icon in every size it is drawn in, for the window's title bar and the
// task bar.
QIcon program_icon();

}  // namespace ui::qt
