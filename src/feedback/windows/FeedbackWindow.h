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
    explicit FeedbackWindow(QWidget *parent = nullptr);

    // Creates the card, shows it modally and destroys it. After login the
    // main window asks first whether the operator wants to fill it in.
    static void openCard(QWidget *parent);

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
