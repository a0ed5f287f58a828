/*
 * Turns a captured exception of any kind into its message text by rethrowing it and catching each
 * known type in turn.
 */
#include "platform/core/Error.h"

namespace pav {

std::string thrownToText(std::exception_ptr thrown)
{
    // Rethrowing a null exception_ptr is undefined, so no exception gives the empty text.
    if (!thrown)
        return {};
    try {
        std::rethrow_exception(thrown);
    } catch (const Error& error) {
        return error.message;
    } catch (const ThrownText& text) {
        return text;
    } catch (const char* text) {
        return text ? std::string(text) : std::string();
    } catch (const std::exception& exception) {
        return exception.what();
    } catch (...) {
        return {};
    }
}

} // namespace pav
