/*
 * Checks that a memory stream reads and writes at its position, and that asking for more bytes
 * than remain raises EReadError.
 */
#include <gtest/gtest.h>

#include "platform/runtime/files/Stream.h"

namespace {

TEST(MemoryStream, WritesReadsSeeksAndCopies) {
    rtl::MemoryStream a;
    a.WriteBuffer("hello world", 11);
    EXPECT_EQ(a.Size(), 11);
    a.SetPosition(6);
    char word[5];
    a.ReadBuffer(word, 5);
    EXPECT_EQ(std::string(word, 5), "world");
    EXPECT_THROW(a.ReadBuffer(word, 1), rtl::EReadError);

    a.SetPosition(0);
    rtl::MemoryStream b;
    // A count of 0 copies the whole source, here 11 bytes.
    EXPECT_EQ(b.CopyFrom(a, 0), 11);
    EXPECT_EQ(std::string(b.Data().begin(), b.Data().end()), "hello world");
    a.SetPosition(0);
    EXPECT_THROW(b.CopyFrom(a, 12), rtl::EReadError);
}

}  // namespace
