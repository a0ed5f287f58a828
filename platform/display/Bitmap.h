#pragma once

#include "platform/display/BitmapData.h"
#include "platform/display/DisplayObject.h"

namespace pav {

// Shows a BitmapData; scaled pictures use the nearest pixel.
class Bitmap : public DisplayObject {
public:
    explicit Bitmap(BitmapDataPtr bitmapData = nullptr) : m_bitmapData(std::move(bitmapData)) { }

    const BitmapDataPtr& bitmapData() const { return m_bitmapData; }
    void setBitmapData(BitmapDataPtr bitmapData);

    Rectangle localBounds() const override;

private:
    BitmapDataPtr m_bitmapData;
};

using BitmapPtr = std::shared_ptr<Bitmap>;

} // namespace pav
