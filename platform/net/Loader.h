#pragma once

#include "platform/display/DisplayObjectContainer.h"
#include "platform/net/LoaderInfo.h"
#include "platform/net/URLRequest.h"

namespace pav {

// Loads a picture from a file. A local load ends inside load(): the picture's Bitmap becomes
// the content and Event.COMPLETE is dispatched on contentLoaderInfo, or "ioError" is, with
// "Could not open file " and the quoted name when the file cannot be read and an empty text
// when the picture cannot be decoded.
class Loader : public DisplayObjectContainer {
public:
    Loader();

    const LoaderInfoPtr& contentLoaderInfo() const { return m_contentLoaderInfo; }

    // Admits the lower-cased extensions png, jpg, jpeg, gif and swf; for any other (or none)
    // throws the text "Unrecognized file " and the name before reading anything. Whatever a
    // completion handler raises passes out unchanged.
    void load(const URLRequest& request, const void* context = nullptr);

private:
    LoaderInfoPtr m_contentLoaderInfo;
};

using LoaderPtr = std::shared_ptr<Loader>;

// The extension a picture loader goes by: the text after the last ".", lower-cased; empty
// for a name without "." and a name whose only "." is its first character.
std::string pictureExtension(const std::string& name);

} // namespace pav
