/*
 * Keeps memory windows in a process-wide registry that maps handles to shared MemoryWindow
 * records, and joins them to the window layer through memoryWindowBackend, whose three functions
 * look a window up, report its size and open a drawing context. A context shares ownership of its
 * window, so a destroyed window stays allocated while a context holds it; destroy removes it from
 * the registry and clears `open`, after which each drawing call does nothing. The engine draws
 * into `live` under the window's mutex, and memoryWindowPixels copies `live` into `shown` under
 * that mutex and hands out `shown`.
 */
#include "memory_windows.h"

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "pixel_color.h"
#include "raster.h"

namespace velmor::engine {

namespace {

// A window's picture. `live` is what the engine draws into; `shown` is the copy handed to the
// host. Both are guarded by `mutex`; `open` turns false when the window is destroyed, while a
// display's context may still hold the window.
struct MemoryWindow {
    std::mutex mutex;
    bool open = true;
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> live;
    std::vector<uint32_t> shown;

    PixelView view() { return PixelView{live.data(), width, height}; }
};

// The open windows by handle. Handles count up from the high bit and are not reused.
struct Registry {
    std::mutex mutex;
    std::map<uint32_t, std::shared_ptr<MemoryWindow>> windows;
    uint32_t next = kMemoryWindowBit | 1u;
};

Registry &registry() {
    static Registry instance;
    return instance;
}

// The registry lock covers only the lookup; the returned shared_ptr keeps the window alive after
// the lock is released.
std::shared_ptr<MemoryWindow> find(uint32_t window) {
    Registry &all = registry();
    std::lock_guard lock(all.mutex);
    const auto found = all.windows.find(window);
    return found == all.windows.end() ? nullptr : found->second;
}

// Pixel counts are kept well inside what an allocation and the drawing arithmetic handle.
bool sizeAllowed(int32_t width, int32_t height) {
    // 2^26 is 67,108,864 pixels, 256 MiB per uint32_t buffer.
    constexpr int64_t kMaxPixels = int64_t{1} << 26;
    // The product is taken in 64 bits, so a size such as 70000 x 70000 is refused instead of
    // overflowing int32_t.
    return width >= 1 && height >= 1 && int64_t{width} * height <= kMaxPixels;
}

class MemoryWindowContext final : public WindowContext {
public:
    MemoryWindowContext(std::shared_ptr<MemoryWindow> window, uint32_t width, uint32_t height)
        : window_(std::move(window)), width_(width), height_(height) {}

    void putCanvas(const uint32_t *pixels) override {
        std::lock_guard lock(window_->mutex);
        // width_ and height_ are the size when the context was opened; rasterCanvas clips to the
        // window's current size, so drawing after a resize stays inside `live`.
        if (window_->open) rasterCanvas(window_->view(), pixels, width_, height_);
    }

    void fillRect(int32_t x, int32_t y, int32_t width, int32_t height, DjColor color) override {
        std::lock_guard lock(window_->mutex);
        if (window_->open) rasterFill(window_->view(), x, y, width, height, pixelColor(color));
    }

    void drawLines(const LinePoint *points, std::size_t count, int32_t penWidth, DjColor color) override {
        std::lock_guard lock(window_->mutex);
        if (window_->open) rasterLines(window_->view(), points, count, penWidth, pixelColor(color));
    }

private:
    std::shared_ptr<MemoryWindow> window_;
    uint32_t width_;
    uint32_t height_;
};

bool isMemoryWindow(uint32_t window) { return find(window) != nullptr; }

bool memoryWindowSize(uint32_t window, uint32_t &width, uint32_t &height) {
    const auto found = find(window);
    if (!found) return false;
    std::lock_guard lock(found->mutex);
    width = found->width;
    height = found->height;
    return true;
}

std::unique_ptr<WindowContext> openMemoryWindowContext(uint32_t window, uint32_t width, uint32_t height) {
    auto found = find(window);
    if (!found) return nullptr;
    return std::make_unique<MemoryWindowContext>(std::move(found), width, height);
}

}  // namespace

uint32_t createMemoryWindow(int32_t width, int32_t height) {
    if (!sizeAllowed(width, height)) return 0;
    auto window = std::make_shared<MemoryWindow>();
    window->width = static_cast<uint32_t>(width);
    window->height = static_cast<uint32_t>(height);
    // Both buffers are filled before the registry lock is taken, so no allocation happens under
    // it; if no handle is left they are dropped.
    window->live.assign(static_cast<std::size_t>(width) * height, 0u);
    // shown has the same size as live from the start, which the copy in memoryWindowPixels relies
    // on.
    window->shown = window->live;
    Registry &all = registry();
    std::lock_guard lock(all.mutex);
    if (all.next == 0) return 0;
    const uint32_t handle = all.next;
    // After handing out UINT32_MAX, next becomes 0 and creation stops, so handles never wrap
    // around to reuse.
    all.next = handle == std::numeric_limits<uint32_t>::max() ? 0 : handle + 1;
    all.windows.emplace(handle, std::move(window));
    return handle;
}

int32_t resizeMemoryWindow(uint32_t window, int32_t width, int32_t height) {
    const auto found = find(window);
    if (!found || !sizeAllowed(width, height)) return DJ_ERR_RANGE;
    // The new buffer is allocated before the window's lock is taken, so drawing is not held up by
    // the allocation.
    std::vector<uint32_t> picture(static_cast<std::size_t>(width) * height, 0u);
    std::lock_guard lock(found->mutex);
    // Copies the overlapping top-left part: resizing 4x3 to 2x5 copies 3 rows of 2 pixels.
    const uint32_t rows = std::min<uint32_t>(found->height, height);
    const uint32_t columns = std::min<uint32_t>(found->width, width);
    for (uint32_t row = 0; row < rows; ++row) {
        const auto source = found->live.begin() + static_cast<std::ptrdiff_t>(row) * found->width;
        std::copy(source, source + columns, picture.begin() + static_cast<std::ptrdiff_t>(row) * width);
    }
    found->live = std::move(picture);
    // shown is rebuilt at the new size to keep it matching live; pointers handed out before now
    // dangle.
    found->shown = found->live;
    found->width = static_cast<uint32_t>(width);
    found->height = static_cast<uint32_t>(height);
    return DJ_OK;
}

const uint32_t *memoryWindowPixels(uint32_t window, int32_t *width, int32_t *height) {
    const auto found = find(window);
    if (!found) return nullptr;
    std::lock_guard lock(found->mutex);
    std::copy(found->live.begin(), found->live.end(), found->shown.begin());
    if (width) *width = static_cast<int32_t>(found->width);
    if (height) *height = static_cast<int32_t>(found->height);
    // The pointer outlives the lock; shown changes again only at the next call of this function, a
    // resize or a destroy.
    return found->shown.data();
}

int32_t destroyMemoryWindow(uint32_t window) {
    std::shared_ptr<MemoryWindow> removed;
    {
        Registry &all = registry();
        std::lock_guard lock(all.mutex);
        const auto found = all.windows.find(window);
        if (found == all.windows.end()) return DJ_ERR_RANGE;
        // The registry lock is released before the window's lock is taken, so the two locks are
        // never held together here.
        removed = std::move(found->second);
        all.windows.erase(found);
    }
    std::lock_guard lock(removed->mutex);
    // Cleared under the window's lock, so a drawing call already inside finishes first and every
    // later one finds the window closed.
    removed->open = false;
    return DJ_OK;
}

const WindowBackend &memoryWindowBackend() {
    static const WindowBackend backend{isMemoryWindow, memoryWindowSize, openMemoryWindowContext};
    return backend;
}

}  // namespace velmor::engine
