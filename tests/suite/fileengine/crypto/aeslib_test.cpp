// The AES stream format: the published vectors of the primitives we call, vectors of the
// format computed by an independent implementation, and how runs end on bad streams.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "suite/fileengine/crypto/AesLib.h"
#include "suite/fileengine/ExtFileTools.h"
#include "suite/fileengine/crypto/CryptoPrimitives.h"
#include "suite/fileengine/crypto/SaltGenerator.h"
#include "tests/suite/fileengine/StreamDoubles.h"

namespace {

using test::Bytes;
using test::FromHex;
using Data = std::vector<std::uint8_t>;

// High nibble first and in lower case, to match the expected strings: the byte 0x0c becomes "0c".
std::string Hex(const std::uint8_t* p, std::size_t n) {
    static const char d[] = "0123456789abcdef";
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        s += d[p[i] >> 4];
        s += d[p[i] & 15];
    }
    return s;
}

// Checks with EXPECT because an ASSERT may only return from a void function. A failed run
// therefore still hands back whatever reached dest, and the caller's later checks fail too.
Data Encrypt(const std::string& password, int mode, const Data& plain, int bufSize = 4096) {
    TEncryption cipher(password, mode, bufSize);
    rtl::MemoryStream source(plain), dest;
    EXPECT_EQ(cipher.EncryptStreamEx(source, dest, false), orOk);
    return dest.Data();
}

// The length passed on is that of the whole stream, header and trailer included. plain receives
// what was written even when the result is an error, so tests can tell a run refused early from
// one that failed at its end.
TOpResult Decrypt(const std::string& password, int mode, const Data& stream, Data& plain, int bufSize = 4096) {
    TEncryption cipher(password, mode, bufSize);
    rtl::MemoryStream source(stream), dest;
    TOpResult result = cipher.DecryptStreamEx(source, &dest, source.Size(), false);
    plain = dest.Data();
    return result;
}

// ---- the primitives as the library gives them ----

