/*
 * Reads and writes the small text file that holds the account. Load parses the lines into a map
 * and accepts the file when all three values are there and not empty. Save asks Load first, then
 * writes a neighbouring file, syncs it and renames it over the old one, so a reader sees the old
 * content or the new, not a mixture.
 */
#include "platform/online/xmpp/XmppAccountStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

namespace gsd::xmpp {

namespace {

constexpr const char* SERVER = "server";
constexpr const char* USER = "user";
constexpr const char* PASSWORD = "password";

// write() may take part of the text or be interrupted by a signal, so the loop goes on from the
// last byte taken.
bool WriteAll(int fd, const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

XmppAccountStore::Loaded XmppAccountStore::Load() const {
    std::error_code error;
    if (!std::filesystem::exists(mFile, error)) return {};
    const std::string where = mFile.string() + ": ";
    // Tightened again in case someone loosened it: the file holds a password.
    ::chmod(mFile.c_str(), S_IRUSR | S_IWUSR);
    std::ifstream in(mFile);
    if (!in) return {std::nullopt, where + "cannot be read"};
    std::map<std::string, std::string> values;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty()) continue;
        // Splits at the first '=', so values may contain more of them: "password=a=b" gives "a=b".
        // When a key is repeated, the last line counts.
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos)
            return {std::nullopt, where + "line " + std::to_string(number) + " has no '='"};
        values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    for (const char* key : {SERVER, USER, PASSWORD}) {
        // operator[] adds a missing key as an empty string, so absent and empty are treated alike.
        if (values[key].empty()) return {std::nullopt, where + "has no " + key};
    }
    return {GameServiceClient::Account{values[SERVER], values[USER], values[PASSWORD]}, {}};
}

std::string XmppAccountStore::Save(const GameServiceClient::Account& account) const {
    // A line break in a value would begin a new line, which Load would take for another entry or
    // refuse.
    for (const std::string* value : {&account.server, &account.user, &account.password}) {
        if (value->find_first_of("\r\n") != std::string::npos) return "an account value holds a line break";
    }
    if (const Loaded existing = Load(); !existing.problem.empty())
        return existing.problem + "; it is left as it is (move it aside to keep a new account)";
    std::ostringstream text;
    text << SERVER << '=' << account.server << '\n'
         << USER << '=' << account.user << '\n'
         << PASSWORD << '=' << account.password << '\n';
    // In the same directory, because rename replaces a file in one step only within one file
    // system.
    const std::filesystem::path aside = mFile.string() + ".new";
    const int fd = ::open(aside.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) return aside.string() + ": cannot be written (" + std::strerror(errno) + ")";
    // The mode given to open applies just to a file it creates, so fchmod also covers a leftover
    // from an earlier attempt, before the password goes in. The fsync comes before the rename so
    // that the name does not point at data not yet on disk.
    const bool written = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && WriteAll(fd, text.str()) && ::fsync(fd) == 0;
    // Kept because close and unlink can change errno before the message is built.
    const int savedErrno = errno;
    ::close(fd);
    if (!written || ::rename(aside.c_str(), mFile.c_str()) != 0) {
        const std::string reason = std::strerror(written ? errno : savedErrno);
        ::unlink(aside.c_str());
        return mFile.string() + ": cannot be written (" + reason + ")";
    }
    return {};
}

}  // namespace gsd::xmpp
