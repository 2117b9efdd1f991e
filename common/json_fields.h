// Named values gathered while a program works and written later as the members
// of a JSON object: the format-specific fields of a listing line, the fields of
// a checked block.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_writer.h"

struct JSON_FIELD {
    enum class KIND { NUMBER, TEXT, BOOLEAN, NONE };
    std::string_view name;  // a literal: names are never built at run time
    KIND kind = KIND::NONE;
    std::int64_t number = 0;
    std::string text;
};

class JSON_FIELDS {
  public:
    JSON_FIELDS() { fields_.reserve(8); }  // most field lists are this short
    void number(std::string_view name, std::int64_t value);
    void text(std::string_view name, std::string value);
    void boolean(std::string_view name, bool value);
    void none(std::string_view name);  // null: the text form shows nothing or "--"
    // Each field as a member of the writer's current object.
    void write(JSON_WRITER& writer) const;
    const std::vector<JSON_FIELD>& all() const { return fields_; }

  private:
    std::vector<JSON_FIELD> fields_;
};
