#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/script/player_options.h"
#include "host/script/script.h"
#include "host/script/script_verbs.h"

namespace {

struct ParsedOptions {
    bool ok;
    PlayerOptions options;
    std::string error;
};

ParsedOptions parse(std::vector<std::string> words) {
    std::vector<char*> argv{const_cast<char*>("vxplay")};
    for (std::string& word : words)
        argv.push_back(word.data());
    ParsedOptions result;
    result.ok = ParsePlayerOptions(int(argv.size()), argv.data(), &result.options, result.error);
    return result;
}

} // namespace

TEST(PlayerOptions, ReadsEveryOptionAndKeepsFilesInOrder) {
    ParsedOptions parsed =
        parse({"a.wav", "--block", "512", "--headless", "--screen", "800x600x16", "--fullscreen-mode",
               "1366x768", "--retrace", "none", "--fast", "b.flac", "--do", "play 2", "--do", "quit",
               "--engine", "x/vortaxis", "--allow-flashing"});
    ASSERT_TRUE(parsed.ok) << parsed.error;
    const PlayerOptions& o = parsed.options;
    EXPECT_EQ(o.files, (std::vector<std::string>{"a.wav", "b.flac"}));
    EXPECT_EQ(o.blockFrames, 512);
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.screenWidth, 800);
    EXPECT_EQ(o.screenHeight, 600);
    EXPECT_EQ(o.screenDepth, 16);
    EXPECT_EQ(o.fullscreenWidth, 1366);
    EXPECT_EQ(o.fullscreenHeight, 768);
    EXPECT_EQ(o.retraceHz, 0);
    EXPECT_EQ(o.pacing, Pacing::Fast);
    EXPECT_EQ(o.inlineScript, "play 2;quit");
    EXPECT_EQ(o.enginePath, "x/vortaxis");
    EXPECT_TRUE(o.screenGiven);
    EXPECT_TRUE(o.pacingGiven);
    EXPECT_TRUE(o.retraceGiven);
    EXPECT_TRUE(o.allowFlashing);
    EXPECT_FALSE(parse({"a.wav"}).options.allowFlashing) << "the flash guard is on by default";
}

TEST(PlayerOptions, SetupVersionAndTheMediaOptionsSitBesideTheRest) {
    ParsedOptions parsed =
        parse({"--setup", "none", "--version", "--render", "out.mkv", "--fps", "30", "song.flac"});
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.options.setupPath, kNoSetup);
    EXPECT_TRUE(parsed.options.version);
    EXPECT_EQ(parsed.options.media.renderPath, "out.mkv");
    EXPECT_EQ(parsed.options.media.fps, 30);
    EXPECT_EQ(parsed.options.files, std::vector<std::string>{"song.flac"});
    ParsedOptions plain = parse({"song.flac"});
    EXPECT_TRUE(plain.options.setupPath.empty()) << "not given: the user's or the built-in one";
    EXPECT_FALSE(plain.options.screenGiven);
}

TEST(PlayerOptions, DefaultsMatchTheDocumentedOnes) {
    ParsedOptions parsed = parse({});
    ASSERT_TRUE(parsed.ok);
    EXPECT_EQ(parsed.options.blockFrames, 1024);
    EXPECT_EQ(parsed.options.screenDepth, 32);
    EXPECT_EQ(parsed.options.retraceHz, 60);
    EXPECT_EQ(parsed.options.pacing, Pacing::Audio);
}

TEST(PlayerOptions, BadInputIsNamedInTheMessage) {
    const struct {
        std::vector<std::string> words;
        std::string named;
    } cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"--block", "1000"}, "1000"},
        {{"--block", "0"}, "0"},
        {{"--block"}, "--block"},
        {{"--screen", "800x600"}, "800x600"},
        {{"--screen", "800x600x24"}, "800x600x24"},
        {{"--screen", "639x480x32"}, "639x480x32"},
        {{"--screen", "640x1x32"}, "640x1x32"},
        {{"--retrace", "fast"}, "fast"},
        {{"--fullscreen-mode", "big"}, "big"},
        {{"--setup"}, "--setup"},
        {{"--fps", "0", "--render", "x.mp4"}, "0"},
    };
    for (const auto& c : cases) {
        ParsedOptions parsed = parse(c.words);
        EXPECT_FALSE(parsed.ok) << c.named;
        EXPECT_NE(parsed.error.find(c.named), std::string::npos) << parsed.error;
    }
}

