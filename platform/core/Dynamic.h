#pragma once

#include "platform/core/Object.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace pav {

class Dynamic;
using DynamicFunction = std::function<Dynamic(const std::vector<Dynamic>&)>;

// An untyped value, as the statics that a class publishes by name are read and written:
// null, a Boolean, an integer, a floating-point number, a text, an object or a function.
class Dynamic {
public:
    using Value = std::variant<std::nullptr_t, bool, int32_t, double, std::string, ObjectPtr, DynamicFunction>;

    Dynamic() : m_value(nullptr) { }
    Dynamic(std::nullptr_t) : m_value(nullptr) { }
    Dynamic(bool value) : m_value(value) { }
    Dynamic(int32_t value) : m_value(value) { }
    Dynamic(double value) : m_value(value) { }
    Dynamic(const char* value) : m_value(std::string(value)) { }
    Dynamic(std::string value) : m_value(std::move(value)) { }
    Dynamic(DynamicFunction value) : m_value(std::move(value)) { }
    template <typename T, typename = std::enable_if_t<std::is_base_of_v<Object, T>>> Dynamic(std::shared_ptr<T> value)
    {
        if (value)
            m_value = ObjectPtr(std::move(value));
    }

    bool isNull() const { return std::holds_alternative<std::nullptr_t>(m_value); }
    bool isFunction() const { return std::holds_alternative<DynamicFunction>(m_value); }
    const Value& value() const { return m_value; }

    // Integer value: a number truncated toward zero and clamped to the 32-bit range (NaN and
    // infinities give 0), a Boolean as 0 or 1, a text by the integer parse (no number gives
    // 0); null, objects and functions give 0.
    int32_t toInt() const;
    // Text value: null gives "null", numbers as numberToText, Booleans "true"/"false",
    // objects "[object]" and functions "[function]".
    std::string toText() const;
    // False for null, false, 0, NaN and the empty text; true otherwise.
    bool toBool() const;
    // The object if it is a T, otherwise null.
    template <typename T> std::shared_ptr<T> toObject() const
    {
        if (auto object = std::get_if<ObjectPtr>(&m_value))
            return std::dynamic_pointer_cast<T>(*object);
        return nullptr;
    }
    // Calls a function value; raises Error for anything else.
    Dynamic call(const std::vector<Dynamic>& arguments) const;

private:
    Value m_value;
};

// A text-keyed map held by reference, as published maps are.
template <typename T> class StringMap : public Object {
public:
    std::map<std::string, T> entries;

    bool exists(const std::string& key) const { return entries.count(key) != 0; }
    const T* get(const std::string& key) const
    {
        auto found = entries.find(key);
        return found == entries.end() ? nullptr : &found->second;
    }
    void set(const std::string& key, T value) { entries[key] = std::move(value); }
};

} // namespace pav
