/*
 * Sets the fixed captions of the version box and of the splash window in their constructors.
 */
#include "ui/tform4.h"

#include "text/cp932.h"

namespace ui {

TForm4::TForm4() {
  Label1.caption = text::sj("もぐら手帖version1.03");
  Label2.caption = "VovuD Irar Evuz";
}

TForm5::TForm5() {
  caption = text::sj("プログラムのスタート");
  Label1.caption = text::sj("もぐら手帖");
  Label2.caption = "Version1.03";
}

}  // namespace ui
