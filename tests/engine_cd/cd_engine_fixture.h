// An engine with virtual CD drives of generated images, a virtual WAV output and one player:
// the images are written before djInit, which lists their drives after any system drive.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <string>
#include <vector>

#include "cd_image.h"
#include "dj_api.h"
#include "engine_host.h"
#include "signal.h"

namespace velmor::test {

// The discs of the tests' drives, in the order of VELMOR_CD_IMAGES.
struct CdImageSet {
    std::vector<std::string> names;
    std::vector<ImageDisc> discs;
};

class CdEngineTest : public ::testing::Test {
protected:
    // `speed`: the virtual drives' read speed in multiples of real time, 0 for unpaced.
    void startEngine(const CdImageSet &images, double speed = 0.0) {
        std::string list;
        for (std::size_t i = 0; i < images.names.size(); ++i) {
            if (!list.empty()) list += ";";
            list += writeCueImage(host.file(""), images.names[i], images.discs[i]).string();
        }
        setenv("VELMOR_CD_IMAGES", list.c_str(), 1);
        if (speed > 0) setenv("VELMOR_CD_IMAGE_SPEED", std::to_string(speed).c_str(), 1);
        else unsetenv("VELMOR_CD_IMAGE_SPEED");
        ASSERT_EQ(djInit(1), 1);
        djInitOutputs(0, 500);
        player = djAddPlayer(0);
        ASSERT_GE(player, 0);
        for (const std::string &name : images.names) {
            const int16_t drive = driveNamed(name + ".cue");
            ASSERT_GE(drive, 0) << name;
            drives.push_back(drive);
            ASSERT_TRUE(waitForStatus(drive, 2)) << name;
        }
    }

    void TearDown() override {
        djExit();
        unsetenv("VELMOR_CD_IMAGES");
        unsetenv("VELMOR_CD_IMAGE_SPEED");
    }

    static int16_t driveNamed(const std::string &image) {
        for (int16_t drive = 0; drive < djGetCdDrivesCount(); ++drive) {
            if (std::string(djGetCdDriveDesc(drive, nullptr)) == "Virtual CD drive (" + image + ")") return drive;
        }
        return -1;
    }

    // True once the drive's last event 27 reported `status` (and djGetCdStatus agrees).
    bool waitForStatus(int16_t drive, int32_t status, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        return waitUntil([&] { return lastCdStatus(drive) == status && djGetCdStatus(drive) == status; }, timeout);
    }

    int32_t lastCdStatus(int16_t drive) const {
        int32_t status = -1;
        for (const RecordedEvent &e : events.events())
            if (e.event == DJ_EVENT_CD_STATUS && e.number == drive) status = e.data;
        return status;
    }

    int eventsFor(int16_t number, int32_t event) const {
        int n = 0;
        for (const RecordedEvent &e : events.events()) n += e.number == number && e.event == event ? 1 : 0;
        return n;
    }

    bool waitForEvent(int16_t number, int32_t event, int count = 1,
                      std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        return waitUntil([&] { return eventsFor(number, event) >= count; }, timeout);
    }

    // Shuts the engine down and returns what the WAV output played.
    Audio rendered() {
        djExit();
        return readAudio(host.wavOutput());
    }

    EngineHost host;
    EventRecorder events;
    int16_t player = -1;
    std::vector<int16_t> drives;
};

}  // namespace velmor::test
