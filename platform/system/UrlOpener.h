#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace gsd {

// Hands a web address to the system, which opens it in the user's browser or store.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // False when nothing could take the address.
    virtual bool OpenURL(std::string_view url) = 0;
};

// Without a desktop (headless runs, tests): the addresses are kept, nothing is launched.
class HeadlessUrlOpener : public UrlOpener {
public:
    bool OpenURL(std::string_view url) override;
    const std::vector<std::string>& Opened() const { return mOpened; }

private:
    std::vector<std::string> mOpened;
};

}  // namespace gsd
