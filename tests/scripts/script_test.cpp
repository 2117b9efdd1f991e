// Each case is a shell script a user wrote: it runs in a fresh directory with
// the programs on PATH, and the test compares what it printed and which files
// it changed.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "gif_builder.h"
#include "gif_fixtures.h"
#include "run_program.h"

namespace {

// A small GIF with junk after its trailer: picscrub rewrites it, picprobe
// exits 4 for it.
std::string junk_gif() {
    return GifBuilder::start().simple_image(4, 4).trailer().junk("junk").bytes();
}
std::string clean_gif() {
    return GifBuilder::start().simple_image(4, 4).trailer().bytes();
}

// Large enough that a run of picscrub writes more than a small file-size limit.
std::string large_junk_gif() {
    return junk_laden_gif(512, 100);
}

std::string bin_dir() {
    return std::filesystem::path(program_path("zarls")).parent_path().string();
}

struct SCRIPT_CASE {
    const char* name;
    std::map<std::string, std::string> files;  // created before the run
    std::string script;
    std::string out;                           // standard output, exactly
    std::string err;                           // standard error, exactly
    std::map<std::string, std::string> after;  // files that must hold these bytes afterwards
};

void PrintTo(const SCRIPT_CASE& c, std::ostream* out) {
    *out << c.name;
}

RUN_RESULT run_script(const TEMP_DIR& dir, const std::string& script) {
    RUN_OPTIONS options;
    options.cwd = dir.path();
    options.env["PATH"] = bin_dir() + ":/usr/bin:/bin";
    options.env["LC_ALL"] = "C";
    options.unset_env = {"ZARHOME", "PICSCRUB_MEMORY"};
    return run_program("/bin/sh", {"-c", script}, options);
}

class Scripts : public ::testing::TestWithParam<SCRIPT_CASE> {};

TEST_P(Scripts, DoWhatTheyHope) {
    const SCRIPT_CASE& c = GetParam();
    TEMP_DIR dir;
    for (const auto& [name, bytes] : c.files) {
        std::filesystem::create_directories(std::filesystem::path(dir.file(name)).parent_path());
        dir.write(name, bytes);
    }
    const RUN_RESULT result = run_script(dir, c.script);
    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    for (const auto& [name, bytes] : c.after) {
        EXPECT_EQ(read_file(dir.file(name)), bytes) << name;
    }
    // Nothing was left behind: every file there is one the case made.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
        if (!entry.is_regular_file()) continue;
        const std::string name = std::filesystem::relative(entry.path(), dir.path()).string();
        EXPECT_TRUE(c.files.count(name) != 0 || name == "ZARLS.CFG") << "left behind: " << name;
    }
}

const std::string newline_name = "upload/x\nvictim.gif";
const std::string shim =
    std::string("LD_PRELOAD=") + BREAK_SHIM_PATH +
    " ASAN_OPTIONS=verify_asan_link_order=0 BREAK_SHIM_SUFFIX=/PICSCRUB.\\$\\$\\$";