TEST(CryptoPrimitives, Pbkdf2HmacSha1MatchesRfc6070) {
    // password and salt are std::string, not C strings, so that the last case keeps its embedded
    // zero bytes. That case gives the lengths 9 and 5 itself, since a plain literal would stop at
    // the zero.
    struct Case { std::string password, salt; unsigned iterations; const char* expected; };
    const Case cases[] = {
        {"password", "salt", 1, "0c0420aeb2698345cf5eac70bf2d83c965ad8ee6"},
        {"password", "salt", 2, "ea600e44311f192490414fa62d3027f05da0c066"},
        {"password", "salt", 4096, "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096,
         "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
        {std::string("pass\0word", 9), std::string("sa\0lt", 5), 4096, "56fa6aa75548099dcc37d7f03425e0c3"},
    };
    for (const Case& c : cases) {
        std::uint8_t out[32];
        // Two hex digits make one byte, so the expected text also sets how much to derive: 40
        // digits ask for 20 bytes. The fourth case asks for 25, more than one SHA-1 digest, and so
        // needs a second round of output. No case exceeds the 32 bytes of out.
        std::size_t size = std::strlen(c.expected) / 2;
        crypto::Pbkdf2HmacSha1(c.password.data(), c.password.size(), c.salt.data(), c.salt.size(), c.iterations, out, size);
        EXPECT_EQ(Hex(out, size), c.expected) << c.password << " c=" << c.iterations;
    }
}

TEST(CryptoPrimitives, HmacSha1MatchesRfc2202AndRestartsWithANewKey) {
    // One object serves both keys: Start after Finish must drop all state of the first message.
    // The first message also arrives in two Updates, which must hash like "Hi There" in one piece.
    crypto::HmacSha1 mac;
    std::uint8_t code[20];
    const std::string key1(20, '\x0b');
    mac.Start(key1.data(), key1.size());
    mac.Update("Hi ", 3);
    mac.Update("There", 5);
    mac.Finish(code);
    EXPECT_EQ(Hex(code, 20), "b617318655057264e28bc0b6fb378c8ef146be00");
    mac.Start("Jefe", 4);
    mac.Update("what do ya want for nothing?", 28);
    mac.Finish(code);
    EXPECT_EQ(Hex(code, 20), "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79");
}

TEST(CryptoPrimitives, AesMatchesFips197AndSha1TheAbcVector) {
    const char* expected[] = {"69c4e0d86a7b0430d8cdb78070b4c55a", "dda97ca4864cdfe06eaf70a0ec0d7191",
                              "8ea2b7ca516745bfeafc49904b496089"};
    crypto::AesBlocks aes;
    for (int i = 0; i < 3; ++i) {
        // Key sizes run 16, 24 and 32 bytes, and the key bytes simply count up from zero.
        Data key(16 + 8 * i);
        for (std::size_t k = 0; k < key.size(); ++k) key[k] = static_cast<std::uint8_t>(k);
        // Encrypt works in place, so each key size needs the plain block built anew.
        Data block = FromHex("00112233445566778899aabbccddeeff");
        aes.SetKey(key.data(), key.size());
        aes.Encrypt(block.data(), 1);
        EXPECT_EQ(Hex(block.data(), 16), expected[i]) << key.size() * 8 << " bits";
    }
    std::uint8_t digest[20];
    crypto::Sha1("abc", 3, digest);
    EXPECT_EQ(Hex(digest, 20), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

// ---- the stream format: vectors from an independent implementation (python3, cryptography) ----

struct Vector { int mode; std::string plain; const char* stream; };
// Each stream reads: salt of 4 + 4 * mode bytes, two bytes that check the password, the
// ciphertext, and a 10-byte authentication code. Spaces mark these borders. The ciphertext is as
// long as the text, so the empty text in mode 1 gives 8 + 2 + 0 + 10 = 20 bytes.
const Vector kVectors[] = {
    {1, "The quick brown fox", "0001020304050607 b51c b346ed83dd20714ae2c55f8c92e5011cc7a1f8 e8c48feffa1268a36e1c"},
    {1, "", "0001020304050607 b51c dfd9309efa0e4246b3e6"},
    {3, "The quick brown fox jumps over the lazy dog",
     "000102030405060708090a0b0c0d0e0f 256b dfbcaf7ba944fec02667f6f2d4d256664b0889e9a6ac9e9167bacc9b49c1e8e61e09a497a2cc0060c9"
     "6b 305f6e226c8ac068ff7f73"},
};

TEST(AesStream, DecryptsReferenceVectorsWholeAndInPieces) {
    for (const Vector& v : kVectors) {
        Data stream = FromHex(v.stream), plain;
        EXPECT_EQ(Decrypt("password", v.mode, stream, plain), orOk) << v.plain;
        EXPECT_EQ(test::Text(plain), v.plain);

        // The keystream position carries over between blocks of any size.
        TEncryption cipher("password", v.mode, 16);
        // The block interface has a fixed order: ReadHeader first, as it takes the salt from which
        // the keys come, then DecryptBlock over all the ciphertext in order, and ReadTrailer last,
        // with the source standing just behind the ciphertext.
        rtl::MemoryStream source(stream);
        ASSERT_TRUE(cipher.ReadHeader(source));
        Data data(v.plain.size());
        source.ReadBuffer(data.data(), data.size());
        // Pieces grow by one byte each time. For the 19-byte text they are 1, 2, 3, 4, 5 and a
        // last one cut to 4, which runs from byte 15 to 18 and so crosses the 16-byte AES block
        // border. For the empty text the loop does not run.
        for (std::size_t at = 0, piece = 1; at < data.size(); at += piece, ++piece)
            cipher.DecryptBlock(data.data() + at, static_cast<std::uint32_t>(std::min(piece, data.size() - at)));
        EXPECT_EQ(test::Text(data), v.plain);
        // The code covers all the bytes decrypted above, so one piece hashed twice, left out or
        // taken out of order would fail here even if the text came out right.
        EXPECT_TRUE(cipher.ReadTrailer(source));
    }
}

TEST(AesStream, RoundTripsEveryModeLengthAndBufferSize) {
    for (int mode = 1; mode <= 3; ++mode) {
        // The lengths lie on and beside the 16-byte AES block and the 4096-byte buffer, where a
        // partial or an empty last round is handled. The buffer of 7 divides neither, so rounds
        // start in the middle of an AES block.
        for (std::size_t length : {0, 1, 15, 16, 17, 4095, 4096, 4097}) {
            for (int bufSize : {4096, 7}) {
                Data plain = test::Pattern(length, static_cast<unsigned>(length)), back;
                Data stream = Encrypt("secret", mode, plain, bufSize);
                // 4 + 4 * mode is the salt, 12 the two check bytes and the 10-byte code. There is
                // no padding: 17 bytes in mode 2 give 17 + 12 + 12 = 41.
                EXPECT_EQ(stream.size(), length + 4 + 4 * mode + 12);
                EXPECT_EQ(Decrypt("secret", mode, stream, back, bufSize), orOk) << mode << "/" << length;
                EXPECT_EQ(back, plain) << mode << "/" << length << "/" << bufSize;
            }
        }
    }
}

// Large blocks are hashed on a second thread; small ones on this one. Both give one format.
TEST(AesStream, LargeAndSmallBlocksGiveTheSameFormat) {
    // With the largest buffer this makes two full blocks of 524288 bytes and a third of 451424, so
    // several blocks are under way in one run. Every writer size is read back with every reader
    // size.
    Data plain = test::Pattern(1500000), back;
    for (int writer : {0x80000, 100000, 4096}) {
        for (int reader : {0x80000, 65536, 4096}) {
            Data stream = Encrypt("pw", 3, plain, writer);
            EXPECT_EQ(Decrypt("pw", 3, stream, back, reader), orOk) << writer << "/" << reader;
            EXPECT_EQ(back, plain);
        }
    }
    // With large buffers the next block is read while this one is hashed: a stream cut or
    // damaged anywhere still fails, and a cancel still stops after the block.
    Data stream = Encrypt("pw", 3, plain, 0x80000);
    // The header takes 18 bytes, so these cuts fall in the second block, in the third, and in the
    // authentication code. The length given below stays that of the whole stream, so the reader
    // expects bytes that never come.
    for (std::size_t keep : {std::size_t{600000}, std::size_t{1200000}, stream.size() - 5}) {
        TEncryption cipher("pw", 3, 0x80000);
        rtl::MemoryStream source(Data(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(keep))), dest;
        EXPECT_EQ(test::Within(20, [&] { return cipher.DecryptStreamEx(source, &dest, static_cast<std::int64_t>(stream.size()), false); }),
                  orError) << keep;
    }
    // One changed bit in the first block, in the second, and in the last ten bytes of ciphertext.
    // All lie behind the header, so the password check passes and only the code at the end can
    // show the damage.
    for (std::size_t at : {std::size_t{100}, std::size_t{700000}, stream.size() - 20}) {
        Data damaged = stream;
        damaged[at] ^= 0x10;
        EXPECT_EQ(Decrypt("pw", 3, damaged, back, 0x80000), orError) << at;
    }
    TEncryption cancelling("pw", 3, 0x80000);
    rtl::MemoryStream source(stream), dest;
    // The callback is asked after a block has been written, so an immediate yes still leaves
    // exactly one block in dest, even if the next one has already been read.
    EXPECT_EQ(cancelling.DecryptStreamEx(source, &dest, source.Size(), false, [] { return true; }), orUserBreak);
    EXPECT_EQ(dest.Size(), 0x80000);
    rtl::MemoryStream large(plain), encrypted;
    // The same cipher object starts a new run after a cancelled one, so nothing of the broken run
    // may remain in it. The result is the 18-byte header and one block, without a trailer.
    EXPECT_EQ(cancelling.EncryptStreamEx(large, encrypted, false, [] { return true; }), orUserBreak);
    EXPECT_EQ(encrypted.Size(), 18 + 0x80000);
    test::FaultyStream full;
    // Header and first block need 524306 bytes and fit; the second block would end at 1048594 and
    // does not. The write thus fails in the middle of the run.
    full.capacity = 900000;
    // The cancelled run has moved the source forward, so it must go back to the start for this
    // one.
    large.SetPosition(0);
    EXPECT_EQ(cancelling.EncryptStreamEx(large, full, false), orError);

    // A block that fails half-way (no key yet) must not leave the helper waiting.
    TEncryption fresh("pw", 1, 16);
    Data block(200000);
    EXPECT_THROW(fresh.EncryptBlock(block.data(), static_cast<std::uint32_t>(block.size())), crypto::ECryptoError);
    EXPECT_THROW(fresh.DecryptBlock(block.data(), static_cast<std::uint32_t>(block.size())), crypto::ECryptoError);
}

TEST(AesStream, KeyModeFollowsThePasswordLengthUnlessGiven) {
    struct Case { std::size_t length; int mode; int expected; bool fixed; };
    // Mode 0 lets the length choose: up to 31 bytes give 1, from 32 give 2, from 48 give 3. A mode
    // from 1 to 3 wins over the length, as 60 bytes with mode 1 show. The 7 is out of range and
    // ends as 1, which is also what ten bytes would choose.
    const Case cases[] = {{31, 0, 1, true}, {32, 0, 2, true}, {47, 0, 2, true}, {48, 0, 3, true},
                          {200, 0, 3, true}, {5, 3, 3, true}, {60, 1, 1, true}, {10, 7, 1, true}};
    for (const Case& c : cases) {
        TCrypt crypt(std::string(c.length, 'p'), c.mode, 16);
        EXPECT_EQ(crypt.KeyMode(), c.expected) << c.length << "/" << c.mode;
        EXPECT_EQ(crypt.FixedKey(), c.fixed);
        EXPECT_EQ(crypt.GetHeaderSize(), 6 + 4 * c.expected);
    }
    TCrypt crypt("short", 2, 16);
    // The constructor leaves the key fixed even when given mode 0, as the cases above show.
    // Setting 0 afterwards releases it, and the mode changes from the given 2 to the 1 that five
    // bytes call for.
    crypt.SetKeyMode(0);
    EXPECT_FALSE(crypt.FixedKey());
    EXPECT_EQ(crypt.KeyMode(), 1);
}

TEST(AesStream, OnlyTheFirst128PasswordBytesCount) {
    std::string longPassword(200, 'x');
    for (std::size_t i = 0; i < longPassword.size(); ++i) longPassword[i] = static_cast<char>('a' + i % 26);
    Data plain = Bytes("data"), back;
    Data stream = Encrypt(longPassword, 0, plain);
    // Encryption chose mode 3 from the 200 bytes; here it is given outright. The shortened
    // password can only work if bytes 129 to 200 had no part in the key.
    EXPECT_EQ(Decrypt(longPassword.substr(0, 128), 3, stream, back), orOk);
    EXPECT_EQ(back, plain);
}

TEST(AesStream, WrongPasswordFailsBeforeAnyOutputAndTamperingAfterIt) {
    Data plain = test::Pattern(100), back;
    Data stream = Encrypt("right", 2, plain);
    EXPECT_EQ(Decrypt("wrong", 2, stream, back), orError);
    EXPECT_TRUE(back.empty());

    // Mode 2 has a 14-byte header, so this hits byte 50 of the ciphertext. The password check
    // still passes and all 100 bytes are written before the code is compared.
    stream[14 + 50] ^= 0x01;
    EXPECT_EQ(Decrypt("right", 2, stream, back), orError);
    EXPECT_EQ(back.size(), plain.size());  // written, but not valid: the caller removes it
}

TEST(AesStream, NullDestinationOnlyAuthenticates) {
    Data stream = Encrypt("pw", 1, test::Pattern(5000));
    TEncryption cipher("pw", 1, 1000);
    rtl::MemoryStream source(stream);
    EXPECT_EQ(cipher.DecryptStreamEx(source, nullptr, source.Size(), false), orOk);
    // The last byte belongs to the authentication code, so the ciphertext is intact and only the
    // comparison at the end can fail.
    stream.back() ^= 0x80;
    rtl::MemoryStream damaged(stream);
    EXPECT_EQ(cipher.DecryptStreamEx(damaged, nullptr, damaged.Size(), false), orError);
}

TEST(AesStream, CancelInTheFirstBlockLeavesNoTrailer) {
    TEncryption cipher("pw", 1, 100);
    rtl::MemoryStream source(test::Pattern(1000)), dest;
    int asked = 0;
    // Only the first question is answered with yes. A run that ignored it would get no on every
    // later block and finish with orOk.
    EXPECT_EQ(cipher.EncryptStreamEx(source, dest, false, [&] { return ++asked == 1; }), orUserBreak);
    EXPECT_EQ(dest.Size(), 10 + 100);

    Data stream = Encrypt("pw", 1, test::Pattern(1000));
    rtl::MemoryStream encrypted(stream), plain;
    EXPECT_EQ(cipher.DecryptStreamEx(encrypted, &plain, encrypted.Size(), false, [] { return true; }), orUserBreak);
    EXPECT_EQ(plain.Size(), 100);
}

TEST(AesStream, EachStreamOfOneObjectGetsItsOwnSalt) {
    TEncryption cipher("pw", 3, 64);
    rtl::MemoryStream a(Bytes("same")), b(Bytes("same")), outA, outB;
    ASSERT_TRUE(cipher.EncryptStream(a, outA, false));
    ASSERT_TRUE(cipher.EncryptStream(b, outB, false));
    // In mode 3 the salt is the first 16 bytes. With the same password, an equal salt would give
    // the same keys and keystream for both streams, and equal texts would encrypt to equal bytes.
    EXPECT_NE(Data(outA.Data().begin(), outA.Data().begin() + 16), Data(outB.Data().begin(), outB.Data().begin() + 16));
    Data back;
    EXPECT_EQ(Decrypt("pw", 3, outB.Data(), back), orOk);
    EXPECT_EQ(back, Bytes("same"));
}

TEST(AesStream, ReportsProgressPerBufferWithAFinalEmptyRound) {
    struct Report { TFileAction action; std::int64_t count; bool limit; };
    std::vector<Report> reports;
    TEncryption cipher("pw", 1, 100);
    cipher.SetOnProgress([&](TFileAction a, std::int64_t n, bool l) { reports.push_back({a, n, l}); });
    rtl::MemoryStream source(test::Pattern(200)), dest;
    ASSERT_EQ(cipher.EncryptStreamEx(source, dest, true), orOk);
    // Counts are running totals. The encryptor is not told a length, so after two full buffers it
    // needs a third round that reads nothing to find the end, and that round reports 200 again.
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0].count, 100);
    EXPECT_EQ(reports[2].count, 200);
    // The last flag is the third argument of the run handed through: true here, false in the
    // decryption below.
    EXPECT_TRUE(reports[2].action == acEncrypt && reports[2].limit);

    reports.clear();
    // Writing left dest at its end; the decryptor reads from the current position.
    dest.SetPosition(0);
    rtl::MemoryStream plain;
    ASSERT_EQ(cipher.DecryptStreamEx(dest, &plain, dest.Size(), false), orOk);
    // Decryption knows the length: 220 bytes less header and trailer leave 200, which is two
    // rounds with no empty one.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_TRUE(reports[1].action == acDecrypt && reports[1].count == 200 && !reports[1].limit);
}

// A buffer size below 1 would make both loops endless; it becomes the archive default.
TEST(AesStream, BufferSizeBelowOneBecomesTheDefault) {
    for (int size : {0, -5}) {
        std::vector<std::int64_t> counts;
        TEncryption cipher("pw", 1, size);
        cipher.SetOnProgress([&](TFileAction, std::int64_t n, bool) { counts.push_back(n); });
        // One byte more than the default buffer, so the two counts reveal the size in use. The
        // second round is not full, which already marks the end, so no empty round follows.
        rtl::MemoryStream source(test::Pattern(0x80001)), dest;
        EXPECT_EQ(test::Within(60, [&] { return cipher.EncryptStreamEx(source, dest, false); }), orOk);
        EXPECT_EQ(counts, (std::vector<std::int64_t>{0x80000, 0x80001}));
        dest.SetPosition(0);
        EXPECT_EQ(test::Within(60, [&] { return cipher.DecryptStreamEx(dest, nullptr, dest.Size(), false); }), orOk);
    }
}

TEST(AesStream, TruncatedOrTooShortStreamsEndWithAnError) {
    Data stream = Encrypt("pw", 1, test::Pattern(300));
    // 300 bytes make a stream of 320. The cuts below leave nothing, a header one byte short, the
    // header alone, part of the ciphertext, all but the code, and a code one byte short. Each time
    // this full length is promised.
    const std::int64_t full = static_cast<std::int64_t>(stream.size());
    // The source ends early while the length promises more.
    for (std::size_t keep : {std::size_t{0}, std::size_t{9}, std::size_t{10}, std::size_t{200}, stream.size() - 10,
                             stream.size() - 1}) {
        TEncryption cipher("pw", 1, 64);
        rtl::MemoryStream source(Data(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(keep))), dest;
        EXPECT_EQ(test::Within(20, [&] { return cipher.DecryptStreamEx(source, &dest, full, false); }), orError) << keep;
    }
    // A length too small for header and trailer is refused before anything is read.
    for (std::int64_t length : {0, 5, 19}) {
        // Header and code of mode 1 take 10 bytes each, so 20 is the shortest possible stream and
        // 19 the longest length to refuse.
        TEncryption cipher("pw", 1, 64);
        rtl::MemoryStream source(stream);
        EXPECT_EQ(test::Within(20, [&] { return cipher.DecryptStreamEx(source, nullptr, length, false); }), orError);
        EXPECT_EQ(source.Position(), 0);
    }
}

// A destination that stores fewer bytes than given (full disk) fails the run wherever it happens;
// the cipher keeps the cause.
TEST(AesStream, ShortWritesFailEveryStep) {
    const std::size_t plain = 300, header = 10;
    // The space runs out in the header, then in the third block of 64 bytes, since 10 + 128 fit
    // into 160 and 10 + 192 do not, and last in the trailer, of which 3 bytes fit.
    for (std::size_t capacity : {std::size_t{4}, header + 150, header + plain + 3}) {
        TEncryption cipher("pw", 1, 64);
        rtl::MemoryStream source(test::Pattern(plain));
        test::FaultyStream dest;
        dest.capacity = capacity;
        EXPECT_EQ(cipher.EncryptStreamEx(source, dest, false), orError) << capacity;
        EXPECT_EQ(cipher.LastError().number, errLowDiskSpace) << capacity;
        EXPECT_EQ(cipher.LastError().winCode, DWORD(ERROR_DISK_FULL)) << capacity;
    }
    Data stream = Encrypt("pw", 1, test::Pattern(plain));
    TEncryption cipher("pw", 1, 64);
    rtl::MemoryStream source(stream);
    test::FaultyStream dest;
    // Decryption has to notice the same on the plaintext side: the first 64 bytes fit, the second
    // 64 do not.
    dest.capacity = 100;
    EXPECT_EQ(cipher.DecryptStreamEx(source, &dest, source.Size(), false), orError);

    test::FaultyStream raising;
    // This destination throws instead of storing less. The run must catch that and return false,
    // with the cause kept in LastError.
    raising.failWrites = true;
    rtl::MemoryStream again(test::Pattern(10));
    EXPECT_FALSE(cipher.EncryptStream(again, raising, false));
    EXPECT_EQ(cipher.LastError().number, errLowDiskSpace);  // the stream's own error 112

    // Not authentic is told apart from a stream that fails.
    TEncryption wrong("wrong", 1, 64);
    rtl::MemoryStream encrypted(stream);
    EXPECT_EQ(wrong.DecryptStreamEx(encrypted, nullptr, encrypted.Size(), false), orError);
    EXPECT_EQ(wrong.LastError().number, errDecrypt);
    // Here the password is right but reading throws, so the error must name the read and carry the
    // stream's own text, not errDecrypt.
    test::FaultyStream unreadable(stream);
    unreadable.failReads = true;
    EXPECT_EQ(cipher.DecryptStreamEx(unreadable, nullptr, unreadable.Size(), false), orError);
    EXPECT_EQ(cipher.LastError().number, errFileRead);
    EXPECT_EQ(cipher.LastError().text, L"read failed");
}

// Sources may deliver less than asked before their end (pipes, decompression): that is not the end.
TEST(AesStream, ShortReadsAreNotTheEnd) {
    Data plain = test::Pattern(1000), back;
    test::FaultyStream source(plain);
    source.maxRead = 7;
    rtl::MemoryStream dest;
    TEncryption cipher("pw", 1, 100);
    ASSERT_EQ(cipher.EncryptStreamEx(source, dest, false), orOk);
    test::FaultyStream encrypted(dest.Data());
    // Three bytes at a time split the header and the trailer too: the 10 bytes of each arrive as
    // 3, 3, 3 and 1 at best, so those reads must also go on until they are complete.
    encrypted.maxRead = 3;
    rtl::MemoryStream out;
    EXPECT_EQ(cipher.DecryptStreamEx(encrypted, &out, encrypted.Size(), false), orOk);
    EXPECT_EQ(out.Data(), plain);

    test::FaultyStream failing(plain);
    failing.failReads = true;
    // A read that throws must not pass for the end of the source, or the result would be a valid
    // stream of too little data.
    EXPECT_EQ(cipher.EncryptStreamEx(failing, dest, false), orError);
}

// Large blocks are queued for the hashing helper while the next ones are read; a source that
// delivers large and small pieces in turn mixes queued blocks with blocks hashed at once, and
// the authentication code must still see the bytes in stream order.
TEST(AesStream, LargeBuffersReadUnevenPiecesInOrder) {
    class UnevenStream : public rtl::MemoryStream {
    public:
        using rtl::MemoryStream::MemoryStream;
        std::size_t Read(void* buffer, std::size_t count) override {
            // No piece is 0, since an empty read would look like the end of the stream. 65535 and
            // 65536 lie on either side of 64 KiB.
            static constexpr std::size_t kPieces[] = {0x80000, 5000, 70000, 100, 300000, 65535, 65536};
            std::size_t limit = kPieces[reads_++ % std::size(kPieces)];
            // The limit can only lower the count, so the caller's buffer is never overrun. Reads
            // of the header use up entries of the table as well.
            return rtl::MemoryStream::Read(buffer, std::min(count, limit));
        }

    private:
        std::size_t reads_ = 0;
    };
    Data plain = test::Pattern(3000000, 7);
    Data stream = Encrypt("pw", 2, plain, 0x80000);
    // The smaller buffer caps the 0x80000 and 300000 pieces at 100000, which gives another mix of
    // sizes over the same stream.
    for (int bufSize : {0x80000, 100000}) {
        TEncryption cipher("pw", 2, bufSize);
        UnevenStream source(stream);
        rtl::MemoryStream out;
        EXPECT_EQ(cipher.DecryptStreamEx(source, &out, source.Size(), false), orOk) << bufSize;
        EXPECT_EQ(out.Data(), plain) << bufSize;

        // A changed byte in a small piece between queued ones is still found.
        Data damaged = stream;
        // 14 skips the header of mode 2, so the change hits byte 526288 of the ciphertext.
        damaged[14 + 0x80000 + 2000] ^= 1;
        UnevenStream changed(damaged);
        EXPECT_EQ(cipher.DecryptStreamEx(changed, nullptr, changed.Size(), false), orError) << bufSize;
    }
}

TEST(AesStream, WaitsWhileThePauseEventIsReset) {
    // Manual reset, and not set at first: once set it stays so, and a single SetEvent lets all
    // eight blocks of the 500 bytes pass.
    HANDLE gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    TEncryption cipher("pw", 1, 64);
    cipher.SetEvent(gate);
    rtl::MemoryStream source(test::Pattern(500)), dest;
    // Starts as an error so that a worker that never stored its result cannot pass. It is read
    // only after join, which makes the worker's write visible.
    TOpResult result = orError;
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread worker([&] {
        result = cipher.EncryptStreamEx(source, dest, false);
        SetEvent(done);
    });
    // A timeout is the expected outcome: done is set only when the run ends, and the closed gate
    // must hold it for the whole 300 ms.
    EXPECT_EQ(WaitForSingleObject(done, 300), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(dest.Size(), 10);  // the header, no block yet
    SetEvent(gate);
    // The join must come before the handles are closed, because the worker still uses both events
    // until it ends.
    worker.join();
    EXPECT_EQ(result, orOk);
    CloseHandle(done);
    CloseHandle(gate);
}

TEST(SaltGenerator, DrawsFreshBytesAndFailsWithItsSource) {
    // The source returns the same bytes at each call, so any difference between draws, or within
    // one, must come from the generator's own state.
    SaltGenerator constant([](void* out, std::size_t n) { std::memset(out, 0x55, n); });
    Data a(300), b(300);
    constant.Draw(a.data(), a.size());
    constant.Draw(b.data(), b.size());
    EXPECT_NE(a, b);
    EXPECT_NE(Data(a.begin(), a.begin() + 16), Data(a.begin() + 16, a.begin() + 32));

    // The exception comes out of the constructor, so the source is already asked there and no
    // generator exists without its first random bytes.
    EXPECT_THROW(SaltGenerator([](void*, std::size_t) { throw crypto::ECryptoError(L"no entropy"); }), crypto::ECryptoError);
}

// Written through in pieces of any size, small and large buffers alike, the stream decrypts to
// what went in and has the length of the block interface's output.
TEST(AesWriteStream, WritesTheStreamFormatInOnePass) {
    const Data plain = test::Pattern(300000);
    for (int bufSize : {64, 4096, 0x80000}) {
        for (std::size_t piece : {std::size_t{1000}, std::size_t{65536}, plain.size()}) {
            TEncryption cipher("password", 2, bufSize);
            rtl::MemoryStream dest;
            {
                TAesWriteStream aes(cipher, dest);
                // The last piece is cut to what is left: pieces of 65536 end with one of 37856
                // bytes.
                for (std::size_t at = 0; at < plain.size(); at += piece)
                    aes.Write(plain.data() + at, std::min(piece, plain.size() - at));
                // Position counts the plain bytes taken in, without the header, whether or not
                // they have reached dest yet.
                EXPECT_EQ(aes.Position(), static_cast<std::int64_t>(plain.size()));
                // Completes the stream with the 10-byte code; without it the result would be cut
                // short and fail to decrypt.
                aes.Finish();
            }
            EXPECT_EQ(dest.Size(), static_cast<std::int64_t>(plain.size()) + 14 + 10);
            Data back;
            EXPECT_EQ(Decrypt("password", 2, dest.Data(), back, bufSize), orOk) << bufSize << "/" << piece;
            EXPECT_EQ(back, plain) << bufSize << "/" << piece;
        }
    }
    TEncryption cipher("pw", 1, 64);
    rtl::MemoryStream dest;
    TAesWriteStream empty(cipher, dest);
    // Finish without any Write must still give a whole stream of header and code, which decrypts
    // to nothing with orOk rather than an error.
    empty.Finish();
    Data back;
    EXPECT_EQ(Decrypt("pw", 1, dest.Data(), back), orOk);
    EXPECT_TRUE(back.empty());
}

// A destination that stores less than given raises the full disk's code; one that fails
// passes its own error on. Either way the cause reaches the writer.
TEST(AesWriteStream, AFailingDestinationRaisesItsCause) {
    // 4 bytes cannot hold the 10-byte header, so the constructor already fails; 5000 run out
    // within the ciphertext. The try block therefore has to cover the construction too.
    for (std::size_t capacity : {std::size_t{4}, std::size_t{5000}}) {
        TEncryption cipher("pw", 1, 4096);
        test::FaultyStream dest;
        dest.capacity = capacity;
        const Data plain = test::Pattern(20000);
        try {
            TAesWriteStream aes(cipher, dest);
            aes.Write(plain.data(), plain.size());
            aes.Finish();
            ADD_FAILURE() << "no error at " << capacity;
        } catch (const EWriteFileStreamError& e) {
            EXPECT_EQ(e.ErrorCode(), ERROR_DISK_FULL) << capacity;
        }
    }
    TEncryption cipher("pw", 1, 64);
    test::FaultyStream raising;
    raising.failWrites = true;
    // Building the object is enough to raise the error, because the header is written in the
    // constructor.
    EXPECT_THROW(TAesWriteStream(cipher, raising), rtl::EWriteError);
}

}  // namespace
