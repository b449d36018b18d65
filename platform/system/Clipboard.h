#pragma once

#include <string>
#include <string_view>

namespace gsd {

// The system's clipboard, for text.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    // False when there is no clipboard to put it on.
    virtual bool SetText(std::string_view text) = 0;
    // "" when it holds no text.
    virtual std::string Text() const = 0;
};

// A clipboard of this process only: headless runs and tests.
class MemoryClipboard : public Clipboard {
public:
    bool SetText(std::string_view text) override {
        mText = text;
        return true;
    }
    std::string Text() const override { return mText; }

private:
    std::string mText;
};

}  // namespace gsd
