/*
 * Describes this program and machine once, from fixed strings, GSD_VERSION and uname, and shares
 * the result.
 */
#include "platform/system/ApplicationInfo.h"

#include <sys/utsname.h>

namespace gsd {

namespace {

ApplicationInfo Describe() {
    ApplicationInfo info;
    info.productName = "Grid Strike Duels";
    info.identifier = "com.varnel.gridstrikeduels";
    info.version = GSD_VERSION;
    info.deviceType = "Desktop";
    utsname names{};
    // If uname fails, the model and operating system stay empty.
    if (uname(&names) == 0) {
        info.deviceModel = names.machine;
        info.operatingSystem = std::string(names.sysname) + " " + names.release;
    }
    return info;
}

}  // namespace

const ApplicationInfo& ApplicationInfo::Current() {
    static const ApplicationInfo info = Describe();
    return info;
}

}  // namespace gsd
