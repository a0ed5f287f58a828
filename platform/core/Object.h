#pragma once

#include <memory>

namespace pav {

// The common base of every framework object that can be held by reference in a dynamic value.
class Object : public std::enable_shared_from_this<Object> {
public:
    virtual ~Object() = default;
};

using ObjectPtr = std::shared_ptr<Object>;

} // namespace pav
