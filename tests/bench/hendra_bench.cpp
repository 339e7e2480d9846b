// The device backup run's figures, measured inside the process (Wine's start is not counted):
//   hendra_bench DEVICES DEST PASSES -> "hendra-seconds S": the best pass of the backup run copying
//   the storage "Card" of the simulated device "Phone" below DEVICES (SUITE_PORTABLE_DEVICES) into a
//   fresh folder below DEST, as the unattended run does (no window, no cancel); "read-seconds S": the
//   reading of the device's tree; "device-seconds S": the device's answers to the requests a copy
//   makes of each file, without the copies. Ends with 1 when a file failed.
#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <string>

#include "programs/hendra/device/PortableDeviceUtils.h"
#include "programs/hendra/run/HnBackupRun.h"
#include "tests/bench/BenchClock.h"

int wmain(int argc, wchar_t** argv) {
    if (argc < 4) return 2;
    SetEnvironmentVariableW(L"SUITE_PORTABLE_DEVICES", argv[1]);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    int failed = 0;
    {
        TPortableDeviceManager manager;
        TPortableDevice* device = manager.GetDeviceByName(L"Phone");
        if (!device) return 2;
        double start = Now();
        device->Content().Refresh(nullptr);
        std::printf("read-seconds %.4f\n", Now() - start);
        int storage = device->Content().GetObjectIndexByPath(L"Card");
        // The device's own share: the requests a copy makes of each file (its facts in one
        // request, its data stream opened and let go), nothing read or written.
        start = Now();
        for (int i = 0; i < device->Content().ObjectCount(); ++i) {
            TPortableDeviceObject* object = device->Content().GetObject(i);
            object->ReadFacts();
            if (object->ObjectType() != otFile) continue;
            TFileStreamData stream;
            object->GetFileStream(stream);
        }
        std::printf("device-seconds %.4f\n", Now() - start);
        THendraOptions options;
        TTextFilter filter(true, true);
        double best = 1e30;
        for (int pass = 0; pass < _wtoi(argv[3]); ++pass) {
            std::wstring dest = std::wstring(argv[2]) + L"\\pass" + std::to_wstring(pass);
            TDeviceBackupRun run(*device, options, filter, [&](const std::wstring& line) {
                if (line.rfind(L"  *** ", 0) == 0) ++failed;
            });
            start = Now();
            run.RunSelectedBackup({storage}, dest);
            best = std::min(best, Now() - start);
        }
        std::printf("hendra-seconds %.4f\n", best);
    }
    CoUninitialize();
    return failed ? 1 : 0;
}
