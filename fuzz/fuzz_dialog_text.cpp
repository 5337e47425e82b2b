// The text viewer's reading side over arbitrary file content (long lines,
// tabs, NULs, binary): every line start found going forward is found again
// walking back, with and without line breaking, and the wrapping of prompt
// texts ends. The first byte picks the break width.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dialog.h"

namespace {

std::string temp_path()
{
    static std::string path;
    if (path.empty()) {
        char pattern[] = "/tmp/fuzz_dialog_textXXXXXX";
        int fd = mkstemp(pattern);
        if (fd < 0)
            abort();
        close(fd);
        path = pattern;
        atexit([] { unlink(path.c_str()); });
    }
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    int wrap = data[0] % 90;  // 0 keeps lines whole
    std::string path = temp_path();
    FILE *out = fopen(path.c_str(), "wb");
    if (!out)
        abort();
    fwrite(data + 1, 1, size - 1, out);
    fclose(out);

    static dialog_text_file text;
    if (dialog_text_open(&text, path.c_str(), wrap) != 0)
        abort();
    std::vector<int64_t> starts;
    char line[DIALOG_TEXT_LINE_MAX];
    int length = 0;
    for (int64_t p = 0; p < text.size;) {
        starts.push_back(p);
        int64_t next = dialog_text_line(&text, p, line, &length);
        if (next <= p || length < 0 || length > DIALOG_TEXT_LINE_MAX)
            abort();
        p = next;
    }
    size_t i = starts.size();
    for (int64_t p = text.size; p > 0;) {
        p = dialog_text_previous(&text, p);
        if (i == 0 || starts[--i] != p)
            abort();
    }
    if (i != 0)
        abort();
    if (dialog_text_percent(&text, text.size) != 100)
        abort();
    dialog_text_close(&text);

    std::string prompt(reinterpret_cast<const char *>(data + 1), size - 1);
    dialog_settings.cr_wrap = data[0] & 1;
    int widest = 0;
    dialog_measure_wrapped(prompt.c_str(), wrap, &widest);
    if (widest > (wrap < 1 ? 1 : wrap))
        abort();
    return 0;
}
