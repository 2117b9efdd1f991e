// The stripper's reconstruction of one file: GIF reader, memory file over its
// tiers and the copy back, in a scratch directory that also holds the disk share.
//
// Input: one option byte, then the file.
//   bit 0 force, bit 1 lenient (strict off), bit 2 leading-junk scan,
//   bit 3 overwrite, bits 4-5 storage: conventional+disk, disk only,
//   all four tiers, EMS+XMS only.
//
// Beyond not crashing, every run must keep the user's file, leave no
// temporary file behind, release all of the memory file's storage, and a
// rebuilt file must come through a second run unchanged.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "common/fb.h"
#include "fuzz_support.h"
#include "platform/vm/vm.h"
#include "platform/vm/vm_machine.h"
#include "stripper/ems.h"
#include "stripper/mf.h"
#include "stripper/picscrub_status_text.h"
#include "stripper/strip.h"
#include "stripper/xms.h"

namespace {

constexpr std::uint16_t STORAGE_CHOICES[4] = {
    MF_USE_CONVENTIONAL | MF_USE_DISK,
    MF_USE_DISK,
    MF_USE_CONVENTIONAL | MF_USE_EMS | MF_USE_XMS | MF_USE_DISK,
    MF_USE_EMS | MF_USE_XMS,
};

// A small machine, so that ordinary inputs spill from one tier into the next.
void start_once() {
    static const bool started = [] {
        VM_MACHINE_CONFIG config;
        config.far_heap_bytes = 4096;
        config.near_heap_free = 0xC000;
        VM_EMS_CONFIG ems;
        ems.total_pages = 2;
        config.ems = ems;
        VM_XMS_CONFIG xms;
        config.xms = xms;
        vm_setup(config);
        status_link(picscrub_status_modules);
        if (ems_init() != 0) fuzz_fail("ems_init failed");
        if (xms_init() != 0) fuzz_fail("xms_init failed");
        if (fb_init(5, 20480) != 0) fuzz_fail("fb_init failed");
        return true;
    }();
    (void)started;
}

void expect_clean_directory(const std::string& kept) {
    for (const auto& entry : std::filesystem::directory_iterator(fuzz_temp_dir())) {
        if (entry.path().string() != kept) fuzz_fail("a temporary file was left behind");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    start_once();
    fuzz_clear_temp_dir();
    const std::uint8_t options = data[0];

    STRIP_SETTINGS settings;
    settings.force = (options & 0x01) != 0;
    settings.strict = (options & 0x02) == 0;
    settings.junk_scan = (options & 0x04) != 0;
    settings.overwrite = (options & 0x08) != 0;
    settings.storage_mask = STORAGE_CHOICES[(options >> 4) & 3];
    settings.out = fuzz_null_stream();
    settings.err = fuzz_null_stream();
    settings.disk_directory = fuzz_temp_dir() + "/";

    const std::uint32_t far_free = vm_far_heap_free();
    const std::string name = fuzz_write_file("scrub.gif", data + 1, size - 1);
    const int result = strip_file(name.c_str(), settings);
    if (result < STRIP_OK || result > STRIP_ERROR) fuzz_fail("strip_file result out of range");
    if (!std::filesystem::exists(name)) fuzz_fail("the input file is gone");
    expect_clean_directory(name);
    if (mf_state() != MF_STATE_CLOSED) fuzz_fail("the memory file is still open");
    if (vm_far_heap_free() != far_free) fuzz_fail("conventional storage was not released");

    if (result == STRIP_OK) {
        const std::string first = fuzz_read_file(name);
        settings.force = false;
        settings.junk_scan = false;
        if (strip_file(name.c_str(), settings) != STRIP_OK) fuzz_fail("a rebuilt file fails again");
        if (fuzz_read_file(name) != first) fuzz_fail("a rebuilt file changes on a second run");
        expect_clean_directory(name);
    }
    return 0;
}
