/*
 * Routes a question to the host's prompt callback, or, without one, to stderr with a fixed answer.
 */
#include "user_prompt.h"

#include <cstdio>

namespace velmor::media {

int32_t ask(const UserPrompt &prompt, const std::string &caption, const std::string &text, int32_t buttons) {
    if (prompt) return prompt(caption, text, buttons) ? 1 : 0;
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    // Without a callback, only a plain OK message answers 1; a Yes/No question answers No.
    return buttons == kPromptOk ? 1 : 0;
}

}  // namespace velmor::media
