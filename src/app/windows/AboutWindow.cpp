/*
 * Builds the fixed-size "关于软件" dialog as one vertical stack: a product picture from the program
 * folder, the product name, the maker's lines, a link to the configured web site and a close
 * button that accepts the dialog.
 */
#include "app/windows/AboutWindow.h"

#include "ProgramFolder.h"
#include "config/AppConfig.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int PictureWidth = 420;
}

AboutWindow::AboutWindow(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("关于软件"));
    auto *layout = new QVBoxLayout(this);

    const QPixmap product(ProgramFolder::file(QStringLiteral("image/zelk.jpg")));
    // A missing or unreadable picture file is skipped, leaving only the text lines.
    if (!product.isNull()) {
        auto *picture = new QLabel(this);
        picture->setObjectName(QStringLiteral("tp"));
        // Scaled to 420 pixels wide, keeping its aspect ratio.
        picture->setPixmap(product.scaledToWidth(PictureWidth, Qt::SmoothTransformation));
        layout->addWidget(picture, 0, Qt::AlignHCenter);
    }

    auto *productName = new QLabel(QStringLiteral("岚舟进销存管理软件2.1"), this);
    productName->setObjectName(QStringLiteral("bb"));
    QFont big = productName->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    productName->setFont(big);
    layout->addWidget(productName, 0, Qt::AlignHCenter);

    auto *contact = new QLabel(QStringLiteral("出品：岚舟软件\n适用于中小商贸企业的进、销、存管理"), this);
    contact->setObjectName(QStringLiteral("lxfs"));
    contact->setAlignment(Qt::AlignCenter);
    layout->addWidget(contact);

    const QString site = AppConfig::webSite();
    // The address is HTML-escaped before it enters the rich-text link, so characters in the
    // configured site cannot break the markup; setOpenExternalLinks hands a click to the system
    // browser.
    auto *link = new QLabel(QStringLiteral("网站：<a href=\"%1\">%1</a>").arg(site.toHtmlEscaped()), this);
    link->setObjectName(QStringLiteral("wz"));
    link->setTextFormat(Qt::RichText);
    link->setOpenExternalLinks(true);
    layout->addWidget(link, 0, Qt::AlignHCenter);

    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("gb"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignHCenter);

    // Holds the dialog at its layout's size hint, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