INSTANTIATE_TEST_SUITE_P(
    Users, Scripts,
    ::testing::Values(
        // Each picscrub leaves the loop's list alone.
        SCRIPT_CASE{"WhileReadLoop",
                    {{"a.gif", junk_gif()},
                     {"b.gif", junk_gif()},
                     {"c.gif", junk_gif()},
                     {"d.gif", junk_gif()}},
                    "ls *.gif | while read f; do picscrub -b \"$f\"; echo \"$f -> $?\"; done",
                    "a.gif -> 0\nb.gif -> 0\nc.gif -> 0\nd.gif -> 0\n",
                    "",
                    {{"a.gif", clean_gif()},
                     {"b.gif", clean_gif()},
                     {"c.gif", clean_gif()},
                     {"d.gif", clean_gif()}}},
        // A named target wins over a redirected standard input.
        SCRIPT_CASE{"NamedTargetWithRedirectedInput",
                    {{"x.gif", junk_gif()}, {"notes.txt", "first line\nsecond line\n"}},
                    "picprobe -b x.gif < notes.txt; echo $?",
                    "4\n",
                    "",
                    {}},
        // A name that exists is that file, brackets or not.
        SCRIPT_CASE{"BracketsInAName",
                    {{"pic[1].gif", junk_gif()}, {"pic1.gif", junk_gif()}},
                    "picscrub -b 'pic[1].gif'; echo $?; zarls -f 'pic[1].gif'; echo $?",
                    "0\npic[1].gif\n0\n",
                    "",
                    {{"pic[1].gif", clean_gif()}, {"pic1.gif", junk_gif()}}},
        // The pipeline touches exactly the listed files: the bracket name once,
        // the name with a newline never (zarls withholds it and says so), and
        // nothing outside the folder.
        SCRIPT_CASE{"FrontEndPipeline",
                    {{"upload/[ab].gif", junk_gif()},
                     {"upload/a.gif", junk_gif()},
                     {newline_name, junk_gif()},
                     {"victim.gif", junk_gif()}},
                    "zarls -f -tgif upload | picscrub | grep Processing; "
                    "zarls -f -tgif upload >/dev/null 2>&1; echo \"zarls $?\"",
                    "Processing upload/a.gif...\nProcessing upload/[ab].gif...\nzarls 1\n",
                    "\nERROR: File name holds a newline, not listed: upload/x?victim.gif\n",
                    {{"upload/[ab].gif", clean_gif()},
                     {"upload/a.gif", clean_gif()},
                     {newline_name, junk_gif()},
                     {"victim.gif", junk_gif()}}},
        // A break ends picscrub by its signal: the shell sees 128 + n and the
        // loop stops; the scratch file goes, the original stays.
        SCRIPT_CASE{
            "SigintStopsTheLoop",
            {{"a.gif", junk_gif()}, {"b.gif", junk_gif()}},
            "for f in a.gif b.gif; do " + shim +
                " BREAK_SHIM_SIGNAL=2 picscrub -b -s \"$f\" || { echo \"$f: $?\"; break; }; done",
            "a.gif: 130\n",
            "",
            {{"a.gif", junk_gif()}, {"b.gif", junk_gif()}}},
        SCRIPT_CASE{
            "SigtermMarksNothingDone",
            {{"a.gif", junk_gif()}},
            "{ " + shim +
                " BREAK_SHIM_SIGNAL=15 picscrub -b -s a.gif && echo done; } 2>/dev/null; echo $?",
            "143\n",
            "",
            {{"a.gif", junk_gif()}}},
        // A reader that went away breaks the run the same way.
        SCRIPT_CASE{"SigpipeLeavesNoScratch",
                    {{"a.gif", junk_gif()}},
                    shim + " BREAK_SHIM_SIGNAL=13 picscrub -b -s a.gif; echo $?",
                    "141\n",
                    "",
                    {{"a.gif", junk_gif()}}},
        // Past the file-size limit: one line, status 3, the original whole.
        SCRIPT_CASE{"FileSizeLimit",
                    {{"big.gif", large_junk_gif()}},
                    "ulimit -f 64; picscrub -b big.gif; echo $?",
                    "3\n",
                    "\nERROR: File size limit exceeded while writing; picscrub stopped.\n",
                    {{"big.gif", large_junk_gif()}}},
        // A report that cannot be written is no success.
        SCRIPT_CASE{"FullDisk",
                    {{"a.gif", junk_gif()}},
                    "zarls a.gif >/dev/full; echo \"zarls $?\" >&2; "
                    "picprobe a.gif >/dev/full; echo \"picprobe $?\" >&2; "
                    "picscrub -f a.gif >/dev/full; echo \"picscrub $?\" >&2; "
                    "picscrub -f a.gif >&-; echo \"closed $?\" >&2",
                    "",
                    "\nERROR: Error writing output: No space left on device\nzarls 3\n"
                    "\nERROR: Error writing output: No space left on device\npicprobe 3\n"
                    "\nERROR: Error writing output: No space left on device\npicscrub 3\n"
                    "\nERROR: Error writing output: standard output is closed\nclosed 3\n",
                    {{"a.gif", clean_gif()}}},
        // zarls fails for targets that are bad or match nothing, not for a
        // file it does not list.
        SCRIPT_CASE{
            "ListerStatus",
            {{"a.gif", clean_gif()}, {"notes.txt", "text\n"}},
            "zarls -f missing.gif 2>/dev/null; echo $?; zarls -f '*.png' 2>/dev/null; echo $?; "
            "zarls -f -tgif notes.txt a.gif; echo $?; mkdir empty && cd empty && zarls "
            "2>/dev/null; echo $?",
            "1\n1\na.gif\n0\n0\n",
            "",
            {}},
        // "--" ends the options, so a name may start with a dash.
        SCRIPT_CASE{
            "DashDash",
            {{"-x.gif", junk_gif()}},
            "picprobe -b -- -x.gif; echo $?; zarls -f -- -x.gif; picscrub -b -- -x.gif; echo $?",
            "4\n-x.gif\n0\n",
            "",
            {{"-x.gif", clean_gif()}}},
        // Asked for, the usage screen and the version listing are a success,
        // and nothing waits for a key.
        SCRIPT_CASE{
            "HelpAndVersion",
            {},
            "for p in zarls picscrub picprobe; do "
            "$p --help | grep -c 'Press ENTER'; $p --help >/dev/null; echo \"$p --help $?\"; "
            "$p --version >/dev/null; echo \"$p --version $?\"; done",
            "0\nzarls --help 0\nzarls --version 0\n0\npicscrub --help 0\npicscrub --version 0\n"
            "0\npicprobe --help 0\npicprobe --version 0\n",
            "",
            {}},
        // One record, one line: counting lines counts files.
        SCRIPT_CASE{"LongNamesIntoAPipe",
                    {{"a-rather-long-folder-name/with-a-long-file-name-inside.gif", clean_gif()}},
                    "zarls -n a-rather-long-folder-name | wc -l",
                    "1\n",
                    "",
                    {}},
        // The man page's -m example reaches a GIF behind leading junk.
        SCRIPT_CASE{
            "LeadingJunkExample",
            {{"pictures/mac.gif", "MACJUNK" + clean_gif()}, {"pictures/plain.gif", clean_gif()}},
            "zarls -f pictures | picscrub -b -m; echo $?",
            "0\n",
            "",
            {{"pictures/mac.gif", clean_gif()}, {"pictures/plain.gif", clean_gif()}}}),
    [](const ::testing::TestParamInfo<SCRIPT_CASE>& info) { return std::string(info.param.name); });

}  // namespace
