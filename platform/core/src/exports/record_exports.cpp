// Recording devices, their input lines and recordings.
#include "exports/lookup.h"
#include "exports/record_calls.h"
#include "recording/capture_catalog.h"

using namespace velmor::platform;

namespace {

// Every recording call below reaches the runtime's recording devices through this accessor.
RecordingDevices &recordings() { return runtime().recordings; }

// Maps an error code to the exported boolean: VP_OK gives 1 with success recorded, and any other
// code fails with that code and gives 0.
VpBool result(int32_t error) { return error == VP_OK ? succeed<VpBool>(1) : fail<VpBool>(error, 0); }

}  // namespace

namespace velmor::platform {

// nullopt means the handle is not a recording, so the caller goes on to treat it as an ordinary
// channel.
std::optional<VpBool> recordingStop(VpHandle handle) {
    if (!recordings().stop(handle)) return std::nullopt;
    return succeed<VpBool>(1);
}

std::optional<uint32_t> recordingLevel(VpHandle handle) {
    auto recording = recordings().find(handle);
    if (!recording) return std::nullopt;
    return succeed(recording->level());
}

// Every live recording reports VP_ACTIVE_PLAYING. Nothing here checks whether it is paused.
std::optional<uint32_t> recordingActivity(VpHandle handle) {
    if (!recordings().find(handle)) return std::nullopt;
    return succeed<uint32_t>(VP_ACTIVE_PLAYING);
}

// Rate, channel count and flags come from the recording's format, tagged VP_CTYPE_RECORD so
// callers can tell it from a playback channel.
std::optional<VpChannelInfo> recordingInfo(VpHandle handle) {
    auto recording = recordings().find(handle);
    if (!recording) return std::nullopt;
    const RecordingFormat &format = recording->format();
    return VpChannelInfo{format.rate, format.channels, format.flags, VP_CTYPE_RECORD};
}

}  // namespace velmor::platform

extern "C" {

VP_EXPORT const char *BASS_RecordGetDeviceDescription(uint32_t device) {
    return guarded<const char *>(nullptr, [&]() -> const char * {
        const auto &catalog = captureCatalog();
        // Devices are numbered from 0 within the capture catalog, so any index at or past its size
        // fails with VP_ERROR_DEVICE.
        if (device >= catalog.size()) return fail<const char *>(VP_ERROR_DEVICE, nullptr);
        // The pointer refers to the catalog entry's own string, not a copy.
        return succeed(catalog[device].description.c_str());
    });
}

VP_EXPORT VpBool BASS_RecordInit(int32_t device) {
    return guarded<VpBool>(0, [&] { return result(recordings().init(device)); });
}

VP_EXPORT VpBool BASS_RecordSetDevice(uint32_t device) {
    return guarded<VpBool>(0, [&] {
        // Values above 0x7FFFFFFF would turn negative when cast to int (0x80000000 becomes
        // -2147483648), so they are rejected before the cast.
        return result(device > 0x7FFFFFFFu ? VP_ERROR_DEVICE : recordings().select(static_cast<int>(device)));
    });
}

VP_EXPORT VpBool BASS_RecordFree(void) {
    return guarded<VpBool>(0, [] { return result(recordings().freeCurrent()); });
}

VP_EXPORT const char *BASS_RecordGetInputName(int32_t input) {
    return guarded<const char *>(nullptr, [&]() -> const char * {
        int32_t error = VP_OK;
        // lineNames reports failure both as null and through `error`, which the failure path
        // passes on.
        const auto *names = recordings().lineNames(&error);
        if (!names) return fail<const char *>(error, nullptr);
        // A negative input or one at or past the number of line names fails with
        // VP_ERROR_ILLPARAM.
        if (input < 0 || static_cast<size_t>(input) >= names->size()) return fail<const char *>(VP_ERROR_ILLPARAM, nullptr);
        return succeed((*names)[static_cast<size_t>(input)].c_str());
    });
}

VP_EXPORT uint32_t BASS_RecordGetInput(int32_t input) {
    return guarded<uint32_t>(kAllOnes32, [&] {
        uint32_t setting = 0;
        const int32_t error = recordings().getLine(input, &setting);
        // Failure returns all ones rather than 0, since 0 can be a real setting.
        return error == VP_OK ? succeed(setting) : fail(error, kAllOnes32);
    });
}

VP_EXPORT VpBool BASS_RecordSetInput(int32_t input, uint32_t setting) {
    return guarded<VpBool>(0, [&] { return result(recordings().setLine(input, setting)); });
}

VP_EXPORT VpHandle BASS_RecordStart(uint32_t freq, uint32_t chans, uint32_t flags, VpRecordProc *proc, void *user) {
    return guarded<VpHandle>(0, [&]() -> VpHandle {
        // 0 asks for the default of 44100. The default is applied before the range check, so a 0
        // never fails.
        if (freq == 0) freq = 44100;
        // Only 8000 to 192000 Hz and mono or stereo are accepted. For example, freq 4000 or chans
        // 6 fails with VP_ERROR_FORMAT.
        if (freq < 8000 || freq > 192000 || chans < 1 || chans > 2) return fail<VpHandle>(VP_ERROR_FORMAT, 0);
        int32_t error = VP_OK;
        const VpHandle handle = recordings().start({freq, chans, flags, proc, user}, &error);
        // A handle of 0 means start failed, and the code it wrote into `error` becomes the call's
        // error.
        return handle ? succeed(handle) : fail<VpHandle>(error, 0);
    });
}

}  // extern "C"
