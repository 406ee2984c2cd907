// The platform libraries carried inside the engine library (embedded at build time).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace velmor::engine {

enum class PlatformResource { Core, Fx, Cd, Ext };

// The bytes of one embedded platform library; empty when the build had none to embed.
std::span<const std::byte> embeddedPlatformLibrary(PlatformResource resource);

}  // namespace velmor::engine
