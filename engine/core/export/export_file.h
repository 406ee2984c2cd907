// The file an export writes: libsndfile encoding 2-channel float frames in one of the export
// formats, into a file beside the target that takes the target's name only when finished.
//
// Thread contract: one thread at a time; no engine lock.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "pending_file.h"

struct sf_private_tag;

namespace velmor::engine {

class ExportFile {
public:
    ExportFile();
    ~ExportFile();  // an unfinished file is removed
    ExportFile(const ExportFile &) = delete;
    ExportFile &operator=(const ExportFile &) = delete;

    // True for a DjExportFormat value.
    static bool knownFormat(int32_t format);

    // Creates the file for `path`: 0, DJ_ERR_WRITE (the folder takes no new file there, or a
    // folder or device is in the target's place) or DJ_ERR_FORMAT (the format cannot hold
    // audio at that rate).
    int32_t create(const std::string &path, int32_t format, uint32_t sampleRate);
    // Writes `frames` stereo frames; false when they could not all be written.
    bool write(const float *frames, uint32_t count);
    // Completes the encoding and puts the file under its target name: 0 or DJ_ERR_WRITE.
    int32_t finish();
    // Drops the file.
    void abandon();

private:
    host::PendingFile file_;
    sf_private_tag *sound_ = nullptr;
};

}  // namespace velmor::engine
