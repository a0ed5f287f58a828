#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace pav {

// One zlib stream made piece by piece: input goes in as it is produced and the compressed
// bytes leave through the sink, so a large image never needs a whole uncompressed copy.
// The stream is the same as ByteArray::compress gives for all the input at once.
class DeflateStream {
public:
    using Sink = std::function<void(const uint8_t* data, size_t size)>;

    // Raises Error "Compression failed" when zlib cannot start.
    DeflateStream(int level, Sink sink);
    ~DeflateStream();
    DeflateStream(const DeflateStream&) = delete;
    DeflateStream& operator=(const DeflateStream&) = delete;

    void write(const uint8_t* data, size_t size);
    // Ends the stream (header, deflate data, Adler-32 all delivered); no write may follow.
    void finish();

private:
    struct State;
    void pump(int flush);
    std::unique_ptr<State> m_state;
};

} // namespace pav
