// The modules linked into picscrub: the table its status lines are made from,
// which main passes to status_link at start.
#pragma once

#include <span>

#include "common/status.h"

std::span<const LINKED_MODULE> picscrub_status_modules();
