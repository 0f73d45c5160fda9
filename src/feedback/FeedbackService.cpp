/*
 * Checks a feedback card, writes its seven fields to an ini file in the program folder, marks
 * feedback as sent in the application config, and then uploads that file under a name built from
 * the card. submit runs these steps in that order. isComplete, save and remoteName are static
 * helpers that it calls, and the window can also call them.
 */
#include "feedback/FeedbackService.h"

#include "ProgramFolder.h"
#include "config/AppConfig.h"
#include "config/IniFile.h"
#include "net/FileTransfer.h"

#include <QDir>
#include <QFileInfo>

FeedbackService::FeedbackService(QUrl uploadFolder)
    : m_uploadFolder(std::move(uploadFolder))
{
}

FeedbackService::FeedbackService()
    : FeedbackService(AppConfig::feedbackUploadFolder())
{
}

bool FeedbackService::isComplete(const FeedbackCard &card)
{
    // Five fields are required. City and opinion are not checked, so either may be empty.
    for (const QString *field : {&card.company, &card.userName, &card.contactKind,
                                 &card.contactInfo, &card.province}) {
        if (field->isEmpty())
            return false;
    }
    return true;
}

QString FeedbackService::remoteName(const FeedbackCard &card)
{
    // An empty city still leaves the "市": province "广东", city "" and name "张三" give "广东省市张三.txt".
    return card.province + QStringLiteral("省") + card.city + QStringLiteral("市") + card.userName
           + QStringLiteral(".txt");
}

QString FeedbackService::cardFile()
{
    return ProgramFolder::file(QStringLiteral("res/userinfo.ini"));
}

bool FeedbackService::save(const FeedbackCard &card)
{
    const QString fileName = cardFile();
    // Creates the res folder if it is missing. On failure it returns before any key is written.
    if (!QDir().mkpath(QFileInfo(fileName).absolutePath()))
        return false;
    const IniFile ini(fileName);
    const QString section = QStringLiteral("USERINFO");
    const std::pair<QString, QString> keys[] = {
        {QStringLiteral("企业名"), card.company},
        {QStringLiteral("姓名"), card.userName},
        {QStringLiteral("联系方式"), card.contactKind},
        {QStringLiteral("联系信息"), card.contactInfo},
        {QStringLiteral("省份"), card.province},
        {QStringLiteral("市区"), card.city},
        {QStringLiteral("意见"), card.opinion},
    };
    // Stops at the first failed write, so keys written before it stay in the file.
    for (const auto &[key, value] : keys) {
        if (!ini.writeString(section, key, value))
            return false;
    }
    return true;
}

FeedbackService::Result FeedbackService::submit(const FeedbackCard &card) const
{
    if (!isComplete(card))
        return {Outcome::Incomplete, {}};
    if (!save(card))
        return {Outcome::NotSaved, cardFile()};
    // Marked before the upload: the card is offered once after login, whether
    // or not it reaches the maker.
    AppConfig::markFeedbackSent();
    // With no upload folder set, the card is saved and marked but goes nowhere else.
    if (m_uploadFolder.isEmpty())
        return {Outcome::SavedOnly, {}};
    const FileTransfer::Result sent = FileTransfer(m_uploadFolder).upload(cardFile(), remoteName(card));
    // The result's truth value decides the outcome. Only a failure carries the transfer's error
    // text as the detail.
    return sent ? Result{Outcome::Sent, {}} : Result{Outcome::UploadFailed, sent.error};
}
