/*
 * Walks a program's targets in order, choosing the form by whether the program gives file_at. With
 * file_at, each target's names are expanded compactly against an open directory and handed over
 * with no heading, and the status is left alone. Otherwise the complete names are built first,
 * first_file may veto the target, and file is called on each name, overwriting the status. A
 * target that cannot be expanded or names nothing is reported through say and passed over.
 */
#include "common/target_loop.h"

#include <optional>

namespace {

// The compact form: the files are opened relative to their directory, which
// stays open while they are processed.
void walk_names(const std::string& target, const TARGET_PROGRAM& program) {
    const std::optional<TARGET_NAMES> names = depend_expand_names(target);
    if (!names) {
        program.say(TARGET_TEXT::BAD_TARGET, program.texts.bad_target, target);
        return;
    }
    if (names->names.empty()) {
        program.say(TARGET_TEXT::NO_MATCH, program.texts.no_match, target);
        return;
    }
    target_loop_files_at(*names, program.file_at);
}

// The list form: every complete name is made first and the directory closed.
void walk_list(const std::string& target, const TARGET_PROGRAM& program, int* status) {
    const std::optional<TARGET_LIST> names = depend_expand_target(target);
    if (!names) {
        program.say(TARGET_TEXT::BAD_TARGET, program.texts.bad_target, target);
        return;
    }
    if (names->empty()) {
        program.say(TARGET_TEXT::NO_MATCH, program.texts.no_match, target);
        return;
    }
    // Only the first complete name is shown to first_file; false drops the whole target, with no
    // heading and no file call.
    if (program.first_file != nullptr && !program.first_file(names->front())) return;
    for (const std::string& name : *names) {
        if (program.texts.heading != nullptr) {
            program.say(TARGET_TEXT::HEADING, program.texts.heading, name);
        }
        *status = program.file(name);
    }
}

}  // namespace

void target_loop_files_at(const TARGET_NAMES& names,
                          void (*file_at)(int directory, const char* entry, const char* name)) {
    std::string name;
    for (std::size_t i = 0; i < names.names.size(); ++i) {
        // The buffer is reassigned on each pass, so the pointer handed to file_at may not outlive
        // that call.
        name.assign(names.prefix).append(names.names.name(i));
        file_at(names.names.fd(), names.names.name(i), name.c_str());
    }
}

int target_loop_run(const std::vector<std::string>& targets, const TARGET_PROGRAM& program,
                    int no_file_status) {
    // Overwritten by every file call: files returning 0 and then 3 leave 3.
    int status = no_file_status;
    for (const std::string& target : targets) {
        if (target.empty() && program.skip_empty) continue;
        if (program.file_at != nullptr) {
            walk_names(target, program);
        } else {
            walk_list(target, program, &status);
        }
    }
    return status;
}
