// Catches what a program writes to its error stream while it works on one file,
// so that --json can put the text in the file's object and still pass it on.
#pragma once

#include <cstdio>
#include <string>

class ERROR_CAPTURE {
  public:
    // A stream in memory; nullptr when none could be made (errors then go
    // straight to their stream and the object carries no text).
    ERROR_CAPTURE();
    ~ERROR_CAPTURE();
    ERROR_CAPTURE(const ERROR_CAPTURE&) = delete;
    ERROR_CAPTURE& operator=(const ERROR_CAPTURE&) = delete;

    std::FILE* stream() const { return stream_; }
    // Closes the memory stream, writes what it caught to passed_on and returns
    // it without its trailing newlines and blanks.
    std::string finish(std::FILE* passed_on);

  private:
    std::FILE* stream_ = nullptr;
    char* bytes_ = nullptr;
    std::size_t size_ = 0;
};
