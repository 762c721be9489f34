// memory_state: what the two halves of the in-memory platform share.
#pragma once

#include <string>

namespace memory_platform {

void record_call(const std::string& call);
void reset_display();

}  // namespace memory_platform
