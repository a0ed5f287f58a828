/*
 * Shows a BitmapData, asking for a redraw when it is replaced and taking its bounds from the
 * bitmap's size.
 */
#include "platform/display/Bitmap.h"

#include "platform/display/Invalidation.h"

namespace pav {

void Bitmap::setBitmapData(BitmapDataPtr bitmapData)
{
    m_bitmapData = std::move(bitmapData);
    invalidateDisplay();
}

Rectangle Bitmap::localBounds() const
{
    // width() on a disposed bitmap raises Error, so such a bitmap counts as no content and gives
    // an empty rectangle.
    if (!m_bitmapData || m_bitmapData->disposed())
        return {};
    return {0, 0, double(m_bitmapData->width()), double(m_bitmapData->height())};
}

} // namespace pav
