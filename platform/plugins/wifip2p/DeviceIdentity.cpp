/*
 * Settles on a device address: a random one at first, replaced by the stored one if the file can
 * be locked and parsed. Failures do not throw; the identity returned still has an address to use.
 */
#include "platform/plugins/wifip2p/DeviceIdentity.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/net/TcpSocket.h"

namespace gsd {

namespace {

constexpr std::size_t MAX_FILE_BYTES = 64;

std::string Describe(const std::filesystem::path& file, const char* action, int error) {
    return std::string(action) + " " + file.string() + ": " + ErrnoText(error);
}

}  // namespace

std::shared_ptr<const DeviceIdentity> DeviceIdentity::Open(const std::filesystem::path& file) {
    std::shared_ptr<DeviceIdentity> identity(new DeviceIdentity());
    identity->mAddress = lan::DeviceAddress::Random();

    UniqueFd fd(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
    if (!fd) {
        identity->mProblem = Describe(file, "cannot open", errno);
        return identity;
    }
    // LOCK_NB makes this return at once when another holder has the file. That case keeps the
    // random address and reports no problem.
    if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK) identity->mProblem = Describe(file, "cannot lock", errno);
        return identity;
    }

    char text[MAX_FILE_BYTES];
    // A failed read is treated like an empty file.
    const ssize_t got = ::pread(fd.Get(), text, sizeof text, 0);
    std::string_view kept(text, got > 0 ? static_cast<std::size_t>(got) : 0);
    if (kept.ends_with('\n')) kept.remove_suffix(1);
    if (const std::optional<lan::DeviceAddress> stored = lan::DeviceAddress::Parse(kept)) {
        identity->mAddress = *stored;
    } else {
        // Missing or damaged: the new address takes its place.
        const std::string line = identity->mAddress.ToString() + "\n";
        // Truncating first keeps the tail of a longer damaged text from surviving behind the new
        // line.
        if (::ftruncate(fd.Get(), 0) != 0 ||
            ::pwrite(fd.Get(), line.data(), line.size(), 0) != static_cast<ssize_t>(line.size()) ||
            ::fsync(fd.Get()) != 0)
            identity->mProblem = Describe(file, "cannot write", errno);
    }
    // The flock lasts as long as the open file, so the descriptor moves into the identity instead
    // of closing here.
    identity->mLock = std::move(fd);
    return identity;
}

}  // namespace gsd
