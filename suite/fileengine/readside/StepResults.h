#pragma once
// The step results of the read side's jobs (severity and number; the thread adds its operation).
#include <cstdint>

#include "suite/fileengine/ExtFileTools.h"

namespace readside {

constexpr std::uint32_t kCreate = esError | errFileCreate;            // 257
constexpr std::uint32_t kRead = esError | errFileRead;                // 260
constexpr std::uint32_t kWrite = esError | errFileWrite;              // 261
constexpr std::uint32_t kCorrupt = esError | errCorruptFile;          // 265
constexpr std::uint32_t kEncrypt = esError | errEncrypt;              // 266
constexpr std::uint32_t kDecrypt = esError | errDecrypt;              // 267
constexpr std::uint32_t kVerify = esError | errVerify;                // 268
constexpr std::uint32_t kSizeMismatch = esError | errSizeMismatch;    // 277
constexpr std::uint32_t kVerifyOpen = esError | errVerifyOpen;        // 278
constexpr std::uint32_t kDifferent = esError | errDifferentContent;   // 286
constexpr std::uint32_t kReadSecond = esWarning | errFileRead;        // 772: the second stream of a comparison
constexpr std::uint32_t kArchiveWrite = errFileWrite;                 // 5: a zip record not written
constexpr std::uint32_t kHeader = errFileHeader;                      // 8: not a gzip file or zip entry

}  // namespace readside
