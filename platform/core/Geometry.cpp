/*
 * Joins two rectangles into the box covering both.
 */
#include "platform/core/Geometry.h"

#include <algorithm>

namespace pav {

Rectangle Rectangle::unionWith(const Rectangle& other) const
{
    if (isEmpty())
        return other;
    if (other.isEmpty())
        return *this;
    // Example: {0,0,2,2} with {5,1,1,4} spans left 0, top 0, right 6 and bottom 5, giving
    // {0,0,6,5}.
    double left = std::min(x, other.x);
    double top = std::min(y, other.y);
    double farRight = std::max(right(), other.right());
    double farBottom = std::max(bottom(), other.bottom());
    return {left, top, farRight - left, farBottom - top};
}

} // namespace pav
