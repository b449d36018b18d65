/*
 * Checks how the service's command line becomes options and how its secret is read. Parse reports
 * a failure through an empty result and ReadSecret through an empty string, and both put the
 * reason in the error string passed in. The tests compare or search that text, so rewording a
 * message means changing it here too.
 */
#include "gameservice/ServiceOptions.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace gsd::gameservice {
namespace {

TEST(ServiceOptionsTest, DomainsFollowFromTheComponentsAddress) {
    std::string error;
    // Neither the served domain nor the conference domain is given. Dropping the first label of
    // gameservice.example.org yields the one, and putting "conference." before that yields the
    // other.
    const auto options = ServiceOptions::Parse({"--secret-file", "s", "--domain", "gameservice.example.org",
                                                "--server-port", "6000", "--rate", "2.5"},
                                               error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->servedDomain, "example.org");
    EXPECT_EQ(options->mucDomain, "conference.example.org");
    EXPECT_EQ(options->serverPort, 6000);
    EXPECT_DOUBLE_EQ(options->limits.ratePerSecond, 2.5);
}

TEST(ServiceOptionsTest, AWrongCommandLineSaysWhat) {
    // Each case has one thing wrong, and the message is compared whole. Ports 0 and 65536 lie just
    // outside the valid range on either side.
    const struct {
        std::vector<std::string> arguments;
        const char* error;
    } cases[] = {
        {{}, "--secret-file is required"},
        {{"--secret-file"}, "missing value of --secret-file"},
        {{"--secret-file", "s", "--server-port", "0"}, "bad value of --server-port: 0"},
        {{"--secret-file", "s", "--server-port", "65536"}, "bad value of --server-port: 65536"},
        {{"--secret-file", "s", "--burst", "many"}, "bad value of --burst: many"},
        {{"--secret-file", "s", "--domain", "a@b"}, "bad value of --domain: a@b"},
        {{"--secret-file", "s", "--domain", "gameservice"},
         "--served-domain is required when the component's domain has one label"},
        {{"--secret-file", "s", "--colour", "red"}, "unknown option --colour"},
    };
    for (const auto& test : cases) {
        std::string error;
        EXPECT_FALSE(ServiceOptions::Parse(test.arguments, error));
        EXPECT_EQ(error, test.error);
    }
}

TEST(ServiceOptionsTest, TheSecretIsTheFilesFirstLine) {
    const auto file = std::filesystem::temp_directory_path() / ("gsd-secret-" + std::to_string(::getpid()));
    std::string error;
    // The unnamed stream closes at the end of the statement, so the text is on disk before
    // ReadSecret opens the file. The blank and the carriage return after the secret must be cut
    // off.
    std::ofstream(file) << "s3cret \r\nsecond line\n";
    EXPECT_EQ(ReadSecret(file, error), "s3cret");
    std::ofstream(file) << "\n";
    EXPECT_EQ(ReadSecret(file, error), "");
    // The returned string is empty for both kinds of failure, so just the message tells an empty
    // secret from an unreadable file.
    EXPECT_NE(error.find("is empty"), std::string::npos) << error;
    std::filesystem::remove(file);
    // Cleared so that the text checked below can come from this call alone, now that the file is
    // gone.
    error.clear();
    EXPECT_EQ(ReadSecret(file, error), "");
    EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
}

}  // namespace
}  // namespace gsd::gameservice
