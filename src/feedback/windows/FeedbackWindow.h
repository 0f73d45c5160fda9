#pragma once

#include "feedback/FeedbackService.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// 用户信息卡: opened after login until a card has been sent, by 帮助 → 意见建议
// and by the tool bar's 意见箱. Keeps the card locally and sends it to the maker.
class FeedbackWindow : public QDialog
{
    Q_OBJECT

public:
    enum class Opening {
        OnDemand,     // menu command or tool-bar button
        AfterLogin,   // first showing of the main window while the card is unsent
    };

    explicit FeedbackWindow(QWidget *parent = nullptr);

    // Creates the card, shows it modally (after the welcome note when opened
    // after login) and destroys it.
    static void openCard(QWidget *parent, Opening how);

    FeedbackCard card() const;

private:
    void contactKindChosen(const QString &kind);
    void submit();

    QLineEdit *m_company;
    QLineEdit *m_userName;
    QComboBox *m_contactKind;
    QLabel *m_contactLabel;
    QLineEdit *m_contactInfo;
    QLineEdit *m_province;
    QLineEdit *m_city;
    QPlainTextEdit *m_opinion;
    QPushButton *m_submit;
};
