/*
 * Shows the user information card as a dialog: company, name, contact kind, contact information,
 * province, city and opinion, laid out in a grid inside a group box. Picking a contact kind
 * renames the information field using ContactKinds. Pressing submit reads the fields into a
 * FeedbackCard and refuses an incomplete card. Otherwise it shows a notice, hands the card to
 * FeedbackService and closes the dialog unless the card could not be saved.
 */
#include "feedback/windows/FeedbackWindow.h"

#include "common/windows/Controls.h"
#include "common/windows/Messages.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One caption shared by every message box the card shows.
const QString Caption = QStringLiteral("提示");

// Contact kinds in list order, each with the caption it gives the information field.
const std::pair<QString, QString> ContactKinds[] = {
    {QStringLiteral("EMAIL"), QStringLiteral("电子邮箱")},
    {QStringLiteral("QQ"), QStringLiteral("QQ号码")},
    {QStringLiteral("电话"), QStringLiteral("电话号码")},
    {QStringLiteral("通信地址"), QStringLiteral("通信地址")},
};


}

FeedbackWindow::FeedbackWindow(QWidget *parent)
    : QDialog(parent)
    , m_company(named(new QLineEdit, "qym"))
    , m_userName(named(new QLineEdit, "yhm"))
    , m_contactKind(named(new QComboBox, "lxfs"))
    , m_contactLabel(named(new QLabel(QStringLiteral("联系信息")), "lxxxLabel"))
    , m_contactInfo(named(new QLineEdit, "lxxx"))
    , m_province(named(new QLineEdit, "sf"))
    , m_city(named(new QLineEdit, "sq"))
    , m_opinion(named(new QPlainTextEdit(QStringLiteral("意见/建议")), "yj"))
    , m_submit(named(new QPushButton(QStringLiteral("提交")), "Button1"))
{
    setObjectName(QStringLiteral("TForm37"));
    setWindowTitle(QStringLiteral("用户信息卡"));
    // Removes the title bar's help button, which this dialog does not use.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    // Only the kind goes into the list. Its caption is found again by matching the combo's text in
    // contactKindChosen, so the list text must equal each pair's first string.
    for (const auto &[kind, caption] : ContactKinds)
        m_contactKind->addItem(kind);
    // No kind is selected at first, so currentText is empty and isComplete refuses the card until
    // one is picked. The label stays "联系信息" until then.
    m_contactKind->setCurrentIndex(-1);
    // Tab leaves the opinion box instead of inserting a tab character.
    m_opinion->setTabChangesFocus(true);

    auto *group = named(new QGroupBox(QStringLiteral("用户信息卡")), "GroupBox1");
    auto *grid = new QGridLayout(group);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    // These three rows share one pattern: the caption goes in column 0 and the field spans columns
    // 1 to 4.
    const std::pair<QString, QWidget *> rows[] = {
        {QStringLiteral("企业名称："), m_company},
        {QStringLiteral("用户姓名："), m_userName},
        {QStringLiteral("联系方式："), m_contactKind},
    };
    int row = 0;
    for (const auto &[caption, field] : rows) {
        grid->addWidget(new QLabel(caption), row, 0);
        grid->addWidget(field, row++, 1, 1, 4);
    }
    // The contact label is a member rather than a loose QLabel so that contactKindChosen can
    // retitle it.
    grid->addWidget(m_contactLabel, row, 0);
    grid->addWidget(m_contactInfo, row++, 1, 1, 4);
    // The region row reads province, "省", city, "市" across columns 1 to 4. Stretch on columns 1
    // and 3 lets the two edits share the extra width.
    grid->addWidget(new QLabel(QStringLiteral("所在地区")), row, 0);
    grid->addWidget(m_province, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("省")), row, 2);
    grid->addWidget(m_city, row, 3);
    grid->addWidget(new QLabel(QStringLiteral("市")), row++, 4);
    // The opinion box starts holding "意见/建议" as real text, not a placeholder, so that text is
    // submitted unless the user replaces it.
    grid->addWidget(m_opinion, row, 0, 1, 5);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_submit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    resize(420, 400);

    connect(m_contactKind, &QComboBox::currentTextChanged, this, &FeedbackWindow::contactKindChosen);
    connect(m_submit, &QPushButton::clicked, this, &FeedbackWindow::submit);
}

void FeedbackWindow::openCard(QWidget *parent)
{
    // The window lives on the stack. exec blocks until submit accepts it or the user closes it.
    FeedbackWindow window(parent);
    window.exec();
}

FeedbackCard FeedbackWindow::card() const
{
    // FeedbackCard is built by aggregate order, so these values must follow its member order:
    // company, name, kind, information, province, city, opinion.
    return FeedbackCard{m_company->text(),     m_userName->text(), m_contactKind->currentText(),
                        m_contactInfo->text(), m_province->text(), m_city->text(),
                        m_opinion->toPlainText()};
}

void FeedbackWindow::contactKindChosen(const QString &kind)
{
    // A kind not in the table, such as the empty text when nothing is selected, leaves the label
    // as it was.
    for (const auto &[k, caption] : ContactKinds) {
        if (k == kind)
            m_contactLabel->setText(caption);
    }
}

void FeedbackWindow::submit()
{
    const FeedbackCard filled = card();
    // The check runs here so that an incomplete card shows only this warning, without the notice
    // that follows.
    if (!FeedbackService::isComplete(filled)) {
        Messages::warning(this, Caption, QStringLiteral("所填信息不完整，请认真填写"));
        return;
    }
    Messages::information(this, Caption,
                          QStringLiteral("在提交过程中可能会出现防火墙安全提示，请点击允许\n"
                                         "我们只提交您所填的信息，不会对你的系统做任何修改,请放心使用"));
    // A failed upload is not reported: the card is on disk and that is
    // enough. A card that could not even be kept is, so it is not lost unseen.
    const FeedbackService::Result result = FeedbackService().submit(filled);
    // Incomplete cannot come back, because the card was checked above. SavedOnly, UploadFailed and
    // Sent all close the dialog.
    if (result.outcome == FeedbackService::Outcome::NotSaved) {
        Messages::warning(this, Caption, QStringLiteral("无法保存用户信息文件：%1").arg(result.detail));
        return;
    }
    accept();
}