TEST(PlayerScript, ActionsKeepTitlesWithSpacesAndTheirNumbers) {
    std::vector<ScriptAction> actions;
    std::string error;
    ASSERT_TRUE(ParseScript("# a comment\nconfigure\n\nmove FFT Window 10 20\nshot FFT Configure out.png\n"
                            "set fSongText \"\"\ncolor 0xff0000ff\nselect active 2\nclick About...\n",
                            '\n', &actions, error))
        << error;
    ASSERT_EQ(actions.size(), 7u);
    EXPECT_EQ(actions[0].verb, "configure");
    EXPECT_EQ(actions[1].line, 4);
    EXPECT_EQ(actions[1].args[0], "FFT Window");
    EXPECT_EQ(actions[1].x, 10);
    EXPECT_EQ(actions[1].y, 20);
    EXPECT_EQ(actions[2].args, (std::vector<std::string>{"FFT Configure", "out.png"}));
    EXPECT_EQ(actions[3].args, (std::vector<std::string>{"fSongText", ""}));
    EXPECT_EQ(actions[4].number, 0xff0000ffLL);
    EXPECT_EQ(actions[5].args[0], "active");
    EXPECT_EQ(actions[5].number, 2);
    EXPECT_EQ(actions[6].args[0], "About...");
}

// Every verb of the table, as written in a script: each parses to its own
// entry, and --help lists each one.
TEST(ScriptVerbs, EachVerbParsesToItsEntryAndHelpListsIt) {
    const struct {
        const char* action;
        ScriptVerb verb;
    } cases[] = {
        {"configure", ScriptVerb::kConfigure},
        {"tab Dependant", ScriptVerb::kTab},
        {"screen 2", ScriptVerb::kScreen},
        {"add Bivane", ScriptVerb::kAdd},
        {"remove 0", ScriptVerb::kRemove},
        {"select available 1", ScriptVerb::kSelect},
        {"click OK", ScriptVerb::kClick},
        {"set name text", ScriptVerb::kSet},
        {"color 0x00ff00ff", ScriptVerb::kColor},
        {"key 1", ScriptVerb::kKey},
        {"front FFT Window", ScriptVerb::kFront},
        {"move FFT Window 1 2", ScriptVerb::kMove},
        {"close FFT Configure", ScriptVerb::kClose},
        {"play 4", ScriptVerb::kPlay},
        {"seconds 1", ScriptVerb::kSeconds},
        {"song next", ScriptVerb::kSong},
        {"screenshot a.png", ScriptVerb::kScreenshot},
        {"shot FFT Window a.png", ScriptVerb::kShot},
        {"wait 5", ScriptVerb::kWait},
        {"quit", ScriptVerb::kQuit},
    };
    ASSERT_EQ(std::size(cases), ScriptVerbs().size()) << "a verb without a case here";
    const std::string help = PlayerUsage();
    for (const auto& c : cases) {
        std::vector<ScriptAction> actions;
        std::string error;
        ASSERT_TRUE(ParseScript(c.action, '\n', &actions, error)) << c.action << ": " << error;
        ASSERT_EQ(actions.size(), 1u);
        ASSERT_NE(actions[0].spec, nullptr) << c.action;
        EXPECT_EQ(actions[0].spec->verb, c.verb) << c.action;
        EXPECT_EQ(actions[0].verb, actions[0].spec->name);
        EXPECT_EQ(FindScriptVerb(actions[0].verb), actions[0].spec);
        EXPECT_NE(help.find(std::string("\n  ") + actions[0].spec->name), std::string::npos) << c.action;
    }
    // A setup holds the panel, window and key actions, and nothing that plays or writes.
    for (const ScriptVerbSpec& spec : ScriptVerbs()) {
        bool playsOrWrites = spec.playback != VerbPlayback::kNone || spec.verb == ScriptVerb::kScreenshot ||
                             spec.verb == ScriptVerb::kShot || spec.verb == ScriptVerb::kWait ||
                             spec.verb == ScriptVerb::kQuit;
        EXPECT_EQ(spec.inSetup, !playsOrWrites) << spec.name;
    }
}

TEST(PlayerScript, InlineActionsSplitOnSemicolonsOutsideQuotes) {
    std::vector<ScriptAction> actions;
    std::string error;
    ASSERT_TRUE(ParseScript("play 3; set name \"a;b\" ; quit", ';', &actions, error)) << error;
    ASSERT_EQ(actions.size(), 3u);
    EXPECT_EQ(actions[0].number, 3);
    EXPECT_EQ(actions[1].args[1], "a;b");
    EXPECT_EQ(actions[2].verb, "quit");
    // Each action's text, as messages quote it, is without the spaces around it.
    EXPECT_EQ(actions[1].text, "set name \"a;b\"");
    EXPECT_EQ(actions[2].text, "quit");
}

