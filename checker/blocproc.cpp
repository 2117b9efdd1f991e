/*
 * Helpers shared by the block checks: reporting a read status on the error stream and turning it
 * into a check result, printing a table size in the verbose or the short form, and counting the
 * distinct colours of a colour table through the colour hash. The hash is opened for each count
 * and closed on every path after it opens, failures included.
 */
#include "checker/blocproc.h"

#include "checker/blocproc_util.h"
#include "checker/colors.h"
#include "checker/report.h"

const MODULE_BANNER blocproc_banner =
    ZARVEL_BANNER("BLOCPROC  GIF block verification functions 1.1");

void blocproc_report_status(STATUS status) {
    page_printf(check_settings.err_stream, "%s\n", status_text(status));
}

int blocproc_read_failed(STATUS status) {
    blocproc_report_status(status);
    // Only an early end of file gets its own result; every other status is CHECK_ERROR.
    return status == GIF_EARLY_EOF ? CHECK_EARLY_EOF : CHECK_ERROR;
}

void blocproc_print_table_size(int bits, int colors) {
    if (check_settings.verbose) {
        page_printf(check_settings.out_stream, "   %d bits per index for a table size of %d\n",
                    bits, colors);
    } else {
        // The short form ends without a newline, so the caller can go on with the same line.
        page_printf(check_settings.out_stream, "   %d bits (%d colors)", bits, colors);
    }
}

bool blocproc_count_colors(const std::uint8_t* table, int entries, const bool* only,
                           const char* lead, std::uint32_t* unique, std::uint32_t* total) {
    std::FILE* err = check_settings.err_stream;
    const int hash = colors_open();
    // Only handle 0 counts as open; a negative value is a failure to open and is not closed.
    if (hash != 0) {
        // The checker never holds another table, so any other handle is a fault too.
        if (hash > 0) colors_close(hash);
        page_printf(err, "%sERROR: Cannot open color hash table.\n", lead);
        return false;
    }
    for (int i = 0; i < entries; ++i) {
        // When only is given, it masks the entries; each entry is an RGB triple at table + 3 * i.
        if (only != nullptr && !only[i]) continue;
        if (colors_enter(hash, table + 3 * i) != 0) {
            page_printf(err, "%sERROR: Error entering in color hash table.\n", lead);
            colors_close(hash);
            return false;
        }
    }
    // unique and total are filled by the retrieval; on any failure the caller gets false and
    // should not use them.
    if (colors_retrieve(hash, unique, total) != 0) {
        page_printf(err, "%sERROR: Error retrieving from color hash table.\n", lead);
        colors_close(hash);
        return false;
    }
    if (colors_close(hash) != 0) {
        page_printf(err, "%sERROR: Error closing color hash table.\n", lead);
        return false;
    }
    return true;
}
