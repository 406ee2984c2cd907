/*
 * Every message goes through showMessage: an installed handler answers it, and with none a modal
 * QMessageBox built from the message's title, text, icon and buttons does. The handler is a
 * function-local static created on first use.
 */
#include "message_box.h"

#include <QMessageBox>

namespace tarvio {
namespace {

MessageAnswer showQMessageBox(QWidget *parent, const Message &message) {
    QMessageBox box(parent);
    box.setWindowTitle(message.title);
    box.setText(message.text);
    switch (message.icon) {
    case MessageIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MessageIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case MessageIcon::None: break;
    }
    if (message.buttons == MessageButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // Any result other than Yes counts as No.
        return box.exec() == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return MessageAnswer::Ok;
}

MessageHandler &handler() {
    static MessageHandler current;
    return current;
}

}  // namespace

MessageAnswer showMessage(QWidget *parent, const Message &message) {
    const MessageHandler &current = handler();
    return current ? current(parent, message) : showQMessageBox(parent, message);
}

MessageHandler setMessageHandler(MessageHandler replacement) {
    // The old handler is moved out before the replacement is stored, so the caller can put it back
    // later.
    MessageHandler previous = std::move(handler());
    handler() = std::move(replacement);
    return previous;
}

}  // namespace tarvio
