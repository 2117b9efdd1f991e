#include "lister/engine.h"
#include "lister/fm.h"
#include "lister/format_row.h"

STATUS fm_identify_row(const char* name, FORMAT_ID* id, const FORMAT_ROW** row) {
    *id = 0;
    *row = nullptr;
    for (const FORMAT_ROW* step : format_steps) {
        if (step == nullptr) continue;
        const char* const* extensions = fm_extensions(step->type_name);
        if (extensions == nullptr && !step->tried_without_list) continue;
        FORMAT_ID found = 0;
        const STATUS status = step->identify(name, &found, extensions);
        if (status != 0) return status;
        if (found != 0) {
            *id = found;
            *row = step;
            return 0;
        }
    }
    return FM_NOT_RECOGNIZED;
}

STATUS fm_identify(const char* name, FORMAT_ID* id) {
    const FORMAT_ROW* row;
    return fm_identify_row(name, id, &row);
}
