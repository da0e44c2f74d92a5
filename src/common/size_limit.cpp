// SPDX-License-Identifier: GPL-2.0-or-later
#include "common/size_limit.h"

#include "common/text_format.h"

namespace walsmith {

// The text says "2 GiB or more" without checking, so call this only when within_size_limit is
// false.
std::string size_limit_reason(const PictureSize& size) {
    return format_text("%ux%u pixels take %llu bytes, 2 GiB or more", size.width, size.height,
                       static_cast<unsigned long long>(size.bytes));
}

}  // namespace walsmith
