// A fresh data file: the header, the ten start records and the end marker.
#pragma once

#include <string>

#include "store/data_file.h"

namespace store {

constexpr int kNewFileClasses = 10;

// Makes the data file anew at `full_name` (checked I/O): its twelve records written
// aside through record_buffer and renamed over the name (a link is written through),
// then QA.QAF opened again with quiz_open.
void write_new_data_file(DataFile& file, const std::string& full_name);

}  // namespace store
