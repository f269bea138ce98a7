// Descriptors 0, 1 and 2 open before the program opens anything: a program started
// with one of them closed would otherwise get its data file under that number, and
// what it prints would go into the file.
#pragma once

namespace os {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed.
void open_standard_descriptors();

}  // namespace os
