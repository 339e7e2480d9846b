/*
 * Runs one copy job whose kind follows from option bits and the cipher. The constructors store the
 * options and start the worker unless it is to be suspended; Job then takes one route: shell copy,
 * zip, gzip, encryption or plain copy, tested in that order. A route that succeeds is followed by
 * its read-back check when verification is on. SetOperation must test zip, gzip and cipher in the
 * same order as Job, or results would name the wrong operation.
 */
#include "suite/fileengine/readside/WinCopyThread.h"

namespace {

// The option is a bit index, not a mask: value 3 tests the bit 8.
bool Has(TCopyOptions options, TCopyOption option) { return (options >> option) & 1; }

}  // namespace

TWinCopyThread::TWinCopyThread(const std::wstring& ASourceName, const std::wstring& ADestName,
                               TEncryption* AEncryption, TCopyOptions AOptions, bool ASuspend, std::int32_t ABufSize,
                               int APriority)
    : TDeviceCopyThread(ASourceName, ADestName, AEncryption, ABufSize, APriority) {
    compress_ = Has(AOptions, coCompress);
    zipCompress_ = Has(AOptions, coZipCompress);
    verify_ = Has(AOptions, coVerify);
    overwrite_ = Has(AOptions, coOverwrite);
    copyStorage_ = Has(AOptions, coStorage);
    copyAltStreams_ = Has(AOptions, coAltStreams);
    copyAcl_ = Has(AOptions, coPermissions);
    SetCopyAttr(Has(AOptions, coAttributes));
    SetCopyTimeStamp(Has(AOptions, coTimeStamp));
    SetCopyCreationTime(Has(AOptions, coCreationTime));
    SetCheckTime(Has(AOptions, coCheckTime));
    SetNoWriteCache(Has(AOptions, coNoCache));
    SetResetArchiveBit(Has(AOptions, coResetArchive));
    SetOperation(AEncryption != nullptr);
    // Start comes last, as the job reads the fields set above and may run inside this very call
    // (StartsInline).
    if (!ASuspend) Start();
}

// The verify, storage, alternate stream, permission and archive bits of AOptions have no effect
// for a device source.
TWinCopyThread::TWinCopyThread(const TFileData& ASource, const std::wstring& ADestName, TEncryption* AEncryption,
                               TCopyOptions AOptions, bool ASuspend, int APriority)
    : TDeviceCopyThread(ASource, ADestName, AEncryption, APriority) {
    compress_ = Has(AOptions, coCompress);
    zipCompress_ = Has(AOptions, coZipCompress);
    overwrite_ = Has(AOptions, coOverwrite);
    SetCopyTimeStamp(Has(AOptions, coTimeStamp));
    SetCopyCreationTime(Has(AOptions, coCreationTime));
    SetCheckTime(Has(AOptions, coCheckTime));
    SetNoWriteCache(Has(AOptions, coNoCache));
    SetCopyAttr(false);
    SetOperation(AEncryption != nullptr);
    if (!ASuspend) Start();
}

// Waits while this class's Job and fields still exist; in the base destructor it would be too
// late.
TWinCopyThread::~TWinCopyThread() { WaitFor(); }

void TWinCopyThread::SetOperation(bool hasCipher) {
    errFlag_ = zipCompress_ ? eoZip : compress_ ? eoGZip : hasCipher ? eoEncrypt : eoCopy;
}

std::uint32_t TWinCopyThread::Job() {
    if (verify_) SetNoWriteCache(true);
    std::uint32_t err;
    if (ShellCopy() & scmCopy) {
        err = Completed(ShellCopyFile());
        // The check follows Completed, so a copy that fails it is reported but not deleted by
        // RunJob.
        if (!err && verify_) err = VerifyCopy();
    } else if (zipCompress_) {
        // A failure here returns before Completed, so RunJob discards the unfinished archive.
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
