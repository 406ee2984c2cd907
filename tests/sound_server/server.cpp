/*
 * Drives the test run's private sound server from the test process. It points this process's
 * environment at the server's socket, stops and restarts the server through its script, and
 * redirects stderr into a file. It also records the null sink's monitor with parec, either into a
 * WAV file or through a pipe whose read times tie moments of the steady clock to recorded frames.
 * connectToTestServer has to run first, because pactl and the parec children find the server only
 * through the variables it sets. The remaining helpers measure results: they parse pactl output
 * and analyse a recorded tone over its steady windows only.
 */
#include "server.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cmath>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "signal.h"

extern char **environ;

namespace velmor::test {

namespace {
const std::filesystem::path kServerDir = SOUND_SERVER_DIR;

// The script path and the directory are single-quoted so that spaces survive the shell. The output
// is discarded, and only the exit status counts.
bool runServerScript(const char *command) {
    const std::string line = std::string("'") + SOUND_SERVER_SCRIPT + "' " + command + " '" + kServerDir.string() +
                             "' >/dev/null 2>&1";
    return std::system(line.c_str()) == 0;
}

// pactl's error text also reaches the output through 2>&1, so only a reply that names the server
// counts as an answer.
bool serverAnswers() { return pactl("info").find("Server Name") != std::string::npos; }

// Starts parec with `args` (its standard streams set by `actions`, if given) at a real-time
// priority where the system allows it, so that a busy machine does not make the recording lose
// what the sink played. Its process id, or -1.
pid_t spawnRecorder(std::vector<std::string> args, const posix_spawn_file_actions_t *actions) {
    // `args` is taken by value, so its strings stay alive and writable for argv's pointers until
    // posix_spawnp has run.
    std::vector<char *> argv;
    for (auto &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawnattr_t raised;
    posix_spawnattr_init(&raised);
    sched_param priority{};
    priority.sched_priority = 5;
    posix_spawnattr_setschedpolicy(&raised, SCHED_FIFO);
    posix_spawnattr_setschedparam(&raised, &priority);
    posix_spawnattr_setflags(&raised, POSIX_SPAWN_SETSCHEDULER);
    pid_t pid = -1;
    // Without privilege the real-time policy is usually refused. The second attempt, without
    // attributes, then starts parec at normal priority, and pid is -1 only when both attempts
    // fail.
    if (posix_spawnp(&pid, "parec", actions, &raised, argv.data(), environ) != 0 &&
        posix_spawnp(&pid, "parec", actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawnattr_destroy(&raised);
    return pid;
}
}  // namespace

std::string connectToTestServer() {
    const auto unavailable = kServerDir / "unavailable";
    // When the file exists, it holds the reason the server could not be set up, and that text
    // becomes the reason RealServer skips with.
    if (std::filesystem::exists(unavailable)) {
        std::ifstream in(unavailable);
        std::stringstream reason;
        reason << in.rdbuf();
        return "no sound server: " + reason.str();
    }
    const auto socket = kServerDir / "pulse" / "native";
    if (!std::filesystem::exists(socket)) return "no sound server socket at " + socket.string();
    // Each variable is overwritten (third argument 1), so the audio libraries and every pactl or
    // parec child reach the test socket and cookie instead of an inherited session.
    setenv("XDG_RUNTIME_DIR", kServerDir.c_str(), 1);
    setenv("PULSE_RUNTIME_PATH", (kServerDir / "pulse").c_str(), 1);
    setenv("PULSE_SERVER", ("unix:" + socket.string()).c_str(), 1);
    setenv("HOME", (kServerDir / "home").c_str(), 1);
    setenv("PULSE_COOKIE", (kServerDir / "home" / ".config" / "pulse" / "cookie").c_str(), 1);
    unsetenv("VELMOR_VIRTUAL_OUTPUTS");
    return {};
}

ServerOutage::ServerOutage() {
    runServerScript("stop");
    // gone_ follows whether the server still answers, not the script's status, so the destructor
    // restarts the server only if it really went away.
    gone_ = !serverAnswers();
}

ServerOutage::~ServerOutage() {
    if (gone_) bringBack();
}

bool ServerOutage::bringBack() {
    runServerScript("start");
    gone_ = !serverAnswers();
    return !gone_;
}

StderrCapture::StderrCapture(const std::filesystem::path &file) : file_(file) {
    // Flushing first keeps text buffered before the capture out of the file. If open fails, saved_
    // stays -1, nothing is redirected, and finish returns empty text.
    std::fflush(stderr);
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    saved_ = dup(STDERR_FILENO);
    dup2(fd, STDERR_FILENO);
    close(fd);
}

StderrCapture::~StderrCapture() { finish(); }

std::string StderrCapture::finish() {
    // A second call, such as the destructor's after an explicit finish, returns empty text because
    // saved_ was reset.
    if (saved_ < 0) return {};
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    saved_ = -1;
    std::ifstream in(file_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

MonitorRecorder::MonitorRecorder(std::filesystem::path wav) : wav_(std::move(wav)) {
    const std::string file = wav_.string();
    std::vector<std::string> args = {"parec",          "--device=velmor_null.monitor", "--rate=44100",
                                     "--channels=2",   "--format=s16le",               "--file-format=wav",
                                     "--latency-msec=200", file};
    // A WAV header takes 44 bytes, so a larger file means sample data has arrived. If parec never
    // starts, the wait gives up after 10 s.
    pid_ = spawnRecorder(args, nullptr);
    // The recording has begun once parec has written its WAV header.
    waitUntil([&] { return std::filesystem::exists(wav_) && std::filesystem::file_size(wav_) > 44; },
              std::chrono::seconds(10));
}

MonitorRecorder::~MonitorRecorder() {
    if (pid_ > 0) {
        // parec is interrupted and reaped so that no child outlives the recorder. finish sets pid_
        // to -1 so that this second signal is not sent.
        kill(pid_, SIGINT);
        waitpid(pid_, nullptr, 0);
    }
}

Audio MonitorRecorder::finish() {
    if (pid_ > 0) {
        kill(pid_, SIGINT);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    return readAudio(wav_);
}

namespace {
constexpr int kRecordRate = 44100;
}  // namespace

TimedMonitorRecorder::TimedMonitorRecorder() {
    int ends[2];
    // O_CLOEXEC keeps both ends out of other children. The dup2 action gives parec the write end
    // as its stdout, and the parent closes its own copy so that read sees end-of-file once parec
    // exits.
    if (pipe2(ends, O_CLOEXEC) != 0) return;
    std::vector<std::string> args = {"parec",         "--device=velmor_null.monitor", "--rate=44100",
                                     "--channels=2",  "--format=s16le",               "--raw",
                                     "--latency-msec=5"};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    pid_ = spawnRecorder(args, &actions);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    if (pid_ <= 0) {
        close(ends[0]);
        return;
    }
    pipe_ = ends[0];
    // The reader fills arrivals_ and samples_ without a lock, and only samplesSeen_ is atomic.
    // Those vectors may therefore be read only after stop has joined the thread.
    reader_ = std::thread([this] { readPipe(); });
    // The recording has begun once the first frames came.
    waitUntil([&] { return samplesSeen_.load() > 0; }, std::chrono::seconds(10));
}

void TimedMonitorRecorder::readPipe() {
    std::vector<char> buffer(4096);
    std::vector<char> bytes;
    for (;;) {
        const ssize_t got = read(pipe_, buffer.data(), buffer.size());
        // The time is taken right after read returns, so it stands for when the bytes arrived. A
        // stereo s16le frame is 4 bytes: after two full reads, 8192 bytes give an arrival at frame
        // count 2048.
        const Clock::time_point now = Clock::now();
        if (got <= 0) break;
        bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + got);
        arrivals_.push_back({now, static_cast<int64_t>(bytes.size() / 4)});
        samplesSeen_.store(bytes.size());
    }
    // The bytes are copied as host int16 values at two bytes per sample, which matches s16le on a
    // little-endian host.
    samples_.resize(bytes.size() / 2);
    std::memcpy(samples_.data(), bytes.data(), samples_.size() * 2);
}

void TimedMonitorRecorder::stop() {
    if (pid_ <= 0) return;
    // The order matters. Stopping parec closes its stdout so that read returns 0 and the reader
    // ends, and only then is the read end closed after the join.
    kill(pid_, SIGINT);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    if (reader_.joinable()) reader_.join();
    close(pipe_);
    pipe_ = -1;
}

TimedMonitorRecorder::~TimedMonitorRecorder() { stop(); }

Audio TimedMonitorRecorder::finish() {
    stop();
    Audio audio;
    audio.rate = kRecordRate;
    audio.channels = 2;
    audio.samples.reserve(samples_.size());
    // Dividing by 32768 maps -32768 to -1.0 and 32767 to just below 1.0.
    for (const int16_t v : samples_) audio.samples.push_back(static_cast<float>(v) / 32768.0f);
    return audio;
}

int64_t TimedMonitorRecorder::frameAt(Clock::time_point when) const {
    // The first piece that came after `when` ends with the frame played latest; the sink went
    // on playing in between.
    const auto after = std::find_if(arrivals_.begin(), arrivals_.end(), [&](const Arrival &a) { return a.when >= when; });
    if (after == arrivals_.end()) return -1;
    const double late = std::chrono::duration<double>(after->when - when).count();
    // Worked example: an arrival with 4410 frames, 10 ms after `when`, gives late = 0.01 s, or 441
    // frames, so the frame is 4410 - 1 - 441 = 3968. A moment before the recording began gives -1.
    const auto frame = after->frames - 1 - static_cast<int64_t>(std::llround(late * kRecordRate));
    return frame >= 0 ? frame : -1;
}

std::string pactl(const std::string &arguments) {
    std::string output;
    // Errors come back as output too, and a failed popen gives empty text.
    if (FILE *pipe = popen(("pactl " + arguments + " 2>&1").c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
        pclose(pipe);
    }
    return output;
}

int firstPercent(const std::string &volumeText) {
    const size_t percent = volumeText.find('%');
    if (percent == std::string::npos) return -1;
    size_t begin = percent;
    while (begin > 0 && std::isdigit(static_cast<unsigned char>(volumeText[begin - 1]))) --begin;
    return begin == percent ? -1 : std::stoi(volumeText.substr(begin, percent - begin));
}

int64_t firstSound(const Audio &audio, float threshold) {
    return firstAbove(channel(audio, 0), threshold);
}

namespace {
double median(std::vector<double> values) {
    if (values.empty()) return 0;
    // For an even count this is the upper of the two middle values, not their mean. Empty input
    // gives 0.
    std::nth_element(values.begin(), values.begin() + static_cast<long>(values.size() / 2), values.end());
    return values[values.size() / 2];
}
}  // namespace

ToneStats analyseTone(const Audio &audio) {
    // 10 ms windows count the sounding time; 50 ms windows without a silent stretch give the
    // steady frequency and level.
    const int64_t small = audio.rate / 100, large = audio.rate / 20;
    int64_t soundingFrames = 0;
    for (int64_t begin = 0; begin + small <= audio.frames(); begin += small)
        if (rms(channel(audio, 0, begin, begin + small)) >= 0.02) soundingFrames += small;
    std::vector<double> frequencies, left, right;
    for (int64_t begin = 0; begin + large <= audio.frames(); begin += large) {
        const auto l = channel(audio, 0, begin, begin + large);
        bool steady = true;
        for (int64_t i = 0, quiet = 0; i < large && steady; ++i) {
            quiet = std::fabs(l[static_cast<size_t>(i)]) < 0.01f ? quiet + 1 : 0;
            steady = quiet < audio.rate / 1000;
        }
        if (!steady || rms(l) < 0.02) continue;
        frequencies.push_back(frequency(l, audio.rate));
        left.push_back(rms(l));
        right.push_back(rms(channel(audio, 1, begin, begin + large)));
    }
    // All three medians are 0 when no large window was steady, even if soundingSeconds is not.
    return {static_cast<double>(soundingFrames) / audio.rate, median(frequencies), median(left), median(right)};
}

}  // namespace velmor::test
