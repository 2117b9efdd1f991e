// The modules linked into picprobe: the table its status lines are made from,
// which main passes to status_link at start.
#pragma once

#include <span>

#include "common/status.h"

std::span<const LINKED_MODULE> picprobe_status_modules();
