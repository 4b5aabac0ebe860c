#include "tests/support/plain_permissions.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testing_support {
namespace {

constexpr unsigned kOverrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

struct Caps {
    __user_cap_header_struct header {_LINUX_CAPABILITY_VERSION_3, 0}; // pid 0: the calling thread
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] {};
    bool read() { return ::syscall(SYS_capget, &header, data) == 0; }
    bool write() { return ::syscall(SYS_capset, &header, data) == 0; }
};

} // namespace

PlainPermissions::PlainPermissions()
{
    Caps caps;
    if (!caps.read())
        return;
    if ((caps.data[0].effective & kOverrides) == 0) {
        active_ = true; // nothing to give up
        return;
    }
    caps.data[0].effective &= ~kOverrides; // still permitted: they can be taken back
    lowered_ = active_ = caps.write();
}

PlainPermissions::~PlainPermissions()
{
    if (!lowered_)
        return;
    Caps caps;
    if (caps.read()) {
        caps.data[0].effective |= caps.data[0].permitted & kOverrides;
        caps.write();
    }
}

} // namespace testing_support
