/*
 * Checks how an account is saved to a file and loaded again, each test in a temporary directory
 * that the fixture makes and removes. Save() answers with an empty string on success and with a
 * problem otherwise; Load() gives an account, a problem, or neither when there is no file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/online/xmpp/XmppAccountStore.h"

namespace gsd::xmpp {
namespace {

class XmppAccountStoreTest : public ::testing::Test {
protected:
    XmppAccountStoreTest() {
        // The process id and the test's name keep tests that run at the same time apart.
        mDir =
            std::filesystem::temp_directory_path() / ("gsd-account-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(mDir);
        std::filesystem::create_directories(mDir);
    }
    ~XmppAccountStoreTest() override { std::filesystem::remove_all(mDir); }

    std::filesystem::path File() const { return mDir / XmppAccountStore::FILE_NAME; }
    static unsigned Mode(const std::filesystem::path& file) {
        struct stat info {};
        ::stat(file.c_str(), &info);
        return info.st_mode & 0777u;
    }

    std::filesystem::path mDir;
};

TEST_F(XmppAccountStoreTest, KeepsTheAccountForThisUserAlone) {
    const XmppAccountStore store(File());
    EXPECT_FALSE(store.Load().account);
    EXPECT_TRUE(store.Load().problem.empty());

    // The password contains the = that also separates key and value in the file, so only the first
    // one may split the line.
    ASSERT_EQ(store.Save({"play.test", "alice", "s3cret=with=equals"}), "");
    EXPECT_EQ(Mode(File()), 0600u);
    const XmppAccountStore::Loaded loaded = store.Load();
    ASSERT_TRUE(loaded.account);
    EXPECT_EQ(loaded.account->server, "play.test");
    EXPECT_EQ(loaded.account->user, "alice");
    EXPECT_EQ(loaded.account->password, "s3cret=with=equals");

    ::chmod(File().c_str(), 0644);
    // Loading also takes back access that others were given: 0644 becomes 0600 again.
    EXPECT_TRUE(store.Load().account);
    EXPECT_EQ(Mode(File()), 0600u);

    ASSERT_EQ(store.Save({"play.test", "bob", "other"}), "");
    EXPECT_EQ(store.Load().account->user, "bob");
    EXPECT_FALSE(std::filesystem::exists(File().string() + ".new"));
}

TEST_F(XmppAccountStoreTest, ADamagedFileIsReportedAndLeftAsItIs) {
    { std::ofstream(File()) << "server=play.test\nnonsense\n"; }
    const XmppAccountStore store(File());
    const XmppAccountStore::Loaded loaded = store.Load();
    EXPECT_FALSE(loaded.account);
    EXPECT_NE(loaded.problem.find("line 2"), std::string::npos) << loaded.problem;
    // Saving must not overwrite a file that cannot be read, or its contents would be lost.
    EXPECT_NE(store.Save({"play.test", "alice", "pw"}), "");
    std::ifstream in(File());
    const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "server=play.test\nnonsense\n");
}

TEST_F(XmppAccountStoreTest, RefusesValuesThatWouldBreakTheFile) {
    const XmppAccountStore store(File());
    // Written as it is, this password would add a second user line to the file.
    EXPECT_NE(store.Save({"play.test", "alice", "pass\nuser=mallory"}), "");
    EXPECT_FALSE(std::filesystem::exists(File()));
}

}  // namespace
}  // namespace gsd::xmpp
