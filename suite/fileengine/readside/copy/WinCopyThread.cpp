/*
 * Turns an option set into one copy job and runs it on the thread. The constructors store the
 * options in fields and may start the thread at once; Job then picks a single way to copy,
 * finishes times and attributes, and reads the result back if asked. An error ends the sequence,
 * so a failed copy is not verified.
 */
#include "suite/fileengine/readside/copy/WinCopyThread.h"

namespace {

// An option's ordinal is its bit number: coVerify is 2, so a set of 0x0004 shifted right by 2
// leaves 1.
bool Has(TCopyOptions options, TCopyOption option) { return (options >> option) & 1; }

}  // namespace

TWinCopyThread::TWinCopyThread(const std::wstring& ASourceName, const std::wstring& ADestName,
                               TEncryption* AEncryption, TCopyOptions AOptions, bool ASuspend, std::int32_t ABufSize,
                               int APriority)
    : TDeviceCopyThread(ASourceName, ADestName, AEncryption, ABufSize, APriority) {
    ApplyOptions(AOptions);
    verify_ = Has(AOptions, coVerify);
    copyStorage_ = Has(AOptions, coStorage);
    copyAltStreams_ = Has(AOptions, coAltStreams);
    copyAcl_ = Has(AOptions, coPermissions);
    SetCopyAttr(Has(AOptions, coAttributes));
    SetResetArchiveBit(Has(AOptions, coResetArchive));
    SetOperation(AEncryption != nullptr);
    // Has to stay last: the new thread reads the fields set above as soon as it runs.
    if (!ASuspend) Start();
}

TWinCopyThread::TWinCopyThread(const TFileData& ASource, const std::wstring& ADestName, TEncryption* AEncryption,
                               TCopyOptions AOptions, bool ASuspend, int APriority)
    : TDeviceCopyThread(ASource, ADestName, AEncryption, APriority) {
    ApplyOptions(AOptions);
    SetCopyAttr(false);
    SetOperation(AEncryption != nullptr);
    if (!ASuspend) Start();
}

// Job uses this object's fields, so the thread must have ended before they are destroyed.
TWinCopyThread::~TWinCopyThread() { WaitFor(); }

void TWinCopyThread::ApplyOptions(TCopyOptions options) {
    compress_ = Has(options, coCompress);
    zipCompress_ = Has(options, coZipCompress);
    overwrite_ = Has(options, coOverwrite);
    SetCopyTimeStamp(Has(options, coTimeStamp));
    SetCopyCreationTime(Has(options, coCreationTime));
    SetCheckTime(Has(options, coCheckTime));
    SetNoWriteCache(Has(options, coNoCache));
}

void TWinCopyThread::SetOperation(bool hasCipher) {
    // Same precedence as in Job: zip wins over gzip, and a cipher counts as the operation only
    // when neither is chosen.
    errFlag_ = zipCompress_ ? eoZip : compress_ ? eoGZip : hasCipher ? eoEncrypt : eoCopy;
}

std::uint32_t TWinCopyThread::Job() {
    // Must come before the destination is opened, as write-through is settled at that point.
    if (verify_) SetNoWriteCache(true);
    std::uint32_t err;
    // The shell's copy comes first, so compression and cipher have no effect when it is chosen.
    if (ShellCopy() & scmCopy) {
        err = Completed(ShellCopyFile());
        if (!err && verify_) err = VerifyCopy();
    } else if (zipCompress_) {
        if ((err = OpenStreams()) || (err = WriteSingleFileZip(compress_))) return err;
        err = Completed(CompleteCopyFromSource(false, copyAltStreams_, copyAcl_));
        if (!err && verify_) err = VerifyZip();
    } else if (compress_) {
        err = Completed(GZipFile());
        if (!err && verify_) err = VerifyGzip();
    } else if (Cipher()) {
        err = EncryptFile();
        if (!err && verify_) err = VerifyEncrypted();
    } else {
        err = DeviceStreamCopy();
        if (!err && verify_) err = VerifyCopy();
    }
    return err;
}
