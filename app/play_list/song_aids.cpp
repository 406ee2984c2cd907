/*
 * Reads and writes a song's practice settings in a small key=value text file stored beside the
 * song: repeat limit, tempo trainer, count-in and named sections. Reading goes through
 * readSmallFile, which caps the size, and then through line parsers that keep only known keys
 * whose values pass their checks. An unreadable file therefore gives default aids and no sections.
 * Writing builds the whole text with CRLF line ends and hands it to replaceFile in one piece.
 */
#include "song_aids.h"

#include <QList>

#include "../main_window/config_file.h"
#include "../main_window/safe_file.h"

namespace tarvio {
namespace {

// These are the limits used by the range checks in songAidsFrom; a field is assigned only when its
// value passes its check.
constexpr double kMaxTempo = 40, kMostPasses = 9999, kMostClicks = 16, kMostBpm = 400;

}  // namespace

QString songAidsPath(const QString &songPath) { return songPath + QStringLiteral(".tarvio"); }

PracticeAids readSongAids(const QString &path) {
    const std::optional<QByteArray> content = readSmallFile(path, kMaxSettingsFileBytes);
    return content ? songAidsFrom(*content) : PracticeAids{};
}

PracticeAids songAidsFrom(const QByteArray &content) {
    PracticeAids aids;
    for (const QByteArray &line : content.split('\n')) {
        const qsizetype equals = line.indexOf('=');
        // A line with no '=', or with '=' as its first character, has no key and is skipped.
        if (equals <= 0) continue;
        const QByteArray key = line.left(equals).trimmed();
        const std::optional<double> value = parseNumberLine(QString::fromLatin1(line.mid(equals + 1)));
        const auto in = [&value](double low, double high) { return withinRange(value, low, high); };
        // Each known key has its own range. An unknown key, or a value that fails withinRange,
        // leaves that field unchanged; a later line with the same key overrides an earlier one.
        if (key == "RepeatLimit" && in(0, kMostPasses)) aids.repeatLimit = static_cast<int>(*value);
        else if (key == "Trainer" && in(0, 1)) aids.trainerOn = *value != 0;
        else if (key == "TrainerStart" && in(-kMaxTempo, kMaxTempo)) aids.trainerStart = static_cast<float>(*value);
        else if (key == "TrainerStep" && in(0, 2 * kMaxTempo)) aids.trainerStep = static_cast<float>(*value);
        else if (key == "TrainerEvery" && in(1, kMostPasses)) aids.trainerEvery = static_cast<int>(*value);
        else if (key == "TrainerTarget" && in(-kMaxTempo, kMaxTempo)) aids.trainerTarget = static_cast<float>(*value);
        else if (key == "CountIn" && in(0, kMostClicks)) aids.countIn = static_cast<int>(*value);
        else if (key == "CountInBpm" && in(0, kMostBpm)) aids.countInBpm = static_cast<float>(*value);
    }
    return aids;
}

QList<NamedSection> readSongSections(const QString &path) {
    const std::optional<QByteArray> content = readSmallFile(path, kMaxSettingsFileBytes);
    return content ? songSectionsFrom(*content) : QList<NamedSection>{};
}

QList<NamedSection> songSectionsFrom(const QByteArray &content) {
    QList<NamedSection> sections;
    for (QByteArray line : content.split('\n')) {
        // writeSongAids ends lines with CRLF, so the CR is dropped before parsing.
        if (line.endsWith('\r')) line.chop(1);
        if (!line.startsWith("Section=")) continue;
        const QString value = QString::fromUtf8(line.mid(8));
        // Only the first two commas split the value, so a name may contain commas:
        // "Section=1000,5000,Verse, A" gives start 1000, end 5000 and name "Verse, A".
        const qsizetype first = value.indexOf(u','), second = value.indexOf(u',', first + 1);
        if (first < 0 || second < 0) continue;
        bool startOk = false, endOk = false;
        const int start = value.left(first).toInt(&startOk), end = value.mid(first + 1, second - first - 1).toInt(&endOk);
        const QString name = value.mid(second + 1).trimmed();
        // A section is kept only if both numbers parse, start is not negative, end is after start
        // and the trimmed name is not empty.
        if (startOk && endOk && start >= 0 && end > start && !name.isEmpty()) sections.append({name, start, end});
    }
    return sections;
}

bool writeSongAids(const QString &path, const PracticeAids &aids, const QList<NamedSection> &sections) {
    QString text = QStringLiteral("RepeatLimit=%1\r\nTrainer=%2\r\nTrainerStart=%3\r\nTrainerStep=%4\r\n"
                                  "TrainerEvery=%5\r\nTrainerTarget=%6\r\nCountIn=%7\r\nCountInBpm=%8\r\n")
                       .arg(aids.repeatLimit)
                       .arg(aids.trainerOn ? 1 : 0)
                       .arg(formatNumber(aids.trainerStart))
                       .arg(formatNumber(aids.trainerStep))
                       .arg(aids.trainerEvery)
                       .arg(formatNumber(aids.trainerTarget))
                       .arg(aids.countIn)
                       .arg(formatNumber(aids.countInBpm));
    for (const NamedSection &section : sections) {
        QString name = section.name;
        // Line breaks are removed from the name so each section stays on one line and reads back
        // whole.
        name.remove(u'\r').remove(u'\n');
        text += QStringLiteral("Section=%1,%2,%3\r\n").arg(section.start).arg(section.end).arg(name);
    }
    // UTF-8 matches the fromUtf8 that songSectionsFrom uses when reading names back.
    return replaceFile(path, text.toUtf8());
}

}  // namespace tarvio
