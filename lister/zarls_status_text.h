// The modules linked into zarls: the table its status lines are made from,
// which main passes to status_link at start.
#pragma once

#include <span>

#include "common/status.h"

std::span<const LINKED_MODULE> zarls_status_modules();
