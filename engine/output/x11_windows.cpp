#include "x11_windows.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "pixel_color.h"
#include "xlib_functions.h"

namespace velmor::engine {

namespace {

// The engine's own connection. `mutex` guards every use of the display and `lastError`.
struct Connection {
    std::mutex mutex;
    bool tried = false;
    std::atomic<Display *> display{nullptr};
    int lastError = 0;
    XErrorHandler previousHandler = nullptr;
};

Connection &connection() {
    static Connection instance;
    return instance;
}

// Errors on our connection are expected (windows close while we draw) and only noted; any other
// connection's errors go on to the handler that was there before.
int onXError(Display *display, XErrorEvent *error) {
    Connection &x = connection();
    if (display == x.display.load()) {
        x.lastError = error->error_code;
        return 0;
    }
    return x.previousHandler ? x.previousHandler(display, error) : 0;
}

// The display, opened on the first call; null without libX11 or a display. Caller holds the lock.
Display *openDisplay(Connection &x) {
    if (!x.tried) {
        x.tried = true;
        const XlibFunctions *functions = xlib();
        const char *name = std::getenv("DISPLAY");
        if (functions != nullptr && name != nullptr && *name != '\0') {
            Display *display = functions->XOpenDisplay(name);
            if (display != nullptr) {
                x.display = display;
                x.previousHandler = functions->XSetErrorHandler(onXError);
            }
        }
    }
    return x.display.load();
}

// The window's attributes, asked of the server; false when it is not a window (or no display).
// Caller holds the lock.
bool attributes(Connection &x, Window window, XWindowAttributes &result) {
    Display *display = openDisplay(x);
    if (display == nullptr) return false;
    x.lastError = 0;
    return xlib()->XGetWindowAttributes(display, window, &result) != 0 && x.lastError == 0;
}

bool isX11Window(uint32_t window) {
    Connection &x = connection();
    std::lock_guard lock(x.mutex);
    XWindowAttributes ignored{};
    return attributes(x, window, ignored);
}

bool x11WindowSize(uint32_t window, uint32_t &width, uint32_t &height) {
    Connection &x = connection();
    std::lock_guard lock(x.mutex);
    XWindowAttributes found{};
    if (!attributes(x, window, found)) return false;
    width = static_cast<uint32_t>(found.width + 2 * found.border_width);
    height = static_cast<uint32_t>(found.height + 2 * found.border_width);
    return true;
}

short toShort(int32_t value) { return static_cast<short>(std::clamp<int32_t>(value, -32768, 32767)); }

// A graphics context on the window and an image of the canvas's size in the window's visual,
// both made here so that drawing allocates nothing. Pixels are sent as 32-bit 0x00RRGGBB,
// which a true-colour visual of depth 24 or 32 shows as they are.
class X11WindowContext final : public WindowContext {
public:
    X11WindowContext(Display *display, Window window, const XWindowAttributes &found, uint32_t width,
                     uint32_t height)
        : display_(display), window_(window), width_(width), height_(height),
          rows_(static_cast<std::size_t>(width) * height) {
        const XlibFunctions &f = *xlib();
        gc_ = f.XCreateGC(display, window, 0, nullptr);
        image_.width = static_cast<int>(width);
        image_.height = static_cast<int>(height);
        image_.format = ZPixmap;
        image_.data = reinterpret_cast<char *>(rows_.data());
        image_.byte_order = LSBFirst;
        image_.bitmap_unit = 32;
        image_.bitmap_bit_order = LSBFirst;
        image_.bitmap_pad = 32;
        image_.depth = found.depth;
        image_.bytes_per_line = static_cast<int>(width * 4);
        image_.bits_per_pixel = 32;
        image_.red_mask = found.visual ? found.visual->red_mask : 0xFF0000;
        image_.green_mask = found.visual ? found.visual->green_mask : 0x00FF00;
        image_.blue_mask = found.visual ? found.visual->blue_mask : 0x0000FF;
        imageReady_ = width > 0 && height > 0 && f.XInitImage(&image_) != 0;
    }

    ~X11WindowContext() override {
        std::lock_guard lock(connection().mutex);
        xlib()->XFreeGC(display_, gc_);
        xlib()->XFlush(display_);
    }

    void putCanvas(const uint32_t *pixels) override {
        if (!imageReady_) return;
        for (uint32_t row = 0; row < height_; ++row) {
            const uint32_t *source = pixels + static_cast<std::size_t>(height_ - 1 - row) * width_;
            std::copy(source, source + width_, rows_.begin() + static_cast<std::ptrdiff_t>(row) * width_);
        }
        std::lock_guard lock(connection().mutex);
        xlib()->XPutImage(display_, window_, gc_, &image_, 0, 0, 0, 0, width_, height_);
        xlib()->XFlush(display_);
    }

    void fillRect(int32_t x, int32_t y, int32_t width, int32_t height, DjColor color) override {
        if (width <= 0 || height <= 0) return;
        std::lock_guard lock(connection().mutex);
        const XlibFunctions &f = *xlib();
        f.XSetForeground(display_, gc_, pixelColor(color));
        f.XFillRectangle(display_, window_, gc_, toShort(x), toShort(y), static_cast<unsigned>(width),
                         static_cast<unsigned>(height));
        f.XFlush(display_);
    }

    void drawLines(const LinePoint *points, std::size_t count, int32_t penWidth, DjColor color) override {
        std::lock_guard lock(connection().mutex);
        const XlibFunctions &f = *xlib();
        f.XSetForeground(display_, gc_, pixelColor(color));
        // Width 0 is X's one-pixel line; CapNotLast leaves each line's end out.
        f.XSetLineAttributes(display_, gc_, penWidth <= 1 ? 0 : static_cast<unsigned>(penWidth), LineSolid,
                             CapNotLast, JoinMiter);
        // In batches of the fixed point buffer; each batch starts at the previous one's last point.
        std::size_t first = 0;
        while (first + 1 < count) {
            const std::size_t batch = std::min(count - first, points_.size());
            for (std::size_t i = 0; i < batch; ++i) {
                points_[i].x = toShort(points[first + i].x);
                points_[i].y = toShort(points[first + i].y);
            }
            f.XDrawLines(display_, window_, gc_, points_.data(), static_cast<int>(batch), CoordModeOrigin);
            first += batch - 1;
        }
        f.XFlush(display_);
    }

private:
    Display *display_;
    Window window_;
    GC gc_ = nullptr;
    uint32_t width_;
    uint32_t height_;
    std::vector<uint32_t> rows_;  // the canvas top row first, as the image sends it
    XImage image_{};
    bool imageReady_ = false;
    std::array<XPoint, 513> points_{};
};

std::unique_ptr<WindowContext> openX11WindowContext(uint32_t window, uint32_t width, uint32_t height) {
    Connection &x = connection();
    std::lock_guard lock(x.mutex);
    XWindowAttributes found{};
    if (!attributes(x, window, found)) return nullptr;
    return std::make_unique<X11WindowContext>(x.display.load(), window, found, width, height);
}

}  // namespace

const WindowBackend &x11WindowBackend() {
    static const WindowBackend backend{isX11Window, x11WindowSize, openX11WindowContext};
    return backend;
}

}  // namespace velmor::engine
