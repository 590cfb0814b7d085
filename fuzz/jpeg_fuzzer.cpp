// libFuzzer target: every input goes the way of an opened file through the picture commands:
// open (load and decode), then Shrink at a few percentages, each encoding its result.
#include <cstddef>
#include <cstdint>

#include "PictureCommands.h"
#include "platform/MemoryBudget.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Pictures of up to 32 MiB: enough for every path of the bridge, small enough that each run
    // stays fast and well inside the fuzzer's memory limit.
    platform::SetPictureMemoryLimitForTesting(uint64_t{32} << 20);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::MemoryStream stream;
    if (size > 0)
        (void)stream.Write(data, size);
    (void)stream.SetPosition(0);
    const picture::OpenedPicture opened = picture::OpenStream(stream);
    if (!opened.result.Ok())
        return 0;
    for (const int percent : {10, 30, 100})
        (void)picture::Shrink(*opened.image, percent);
    return 0;
}
