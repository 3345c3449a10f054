/*
 * Passes only when base, machine type and size all agree; an image ending exactly at
 * kHostWritesEnd still fits.
 */
#include "host/image_check.h"

#include "host/addresses.h"
#include "platform/platform.h"

bool mainImageIsHost() {
    constexpr std::uint16_t kMachineI386 = 0x14C;
    const MainImage image = platformMainImage();
    return image.base == kHostImageBase && image.machine == kMachineI386 &&
           image.imageSize >= kHostWritesEnd - kHostImageBase;
}
