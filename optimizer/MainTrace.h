#pragma once

#include "platform/core/Trace.h"

#include <string>

// Main's code spans several source files; its trace lines all name Main's own file.
#define MAIN_TRACE(message) ::pav::trace("Main", __LINE__, std::string(message))
