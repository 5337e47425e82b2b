#pragma once
// MD5 (RFC 1321) and its hexadecimal form, for the installer's checksums and
// the installed-product database.

#include <cstddef>
#include <cstdint>

struct md5_context {
    uint32_t state[4];   // chaining words
    uint64_t blocks;     // 64-byte blocks processed
    uint8_t buffer[64];  // block being filled
    uint32_t fill;
    uint8_t digest[16];  // valid after md5_final
};

void md5_init(md5_context *ctx);
void md5_update(md5_context *ctx, const void *bytes, size_t length);
void md5_final(md5_context *ctx);

// 32 lower-case digits in a shared buffer.
const char *md5_hex(const uint8_t digest[16]);
// The digest of exactly 32 hexadecimal digits (either case) in a shared
// buffer, or null when the text is anything else.
const uint8_t *md5_from_hex(const char *text);
// Digests a file into hex (33 bytes: 32 digits and a terminator). With
// decompress set a gzip file is digested decompressed. 0, or -1 when the
// file cannot be read (reported on standard error).
int md5_file(const char *path, char hex[33], bool decompress);
