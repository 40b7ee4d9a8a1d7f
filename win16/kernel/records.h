// The platform keeps its records for the state dump here; tests read them
// through w16/testing.h.
#pragma once

#include "w16/testing.h"

namespace w16::records {

void Add(MessageBoxRecord record);
void Add(HelpRecord record);
void Add(ExecRecord record);

}  // namespace w16::records
