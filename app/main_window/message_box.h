// Message boxes go through one replaceable function, so tests can answer them without a person.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace tarvio {

enum class MessageIcon { None, Information, Exclamation };
enum class MessageButtons { Ok, YesNo };
enum class MessageAnswer { Ok, Yes, No };

struct Message {
    QString title;
    QString text;
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
};

using MessageHandler = std::function<MessageAnswer(QWidget *parent, const Message &message)>;

// Shows the message (a modal QMessageBox unless replaced) and returns the answer.
MessageAnswer showMessage(QWidget *parent, const Message &message);
// Replaces the handler; an empty handler restores the QMessageBox. Returns the previous one.
MessageHandler setMessageHandler(MessageHandler handler);

}  // namespace tarvio
