/*
 * Compresses input piece by piece into one zlib stream. write feeds deflate with no flush and
 * finish feeds it with Z_FINISH, both through pump, which hands each filled chunk of a reused 256
 * KiB buffer to the sink. The expected order is any number of writes, then exactly one finish; a
 * later call raises Error.
 */
#include "platform/core/DeflateStream.h"

#include "platform/core/Error.h"

#include <algorithm>
#include <vector>
#include <zlib.h>

namespace pav {

struct DeflateStream::State {
    z_stream stream{};
    Sink sink;
    // One buffer serves every deflate call, so the bytes passed to the sink are overwritten by the
    // next round and must be used or copied before it returns.
    std::vector<uint8_t> output = std::vector<uint8_t>(256 * 1024);
    bool finished = false;
};

DeflateStream::DeflateStream(int level, Sink sink) : m_state(std::make_unique<State>())
{
    m_state->sink = std::move(sink);
    if (deflateInit(&m_state->stream, level) != Z_OK)
        throw Error("Compression failed");
}

DeflateStream::~DeflateStream()
{
    deflateEnd(&m_state->stream);
}

void DeflateStream::write(const uint8_t* data, size_t size)
{
    if (m_state->finished)
        throw Error("Compression failed");
    z_stream& stream = m_state->stream;
    while (size > 0) {
        // avail_in is a 32-bit uInt, so input larger than UINT32_MAX bytes goes to deflate in
        // several pieces.
        const size_t piece = std::min<size_t>(size, UINT32_MAX);
        stream.next_in = const_cast<uint8_t*>(data);
        stream.avail_in = static_cast<uInt>(piece);
        pump(Z_NO_FLUSH);
        data += piece;
        size -= piece;
    }
}

void DeflateStream::finish()
{
    if (m_state->finished)
        throw Error("Compression failed");
    m_state->stream.next_in = nullptr;
    m_state->stream.avail_in = 0;
    pump(Z_FINISH);
    // The flag is set only after pump returns, so a finish that raised Error leaves it clear.
    m_state->finished = true;
}

// Runs deflate until it has taken all the input (or, when finishing, ended the stream),
// handing each full output buffer to the sink.
void DeflateStream::pump(int flush)
{
    z_stream& stream = m_state->stream;
    auto& output = m_state->output;
    while (true) {
        stream.next_out = output.data();
        stream.avail_out = static_cast<uInt>(output.size());
        const int result = deflate(&stream, flush);
        if (result == Z_STREAM_ERROR)
            throw Error("Compression failed");
        const size_t produced = output.size() - stream.avail_out;
        if (produced > 0)
            m_state->sink(output.data(), produced);
        // When output filled the buffer completely, deflate may still hold more, so without
        // Z_FINISH the loop only ends once the input is used up and a round stopped short of a
        // full buffer.
        if (flush == Z_FINISH ? result == Z_STREAM_END : (stream.avail_in == 0 && stream.avail_out != 0))
            return;
    }
}

} // namespace pav
