// The modules linked into zarls, whose texts its status lines show: main passes
// the table to status_link at start.
#pragma once

#include <span>

#include "common/status.h"

extern const std::span<const LINKED_MODULE> zarls_status_modules;
