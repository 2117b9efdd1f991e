// Catches what a program writes to its error stream while it works on one file,
// so that --json can put the text in the file's object and still pass it on.
#pragma once

#include <cstdio>
#include <string>

class ERROR_CAPTURE {
  public:
    // Points *error_stream at a stream in memory until finish puts it back.
    // When none could be made, errors go straight to their stream and the
    // object carries no text.
    explicit ERROR_CAPTURE(std::FILE** error_stream);
    ~ERROR_CAPTURE();
    ERROR_CAPTURE(const ERROR_CAPTURE&) = delete;
    ERROR_CAPTURE& operator=(const ERROR_CAPTURE&) = delete;

    // Puts the error stream back, closes the memory stream, passes what it
    // caught on to the error stream and returns it without its trailing
    // newlines and blanks.
    std::string finish();

  private:
    std::FILE** error_stream_;
    std::FILE* passed_on_;
    std::FILE* stream_ = nullptr;
    char* bytes_ = nullptr;
    std::size_t size_ = 0;
};