// Editors that save UTF-8 with a byte-order mark: the first action still reads.
TEST(PlayerScript, AByteOrderMarkBeforeTheFirstActionIsNoPartOfIt) {
    const struct {
        const char* text;
        char separator;
    } cases[] = {{"\xEF\xBB\xBF"
                  "configure\nseconds 1\n",
                  '\n'},
                 {"\xEF\xBB\xBF"
                  "configure; seconds 1",
                  ';'}};
    for (const auto& c : cases) {
        std::vector<ScriptAction> actions;
        std::string error;
        ASSERT_TRUE(ParseScript(c.text, c.separator, &actions, error)) << error;
        ASSERT_EQ(actions.size(), 2u);
        EXPECT_EQ(actions[0].verb, "configure");
    }
}

// A comment's quotes are prose: they neither fail the script nor open a
// quote that swallows the separators after them.
TEST(PlayerScript, QuotesInACommentAreNotParsed) {
    const struct {
        std::string script;
        char separator;
        std::vector<std::string> verbs;
    } cases[] = {
        {"play 1\n# a 12\" screen\nquit\n", '\n', {"play", "quit"}},
        {"play 1\n  \t# \"open\nquit\n", '\n', {"play", "quit"}},
        {"# \"\n# \"\"\"\nset name \"a b\"\n", '\n', {"set"}},
        {"play 1; # a 12\" screen; quit", ';', {"play", "quit"}},
    };
    for (const auto& c : cases) {
        std::vector<ScriptAction> actions;
        std::string error;
        ASSERT_TRUE(ParseScript(c.script, c.separator, &actions, error)) << c.script << ": " << error;
        std::vector<std::string> verbs;
        for (const ScriptAction& action : actions)
            verbs.push_back(action.verb);
        EXPECT_EQ(verbs, c.verbs) << c.script;
    }
    // A quote opened before a '#' is still a quote, and still must close.
    std::vector<ScriptAction> actions;
    std::string error;
    EXPECT_FALSE(ParseScript("set name \"a # b\nquit\n", '\n', &actions, error));
    EXPECT_EQ(error.rfind("line 1: a '\"' is not closed", 0), 0u) << error;
}

TEST(PlayerScript, MalformedActionsNameTheirLine) {
    const struct {
        std::string script;
        std::string expected;
        char separator = '\n';
    } cases[] = {
        {"play 1\ndance\n", "line 2: unknown action 'dance'"},
        // A quote left open fails on its own line, and does not run on into
        // the lines after it.
        {"play 1\nset name \"two\nlines\"\nquit\n", "line 2: a '\"' is not closed"},
        {"set name \"a\nplay 1\n", "line 1: a '\"' is not closed"},
        {"play 1; set name \"a; quit", "action 2: a '\"' is not closed", ';'},
        // Numbers past what the verb means, or past 64 bits.
        {"seconds 9223372036854775807", "line 1: 'seconds' takes 0 to 86400 seconds"},
        {"wait 9223372036854775807", "line 1: 'wait' takes 0 to 86400000 milliseconds"},
        {"move FFT Configure 99999999999 99999999999", "line 1: 'move' takes -1000000 to 1000000 pixels"},
        {"move FFT Configure 10 -99999999999999999999", "line 1: 'move' takes -1000000 to 1000000 pixels"},
        {"play 99999999999999999999", "line 1: 'play' takes 0 to 2147483647 blocks"},
        {"select active 4294967296", "line 1: 'select' takes 0 to 2147483647 (a row)"},
        {"remove -1", "line 1: 'remove' takes 0 to 2147483647 (a row)"},
        {"wait -5", "line 1: 'wait' takes 0 to"},
        {"color 0x-1", "line 1: 'color' needs 0xRRGGBBAA"},
        {"screen 99999999999999999999", "line 1: there is no screen"},
        {"screen 65", "line 1: there is no screen 65"},
        {"select both 1", "line 1: 'select' takes available or active"},
        {"play many", "line 1: 'play' needs a number"},
        {"color red", "line 1: 'color' needs 0xRRGGBBAA"},
        {"song previous", "line 1: 'song' takes next"},
        {"move FFT Window", "line 1: 'move' takes a title and X Y"},
        {"quit now", "line 1: 'quit' takes 0 word(s)"},
    };
    for (const auto& c : cases) {
        std::vector<ScriptAction> actions;
        std::string error;
        EXPECT_FALSE(ParseScript(c.script, c.separator, &actions, error)) << c.script;
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << error;
    }
}
