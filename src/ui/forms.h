// All forms of the program, created once in the order of start-up and wired together.
#pragma once

#include "app/program.h"
#include "ui/backups_form.h"
#include "ui/tform1.h"
#include "ui/tform2.h"
#include "ui/tform3.h"
#include "ui/tform4.h"
#include "ui/tform8.h"

namespace ui {

struct Forms {
  explicit Forms(app::Program& program)
      : Form1(program), Form2(Form1), Form3(Form1, Form8), Form8(program.defs), FormBackups(program) {
    Form1.Form2 = &Form2;
    Form1.Form3 = &Form3;
    Form1.Form4 = &Form4;
    Form1.FormBackups = &FormBackups;
  }
  TForm1 Form1;
  TForm2 Form2;
  TForm3 Form3;
  TForm8 Form8;
  TForm4 Form4;
  BackupsForm FormBackups;
};

}  // namespace ui
