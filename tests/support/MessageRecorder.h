#pragma once

#include "common/windows/Messages.h"

#include <QApplication>
#include <QList>
#include <QQueue>
#include <QTimer>

// Records every message box while it lives and answers them: queued answers
// first, then the first button the box offers (Yes, OK ...).
class MessageRecorder
{
public:
    MessageRecorder()
    {
        Messages::setResponder([this](const Messages::Box &box) {
            boxes << box;
            const QMessageBox::StandardButton answer = answerTo(box);
            if (showBoxes)
                showAndAnswer(box, answer);
            return answer;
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
    // Each box is also shown for real before it is answered: modal, taking
    // the focus from the control being typed into, as a box in front of the
    // operator does; answered once it is the active window.
    bool showBoxes = false;

private:
    QMessageBox::StandardButton answerTo(const Messages::Box &box)
    {
        if (!answers.isEmpty())
            return answers.dequeue();
        for (auto b : {QMessageBox::Ok, QMessageBox::Yes})
            if (box.buttons.testFlag(b))
                return b;
        return QMessageBox::NoButton;
    }

    static void showAndAnswer(const Messages::Box &box, QMessageBox::StandardButton answer)
    {
        QMessageBox shown(box.icon, box.caption, box.text, box.buttons, QApplication::activeWindow());
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &shown, [&shown, answer] {
            if (shown.isActiveWindow())
                shown.done(answer);
        });
        poll.start(10);
        shown.exec();
    }
};
