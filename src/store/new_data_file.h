// A fresh data file: the header, the ten start records and the end marker.
#pragma once

#include <string>

#include "store/data_file.h"

namespace store {

constexpr int kNewFileClasses = 10;

// Creates the data file anew at `full_name` (checked I/O), writes its twelve records
// through f_write, closes it and opens QA.QAF again with quiz_open.
void write_new_data_file(DataFile& file, const std::string& full_name);

}  // namespace store
