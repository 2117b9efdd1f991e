// The modules linked into picscrub, whose texts its status lines show: main passes
// the table to status_link at start.
#pragma once

#include <span>

#include "common/status.h"

extern const std::span<const LINKED_MODULE> picscrub_status_modules;
