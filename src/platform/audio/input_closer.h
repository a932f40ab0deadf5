#pragma once

struct AVFormatContext;

namespace platform::audio {

// Closes an input that the decoding library opened, as the owner of its handle.
struct InputCloser {
    void operator()(AVFormatContext* context) const;
};

} // namespace platform::audio
