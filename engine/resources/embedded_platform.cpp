/*
 * Returns the bytes of the four embedded platform libraries. Each is bounded by a begin and an end
 * symbol provided at link time.
 */
#include "embedded_platform.h"

// Defined by the generated assembler block of the build (see engine/CMakeLists.txt).
extern "C" {
// Each pair brackets one resource; equal addresses give an empty span.
extern const std::byte velmor_resource_core_begin[], velmor_resource_core_end[];
extern const std::byte velmor_resource_fx_begin[], velmor_resource_fx_end[];
extern const std::byte velmor_resource_cd_begin[], velmor_resource_cd_end[];
extern const std::byte velmor_resource_ext_begin[], velmor_resource_ext_end[];
}

namespace velmor::engine {

namespace {
// The span's length is end minus begin, so end must not precede begin.
std::span<const std::byte> between(const std::byte *begin, const std::byte *end) {
    return {begin, static_cast<std::size_t>(end - begin)};
}
}  // namespace

std::span<const std::byte> embeddedPlatformLibrary(PlatformResource resource) {
    switch (resource) {
    case PlatformResource::Core: return between(velmor_resource_core_begin, velmor_resource_core_end);
    case PlatformResource::Fx: return between(velmor_resource_fx_begin, velmor_resource_fx_end);
    case PlatformResource::Cd: return between(velmor_resource_cd_begin, velmor_resource_cd_end);
    case PlatformResource::Ext: return between(velmor_resource_ext_begin, velmor_resource_ext_end);
    }
    // Reached only for a value outside the four enumerators, and yields an empty span.
    return {};
}

}  // namespace velmor::engine
