// The pictures of the desktop program: the eight status pictures with their built-in
// copies, and the pictures of the speed buttons, the version box and the splash window.
// The copies of assets/ built into the program are used where they were found at build
// time; the rest are drawn here, so that the program needs no picture file to start.
#pragma once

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

// The built-in copy of BMn.BMP (n 1..8): the mole in the pose of its pair.
QPixmap built_in_status_picture(int n);

// The picture of speed button 1..6 (Add, Insert, DelSet, Delete, Modify, Show); one
// drawn here is drawn at the size given.
QPixmap speed_button_picture(int button, int width, int height);

// The program's icon (41 x 41), the version box picture (113 x 105), the splash picture
// (321 x 169).
QPixmap program_icon_picture();
QPixmap version_picture();
QPixmap splash_picture();

}  // namespace ui::qt
