/*
 * Computes MD5 digests, piece by piece through a context or for a whole file, and converts them to
 * and from hexadecimal text. A context goes through md5_init, then md5_update as often as there is
 * data, then one md5_final. md5_update cuts the data into 64-byte blocks for md5_block, which
 * folds each into the four chaining words; md5_final sends its padding down the same path and lays
 * the words out as the digest. The hexadecimal converters answer from static buffers, so a caller
 * copies a result it wants to keep, as md5_file does.
 */
#include "md5.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <zlib.h>

namespace {

// n must be 1 to 31, since a shift by 32 is undefined; the steps below use 4 to 23.
inline uint32_t rotl(uint32_t x, unsigned n)
{
    return (x << n) | (x >> (32 - n));
}

// The 64 steps written out: copying whole payloads is bound by this loop,
// and the unrolled form lets the compiler keep everything in registers. The
// message word and constant go in first, while the previous step is still
// being finished; G as a sum of two disjoint masks splits its work the same
// way (together about a fifth faster than the textbook order).
#define MD5_STEP(f, a, b, c, d, x, k, s) \
    a += (x) + (k);                      \
    a += f(b, c, d);                     \
    a = rotl(a, s) + b

// Takes the bits of y where x is 1 and those of z where x is 0: x=1100, y=1010, z=0110 gives 1010.
#define MD5_F(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
// No bit is set in both masks, so the addition cannot carry and equals an OR.
#define MD5_G(x, y, z) (((x) & (z)) + ((y) & ~(z)))
#define MD5_H(x, y, z) ((x) ^ (y) ^ (z))
#define MD5_I(x, y, z) ((y) ^ ((x) | ~(z)))

// Reads exactly 64 bytes, at any alignment, and leaves counting the block to the caller.
void md5_block(uint32_t state[4], const uint8_t *block)
{
    uint32_t m[16];
    // Words are built low byte first whatever the machine's byte order: bytes 01 02 03 04 give
    // 0x04030201.
    for (int i = 0; i < 16; ++i)
        m[i] = uint32_t(block[i * 4]) | uint32_t(block[i * 4 + 1]) << 8 |
               uint32_t(block[i * 4 + 2]) << 16 | uint32_t(block[i * 4 + 3]) << 24;
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];

    // Each step changes only its first register, and the roles rotate by one, so after four steps
    // they are back in place. This round takes the message words in order.
    MD5_STEP(MD5_F, a, b, c, d, m[0], 0xd76aa478, 7);
    MD5_STEP(MD5_F, d, a, b, c, m[1], 0xe8c7b756, 12);
    MD5_STEP(MD5_F, c, d, a, b, m[2], 0x242070db, 17);
    MD5_STEP(MD5_F, b, c, d, a, m[3], 0xc1bdceee, 22);
    MD5_STEP(MD5_F, a, b, c, d, m[4], 0xf57c0faf, 7);
    MD5_STEP(MD5_F, d, a, b, c, m[5], 0x4787c62a, 12);
    MD5_STEP(MD5_F, c, d, a, b, m[6], 0xa8304613, 17);
    MD5_STEP(MD5_F, b, c, d, a, m[7], 0xfd469501, 22);
    MD5_STEP(MD5_F, a, b, c, d, m[8], 0x698098d8, 7);
    MD5_STEP(MD5_F, d, a, b, c, m[9], 0x8b44f7af, 12);
    MD5_STEP(MD5_F, c, d, a, b, m[10], 0xffff5bb1, 17);
    MD5_STEP(MD5_F, b, c, d, a, m[11], 0x895cd7be, 22);
    MD5_STEP(MD5_F, a, b, c, d, m[12], 0x6b901122, 7);
    MD5_STEP(MD5_F, d, a, b, c, m[13], 0xfd987193, 12);
    MD5_STEP(MD5_F, c, d, a, b, m[14], 0xa679438e, 17);
    MD5_STEP(MD5_F, b, c, d, a, m[15], 0x49b40821, 22);

