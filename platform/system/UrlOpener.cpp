/*
 * Records each address in call order and always reports success.
 */
#include "platform/system/UrlOpener.h"

namespace gsd {

bool HeadlessUrlOpener::OpenURL(std::string_view url) {
    mOpened.emplace_back(url);
    return true;
}

}  // namespace gsd
