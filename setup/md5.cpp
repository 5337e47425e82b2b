#include "md5.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <zlib.h>

namespace {

constexpr uint32_t K[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

constexpr uint8_t S[64] = {
    7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
    5, 9, 14, 20, 5, 9, 14, 20, 5, 9, 14, 20, 5, 9, 14, 20,
    4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
    6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21,
};

inline uint32_t rotl(uint32_t x, unsigned n)
{
    return (x << n) | (x >> (32 - n));
}

void md5_block(uint32_t state[4], const uint8_t *block)
{
    uint32_t m[16];
    for (int i = 0; i < 16; ++i)
        m[i] = uint32_t(block[i * 4]) | uint32_t(block[i * 4 + 1]) << 8 |
               uint32_t(block[i * 4 + 2]) << 16 | uint32_t(block[i * 4 + 3]) << 24;
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (d & b) | (~d & c);
            g = (5 * i + 1) & 15;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) & 15;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) & 15;
        }
        uint32_t t = d;
        d = c;
        c = b;
        b = b + rotl(a + f + K[i] + m[g], S[i]);
        a = t;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

void md5_init(md5_context *ctx)
{
    ctx->state[0] = 0x67452301;
    ctx->state[1] = 0xefcdab89;
    ctx->state[2] = 0x98badcfe;
    ctx->state[3] = 0x10325476;
    ctx->blocks = 0;
    ctx->fill = 0;
    std::memset(ctx->buffer, 0, sizeof ctx->buffer);
    std::memset(ctx->digest, 0, sizeof ctx->digest);
}

void md5_update(md5_context *ctx, const void *bytes, size_t length)
{
    const uint8_t *p = static_cast<const uint8_t *>(bytes);
    while (length > 0) {
        if (ctx->fill == 0 && length >= 64) {
            md5_block(ctx->state, p);
            ++ctx->blocks;
            p += 64;
            length -= 64;
            continue;
        }
        size_t take = 64 - ctx->fill;
        if (take > length)
            take = length;
        std::memcpy(ctx->buffer + ctx->fill, p, take);
        ctx->fill += static_cast<uint32_t>(take);
        p += take;
        length -= take;
        if (ctx->fill == 64) {
            md5_block(ctx->state, ctx->buffer);
            ++ctx->blocks;
            ctx->fill = 0;
        }
    }
}

void md5_final(md5_context *ctx)
{
    uint64_t bits = (ctx->blocks * 64 + ctx->fill) * 8;
    uint8_t pad[72] = {0x80};
    size_t padlen = ctx->fill < 56 ? 56 - ctx->fill : 120 - ctx->fill;
    md5_update(ctx, pad, padlen);
    uint8_t length[8];
    for (int i = 0; i < 8; ++i)
        length[i] = static_cast<uint8_t>(bits >> (8 * i));
    md5_update(ctx, length, 8);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            ctx->digest[i * 4 + j] = static_cast<uint8_t>(ctx->state[i] >> (8 * j));
}

const char *md5_hex(const uint8_t digest[16])
{
    static char text[33];
    static const char digits[] = "0123456789abcdef";
    for (int i = 0; i < 16; ++i) {
        text[i * 2] = digits[digest[i] >> 4];
        text[i * 2 + 1] = digits[digest[i] & 15];
    }
    text[32] = '\0';
    return text;
}

const uint8_t *md5_from_hex(const char *text)
{
    static uint8_t digest[16];
    if (!text || std::strlen(text) != 32)
        return nullptr;
    uint8_t out[16];
    for (int i = 0; i < 16; ++i) {
        int hi = hex_value(text[i * 2]);
        int lo = hex_value(text[i * 2 + 1]);
        if (hi < 0 || lo < 0)
            return nullptr;
        out[i] = static_cast<uint8_t>(hi << 4 | lo);
    }
    std::memcpy(digest, out, sizeof digest);
    return digest;
}

int md5_file(const char *path, char hex[33], bool decompress)
{
    md5_context ctx;
    md5_init(&ctx);
    uint8_t piece[4096];
    if (decompress) {
        // gzread passes non-gzip files through unchanged.
        gzFile in = gzopen(path, "rb");
        if (!in) {
            std::fprintf(stderr, "%s: %s\n", path, std::strerror(errno ? errno : ENOMEM));
            return -1;
        }
        int n;
        while ((n = gzread(in, piece, sizeof piece)) > 0)
            md5_update(&ctx, piece, static_cast<size_t>(n));
        bool failed = n < 0;
        gzclose(in);
        if (failed) {
            std::fprintf(stderr, "%s: %s\n", path, "read error");
            return -1;
        }
    } else {
        FILE *in = std::fopen(path, "rb");
        if (!in) {
            std::fprintf(stderr, "%s: %s\n", path, std::strerror(errno));
            return -1;
        }
        size_t n;
        while ((n = std::fread(piece, 1, sizeof piece, in)) > 0)
            md5_update(&ctx, piece, n);
        bool failed = std::ferror(in) != 0;
        std::fclose(in);
        if (failed) {
            std::fprintf(stderr, "%s: %s\n", path, std::strerror(EIO));
            return -1;
        }
    }
    md5_final(&ctx);
    std::memcpy(hex, md5_hex(ctx.digest), 33);
    return 0;
}
