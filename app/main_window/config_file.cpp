/*
 * Reads and writes the four-line settings file. Reading runs readSmallFile, capped at
 * kMaxSettingsFileBytes, then configLinesFrom, which parses up to four lines in fixed order into
 * optional numbers with parseNumberLine, then configValuesFrom, which checks ranges and fills
 * defaults. writeConfig prints the values back with the shortest exact decimal text and replaces
 * the whole file.
 */
#include "config_file.h"

#include <QBuffer>
#include <charconv>
#include <cmath>

#include "safe_file.h"

namespace tarvio {

std::optional<double> parseNumberLine(const QString &line) {
    // Non-Latin-1 characters become '?' here and so fail the parse.
    const QByteArray text = line.trimmed().toLatin1();
    if (text.isEmpty()) return std::nullopt;
    double value = 0;
    const char *begin = text.constData();
    const char *end = begin + text.size();
    if (*begin == '+') ++begin;  // from_chars takes no plus sign
    const auto [stop, error] = std::from_chars(begin, end, value, std::chars_format::general);
    // All of the text must be a number: "5x" fails, "1e3" gives 1000, and "nan" parses but is
    // refused as not finite.
    if (error != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

namespace {

template <typename Number>
QString shortestText(Number value) {
    char buffer[64];
    // With no format given, to_chars writes the shortest text that reads back exactly; the float
    // overload keeps 0.1f as "0.1" rather than the widened double's longer digits.
    const auto [stop, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc()) return QStringLiteral("0");
    return QString::fromLatin1(buffer, static_cast<int>(stop - buffer));
}

}  // namespace

QString formatNumber(double value) { return shortestText(value); }
QString formatNumber(float value) { return shortestText(value); }

std::optional<double> withinRange(const std::optional<double> &value, double low, double high) {
    if (!value || *value < low || *value > high) return std::nullopt;
    return value;
}

ConfigLines readConfigLines(const QString &path) {
    const std::optional<QByteArray> content = readSmallFile(path, kMaxSettingsFileBytes);
    return content ? configLinesFrom(*content) : ConfigLines{};
}

ConfigLines configLinesFrom(QByteArray content) {
    ConfigLines lines;
    QBuffer file(&content);
    file.open(QIODevice::ReadOnly);
    // The pointers' order is the file's line order; a file with fewer lines leaves the later
    // values empty.
    std::optional<double> *targets[] = {&lines.spectrumHidden, &lines.volume, &lines.delayOn, &lines.delayMs};
    for (auto *target : targets) {
        if (file.atEnd()) break;
        // At most 4095 bytes are taken per call; the rest of a longer line is read as the next
        // line.
        const QByteArray line = file.readLine(4096);
        *target = parseNumberLine(QString::fromLatin1(line));
    }
    return lines;
}

ConfigValues configValuesFrom(const ConfigLines &lines) {
    ConfigValues values;
    // Any nonzero number hides the spectrum, whereas delay is on only for exactly 1.
    values.spectrumHidden = lines.spectrumHidden.value_or(0) != 0;
    // Values the window cannot show or use count as missing.
    values.volume = static_cast<float>(withinRange(lines.volume, 0, 100).value_or(50));
    values.delayOn = lines.delayOn.value_or(0) == 1;
    values.delayMs = static_cast<float>(withinRange(lines.delayMs, 0, kMaxDelayMs).value_or(5000));
    return values;
}

bool writeConfig(const QString &path, const ConfigValues &values) {
    // Every line, the last one too, ends in CR LF.
    const QString text = QStringLiteral("%1\r\n%2\r\n%3\r\n%4\r\n")
                             .arg(values.spectrumHidden ? 1 : 0)
                             .arg(formatNumber(values.volume))
                             .arg(values.delayOn ? 1 : 0)
                             .arg(formatNumber(values.delayMs));
    return replaceFile(path, text.toLatin1());
}

}  // namespace tarvio

