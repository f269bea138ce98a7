// The names the window shows for the field labels and the attributes. A fresh folder's
// QA_fld1.CTL and QA_fld3.CTL hold only blanks: an entry that is blank shows the built-in
// name instead, so that a first start has its labels, grid titles and attribute boxes.
// The files keep what they hold.
#pragma once

#include <string>

#include "defs/definitions.h"

namespace ui {

// Field label `entry` (1 to 6: class, attribute, note, title, subject, body).
std::string field_label(const defs::Definitions& d, int entry);
// The name of attribute `attr` (1 to 3); "" for another.
std::string attr_label(const defs::Definitions& d, int attr);
// The definitions with those names in place, for the listing's and the record display's
// attribute names and labels.
defs::Definitions shown_definitions(const defs::Definitions& d);

}  // namespace ui
