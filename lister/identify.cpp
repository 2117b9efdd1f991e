/*
 * Finds the format of a file by trying each row of format_steps in order, the first nonzero id
 * winning. After fm_identify_prepare, each row's extension list is read from a cache; before it,
 * the list is fetched on every call.
 */
#include "lister/engine.h"
#include "lister/fm.h"
#include "lister/format_row.h"

namespace {

// Each step's extension list, once the configuration is settled for the run.
const char* const* step_extensions[FORMAT_STEPS];
bool steps_prepared = false;

}  // namespace

// Lists are taken once, so configuration changes after this call are not seen by identification.
void fm_identify_prepare() {
    for (int i = 0; i < FORMAT_STEPS; ++i) {
        step_extensions[i] = fm_extensions(format_steps[i]->type_name);
    }
    steps_prepared = true;
}

STATUS fm_identify_row(const char* name, FORMAT_ID* id, const FORMAT_ROW** row) {
    *id = 0;
    *row = nullptr;
    for (int i = 0; i < FORMAT_STEPS; ++i) {
        const FORMAT_ROW* step = format_steps[i];
        const char* const* extensions =
            steps_prepared ? step_extensions[i] : fm_extensions(step->type_name);
        // A row with no list is skipped unless it asks to be tried anyway.
        if (extensions == nullptr && !step->tried_without_list) continue;
        FORMAT_ID found = 0;
        const STATUS status = step->identify(name, &found, extensions);
        // An error from any row ends the search; later rows are not tried.
        if (status != 0) return status;
        if (found != 0) {
            *id = found;
            *row = step;
            return 0;
        }
    }
    // Reached when every row either was skipped or reported id 0.
    return FM_NOT_RECOGNIZED;
}

STATUS fm_identify(const char* name, FORMAT_ID* id) {
    const FORMAT_ROW* row;
    return fm_identify_row(name, id, &row);
}
