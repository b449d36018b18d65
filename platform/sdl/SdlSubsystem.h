#pragma once

#include <cstdint>
#include <string>

namespace gsd {

// Holds SDL subsystems (SDL_INIT_* flags) started for as long as it lives; SDL counts the users
// of each, so independent owners may hold the same one. The last one out shuts SDL down.
class SdlSubsystem {
public:
    explicit SdlSubsystem(std::uint32_t flags);
    ~SdlSubsystem();
    SdlSubsystem(const SdlSubsystem&) = delete;
    SdlSubsystem& operator=(const SdlSubsystem&) = delete;

    bool Ok() const { return mOk; }
    const std::string& Error() const { return mError; }

private:
    std::uint32_t mFlags;
    bool mOk;
    std::string mError;
};

// The font library, counted the same way.
class TtfLibrary {
public:
    TtfLibrary();
    ~TtfLibrary();
    TtfLibrary(const TtfLibrary&) = delete;
    TtfLibrary& operator=(const TtfLibrary&) = delete;

    bool Ok() const { return mOk; }

private:
    bool mOk;
};

}  // namespace gsd
