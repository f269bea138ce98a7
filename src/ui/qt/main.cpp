// もぐら手帖, the desktop program.
#include "ui/qt/program_entry.h"

int main(int argc, char** argv) { return ui::qt::run_desktop(argc, argv); }
