#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace pav {

// Writes one debug line "file:line: message" to standard output, then each extra value
// after a ",". The file is given without folder and extension; a missing message prints
// "null", and a call without a position prints "?" and 0.
void trace(std::string_view file, int line, const std::optional<std::string>& message,
           std::initializer_list<std::string_view> extras = {});
void trace(const std::optional<std::string>& message);

// The file name of a path without its folders and its last extension ("src/Main.cpp" -> "Main").
std::string traceFileName(std::string_view path);

} // namespace pav

// Traces with the position of the call.
#define PAV_TRACE(...) ::pav::trace(::pav::traceFileName(__FILE__), __LINE__, __VA_ARGS__)
