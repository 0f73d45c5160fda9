#pragma once

#include <QString>
#include <QUrl>

// What the user leaves on the feedback card.
struct FeedbackCard
{
    QString company;       // 企业名
    QString userName;      // 姓名
    QString contactKind;   // 联系方式: "EMAIL", "QQ", "电话" or "通信地址"
    QString contactInfo;   // 联系信息
    QString province;      // 省份
    QString city;          // 市区, may be empty
    QString opinion;       // 意见, may be empty and span several lines
};

// Keeps the card in res/userinfo.ini (GBK, section USERINFO, Chinese keys),
// marks it sent in config.ini and hands it to the maker's upload folder.
// A failed upload is not the user's concern: the card stays on disk and the
// result only tells the caller what happened.
class FeedbackService
{
public:
    enum class Outcome {
        Incomplete,      // nothing written
        NotSaved,        // res/userinfo.ini could not be written
        SavedOnly,       // no upload folder is set
        UploadFailed,    // saved; the upload was refused or did not arrive
        Sent,
    };
    struct Result
    {
        Outcome outcome;
        QString detail;   // why an upload failed, or the file that could not be saved; holds no password
    };

    FeedbackService();   // uploads to the folder set in config.ini (USERINFO/SCDZ)
    explicit FeedbackService(QUrl uploadFolder);

    // Company, name, contact kind, contact information and province are required.
    static bool isComplete(const FeedbackCard &card);
    // Province + "省" + city + "市" + name + ".txt"
    static QString remoteName(const FeedbackCard &card);
    static QString cardFile();   // program folder + "res/userinfo.ini"

    Result submit(const FeedbackCard &card) const;

private:
    static bool save(const FeedbackCard &card);

    QUrl m_uploadFolder;
};
