#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/online/GameServiceClient.h"

namespace gsd::xmpp {

// The signed-in account, kept in one file of the data directory that only this user may read
// (mode 0600): the account's server, name and password, one `key=value` line each. The password
// appears nowhere else and in no message of this class.
class XmppAccountStore {
public:
    static constexpr const char* FILE_NAME = "online-account";

    struct Loaded {
        std::optional<GameServiceClient::Account> account;
        std::string problem;  // why a file that is there could not be read; empty otherwise
    };

    explicit XmppAccountStore(std::filesystem::path file) : mFile(std::move(file)) {}

    // No file: no account and no problem.
    Loaded Load() const;
    // Replaces the file as a whole (written aside, then renamed). Refuses to replace a file it
    // cannot read, and values with line breaks. Empty on success, otherwise why not.
    std::string Save(const GameServiceClient::Account& account) const;

    const std::filesystem::path& File() const { return mFile; }

private:
    std::filesystem::path mFile;
};

}  // namespace gsd::xmpp
