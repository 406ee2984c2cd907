// Config.dat: four lines of one decimal number each (spectrum hidden, volume, delay on, delay ms).
#pragma once

#include <QString>
#include <optional>

namespace tarvio {

// What the file held; a value is empty when its line was missing or not a number.
struct ConfigLines {
    std::optional<double> spectrumHidden;
    std::optional<double> volume;
    std::optional<double> delayOn;
    std::optional<double> delayMs;
};

// The values the window takes from the file, with the defaults filled in.
struct ConfigValues {
    bool spectrumHidden = false;
    float volume = 50;
    bool delayOn = false;
    float delayMs = 5000;
};

inline constexpr const char *kConfigFileName = "Config.dat";
// More than any settings file of ours holds; a bigger one is read only this far.
inline constexpr qint64 kMaxSettingsFileBytes = 64 * 1024;
// The longest delay the delay list offers.
inline constexpr double kMaxDelayMs = 10000;

// Reads the file; a missing or unreadable file, or one that is no regular file, gives no lines.
ConfigLines readConfigLines(const QString &path);
// The lines of a file's content.
ConfigLines configLinesFrom(QByteArray content);
// Lines missing or out of their range (volume 0 to 100, delay 0 to 10 s) give the defaults.
ConfigValues configValuesFrom(const ConfigLines &lines);
// Writes the four lines, CR LF each, by replacing the file (see replaceFile). Returns false when
// the file could not be written.
bool writeConfig(const QString &path, const ConfigValues &values);

// One decimal number with blanks around it, or empty for anything else (also "nan", "inf").
std::optional<double> parseNumberLine(const QString &line);
// The value when it lies within [low, high], else empty.
std::optional<double> withinRange(const std::optional<double> &value, double low, double high);
// Shortest decimal text of a value ("50", "37.5").
QString formatNumber(double value);
QString formatNumber(float value);

}  // namespace tarvio
