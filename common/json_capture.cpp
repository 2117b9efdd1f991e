#include "common/json_capture.h"

#include <cstdlib>

ERROR_CAPTURE::ERROR_CAPTURE() : stream_(open_memstream(&bytes_, &size_)) {}

ERROR_CAPTURE::~ERROR_CAPTURE() {
    if (stream_ != nullptr) std::fclose(stream_);
    std::free(bytes_);
}

std::string ERROR_CAPTURE::finish(std::FILE* passed_on) {
    if (stream_ == nullptr) return {};
    std::fclose(stream_);
    stream_ = nullptr;
    std::string text(bytes_ != nullptr ? bytes_ : "", size_);
    std::fwrite(text.data(), 1, text.size(), passed_on);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    while (!text.empty() && text.front() == '\n') text.erase(0, 1);
    return text;
}
