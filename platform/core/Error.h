#pragma once

#include <exception>
#include <string>

namespace pav {

// The framework's error: an exception that carries a message text.
class Error : public std::exception {
public:
    explicit Error(std::string message = {}) : message(std::move(message)) { }
    const char* what() const noexcept override { return message.c_str(); }

    std::string message;
};

// A plain text thrown as an error value, not an Error (the image loader's refusal, the
// asset lookup's failure). Catching Error does not catch it.
using ThrownText = std::string;

// Converts whatever was thrown to text: an Error gives its message, a thrown text itself,
// any other std::exception its what(), and anything else the empty text.
std::string thrownToText(std::exception_ptr thrown);

} // namespace pav
