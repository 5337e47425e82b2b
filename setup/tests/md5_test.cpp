/*
 * Checks the MD5 code against known digests, against itself when the input comes in pieces or from
 * a file, and through its hexadecimal form in both directions. The helper digest_of is the common
 * reference: it feeds a text to one context in a single update, and the piecewise and file tests
 * compare with its result. A context goes through init, its updates and final, and the digest is
 * read only after that.
 */
#include "md5.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <zlib.h>

#include "setup_test_util.h"

namespace {

std::string digest_of(const std::string &text)
{
    md5_context ctx;
    md5_init(&ctx);
    md5_update(&ctx, text.data(), text.size());
    md5_final(&ctx);
    return md5_hex(ctx.digest);
}

TEST(Md5, Rfc1321TestSuite)
{
    static const struct {
        const char *text;
        const char *digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(digest_of(c.text), c.digest) << '"' << c.text << '"';
}

TEST(Md5, PiecewiseUpdateMatchesWhole)
{
    std::string text(1000, 'x');
    // Stepping by 7 modulo 256 yields every byte value, NUL included, so the length must count and
    // not a terminator.
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char>(i * 7);
    md5_context ctx;
    md5_init(&ctx);
    // Pieces of 1, 2, 3 and more bytes start at 0, 1, 3, 6; the eleventh runs from 55 to 66 and
    // crosses the first 64-byte block. After 44 pieces 990 bytes are in, and min cuts the next to
    // the last 10.
    for (size_t at = 0, step = 1; at < text.size(); at += step, step = step % 70 + 1)
        md5_update(&ctx, text.data() + at, std::min(step, text.size() - at));
    md5_final(&ctx);
    EXPECT_EQ(std::string(md5_hex(ctx.digest)), digest_of(text));
}

TEST(Md5, FileAndItsGzipCopyDigestAlike)
{
    setup_test::TempDir dir;
    std::string data;
    for (int i = 0; i < 20000; ++i)
        data += static_cast<char>('a' + i % 23);
    setup_test::write_file(dir / "plain", data);
    gzFile gz = gzopen((dir / "packed.gz").c_str(), "wb");
    ASSERT_NE(gz, nullptr);
    gzwrite(gz, data.data(), static_cast<unsigned>(data.size()));
    gzclose(gz);

    char plain[33], packed[33], stored[33];
    ASSERT_EQ(md5_file((dir / "plain").c_str(), plain, true), 0);
    ASSERT_EQ(md5_file((dir / "packed.gz").c_str(), packed, true), 0);
    // With true the packed copy digests as its unpacked content; false takes the bytes as stored.
    ASSERT_EQ(md5_file((dir / "packed.gz").c_str(), stored, false), 0);
    EXPECT_EQ(std::string(plain), digest_of(data));
    EXPECT_STREQ(packed, plain);
    EXPECT_STRNE(stored, plain);
    EXPECT_EQ(md5_file((dir / "missing").c_str(), plain, true), -1);
}

TEST(Md5, HexRoundTrip)
{
    uint8_t digest[16];
    // The cast keeps the low byte: i = 15 gives 258, stored as 2, hence the final 02.
    for (int i = 0; i < 16; ++i)
        digest[i] = static_cast<uint8_t>(i * 17 + 3);
    std::string hex = md5_hex(digest);
    EXPECT_EQ(hex, "031425364758697a8b9cadbecfe0f102");
    const uint8_t *back = md5_from_hex(hex.c_str());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::memcmp(back, digest, 16), 0);
    back = md5_from_hex("031425364758697A8B9CADBECFE0F102");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::memcmp(back, digest, 16), 0);
}

TEST(Md5, FromHexRefusesAnythingButThirtyTwoDigits)
{
    // The last two have the right length but hold one character that is no hexadecimal digit.
    const char *bad[] = {
        "",
        "03142536475869798a9bacbdcedfe00",    // 31
        "03142536475869798a9bacbdcedfe0012",  // 33
        "03142536475869798a9bacbdcedfe00g",
        "0314253647586979 a9bacbdcedfe001",
    };
    for (const char *text : bad)
        EXPECT_EQ(md5_from_hex(text), nullptr) << text;
    EXPECT_EQ(md5_from_hex(nullptr), nullptr);
}

}  // namespace