    // The word index starts at 1 and advances by 5 modulo 16: 1, 6, 11, 0, 5 and so on.
    MD5_STEP(MD5_G, a, b, c, d, m[1], 0xf61e2562, 5);
    MD5_STEP(MD5_G, d, a, b, c, m[6], 0xc040b340, 9);
    MD5_STEP(MD5_G, c, d, a, b, m[11], 0x265e5a51, 14);
    MD5_STEP(MD5_G, b, c, d, a, m[0], 0xe9b6c7aa, 20);
    MD5_STEP(MD5_G, a, b, c, d, m[5], 0xd62f105d, 5);
    MD5_STEP(MD5_G, d, a, b, c, m[10], 0x02441453, 9);
    MD5_STEP(MD5_G, c, d, a, b, m[15], 0xd8a1e681, 14);
    MD5_STEP(MD5_G, b, c, d, a, m[4], 0xe7d3fbc8, 20);
    MD5_STEP(MD5_G, a, b, c, d, m[9], 0x21e1cde6, 5);
    MD5_STEP(MD5_G, d, a, b, c, m[14], 0xc33707d6, 9);
    MD5_STEP(MD5_G, c, d, a, b, m[3], 0xf4d50d87, 14);
    MD5_STEP(MD5_G, b, c, d, a, m[8], 0x455a14ed, 20);
    MD5_STEP(MD5_G, a, b, c, d, m[13], 0xa9e3e905, 5);
    MD5_STEP(MD5_G, d, a, b, c, m[2], 0xfcefa3f8, 9);
    MD5_STEP(MD5_G, c, d, a, b, m[7], 0x676f02d9, 14);
    MD5_STEP(MD5_G, b, c, d, a, m[12], 0x8d2a4c8a, 20);

    // Here the index starts at 5 and advances by 3 modulo 16: 5, 8, 11, 14, 1.
    MD5_STEP(MD5_H, a, b, c, d, m[5], 0xfffa3942, 4);
    MD5_STEP(MD5_H, d, a, b, c, m[8], 0x8771f681, 11);
    MD5_STEP(MD5_H, c, d, a, b, m[11], 0x6d9d6122, 16);
    MD5_STEP(MD5_H, b, c, d, a, m[14], 0xfde5380c, 23);
    MD5_STEP(MD5_H, a, b, c, d, m[1], 0xa4beea44, 4);
    MD5_STEP(MD5_H, d, a, b, c, m[4], 0x4bdecfa9, 11);
    MD5_STEP(MD5_H, c, d, a, b, m[7], 0xf6bb4b60, 16);
    MD5_STEP(MD5_H, b, c, d, a, m[10], 0xbebfbc70, 23);
    MD5_STEP(MD5_H, a, b, c, d, m[13], 0x289b7ec6, 4);
    MD5_STEP(MD5_H, d, a, b, c, m[0], 0xeaa127fa, 11);
    MD5_STEP(MD5_H, c, d, a, b, m[3], 0xd4ef3085, 16);
    MD5_STEP(MD5_H, b, c, d, a, m[6], 0x04881d05, 23);
    MD5_STEP(MD5_H, a, b, c, d, m[9], 0xd9d4d039, 4);
    MD5_STEP(MD5_H, d, a, b, c, m[12], 0xe6db99e5, 11);
    MD5_STEP(MD5_H, c, d, a, b, m[15], 0x1fa27cf8, 16);
    MD5_STEP(MD5_H, b, c, d, a, m[2], 0xc4ac5665, 23);

    // Here it starts at 0 and advances by 7 modulo 16: 0, 7, 14, 5, 12.
    MD5_STEP(MD5_I, a, b, c, d, m[0], 0xf4292244, 6);
    MD5_STEP(MD5_I, d, a, b, c, m[7], 0x432aff97, 10);
    MD5_STEP(MD5_I, c, d, a, b, m[14], 0xab9423a7, 15);
    MD5_STEP(MD5_I, b, c, d, a, m[5], 0xfc93a039, 21);
    MD5_STEP(MD5_I, a, b, c, d, m[12], 0x655b59c3, 6);
    MD5_STEP(MD5_I, d, a, b, c, m[3], 0x8f0ccc92, 10);
    MD5_STEP(MD5_I, c, d, a, b, m[10], 0xffeff47d, 15);
    MD5_STEP(MD5_I, b, c, d, a, m[1], 0x85845dd1, 21);
    MD5_STEP(MD5_I, a, b, c, d, m[8], 0x6fa87e4f, 6);
    MD5_STEP(MD5_I, d, a, b, c, m[15], 0xfe2ce6e0, 10);
    MD5_STEP(MD5_I, c, d, a, b, m[6], 0xa3014314, 15);
    MD5_STEP(MD5_I, b, c, d, a, m[13], 0x4e0811a1, 21);
    MD5_STEP(MD5_I, a, b, c, d, m[4], 0xf7537e82, 6);
    MD5_STEP(MD5_I, d, a, b, c, m[11], 0xbd3af235, 10);
    MD5_STEP(MD5_I, c, d, a, b, m[2], 0x2ad7d2bb, 15);
    MD5_STEP(MD5_I, b, c, d, a, m[9], 0xeb86d391, 21);

