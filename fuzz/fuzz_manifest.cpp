// Reads arbitrary bytes as a product manifest and walks every record the
// uninstaller would touch, without writing anything back.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include <libxml/parser.h>

#include "product_db.h"

namespace {

std::string &manifest_file()
{
    static std::string path;
    return path;
}

void remove_manifest()
{
    if (!manifest_file().empty())
        unlink(manifest_file().c_str());
}

// One scratch file for the whole run, removed when the fuzzer exits.
std::string manifest_path()
{
    std::string &path = manifest_file();
    if (path.empty()) {
        char pattern[] = "/tmp/fuzz_manifestXXXXXX";
        int fd = mkstemp(pattern);
        if (fd >= 0)
            close(fd);
        path = pattern;
        std::atexit(remove_manifest);
    }
    return path;
}

void silence(void *, const char *, ...) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    xmlSetGenericErrorFunc(nullptr, silence);
    std::string path = manifest_path();
    FILE *out = std::fopen(path.c_str(), "wb");
    if (!out)
        return 0;
    std::fwrite(data, 1, size, out);
    std::fclose(out);

    product_db *product = pdb_open(path.c_str());
    if (!product)
        return 0;
    pdb_info(product);
    for (db_component *c = product->components; c; c = c->next) {
        pdb_component_message(c);
        for (db_file *s = c->scripts; s; s = s->next)
            pdb_file_path(s);
        for (db_option *o = c->options; o; o = o->next)
            for (db_file *f = o->files; f; f = f->next) {
                pdb_file_path(f);
                pdb_find_file(f->path.c_str(), product);
            }
    }
    pdb_default_component(product);
    pdb_close(product);
    return 0;
}
