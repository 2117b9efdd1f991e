/*
 * Records typed, named values in the order they are added and replays them onto a JSON_WRITER.
 * Numbers and booleans share the number slot, while texts are owned by each field.
 */
#include "common/json_fields.h"

void JSON_FIELDS::number(std::string_view name, std::int64_t value) {
    fields_.push_back({name, JSON_FIELD::KIND::NUMBER, value, {}});
}

void JSON_FIELDS::text(std::string_view name, std::string value) {
    fields_.push_back({name, JSON_FIELD::KIND::TEXT, 0, std::move(value)});
}

void JSON_FIELDS::boolean(std::string_view name, bool value) {
    // Kept as 0 or 1; write turns any non-zero value back into true.
    fields_.push_back({name, JSON_FIELD::KIND::BOOLEAN, value ? 1 : 0, {}});
}

void JSON_FIELDS::none(std::string_view name) {
    fields_.push_back({name, JSON_FIELD::KIND::NONE, 0, {}});
}

// Fields come out in insertion order, and a name added twice is written twice, since nothing
// merges them. Names are string_views, so the storage they view must outlive this call.
void JSON_FIELDS::write(JSON_WRITER& writer) const {
    for (const JSON_FIELD& field : fields_) {
        switch (field.kind) {
            case JSON_FIELD::KIND::NUMBER:
                writer.member(field.name, field.number);
                break;
            case JSON_FIELD::KIND::TEXT:
                writer.member(field.name, std::string_view(field.text));
                break;
            case JSON_FIELD::KIND::BOOLEAN:
                writer.member(field.name, field.number != 0);
                break;
            case JSON_FIELD::KIND::NONE:
                writer.member(field.name, nullptr);
                break;
        }
    }
}
