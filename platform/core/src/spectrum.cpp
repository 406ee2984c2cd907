#include "spectrum.h"

#include <fftw3.h>

#include <array>
#include <cmath>
#include <memory>
#include <mutex>

namespace velmor::platform {

namespace {

constexpr uint32_t kMaxSize = 2048;

struct FftwFree {
    void operator()(void *p) const { fftwf_free(p); }
};

// One plan per size, made once; executing a plan is thread-safe.
struct Plans {
    std::mutex mutex;
    std::array<fftwf_plan, 3> plans{};
    ~Plans() {
        for (auto plan : plans)
            if (plan) fftwf_destroy_plan(plan);
    }
};

Plans &plans() {
    static Plans instance;
    return instance;
}

int slotOf(uint32_t size) {
    switch (size) {
    case 512: return 0;
    case 1024: return 1;
    case 2048: return 2;
    default: return -1;
    }
}

// Work buffers, aligned as FFTW wants for plans made on fftwf_malloc memory. Made per call: a
// thread_local with a destructor would pin the library in memory past dlclose.
struct Buffers {
    std::unique_ptr<float, FftwFree> in{static_cast<float *>(fftwf_malloc(sizeof(float) * kMaxSize))};
    std::unique_ptr<fftwf_complex, FftwFree> out{
        static_cast<fftwf_complex *>(fftwf_malloc(sizeof(fftwf_complex) * (kMaxSize / 2 + 1)))};
};

// FFTW has one planner for the whole process, and the tempo detector plans on threads of its own:
// its planner lock is installed before the first plan here, not only when a detector is made.
void makePlannerThreadSafe() {
    static std::once_flag once;
    std::call_once(once, [] { fftwf_make_planner_thread_safe(); });
}

fftwf_plan planFor(uint32_t size, Buffers &buffers) {
    makePlannerThreadSafe();
    Plans &p = plans();
    std::lock_guard lock(p.mutex);
    fftwf_plan &plan = p.plans[static_cast<size_t>(slotOf(size))];
    if (!plan)
        plan = fftwf_plan_dft_r2c_1d(static_cast<int>(size), buffers.in.get(), buffers.out.get(),
                                     FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
    return plan;
}

}  // namespace

bool fftMagnitudes(const float *mono, uint32_t size, float *out) {
    if (slotOf(size) < 0) return false;
    Buffers buffers;
    if (!buffers.in || !buffers.out) return false;
    const fftwf_plan plan = planFor(size, buffers);
    if (!plan) return false;
    float *in = buffers.in.get();
    const double step = 2.0 * M_PI / size;
    for (uint32_t i = 0; i < size; ++i)
        in[i] = mono[i] * static_cast<float>(0.5 - 0.5 * std::cos(step * i));
    fftwf_execute_dft_r2c(plan, in, buffers.out.get());
    const float scale = 4.0f / static_cast<float>(size);
    const fftwf_complex *bins = buffers.out.get();
    for (uint32_t k = 0; k < size / 2; ++k) out[k] = std::hypot(bins[k][0], bins[k][1]) * scale;
    return true;
}

}  // namespace velmor::platform
