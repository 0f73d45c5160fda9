#pragma once

#include "common/windows/Messages.h"

#include <QList>
#include <QQueue>

// Records every message box while it lives and answers them: queued answers
// first, then the first button the box offers (Yes, OK ...).
class MessageRecorder
{
public:
    MessageRecorder()
    {
        Messages::setResponder([this](const Messages::Box &box) {
            boxes << box;
            if (!answers.isEmpty())
                return answers.dequeue();
            for (auto b : {QMessageBox::Ok, QMessageBox::Yes})
                if (box.buttons.testFlag(b))
                    return b;
            return QMessageBox::NoButton;
        });
    }
    ~MessageRecorder() { Messages::setResponder({}); }
    MessageRecorder(const MessageRecorder &) = delete;
    MessageRecorder &operator=(const MessageRecorder &) = delete;

    void answer(QMessageBox::StandardButton button) { answers.enqueue(button); }
    QStringList texts() const
    {
        QStringList list;
        for (const auto &b : boxes)
            list << b.text;
        return list;
    }
    const Messages::Box &last() const { return boxes.last(); }
    void clear() { boxes.clear(); }

    QList<Messages::Box> boxes;
    QQueue<QMessageBox::StandardButton> answers;
};
