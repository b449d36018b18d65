#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/system/Clipboard.h"
#include "platform/system/UrlOpener.h"

namespace gsd {

class SdlSubsystem;

// The desktop's own handler for web addresses (xdg-open on Linux).
class SdlUrlOpener : public UrlOpener {
public:
    bool OpenURL(std::string_view url) override;
};

// The desktop's clipboard. It needs the video subsystem, which it holds while it lives; without a
// display there is no clipboard and SetText says so.
class SdlClipboard : public Clipboard {
public:
    SdlClipboard();
    ~SdlClipboard() override;
    SdlClipboard(const SdlClipboard&) = delete;
    SdlClipboard& operator=(const SdlClipboard&) = delete;

    bool SetText(std::string_view text) override;
    std::string Text() const override;

private:
    std::unique_ptr<SdlSubsystem> mVideo;
};

}  // namespace gsd
