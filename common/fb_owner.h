// Owners that close a C stream or an FB handle when they go out of scope, so
// that a function with many early returns needs no cleanup call on any of them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "common/fb.h"

struct CLOSE_STREAM {
    void operator()(std::FILE* stream) const { std::fclose(stream); }
};
using STREAM_OWNER = std::unique_ptr<std::FILE, CLOSE_STREAM>;

// A close whose status matters (a handle written to) is made by hand with
// fb_close(owner.release()); the owner only closes what is abandoned.
struct CLOSE_FB {
    void operator()(FB_HANDLE* handle) const { fb_close(handle); }
};
using FB_OWNER = std::unique_ptr<FB_HANDLE, CLOSE_FB>;

// fb_attach and fb_attach_at for an owned stream. A handle that is made takes
// the stream with it (closing the handle closes the stream); when none is
// made the stream stays with its owner. fb_last_status tells how it went, as
// after fb_attach.
inline FB_OWNER fb_attach_owned(STREAM_OWNER& stream, char mode) {
    FB_OWNER handle(fb_attach(stream.get(), mode));
    if (handle) static_cast<void>(stream.release());
    return handle;
}

inline FB_OWNER fb_attach_owned_at(STREAM_OWNER& stream, char mode, std::int32_t position) {
    FB_OWNER handle(fb_attach_at(stream.get(), mode, position));
    if (handle) static_cast<void>(stream.release());
    return handle;
}