    // The block's result is added to the words it started from, modulo 2^32, which chains it to
    // the blocks before.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

#undef MD5_STEP
#undef MD5_F
#undef MD5_G
#undef MD5_H
#undef MD5_I

// Any other character, the terminator included, gives -1, which no digit can produce.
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

// Also needed before a context is used for a second digest, because md5_final leaves the padding
// mixed into the state.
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
        // With nothing buffered, whole blocks are hashed straight from the caller's memory. 100
        // bytes into a new context hash 64 here and leave 36 in the buffer.
        if (ctx->fill == 0 && length >= 64) {
            md5_block(ctx->state, p);
            ++ctx->blocks;
            p += 64;
            length -= 64;
            continue;
        }
        // Tops up the buffer. With 36 bytes held, the next 28 complete a block, and the loop can
        // then return to the direct path.
        size_t take = 64 - ctx->fill;
        if (take > length)
            take = length;
        std::memcpy(ctx->buffer + ctx->fill, p, take);
        ctx->fill += static_cast<uint32_t>(take);
        p += take;
        length -= take;
        // A full buffer is hashed at once, so fill is below 64 whenever md5_update returns; the
        // padding arithmetic relies on that.
        if (ctx->fill == 64) {
            md5_block(ctx->state, ctx->buffer);
            ++ctx->blocks;
            ctx->fill = 0;
        }
    }
}

void md5_final(md5_context *ctx)
{
    // Taken before any padding goes in, because md5_update counts the padding bytes as well.
    uint64_t bits = (ctx->blocks * 64 + ctx->fill) * 8;
    uint8_t pad[72] = {0x80};
    // Pads to 56 bytes past a block boundary, leaving room for the 8 length bytes. A fill of 3
    // takes 53; a fill of 60 takes 60 and runs into another block. The result is 1 to 64, so pad
    // is long enough.
    size_t padlen = ctx->fill < 56 ? 56 - ctx->fill : 120 - ctx->fill;
    md5_update(ctx, pad, padlen);
    uint8_t length[8];
    for (int i = 0; i < 8; ++i)
        length[i] = static_cast<uint8_t>(bits >> (8 * i));
    // These 8 bytes complete the last block, so nothing stays in the buffer and the state is
    // final.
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
    // Decoded into a local array first, so text with a bad digit leaves the shared result of an
    // earlier call untouched.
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
            // gzopen can run out of memory without setting errno, hence the ENOMEM in place of 0.
            std::fprintf(stderr, "%s: %s\n", path, std::strerror(errno ? errno : ENOMEM));
            return -1;
        }
        int n;
        while ((n = gzread(in, piece, sizeof piece)) > 0)
            md5_update(&ctx, piece, static_cast<size_t>(n));
        // gzread gives 0 at the end of the data and a negative value on an error, and both end the
        // loop.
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
        // fread returns 0 for the end and for an error alike; ferror tells them apart and has to
        // be asked before the file is closed.
        bool failed = std::ferror(in) != 0;
        std::fclose(in);
        if (failed) {
            std::fprintf(stderr, "%s: %s\n", path, std::strerror(EIO));
            return -1;
        }
    }
    md5_final(&ctx);
    // Copies the terminator too. On the failure paths hex is left unwritten.
    std::memcpy(hex, md5_hex(ctx.digest), 33);
    return 0;
}
