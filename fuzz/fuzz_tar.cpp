// Unpacks arbitrary bytes as a tar archive into a private folder.

#include "archive_fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    archive_fuzz::run(data, size, "in.tar", tar_copy);
    return 0;
}
