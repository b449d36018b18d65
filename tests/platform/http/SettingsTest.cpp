/*
 * Checks what Settings reads from text, files and environment variables, and the messages it gives
 * when that fails. Most tests call Settings::Parse on inline text with an environment of their
 * own, so variables of the running process cannot change the outcome; one test passes the process
 * environment on purpose. The fixture tests write real files into a private directory and go
 * through Settings::Load. Failures pass through ErrorOf and are compared as text, because the
 * message has to lead the reader to the file, line or variable at fault.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/settings/Settings.h"

namespace gsd {
namespace {

// An environment made of the given variables only.

Settings ParseAlone(std::string_view text) { return Settings::Parse(text, "test.conf", Settings::Environment{}); }

// A call that throws nothing gives "(no error)", so a comparison with an expected message fails
// and shows why. Exceptions other than SettingsError pass through and fail the test by themselves.
std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const SettingsError& error) {
        return error.what();
    }
    return "(no error)";
}

// The first line starts with the UTF-8 byte order mark, which must not hide the '#' after it. The
// url line holds '=' and '#' inside its value: the first '=' splits the line, and a '#' opens a
// comment only where the line's text begins.
TEST(SettingsTest, ReadsKeyValueLinesAndSkipsCommentsAndBlankLines) {
    const Settings settings = ParseAlone(
        "\xEF\xBB\xBF# a comment\n"
        "\n"
        "   # an indented comment\n"
        "plain=value\n"
        "  spaced_key  =   spaced value   \n"
        "url = http://127.0.0.1:9/page?a=b#fragment\n"
        "empty =\n"
        "crlf = windows\r\n"
        "no_newline_at_end = last");
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"plain", "value"},
        {"spaced_key", "spaced value"},
        {"url", "http://127.0.0.1:9/page?a=b#fragment"},
        {"empty", ""},
        {"crlf", "windows"},
        {"no_newline_at_end", "last"},
    };
    for (const auto& [key, value] : expected) EXPECT_EQ(settings.String(key), value) << key;
    // The text has an "a=" only inside the URL's query, which must stay part of the value and not
    // turn into a key.
    EXPECT_FALSE(settings.Has("a"));
}

TEST(SettingsTest, MalformedLineNamesTheFileAndLine) {
    struct Case {
        const char* text;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"ok = 1\njust words\n", "test.conf:2: expected 'key = value', got 'just words'"},
        {"\n\n= value\n", "test.conf:3: invalid key ''"},
        {"Upper = 1\n", "test.conf:1: invalid key 'Upper'"},
        {"two words = 1\n", "test.conf:1: invalid key 'two words'"},
        {"dotted.key = 1\n", "test.conf:1: invalid key 'dotted.key'"},
        {"a = 1\n# between\na = 2\n", "test.conf:3: 'a' is already set on line 1"},
    };
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // and a message may go on after the expected part. The second call runs only on failure, to
    // show the actual text.
    for (const Case& c : cases)
        EXPECT_EQ(ErrorOf([&] { ParseAlone(c.text); }).rfind(c.message, 0), 0u)
            << c.text << " gave: " << ErrorOf([&] { ParseAlone(c.text); });
}

TEST(SettingsTest, EnvironmentOverridesTheFileAndSuppliesMissingKeys) {
    // The three keys cover the three cases: endpoint is in both sources and the environment wins,
    // kept is in the file alone, and only_env is in the environment alone.
    const Settings settings = Settings::Parse("endpoint = http://file\nkept = from file\n", "test.conf",
                                              Settings::Environment({{"GSD_SETTING_ENDPOINT", "http://env"},
                                                               {"GSD_SETTING_ONLY_ENV", "env value"}}));
    EXPECT_EQ(settings.String("endpoint"), "http://env");
    EXPECT_EQ(settings.String("kept"), "from file");
    EXPECT_EQ(settings.String("only_env"), "env value");
    EXPECT_EQ(settings.Origin("endpoint"), "environment variable GSD_SETTING_ENDPOINT");
    EXPECT_EQ(settings.Origin("kept"), "test.conf:2");
    EXPECT_EQ(Settings::EnvironmentName("web_request_time_limit_seconds"), "GSD_SETTING_WEB_REQUEST_TIME_LIMIT_SECONDS");
}

TEST(SettingsTest, ProcessEnvironmentIsTakenWhenLoading) {
    ::setenv("GSD_SETTING_PROCESS_ENV_PROBE", "from process", 1);
    // The variable is gone again before the value is read, so the check below holds only if the
    // environment was copied by then. Removing it also keeps it from the tests that run later in
    // this process.
    const Settings settings = Settings::Parse("process_env_probe = from file\n", "test.conf", Settings::ProcessEnvironment());
    ::unsetenv("GSD_SETTING_PROCESS_ENV_PROBE");
    EXPECT_EQ(settings.String("process_env_probe"), "from process");
}

TEST(SettingsTest, MissingKeyNamesTheKeyTheFileAndTheVariable) {
    const Settings settings = ParseAlone("a = 1\n");
    EXPECT_EQ(ErrorOf([&] { settings.String("feedback_base_url"); }),
              "setting 'feedback_base_url' is missing from test.conf and GSD_SETTING_FEEDBACK_BASE_URL is not set");
}

TEST(SettingsTest, NumbersAreParsedStrictly) {
    const Settings settings = Settings::Parse(
        "quarter = 0.25\nwhole = 20\nnegative = -3\nunit = 1.5s\nword = abc\nblank =\ninfinite = inf\nspaced = 1 2\n",
        "test.conf", Settings::Environment({{"GSD_SETTING_FROM_ENV", "x1"}}));
    EXPECT_DOUBLE_EQ(settings.Number("quarter"), 0.25);
    EXPECT_DOUBLE_EQ(settings.Number("whole"), 20.0);
    EXPECT_DOUBLE_EQ(settings.Number("negative"), -3.0);
    EXPECT_EQ(ErrorOf([&] { settings.Number("unit"); }), "test.conf:4: setting 'unit' must be a number, got '1.5s'");
    // Each of these would get past a lax parser: strtod accepts "inf", and it reads the 1 of "1 2"
    // and leaves the rest unread.
    for (const char* key : {"word", "blank", "infinite", "spaced"})
        EXPECT_NE(ErrorOf([&] { settings.Number(key); }).find("must be a number"), std::string::npos) << key;
    // A value from the environment has no line, so the message opens with the variable's name
    // where the others have file and line.
    EXPECT_EQ(ErrorOf([&] { settings.Number("from_env"); }),
              "environment variable GSD_SETTING_FROM_ENV: setting 'from_env' must be a number, got 'x1'");
}

// Gives each test an empty place for real files, made before the test body and removed after it,
// also when an assertion fails.
class SettingsFileTest : public ::testing::Test {
protected:
    // The process id keeps runs going on at the same time apart, and the test's name keeps tests
    // within one run apart.
    SettingsFileTest()
        : mDir(std::filesystem::temp_directory_path() /
               ("gsd-settings-test-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
        std::filesystem::create_directories(mDir);
    }
    ~SettingsFileTest() override { std::filesystem::remove_all(mDir); }

    std::filesystem::path Write(const std::string& name, const std::string& text) {
        const auto path = mDir / name;
        // Binary mode writes the text byte for byte. The unnamed stream closes at the end of this
        // statement, so the file is complete before its path is handed out.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    std::filesystem::path mDir;
};

TEST_F(SettingsFileTest, LoadsAFileAndNamesItInErrors) {
    const auto good = Write("good.conf", "# build\nprobe = http://127.0.0.1:9/\n");
    EXPECT_EQ(Settings::Load(good, Settings::Environment{}).String("probe"), "http://127.0.0.1:9/");

    const auto bad = Write("bad.conf", "probe = http://127.0.0.1:9/\noops\n");
    EXPECT_EQ(ErrorOf([&] { Settings::Load(bad, Settings::Environment{}); }),
              bad.string() + ":2: expected 'key = value', got 'oops'");
}

TEST_F(SettingsFileTest, MissingFileIsAClearError) {
    const auto missing = mDir / "absent.conf";
    // The last part is the operating system's own text for a file that does not exist, so this
    // expects its English wording.
    EXPECT_EQ(ErrorOf([&] { Settings::Load(missing, Settings::Environment{}); }),
              "settings file '" + missing.string() + "' cannot be read: No such file or directory");
}

}  // namespace
}  // namespace gsd
