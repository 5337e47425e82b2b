// Unpacks arbitrary bytes as a cpio archive into a private folder.

#include "archive_fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    archive_fuzz::run(data, size, "in.cpio", cpio_copy);
    return 0;
}
