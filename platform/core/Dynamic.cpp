/*
 * Converts the value a Dynamic holds into an integer, a text or a Boolean, and calls it when it
 * holds a function. Each conversion is one std::visit over one lambda per alternative, merged into
 * a single callable by the Overloaded helper.
 */
#include "platform/core/Dynamic.h"

#include "platform/core/Error.h"
#include "platform/core/IntParse.h"
#include "platform/core/NumberText.h"

#include <cmath>

namespace pav {

namespace {

int32_t doubleToInt(double value)
{
    // Casting NaN or an infinity to an integer is undefined, so those values give 0 first.
    if (!std::isfinite(value))
        return 0;
    double whole = std::trunc(value);
    // Clamping before the cast keeps it defined: 3e9 truncates to 3000000000 and gives INT32_MAX,
    // while -2.7 truncates to -2.
    if (whole >= 2147483647.0)
        return INT32_MAX;
    if (whole <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(whole);
}

// Inherits the call operator of every lambda passed in, so overload resolution picks the one whose
// parameter matches the visited alternative.
template <typename... Handlers> struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
// This deduction guide lets Overloaded{...} take its base classes from the lambdas it is built
// from.
template <typename... Handlers> Overloaded(Handlers...) -> Overloaded<Handlers...>;

} // namespace

int32_t Dynamic::toInt() const
{
    return std::visit(Overloaded{
                          [](std::nullptr_t) { return int32_t(0); },
                          [](bool value) { return int32_t(value ? 1 : 0); },
                          [](int32_t value) { return value; },
                          [](double value) { return doubleToInt(value); },
                          [](const std::string& value) { return parseIntOrZero(value); },
                          [](const ObjectPtr&) { return int32_t(0); },
                          [](const DynamicFunction&) { return int32_t(0); },
                      },
                      m_value);
}

std::string Dynamic::toText() const
{
    return std::visit(Overloaded{
                          [](std::nullptr_t) { return std::string("null"); },
                          [](bool value) { return std::string(value ? "true" : "false"); },
                          [](int32_t value) { return numberToText(int64_t(value)); },
                          [](double value) { return numberToText(value); },
                          [](const std::string& value) { return value; },
                          [](const ObjectPtr&) { return std::string("[object]"); },
                          [](const DynamicFunction&) { return std::string("[function]"); },
                      },
                      m_value);
}

bool Dynamic::toBool() const
{
    return std::visit(Overloaded{
                          [](std::nullptr_t) { return false; },
                          [](bool value) { return value; },
                          [](int32_t value) { return value != 0; },
                          // NaN compares unequal to everything, so test it first.
                          [](double value) { return !std::isnan(value) && value != 0; },
                          [](const std::string& value) { return !value.empty(); },
                          [](const ObjectPtr& value) { return value != nullptr; },
                          [](const DynamicFunction& value) { return static_cast<bool>(value); },
                      },
                      m_value);
}

Dynamic Dynamic::call(const std::vector<Dynamic>& arguments) const
{
    auto function = std::get_if<DynamicFunction>(&m_value);
    // An empty function object would throw std::bad_function_call instead.
    if (!function || !*function)
        throw Error("Value is not a function");
    // The function's result and any exception it raises pass straight to the caller.
    return (*function)(arguments);
}

} // namespace pav
