/*
 * Runs zarls with chosen configuration texts and checks which file names the GIF engine is handed,
 * along with the exact warnings the parser writes to standard error. Each table case gets a fresh
 * LISTER_RUN holding four copies of one GIF, and listed_names cuts the listing down to its name
 * column for comparison. The second test checks where ZARLS.CFG is looked for: the current
 * directory before ZARHOME, and, with ZARHOME unset, the default beside the program.
 */
#include <gtest/gtest.h>

#include <string>

#include "zarls_fixture.h"

namespace {

// Each case lists a.gif, a.dat, a.img and a.IMG, all holding the same GIF, and
// shows through the names listed which extensions GIF was given.
struct CONFIG_CASE {
    const char* what;
    // Written as ZARLS.CFG in the home directory; an empty text means no configuration anywhere.
    std::string config;
    std::string err;
    std::string listed;  // the names listed, one per line, directories stripped
};

// Keeps each line's last blank-separated word once trailing blanks are dropped, so "GIF87A ...
// C~175 x.gif       " gives "x.gif".
std::string listed_names(const std::string& out) {
    std::string names;
    std::size_t start = 0;
    while (start < out.size()) {
        const std::size_t end = out.find('\n', start);
        const std::string line = out.substr(start, end - start);
        const std::size_t last = line.find_last_not_of(' ');
        // Searches backwards from the name's last character; with no blank before it npos comes
        // back and first + 1 wraps to 0, so the whole line is taken.
        const std::size_t first = line.find_last_of(' ', last);
        // last - first characters run from just after the blank through the last non-blank.
        names += line.substr(first + 1, last - first) + "\n";
        start = end + 1;
    }
    return names;
}

TEST(ZarlsConfigTest, SyntaxAndWarnings) {
    const std::string long_ext(85, 'e');
    // In the comma case GIF's list goes on into "IMG IMG", so both words are GIF extensions and,
    // matched in any case, a.gif, a.img and a.IMG list. The null case gives the string its length,
    // 10, so the embedded '\0' is kept instead of ending the literal.
    const CONFIG_CASE cases[] = {
        {"plain entry", "GIF gif\n", "", "a.gif\n"},
        {"type names in any case, extensions compared in any case for GIF", "gif DAT\r\n", "",
         "a.dat\n"},
        {"no newline after the last entry", "GIF dat", "", "a.dat\n"},
        {"comment lines and a '#' inside a list", "# GIF gif\nGIF # dat\n", "", "a.dat\n"},
        {"the later entry of a type wins", "GIF dat\nGIF gif\n", "", "a.gif\n"},
        {"a list ending in a comma goes on with the next line", "GIF GIF,\nIMG IMG\n", "",
         "a.IMG\na.gif\na.img\n"},
        {"a list ending in a blank goes on too", "GIF dat \ngif\n", "", "a.dat\na.gif\n"},
        {"a type name alone takes its list from the next line", "GIF\n\n  dat\n", "", "a.dat\n"},
        {"type name at the end of the file", "GIF dat\nBMP",
         "WARNING: Type name BMP has no extension list in ZARLS.CFG\n", "a.dat\n"},
        {"type name and newline at the end", "GIF dat\nBMP\n",
         "WARNING: No extensions found for type BMP\n", "a.dat\n"},
        {"unknown type skips the rest of its line", "TGA gif\nGIF dat\n",
         "WARNING: Unrecognized format id TGA in configuration file.\n", "a.dat\n"},
        {"unknown type alone skips the whole next line", "XYZ\nGIF gif\nGIF dat\n",
         "WARNING: Unrecognized format id XYZ in configuration file.\n", "a.dat\n"},
        {"an extension of four characters is kept without a warning", "GIF gifs,dat\n", "",
         "a.dat\n"},
        {"null extension", std::string("GIF \0 dat\n", 10),
         "WARNING: Skipping null extension for type GIF\n", "a.dat\n"},
        {"a token of 80 or more characters is read whole", "GIF " + long_ext + " dat\n", "",
         "a.dat\n"},
        {"entries for sub-format names are accepted and unused", "GIF87A gif\nGIF dat\n", "",
         "a.dat\n"},
    };
    for (const CONFIG_CASE& c : cases) {
        LISTER_RUN lister(c.config);
        const std::string gif = gif_bytes("87a", 8, 8, 0x80, 0);
        for (const char* name : {"a.gif", "a.dat", "a.img", "a.IMG"}) lister.write(name, gif);
        const RUN_RESULT result = lister.run({});
        EXPECT_EQ(result.err, c.err) << c.what;
        EXPECT_EQ(listed_names(result.out), c.listed) << c.what;
        // None of these warnings fails the run.
        EXPECT_EQ(result.status, 0) << c.what;
    }
}

TEST(ZarlsConfigTest, WhereTheConfigurationIsFound) {
    const std::string gif = gif_bytes("87a", 8, 8, 0x80, 0);

    // No configuration: GIF is still tried on every file, whatever its name.
    LISTER_RUN none;
    // With no ZARLS.CFG anywhere, a.dat is still read as a GIF after the warning.
    none.write("a.dat", gif);
    RUN_RESULT result = none.run({});
    EXPECT_EQ(result.err, no_config_warning);
    EXPECT_EQ(listed_names(result.out), "a.dat\n");
    EXPECT_EQ(result.status, 0);

    // The current directory comes before ZARHOME.
    LISTER_RUN both("GIF gif\n");
    // This ZARLS.CFG is itself a file in the listed directory; its extension is in no list, so it
    // is not tried and nothing is said about it.
    both.write("ZARLS.CFG", "GIF dat\n");
    both.write("a.dat", gif);
    both.write("a.gif", gif);
    result = both.run({});
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(listed_names(result.out), "a.dat\n");

    // Without ZARHOME, the default configuration beside the program is used.
    TEMP_DIR dir;
    dir.write("a.dat", gif);
    dir.write("a.gif", gif);
    RUN_OPTIONS options;
    options.cwd = dir.path();
    // With ZARHOME removed only the configuration beside the program is left; it gives GIF the
    // extension gif, so a.dat is not listed.
    options.unset_env = {"ZARHOME"};
    result = run_program(program_path("zarls"), {}, options);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(listed_names(result.out), "a.gif\n");
}

}  // namespace
