/*
 * Exercises the file that keeps a device's address. Each case opens an identity on a path in a
 * fresh temporary directory and compares the address it reports with the text left on disk, read
 * back whole by the helper. The cases differ in what Open meets: no file, a damaged one, one
 * already in use by a live identity, or a missing directory.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/plugins/wifip2p/DeviceIdentity.h"
#include "tests/platform/prefs/TemporaryDirectory.h"

namespace gsd {
namespace {

std::string Contents(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(DeviceIdentityTest, TheAddressIsMadeOnceAndKept) {
    testing::TemporaryDirectory directory;
    const std::filesystem::path file = directory.Path() / DeviceIdentity::FILE_NAME;
    std::string first;
    {
        // The scope ends this identity before the file is opened again. With it still alive, the
        // second Open would get a different address.
        const auto identity = DeviceIdentity::Open(file);
        first = identity->Address().ToString();
        EXPECT_EQ(identity->Problem(), "");
    }
    EXPECT_EQ(Contents(file), first + "\n");
    EXPECT_EQ(DeviceIdentity::Open(file)->Address().ToString(), first);
}

TEST(DeviceIdentityTest, ADamagedFileGetsANewAddress) {
    testing::TemporaryDirectory directory;
    const std::filesystem::path file = directory.Path() / DeviceIdentity::FILE_NAME;
    // The temporary stream closes at the end of the statement, so the text is on disk before Open
    // reads it.
    std::ofstream(file) << "02:5E:zz\n";
    const auto identity = DeviceIdentity::Open(file);
    EXPECT_EQ(identity->Problem(), "");
    EXPECT_EQ(Contents(file), identity->Address().ToString() + "\n");
}

TEST(DeviceIdentityTest, ASecondGameOnTheSameDataDirectoryGetsAnAddressOfItsOwn) {
    testing::TemporaryDirectory directory;
    const std::filesystem::path file = directory.Path() / DeviceIdentity::FILE_NAME;
    const auto running = DeviceIdentity::Open(file);
    const auto second = DeviceIdentity::Open(file);
    EXPECT_NE(second->Address(), running->Address());
    EXPECT_EQ(second->Problem(), "");
    EXPECT_EQ(Contents(file), running->Address().ToString() + "\n");
}

TEST(DeviceIdentityTest, AnAddressThatCannotBeKeptSaysWhyAndStillServes) {
    testing::TemporaryDirectory directory;
    const std::filesystem::path file = directory.Path() / "missing" / DeviceIdentity::FILE_NAME;
    const auto identity = DeviceIdentity::Open(file);
    EXPECT_NE(identity->Problem().find("cannot open " + file.string()), std::string::npos) << identity->Problem();
    // The two lowest bits of the first byte must read 10: locally administered and unicast. 0x5e
    // gives 2 and passes, 0x5f gives 3 and fails.
    EXPECT_EQ(identity->Address().bytes()[0] & 0x03, 0x02);
}

}  // namespace
}  // namespace gsd
