/*
 * Swaps the error stream a caller points at for a POSIX memory stream while one file is worked on,
 * then restores it, echoes what was caught to the original stream and returns a trimmed copy. The
 * destructor restores the stream and frees the buffer whether or not finish was called.
 */
#include "common/json_capture.h"

#include <cstdlib>

ERROR_CAPTURE::ERROR_CAPTURE(std::FILE** error_stream)
    : error_stream_(error_stream),
      passed_on_(*error_stream),
      stream_(open_memstream(&bytes_, &size_)) {
    if (stream_ != nullptr) *error_stream_ = stream_;
}

ERROR_CAPTURE::~ERROR_CAPTURE() {
    *error_stream_ = passed_on_;
    if (stream_ != nullptr) std::fclose(stream_);
    std::free(bytes_);
}

// The stream is put back first so the echo below and any later error go to the original stream.
// fclose must come before bytes_ and size_ are read, since open_memstream only updates them on
// flush or close.
std::string ERROR_CAPTURE::finish() {
    *error_stream_ = passed_on_;
    if (stream_ == nullptr) return {};
    std::fclose(stream_);
    stream_ = nullptr;
    std::string text(bytes_ != nullptr ? bytes_ : "", size_);
    std::fwrite(text.data(), 1, text.size(), passed_on_);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    while (!text.empty() && text.front() == '\n') text.erase(0, 1);
    return text;
}
