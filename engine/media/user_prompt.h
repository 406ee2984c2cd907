// Questions and warnings the media layer puts to the user. The engine routes them to the host's
// message handler; without one the text goes to stderr and the safe answer (No) is taken.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace velmor::media {

enum PromptButtons : int32_t { kPromptOk = 0, kPromptYesNo = 1 };

// Returns 1 for OK/Yes, 0 for No.
using UserPrompt = std::function<int32_t(const std::string &caption, const std::string &text, int32_t buttons)>;

// Asks through `prompt`, or, when it is empty, writes the text to stderr and answers No
// (OK for a plain message).
int32_t ask(const UserPrompt &prompt, const std::string &caption, const std::string &text, int32_t buttons);

}  // namespace velmor::media
