// The per-file engine: identification, header, type filter, length, search and line.
#pragma once

#include "lister/format_id.h"
#include "lister/format_row.h"

// Looks each identification step's extension list up once, for a run whose
// configuration is loaded and no longer changes (the lists live until
// fm_free_config). Until it is called, every identification asks the registry.
void fm_identify_prepare();

// Asks the format readers in identification order. 0 with a non-zero id when
// recognised, FM_NOT_RECOGNIZED with id 0 when not, any other status (id 0)
// when a reader failed.
STATUS fm_identify(const char* name, FORMAT_ID* id);

// fm_identify, also telling which row recognised the file (nullptr when none).
STATUS fm_identify_row(const char* name, FORMAT_ID* id, const FORMAT_ROW** row);

// Identifies, reads, filters, measures and searches one file, then prints its
// line (or its bare name in front-end mode). Everything it has to say it prints.
void lister_list_file(const char* name);
