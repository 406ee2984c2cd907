// Driving the window as a user does: presses, moves and releases at screen positions; message
// boxes answered by a recorder instead of a person.
#pragma once

#include <QtTest>
#include <QListWidget>
#include <QTemporaryDir>

#include "main_window/message_box.h"
#include "main_window/picture_button.h"
#include "play_list/audio_file_dialog.h"

namespace tarvio::test {

// A fresh program folder, the working directory for as long as it lives (the program keeps its
// configuration and song sets in the folder it starts in).
class ProgramFolder {
public:
    ProgramFolder() : previous_(QDir::currentPath()) { QDir::setCurrent(dir_.path()); }
    ~ProgramFolder() {
        QDir::setCurrent(previous_);
        // A test may have taken the folder's rights away; it must still go.
        QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ProgramFolder(const ProgramFolder &) = delete;
    ProgramFolder &operator=(const ProgramFolder &) = delete;

    QString path() const { return dir_.path(); }
    QString filePath(const QString &name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
    QString previous_;
};

// Press on the widget's centre, move the pointer by `delta` screen pixels, release there.
inline void dragBy(QWidget *widget, QPoint delta, Qt::MouseButton button = Qt::LeftButton) {
    const QPoint start = widget->rect().center();
    const QPoint target = widget->mapToGlobal(start) + delta;
    QTest::mousePress(widget, button, {}, start);
    QTest::mouseMove(widget, widget->mapFromGlobal(target));
    QTest::mouseRelease(widget, button, {}, widget->mapFromGlobal(target));
}

// A knob of a horizontal track dragged so that its offset becomes `offset` pixels.
inline void dragKnobTo(QWidget *knob, int offset) { dragBy(knob, QPoint(offset - knob->x(), 0)); }
inline void dragVolumeKnobTo(QWidget *knob, int offset) { dragBy(knob, QPoint(0, offset - knob->y())); }

inline void click(QWidget *widget, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mousePress(widget, button, {}, widget->rect().center());
    QTest::mouseRelease(widget, button, {}, widget->rect().center());
}

// A click on a play-list row, which selects it.
inline void clickRow(QListWidget *list, int row) {
    list->scrollToItem(list->item(row));
    const QPoint at = list->visualItemRect(list->item(row)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
}

// Small files of the program folder, written and read whole.
inline void writeText(const QString &path, const QByteArray &content) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

inline QByteArray readText(const QString &path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Records every message and answers it; restores the previous handler when it dies.
class MessageRecorder {
public:
    explicit MessageRecorder(MessageAnswer yesNoAnswer = MessageAnswer::Ok) : answer(yesNoAnswer) {
        previous_ = setMessageHandler([this](QWidget *, const Message &m) {
            messages.push_back(m);
            return m.buttons == MessageButtons::YesNo ? answer : MessageAnswer::Ok;
        });
    }
    ~MessageRecorder() { setMessageHandler(previous_); }
    MessageRecorder(const MessageRecorder &) = delete;
    MessageRecorder &operator=(const MessageRecorder &) = delete;

    std::vector<Message> messages;
    MessageAnswer answer;  // to Yes/No questions

private:
    MessageHandler previous_;
};

// Answers the open-file dialog with the files given.
class FileChooserStub {
public:
    explicit FileChooserStub(QStringList *answer) {
        previous_ = setAudioFileChooser([answer, this](QWidget *, const QStringList &filters, const QString &folder) {
            shownFilters = filters;
            shownFolder = folder;
            ++opened;
            return *answer;
        });
    }
    ~FileChooserStub() { setAudioFileChooser(previous_); }
    QStringList shownFilters;
    QString shownFolder;  // where the dialog opened
    int opened = 0;

private:
    AudioFileChooser previous_;
};

// The texts of the play-list rows, top to bottom.
inline QStringList rows(const QListWidget *list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
    return texts;
}

}  // namespace tarvio::test
