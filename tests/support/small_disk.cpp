// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/small_disk.h"

#include <linux/capability.h>
#include <sys/mount.h>
#include <sys/prctl.h>

#include <fstream>
#include <string>
#include <vector>

namespace walsmith {

// Mounts a size-limited tmpfs that fill() can exhaust and the destructor detaches; a failed mount
// is only recorded, so check mounted() before fill(), which would otherwise write into the
// folder's own file system.
SmallDisk::SmallDisk(const std::filesystem::path& folder, size_t bytes) : folder_(folder) {
    const std::string options = "size=" + std::to_string(bytes);
    mounted_ = mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
}

SmallDisk::~SmallDisk() {
    if (mounted_) {
        umount2(folder_.c_str(), MNT_DETACH);
    }
}

void SmallDisk::fill(const std::string& name) const {
    std::ofstream filler(folder_ / name, std::ios::binary);
    const std::vector<char> block(4096, 'f');
    // Flushing after each block makes a full disk end the loop at once rather than leave the
    // failure hidden in the stream's buffer.
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) &&
           filler.flush()) {
    }
}

void drop_permission_override() {
    // The bounding set limits what a later exec can grant, so this takes effect only when called
    // before exec.
    prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
    prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
}

}  // namespace walsmith
