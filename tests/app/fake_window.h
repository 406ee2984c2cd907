// A window over a fake control, in a fresh program folder, with its message boxes answered.
#pragma once

#include <memory>

#include "fake_player_control.h"
#include "main_window/form1.h"
#include "window_driver.h"

namespace tarvio::test {

struct FakeWindow {
    // Destroyed in reverse: the window first, the folder last.
    std::unique_ptr<ProgramFolder> home = std::make_unique<ProgramFolder>();
    std::unique_ptr<FakePlayerControl> control = std::make_unique<FakePlayerControl>();
    std::unique_ptr<MessageRecorder> messages = std::make_unique<MessageRecorder>();
    std::unique_ptr<Form1> form;
};

}  // namespace tarvio::test
