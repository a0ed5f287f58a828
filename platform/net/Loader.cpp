/*
 * Loads a picture file into a Loader. It checks the extension, then decodes the file either while
 * it is read or after reading it whole. A new Bitmap child replaces the previous picture, and the
 * outcome is reported on the LoaderInfo it shares with callers. A read failure and a decode
 * failure dispatch different ioError events, and pictureTexts is cleared before either.
 */
#include "platform/net/Loader.h"

#include "platform/core/Error.h"
#include "platform/display/Bitmap.h"
#include "platform/image/ByteSource.h"
#include "platform/image/PictureDecoder.h"
#include "platform/net/LocalFile.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace pav {

std::string pictureExtension(const std::string& name)
{
    // The last dot wins, so "a.b.png" gives "png"; ".png" has its only dot at 0 and gives an empty
    // extension.
    size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return {};
    // "photo.PNG" becomes "PNG" here and "png" after lower-casing.
    std::string extension = name.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return extension;
}

Loader::Loader() : m_contentLoaderInfo(LoaderInfo::create(this))
{
}

void Loader::load(const URLRequest& request, const void*)
{
    static const char* const admitted[] = {"png", "jpg", "jpeg", "gif", "swf"};
    std::string extension = pictureExtension(request.url);
    if (std::none_of(std::begin(admitted), std::end(admitted), [&](const char* e) { return extension == e; }))
        throw ThrownText("Unrecognized file " + request.url);

    // A local strong copy, so the record stays alive through the dispatches below while this copy
    // exists.
    auto keepAlive = m_contentLoaderInfo;
    keepAlive->url = request.url;
    auto file = image::FileSource::open(request.url);
    std::optional<image::Picture> picture;
    // An opened file counts as readable until the streaming read reports a failure.
    bool readable = file != nullptr;
    if (file && file->size() > 0) {
        // Decoded as it is read, so that the file's bytes are never held whole.
        picture = image::decodePicture(*file);
        // A read error during streaming decides unreadable even when a partial picture came out.
        readable = !file->failed();
    } else if (file) {
        // A file that reports no size (as under /proc) is read whole first.
        auto bytes = readLocalFile(request.url);
        readable = bytes.has_value();
        if (bytes)
            picture = image::decodePicture(*bytes);
    }
    // Closes the source before any handler runs.
    file.reset();
    // Cleared before every outcome, so a failed load leaves no texts from an earlier one.
    keepAlive->pictureTexts.clear();
    if (!readable) {
        IOErrorEvent failure(couldNotOpen(request.url));
        keepAlive->dispatchEvent(failure);
        return;
    }
    // The bytes were read but not decoded, which gives an ioError with empty text.
    if (!picture) {
        IOErrorEvent failure;
        keepAlive->dispatchEvent(failure);
        return;
    }
    // The pixels move into the BitmapData; picture->texts is still intact for the move below.
    auto bitmapData = std::make_shared<BitmapData>(picture->width, picture->height, true, std::move(picture->argb));
    auto bitmap = std::make_shared<Bitmap>(bitmapData);
    // A new picture replaces the one loaded before.
    if (keepAlive->content && keepAlive->content->parent() == this)
        removeChild(keepAlive->content);
    addChild(bitmap);
    // Content and texts are set before COMPLETE, so its handlers can see them.
    keepAlive->content = bitmap;
    keepAlive->pictureTexts = std::move(picture->texts);
    Event complete(Event::COMPLETE);
    keepAlive->dispatchEvent(complete);
}

} // namespace pav
